#pragma once
// The objects placed in a location (models, dev objects, bridge parts). This is their first form: what the
// static models and the location's ray tests need of them (placement, names, hiding, the fade alpha and the
// shadow switch); squares, buckets, groups and saved state come with the location's grid.

#include <cstdint>
#include <string>

#include "foundation/Math3D.h"
#include "location/Location.h"
#include "location/PlacedObject.h"
#include "objects/SceneObject.h"

class LocationObject : public PlacedObject {
public:
    LocationObject() = default;

    virtual void SetPosition(const Vector3& point) { position = point; }
    Vector3 GetPosition() const { return position; }
    void PlaceAt(const Vector3& point) {
        SetPosition(point);
        OnMoved();
    }
    // Turns the object to face the direction.
    virtual void SetDirection(const Vector3& /*direction*/) {}
    // Turns the object by degrees about the vertical axis.
    virtual void SetAngle(float /*degrees*/) {}
    virtual void OnMoved() {}
    virtual void SetHidden(bool hide) { hidden = hide; }
    // The location the object stands in (null: none).
    void SetLocation(Location* newLocation) override {
        owner = newLocation;
        location = newLocation;
    }
    Location* Owner() const { return owner; }

    bool CastsShadow() const override { return castShadow && !hidden; }
    bool RayTest(const Vector3& /*start*/, const Vector3& /*end*/, Vector3* /*hit*/, float* /*distance*/,
                 const void* /*skip*/) override {
        return false;
    }

    bool castShadow = true;
    uint8_t fadeAlpha = 255;  // 255 never fades
    float addY = 0;
    Vector3 position;

private:
    Location* owner = nullptr;
};
