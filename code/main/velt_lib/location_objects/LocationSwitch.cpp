// What comes along on a switch of location: the map's shown flag and what the editor holds.

#include "location_objects/LocationSwitch.h"

#include "location/Location.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/LocationObject.h"
#include "objects/GameObject.h"

void TakeCurrentObject(Location& location, Location* previous) {
    if (!previous || previous == &location) return;
    // The map stays shown, or hidden, on the way; shown, it is placed over this location. The location
    // editor's switches between locations leave each its own.
    if (!locationEditorEnabled) {
        location.Map().shown = previous->Map().shown;
        location.Map().needsPlacement = true;
    }
    if (!previous->CurrentObject()) return;
    auto* held = const_cast<SceneObject*>(previous->CurrentObject());
    if (held->familyFlags & kFamilyGameObject) {
        auto* object = static_cast<GameObject*>(held);
        previous->SetCurrentObject(nullptr);
        previous->Objects()->Remove(object, false);
        location.Objects()->Add(object, -1);
        location.SetCurrentObject(object);
        return;
    }
    auto* object = dynamic_cast<LocationObject*>(held);
    // A plain model stays where it is.
    if (!object || !(object->classFlags & kLocationClassExtended)) return;
    RemoveObject(*previous, object, false);
    previous->Look().viewChanged = 1;
    previous->Placed().renderListDirty = 1;
    AddPlacedObject(&location, object);
    location.SetCurrentObject(object);
}
