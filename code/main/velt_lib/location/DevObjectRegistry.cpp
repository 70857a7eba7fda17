/*
 * Keeps the developer objects in one owning list that serves both as the order of work and, once
 * sorted, as the index for name searches. Add and Rename only clear the sorted flag, and the next
 * FindByName sorts again, which reorders the list itself. UpdateAll walks a copy that Remove and
 * Free blank out, so objects may vanish during an update.
 */
#include "location/DevObjectRegistry.h"

#include <algorithm>

#include "base/CaseFold.h"
#include "location/PlacedObjects.h"

namespace {

// Without regard to case; an unnamed object (null or "") before every named one, two unnamed ones equal.
int CompareDevNames(const char* a, const char* b) {
    const bool aNamed = a && *a, bNamed = b && *b;
    // Both being named is ruled out here, so equal flags mean both are unnamed. Sort and search
    // must share this order.
    if (!aNamed || !bNamed) return aNamed == bNamed ? 0 : (aNamed ? 1 : -1);
    return CompareNoCase(a, b);
}

}  // namespace

// The object must not be in the list already, or two entries would own it.
void DevObjectRegistry::Add(DevObjectView* object) {
    if (!object) return;
    object->id = DevObjectId{++nextId};
    object->pLocation = &location;
    objects.emplace_back(object);
    sorted = 0;
}

void DevObjectRegistry::Remove(DevObjectView* object, bool destroy) {
    auto it = std::find_if(objects.begin(), objects.end(), [object](const auto& o) { return o.get() == object; });
    if (!object || it == objects.end()) return;
    // Ownership is let go first, so erasing the entry deletes nothing. Without destroy the caller
    // owns the object again.
    it->release();
    objects.erase(it);
    if (walking) std::replace(walking->begin(), walking->end(), object, static_cast<DevObjectView*>(nullptr));
    // Deleted once out of the list: an area deleting its corners comes back here.
    if (destroy) delete object;
}

int DevObjectRegistry::Collect(uint32_t kindMask, std::vector<DevObjectView*>& list) const {
    int added = 0;
    for (const auto& object : objects) {
        if (!(object->kindFlags & kindMask)) continue;
        list.push_back(object.get());
        ++added;
    }
    return added;
}

void DevObjectRegistry::Free() {
    if (walking) std::fill(walking->begin(), walking->end(), nullptr);
    // Every object is unlinked while all the others still exist. The list is then emptied before
    // the deletions, so a destructor that calls Remove finds nothing to take out.
    for (const auto& object : objects) object->Unlink();
    std::vector<std::unique_ptr<DevObjectView>> freed;
    freed.swap(objects);
    freed.clear();
    nextId = 0;
    sorted = 0;
}

void DevObjectRegistry::UpdateAll() {
    std::vector<DevObjectView*> list;
    list.reserve(objects.size());
    for (const auto& object : objects) list.push_back(object.get());
    std::vector<DevObjectView*>* outer = walking;
    walking = &list;
    // Entries are read as they are reached, so one blanked by an earlier object's update is seen
    // as null.
    for (DevObjectView* object : list)
        if (object) object->OnModelUpdate();
    walking = outer;
}

// This walks the list itself, so a drawing must not add, remove or sort objects.
void DevObjectRegistry::DrawEditorOverlays() {
    for (const auto& object : objects) object->DrawEditorOverlay();
}

void DevObjectRegistry::Sort() {
    std::stable_sort(objects.begin(), objects.end(),
                     [](const auto& a, const auto& b) { return CompareDevNames(a->GetName(), b->GetName()) < 0; });
    sorted = 1;
}

DevObjectView* DevObjectRegistry::FindByName(const char* name) {
    if (!sorted) Sort();
    // Lands on the first entry not before the name, which may be a different name, hence the
    // second comparison.
    auto at = std::lower_bound(objects.begin(), objects.end(), name, [](const auto& object, const char* key) {
        return CompareDevNames(object->GetName(), key) < 0;
    });
    return at != objects.end() && CompareDevNames((*at)->GetName(), name) == 0 ? at->get() : nullptr;
}

// Searched one by one, since sorting by name leaves the ids in no order.
DevObjectView* DevObjectRegistry::Find(DevObjectId id) const {
    for (const auto& object : objects)
        if (object->id == id) return object.get();
    return nullptr;
}

void DevObjectRegistry::Rename(DevObjectView* object, const char* name) {
    if (object) object->SetName(name);
    sorted = 0;
    placed.objectsByNameSorted = 0;
}

Vector3 DevObjectRegistry::PointPosition(const char* name) {
    const DevObjectView* object = FindByName(name);
    return object && (object->kindFlags & kDevPoint) ? object->GetPosition() : Vector3{};
}
