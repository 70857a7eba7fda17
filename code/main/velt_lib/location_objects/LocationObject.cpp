#include "location_objects/LocationObject.h"

int LocationObject::SelectionState() const { return 0; }

bool LocationObject::UpdateVisibility() { return inView; }

void LocationObject::Free() {}

LocationObject* FindObjectInList(const std::vector<LocationObject*>& list, int32_t id) {
    for (LocationObject* object : list)
        if (object && object->locationId == id) return object;
    return nullptr;
}
