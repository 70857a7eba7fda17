#include "actors/ActorEquipment.h"

#include <algorithm>

ItemGrip* ActorEquipment::FindGrip(uint32_t itemType) const {
    auto at = std::lower_bound(grips.begin(), grips.end(), itemType,
                               [](const std::unique_ptr<ItemGrip>& grip, uint32_t t) { return grip->itemType < t; });
    return at != grips.end() && (*at)->itemType == itemType ? at->get() : nullptr;
}

AttachedItem* ActorEquipment::FindAttached(const ItemView* item) const {
    for (const auto& record : attItems)
        if (record->item == item) return record.get();
    return nullptr;
}
