#pragma once
// The base of the objects placed in a location (models, dev objects, bridge parts): placement, names,
// hiding, the fade alpha and the shadow switch, their half-cells, buckets and path squares in the grid,
// group membership, and the properties of their "obj" entries. The location's update and passes, its
// files and its editor's bindings come with the placed-objects subsystem.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Math3D.h"
#include "location/Location.h"
#include "location/PlacedObject.h"
#include "objects/SceneObject.h"

class DevObject;
class ObjectBucket;
class ObjectGroup;
class ParconCursor;

class LocationObject : public PlacedObject {
public:
    LocationObject() = default;
    // Leaves its group; the location takes it out of its squares and buckets before deleting it.
    ~LocationObject() override { LeaveGroup(); }

    virtual void SetPosition(const Vector3& point) { position = point; }
    Vector3 GetPosition() const { return position; }
    // At the point plus the editor's move offsets; the rest of its group follows.
    virtual void PlaceAt(const Vector3& point);
    // Turns the object to face the direction.
    virtual void SetDirection(const Vector3& /*direction*/) {}
    // Turns the object by degrees about the vertical axis.
    virtual void SetAngle(float /*degrees*/) {}
    virtual void OnMoved() {}
    // Hidden, it leaves its buckets; shown again, it is filed anew with fresh bounds.
    virtual void SetHidden(bool hide);

    // The editor's moves along one axis, kept in the move offsets; ResetMove takes them all back.
    void MoveX(float distance) { MoveBy({distance, 0, 0}); }
    void MoveY(float distance) { MoveBy({0, distance, 0}); }
    void MoveZ(float distance) { MoveBy({0, 0, distance}); }
    void ResetMove();
    // The vertical tilt of the direction in degrees, within -kMaxAngleUp..kMaxAngleUp.
    static constexpr float kMaxAngleUp = 89.99f;
    void SetAngleUp(float degrees);
    // Tilts the flattened direction by angUp (limited to kMaxAngleUp); a tilt of 0.002 degrees or less leaves
    // it flat.
    void ApplyAngleUp();
    // The tilt ApplyAngleUp gives: angUp within the limits, 0 for none.
    float TiltDegrees() const;
    // The direction without its vertical part, the one ApplyAngleUp tilts.
    Vector3 Heading() const;
    void FaceHeading() override;
    // How far from unit length a heading read from a file may be and still be taken as it stands.
    static constexpr float kHeadingSlack = 0.002f;
    // The object kinds (ObjectKind bits) that may still cross the squares it controls; only for an object
    // that controls paths. Sub flips the bits: a bit already clear becomes set.
    void AddToAcceptPath(uint32_t bits);
    void SubFromAcceptPath(uint32_t bits);
    // Whether it may join the group it is in: not when the group holds a part of a bridge it is no part of.
    bool CanGroupWith() const;
    // Opens its property sheet: the scripts' C_ObjProperties with its id and name (nil when unnamed), when
    // they define one.
    void ShowProperties() override;

    // Saved state: kept when it controls paths or its map icon is shown.
    virtual bool HasState() const { return controlPath || mapIcon.shown; }
    std::unique_ptr<S_OBJ> NewStateRecord() const override;
    // The saved id (its file id when it has one, else its id), its accept mask and its map icon.
    void SaveState(S_OBJ& record) const override;
    void RestoreState(const S_OBJ& record) override;
    // Every kind accepted, the map icon hidden.
    void ResetState() override;
    // The location the object stands in (null: none).
    void SetLocation(TerrainSite* newLocation) override {
        owner = newLocation ? newLocation->AsLocation() : nullptr;
        location = newLocation;
    }
    Location* Owner() const { return owner; }

    bool CastsShadow() const override { return castShadow && !hidden; }
    bool RayTest(const Vector3& /*start*/, const Vector3& /*end*/, Vector3* /*hit*/, float* /*distance*/,
                 const void* /*skip*/) override {
        return false;
    }

    // Selection, parts and the grid.
    // 1 when the location's picked object, 2 when in the picked object's group, else 0.
    int SelectionState() const override;
    // The object that stands for it in picking, grouping and turning (a bridge part gives its deck).
    virtual LocationObject* GetRootObject() { return this; }
    // Appends the object's extra parts.
    virtual void CollectParts(std::vector<LocationObject*>& /*list*/) {}
    // The editor's turn by a step; answers the angle turned in degrees.
    virtual float RotateStep(int /*step*/) { return 0; }
    // After its position or direction changed.
    virtual void OnTransformChanged() {}
    // The box around the object in the world (lowest and highest y, the x/z rectangle).
    virtual void UpdateBounds() { boundsMin = boundsMax = position; }
    // Whether it has a box of its own; without one its bounds are its position.
    virtual bool HasBox() const { return false; }
    // Whether the editor places it freely at the cursor point instead of on half-cells.
    virtual bool PlacedFreely() const { return false; }
    // Whether the object is in view (recorded).
    bool UpdateVisibility() override;
    // The distance from the eye to the point below the object at height 0: raised and sunken objects sort as
    // where they stand.
    void UpdateCameraDistance(const Vector3& eye) override;
    // Bounds, centre, radius and shadow rectangle again, then the buckets. False when it has no box: the
    // bounds are then its position and the radius 0.
    bool UpdateCells() override;
    // Files the object again in the object buckets its rectangle touches and, when it controls paths, in the
    // path lists of the squares under it.
    void RegisterInLocation();
    void RemoveFromBuckets();
    void RemoveFromPathSquares();
    // Forgets the half-cells the object was registered in.
    void ClearCellList() override { cellCount = 0; }
    // True when it makes the ground level, or the upper level, of the squares under it unwalkable.
    bool ClearsPath() const override { return false; }
    bool ClearsUpperPath() const override { return false; }
    // Re-applies its settings after loading: the tilt, bounds, then cells and buckets; nothing with skip.
    void Refresh(int keepLighting, const LocationState* state = nullptr, bool skip = false) override;
    // Leaves its group and its squares.
    virtual void Free();
    // The cheap way out when the whole location goes: its buckets and path squares are forgotten without
    // being unfiled (they go with the location), its location is forgotten, and its group is deleted, every
    // member leaving it.
    void Detach() override;

    // Copies. Duplicate: a new object of the same class filled from this one, standing in this one's location
    // but in none of its lists (the caller adds it, and the location gives it an id of its own); the base
    // makes a plain LocationObject with the common part. CopyFromSameClass: the other object's state when it
    // carries this class's bit, else nothing; the base takes the common part.
    virtual LocationObject* Duplicate() const;
    virtual void CopyFromSameClass(const LocationObject& other) { CopyCommon(other); }
    // The common part, then AfterCopy: the shadow switch, hidden, the height offset, blended, the camera
    // distance, the move offsets, the tilt, the path control with its accept mask, the name and the location.
    // The copy keeps its own class bits, which name its class, and its own id.
    void CopyCommon(const LocationObject& other);
    // What a class does once a copy has its common part.
    virtual void AfterCopy() {}

    // Standing on a half-cell: moved with it, or keeping its place when the half-cell's height is kept.
    bool StandingPlace(Vector3* place, float* heightOffset) const override {
        *place = GetPosition();
        *heightOffset = addY;
        return true;
    }
    void SetHeightOffset(float heightOffset) override { addY = heightOffset; }
    // The half-cell carries it where it stands: its move offsets are in that place already.
    void PlaceStanding(const Vector3& place) override {
        SetPosition(place);
        OnMoved();
    }

    // What the grid asks of it: its shadow and box rectangles, its height range, the zone bits it demands
    // of walkers when it controls paths, and whether it is a walkable surface.
    bool ShadowRect(float minimum[2], float maximum[2]) const override {
        minimum[0] = shadowX0, minimum[1] = shadowZ0, maximum[0] = shadowX1, maximum[1] = shadowZ1;
        return true;
    }
    bool BoxRect(float minimum[2], float maximum[2]) const override {
        minimum[0] = boundsMin.x, minimum[1] = boundsMin.z, maximum[0] = boundsMax.x, maximum[1] = boundsMax.z;
        return true;
    }
    bool BoxYRange(float* lowest, float* highest) const override {
        *lowest = boundsMin.y;
        *highest = boundsMax.y;
        return true;
    }
    bool PathControl(int32_t* mask) const override {
        if (!controlPath) return false;
        *mask = static_cast<int32_t>(acceptMask);
        return true;
    }
    bool IsSurface() const override { return surface; }

    // Groups and the location text.
    int IsSelected() const override { return SelectionState(); }
    bool GuidePoint(Vector3* point) const override {
        *point = position;
        return true;
    }
    // Takes the object out of its group; the last member to leave deletes the group.
    void LeaveGroup();
    // The common properties of its "obj" entry.
    void WriteProperties(std::string& text) const override;
    bool ReadProperty(ParconCursor& cursor, std::vector<DevObjectView*>* devObjects) override;
    virtual Vector3 GetDirection() const { return {1, 0, 0}; }
    virtual Vector3 GetScale() const { return {1, 1, 1}; }
    virtual void SetScale(const Vector3& /*scale*/) {}
    float moveX = 0, moveY = 0, moveZ = 0;
    float angUp = 0;

    bool castShadow = true;
    uint8_t fadeAlpha = 34;  // the alpha it fades to while it hides the hero; 255 never fades
    uint8_t FadeAlpha() const override { return fadeAlpha; }
    float addY = 0;
    Vector3 position;
    ObjectGroup* group = nullptr;
    bool surface = false;  // a solid walkable surface (bridge parts)
    Vector3 boundsMin, boundsMax;
    Vector3 centre;
    float radius = 0;
    float shadowX0 = 0, shadowZ0 = 0, shadowX1 = 0, shadowZ1 = 0;
    uint32_t acceptMask = 0xFFFFFFFF;  // every kind
    bool controlPath = false;
    int cellCount = 0;
    std::vector<ObjectBucket*> buckets;     // the buckets it is filed in
    std::vector<TerrainRect*> pathSquares;  // the squares whose path lists hold it

private:
    void MoveBy(const Vector3& offset);

    Location* owner = nullptr;
};

// Calls the scripts' global hook when they define it, with the arguments push leaves on the stack (it
// answers their number); a failing hook is reported and stops the scripts. False when it is not defined.
bool CallScriptHook(const char* hook, const std::function<int()>& push);

// The object of the list with that location id, or null.
LocationObject* FindObjectInList(const std::vector<LocationObject*>& list, PlacedObjectId id);
