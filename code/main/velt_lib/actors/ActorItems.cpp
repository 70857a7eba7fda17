// What the equipment part does with the owning actor's items: the grips, equipping and unequipping, the
// standard weapon, the weapon's energy layer and the backpack; and how the actor's carried items follow it
// between locations.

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

// Bone in the item's own models, main model and sub-models alike, by which AttachItem joins them
// to the actor's bone named in the grip.
constexpr const char* kHandleBone = "uchwyt_0";

// A carried item that an object list holds goes through the list; any other is deleted here.
void DeleteItem(ItemView* item) {
    if (!item) return;
    GoList* list = item->location ? item->location->Objects() : nullptr;
    // The list is searched by id but the result compared by pointer, so a different object found
    // under the same id does not count as this item.
    if (list && list->Get(item->id, true) == item) {
        item->removeRequested = 1;
        return;
    }
    delete item;
}

}  // namespace

// An item still in a list after its owner released it has lost its owner link; listed twice, it would be
// deleted twice when the actor goes, so it is refused.
bool ActorEquipment::StillListed(const ItemView* item) const {
    const bool listed = FindAttached(item) || std::find(invItems.begin(), invItems.end(), item) != invItems.end();
    // A build with asserts stops here; with NDEBUG the console line is printed and the caller gets
    // true, which makes AttachItem and AddItem refuse the item.
    assert(!listed && "item listed twice");
    if (listed && console) console->Printf("Item %s is carried already\n", item->name);
    return listed;
}

// ---- grips ----

ItemGrip* ActorEquipment::LoadItemGrip(const char* typeName) {
    // The grips stay sorted by itemType, which lower_bound relies on: with types 3 and 7 loaded, 5
    // goes in before 7. Loading a type again replaces its grip and destroys the old one, so
    // pointers to that one must not be kept. Inserting another type moves only the unique_ptrs,
    // not the grips they hold.
    const uint32_t type = ItemTypeFromName(typeName, false);
    auto at = std::lower_bound(grips.begin(), grips.end(), type,
                               [](const std::unique_ptr<ItemGrip>& grip, uint32_t t) { return grip->itemType < t; });
    if (at != grips.end() && (*at)->itemType == type) {
        *at = std::make_unique<ItemGrip>(type);
        return at->get();
    }
    return grips.insert(at, std::make_unique<ItemGrip>(type))->get();
}

// ---- equipment ----

AttachedItem* ActorEquipment::AttachItem(ItemView* item) {
    Actor& self = *owner;
    if (!item) return nullptr;
    // The former owner may be this same actor, as when an item goes from the backpack to the hand.
    // Releasing first takes it off the old list, so that StillListed lets it through.
    if (item->Owner()) item->Owner()->Equipment().ReleaseItem(item);
    if (StillListed(item)) return nullptr;
    auto record = std::make_unique<AttachedItem>();
    record->item = item;
    item->SetOwner(&self);
    item->SetOwnerId(self.id);
    // An item without a grip is still recorded as attached and owned, but none of its models are
    // hung on the actor.
    if (ItemGrip* grip = FindGrip(item->ItemType())) {
        item->Attachments().SetHidden("missile", false);
        if (grip->mainBone) {
            if (AttachedModel* attached = item->HangModelOn(self, kHandleBone, grip->mainBone, nullptr)) {
                attached->shared = 1;  // the item owns its model
                record->attachments.push_back(attached);
                if (item->kind & kKindWeapon) weaponAttachment = attached;
            }
        }
        for (SubModelRecord& sub : item->SubModels()) {
            const GripSubModel* entry = grip->FindSubModel(sub.name.c_str());
            if (!entry || !entry->bone || !sub.model || !self.Model()) continue;
            ModelBone handle = sub.model->FindBone(kHandleBone);
            if (AttachedModel* attached = self.AttachModel(sub.model.get(), handle, entry->bone, sub.name.c_str())) {
                attached->shared = 1;
                attached->hidden = sub.visible == 0;
                record->attachments.push_back(attached);
            }
        }
    }
    // The record lives on the heap, so the returned pointer survives growth of attItems and is
    // good until the item is detached or dropped.
    attItems.push_back(std::move(record));
    self.Stats().ClearItemBonus();
    self.MarkRecomputePending();
    return attItems.back().get();
}

// Clears the item's owner even when no record is found, and returns true only if the item was
// attached. ReleaseItem uses that result to decide whether to look in the backpack. The
// equippedWeapon pointer is not touched; TakeWeaponFromHand clears it.
bool ActorEquipment::DetachItem(ItemView* item) {
    Actor& self = *owner;
    self.OnDetachingItem(item);
    if (!item) return false;
    item->SetOwner(nullptr);
    bool found = false;
    for (auto at = attItems.begin(); at != attItems.end();) {
        if ((*at)->item != item) {
            ++at;
            continue;
        }
        for (AttachedModel* attached : (*at)->attachments) {
            if (attached == weaponAttachment) weaponAttachment = nullptr;
            self.Attachments().DetachModel(attached);
        }
        // erase returns the next record, so the loop advances only on a mismatch.
        at = attItems.erase(at);
        found = true;
    }
    self.MarkRecomputePending();
    if (found) self.OnItemDetached(item);
    return found;
}

// Replacing a held weapon calls OnWeaponChanged twice: once from the UnequipWeapon inside
// PutWeaponInHand, when the hand is empty, and once here with the new weapon set. Passing null
// just empties the hand.
void ActorEquipment::EquipWeapon(ItemView* weapon) {
    PutWeaponInHand(weapon);
    owner->OnWeaponChanged();
}

// Null stands for whatever is held. OnWeaponChanged is called even when nothing was taken and the
// result is false.
bool ActorEquipment::UnequipWeapon(ItemView* weapon) {
    const bool done = TakeWeaponFromHand(weapon);
    owner->OnWeaponChanged();
    return done;
}

// Sets the pointer, location and animation only; the weapon's record and models come from
// AttachItem, which is not called here.
void ActorEquipment::PutWeaponInHand(ItemView* weapon) {
    Actor& self = *owner;
    if (equippedWeapon) UnequipWeapon(nullptr);
    equippedWeapon = weapon;
    if (!weapon) return;
    weapon->SetLocation(self.location);
    weaponAnimCode = weapon->AnimCode();
    self.RestartBaseAnimation(0.1f);
    if (self.state & Actor::kStateAttacking) self.GoIdle(0.2f, true, false, false);
}

bool ActorEquipment::TakeWeaponFromHand(ItemView* weapon) {
    Actor& self = *owner;
    if (!equippedWeapon || (weapon && weapon != equippedWeapon)) return false;
    // Kept in a local because equippedWeapon is cleared below, while the caller may have passed
    // null.
    ItemView* old = equippedWeapon;
    DetachItem(old);
    ApplyWeaponEnergyLayer(old, false);
    equippedWeapon = nullptr;
    weaponAnimCode = 0;
    weaponAttachment = nullptr;
    self.Motion().EnableBoredom(true);
    self.ReleaseTrailAndFx();
    // Runs after weaponAnimCode is back to 0, so the animation restarts with no weapon code set.
    self.RestartBaseAnimation(0.1f);
    return true;
}

// Does nothing while any weapon is held, so the hand must be emptied first, as RemoveItem does.
void ActorEquipment::EquipStandardWeapon() {
    Actor& self = *owner;
    if (equippedWeapon || !standardWeapon) return;
    ApplyWeaponEnergyLayer(standardWeapon, true);
    equippedWeapon = standardWeapon;
    weaponAnimCode = standardWeapon->AnimCode();
    self.RestartBaseAnimation(0.1f);
    // With no owner, AttachItem skips its release step and goes straight to StillListed, so the
    // weapon must not be in either list at this point.
    standardWeapon->SetOwner(nullptr);
    AttachItem(standardWeapon);
    if (self.state & Actor::kStateAttacking) self.GoIdle(0.2f, true, false, false);
}

// Touches the layer only while the standard weapon is the one in hand; any other held weapon is
// left alone.
void ActorEquipment::ReapplyWeaponEnergyLayer(bool on) {
    if (equippedWeapon && equippedWeapon == standardWeapon) ApplyWeaponEnergyLayer(equippedWeapon, on);
}

void ActorEquipment::DeleteStandardWeapon() {
    if (!standardWeapon) return;
    ItemView* weapon = standardWeapon;
    if (equippedWeapon == weapon) UnequipWeapon(weapon);
    // Covers a standard weapon that is attached but not in hand; after the unequip above there is
    // no record left to find. Both pointers are cleared before the delete.
    DetachItem(weapon);
    standardWeapon = nullptr;
    delete weapon;
}

// Builds the layer name from boss state and energy: a boss whose weapon has kEnergyEn2 and
// missileEn2 gets "!en2", another actor "en2", and a boss with a weapon of no energy just "!".
// Removal builds the name anew, so boss state and the weapon's energy must be the same as when the
// layer was added, or the old layer stays.
void ActorEquipment::ApplyWeaponEnergyLayer(ItemView* weapon, bool on) {
    Actor& self = *owner;
    // A dead actor gains no layer but can still lose one; Resurrect adds it again.
    if (on && self.IsDead()) return;
    WeaponView* view = weapon ? weapon->AsWeapon() : nullptr;
    const uint32_t energy = view ? view->energyType : 0;
    if (energy == 0 && !self.Stats().IsBoss()) return;
    std::string name = self.Stats().IsBoss() ? "!" : "";
    if (view && IsEnergyType(energy)) {
        const char* suffix = nullptr;
        if (energy == kEnergyEn1 && view->missileEn1) suffix = "en1";
        if (energy == kEnergyEn2 && view->missileEn2) suffix = "en2";
        if (energy == kEnergyEn3 && view->missileEn3) suffix = "en3";
        // An energy type without its missile gives no layer, not even the plain "!" of a boss.
        if (!suffix) return;
        name += suffix;
    } else if (!self.Stats().IsBoss()) {
        return;
    }
    if (on) {
        self.Attachments().AddLayer(name.c_str(), 0);
    } else {
        self.RemoveModelLayer(name.c_str());
    }
}

// ---- backpack ----

int32_t ActorEquipment::AddItem(ItemView* item) {
    // Returns the owning actor's id, not the item's, or -1 when the item is null or still listed.
    Actor& self = *owner;
    if (!item) return -1;
    if (item->Owner()) item->Owner()->Equipment().ReleaseItem(item);
    if (StillListed(item)) return -1;
    invItems.push_back(item);
    item->SetOwner(&self);
    item->SetOwnerId(self.id);
    return self.id.Value();
}

bool ActorEquipment::RemoveFromBackpack(ItemView* item) {
    auto at = std::find(invItems.begin(), invItems.end(), item);
    if (at == invItems.end()) return false;
    invItems.erase(at);
    item->SetOwner(nullptr);
    return true;
}

// Accepts an item of this actor or of nobody, and refuses another actor's. The item is not
// deleted, so the caller has to keep track of it.
bool ActorEquipment::ReleaseItem(ItemView* item) {
    Actor& self = *owner;
    if (!item || (item->Owner() && item->Owner() != &self)) return false;
    if (!DetachItem(item) && !RemoveFromBackpack(item)) item->SetOwner(nullptr);
    return true;
}

bool ActorEquipment::RemoveItem(ItemView* item) {
    if (!ReleaseItem(item)) return false;
    // The item is already detached here, but UnequipWeapon goes by equippedWeapon and so still
    // recognises it. Only when it really was in hand is the standard weapon taken up.
    if ((item->kind & kKindWeapon) && UnequipWeapon(item)) EquipStandardWeapon();
    // The picture stays the item's, out of the place that showed it: the item can be taken again, and its
    // picture goes with it when it is deleted.
    if (item->Picture()) item->Picture()->LeavePlace();
    return true;
}

// The backpack is searched first, so if the same name is both carried and equipped, the backpack
// item goes. One call removes one item, and no standard weapon is taken up in its place.
bool ActorEquipment::RemoveItemByName(const char* name) {
    ItemView* item = FindBackpackItem(name);
    if (item) {
        RemoveFromBackpack(item);
    } else if ((item = FindEquippedItem(name))) {
        if (item == equippedWeapon) {
            UnequipWeapon(item);
        } else {
            DetachItem(item);
        }
        // DeleteItem may free the item, so no pointer to it may remain.
        if (item == standardWeapon) standardWeapon = nullptr;
    } else {
        return false;
    }
    DeleteItem(item);
    return true;
}

void ActorEquipment::TellQuestsOfItem(const char* name) const {
    const Actor& self = *owner;
    if (self.IsHero() && actorGameHooks.itemTaken) actorGameHooks.itemTaken(name);
}

void ActorEquipment::DeleteBackpack() {
    std::vector<ItemView*> items;
    // The list is emptied before the first delete, so code reached from an item's destructor finds
    // an empty backpack and no owner or location.
    items.swap(invItems);
    // Each item takes its pictures with it: deleting it unlinks them from their places and frees them.
    for (ItemView* item : items) {
        item->SetOwner(nullptr);
        item->SetLocation(nullptr);
        delete item;
    }
}

// The items are deleted, not left in the location. A standard weapon that is not attached at the
// time survives, and its pointer with it.
void ActorEquipment::DropEquippedItems() {
    Actor& self = *owner;
    std::vector<std::unique_ptr<AttachedItem>> records;
    records.swap(attItems);
    for (auto& record : records) {
        ItemView* item = record->item;
        for (AttachedModel* attached : record->attachments) self.Attachments().DetachModel(attached);
        if (!item) continue;
        item->SetOwner(nullptr);
        if (item == standardWeapon) standardWeapon = nullptr;
        if (item == equippedWeapon) equippedWeapon = nullptr;
        delete item;
    }
    weaponAttachment = nullptr;
}

// ---- locations ----

void Actor::SetLocation(LocationView* newLocation) {
    MovingObject::SetLocation(newLocation);
    // While another weapon is in hand the standard one may be in neither item list, so the loops
    // in OnAdded would miss it. The check below keeps it from being set twice when it is the one
    // held.
    if (Equipment().StandardWeapon()) Equipment().StandardWeapon()->SetLocation(newLocation);
    if (Equipment().EquippedWeapon() && Equipment().EquippedWeapon() != Equipment().StandardWeapon())
        Equipment().EquippedWeapon()->SetLocation(newLocation);
}

void Actor::OnAdded() {
    // Only the carried items follow the actor in: its walker comes from loading, and the definition's static
    // effects are not started for an actor. A walker lost with a former location is made anew.
    if (!walker) Footing().CreateWalker();
    // Gives back the location and owner id that OnRemoved blanked.
    for (ItemView* item : Equipment().Backpack()) {
        item->SetLocation(location);
        item->SetOwnerId(id);
    }
    for (const auto& record : Equipment().AttachedItems()) {
        record->item->SetLocation(location);
        record->item->SetOwnerId(id);
    }
    SetAnimCodeOn(false, 0);
}

// Only location and owner id are cleared; the items stay in their lists with their owner pointer,
// which lets OnAdded restore them in the next location.
void Actor::OnRemoved() {
    for (ItemView* item : Equipment().Backpack()) {
        item->SetLocation(nullptr);
        item->SetOwnerId(GameObjectId());
    }
    for (const auto& record : Equipment().AttachedItems()) {
        record->item->SetLocation(nullptr);
        record->item->SetOwnerId(GameObjectId());
    }
    MovingObject::OnRemoved();
}
