#include "location_objects/LocationObject.h"

#include <algorithm>
#include <cmath>

#include "location/ObjectBuckets.h"
#include "location/TerrainRect.h"
#include "location_objects/BoxSelection.h"

void BoxShadowRect(const Vector3& minimum, const Vector3& maximum, float* minX, float* minZ, float* maxX, float* maxZ,
                   float levelY, const Vector3& direction) {
    *minX = *minZ = INFINITY;
    *maxX = *maxZ = -INFINITY;
    for (int i = 0; i < 8; ++i) {
        Vector3 corner{i & 1 ? maximum.x : minimum.x, i & 2 ? maximum.y : minimum.y, i & 4 ? maximum.z : minimum.z};
        // A light along the ground casts no shadow onto a level: the corner stays where it is.
        if (std::fabs(direction.y) > 1e-6f) corner = corner + direction * ((levelY - corner.y) / direction.y);
        *minX = std::min(*minX, corner.x);
        *minZ = std::min(*minZ, corner.z);
        *maxX = std::max(*maxX, corner.x);
        *maxZ = std::max(*maxZ, corner.z);
    }
}

int LocationObject::SelectionState() const {
    const Location* where = Owner();
    if (!where) return 0;
    if (where->currentObject == this) return 1;
    if (const BoxSelection* box = where->boxSelection.get(); box && box->active && box->IndexOf(this)) return 1;
    const auto* picked = dynamic_cast<const LocationObject*>(where->currentObject);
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
    Vector3 light = where ? where->lightDir : Location::DefaultLightDir();
    float level = where ? std::min(where->boundsMin.y, boundsMin.y) : boundsMin.y;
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
    int c0, c1, r0, r1;
    if (!where->objectBuckets.empty() &&
        CoveredRange(where->boundsMin.x, 3 * where->rectSizeX, where->numObjectBucketsX, boundsMin.x, boundsMax.x, &c0,
                     &c1) &&
        CoveredRange(where->boundsMin.z, 3 * where->rectSizeZ, where->numObjectBucketsZ, boundsMin.z, boundsMax.z, &r0,
                     &r1)) {
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                ObjectBucket* bucket =
                    where->objectBuckets[static_cast<size_t>(r) * where->numObjectBucketsX + c].get();
                if (!bucket->Add(this)) continue;
                if (surface) InsertById(bucket->surfaceObjects, static_cast<SceneObject*>(this));
                buckets.push_back(bucket);
            }
        }
    }
    if (controlPath && !where->rects.empty() &&
        CoveredRange(where->boundsMin.x, where->rectSizeX, where->numRectsX, boundsMin.x, boundsMax.x, &c0, &c1) &&
        CoveredRange(where->boundsMin.z, where->rectSizeZ, where->numRectsZ, boundsMin.z, boundsMax.z, &r0, &r1)) {
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                if (where->RectAt(c, r)->AddPathObject(this)) pathSquares.push_back(where->RectAt(c, r));
    }
}

void LocationObject::RemoveFromBuckets() {
    for (ObjectBucket* bucket : buckets) bucket->Remove(this);
    buckets.clear();
}

void LocationObject::RemoveFromPathSquares() {
    for (TerrainRect* square : pathSquares) square->RemovePathObject(this);
    pathSquares.clear();
}

void LocationObject::Free() {
    LeaveGroup();
    RemoveFromPathSquares();
}

LocationObject* FindObjectInList(const std::vector<LocationObject*>& list, int32_t id) {
    for (LocationObject* object : list)
        if (object && object->locationId == id) return object;
    return nullptr;
}
