#pragma once
// What the location's registries, render list and buckets ask of a placed object (a model, a dev model, a
// bridge part). The placed objects build on the location, so the location knows them through this base,
// from which LocationObject derives.

#include <cstdint>
#include <string>
#include <vector>

#include "location/DevObjectView.h"
#include "location/Location.h"
#include "objects/SceneObject.h"

enum LocationObjectClassFlags : uint32_t {
    kLocationClassModel = 1,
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
        inView = true;
        return true;
    }
    // Stores the object's distance to the camera's eye in cameraDistance, the render list's sort key.
    virtual void UpdateCameraDistance(const Vector3& /*eye*/) {}
    // Forgets the half-cells the object was registered in.
    virtual void ClearCellList() {}
    // In the editor: 1 picked or box-selected, 2 in the picked object's group, 0 neither.
    virtual int SelectionState() const { return 0; }

    // The half-cells (column, row) the object covers when it stands on half-cell (column, row), appended to
    // cells; false where it may not stand. ignoreRules skips its placement rules; fill asks for its whole area.
    virtual bool GetCoveredCells(int /*column*/, int /*row*/, std::vector<CoveredCell>& /*cells*/, bool /*ignoreRules*/,
                                 bool /*fill*/) {
        return true;
    }

    // A dev model's dev object when it is a MOUSE_ACTION, else null.
    DevObjectView* MouseAction() const {
        return devObject && (devObject->kindFlags & kDevMouseAction) ? devObject : nullptr;
    }
    void SetName(const char* text) { name = text ? text : ""; }
    // The location's lights changed (set up again); its colours changed (light, water).
    virtual void UpdateLight() {}
    virtual void ApplyColours() {}
    // The location editor went on or off.
    virtual void SetEditorMode(bool /*on*/) {}
    bool IsDevModel() const { return (classFlags & kLocationClassDevModel) != 0; }

    PlacedObjectId locationId;  // 0 or negative until the location adds the object (read from a file)
    std::string name;           // empty: unnamed
    uint32_t classFlags = 0;
    bool hidden = false;
    bool inView = false;
    uint8_t mapVisible = 0;              // shown on the map (UpdateMapVisibility)
    DevObjectView* devObject = nullptr;  // a dev model's dev object
};
