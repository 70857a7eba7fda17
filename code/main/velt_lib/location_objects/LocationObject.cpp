#include "location_objects/LocationObject.h"

#include <algorithm>
#include <cmath>

#include "location/ObjectBuckets.h"
#include "location/TerrainRect.h"
#include "location_objects/BoxSelection.h"

int LocationObject::SelectionState() const {
    const Location* where = Owner();
    if (!where) return 0;
    if (where->CurrentObject() == this) return 1;
    if (const BoxSelection* box = where->Placed().boxSelection.get(); box && box->active && box->IndexOf(this))
        return 1;
    const auto* picked = dynamic_cast<const LocationObject*>(where->CurrentObject());
    return group && picked && picked->group == group ? 2 : 0;
}

bool LocationObject::UpdateVisibility() {
    inView = std::any_of(buckets.begin(), buckets.end(), [](const ObjectBucket* b) { return b->visibility != 0; });
    return inView;
}

void LocationObject::UpdateCells() {
    UpdateBounds();
    const Location* where = Owner();
    // The shadow falls down to the lowest ground at most; the object's own rectangle is part of it.
    Vector3 light = where ? where->LightDir() : Location::DefaultLightDir();
    float level = where ? std::min(where->Grid().boundsMin.y, boundsMin.y) : boundsMin.y;
    BoxShadowRect(boundsMin, boundsMax, &shadowX0, &shadowZ0, &shadowX1, &shadowZ1, level, light);
    shadowX0 = std::min(shadowX0, boundsMin.x);
    shadowZ0 = std::min(shadowZ0, boundsMin.z);
    shadowX1 = std::max(shadowX1, boundsMax.x);
    shadowZ1 = std::max(shadowZ1, boundsMax.z);
    RegisterInLocation();
}

void LocationObject::RegisterInLocation() {
    RemoveFromBuckets();
    RemoveFromPathSquares();
    Location* where = Owner();
    if (!where || GetNumber() < 0) return;
    where->Filing().FileInObjectBuckets(this, boundsMin, boundsMax, buckets);
    if (controlPath)
        where->Filing().FileInPathRects(this, boundsMin.x, boundsMin.z, boundsMax.x, boundsMax.z, pathSquares);
}

void LocationObject::RemoveFromBuckets() { ObjectFiling::UnfileFromObjectBuckets(this, buckets); }

void LocationObject::RemoveFromPathSquares() { ObjectFiling::UnfileFromPathRects(this, pathSquares); }

void LocationObject::Free() {
    LeaveGroup();
    RemoveFromPathSquares();
}

LocationObject* FindObjectInList(const std::vector<LocationObject*>& list, PlacedObjectId id) {
    for (LocationObject* object : list)
        if (object && object->locationId == id) return object;
    return nullptr;
}
