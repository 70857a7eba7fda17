/*
 * Keeps the scene objects filed in one grid bucket along with the height range of their boxes, and
 * draws debug boxes for both kinds of bucket. Add and Remove change the id-sorted lists and flag
 * the height as dirty; UpdateBounds rebuilds the box from the list. The collect methods merge a
 * bucket into the caller's list, where InsertById drops an object already gathered from another
 * bucket.
 */
#include "location/ObjectBuckets.h"

#include <algorithm>

#include "device_api/RenderDevice.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "location/RayTestable.h"
#include "location/TerrainGrid.h"

namespace {

// Debug drawing in world coordinates, untextured.
bool BeginDebugDraw() {
    if (!renderDevice) return false;
    Matrix4x3 identity = Matrix4x3::Identity();
    renderDevice->SetWorldMatrix(&identity);
    renderDevice->SetTexture(0, 0);
    return true;
}

}  // namespace

void GameObjectBucket::DrawDebug() const {
    if (!BeginDebugDraw()) return;
    const float x0 = minX + 0.3f, x1 = maxX - 0.3f, z0 = minZ + 0.3f, z1 = maxZ - 0.3f;
    const uint32_t colour = gameObjects.empty() ? 0xFF33AA22 : 0xFFFF0000;
    const Vector3 upperMin{x0, 0, z0}, upperMax{x1, 2, z1}, lowerMin{x0, -2, z0}, lowerMax{x1, 0, z1};
    DrawBoxLines3D(&upperMin, &upperMax, colour);
    DrawBoxLines3D(&lowerMin, &lowerMax, colour);
    if (gameObjects.empty()) return;
    DrawBox(&lowerMin, &upperMax, 0x33FF0000, nullptr);
}

void ObjectBucket::DrawDebug() const {
    // Visibility is tested first so that a hidden bucket leaves the device's matrix and texture
    // untouched.
    if (visibility == 0 || !BeginDebugDraw()) return;
    const uint32_t colour = objects.empty() ? 0xFF3333FF : surfaceObjects.empty() ? 0xFFAA33FF : 0xFFFF00FF;
    DrawBoxLines3D(&boundsMin, &boundsMax, colour);
    if (!objects.empty()) DrawBox(&boundsMin, &boundsMax, 0x33FF00FF, nullptr);
}

void ObjectBucket::UpdateBounds() {
    // x and z stay as the grid made them; y spans the boxes of the location objects filed here.
    float lo = 0, hi = 0;
    // Without this flag the starting 0 would count as a height: boxes 5..7 and 6..9 give 5..9, not
    // 0..9. With no usable box, y stays 0..0.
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
    // IsSurface is asked here, at filing, so an object whose answer changes has to be removed and
    // added again to change lists.
    if ((object->familyFlags & kFamilyLocationObject) && placed && placed->IsSurface())
        InsertById(surfaceObjects, object);
    return true;
}

bool ObjectBucket::Remove(SceneObject* object) {
    // RemoveById refuses a negative id, so the object must still carry its id when it is taken
    // out.
    if (!RemoveById(objects, object)) return false;
    RemoveById(surfaceObjects, object);
    FlagHeightDirty();
    return true;
}
