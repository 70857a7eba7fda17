/*
 * Geometry helpers for angles, interpolation and boxes. Angles are in degrees in the horizontal XZ
 * plane, except for AngleBetween, which answers in radians. Box tests first expand a box into
 * eight corners and then run segment against triangle tests over index tables, so corner order
 * ties these functions together: corners 0 to 3 go round the bottom and 4 to 7 lie above them in
 * the same order. The last function resolves position names through a hook.
 */
#include "foundation/Angles.h"

#include <algorithm>
#include <cmath>

#include "foundation/AppState.h"
#include "foundation/FoundationHooks.h"
#include "foundation/Geometry.h"

namespace {

constexpr float kSegmentTolerance = 1e-6f;

float ToRadians(float degrees) { return degrees * kPi / 180; }

bool IsNearZero(const Vector3& v) { return std::fabs(v.x) < 1e-6f && std::fabs(v.y) < 1e-6f && std::fabs(v.z) < 1e-6f; }

Vector3 Normalized(Vector3 v) {
    v.Normalize();
    return v;
}

// Box corners in the order of the segment tests.
void SegmentTestCorners(const Vector3& mn, const Vector3& mx, Vector3 c[8]) {
    c[0] = {mn.x, mn.y, mn.z};
    c[1] = {mx.x, mn.y, mn.z};
    c[2] = {mx.x, mn.y, mx.z};
    c[3] = {mn.x, mn.y, mx.z};
    c[4] = {mn.x, mx.y, mn.z};
    c[5] = {mx.x, mx.y, mn.z};
    c[6] = {mx.x, mx.y, mx.z};
    c[7] = {mn.x, mx.y, mx.z};
}

}  // namespace

// A positive angle turns +x toward +z: (1,0) about the origin by 90 gives (0,1).
void RotatePointXZ(float x, float z, float angle, float cx, float cz, float* outX, float* outZ) {
    float a = ToRadians(angle);
    float dx = x - cx, dz = z - cz;
    float c = std::cos(a), s = std::sin(a);
    *outX = dx * c - dz * s + cx;
    *outZ = dx * s + dz * c + cz;
}

Vector3 RotateAroundY(Vector3 point, float angle, Vector3 centre) {
    Vector3 r = point;
    RotatePointXZ(point.x, point.z, angle, centre.x, centre.z, &r.x, &r.z);
    return r;
}

// Angle 0 lies along +x and 90 along +z, the same convention as HeadingDeg.
Vector3 PointOnCircleXZ(Vector3 centre, float angle, float distance) {
    float a = ToRadians(angle);
    return {centre.x + std::cos(a) * distance, centre.y, centre.z + std::sin(a) * distance};
}

// (1,0,0) gives 90 - 90 = 0 and (0,0,1) gives 180 - 90 = 90. Results run from -270 to 90, so
// compare headings through AngleDifference rather than directly.
float HeadingDeg(Vector3 d) { return std::atan2(d.x, -d.z) * 180 / kPi - 90; }

// The signed shorter turn from a to b. From 350 to 10, d is 340 and e is 20, and as b is less than
// a the answer is +20; from 10 to 350 it is -20. Exactly half a turn takes the last line: 0 to 180
// gives -180.
float AngleDifference(float a, float b) {
    float d = FmodDegrees(std::fabs(b - a));
    float e = 360 - d;
    if (d < e) return b >= a ? d : -d;
    return b >= a ? -e : e;
}

float AngleBetween(Vector3 a, Vector3 b) {
    float lengths = a.Length() * b.Length();
    // A vector without length has no direction; 0 is returned instead of dividing by zero.
    if (lengths == 0) return 0;
    // Rounding can carry the cosine of (anti)parallel vectors just past 1.
    float cosine = std::clamp(Dot(a, b) / lengths, -1.0f, 1.0f);
    return std::acos(cosine);
}

// Only x and z are blended; the height is b's from the start, whatever t is.
Vector3 LerpXZ(Vector3 a, Vector3 b, float t) { return {a.x + (b.x - a.x) * t, b.y, a.z + (b.z - a.z) * t}; }

Vector3 LerpClamped(Vector3 a, Vector3 b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return a * (1 - t) + b * t;
}

Vector3 LerpDirection(Vector3 a, Vector3 b, float t) {
    // With one input near zero the other is returned as it is, not normalised.
    if (IsNearZero(a)) return b;
    if (IsNearZero(b)) return a;
    a.Normalize();
    b.Normalize();
    Vector3 m = LerpClamped(a, b, t);
    // Opposite directions cancel out near the middle, where normalising would have nothing to work
    // on; the nearer end is taken, b from t = 0.5 on.
    if (IsNearZero(m)) return t >= 0.5f ? b : a;
    return Normalized(m);
}

Vector3* BoxCornersTransformed(const Vector3* min, const Vector3* max, const Matrix4x3* m, Vector3 out[8],
                               bool transform) {
    const Vector3& a = *min;
    const Vector3& b = *max;
    if (transform) {
        // Formed in the segment tests' order; here each face runs the other way round from its first corner.
        Vector3 c[8];
        TransformBoxCorners(a, b, *m, c);
        // Maps the two orders: out[1] is (min x, min y, max z), which TransformBoxCorners puts at
        // index 3. The result thus matches the untransformed branch below, which does not read m.
        static constexpr int kFrom[8] = {0, 3, 2, 1, 4, 7, 6, 5};
        for (int i = 0; i < 8; ++i) out[i] = c[kFrom[i]];
        return out;
    }
    out[0] = {a.x, a.y, a.z};
    out[1] = {a.x, a.y, b.z};
    out[2] = {b.x, a.y, b.z};
    out[3] = {b.x, a.y, a.z};
    out[4] = {a.x, b.y, a.z};
    out[5] = {a.x, b.y, b.z};
    out[6] = {b.x, b.y, b.z};
    out[7] = {b.x, b.y, a.z};
    return out;
}

void TransformBoxCorners(const Vector3& min, const Vector3& max, const Matrix4x3& m, Vector3 out[8]) {
    // Each product summed in the order a point transform sums it: ((x + y) + z) + t.
    const Vector3 x0{m.m[0][0] * min.x, m.m[1][0] * min.x, m.m[2][0] * min.x};
    // Each axis has just two extremes, so 18 products serve all eight corners instead of 72.
    const Vector3 x1{m.m[0][0] * max.x, m.m[1][0] * max.x, m.m[2][0] * max.x};
    const Vector3 y0{m.m[0][1] * min.y, m.m[1][1] * min.y, m.m[2][1] * min.y};
    const Vector3 y1{m.m[0][1] * max.y, m.m[1][1] * max.y, m.m[2][1] * max.y};
    const Vector3 z0{m.m[0][2] * min.z, m.m[1][2] * min.z, m.m[2][2] * min.z};
    const Vector3 z1{m.m[0][2] * max.z, m.m[1][2] * max.z, m.m[2][2] * max.z};
    auto corner = [&m](const Vector3& x, const Vector3& y, const Vector3& z) {
        return Vector3{x.x + y.x + z.x + m.t.x, x.y + y.y + z.y + m.t.y, x.z + y.z + z.z + m.t.z};
    };
    out[0] = corner(x0, y0, z0);
    out[1] = corner(x1, y0, z0);
    out[2] = corner(x1, y0, z1);
    out[3] = corner(x0, y0, z1);
    out[4] = corner(x0, y1, z0);
    out[5] = corner(x1, y1, z0);
    out[6] = corner(x1, y1, z1);
    out[7] = corner(x0, y1, z1);
}

void ExpandBounds(const Vector3* p, Vector3* min, Vector3* max) {
    min->x = std::min(min->x, p->x);
    min->y = std::min(min->y, p->y);
    min->z = std::min(min->z, p->z);
    max->x = std::max(max->x, p->x);
    max->y = std::max(max->y, p->y);
    max->z = std::max(max->z, p->z);
}

// Works in place: the corners are computed before min and max are overwritten. The result is the
// upright box round the turned one, so it can grow: a unit square turned by 45 degrees becomes
// about 1.41 wide, and repeated turns add up.
void TransformBounds(Vector3* min, Vector3* max, const Matrix4x3* m) {
    Vector3 corners[8];
    BoxCornersTransformed(min, max, m, corners, true);
    *min = corners[0];
    *max = corners[0];
    for (int i = 1; i < 8; ++i) ExpandBounds(&corners[i], min, max);
}

bool SegmentHitsBox(Vector3 p0, Vector3 p1, Vector3 min, Vector3 max) {
    Vector3 corners[8];
    SegmentTestCorners(min, max, corners);
    return SegmentHitsCorners(p0, p1, corners);
}

// A segment passing in one side and out of another has to cross a diagonal section, so eight
// triangles do instead of twelve. The table depends on the corner order, and a segment ending
// inside before it reaches a section gives no hit.
bool SegmentHitsCorners(Vector3 p0, Vector3 p1, const Vector3 corners[8]) {
    // The two vertical diagonal sections, then the bottom and the top.
    static const int triangles[8][3] = {{0, 6, 4}, {0, 2, 6}, {1, 5, 7}, {1, 7, 3},
                                        {0, 1, 2}, {0, 2, 3}, {4, 7, 6}, {4, 6, 5}};
    Vector3 hit;
    for (const auto& tri : triangles)
        if (IntersectSegmentTriangle(&hit, &corners[tri[0]], &corners[tri[1]], &corners[tri[2]], &p0, &p1,
                                     kSegmentTolerance))
            return true;
    return false;
}

// *distance is also an input: the caller sets it to the farthest hit it accepts. The result counts
// how often a nearer hit replaced the last, not the faces hit: from a limit of 10, hits at 5 then
// 3 give 2, while 3 then 5 give 1.
int NearestBoxHit(Vector3 p0, Vector3 p1, const Vector3 corners[8], Vector3* hit, float* distance) {
    static const int triangles[12][3] = {{0, 4, 5}, {0, 5, 1}, {1, 5, 6}, {1, 6, 2}, {2, 6, 7}, {2, 7, 3},
                                         {3, 7, 4}, {3, 4, 0}, {0, 1, 2}, {0, 2, 3}, {4, 7, 6}, {4, 6, 5}};
    int found = 0;
    for (const auto& tri : triangles) {
        Vector3 point;
        if (!IntersectSegmentTriangle(&point, &corners[tri[0]], &corners[tri[1]], &corners[tri[2]], &p0, &p1,
                                      kSegmentTolerance))
            continue;
        float d = (p0 - point).Length();
        if (d < *distance) {
            *distance = d;
            *hit = point;
            ++found;
        }
    }
    return found;
}

// The quad is split along a to c, so the corners must be given in order round its edge; the second
// half is tried only when the first is missed.
bool SegmentHitsQuad(const Vector3* p0, const Vector3* p1, const Vector3* a, const Vector3* b, const Vector3* c,
                     const Vector3* d, Vector3* hit) {
    return IntersectSegmentTriangle(hit, a, b, c, p0, p1, kSegmentTolerance) ||
           IntersectSegmentTriangle(hit, a, c, d, p0, p1, kSegmentTolerance);
}

int CheckPositionName(const char* name, Vector3* out, int arg1, int arg2) {
    *out = Vector3();
    // A name nothing can resolve is not found: callers then keep their position rather than take the origin.
    if (!foundationHooks.resolvePositionName || !name) return 1;
    int result = foundationHooks.resolvePositionName(name, out, arg1, arg2);
    // The resolver may have written to out before failing, so it is cleared again; 0 is the result
    // for a name that was found.
    if (result != 0) *out = Vector3();
    return result;
}
