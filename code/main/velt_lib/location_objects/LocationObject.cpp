#include "location_objects/LocationObject.h"

#include "location_objects/BoxSelection.h"

int LocationObject::SelectionState() const {
    const Location* where = Owner();
    if (!where) return 0;
    if (where->currentObject == this) return 1;
    if (const BoxSelection* box = where->boxSelection.get(); box && box->active && box->IndexOf(this)) return 1;
    const auto* picked = dynamic_cast<const LocationObject*>(where->currentObject);
    if (picked && group && picked->group == group) return 2;
    return 0;
}

bool LocationObject::UpdateVisibility() { return inView; }

void LocationObject::Free() { LeaveGroup(); }

LocationObject* FindObjectInList(const std::vector<LocationObject*>& list, int32_t id) {
    for (LocationObject* object : list)
        if (object && object->locationId == id) return object;
    return nullptr;
}
