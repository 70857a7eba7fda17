#pragma once
// The segment-triangle test that the walk area, the terrain and the box and quad tests share.

#include "foundation/Math3D.h"

// True when the segment p0-p1 crosses the plane of the triangle (a, b, c) inside the triangle, up to
// tolerance outside an edge (the edges and normal are not normalised, so the tolerance scales with
// the triangle's size), for either winding. The crossing point is written to hit whenever the
// plane is crossed, even when it then lies outside the triangle. An end exactly on the plane
// counts as above it when its distance is +0. Callers mostly pass 1e-6.
bool IntersectSegmentTriangle(Vector3* hit, const Vector3* a, const Vector3* b, const Vector3* c, const Vector3* p0,
                              const Vector3* p1, float tolerance);
