// The editor lets go of what it holds before it loads a new model, bridge, terrain effect or group.

#include "location_objects/DiscardHeld.h"

#include "graphics/GraphicsHooks.h"
#include "location/Location.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/LocationObject.h"
#include "location_objects/ObjectGroup.h"
#include "objects/GameObject.h"

void DiscardHeldObject(Location& location) {
    PlacedObjects& placed = location.Placed();
    if (BridgeView* bridge = location.Bridges().heldBridge) {
        location.Bridges().DeleteBridge(bridge);
    } else if (LocationObject* held = placed.heldObject) {
        // RemoveObject clears the held and the current object when they are this one.
        if (ObjectGroup* group = held->group) {
            // Its members gone, nothing keeps the group.
            group->DeleteMembers(&location);
            delete group;
        } else {
            RemoveObject(location, held, true);
        }
    }
    placed.heldObject = nullptr;
    auto* current = const_cast<SceneObject*>(location.CurrentObject());
    if (current && (current->familyFlags & kFamilyGameObject)) {
        location.SetCurrentObject(nullptr);
        location.Objects()->Remove(static_cast<GameObject*>(current), true);
    }
    if (location.CurrentObject()) {
        location.SetCurrentObject(nullptr);
        if (displayModeHooks.requestTimerReset) displayModeHooks.requestTimerReset();
    }
}
