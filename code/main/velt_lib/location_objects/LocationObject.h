#pragma once
// The objects placed in a location (models, dev objects, bridge parts). This is their first form: what the
// static models and the location's ray tests need of them (placement, names, hiding, the fade alpha and the
// shadow switch); squares, buckets, groups and saved state come with the location's grid.

#include <cstdint>
#include <string>

#include "foundation/Math3D.h"
#include "location/Location.h"
#include "objects/SceneObject.h"

enum LocationObjectClassFlags : uint32_t {
    kLocationClassExtended = 2,
    kLocationClassBridgePart = 4,
    kLocationClassDevModel = 0x10,
};

class LocationObject : public SceneObject, public RayTestable {
public:
    LocationObject() { familyFlags |= kFamilyLocationObject; }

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
    void SetName(const char* text) { name = text ? text : ""; }
    // The location the object stands in (null: none).
    virtual void SetLocation(Location* newLocation) {
        owner = newLocation;
        location = newLocation;
    }
    Location* Owner() const { return owner; }

    bool CastsShadow() const override { return castShadow && !hidden; }
    bool RayTest(const Vector3& /*start*/, const Vector3& /*end*/, Vector3* /*hit*/, float* /*distance*/,
                 const void* /*skip*/) override {
        return false;
    }

    // Standing on a half-cell: moved with it, or keeping its place when the half-cell's height is kept.
    bool StandingPlace(Vector3* place, float* heightOffset) const override {
        *place = GetPosition();
        *heightOffset = addY;
        return true;
    }
    void SetHeightOffset(float heightOffset) override { addY = heightOffset; }
    void PlaceStanding(const Vector3& place) override { PlaceAt(place); }

    int32_t locationId = 0;  // 0 or negative until the location adds the object
    std::string name;
    uint32_t classFlags = 0;
    bool hidden = false;
    bool castShadow = true;
    uint8_t fadeAlpha = 255;  // 255 never fades
    float addY = 0;
    Vector3 position;

private:
    Location* owner = nullptr;
};
