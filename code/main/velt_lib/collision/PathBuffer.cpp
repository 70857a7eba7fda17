/*
 * Allocates and measures the point lists that hold walk paths, and tells on which side of a line a
 * point lies.
 */
#include "collision/PathBuffer.h"

#include <new>

#include "base/Math3D.h"
#include "foundation/Memory.h"

static_assert(sizeof(PathBuffer) % alignof(PathPoint) == 0, "points follow the header directly");

PathBuffer* pathBuffer = nullptr;
PathBuffer* detourPathBuffer = nullptr;

PathBuffer* NewPathBuffer(int points) {
    if (points < 2) points = 2;
    size_t bytes = sizeof(PathBuffer) + sizeof(PathPoint) * static_cast<size_t>(points);
    auto* buffer = static_cast<PathBuffer*>(AllocMemory(bytes));
    buffer->len = 0;
    buffer->capacity = points;
    buffer->points = reinterpret_cast<PathPoint*>(buffer + 1);
    // AllocMemory returns untyped memory, so each point is constructed in place, with zero
    // coordinates and a null triangle.
    for (int i = 0; i < points; ++i) new (&buffer->points[i]) PathPoint();
    return buffer;
}

void FreePathBuffer(PathBuffer* buffer) { FreeMemory(buffer); }

float PathLength(const PathBuffer* path) {
    float length = 0;
    for (int i = 1; i < path->len; ++i) {
        const PathPoint& p = path->points[i - 1];
        const PathPoint& q = path->points[i];
        length += Vector3{p.x - q.x, p.y - q.y, p.z - q.z}.Length();
    }
    return length;
}

int SideOfLine(const Vector3& a, const Vector3& b, const Vector3& p) {
    float s = (a.z - b.z) * (p.x - a.x) + a.y * (p.y - a.y) + (b.x - a.x) * (p.z - a.z);
    // A point on the plane counts as -1. From a = (0, 0, 0) to b = (0, 0, 10), p = (5, 0, 3) gives
    // s = -50 and so 1.
    return s < 0 ? 1 : -1;
}
