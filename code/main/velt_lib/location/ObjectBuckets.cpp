#include "location/ObjectBuckets.h"

#include <algorithm>

#include "location/Location.h"

void ObjectBucket::UpdateBounds() {
    // x and z stay as the grid made them; y spans the boxes of the location objects filed here.
    float lo = 0, hi = 0;
    bool first = true;
    for (SceneObject* object : objects) {
        auto* placed = dynamic_cast<RayTestable*>(object);
        float objectLo, objectHi;
        if (!(object->familyFlags & kFamilyLocationObject) || !placed || !placed->BoxYRange(&objectLo, &objectHi))
            continue;
        lo = first ? objectLo : std::min(lo, objectLo);
        hi = first ? objectHi : std::max(hi, objectHi);
        first = false;
    }
    boundsMin = {minX, lo, minZ};
    boundsMax = {maxX, hi, maxZ};
    centre = (boundsMin + boundsMax) * 0.5f;
    ShadowFromBox();
}

void ObjectBucket::CollectVisible(std::vector<SceneObject*>& list) {
    if (visibility == 0) return;
    for (SceneObject* object : objects) InsertById(list, object);
}

void ObjectBucket::CollectLocationObjects(std::vector<SceneObject*>& list) const {
    for (SceneObject* object : surfaceObjects) InsertById(list, object);
}

bool ObjectBucket::Add(SceneObject* object) {
    if (!InsertById(objects, object)) return false;
    FlagHeightDirty();
    auto* placed = dynamic_cast<RayTestable*>(object);
    if ((object->familyFlags & kFamilyLocationObject) && placed && placed->IsSurface())
        InsertById(surfaceObjects, object);
    return true;
}

bool ObjectBucket::Remove(SceneObject* object) {
    if (!RemoveById(objects, object)) return false;
    RemoveById(surfaceObjects, object);
    FlagHeightDirty();
    return true;
}
