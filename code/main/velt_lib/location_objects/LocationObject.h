#pragma once
// The objects placed in a location (models, dev objects, bridge parts). This is their first form: what the
// static models and the location's ray tests need of them (placement, names, hiding, the fade alpha and the
// shadow switch); squares, buckets, groups and saved state come with the location's grid.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Math3D.h"
#include "location/Location.h"
#include "objects/SceneObject.h"

enum LocationObjectClassFlags : uint32_t {
    kLocationClassExtended = 2,
    kLocationClassBridgePart = 4,
    kLocationClassDevModel = 0x10,
};

class DevObject;
class ObjectBucket;
class ObjectGroup;
class ParconCursor;

class LocationObject : public SceneObject, public RayTestable {
public:
    LocationObject() { familyFlags |= kFamilyLocationObject; }
    ~LocationObject() override { LeaveGroup(); }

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

    // Groups, the editor's selection and the object's cells: what a group moves and turns, what the box
    // selection compares, what a loaded group refreshes.
    // The object a selection or group takes in its place (a part of something bigger gives its root).
    virtual LocationObject* GetRootObject() { return this; }
    // Appends the object's further parts, which travel with it into group files.
    virtual void CollectParts(std::vector<LocationObject*>& /*list*/) {}
    // 1 picked or in the location's box selection, 2 in the picked object's group, 0 otherwise.
    virtual int SelectionState() const;
    int IsSelected() const override { return SelectionState(); }
    // Re-applies the object's settings after loading: bounds, then cells and buckets.
    virtual void Refresh(int keepLighting);
    // Takes the object out of its group; the last member to leave deletes the group.
    void LeaveGroup();
    // The box the object's body fills; false when it has none.
    virtual bool GetBounds(Vector3* /*min*/, Vector3* /*max*/) { return false; }
    // Recomputes boundsMin/boundsMax (the position alone without a box).
    virtual void UpdateCells();
    // Files the object in the object buckets its bounds cover (only those), when it has a location.
    virtual void RegisterInLocation();
    void RemoveFromBuckets();
    // The object's "obj" entry of the location text: class name, creation arguments ("init"), properties.
    virtual const char* GetClassName() const { return "-"; }
    virtual std::string GetCreateArgs() const { return {}; }
    virtual bool CreateFromArgs(ParconCursor& /*cursor*/) { return false; }
    // The common properties, each line beginning with a blank; numbers in the C locale.
    virtual void WriteProperties(std::string& text) const;
    // One property list (cursor on its key); false for a key the object does not know. Dev objects a dev
    // model makes are appended to devObjects.
    virtual bool ReadProperty(ParconCursor& cursor, std::vector<DevObject*>* devObjects);
    virtual Vector3 GetDirection() const { return {1, 0, 0}; }
    virtual Vector3 GetScale() const { return {1, 1, 1}; }
    virtual void SetScale(const Vector3& /*scale*/) {}
    float moveX = 0, moveY = 0, moveZ = 0;
    float angUp = 0;
    ObjectGroup* pGroup = nullptr;
    Vector3 boundsMin, boundsMax;
    std::vector<ObjectBucket*> buckets;
    bool keepLighting = false;
    int32_t loadId = -1;  // the id the object had in the file it was read from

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
