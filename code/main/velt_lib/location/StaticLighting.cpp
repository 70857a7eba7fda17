// The location's static light: the sun pass, the light points and the placed objects' own light.

#include "location/StaticLighting.h"

#include <algorithm>
#include <vector>

#include "foundation/PtrArray.h"
#include "location/DevObjectRegistry.h"
#include "location/LocationLook.h"
#include "location/PlacedObject.h"
#include "location/PlacedObjects.h"
#include "location/RectMesh.h"
#include "location/TerrainGrid.h"
#include "location/TerrainSite.h"
#include "models/BakedLight.h"
#include "objects/GoList.h"

namespace {

// The location's light points, as the bakers read them.
std::vector<const PointLight*> LightPoints(const DevObjectRegistry& devObjects) {
    // DevObjectView may answer null from StaticLight; such points are left out, so the bakers can
    // use each entry of the list without testing it.
    std::vector<DevObjectView*> points;
    devObjects.Collect(kDevLightPoint, points);
    std::vector<const PointLight*> lights;
    for (const DevObjectView* point : points)
        if (const PointLight* light = point->StaticLight()) lights.push_back(light);
    return lights;
}

}  // namespace

// Both ground passes end by applying the light points to the ground, and ComputeObjectLights adds
// them to the objects itself, so no separate light point step follows here.
void StaticLighting::Run(bool full) {
    if (full)
        ComputeLights();
    else
        ResetLights();
    ComputeObjectLights(full);
}

bool StaticLighting::IsHeld(const PlacedObject* object) const {
    // The editor holds its current object.
    const SceneObject* current = location.CurrentObject();
    // Both sides are compared as SceneObject, the type CurrentObject gives. With nothing held the
    // answer is false for any object.
    return current && static_cast<const SceneObject*>(object) == current;
}

void StaticLighting::CollectCasters(PtrArray& list, float minX, float minZ, float maxX, float maxZ) const {
    // The search works on the x/z plane, so both corners pass height 0. The cast below relies on
    // CollectShadowCasters giving placed objects only.
    std::vector<RayTestable*> found;
    location.CollectShadowCasters(found, {minX, 0, minZ}, {maxX, 0, maxZ});
    for (RayTestable* object : found)
        if (!IsHeld(static_cast<PlacedObject*>(object))) list.Append(object);
}

void StaticLighting::Progress(int index, int count) {
    // The product is taken in 64 bits, since index * 100 would overflow an int from 21,474,837 on.
    // An empty count gives 0 instead of a division by zero. Index 50 of 200 gives 25 percent, and
    // index 51 gives 25 again, so the bar is not redrawn.
    const int percent = index <= 0 || count <= 0 ? 0 : static_cast<int>(static_cast<int64_t>(index) * 100 / count);
    if (index > 0 && percent == lastPercent) return;
    lastPercent = percent;
    // The same bar as the object list's load.
    if (const GoList* list = location.Objects()) list->DrawProgress(percent);
}

void StaticLighting::ComputeLights() {
    TerrainGrid& grid = location.Grid();
    const Vector3 sun = location.LightDir();
    const float shadow = location.ShadowLight();
    // The terrain's shadows come from its tree: heights edited since the last frame must be in it.
    if (grid.TerrainTree()) grid.TerrainTree()->RefreshBounds();
    const int vertexCount = static_cast<int>(grid.Vertices().size());
    Progress(0, vertexCount);
    for (int i = 0; i < vertexCount; ++i) {
        // The vertex tests the objects over its shadow point (where the sun's line through it meets height 0).
        grid.Vertices()[static_cast<size_t>(i)]->ComputeShadow(sun, shadow);
        Progress(i + 1, vertexCount);
    }
    const int rectCount = static_cast<int>(grid.Rects().size());
    Progress(0, rectCount);
    for (int i = 0; i < rectCount; ++i) {
        // A square without a raised mesh has none to light, but it still counts toward the
        // progress.
        if (TerrainRectMesh* mesh = grid.Rects()[static_cast<size_t>(i)]->Mesh()) mesh->ComputeLighting(true);
        Progress(i + 1, rectCount);
    }
    // The light points raise the colours that the sun pass left, so they come after both loops.
    ApplyLightPoints();
    look.viewChanged = 1;
}

void StaticLighting::ResetLights() {
    TerrainGrid& grid = location.Grid();
    const TerrainSun sun = TerrainSun::Of(location);
    for (auto& vertex : grid.Vertices()) {
        // The stored light goes back to 1 before UpdateColor, so that the colour is worked out
        // with no shadow left from an earlier full pass.
        vertex->staticLight = 1.0f;
        vertex->UpdateColor(sun);
    }
    for (auto& rect : grid.Rects())
        if (rect->Mesh()) rect->Mesh()->ComputeLighting(false);
    ApplyLightPoints();
    look.viewChanged = 1;
}

void StaticLighting::ApplyLightPoints() {
    TerrainGrid& grid = location.Grid();
    for (const PointLight* light : LightPoints(devObjects)) {
        for (auto& vertex : grid.Vertices()) {
            const float f = light->FactorAt((vertex->position - light->position).Length());
            // Vertices out of the light's reach keep their colour. A factor above 1, say 1.6, is
            // cut to 1, so the blend cannot overshoot the light's own colour. Each further light
            // starts from the colour the previous one left.
            if (f == 0) continue;
            vertex->color = RaiseColourToward(vertex->color, light->colour, std::clamp(f, 0.0f, 1.0f));
        }
        for (auto& rect : grid.Rects())
            if (rect->Mesh()) rect->Mesh()->AddLight(*light);
    }
}

void StaticLighting::ComputeObjectLights(bool full) {
    const std::vector<PlacedObject*> objects = placed.objects;  // a copy: lighting adds none
    const int count = static_cast<int>(objects.size());
    if (full) Progress(0, count);
    for (int i = 0; i < count; ++i) {
        PlacedObject* object = objects[static_cast<size_t>(i)];
        if (IsHeld(object)) continue;
        if (full) {
            PtrArray casters;
            // lo and hi hold x first, then z. Without a shadow rectangle the list stays empty and
            // the object is still lit; the plain pass hands over null instead of a list.
            float lo[2], hi[2];
            if (object->ShadowRect(lo, hi)) CollectCasters(casters, lo[0], lo[1], hi[0], hi[1]);
            object->ComputeStaticLight(&casters);
            Progress(i + 1, count);
        } else {
            object->ComputeStaticLight(nullptr);
        }
    }
    for (const PointLight* light : LightPoints(devObjects))
        for (PlacedObject* object : objects) object->AddStaticLight(*light);
}
