/*
 * Geometry tests for boxes, polygons, cylinders and triangles, plus texture coordinates for a
 * quad. FromCorners fills the box that Contains tests against. SegmentHitsCylinder passes the
 * whole segment to RayHitsCylinder as its direction, so parameters run from 0 at the start to 1 at
 * the end, and it keeps the nearest in that range.
 */
#include "foundation/Geometry.h"

#include <cmath>
#include <initializer_list>

#include "foundation/PtrArray.h"

void OrientedBox::FromCorners(const Vector3 c[8]) {
    // The three edges share corner 1, so the caller's corner order matters; corner 6 must lie
    // diagonally opposite corner 0 for the centre to come out right.
    Vector3 edges[3] = {c[0] - c[1], c[5] - c[1], c[2] - c[1]};
    for (int i = 0; i < 3; ++i) {
        halfExtents[i] = edges[i].Length() / 2;
        axes[i] = edges[i];
        axes[i].Normalize();
    }
    centre = c[0] + (c[6] - c[0]) / 2;
}

bool OrientedBox::Contains(const Vector3& p, float margin) const {
    // With unit axes each dot product is a distance from the centre; a point exactly on the
    // widened surface counts as inside.
    Vector3 d = p - centre;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(Dot(d, axes[i])) > halfExtents[i] + margin) return false;
    return true;
}

// Counts the edges crossed going from the point toward greater x; an odd count means inside. Each
// element must begin with x and y as floats.
bool PointInPolygon2D(float x, float y, const PtrArray& polygon) {
    int n = polygon.count;
    if (n < 3) return false;
    bool inside = false;
    for (int i = 0; i < n; ++i) {
        const auto* P = static_cast<const float*>(polygon[i]);
        const auto* Q = static_cast<const float*>(polygon[i + 1 < n ? i + 1 : 0]);
        float px = P[0], py = P[1], qx = Q[0], qy = Q[1];
        // The half-open ranges count a vertex shared by two rising edges once, and skip level
        // edges, which would divide by zero below.
        if ((py <= y && y < qy) || (qy <= y && y < py)) {
            float xi = (qx - px) * (y - py) / (qy - py) + px;
            // For a square from 0 to 4, (0,2) is inside but (4,2) is not, since equality is no
            // crossing.
            if (x < xi) inside = !inside;
        }
        if (py == y && qy == y && ((px <= x && x <= qx) || (qx <= x && x <= px))) return true;
    }
    return inside;
}

int RayHitsCylinder(const Vector3& origin, const Vector3& direction, const Cylinder& cyl, float t[2]) {
    constexpr double kEpsilon = 1e-12;
    // An orthonormal frame (U, V, W) with W along the axis.
    const Vector3& W = cyl.axis;
    // Dropping the smaller of x and y keeps the divisor above zero for any non-zero axis. The axis
    // itself must be unit length.
    Vector3 U;
    if (std::fabs(W.y) > std::fabs(W.x))
        U = Vector3{0, W.z, -W.y} / std::sqrt(W.y * W.y + W.z * W.z);
    else
        U = Vector3{-W.z, 0, W.x} / std::sqrt(W.x * W.x + W.z * W.z);
    Vector3 V = Cross(W, U);

    Vector3 D{Dot(U, direction), Dot(V, direction), Dot(W, direction)};
    float L = D.Length();
    // Parameters are scaled back by 1/L; a vanishing direction would make every one of them
    // infinite or undefined.
    if (!(L > 1e-6f)) return 0;
    D = D / L;
    // Distances along the unit direction times invL become multiples of the direction passed in.
    float invL = 1.0f / L;
    Vector3 rel = origin - cyl.centre;
    Vector3 P{Dot(U, rel), Dot(V, rel), Dot(W, rel)};
    float h = cyl.length / 2;
    float r2 = cyl.radius * cyl.radius;

    if (std::fabs(D.z) >= 1 - kEpsilon) {
        // Along the axis: through both caps or not at all.
        if (P.x * P.x + P.y * P.y > r2) return 0;
        // The hits are not sorted and may be negative, behind the origin; the caller must choose.
        t[0] = (h - P.z) * invL / D.z;
        t[1] = (-h - P.z) * invL / D.z;
        return 2;
    }
    float a = D.x * D.x + D.y * D.y;
    float b = P.x * D.x + P.y * D.y;
    float c = P.x * P.x + P.y * P.y - r2;
    // b is half the usual linear term. Radius 1, from 3 units away straight at the axis: b = -3, c
    // = 8, disc = 1, so the wall is met at 2 and 4.
    float disc = b * b - a * c;
    if (std::fabs(D.z) <= kEpsilon) {
        // Across the axis: the wall only.
        if (std::fabs(P.z) > h) return 0;
        if (disc < 0) return 0;
        if (disc > 0) {
            float root = std::sqrt(disc);
            t[0] = (-b - root) * invL / a;
            t[1] = (-b + root) * invL / a;
            return 2;
        }
        t[0] = -b * invL / a;
        return 1;
    }

    int n = 0;
    float s0 = (h - P.z) / D.z;
    float s1 = (-h - P.z) / D.z;
    for (float s : {s0, s1}) {
        float px = P.x + s * D.x, py = P.y + s * D.y;
        if (px * px + py * py <= r2) t[n++] = s * invL;
    }
    if (n == 2) return 2;

    if (disc < 0) return 0;
    float lo = s0 < s1 ? s0 : s1;
    float hi = s0 < s1 ? s1 : s0;
    auto tryWall = [&](float s) {
        // A wall hit counts only between the caps. The check on n stops a ray through a rim, which
        // can match cap and wall, from writing past t[1].
        if (n < 2 && lo <= s && s <= hi) t[n++] = s * invL;
    };
    if (disc > 0) {
        float root = std::sqrt(disc);
        tryWall((-b - root) / a);
        tryWall((-b + root) / a);
    } else {
        tryWall(-b / a);
    }
    return n;
}

// On entry distance is the farthest hit accepted, and a hit lowers it, so calls over several
// cylinders keep the nearest. A miss leaves hit and distance alone. From inside, the exit point is
// found. The result counts crossings of the whole line, not just the segment.
int SegmentHitsCylinder(const Vector3& from, const Vector3& to, const Cylinder& cylinder, Vector3& hit,
                        float& distance) {
    Vector3 dir = to - from;
    float t[2];
    int n = RayHitsCylinder(from, dir, cylinder, t);
    if (n == 0) return 0;
    bool found = false;
    float s = 0;
    for (int i = 0; i < n; ++i) {
        if (t[i] >= 0 && (!found || t[i] < s)) {
            s = t[i];
            found = true;
        }
    }
    if (!found || s > 1) return 0;
    float d = dir.Length() * s;
    if (d > distance) return 0;
    distance = d;
    hit = from + dir * s;
    return n;
}

void TexRectToQuadUV(float out[8], int x0, int y0, int x1, int y1, int textureWidth, int textureHeight, float inset) {
    float w = static_cast<float>(textureWidth), h = static_cast<float>(textureHeight);
    // The inset is in texture coordinates, not pixels: x from 16 to 32 of 64 with inset 0.01 gives
    // 0.26 to 0.49.
    float uLeft = static_cast<float>(x0) / w + inset;
    float vTop = static_cast<float>(y0) / h + inset;
    float uRight = static_cast<float>(x1) / w - inset;
    float vBottom = static_cast<float>(y1) / h - inset;
    const float uv[8] = {uLeft, vTop, uLeft, vBottom, uRight, vBottom, uRight, vTop};
    for (int i = 0; i < 8; ++i) out[i] = uv[i];
}

bool IntersectSegmentTriangle(Vector3* hit, const Vector3* a, const Vector3* b, const Vector3* c, const Vector3* p0,
                              const Vector3* p1, float tolerance) {
    Vector3 e1 = *b - *a;
    Vector3 e2 = *c - *b;
    Vector3 N = Cross(e1, e2);
    float planeOffset = Dot(N, *a);
    float s0 = Dot(N, *p0) - planeOffset;
    float s1 = Dot(N, *p1) - planeOffset;
    // Parallel to the plane or lying in it (a degenerate triangle lands here too).
    if (s0 == s1) return false;
    // Zero counts as positive: distances -2 and 0 make a hit at t = 1, but 2 and 0 do not.
    if (std::signbit(s0) == std::signbit(s1)) return false;
    float t = s0 / (s0 - s1);
    Vector3 point = *p0 + (*p1 - *p0) * t;
    *hit = point;
    // Each edge crossed with N points out of the triangle for either winding. The products grow
    // with edge length and area, so tolerance is no plain distance, and at 0 a point on an edge is
    // rejected. By now hit is already written, even if the result is false.
    const Vector3 edges[3][2] = {{e1, *a}, {e2, *b}, {*a - *c, *c}};
    for (const auto& edge : edges) {
        Vector3 m = Cross(edge[0], N);
        if (Dot(m, point) - Dot(m, edge[1]) >= tolerance) return false;
    }
    return true;
}
