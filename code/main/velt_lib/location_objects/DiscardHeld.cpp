// The editor lets go of what it holds before it loads a new model, bridge, terrain effect or group.

#include "graphics/GraphicsHooks.h"
#include "location/Location.h"
#include "location_objects/LocationObject.h"
#include "location_objects/ObjectGroup.h"
#include "objects/GameObject.h"

void Location::DiscardHeldObject() {
    if (BridgeView* bridge = bridges.heldBridge) {
        bridges.DeleteBridge(bridge);
    } else if (LocationObject* held = placed.heldObject) {
        // RemoveObject clears the held and the current object when they are this one.
        if (ObjectGroup* group = held->group) {
            // Its members gone, nothing keeps the group.
            group->DeleteMembers(this);
            delete group;
        } else {
            RemoveObject(held, true);
        }
    }
    placed.heldObject = nullptr;
    if (currentObject && (currentObject->familyFlags & kFamilyGameObject)) {
        auto* object = static_cast<GameObject*>(currentObject);
        currentObject = nullptr;
        goList->Remove(object, true);
    }
    if (currentObject) {
        currentObject = nullptr;
        if (displayModeHooks.requestTimerReset) displayModeHooks.requestTimerReset();
    }
}
