#pragma once
// What the location's ray tests, shadows and path squares ask of a placed object.

#include <cstdint>

#include "base/Math3D.h"

// What the location's ray tests ask of a placed object.
class RayTestable {
public:
    virtual ~RayTestable() = default;
    // Casts shadows and is not hidden.
    virtual bool CastsShadow() const = 0;
    // True when start-end meets the object nearer than *distance (then updated, with hit when given). skip
    // (an object whose own shadow does not count) is for the object to recognise as itself or a part.
    virtual bool RayTest(const Vector3& start, const Vector3& end, Vector3* hit, float* distance, const void* skip) = 0;
    // The same for a ray toward the sun from another object (skip): an object may stand in its shadow's way
    // with its box alone.
    virtual bool ShadowRayTest(const Vector3& start, const Vector3& end, Vector3* hit, float* distance,
                               const void* skip) {
        return RayTest(start, end, hit, distance, skip);
    }
    // The x/z rectangle (minimum x, z and maximum x, z) the object's shadow covers on the ground; false
    // when the object keeps none.
    virtual bool ShadowRect(float /*min*/[2], float /*max*/[2]) const { return false; }
    // The x/z rectangle (minimum x, z and maximum x, z) of the object's box; false when it keeps none.
    virtual bool BoxRect(float /*min*/[2], float /*max*/[2]) const { return false; }
    // Lying over a half-cell, the object makes the ground (upper) level of the squares there unwalkable.
    virtual bool ClearsPath() const { return false; }
    virtual bool ClearsUpperPath() const { return false; }
    // With path control on, the zone bits walkers on the squares under the object must accept (into mask).
    virtual bool PathControl(int32_t* /*mask*/) const { return false; }
    // A solid surface that can be walked on (bridge parts).
    virtual bool IsSurface() const { return false; }
    // The lowest and highest y of the object's box; false when it keeps none.
    virtual bool BoxYRange(float* /*lowest*/, float* /*highest*/) const { return false; }
    // Standing on a half-cell: the object's position and its height above the half-cell; false for an
    // object that does not stand (then never moved by the half-cell).
    virtual bool StandingPlace(Vector3* /*position*/, float* /*heightOffset*/) const { return false; }
    virtual void SetHeightOffset(float /*heightOffset*/) {}
    virtual void PlaceStanding(const Vector3& /*position*/) {}
};
