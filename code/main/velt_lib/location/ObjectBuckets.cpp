#include "location/ObjectBuckets.h"

void ObjectBucket::UpdateBounds() {
    // The placed objects' own boxes join with the location objects; until then the rectangle at ground level.
    boundsMin = {minX, 0, minZ};
    boundsMax = {maxX, 0, maxZ};
    centre = (boundsMin + boundsMax) * 0.5f;
    ShadowFromBox();
}

void ObjectBucket::CollectVisible(std::vector<SceneObject*>& list) {
    if (visibility == 0) return;
    for (SceneObject* object : objects) InsertById(list, object);
}

bool ObjectBucket::Add(SceneObject* object) {
    if (!InsertById(objects, object)) return false;
    FlagBoundsDirty();
    return true;
}

bool ObjectBucket::Remove(SceneObject* object) {
    if (!RemoveById(objects, object)) return false;
    RemoveById(surfaceObjects, object);
    FlagBoundsDirty();
    return true;
}
