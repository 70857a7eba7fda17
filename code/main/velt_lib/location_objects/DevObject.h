#pragma once
// Developer objects: named points, effect, sound and light points, areas, mouse actions, path cleaners...
// placed by level designers. Each is shown by a developer model (a placed model with class flag 0x10), whose
// name, position and selection are the object's; the location keeps them in its developer-object list and
// the model saves the object as the devObj section of its "obj" entry.

#include <memory>
#include <string>
#include <vector>

#include "location/DevObjectView.h"
#include "location/PlacedObject.h"

class DevModel;
class LocationObject;
class ParconCursor;
namespace lua4 {
struct State;
}

// What a kind of developer object is called and hooks into.
struct DevKindInfo {
    const char* typeName;  // the devObj section's type name
    uint32_t kindBit;
    const char* namePrefix;      // of default names
    const char* propertiesHook;  // the scripts' property sheet, null: none
};

class DevObject : public DevObjectView {
public:
    // Names are kept in 31 characters, as the files and the scripts' buffers have them.
    static constexpr size_t kMaxName = 31;

    explicit DevObject(uint32_t kind = 0) { kindFlags = kind; }
    // Its model goes with it, out of the location that holds it.
    ~DevObject() override;

    Vector3 GetPosition() const override;
    const char* GetName() const override;
    void SetName(const char* name) override;
    void Unlink() override;

    LocationObject* pModel = nullptr;  // the developer model showing it

    // The kind's table entry.
    virtual const DevKindInfo& Kind() const;
    virtual const char* GetClassName() const { return Kind().typeName; }
    // A new object of the same kind with this one's settings (CopyFrom).
    DevObject* Clone() const;
    virtual void CopyFrom(const DevObject& other) { kindFlags = other.kindFlags; }

    // Gives the object a new developer model of the model file (the old one leaves the location), linked
    // both ways and added to the object's location.
    DevModel* CreateModel(const char* modelFile);
    // After a script made the object or the editor copied it.
    virtual void Update() {}
    // The model's drawing: before it, and instead of it when this answers true.
    virtual void RenderBeforeModel(int /*pass*/, uint32_t /*tint*/) {}
    virtual bool RenderInsteadOfModel(int /*pass*/, uint32_t /*tint*/) { return false; }
    // The name at the model's label point, with the console font, while "alt" is held or the model is the
    // location's current object; false when it was not drawn.
    virtual bool DrawLabel();
    // Writes the model's position directly; no cell update and no OnMoved.
    void SetPosition(const Vector3& point);
    Vector3 GetDirection() const;
    // Whether its model was found in view this frame (false without a model).
    bool IsVisible() const;

    // The first free name of the prefix and a number from first on (without a location: the bare prefix).
    // The prefix is shortened where it must be so that the number always fits in kMaxName.
    void MakeUniqueName(const char* prefix, int first);
    virtual void SetDefaultName() { MakeUniqueName(Kind().namePrefix, 1); }
    // A copy carrying another object's name takes the next free one: door becomes door_2, door_5 door_6,
    // door_a door_a_1.
    void EnsureUniqueName();
    // Renames through the location (its name order sorted again); a name over kMaxName characters is
    // refused with a console line. False when refused.
    bool Rename(const char* name);
    // The kind's properties hook with the id and the name (nil when unnamed), when the scripts define it.
    virtual void ShowProperties();

    // Forwarded by the developer model.
    virtual void OnMoved() {}
    virtual void OnRotated() {}
    virtual void OnDetach() {}
    // The devObj section: its own lines, each beginning with two blanks.
    virtual void Write(std::string& text) const;
    // One list of the devObj section (cursor on its key); false for a key the kind does not know.
    virtual bool ReadProperty(ParconCursor& cursor);
    // Every list after the cursor goes to ReadProperty; unknown keys are passed over.
    virtual void ReadProperties(ParconCursor& cursor);
    // The model that selections and groups take for the object: its own.
    virtual LocationObject* GetModel() const { return pModel; }
    // The models of the object's further parts.
    virtual void CollectParts(std::vector<LocationObject*>& /*list*/) {}
    virtual int GetSelectionState() const;
    virtual bool ClearsPath() const { return false; }
    virtual bool ClearsUpperPath() const { return false; }
    // Placed at the mouse point by the editor rather than snapped into the half-cell lattice.
    virtual bool IsFreelyPlaced() const { return true; }
    virtual bool GetCoveredCells(int /*column*/, int /*row*/, std::vector<CoveredCell>& /*cells*/) { return true; }
    virtual std::unique_ptr<S_OBJ> NewStateRecord() const { return nullptr; }
    virtual void SaveState(S_OBJ& /*record*/) const {}
    virtual void RestoreState(const S_OBJ& /*record*/) {}
    // After the location was loaded or restored (state: the location's saved state, null without; skip: the
    // location was entered again).
    virtual void Refresh(const LocationState* /*state*/, bool /*skip*/) {}

protected:
    // A new object of the kind, settings not copied.
    virtual DevObject* NewSameKind() const { return new DevObject; }
};

class DevPoint : public DevObject {
public:
    DevPoint() : DevObject(kDevPoint) {}
    const DevKindInfo& Kind() const override;

protected:
    DevObject* NewSameKind() const override { return new DevPoint; }
};

// A handler's two id arguments: the first always, the second nil when 0.
struct HandlerIds {
    int32_t first;
    int32_t second;
};
int PushHandlerIds(lua4::State* state, void* data);

// The table entry of the type name (compared exactly), or null.
const DevKindInfo* FindDevKind(const char* typeName);
// A new dev object of the type name ("BASE_OBJECT", "POINT", "SOUND_POINT", ... compared exactly), or null.
DevObject* CreateDevObject(const char* typeName);
