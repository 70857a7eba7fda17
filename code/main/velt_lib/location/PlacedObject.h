#pragma once
// What the location's registries, render list and buckets ask of a placed object (a model, a dev model, a
// bridge part). The placed objects build on the location, so the location knows them through this base,
// from which LocationObject derives.

#include <cstdint>
#include <string>

#include "location/Location.h"
#include "objects/SceneObject.h"

class DevObject;

enum LocationObjectClassFlags : uint32_t {
    kLocationClassExtended = 2,
    kLocationClassBridgePart = 4,
    kLocationClassDevModel = 0x10,
};

class PlacedObject : public SceneObject, public RayTestable {
public:
    PlacedObject() { familyFlags |= kFamilyLocationObject; }

    // The location the object stands in (null: none).
    virtual void SetLocation(Location* newLocation) { location = newLocation; }
    // Whether the object is in view; the answer is kept in inView.
    virtual bool UpdateVisibility() {
        inView = 1;
        return true;
    }
    // Stores the object's distance to the camera in cameraDistance, the render list's sort key.
    virtual void UpdateCameraDistance() {}
    // Forgets the half-cells the object was registered in.
    virtual void ClearCellList() {}
    // A dev model's dev object, and whether that is a MOUSE_ACTION; null and false for other objects.
    virtual DevObject* ShownDevObject() const { return nullptr; }
    virtual bool ShowsMouseAction() const { return false; }

    void SetName(const char* text) { name = text ? text : ""; }
    bool IsDevModel() const { return (classFlags & kLocationClassDevModel) != 0; }

    int32_t locationId = 0;  // 0 or negative until the location adds the object
    std::string name;        // empty: unnamed
    uint32_t classFlags = 0;
    bool hidden = false;
    uint8_t inView = 0;
};
