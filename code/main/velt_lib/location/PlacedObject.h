#pragma once
// What the location's registries, render list and buckets ask of a placed object (a model, a dev model, a
// bridge part). The placed objects build on the location, so the location knows them through this base,
// from which LocationObject derives.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "location/BridgeView.h"
#include "location/DevObjectView.h"
#include "location/PlacedObjects.h"
#include "location/RayTestable.h"
#include "objects/LocationState.h"
#include "objects/SceneObject.h"

class Location;
class ParconCursor;
class PtrArray;
struct PointLight;

enum LocationObjectClassFlags : uint32_t {
    kLocationClassModel = 1,
    kLocationClassExtended = 2,
    kLocationClassBridgePart = 4,
    kLocationClassCamera = 8,
    kLocationClassDevModel = 0x10,
};

class PlacedObject : public SceneObject, public RayTestable {
public:
    PlacedObject() { familyFlags |= kFamilyLocationObject; }

    // The location the object stands in (null: none).
    virtual void SetLocation(TerrainSite* newLocation);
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
    // Where the editor's placement guides stand while the object is held; false for none.
    virtual bool GuidePoint(Vector3* /*point*/) const { return false; }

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
    // Null or empty: unnamed. A name is written raw between double quotes in the location text, so one
    // holding a double quote or a line break is refused (a console line, the name kept): false.
    bool SetName(const char* text);
    // The location's lights changed (set up again); its colours changed (light, water).
    virtual void UpdateLight() {}
    virtual void ApplyColours() {}
    // Static lighting: its baked light from the sun again with the shadows of casters (RayTestable*; null:
    // the terrain's only), and a light point's light added on top.
    virtual void ComputeStaticLight(const PtrArray* /*casters*/) {}
    virtual void AddStaticLight(const PointLight& /*light*/) {}
    // The location editor went on or off.
    virtual void SetEditorMode(bool /*on*/) {}
    bool IsDevModel() const { return (classFlags & kLocationClassDevModel) != 0; }

    // The object's "obj" entry of the location text: its type name, its creation arguments ("init"), its
    // properties.
    virtual const char* GetClassName() const { return "-"; }
    virtual std::string GetCreateArgs() const { return {}; }
    // Reads the "init" list (cursor on its name); false discards the object.
    virtual bool CreateFromArgs(ParconCursor& /*cursor*/) { return false; }
    // The property lines, each beginning with a blank; numbers in the C locale.
    virtual void WriteProperties(std::string& /*text*/) const {}
    // One property list (cursor on its key); false for a key the object does not know. Dev objects a dev
    // model makes are appended to devObjects.
    virtual bool ReadProperty(ParconCursor& /*cursor*/, std::vector<DevObjectView*>* /*devObjects*/) { return false; }

    // After it was read or moved: bounds, centre and shadow rectangle again, then its buckets. False when it
    // has no box (its bounds are then its position).
    virtual bool UpdateCells() { return false; }
    // Re-applies its settings once its location is loaded or entered again: the tilt, the bounds and the
    // buckets. With keepLighting set baked light it holds is not computed again; state is the location's saved
    // state when it was restored from one (null: none); skip is set on entering again, when what the object
    // holds stands.
    virtual void Refresh(int /*keepLighting*/, const LocationState* /*state*/ = nullptr, bool /*skip*/ = false) {}
    // Whether the location's reader drops it when it lies outside the ground.
    virtual bool IsRemovedOutOfTrn() const { return true; }
    // Turns an object that points up or down to face along its heading alone: what its saved entry keeps,
    // and what its tilt is put on when the location is refreshed.
    virtual void FaceHeading() {}

    // Saved state: a new record when it has something to keep, else null; the record filled from it (with
    // its saved id), applied to it, and how it stands before any record is applied.
    virtual std::unique_ptr<S_OBJ> NewStateRecord() const { return nullptr; }
    virtual void SaveState(S_OBJ& /*record*/) const {}
    virtual void RestoreState(const S_OBJ& /*record*/) {}
    virtual void ResetState() {}
    // Its trigger areas forget who is inside, without script calls.
    virtual void ResetTriggers() {}

    // Fading while it hides the hero: the alpha it fades to (255: never), the step's change of alpha told to
    // the object, and whether it draws transparent this frame.
    virtual uint8_t FadeAlpha() const { return 255; }
    virtual void OnAlphaChanged() {}
    bool IsTransparent() const override { return transparent; }
    uint8_t alpha = 255;
    bool blended = false;      // its model draws blended whatever its alpha
    bool transparent = false;  // set by the location's fade pass

    PlacedObjectId locationId;  // 0 or negative until the location adds the object (read from a file)
    int32_t loadId = -1;        // the id the object had in the file it was read from
    bool keepLighting = false;  // while set, changes do not compute its baked light again
    std::string name;           // empty: unnamed
    uint32_t classFlags = 0;
    bool hidden = false;
    bool inView = false;
    uint8_t mapVisible = 0;              // shown on the map (UpdateMapVisibility)
    DevObjectView* devObject = nullptr;  // a dev model's dev object
};
