/*
 * Keeps a placed object's bounds, its filing in the location's spatial indexes, its tilt and its
 * saved state in step. UpdateCells derives box, centre, radius and shadow rectangle and then hands
 * over to RegisterInLocation, which files the object by that box; UpdateVisibility later reads the
 * buckets so obtained. Position changes go through SetPosition, with the accumulated move offset
 * kept apart so that it can be taken back. Tilt is held as an angle and turned into a direction by
 * ApplyAngleUp. The remaining code calls script hooks and copies state to and from records.
 */
#include "location_objects/LocationObject.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "device_api/RenderDevice.h"
#include "foundation/Console.h"
#include "graphics/DisplayMode.h"
#include "graphics/Projection.h"
#include "location/ObjectBuckets.h"
#include "location/TerrainRect.h"
#include "location_objects/BoxOnScreen.h"
#include "location_objects/BoxSelection.h"
#include "location_objects/Bridge.h"
#include "location_objects/ObjectGroup.h"
#include "lua4/Lua4.h"
#include "script/ScriptHost.h"

// Being selected itself (1) wins over merely sharing a group with the current object (2), so the
// group is looked at last.
int LocationObject::SelectionState() const {
    const Location* where = Owner();
    if (!where) return 0;
    if (where->CurrentObject() == this) return 1;
    if (const BoxSelection* box = where->Placed().boxSelection.get(); box && box->active && box->IndexOf(this))
        return 1;
    const auto* picked = dynamic_cast<const LocationObject*>(where->CurrentObject());
    return group && picked && picked->group == group ? 2 : 0;
}

// One visible bucket is enough for an object spanning several, and an object filed in none is out
// of view.
bool LocationObject::UpdateVisibility() {
    inView = std::any_of(buckets.begin(), buckets.end(), [](const ObjectBucket* b) { return b->visibility != 0; });
    return inView;
}

// The rectangle is written only when the device finds the box in view; on false, or without a
// device, the caller's old values remain. The device keeps the world matrix set here.
bool BoxOnScreen(const Matrix4x3& world, const Vector3& min, const Vector3& max, int32_t screenRect[4]) {
    if (!renderDevice) return true;
    renderDevice->SetWorldMatrix(&world);
    if (renderDevice->TestBox(&min, &max, 0) == 0) return false;
    ScreenRect rect;
    BoxScreenRect(&min, &max, &rect);
    screenRect[0] = rect.left;
    screenRect[1] = rect.top;
    screenRect[2] = rect.right;
    screenRect[3] = rect.bottom;
    return true;
}

bool LocationObject::UpdateCells() {
    UpdateBounds();
    const bool boxed = HasBox();
    // Without a box the bounds shrink to the position, which makes the radius 0.
    if (!boxed) boundsMin = boundsMax = GetPosition();
    centre = boundsMin + (boundsMax - boundsMin) * 0.5f;
    // Half the box diagonal: a box from (0, 0, 0) to (6, 2, 3) has its centre at (3, 1, 1.5) and a
    // radius of 3.5.
    radius = (centre - boundsMin).Length();
    const Location* where = Owner();
    // The shadow falls down to the lowest ground at most; the object's own rectangle is part of it.
    Vector3 light = where ? where->LightDir() : Location::DefaultLightDir();
    // An object reaching below the grid's lowest point uses its own bottom instead, so the level
    // is never above the box.
    float level = where ? std::min(where->Grid().BoundsMin().y, boundsMin.y) : boundsMin.y;
    BoxShadowRect(boundsMin, boundsMax, &shadowX0, &shadowZ0, &shadowX1, &shadowZ1, level, light);
    shadowX0 = std::min(shadowX0, boundsMin.x);
    shadowZ0 = std::min(shadowZ0, boundsMin.z);
    shadowX1 = std::max(shadowX1, boundsMax.x);
    shadowZ1 = std::max(shadowZ1, boundsMax.z);
    RegisterInLocation();
    return boxed;
}

void LocationObject::RegisterInLocation() {
    // Unfiling comes before the early return, so an object that no longer qualifies leaves its old
    // places, and one filed again is not entered twice.
    RemoveFromBuckets();
    RemoveFromPathSquares();
    Location* where = Owner();
    // Developer models are found through the location's developer-model list, never by bucket queries.
    if (!where || GetNumber() < 0 || IsDevModel()) return;
    where->Filing().FileInObjectBuckets(this, boundsMin, boundsMax, buckets);
    // An object that still lets every kind through changes no walk zone.
    if (controlPath && acceptMask != 0xFFFFFFFF)
        where->Filing().FileInPathRects(this, boundsMin.x, boundsMin.z, boundsMax.x, boundsMax.z, pathSquares);
}

void LocationObject::RemoveFromBuckets() { ObjectFiling::UnfileFromObjectBuckets(this, buckets); }

void LocationObject::RemoveFromPathSquares() { ObjectFiling::UnfileFromPathRects(this, pathSquares); }

void LocationObject::Free() {
    LeaveGroup();
    RemoveFromPathSquares();
}

void LocationObject::Detach() {
    buckets.clear();
    pathSquares.clear();
    // Deleting the group below dissolves it for its other members too, not just for this object.
    cellCount = 0;
    // The group's destructor takes every member out of it.
    delete group;
    SetLocation(nullptr);
}

LocationObject* LocationObject::Duplicate() const {
    auto* copy = new LocationObject;
    copy->CopyCommon(*this);
    return copy;
}

// The object's height is ignored but the eye's counts: an object at (3, 50, 0) seen from (0, 4, 0)
// is 5 away.
void LocationObject::UpdateCameraDistance(const Vector3& eye) {
    Vector3 ground = GetPosition();
    ground.y = 0;
    cameraDistance = (ground - eye).Length();
}

void LocationObject::CopyCommon(const LocationObject& other) {
    castShadow = other.castShadow;
    hidden = other.hidden;
    addY = other.addY;
    blended = other.blended;
    cameraDistance = other.cameraDistance;
    moveX = other.moveX;
    moveY = other.moveY;
    moveZ = other.moveZ;
    angUp = other.angUp;
    controlPath = other.controlPath;
    acceptMask = other.acceptMask;
    SetName(other.name.c_str());
    SetLocation(other.Owner());
    // Runs last, when the copied fields, the name and the location are all in place.
    AfterCopy();
}

// The point excludes the move offset: with an offset of (1, 0, 0), placing at (10, 0, 10) puts the
// object at (11, 0, 10), and ResetMove brings it back to (10, 0, 10). The group follows once this
// object has its new place.
void LocationObject::PlaceAt(const Vector3& point) {
    SetPosition(point + Vector3{moveX, moveY, moveZ});
    OnMoved();
    if (group) group->MoveMembers(this);
}

void LocationObject::SetHidden(bool hide) {
    hidden = hide;
    Location* where = Owner();
    if (!where) return;
    where->Placed().renderListDirty = 1;
    // Only the buckets are left; the path squares stay, so a hidden object keeps its effect on the
    // walk zones.
    if (hide)
        RemoveFromBuckets();
    else
        UpdateCells();
}

void LocationObject::MoveBy(const Vector3& offset) {
    moveX += offset.x;
    moveY += offset.y;
    moveZ += offset.z;
    SetPosition(GetPosition() + offset);
}

void LocationObject::ResetMove() {
    // The offset must be subtracted before it is zeroed, or the object would stay where it was
    // moved.
    SetPosition(GetPosition() - Vector3{moveX, moveY, moveZ});
    moveX = moveY = moveZ = 0;
}

void LocationObject::SetAngleUp(float degrees) {
    angUp = std::clamp(degrees, -kMaxAngleUp, kMaxAngleUp);
    ApplyAngleUp();
}

// The limit is applied again on reading because angUp can be set without SetAngleUp, as CopyCommon
// does. Angles up to 0.002 either way count as flat.
float LocationObject::TiltDegrees() const {
    // NaN (a fuzzed file) counts as flat.
    const float angle = std::isnan(angUp) ? 0.0f : std::clamp(angUp, -kMaxAngleUp, kMaxAngleUp);
    return std::fabs(angle) > 0.002f ? angle : 0.0f;
}

// The vertical part is dropped and the rest scaled to unit length: (3, 7, 4) gives (0.6, 0, 0.8).
// The negated comparison also sends a NaN length to the x axis.
Vector3 LocationObject::Heading() const {
    Vector3 d = GetDirection();
    d.y = 0;
    const float flat = d.Length();
    // A direction straight up or down keeps its heading along x, as the file reader makes it. A heading as near
    // unit length as a file's three decimals allow stays as read, as the writer keeps it, so that a location
    // saved again writes the same digits.
    return !(flat > 0) ? Vector3{1, 0, 0} : std::fabs(flat - 1) <= kHeadingSlack ? d : d * (1 / flat);
}

void LocationObject::FaceHeading() {
    if (GetDirection().y != 0) SetDirection(Heading());
}

// Starts from the flat heading, so a new tilt replaces the old one and repeating the call does not
// add up. Heading (1, 0, 0) tilted by 30 degrees becomes about (0.866, 0.5, 0), still of unit
// length.
void LocationObject::ApplyAngleUp() {
    Vector3 d = Heading();
    if (const float angle = TiltDegrees(); angle != 0) {
        const float c = std::cos(angle * kPi / 180.0f), s = std::sin(angle * kPi / 180.0f);
        d = {d.x * c, s, d.z * c};
    }
    SetDirection(d);
}

void LocationObject::AddToAcceptPath(uint32_t bits) {
    if (!controlPath) return;
    acceptMask |= bits;
    // The rects stay filed even if the mask now lets everything through; the next
    // RegisterInLocation drops them.
    for (TerrainRect* rect : pathSquares) rect->UpdateWalkZone();
}

void LocationObject::SubFromAcceptPath(uint32_t bits) {
    if (!controlPath) return;
    // A toggle, as the scripts have always had it: calling it twice gives the bits back.
    acceptMask ^= bits;
    for (TerrainRect* rect : pathSquares) rect->UpdateWalkZone();
}

// Other members that are not bridge parts never refuse. Each one that is demands that this object
// be a part of the same bridge; the class flag is tested first, so an object that is no bridge
// part is refused whatever its owner lookup gives.
bool LocationObject::CanGroupWith() const {
    if (!group) return true;
    const Bridge* mine = OwnerBridge(this);
    for (const ObjectGroup::Member& member : group->Members()) {
        if (member.object == this || !(member.object->classFlags & kLocationClassBridgePart)) continue;
        if (!(classFlags & kLocationClassBridgePart) || OwnerBridge(member.object) != mine) return false;
    }
    return true;
}

// False means that there is no Lua state or no such global; a hook that ran and failed still gives
// true. The callback pushes the arguments and returns their number, and is not called for an
// undefined hook.
bool CallScriptHook(const char* hook, const std::function<int()>& push) {
    if (!luaState) return false;
    lua4::GetGlobal(luaState, hook);
    const bool defined = !lua4::IsNil(luaState, -1);
    // Pops the value looked up for the test, so that it does not lie beneath the arguments.
    lua4::SetTop(luaState, -2);
    if (!defined) return false;
    const int numArgs = push();
    // A failing hook has been reported; like any script event that fails, it stops the game's scripts.
    const int status = lua4::CallGlobal(luaState, hook, numArgs, 0);
    LogScriptFailure(hook, status);
    if (status != lua4::kOk && console) console->SetScriptError();
    return true;
}

void LocationObject::ShowProperties() {
    CallScriptHook("C_ObjProperties", [this] {
        lua4::PushNumber(luaState, locationId.Value());
        if (name.empty())
            lua4::PushNil(luaState);
        else
            lua4::PushString(luaState, name.c_str());
        return 2;
    });
}

// Null when there is nothing to save, so the caller must test the result.
std::unique_ptr<S_OBJ> LocationObject::NewStateRecord() const {
    return HasState() ? std::make_unique<S_OBJ>() : nullptr;
}

void LocationObject::SaveState(S_OBJ& record) const {
    // An id from loading, 0 included, goes before the current one: loadId 12 with locationId 40
    // saves 12, loadId -1 saves 40.
    record.savedId = loadId >= 0 ? loadId : locationId.Value();
    // The signed cast keeps the bits: a full mask is stored as -1 and RestoreState turns it back
    // into 0xFFFFFFFF.
    record.acceptOnPath = static_cast<int32_t>(acceptMask);
    record.mapVis = mapIcon.shown != 0;
}

void LocationObject::RestoreState(const S_OBJ& record) {
    acceptMask = static_cast<uint32_t>(record.acceptOnPath);
    mapIcon.shown = record.mapVis ? 1 : 0;
}

void LocationObject::ResetState() {
    // All bits set lets every kind through, the value for which RegisterInLocation files no path
    // rects.
    acceptMask = 0xFFFFFFFF;
    mapIcon.shown = 0;
}

// Null entries are skipped, and with duplicate ids the first in list order wins.
LocationObject* FindObjectInList(const std::vector<LocationObject*>& list, PlacedObjectId id) {
    for (LocationObject* object : list)
        if (object && object->locationId == id) return object;
    return nullptr;
}
