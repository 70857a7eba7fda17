#pragma once
// The box an object's model makes in the world, and what hits and collisions are tested against: its eight
// corners (lower face 0..3, upper face 4..7), and taken from them its centre, unit axis and height, the
// radius of its foot, the hit cylinder's and the narrower collision cylinder's radii (from the walker's
// radius by the definition's factors, or from the foot without a walker), the radius the location's buckets
// file the object by, and the rectangle its foot covers on the ground.

#include <cstdint>

#include "base/Math3D.h"

class ObjectBox {
public:
    // ---- the corners ----
    const Vector3* Corners() const { return corners; }
    // Sets one corner by hand: the roots are taken from the corners again at the next Refresh.
    void SetCorner(int corner, const Vector3& at) {
        corners[corner] = at;
        stale = 1;
    }
    // Takes another box's corners (its roots follow at the next Refresh).
    void CopyCorners(const ObjectBox& other);
    // The corners of the bounds under the world matrix (none: the bounds are world points already), and the
    // ground rectangle of the lower face.
    void SetFromBounds(const Vector3& min, const Vector3& max, const Matrix4x3* world);
    // The point on the line from the middle of the lower face (0) to the middle of the upper face (1); 0.5 is
    // the middle of the diagonal from corner 0 to corner 6.
    Vector3 PointAt(float t) const;
    // With both outputs: non-zero when the segment meets the box nearer than *distance (narrowed); without
    // them: whether it crosses the box's lower, upper or diagonal sections.
    int RayTest(const Vector3& from, const Vector3& to, Vector3* hit, float* distance) const;
    // Whether the point lies inside the box: an upward segment from it crosses an odd number of faces.
    bool Contains(const Vector3& p) const;
    // min x, min z, max x, max z of the lower face, as the last SetFromBounds found them.
    const float* GroundRect() const { return groundRect; }

    // ---- the roots and the cylinders ----
    // Takes the roots again when the corners changed, then the radii from the walker's radius (walker: there
    // is one, and the definition scales its radius) or from the foot.
    void Refresh(bool walker, float walkerRadius) {
        if (stale) TakeRoots();
        if (walker && cylinderRadiusFactor > 0) {
            cylinderRadius = walkerRadius * cylinderRadiusFactor;
            collisionRadius = walkerRadius * collisionRadiusFactor;
        } else {
            cylinderRadius = footRadius;
            collisionRadius = cylinderRadius * collisionRadiusFactor;
        }
        bucketRadius = cylinderRadius;
    }
    const Vector3& Centre() const { return centre; }
    const Vector3& Axis() const { return axis; }
    float Height() const { return height; }
    float CylinderRadius() const { return cylinderRadius; }
    float CollisionRadius() const { return collisionRadius; }
    float BucketRadius() const { return bucketRadius; }
    void SetBucketRadius(float r) { bucketRadius = r; }
    // Sets the cylinders by hand (0: nothing hits or collides), until the next Refresh takes them again.
    void SetCylinders(float boxHeight, float cylinder, float collision) {
        height = boxHeight;
        cylinderRadius = cylinder;
        collisionRadius = collision;
    }
    // The definition's factors on the walker's radius ("cylinderFromPathPos", and the collision factor).
    float CylinderRadiusFactor() const { return cylinderRadiusFactor; }
    float CollisionRadiusFactor() const { return collisionRadiusFactor; }
    void SetCylinderRadiusFactor(float f) { cylinderRadiusFactor = f; }
    void SetCollisionRadiusFactor(float f) { collisionRadiusFactor = f; }

private:
    // The centre, axis, height and foot radius from the corners.
    void TakeRoots();

    // What every update asks for comes first.
    uint8_t stale = 1;  // the corners were set since the roots were taken from them
    float collisionRadiusFactor = 0.7f;
    float cylinderRadiusFactor = 1.0f;
    float height = 0;
    float bucketRadius = 0, cylinderRadius = 0, collisionRadius = 0;
    float footRadius = 0;
    Vector3 centre, axis{0, 1, 0};
    Vector3 corners[8];
    float groundRect[4] = {};
};
