// The editor's side of object groups, defined here because groups are made of location objects.

#include "location_objects/EditorGroups.h"

#include "location/Location.h"
#include "location/LocationHooks.h"
#include "location_objects/Bridge.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/LocationObject.h"
#include "location_objects/ObjectGroup.h"
#include "lua4/Lua4.h"
#include "script/ScriptHost.h"

namespace {

// The group picture's size, the same as a location's map picture.
constexpr int kPictureWidth = 267;
constexpr int kPictureHeight = 200;

LocationObject* Held(Location& location) { return location.Placed().heldObject; }

}  // namespace

// A null name falls back to the default file here, while an empty string is passed on to LoadGroup
// as it is.
ObjectGroup* EditorGroups::Load(const char* fileName) {
    return LoadGroup(location, fileName ? fileName : kDefaultGroupFile);
}

bool EditorGroups::HeldInGroup() const {
    const LocationObject* held = location.Placed().heldObject;
    return held && held->group;
}

void EditorGroups::MoveHeldTo(const Vector3& point) {
    if (LocationObject* held = Held(location)) held->PlaceAt(point);
}

// The sign of step is the direction and its bits are the keys: 1 while k or j is down, 2 when just
// struck, 4 with Ctrl, 8 with Alt. Ctrl + j just struck gives 1 + 2 + 4 = 7, negated to -7.
float EditorGroups::RotateHeld(int step) {
    LocationObject* held = Held(location);
    if (!held) return 0;
    const float angle = held->RotateStep(step);
    // The members swing by the angle the held object really turned, not by the step, so a step
    // that turns nothing leaves them alone.
    if (angle != 0 && held->group) held->group->RotateMembers(held, angle);
    return angle;
}

bool EditorGroups::PlaceHeld(int cell, bool upper) {
    LocationObject* held = Held(location);
    if (!held) return false;
    LocationPicks& picks = location.Picks();
    // The held object goes first: if it does not fit, no member's registration has been touched
    // yet.
    if (!picks.PlaceObjectInCells(held, cell, upper, location.Bridges().heldBridge)) return false;
    ObjectGroup* group = held->group;
    if (!group) return true;
    // The other members stand on the half-cells under them; a bridge's parts stand with their bridge.
    const TerrainGrid& grid = location.Grid();
    for (const ObjectGroup::Member& member : group->Members()) {
        LocationObject* object = member.object;
        if (object == held || OwnerBridge(object)) continue;
        const Vector3 at = object->GetPosition();
        const TerrainCell* under = grid.CellAtPoint(at.x, at.z);
        // A member over no cell is skipped before the removal below, so it keeps the registration
        // it had.
        if (!under) continue;
        picks.RemoveObjectFromCells(object);
        // Half-cells are numbered row by row, 2 * NumRectsX + 1 to a row: with 4 squares across a
        // row has 9, so row 2, column 3 is 2 * 9 + 3 = 21.
        picks.PlaceObjectInCells(object, under->row * (2 * grid.NumRectsX() + 1) + under->column, upper, nullptr);
    }
    return true;
}

bool EditorGroups::Ungroup(PlacedObject* object, bool wholeGroup) {
    auto* member = dynamic_cast<LocationObject*>(object);
    ObjectGroup* group = member ? member->group : nullptr;
    if (!group) return false;
    if (!wholeGroup) {
        member->LeaveGroup();
        return true;
    }
    // Clear, unlike the DeleteMembers used for a discard, lets the members outlive the group.
    group->Clear();
    delete group;
    return true;
}

bool EditorGroups::RequestSave(PlacedObject* object) {
    const auto* member = dynamic_cast<const LocationObject*>(object);
    if (!member || !member->group) return false;
    // The hook gets the id, not the object, and Save looks the object up again by id. The 2
    // returned is the number of values pushed and must change with them.
    return CallScriptHook("C_SaveGroup", [member] {
        lua4::PushString(luaState, "default");
        lua4::PushNumber(luaState, member->locationId.Value());
        return 2;
    });
}

bool EditorGroups::Save(const char* fileName, PlacedObjectId id) {
    if (!fileName || !*fileName) return false;
    auto* object = dynamic_cast<LocationObject*>(location.Placed().Find(id));
    if (!object || !object->group) return false;
    // Written before any editor state changes, so a failure leaves selection and picture modes
    // alone.
    if (!object->group->Save(object, fileName)) return false;

    // The object saved becomes the editor's selection, drawn as such in the picture, which shows the group
    // alone with only the windows kept for pictures.
    PlacedObjects& placed = location.Placed();
    location.SetCurrentObject(object);
    // Both modes and the window filter must be undone after the picture; a return added in between
    // would leave them on.
    placed.groupImageMode = placed.mapImageMode = 1;
    if (locationHooks.pictureWindowsOnly) locationHooks.pictureWindowsOnly(true);
    location.SaveFramePicture(fileName, kPictureWidth, kPictureHeight);
    if (locationHooks.pictureWindowsOnly) locationHooks.pictureWindowsOnly(false);
    placed.groupImageMode = placed.mapImageMode = 0;
    return true;
}

bool CallObjectProperties(const char* className, int32_t id) {
    if (!className) return false;
    return CallScriptHook("ObjectProperties", [className, id] {
        lua4::PushString(luaState, className);
        lua4::PushNumber(luaState, id);
        return 2;
    });
}
