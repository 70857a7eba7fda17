#pragma once
// A walker: a point standing on a triangle of an Area that follows a path of points a distance at a time.
// Walkers are made and deleted through their area, which keeps them in its list.

#include <cstdint>

#include "base/Math3D.h"
#include "collision/PathBuffer.h"

class PathPos {
public:
    PathPos() = default;

    void SetRadius(float newRadius) { radius = newRadius; }
    // Drops the path; position, triangle, radius and mask stay.
    void Reset();
    // Takes position and triangle from 'from' (often this walker) and starts on the path (null: none).
    void Start(const PathPos* from, PathBuffer* path);
    // Moves d along the path. True while the walker moved and is still inside the path; false at its end,
    // when a zone refuses the next triangle, or with nothing to follow.
    bool Advance(float d);
    // acceptMask 0, a shared zone bit, or the zone of the triangle the walker stands on.
    bool Accepts(const AreaTriangle* triangle) const;

    Vector3 pos;
    AreaTriangle* pTri = nullptr;
    PathPos* pNext = nullptr;
    PathBuffer* pPath = nullptr;  // not owned
    Vector3 dir{0, 0, 1};
    float dist = 0;
    float segLen = 0;
    int32_t index = 0;
    float radius = 0;
    int32_t acceptMask = 0;
};
