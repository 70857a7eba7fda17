// The location's placed objects: by id, by name and in the render list.

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/CaseFold.h"
#include "device_api/RenderDevice.h"
#include "foundation/AppState.h"
#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "graphics/Background.h"
#include "graphics/DisplayMode.h"
#include "location/PlacedObject.h"
#include "location/PlacedObjects.h"
#include "location/QuadNode.h"
#include "location/TerrainGrid.h"
#include "location/TerrainSite.h"

namespace {

// The object of that id in an id-sorted list, or null.
PlacedObject* FindById(const std::vector<PlacedObject*>& list, PlacedObjectId id, size_t* index = nullptr) {
    auto at = std::lower_bound(list.begin(), list.end(), id,
                               [](const PlacedObject* o, PlacedObjectId v) { return o->locationId < v; });
    if (at == list.end() || (*at)->locationId != id) return nullptr;
    if (index) *index = static_cast<size_t>(at - list.begin());
    return *at;
}

// Names without regard to case; a named object before an unnamed one, two unnamed ones equal.
int CompareNames(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : (a.empty() ? 256 : -256);
    return CompareNoCase(a, b);
}

template <class T>
void EraseFirst(std::vector<T*>& list, const T* value) {
    auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end()) list.erase(it);
}

// The distance the render list sorts by: an unknown one as the farthest.
float SortDistance(const PlacedObject* object) {
    float d = object->cameraDistance;
    return std::isnan(d) ? std::numeric_limits<float>::infinity() : d;
}

}  // namespace

PlacedObjectId PlacedObjects::Add(PlacedObject* object) {
    if (!object) return {};
    // An object held twice would be deleted twice: a second add is a caller's fault, refused.
    auto* holder = dynamic_cast<TerrainSite*>(object->location);
    bool held = object->locationId.Value() > 0 &&
                (Find(object->locationId) == object || (holder && holder->Placed().Find(object->locationId) == object));
#ifndef NDEBUG
    VELT_ASSERT(!held);
#endif
    if (held) {
        if (appLog) appLog->Printf("PlacedObjects::Add: object %d is already placed\n", object->locationId.Value());
        return {};
    }
    object->locationId = PlacedObjectId{++nextObjectId};
    // The buckets and the render list file an object by its number: one without it is never drawn.
    object->number = object->locationId.Value();
    object->SetLocation(&location);
    if (object->IsDevModel()) {
        devModels.push_back(object);
        if (DevObjectView* action = object->MouseAction()) mouseActionObjects.push_back(action);
    } else {
        objects.push_back(object);
    }
    objectsByName.push_back(object);
    objectsByNameSorted = 0;
    return object->locationId;
}

PlacedObject* PlacedObjects::Find(PlacedObjectId id) const {
    if (!id || id.Value() > nextObjectId) return nullptr;
    if (PlacedObject* object = FindById(objects, id)) return object;
    return FindById(devModels, id);
}

void PlacedObjects::SortByName() {
    std::stable_sort(objectsByName.begin(), objectsByName.end(),
                     [](const PlacedObject* a, const PlacedObject* b) { return CompareNames(a->name, b->name) < 0; });
    objectsByNameSorted = 1;
}

PlacedObject* PlacedObjects::FindByName(const char* text) {
    // The empty name is a name like any other: it finds an unnamed object, when there is one.
    if (!text) return nullptr;
    if (!objectsByNameSorted) SortByName();
    const std::string key = text;
    auto at =
        std::lower_bound(objectsByName.begin(), objectsByName.end(), key,
                         [](const PlacedObject* o, const std::string& k) { return CompareNames(o->name, k) < 0; });
    return at != objectsByName.end() && CompareNames((*at)->name, key) == 0 ? *at : nullptr;
}

void PlacedObjects::Rename(PlacedObject* object, const char* text) {
    if (object) object->SetName(text);
    objectsByNameSorted = 0;
}

bool PlacedObjects::RemoveById(PlacedObjectId id, bool deleteObject) {
    if (!id || id.Value() > nextObjectId) return false;
    size_t index;
    PlacedObject* object = FindById(objects, id, &index);
    if (object) {
        objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(index));
    } else if ((object = FindById(devModels, id, &index))) {
        devModels.erase(devModels.begin() + static_cast<std::ptrdiff_t>(index));
        if (DevObjectView* action = object->MouseAction()) EraseFirst(mouseActionObjects, action);
    } else {
        return false;
    }
    renderList.clear();
    visibleMouseActions.clear();
    renderListDirty = 1;
    EraseFirst(objectsByName, object);
    // The frame's lists copied from the render list are stepped and drawn before the next update rebuilds
    // them: whatever removes a placed object takes it out of them here.
    location.RemoveFromFrameLists(object);
    if (deleteObject) {
        // The editor's pick would point at a deleted object.
        if (location.CurrentObject() == object) location.SetCurrentObject(nullptr);
        delete object;
    } else {
        object->SetLocation(nullptr);
        object->locationId = {};
        object->number = -1;
    }
    return true;
}

void PlacedObjects::ClearCells() {
    for (PlacedObject* object : objects) object->ClearCellList();
}

void PlacedObjects::Free() {
    objectsByName.clear();
    objectsByNameSorted = 1;
    for (PlacedObject* object : objects) object->Detach();
    for (PlacedObject* object : devModels) object->Detach();
    for (PlacedObject* object : objects) {
        if (location.CurrentObject() == object) location.SetCurrentObject(nullptr);
        delete object;
    }
    objects.clear();
    renderList.clear();
    for (PlacedObject* object : devModels) {
        if (location.CurrentObject() == object) location.SetCurrentObject(nullptr);
        delete object;
    }
    devModels.clear();
    mouseActionObjects.clear();
    visibleMouseActions.clear();
}

void PlacedObjects::SortByCameraDistance(std::vector<PlacedObject*>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const PlacedObject* a, const PlacedObject* b) { return SortDistance(a) > SortDistance(b); });
}

void PlacedObjects::RebuildRenderList() {
    TerrainGrid& grid = location.Grid();
    bool prepared = false;
    for (QuadNode* root : {static_cast<QuadNode*>(grid.TerrainTree()), static_cast<QuadNode*>(grid.BucketTree())}) {
        if (!root->boundsDirty && !root->heightDirty) continue;
        if (!prepared) {
            prepared = true;
            if (renderDevice) renderDevice->SetWorldMatrix(nullptr);
        }
        root->RefreshBounds();
    }
    if (!renderListDirty) return;
    renderListDirty = 0;
    grid.TerrainTree()->Cull();
    grid.BucketTree()->Cull();
    grid.WalkTree()->Cull();
    // What the map shows is chosen again with the visible set: an object hidden or removed leaves it too.
    location.ChooseMapAgain();
    visibleMouseActions.clear();
    renderList.clear();

    // The scene camera every view uses.
    const Vector3 eye = background.GetCamera().pos;
    auto passes = [](PlacedObject* object) { return object->UpdateVisibility() && !object->hidden; };
    if (location.EditorEnabled()) {
        for (PlacedObject* object : objects) {
            if (!passes(object)) continue;
            object->UpdateCameraDistance(eye);
            renderList.push_back(object);
        }
        for (PlacedObject* object : devModels) {
            if (!passes(object)) continue;
            object->UpdateCameraDistance(eye);
            renderList.push_back(object);
        }
    } else {
        for (PlacedObject* object : objects) object->inView = false;
        std::vector<SceneObject*> visible;
        grid.BucketTree()->CollectVisible(visible);
        for (SceneObject* scene : visible) {
            auto* object = dynamic_cast<PlacedObject*>(scene);
            if (!object || !passes(object)) continue;
            object->UpdateCameraDistance(eye);
            renderList.push_back(object);
        }
        for (PlacedObject* model : devModels)
            if (model->MouseAction() && passes(model)) visibleMouseActions.push_back(model->MouseAction());
    }
    SortByCameraDistance(renderList);
}
