/*
 * Answers questions about what an actor carries, by type, class or name, and keeps its battery
 * count and the blade points of its weapon. Grips are found by binary search, equipped records and
 * backpack items by walking their lists from the front, so the first match wins. CollectItems is
 * the filter beneath both the battery count and the armour sum. Battery changes are written
 * straight into the stacks in the backpack, while TraceBlades feeds the trail from the bones of
 * the model.
 */
#include "actors/ActorEquipment.h"

#include <strings.h>

#include <algorithm>

#include "actors/ItemView.h"
#include "effects/PointTrail.h"
#include "item_types/ItemTypes.h"
#include "models/ModelInstance.h"
#include "objects/ObjectAttachments.h"

namespace {

bool SameName(const GameObject* object, const char* name) {
    return object && name && strcasecmp(object->name, name) == 0;
}

}  // namespace

ItemGrip* ActorEquipment::FindGrip(uint32_t itemType) const {
    // The search relies on grips being sorted by item type, which AddGrip does not check. It stops
    // at the first type not below the one asked for, hence the equality test: with grips for 4 and
    // 16, asking for 8 stops at 16 and answers null.
    auto at = std::lower_bound(grips.begin(), grips.end(), itemType,
                               [](const std::unique_ptr<ItemGrip>& grip, uint32_t t) { return grip->itemType < t; });
    return at != grips.end() && (*at)->itemType == itemType ? at->get() : nullptr;
}

AttachedItem* ActorEquipment::FindAttached(const ItemView* item) const {
    for (const auto& record : attItems)
        if (record->item == item) return record.get();
    return nullptr;
}

ItemView* ActorEquipment::FindBackpackItem(const char* name) const {
    for (ItemView* item : invItems)
        if (SameName(item, name)) return item;
    return nullptr;
}

ItemView* ActorEquipment::FindEquippedItem(const char* name) const {
    for (const auto& record : attItems)
        if (SameName(record->item, name)) return record->item;
    return nullptr;
}

ItemView* ActorEquipment::FindItemByName(const char* name) const {
    if (ItemView* item = FindEquippedItem(name)) return item;
    return FindBackpackItem(name);
}

int ActorEquipment::CollectItems(uint32_t classMask, int where, std::vector<ItemView*>* list,
                                 int32_t* quantitySum) const {
    int found = 0;
    auto take = [&](ItemView* item) {
        // One shared bit with the mask is enough to count.
        if (!item || !(item->ItemType() & classMask)) return;
        if (list) list->push_back(item);
        // The sum is added to, not reset, so the caller must start it at a known value.
        if (quantitySum) *quantitySum += item->Quantity();
        ++found;
    };
    if (where & 2)
        for (ItemView* item : invItems) take(item);
    if (where & 1)
        for (const auto& record : attItems) take(record->item);
    return found;
}

int32_t ActorEquipment::CountBatteries() const {
    int32_t sum = 0;
    CollectItems(kItemBattery, 2, nullptr, &sum);
    return sum;
}

int32_t ActorEquipment::AddBatteries(int32_t delta) {
    // A gain goes to the first stack; a payment is taken from the stacks in order, so that batteries counted
    // in a later stack (the first one spent empty) pay too.
    int32_t taken = 0;
    bool any = false;
    for (ItemView* item : invItems) {
        if (!(item->ItemType() & kItemBattery)) continue;
        any = true;
        if (delta >= 0) {
            item->SetQuantity(item->Quantity() + delta);
            return delta;
        }
        // Both numbers are zero or negative, so the larger is the smaller payment. With stacks of
        // 3 and 10 and a delta of -5, the first pays 3 and the second the remaining 2.
        const int32_t part = std::max(delta - taken, -std::max(item->Quantity(), 0));
        if (part == 0) continue;
        item->SetQuantity(item->Quantity() + part);
        taken += part;
        if (taken == delta) break;
    }
    return delta >= 0 || !any ? delta : taken;
}

void ActorEquipment::SetBatteries(int32_t n) {
    for (ItemView* item : invItems) {
        if (!(item->ItemType() & kItemBattery)) continue;
        // Later stacks keep their quantity, so CountBatteries can answer more than n afterwards.
        item->SetQuantity(std::max(n, 0));
        return;
    }
}

float ActorEquipment::ArmourFromItems() const {
    std::vector<ItemView*> pieces;
    CollectItems(kItemArmour, 1, &pieces, nullptr);
    float sum = 0;
    for (const ItemView* piece : pieces) sum += static_cast<float>(piece->ArmourPoints());
    return sum;
}

void ActorEquipment::CopyGrips(const ActorEquipment& other, ModelInstance* model) {
    for (const auto& grip : other.grips) grips.push_back(grip->CopyFor(model));
}

bool ActorEquipment::TraceBlades(ModelInstance* model) {
    WeaponView* view = equippedWeapon ? equippedWeapon->AsWeapon() : nullptr;
    if (!view || !weaponAttachment || !model) return false;
    if (view->pBlade0)
        model->GetBoneTransform(weaponAttachment->parentBone, weaponAttachment->childBone, view->pBlade0, &blade0Pos,
                                &blade0Dir);
    if (view->pBlade1)
        model->GetBoneTransform(weaponAttachment->parentBone, weaponAttachment->childBone, view->pBlade1, &blade1Pos,
                                &blade1Dir);
    // A segment needs both ends. A weapon without blade points still answers true, with the old
    // positions kept.
    if (view->pBlade0 && view->pBlade1 && trail) trail->AddSegment(blade0Pos, blade1Pos);
    return true;
}
