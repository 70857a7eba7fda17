#include "location/Location.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "device_api/RenderDevice.h"
#include "foundation/Log.h"
#include "foundation/PtrArray.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Lights.h"
#include "graphics/TextureCache.h"
#include "location/CurrentLocation.h"
#include "location/PlacedObject.h"
#include "location/RectMesh.h"
#include "objects/GameObject.h"
#include "objects/ObjectsHooks.h"

GoList* goList = nullptr;

namespace {

// The location played, and the one standing in for it while it loads (null: none).
Location* played = nullptr;
Location* loading = nullptr;

void RefreshCurrent() {
    Location* current = CurrentLocation();
    goList = current ? current->Objects() : nullptr;
}

}  // namespace

void SetFxDetail(int level) {
    switch (level) {
    case 1: fxDetailFlags = 0; break;
    case 2: fxDetailFlags = 1; break;
    case 3: fxDetailFlags = 23; break;
    case 4: fxDetailFlags = 31; break;
    default: break;
    }
}

int GetFxDetail() {
    switch (fxDetailFlags) {
    case 0: return 1;
    case 1: return 2;
    case 23: return 3;
    case 31: return 4;
    default: fxDetailFlags = 31; return 4;
    }
}

Location::Location() : LocationFileSite(grid), goList(std::make_unique<GoList>()) {
    goList->location = this;
    editorSwitch = &locationEditorEnabled;
    camera.location = &cameraView;
    SetSmokeColor(255, 255, 255);
    water.SetWaterColor(0, 34, 153);
}

Location::~Location() {
    ForgetCurrentLocation(this);
    // Neither the light manager nor the sound system may keep the sun or the sound set of a freed location.
    ReleaseLights();
    soundSystem.DetachSoundSet(&soundSet);
    // The objects go first: their unloads still reach the location.
    goList->Clear();
    // The bridges forget their parts before the location deletes them.
    bridges.FreeBridges();
    placed.Free();
    Free();
    // The effect list outlives this body: nothing is left to tell of what it deletes.
    if (effectList) effectList->onDelete = nullptr;
}

void Location::CreateGrid(int w, int h, float sizeX, float sizeZ, float heightFactor, bool settleLater) {
    if (!TerrainGrid::SizeAllowed(w, h)) {
        if (appLog) appLog->Printf("Location %s\n", TerrainGrid::RefusedSize(w, h).c_str());
        return;
    }
    Free();
    grid.Create(this, w, h, sizeX, sizeZ, heightFactor, settleLater);
}

void Location::Free() {
    const LoadingSoundSet sounds(&soundSet);
    // The portal's members go with the placed objects, and the group with its last member.
    pPortal = nullptr;
    bridges.FreeBridges();
    devObjects.Free();
    water.FreeWaveEmitters();
    grid.Free();
    FreeTileTables();
    tileTables.textureGroups.Free();
    goList->DropGridLinksAll();
    filing.Clear();
    water.ReleaseTextures();
    for (TextureEntry** texture : {&mapEdgeTexture, &mapCornerTexture}) {
        if (*texture) textureCache.Release(*texture);
        *texture = nullptr;
    }
    currentObject = nullptr;
    // The draw lists name objects that are about to go.
    ClearFrameLists();
    mapBackground.SetTexture(nullptr);
    water.waveRings.Free();
    placed.boxSelection.reset();
    placed.heldObject = nullptr;
    goList->Clear();
    if (effectList) effectList->Clear();
    placed.ClearCells();
    placed.Free();
    placed.nextObjectId = 0;
    placed.renderListDirty = 1;
    // The walk area's triangles hang on the squares: gone with them, the walkers off the mesh.
    walkArea.Clear();
    // The location's sounds go with it: not heard any more, their decoded files read again when needed.
    soundSystem.DetachSoundSet(&soundSet);
    soundSet.FreeSources();
    soundSet.FreeBuffers();
}

void Location::DetachGameObject(GameObject* object) {
    if (!object) return;
    if (currentObject == object) currentObject = nullptr;
    // The editor's panels read this frame's picks when the frame is drawn.
    if (editor.pickedGameObject == object) editor.pickedGameObject = nullptr;
    if (editor.heldGameObject == object) editor.heldGameObject = nullptr;
    RemoveFromModelRecords(object);
    RemoveGameObjectFromBuckets(object);
    RemoveGameObjectFromRects(object);
    object->location = nullptr;
}

void Location::RemoveFromModelRecords(GameObject* object) {
    if (!object) return;
    std::erase(lists.visibleGameObjects, object);
    if (mousePick.hoverItem == object) mousePick.hoverItem = nullptr;
    if (mousePick.hoverGameObject == object) mousePick.hoverGameObject = nullptr;
    // The editor's panels read this frame's picks when the frame is drawn.
    if (editor.pickedGameObject == object) editor.pickedGameObject = nullptr;
    RemoveFromFrameLists(object);
}

void Location::RemoveFromFrameLists(SceneObject* object) {
    // Not ticked, stepped or drawn again before the next update rebuilds the lists.
    std::erase(lists.renderList, object);
    std::erase(lists.transparentList, object);
    std::erase(lists.fadingObjects, object);
    if (editor.pickedObject == object) editor.pickedObject = nullptr;
    if (placed.boxSelection && placed.forgetSelected) placed.forgetSelected(placed.boxSelection.get(), object);
}

void Location::ClearFrameLists() {
    lists.Clear();
    mousePick.hoverItem = nullptr;
    mousePick.hoverGameObject = nullptr;
    editor.pickedObject = nullptr;
    editor.pickedGameObject = nullptr;
}

bool Location::DropOnGround(const Vector3& point, Vector3* out, const void** triangle) const {
    TerrainRect* rect = grid.RectAtPoint(point.x, point.z);
    return rect && grid.DropInSquare(*rect, point, out, triangle);
}

bool Location::DropPoint(const Vector3& point, WalkerView* walker) {
    Vector3 hit;
    const bool found = grid.DropPoint(point, nullptr, &hit, nullptr) == 2;
    // Without a walk surface under the point the walker stays where it stood (a new one at its first point).
    if (!walker || !found) return found;
    walker->position = hit;
    // The location's walkers look for their triangle again at their next walk operation.
    if (auto* onArea = AsLocationWalker(walker)) onArea->Replaced();
    return found;
}

// An object that stood on the walk area comes back exactly where it stood: the point is dropped where it is,
// and only a point beside the walk surface is moved inside its square to find it.
bool Location::DropOnGround(const Vector3& point, Vector3* out) {
    Vector3 hit;
    if (grid.DropPoint(point, nullptr, &hit, nullptr) == 2) {
        if (out) *out = hit;
        return true;
    }
    return DropOnGround(point, out, nullptr);
}

float Location::SurfaceHeightAt(float x, float z) const { return queries.SurfaceHeightAt(x, z); }

void Location::CollectShadowCasters(std::vector<RayTestable*>& list, const Vector3& minimum,
                                    const Vector3& maximum) const {
    for (PlacedObject* object : placed.objects) {
        if (static_cast<SceneObject*>(object) == currentObject) continue;
        if (lighting.everyObjectCasts) {
            list.push_back(object);
            continue;
        }
        float lo[2], hi[2];
        if (!object->ShadowRect(lo, hi)) continue;
        if (lo[0] <= maximum.x && hi[0] >= minimum.x && lo[1] <= maximum.z && hi[1] >= minimum.z)
            list.push_back(object);
    }
}

void Location::CollectObjectsOverPoint(float x, float z, PtrArray& list) const {
    for (PlacedObject* object : placed.objects) {
        if (static_cast<SceneObject*>(object) == currentObject) continue;
        float lo[2], hi[2];
        if (object->BoxRect(lo, hi) && x >= lo[0] && x <= hi[0] && z >= lo[1] && z <= hi[1])
            list.Append(static_cast<RayTestable*>(object));
    }
}

void Location::ApplyObjectLighting(const GameObject* object) {
    // Choosing lights changes only the object's own light set.
    objectLights.Apply(const_cast<GameObject*>(object));
}

void Location::RenderTerrain(int pass) {
    if (grid.Rects().empty()) return;
    // The editor's marks of squares holding objects go under the water square by square.
    const bool batched = look.groundBatching && (pass == 0 || (pass == 1 && !(editor.showRectObjects & 2)));
    if (batched) groundBatch.Begin(pass == 1);
    grid.TerrainTree()->Render(
        TerrainPass{pass, objectLights.Manager(), GatheringGround(), editor.showRectObjects, &water});
    if (batched) groundBatch.End();
}

EffectListView* Location::Effects() {
    if (!effectList && objectEffectHooks.newEffectList) {
        effectList.reset(objectEffectHooks.newEffectList());
        // The frame's lists hold the visible effects until the next update rebuilds them.
        if (effectList) effectList->onDelete = [this](SceneObject* effect) { RemoveFromFrameLists(effect); };
    }
    return effectList.get();
}

void SetCurrentLocation(Location* location) {
    played = location;
    loading = nullptr;
    RefreshCurrent();
}

Location* CurrentLocation() { return loading ? loading : played; }

Location* PlayedLocation() { return played; }

void ForgetCurrentLocation(const Location* location) {
    if (!location) return;
    if (played == location) played = nullptr;
    if (loading == location) loading = nullptr;
    RefreshCurrent();
}

CurrentWhileLoading::CurrentWhileLoading(Location* location) : outer(loading) {
    loading = location;
    RefreshCurrent();
}

CurrentWhileLoading::~CurrentWhileLoading() {
    loading = outer;
    RefreshCurrent();
}

uint8_t Location::ForceAlpha(int which) const {
    return which == 0 ? forceAlphaLo : (which == 1 ? forceAlphaHi : forceAlphaVhi);
}

void Location::SetForceAlpha(int which, uint8_t level) {
    (which == 0 ? forceAlphaLo : (which == 1 ? forceAlphaHi : forceAlphaVhi)) = level;
}

void Location::SetMapFrameTextures(const char* edge, const char* corner) {
    for (auto [texture, name] : {std::pair{&mapEdgeTexture, edge}, std::pair{&mapCornerTexture, corner}}) {
        if (*texture) textureCache.Release(*texture);
        *texture = name && *name ? textureCache.Get(0, name) : nullptr;
    }
}

uint8_t Location::ForceAlphaLevel(const char* name) const {
    if (!name) return 0;
    if (std::strcmp(name, "FORCE_ALPHA_LO") == 0) return forceAlphaLo;
    if (std::strcmp(name, "FORCE_ALPHA_HI") == 0) return forceAlphaHi;
    if (std::strcmp(name, "FORCE_ALPHA_VHI") == 0) return forceAlphaVhi;
    return 0;
}

RayTestable* Location::RayTestObjects(const PtrArray* objects, const Vector3& start, const Vector3& end, Vector3* hit,
                                      float* distance, bool shadowTest, const void* skip) const {
    if (!objects) return nullptr;
    float limit = distance ? *distance : 1e9f;
    RayTestable* nearest = nullptr;
    for (int i = 0; i < objects->count; ++i) {
        auto* object = static_cast<RayTestable*>((*objects)[i]);
        if (!object || (shadowTest && !object->CastsShadow())) continue;
        if (shadowTest ? object->ShadowRayTest(start, end, hit, &limit, skip)
                       : object->RayTest(start, end, hit, &limit, skip))
            nearest = object;
    }
    if (nearest && distance) *distance = limit;
    return nearest;
}

bool Location::RayTestObjects(const PtrArray* objects, const Vector3& start, const Vector3& end,
                              const void* skip) const {
    float distance = 1e9f;
    return RayTestObjects(objects, start, end, nullptr, &distance, true, skip) != nullptr;
}

bool Location::RayToLight(const Vector3& start) const {
    if (grid.Rects().empty()) return false;
    // Heights set since the last frame (a load's) must be in the tree's shadow boxes.
    grid.TerrainTree()->RefreshBounds();
    return grid.TerrainTree()->RayToLight(start);
}

ModelLocation* CurrentLocationForModels() { return CurrentLocation(); }

int ResolvePointName(const char* name, Vector3* out, int /*arg1*/, int /*arg2*/) {
    if (!CurrentLocation() || !name) return 1;
    const DevObjectView* point = CurrentLocation()->DevObjects().FindByName(name);
    if (!point || !(point->kindFlags & kDevPoint)) return 1;
    *out = point->GetPosition();
    return 0;
}
