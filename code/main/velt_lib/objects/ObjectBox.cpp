#include "objects/ObjectBox.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/Angles.h"

namespace {

Vector3 Midpoint(const Vector3& a, const Vector3& b) { return (a + b) * 0.5f; }

}  // namespace

void ObjectBox::CopyCorners(const ObjectBox& other) {
    std::copy(std::begin(other.corners), std::end(other.corners), corners);
    stale = 1;
}

void ObjectBox::SetFromBounds(const Vector3& min, const Vector3& max, const Matrix4x3* world) {
    // Which of min (0) and max (1) each corner takes on x, y and z.
    static constexpr int kSides[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1},
                                         {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
    // The roots are taken from corners 0, 2 and 6: a box on screen is computed every frame, mostly the same.
    const Vector3 rootCorners[3] = {corners[0], corners[2], corners[6]};
    if (!world) {
        for (int k = 0; k < 8; ++k)
            corners[k] = {kSides[k][0] ? max.x : min.x, kSides[k][1] ? max.y : min.y, kSides[k][2] ? max.z : min.z};
    } else {
        TransformBoxCorners(min, max, *world, corners);
    }
    const auto same = [](const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    if (!same(rootCorners[0], corners[0]) || !same(rootCorners[1], corners[2]) || !same(rootCorners[2], corners[6]))
        stale = 1;
    groundRect[0] = groundRect[1] = 10000000.0f;
    groundRect[2] = groundRect[3] = -10000000.0f;
    for (int k = 0; k < 4; ++k) {
        groundRect[0] = std::min(groundRect[0], corners[k].x);
        groundRect[1] = std::min(groundRect[1], corners[k].z);
        groundRect[2] = std::max(groundRect[2], corners[k].x);
        groundRect[3] = std::max(groundRect[3], corners[k].z);
    }
}

Vector3 ObjectBox::PointAt(float t) const {
    if (std::fabs(t - 0.5f) < 0.0001f) return Midpoint(corners[0], corners[6]);
    const Vector3 lower = Midpoint(corners[0], corners[2]);
    const Vector3 upper = Midpoint(corners[4], corners[6]);
    return lower + (upper - lower) * t;
}

// Every frame's update asks for the roots, but the corners change only when they are computed again or set by
// hand: the roots are taken again only then.
void ObjectBox::TakeRoots() {
    centre = Midpoint(corners[0], corners[6]);
    const Vector3 lower = Midpoint(corners[0], corners[2]);
    Vector3 up = centre - lower;
    const float half = up.Length();
    height = 2.0f * half;
    axis = half > 0 ? up / half : Vector3{0, 1, 0};
    footRadius = (corners[0] - lower).Length();
    stale = 0;
}

int ObjectBox::RayTest(const Vector3& from, const Vector3& to, Vector3* hit, float* distance) const {
    if (hit && distance) return NearestBoxHit(from, to, corners, hit, distance);
    return SegmentHitsCorners(from, to, corners) ? 1 : 0;
}

bool ObjectBox::Contains(const Vector3& p) const {
    // Every crossing of the box's faces counts, whatever its distance.
    static constexpr int kFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                         {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    const Vector3 top = p + Vector3{0, 10000, 0};
    int crossings = 0;
    for (const auto& f : kFaces) {
        const Vector3* c = corners;
        Vector3 hit;
        // A face is crossed once even where the segment meets the diagonal its two triangles share.
        crossings += SegmentHitsQuad(&p, &top, &c[f[0]], &c[f[1]], &c[f[2]], &c[f[3]], &hit) ? 1 : 0;
    }
    return (crossings & 1) != 0;
}
