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

// The path finder's shared scratch buffers (1024 points each, main thread only): pathBuffer made by the
// application start-up, detourPathBuffer, the path request's detours, by the game start-up. Null until
// then; the path operations refuse to run without them.
constexpr int kSharedPathPoints = 1024;
extern PathBuffer* pathBuffer;
extern PathBuffer* detourPathBuffer;

struct Vector3;

// The summed distances between consecutive points; 0 for fewer than two.
float PathLength(const PathBuffer* path);
// +1 or -1: the side of p relative to the vertical plane through a and b, as the path request steps
// around obstacles. The plane's normal carries a's height as its middle component, so off level ground
// the height difference, weighted by a's height, takes part.
int SideOfLine(const Vector3& a, const Vector3& b, const Vector3& p);
