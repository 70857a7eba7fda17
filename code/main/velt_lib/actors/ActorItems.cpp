// An actor's items: the grips, equipping and unequipping, the standard weapon, the weapon's energy layer,
// the backpack and the batteries, and how carried items follow the actor between locations.

#include <strings.h>

#include <algorithm>
#include <cassert>
#include <cstring>

#include "actors/Actor.h"
#include "actors/ActorsHooks.h"
#include "actors/GuiView.h"
#include "foundation/Console.h"
#include "item_types/ItemTypes.h"
#include "objects/GoList.h"
#include "objects/LocationView.h"
#include "objects/ObjectAttachments.h"

namespace {

constexpr const char* kHandleBone = "uchwyt_0";

bool SameName(const GameObject* object, const char* name) {
    return object && name && strcasecmp(object->name, name) == 0;
}

// A carried item that an object list holds goes through the list; any other is deleted here.
void DeleteItem(ItemView* item) {
    if (!item) return;
    GoList* list = item->location ? item->location->Objects() : nullptr;
    if (list && list->Get(item->id, true) == item) {
        item->removeRequested = 1;
        return;
    }
    delete item;
}

}  // namespace

// An item still in a list after its owner released it has lost its owner link; listed twice, it would be
// deleted twice when the actor goes, so it is refused.
bool Actor::StillListed(const ItemView* item) const {
    const bool listed = FindEquippedRecord(item) || std::find(invItems.begin(), invItems.end(), item) != invItems.end();
    assert(!listed && "item listed twice");
    if (listed && console) console->Printf("Item %s is carried already\n", item->name);
    return listed;
}

// ---- grips ----

ItemGrip* Actor::LoadItemGrip(const char* typeName) {
    const uint32_t type = ItemTypeFromName(typeName, false);
    auto at = std::lower_bound(grips.begin(), grips.end(), type,
                               [](const std::unique_ptr<ItemGrip>& grip, uint32_t t) { return grip->itemType < t; });
    if (at != grips.end() && (*at)->itemType == type) {
        *at = std::make_unique<ItemGrip>(type);
        return at->get();
    }
    return grips.insert(at, std::make_unique<ItemGrip>(type))->get();
}

ItemGrip* Actor::FindItemGrip(uint32_t itemType) const {
    auto at = std::lower_bound(grips.begin(), grips.end(), itemType,
                               [](const std::unique_ptr<ItemGrip>& grip, uint32_t t) { return grip->itemType < t; });
    return at != grips.end() && (*at)->itemType == itemType ? at->get() : nullptr;
}

// ---- equipment ----

AttachedItem* Actor::AttachItem(ItemView* item) {
    if (!item) return nullptr;
    if (item->pOwner) item->pOwner->ReleaseItem(item);
    if (StillListed(item)) return nullptr;
    auto record = std::make_unique<AttachedItem>();
    record->item = item;
    item->pOwner = this;
    item->ownerId = id.Value();
    if (ItemGrip* grip = FindItemGrip(item->itemType)) {
        item->RevealAttachedModel("missile");
        if (item->model && grip->mainBone && model) {
            ModelBone handle = item->model->FindBone(kHandleBone);
            if (AttachedModel* attached = AttachModel(item->model, handle, grip->mainBone, nullptr)) {
                attached->shared = 1;  // the item owns its model
                record->attachments.push_back(attached);
                if (item->kind & kKindWeapon) weaponAttachment = attached;
            }
        }
        for (SubModelRecord& sub : item->subModels) {
            const GripSubModel* entry = grip->FindSubModel(sub.name.c_str());
            if (!entry || !entry->bone || !sub.model || !model) continue;
            ModelBone handle = sub.model->FindBone(kHandleBone);
            if (AttachedModel* attached = AttachModel(sub.model.get(), handle, entry->bone, sub.name.c_str())) {
                attached->shared = 1;
                attached->hidden = sub.visible == 0;
                record->attachments.push_back(attached);
            }
        }
    }
    attItems.push_back(std::move(record));
    itemBonus = ItemBonus();
    recomputePending = 1;
    return attItems.back().get();
}

bool Actor::DetachItem(ItemView* item) {
    if (!item) return false;
    item->pOwner = nullptr;
    bool found = false;
    for (auto at = attItems.begin(); at != attItems.end();) {
        if ((*at)->item != item) {
            ++at;
            continue;
        }
        for (AttachedModel* attached : (*at)->attachments) {
            if (attached == weaponAttachment) weaponAttachment = nullptr;
            DetachModel(attached);
        }
        at = attItems.erase(at);
        found = true;
    }
    recomputePending = 1;
    return found;
}

void Actor::EquipWeapon(ItemView* weapon) {
    if (equippedWeapon) UnequipWeapon(nullptr);
    equippedWeapon = weapon;
    if (!weapon) return;
    weapon->SetLocation(location);
    weaponAnimCode = weapon->animCode;
    RestartBaseAnimation(0.1f);
    if (state & kStateAttacking) GoIdle(0.2f, true, false, false);
}

bool Actor::UnequipWeapon(ItemView* weapon) {
    if (!equippedWeapon || (weapon && weapon != equippedWeapon)) return false;
    ItemView* old = equippedWeapon;
    DetachItem(old);
    ApplyWeaponEnergyLayer(old, false);
    equippedWeapon = nullptr;
    weaponAnimCode = 0;
    weaponAttachment = nullptr;
    boreEnabled = 1;
    ReleaseTrailAndFx();
    RestartBaseAnimation(0.1f);
    return true;
}

void Actor::EquipStandardWeapon() {
    if (equippedWeapon || !standardWeapon) return;
    ApplyWeaponEnergyLayer(standardWeapon, true);
    equippedWeapon = standardWeapon;
    weaponAnimCode = standardWeapon->animCode;
    RestartBaseAnimation(0.1f);
    standardWeapon->pOwner = nullptr;
    AttachItem(standardWeapon);
    if (state & kStateAttacking) GoIdle(0.2f, true, false, false);
}

void Actor::ReapplyWeaponEnergyLayer(bool on) {
    if (equippedWeapon && equippedWeapon == standardWeapon) ApplyWeaponEnergyLayer(equippedWeapon, on);
}

void Actor::DeleteStandardWeapon() {
    if (!standardWeapon) return;
    ItemView* weapon = standardWeapon;
    if (equippedWeapon == weapon) UnequipWeapon(weapon);
    DetachItem(weapon);
    standardWeapon = nullptr;
    delete weapon;
}

void Actor::ApplyWeaponEnergyLayer(ItemView* weapon, bool on) {
    if (on && IsDead()) return;
    WeaponView* view = weapon ? weapon->AsWeapon() : nullptr;
    const uint32_t energy = view ? view->energyType : 0;
    if (energy == 0 && !boss) return;
    std::string name = boss ? "!" : "";
    if (view && IsEnergyType(energy)) {
        const char* suffix = nullptr;
        if (energy == kEnergyEn1 && view->missileEn1) suffix = "en1";
        if (energy == kEnergyEn2 && view->missileEn2) suffix = "en2";
        if (energy == kEnergyEn3 && view->missileEn3) suffix = "en3";
        if (!suffix) return;
        name += suffix;
    } else if (!boss) {
        return;
    }
    if (on) {
        AddModelLayer(name.c_str(), 0);
    } else {
        RemoveModelLayer(name.c_str());
    }
}

// ---- backpack ----

int32_t Actor::AddItem(ItemView* item) {
    if (!item) return -1;
    if (item->pOwner) item->pOwner->ReleaseItem(item);
    if (StillListed(item)) return -1;
    invItems.push_back(item);
    item->pOwner = this;
    item->ownerId = id.Value();
    return id.Value();
}

bool Actor::RemoveFromBackpack(ItemView* item) {
    auto at = std::find(invItems.begin(), invItems.end(), item);
    if (at == invItems.end()) return false;
    invItems.erase(at);
    item->pOwner = nullptr;
    return true;
}

ItemView* Actor::FindBackpackItem(const char* name) const {
    for (ItemView* item : invItems)
        if (SameName(item, name)) return item;
    return nullptr;
}

ItemView* Actor::FindEquippedItem(const char* name) const {
    for (const auto& record : attItems)
        if (SameName(record->item, name)) return record->item;
    return nullptr;
}

AttachedItem* Actor::FindEquippedRecord(const ItemView* item) const {
    for (const auto& record : attItems)
        if (record->item == item) return record.get();
    return nullptr;
}

ItemView* Actor::FindItemByName(const char* name) const {
    if (ItemView* item = FindEquippedItem(name)) return item;
    return FindBackpackItem(name);
}

bool Actor::ReleaseItem(ItemView* item) {
    if (!item || (item->pOwner && item->pOwner != this)) return false;
    if (!DetachItem(item) && !RemoveFromBackpack(item)) item->pOwner = nullptr;
    return true;
}

bool Actor::RemoveItem(ItemView* item) {
    if (!ReleaseItem(item)) return false;
    if ((item->kind & kKindWeapon) && UnequipWeapon(item)) EquipStandardWeapon();
    // The picture stays the item's, out of the place that showed it: the item can be taken again, and its
    // picture goes with it when it is deleted.
    if (item->pGuiObject) item->pGuiObject->LeavePlace();
    return true;
}

bool Actor::RemoveItemByName(const char* name) {
    ItemView* item = FindBackpackItem(name);
    if (item) {
        RemoveFromBackpack(item);
    } else if ((item = FindEquippedItem(name))) {
        if (item == equippedWeapon) {
            UnequipWeapon(item);
        } else {
            DetachItem(item);
        }
        if (item == standardWeapon) standardWeapon = nullptr;
    } else {
        return false;
    }
    DeleteItem(item);
    return true;
}

void Actor::TellQuestsOfItem(const char* name) const {
    if (IsHero() && actorGameHooks.itemTaken) actorGameHooks.itemTaken(name);
}

void Actor::DeleteBackpack() {
    std::vector<ItemView*> items;
    items.swap(invItems);
    // Each item takes its pictures with it: deleting it unlinks them from their places and frees them.
    for (ItemView* item : items) {
        item->pOwner = nullptr;
        item->SetLocation(nullptr);
        delete item;
    }
}

void Actor::DropEquippedItems() {
    std::vector<std::unique_ptr<AttachedItem>> records;
    records.swap(attItems);
    for (auto& record : records) {
        ItemView* item = record->item;
        for (AttachedModel* attached : record->attachments) DetachModel(attached);
        if (!item) continue;
        item->pOwner = nullptr;
        if (item == standardWeapon) standardWeapon = nullptr;
        if (item == equippedWeapon) equippedWeapon = nullptr;
        delete item;
    }
    weaponAttachment = nullptr;
}

int Actor::CollectItems(uint32_t classMask, int where, std::vector<ItemView*>* list, int32_t* quantitySum) const {
    int found = 0;
    auto take = [&](ItemView* item) {
        if (!item || !(item->itemType & classMask)) return;
        if (list) list->push_back(item);
        if (quantitySum) *quantitySum += item->quantity;
        ++found;
    };
    if (where & 2)
        for (ItemView* item : invItems) take(item);
    if (where & 1)
        for (const auto& record : attItems) take(record->item);
    return found;
}

int32_t Actor::CountBatteries() const {
    int32_t sum = 0;
    CollectItems(kItemBattery, 2, nullptr, &sum);
    return sum;
}

int32_t Actor::AddBatteries(int32_t delta) {
    for (ItemView* item : invItems) {
        if (!(item->itemType & kItemBattery)) continue;
        if (delta < 0) delta = std::max(delta, -item->quantity);
        item->SetQuantity(item->quantity + delta);
        return delta;
    }
    return delta;
}

void Actor::SetBatteries(int32_t n) {
    for (ItemView* item : invItems) {
        if (!(item->itemType & kItemBattery)) continue;
        item->SetQuantity(std::max(n, 0));
        return;
    }
}

// ---- locations ----

void Actor::SetLocation(LocationView* newLocation) {
    MovingObject::SetLocation(newLocation);
    if (standardWeapon) standardWeapon->SetLocation(newLocation);
    if (equippedWeapon && equippedWeapon != standardWeapon) equippedWeapon->SetLocation(newLocation);
}

void Actor::OnAdded() {
    // The walker and the object's own steps come from the moving object.
    MovingObject::OnAdded();
    for (ItemView* item : invItems) {
        item->SetLocation(location);
        item->ownerId = id.Value();
    }
    for (const auto& record : attItems) {
        record->item->SetLocation(location);
        record->item->ownerId = id.Value();
    }
    SetAnimCodeOn(false, 0);
}

void Actor::OnRemoved() {
    for (ItemView* item : invItems) {
        item->SetLocation(nullptr);
        item->ownerId = -1;
    }
    for (const auto& record : attItems) {
        record->item->SetLocation(nullptr);
        record->item->ownerId = -1;
    }
    MovingObject::OnRemoved();
}
