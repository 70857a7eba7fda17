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
    const bool listed =
        Equipment().FindAttached(item) ||
        std::find(Equipment().invItems.begin(), Equipment().invItems.end(), item) != Equipment().invItems.end();
    assert(!listed && "item listed twice");
    if (listed && console) console->Printf("Item %s is carried already\n", item->name);
    return listed;
}

// ---- grips ----

ItemGrip* Actor::LoadItemGrip(const char* typeName) {
    const uint32_t type = ItemTypeFromName(typeName, false);
    auto at = std::lower_bound(Equipment().grips.begin(), Equipment().grips.end(), type,
                               [](const std::unique_ptr<ItemGrip>& grip, uint32_t t) { return grip->itemType < t; });
    if (at != Equipment().grips.end() && (*at)->itemType == type) {
        *at = std::make_unique<ItemGrip>(type);
        return at->get();
    }
    return Equipment().grips.insert(at, std::make_unique<ItemGrip>(type))->get();
}

// ---- equipment ----

AttachedItem* Actor::AttachItem(ItemView* item) {
    if (!item) return nullptr;
    if (item->pOwner) item->pOwner->ReleaseItem(item);
    if (StillListed(item)) return nullptr;
    auto record = std::make_unique<AttachedItem>();
    record->item = item;
    item->pOwner = this;
    item->ownerId = id;
    if (ItemGrip* grip = Equipment().FindGrip(item->itemType)) {
        item->RevealAttachedModel("missile");
        if (item->model && grip->mainBone && model) {
            ModelBone handle = item->model->FindBone(kHandleBone);
            if (AttachedModel* attached = AttachModel(item->model, handle, grip->mainBone, nullptr)) {
                attached->shared = 1;  // the item owns its model
                record->attachments.push_back(attached);
                if (item->kind & kKindWeapon) Equipment().weaponAttachment = attached;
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
    Equipment().attItems.push_back(std::move(record));
    Stats().itemBonus = ItemBonus();
    recomputePending = 1;
    return Equipment().attItems.back().get();
}

bool Actor::DetachItem(ItemView* item) {
    if (!item) return false;
    item->pOwner = nullptr;
    bool found = false;
    for (auto at = Equipment().attItems.begin(); at != Equipment().attItems.end();) {
        if ((*at)->item != item) {
            ++at;
            continue;
        }
        for (AttachedModel* attached : (*at)->attachments) {
            if (attached == Equipment().weaponAttachment) Equipment().weaponAttachment = nullptr;
            DetachModel(attached);
        }
        at = Equipment().attItems.erase(at);
        found = true;
    }
    recomputePending = 1;
    return found;
}

void Actor::EquipWeapon(ItemView* weapon) {
    if (Equipment().equippedWeapon) UnequipWeapon(nullptr);
    Equipment().equippedWeapon = weapon;
    if (!weapon) return;
    weapon->SetLocation(location);
    Equipment().weaponAnimCode = weapon->animCode;
    RestartBaseAnimation(0.1f);
    if (state & kStateAttacking) GoIdle(0.2f, true, false, false);
}

bool Actor::UnequipWeapon(ItemView* weapon) {
    if (!Equipment().equippedWeapon || (weapon && weapon != Equipment().equippedWeapon)) return false;
    ItemView* old = Equipment().equippedWeapon;
    DetachItem(old);
    ApplyWeaponEnergyLayer(old, false);
    Equipment().equippedWeapon = nullptr;
    Equipment().weaponAnimCode = 0;
    Equipment().weaponAttachment = nullptr;
    Motion().boreEnabled = 1;
    ReleaseTrailAndFx();
    RestartBaseAnimation(0.1f);
    return true;
}

void Actor::EquipStandardWeapon() {
    if (Equipment().equippedWeapon || !Equipment().standardWeapon) return;
    ApplyWeaponEnergyLayer(Equipment().standardWeapon, true);
    Equipment().equippedWeapon = Equipment().standardWeapon;
    Equipment().weaponAnimCode = Equipment().standardWeapon->animCode;
    RestartBaseAnimation(0.1f);
    Equipment().standardWeapon->pOwner = nullptr;
    AttachItem(Equipment().standardWeapon);
    if (state & kStateAttacking) GoIdle(0.2f, true, false, false);
}

void Actor::ReapplyWeaponEnergyLayer(bool on) {
    if (Equipment().equippedWeapon && Equipment().equippedWeapon == Equipment().standardWeapon)
        ApplyWeaponEnergyLayer(Equipment().equippedWeapon, on);
}

void Actor::DeleteStandardWeapon() {
    if (!Equipment().standardWeapon) return;
    ItemView* weapon = Equipment().standardWeapon;
    if (Equipment().equippedWeapon == weapon) UnequipWeapon(weapon);
    DetachItem(weapon);
    Equipment().standardWeapon = nullptr;
    delete weapon;
}

void Actor::ApplyWeaponEnergyLayer(ItemView* weapon, bool on) {
    if (on && IsDead()) return;
    WeaponView* view = weapon ? weapon->AsWeapon() : nullptr;
    const uint32_t energy = view ? view->energyType : 0;
    if (energy == 0 && !Stats().boss) return;
    std::string name = Stats().boss ? "!" : "";
    if (view && IsEnergyType(energy)) {
        const char* suffix = nullptr;
        if (energy == kEnergyEn1 && view->missileEn1) suffix = "en1";
        if (energy == kEnergyEn2 && view->missileEn2) suffix = "en2";
        if (energy == kEnergyEn3 && view->missileEn3) suffix = "en3";
        if (!suffix) return;
        name += suffix;
    } else if (!Stats().boss) {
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
    Equipment().invItems.push_back(item);
    item->pOwner = this;
    item->ownerId = id;
    return id.Value();
}

bool Actor::RemoveFromBackpack(ItemView* item) {
    auto at = std::find(Equipment().invItems.begin(), Equipment().invItems.end(), item);
    if (at == Equipment().invItems.end()) return false;
    Equipment().invItems.erase(at);
    item->pOwner = nullptr;
    return true;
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
    ItemView* item = Equipment().FindBackpackItem(name);
    if (item) {
        RemoveFromBackpack(item);
    } else if ((item = Equipment().FindEquippedItem(name))) {
        if (item == Equipment().equippedWeapon) {
            UnequipWeapon(item);
        } else {
            DetachItem(item);
        }
        if (item == Equipment().standardWeapon) Equipment().standardWeapon = nullptr;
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
    items.swap(Equipment().invItems);
    // Each item takes its pictures with it: deleting it unlinks them from their places and frees them.
    for (ItemView* item : items) {
        item->pOwner = nullptr;
        item->SetLocation(nullptr);
        delete item;
    }
}

void Actor::DropEquippedItems() {
    std::vector<std::unique_ptr<AttachedItem>> records;
    records.swap(Equipment().attItems);
    for (auto& record : records) {
        ItemView* item = record->item;
        for (AttachedModel* attached : record->attachments) DetachModel(attached);
        if (!item) continue;
        item->pOwner = nullptr;
        if (item == Equipment().standardWeapon) Equipment().standardWeapon = nullptr;
        if (item == Equipment().equippedWeapon) Equipment().equippedWeapon = nullptr;
        delete item;
    }
    Equipment().weaponAttachment = nullptr;
}

// ---- locations ----

void Actor::SetLocation(LocationView* newLocation) {
    MovingObject::SetLocation(newLocation);
    if (Equipment().standardWeapon) Equipment().standardWeapon->SetLocation(newLocation);
    if (Equipment().equippedWeapon && Equipment().equippedWeapon != Equipment().standardWeapon)
        Equipment().equippedWeapon->SetLocation(newLocation);
}

void Actor::OnAdded() {
    // The walker and the object's own steps come from the moving object.
    MovingObject::OnAdded();
    for (ItemView* item : Equipment().invItems) {
        item->SetLocation(location);
        item->ownerId = id;
    }
    for (const auto& record : Equipment().attItems) {
        record->item->SetLocation(location);
        record->item->ownerId = id;
    }
    SetAnimCodeOn(false, 0);
}

void Actor::OnRemoved() {
    for (ItemView* item : Equipment().invItems) {
        item->SetLocation(nullptr);
        item->ownerId = GameObjectId();
    }
    for (const auto& record : Equipment().attItems) {
        record->item->SetLocation(nullptr);
        record->item->ownerId = GameObjectId();
    }
    MovingObject::OnRemoved();
}
