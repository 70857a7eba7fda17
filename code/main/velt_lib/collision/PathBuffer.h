#pragma once
// The fixed-capacity list of path points that path finding writes and walkers follow.

#include <cstdint>

struct AreaTriangle;

struct PathPoint {
    float x = 0, y = 0, z = 0;
    AreaTriangle* pTri = nullptr;  // the walk triangle the point lies on; may be null
};
static_assert(sizeof(PathPoint) == 24);

// Header and points are one allocation, the points directly behind the header; a buffer never
// grows. Writers append only while len < capacity.
struct PathBuffer {
    int32_t len;
    int32_t capacity;
    PathPoint* points;
};

// A buffer for at least two points (fewer are raised to 2), empty; never null (exhausted memory
// throws the engine exception).
PathBuffer* NewPathBuffer(int points);
void FreePathBuffer(PathBuffer* buffer);
