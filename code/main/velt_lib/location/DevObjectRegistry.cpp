#include "location/DevObjectRegistry.h"

#include <algorithm>

void DevObjectRegistry::Add(DevObjectView* object) {
    if (!object) return;
    object->id = DevObjectId{++nextId};
    object->pLocation = &location;
    objects.emplace_back(object);
}

void DevObjectRegistry::Remove(DevObjectView* object, bool destroy) {
    auto it = std::find_if(objects.begin(), objects.end(), [object](const auto& o) { return o.get() == object; });
    if (!object || it == objects.end()) return;
    if (!destroy) it->release();
    objects.erase(it);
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
    objects.clear();
    nextId = 0;
}
