/*
 * Finds where a segment meets a triangle's plane from the signed offsets of its two ends, then
 * tests that point against the three edges.
 */
#include "collision/Intersect.h"

#include <cmath>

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
    if (std::signbit(s0) == std::signbit(s1)) return false;
    // With s0 = 3 and s1 = -1, t is 0.75.
    float t = s0 / (s0 - s1);
    Vector3 point = *p0 + (*p1 - *p0) * t;
    *hit = point;
    const Vector3 edges[3][2] = {{e1, *a}, {e2, *b}, {*a - *c, *c}};
    for (const auto& edge : edges) {
        // m points out of the triangle for either winding, since reversing the corners flips both
        // the edge and N.
        Vector3 m = Cross(edge[0], N);
        if (Dot(m, point) - Dot(m, edge[1]) >= tolerance) return false;
    }
    return true;
}
