#pragma once
// Our triangle collision library: a static model of triangles answers ray queries through a
// bounding-volume tree. Triangles are two-sided; the answers are those of testing every triangle
// with RayHitsTriangle, only faster.

#include <cstdint>

#include "base/Math3D.h"

class CollisionModel3D {
public:
    virtual ~CollisionModel3D() = default;
    // A hint of how many triangles follow; any number may be added.
    virtual void setTriangleNumber(int count) = 0;
    virtual void addTriangle(const Vector3& p1, const Vector3& p2, const Vector3& p3) = 0;
    // Builds the tree; triangles added later are not seen until finalize runs again.
    virtual void finalize() = 0;
    // A ray from origin along the unit direction, tested between segmin and segmax along it. closest
    // asks for the nearest hit, otherwise any hit answers. A zero direction never hits.
    virtual bool rayCollision(const Vector3& origin, const Vector3& direction, bool closest, float segmin,
                              float segmax) = 0;
    // The hit of the last successful rayCollision; the model is never moved, so model and world
    // coordinates agree whatever modelSpace asks for.
    virtual void getCollisionPoint(Vector3& point, bool modelSpace) const = 0;
    // The index (in order of addition) of the triangle hit last, -1 when the last query missed.
    virtual int getCollisionTriangle() const = 0;
};

// A new, empty model; never null.
CollisionModel3D* newCollisionModel3D(bool isStatic);

// The two-sided test of one triangle: the distance t along the ray (origin + t * direction) where it
// meets the triangle, edges included, and true when t lies within [segmin, segmax]. A degenerate
// triangle or a ray in its plane meets nothing.
bool RayHitsTriangle(const Vector3& origin, const Vector3& direction, const Vector3& a, const Vector3& b,
                     const Vector3& c, float segmin, float segmax, double* t);

// The point at distance t along the ray, as the model reports its hits.
Vector3 RayPoint(const Vector3& origin, const Vector3& direction, double t);
