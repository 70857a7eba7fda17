// What comes along on a switch of location: the map's shown flag and what the editor holds.

#include "location/Location.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/LocationObject.h"
#include "objects/GameObject.h"

void Location::TakeCurrentObject(Location* previous) {
    if (!previous || previous == this) return;
    // The map stays shown, or hidden, on the way; shown, it is placed over this location.
    mapBackground.shown = previous->Map().shown;
    mapBackground.needsPlacement = true;
    if (!previous->currentObject) return;
    SceneObject* held = previous->currentObject;
    if (held->familyFlags & kFamilyGameObject) {
        auto* object = static_cast<GameObject*>(held);
        previous->currentObject = nullptr;
        previous->Objects()->Remove(object, false);
        goList->Add(object, -1);
        currentObject = object;
        return;
    }
    auto* object = dynamic_cast<LocationObject*>(held);
    // A plain model stays where it is.
    if (!object || !(object->classFlags & kLocationClassExtended)) return;
    previous->RemoveObject(object, false);
    previous->Look().viewChanged = 1;
    previous->Placed().renderListDirty = 1;
    AddPlacedObject(this, object);
    currentObject = object;
}
