#pragma once
// Geometric tests shared by several subsystems, handle helpers and texture-rectangle coordinates.
// Single precision throughout; nothing here allocates.

#include <cstdint>

#include "base/Math3D.h"

class PtrArray;

// A finite cylinder: end disks at centre +- axis * length/2.
struct Cylinder {
    Vector3 centre;
    Vector3 axis;  // unit direction
    float length = 0;
    float radius = 0;
};
static_assert(sizeof(Cylinder) == 32);

struct OrientedBox {
    Vector3 centre;
    Vector3 axes[3];  // unit directions
    float halfExtents[3] = {};

    void Clear() { *this = OrientedBox(); }
    // Corner 1 is the common vertex of the edges to corners 0, 5 and 2; corners 0 and 6 are
    // opposite ends of a diagonal.
    void FromCorners(const Vector3 corners[8]);
    // A point exactly on the boundary enlarged by margin is inside.
    bool Contains(const Vector3& p, float margin) const;
};
static_assert(sizeof(OrientedBox) == 60);

// polygon holds pointers to points whose first two floats are x and y; it is closed. Points on a
// horizontal edge count as inside.
bool PointInPolygon2D(float x, float y, const PtrArray& polygon);

// The parameters (0, 1 or 2 written to t) where origin + t * direction meets the cylinder's caps
// or wall. The direction may have any length; a direction of (almost) zero length meets nothing.
int RayHitsCylinder(const Vector3& origin, const Vector3& direction, const Cylinder& cylinder, float t[2]);
// The first point from 'from' on towards 'to' where the segment meets the cylinder (the exit
// point when it starts inside). 0 when it misses or the hit lies farther than distance; otherwise
// the count of RayHitsCylinder, with hit and distance updated.
int SegmentHitsCylinder(const Vector3& from, const Vector3& to, const Cylinder& cylinder, Vector3& hit,
                        float& distance);

// Handles of sound channels and similar: -1 is no handle.
inline void MakeInvalidHandle(int32_t& handle) { handle = -1; }
inline bool IsValidHandle(int32_t handle) { return handle != -1; }

// The texture coordinates of the pixel rectangle (x0, y0)-(x1, y1) of a texture as four (u, v)
// pairs: top left, bottom left, bottom right, top right. inset pulls them inwards so filtering
// does not sample neighbouring texels.
void TexRectToQuadUV(float out[8], int x0, int y0, int x1, int y1, int textureWidth, int textureHeight, float inset);

// The segment-triangle test that the box and quad tests, the walk area and the terrain share.
// True when the segment p0-p1 crosses the plane of the triangle (a, b, c) inside the triangle, up to
// tolerance outside an edge (the edges and normal are not normalised, so the tolerance scales with
// the triangle's size), for either winding. The crossing point is written to hit whenever the
// plane is crossed, even when it then lies outside the triangle. An end exactly on the plane
// counts as above it when its distance is +0. Callers mostly pass 1e-6.
bool IntersectSegmentTriangle(Vector3* hit, const Vector3* a, const Vector3* b, const Vector3* c, const Vector3* p0,
                              const Vector3* p1, float tolerance);
