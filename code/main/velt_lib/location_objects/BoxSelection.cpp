/*
 * Lets the location editor drag a box over the ground, gathers the placed objects it touches and
 * turns them into a group. UpdateBoxSelection drives it each frame through Begin, Update and then
 * MakeGroup or Reset, and Draw shows the box once it counts as dragged. The selection holds plain
 * pointers it does not own and is gathered anew at each Update.
 */
#include "location_objects/BoxSelection.h"

#include <algorithm>

#include "foundation/InputFrame.h"
#include "foundation/Keyboard.h"
#include "foundation/Paths.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "location/Location.h"
#include "location/LocationHooks.h"
#include "location/LocationLook.h"
#include "location_objects/LocationObject.h"
#include "location_objects/ObjectGroup.h"

namespace {

constexpr float kBoxDepth = 300.0f;
constexpr uint32_t kEdgeColour = 0xffffffff;
constexpr uint32_t kFillColour = 0x33ffffff;

}  // namespace

void BoxSelection::Begin(const Vector3& point) {
    startCorner = endCorner = point;
    dragged = 0;
    active = 1;
}

void BoxSelection::Update(const Vector3& point) {
    if (!active) return;
    selected.clear();
    endCorner = point;
    minimum = {std::min(startCorner.x, endCorner.x), std::min(startCorner.y, endCorner.y),
               std::min(startCorner.z, endCorner.z)};
    maximum = {std::max(startCorner.x, endCorner.x), std::max(startCorner.y, endCorner.y),
               std::max(startCorner.z, endCorner.z)};
    if (!dragged) {
        // Tested until it is passed once: a box that later shrinks below the threshold still
        // selects.
        if ((maximum - minimum).Length() <= kDragThreshold) return;
        dragged = 1;
    }
    Collect();
}

void BoxSelection::Collect() {
    if (!location) return;
    auto take = [this](LocationObject* object) {
        // Two spans overlap when each starts no later than the other ends, so touching counts: a
        // box from 0 to 10 in x takes an object whose bounds start at 10.
        if (object->boundsMin.x <= maximum.x && object->boundsMax.x >= minimum.x && object->boundsMin.z <= maximum.z &&
            object->boundsMax.z >= minimum.z)
            selected.push_back(object);
    };
    // The placed objects with their bounds as they stand, then the dev models, which refresh theirs first.
    for (PlacedObject* placed : location->Placed().objects)
        if (auto* object = dynamic_cast<LocationObject*>(placed)) take(object);
    for (PlacedObject* placed : location->Placed().devModels) {
        if (auto* object = dynamic_cast<LocationObject*>(placed)) {
            object->UpdateCells();
            take(object);
        }
    }
}

bool BoxSelection::IndexOf(const SceneObject* object) const {
    if (!object || !(object->familyFlags & kFamilyLocationObject)) return false;
    return std::find(selected.begin(), selected.end(), object) != selected.end();
}

void BoxSelection::Draw(int pass) const {
    if (!dragged || pass < 1 || !renderDevice) return;
    renderDevice->SetTexture(0, 0);
    renderDevice->SetWorldMatrix(&identityMatrix);
    // The corners are in world space, hence the identity matrix above. The fixed heights replace
    // the dragged ones, as the selection ignores height.
    const Vector3 lo{minimum.x, -kBoxDepth, minimum.z}, hi{maximum.x, kBoxDepth, maximum.z};
    DrawBoxLines3D(&lo, &hi, kEdgeColour);
    DrawBox(&lo, &hi, kFillColour, nullptr);
}

void BoxSelection::MakeGroup() {
    auto* group = new ObjectGroup;
    group->BuildFromSelection(selected);
    // The members keep the group; one that none joined is not kept.
    if (group->Count() == 0) delete group;
    Reset();
}

void BoxSelection::Reset() {
    startCorner = endCorner = minimum = maximum = Vector3();
    dragged = 0;
    selected.clear();
    active = 0;
}

BoxSelection& EditorBoxSelection(Location& location) {
    if (!location.Placed().boxSelection) {
        location.Placed().boxSelection = {new BoxSelection, [](BoxSelection* box) { delete box; }};
        // Drops an object by its address without following the pointer. The selection cannot tell
        // by itself when an object goes, and would keep a dangling pointer to it.
        location.Placed().forgetSelected = [](BoxSelection* box, const SceneObject* object) {
            std::erase_if(box->selected, [object](const LocationObject* o) { return o == object; });
        };
    }
    location.Placed().boxSelection->location = &location;
    return *location.Placed().boxSelection;
}

void UpdateBoxSelection(Location& location, const Vector3& cursor, const InputFrame& input) {
    BoxSelection& box = EditorBoxSelection(location);
    // Alt matters at the strike alone; letting go of it later does not end the drag. Outside the
    // editor a box begun here is reset further down in the same call.
    if (input.KeyDown(kKeyAlt) && !input.KeyDown(kKeyCtrl) && !input.KeyDown(kKeyShift) &&
        input.MouseStruck(kMouseLeft))
        box.Begin(cursor);
    if (locationEditorEnabled && input.MouseDown(kMouseLeft)) {
        // Does nothing once MakeGroup has reset the box, so holding the left button on after
        // grouping starts no new one; that takes another strike with Alt.
        box.Update(cursor);
        if (box.active && locationHooks.mouseText) {
            const std::string text = FormatText("#BBCCFFCC%d", static_cast<int>(box.selected.size()));
            locationHooks.mouseText(text.c_str());
        }
    } else if (box.active) {
        // Also a box never dragged: left waiting, it would spring from its old corner at the next drag.
        box.Reset();
    }
    // Only a dragged box has a selection to group; a strike before that leaves the drag going.
    if (box.active && box.dragged && input.MouseStruck(kMouseRight)) box.MakeGroup();
}
