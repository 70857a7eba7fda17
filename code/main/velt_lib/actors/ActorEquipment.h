#pragma once
// What an actor carries: the grips that hold each item type, the equipped items with the model
// attachments made for them, the backpack, the weapon in hand and the standard one, the blade points the
// weapon trail follows, and the hi-tech item in use.

#include <cstdint>
#include <memory>
#include <vector>

#include "actors/ActorOwner.h"
#include "actors/ItemGrip.h"
#include "base/Math3D.h"

class Actor;
class GameObject;
class ItemView;
class ModelInstance;
class PointTrail;
class WeaponView;
struct AttachedModel;

// One equipped item and the model attachments made for it.
struct AttachedItem {
    ItemView* item = nullptr;
    std::vector<AttachedModel*> attachments;
};

class ActorEquipment {
public:
    // ---- what is carried ----
    // The weapon in hand, and the standard one (the bare hands or the built-in weapon) it falls back to.
    ItemView* EquippedWeapon() const { return equippedWeapon; }
    ItemView* StandardWeapon() const { return standardWeapon; }
    // The equipped items with their attachments, and the backpack.
    const std::vector<std::unique_ptr<AttachedItem>>& AttachedItems() const { return attItems; }
    const std::vector<ItemView*>& Backpack() const { return invItems; }
    // The grips, sorted by item type.
    const std::vector<std::unique_ptr<ItemGrip>>& Grips() const { return grips; }
    // The weapon in hand's attachment to the model, and its animation code (four characters).
    AttachedModel* WeaponAttachment() const { return weaponAttachment; }
    uint32_t WeaponAnimCode() const { return weaponAnimCode; }
    // The hi-tech item the actor uses (the hero's choice); null when none is chosen.
    GameObject* SelectedHiTech() const { return selectedHiTech; }
    void SelectHiTech(GameObject* item) { selectedHiTech = item; }
    // The weapon trail and the blade points it follows (as the last frame traced them).
    PointTrail* Trail() const { return trail; }
    const Vector3& Blade0Pos() const { return blade0Pos; }
    const Vector3& Blade1Pos() const { return blade1Pos; }

    // ---- what the actor hands its equipment ----
    // The trail the weapon's blade draws (the equipment keeps the pointer; the effect list owns it); the one
    // released is answered (null when there was none).
    void HoldTrail(PointTrail* drawn) { trail = drawn; }
    PointTrail* ReleaseTrail() {
        PointTrail* released = trail;
        trail = nullptr;
        return released;
    }
    // The trail follows the blade points of the weapon in hand on the model; false (nothing traced) when
    // there is no weapon with an attachment to follow.
    bool TraceBlades(ModelInstance* model);
    // The standard weapon, owned from now on (the actor's definition or its prototype's copy made it).
    void TakeStandardWeapon(ItemView* weapon) { standardWeapon = weapon; }
    // A grip added at the end of the list (the list stays sorted when the grips come in their order), and
    // the grips of another actor copied for the model.
    void AddGrip(std::unique_ptr<ItemGrip> grip) { grips.push_back(std::move(grip)); }
    void CopyGrips(const ActorEquipment& other, ModelInstance* model);
    void ClearGrips() { grips.clear(); }
    // A weapon about to be deleted without being unequipped leaves the hand.
    void ForgetWeapon(const ItemView* weapon) {
        if (equippedWeapon == weapon) equippedWeapon = nullptr;
    }
    // The weapon in hand as it is, nothing attached and no one told (a test's weapon made apart).
    void HoldWeaponAsIs(ItemView* weapon) { equippedWeapon = weapon; }

    // The link to the owning actor, for the behaviour below (not with a part made alone).
    void Bind(Actor* actor) { owner.Bind(actor); }

    // The grip for the item type; null when none holds it.
    ItemGrip* FindGrip(uint32_t itemType) const;
    // The record of an equipped item; null when it is not equipped.
    AttachedItem* FindAttached(const ItemView* item) const;
    // The first item of that name (any case) in the backpack, among the equipped ones, or either (equipped
    // first); null when none is.
    ItemView* FindBackpackItem(const char* name) const;
    ItemView* FindEquippedItem(const char* name) const;
    ItemView* FindItemByName(const char* name) const;
    // The items of the class mask, equipped (where bit 1), in the backpack (bit 2) or both: appended to the
    // list and their quantities summed when those are given. Answers how many were found.
    int CollectItems(uint32_t classMask, int where, std::vector<ItemView*>* list, int32_t* quantitySum) const;
    // The batteries in the backpack: their count; a gain added to the first stack, a payment taken from the
    // stacks in order (answered as made: a stack never goes below 0); or a new quantity for the first stack.
    int32_t CountBatteries() const;
    int32_t AddBatteries(int32_t delta);
    void SetBatteries(int32_t n);
    // The armour points of the equipped armour.
    float ArmourFromItems() const;

    // ---- the owning actor's items ----
    // A grip for the item type (named as in definitions), replacing the one it had.
    ItemGrip* LoadItemGrip(const char* typeName);
    // Equips the item on the owner, taken from its former owner, with the model attachments its grip makes;
    // null when it is carried already.
    AttachedItem* AttachItem(ItemView* item);
    // The item's attachments go; false when it was not equipped.
    bool DetachItem(ItemView* item);
    // The weapon in hand (the one held before goes); the owner hears of the change either way.
    void EquipWeapon(ItemView* weapon);
    // False when that weapon (any with null) is not in hand; the owner hears of the change either way.
    bool UnequipWeapon(ItemView* weapon);
    // The standard weapon in hand when none is.
    void EquipStandardWeapon();
    // The weapon's energy layer on the owner's model (a boss's own layer too), on or off.
    void ApplyWeaponEnergyLayer(ItemView* weapon, bool on);
    // ApplyWeaponEnergyLayer for the standard weapon when it is in hand.
    void ReapplyWeaponEnergyLayer(bool on);
    void DeleteStandardWeapon();
    // Into the backpack, taken from its former owner; answers the owner's id. The same item twice is
    // refused (-1).
    int32_t AddItem(ItemView* item);
    bool RemoveFromBackpack(ItemView* item);
    // The item leaves the owner's hands or backpack (not deleted); false when another actor owns it.
    bool ReleaseItem(ItemView* item);
    // Released, a weapon replaced by the standard one, its picture out of its place.
    bool RemoveItem(ItemView* item);
    // The first item of that name, backpack first, leaves and is deleted; false when none is carried.
    bool RemoveItemByName(const char* name);
    // An item of that name came into or left the owner's hands: when the owner is the hero, the quests that
    // wait for items brought hear of it.
    void TellQuestsOfItem(const char* name) const;
    // Every carried item is deleted (the equipped ones without being unequipped).
    void DeleteBackpack();
    void DropEquippedItems();

    // ---- the weapon in hand ----
    // Its reach and damage; each but WeaponMeanDamage first equips the owner's standard weapon when none is
    // equipped. 0 without a weapon; RollWeaponDamage also 0 when the owner does not meet its requirements.
    float WeaponAttackRange();
    float WeaponAttackRangeMax();
    float WeaponBestAttackDist();
    float RollWeaponDamage();
    float WeaponMeanDamage() const;
    // The owner's energy pays for the weapon's use (always, without a weapon).
    bool HasEnergyForWeapon() const;

private:
    // Read by every update: first, after the shot timer that ends the fight part before it.
    ItemView* equippedWeapon = nullptr;
    ItemView* standardWeapon = nullptr;  // owned
    PointTrail* trail = nullptr;
    std::vector<std::unique_ptr<ItemGrip>> grips;  // sorted by item type
    std::vector<std::unique_ptr<AttachedItem>> attItems;
    std::vector<ItemView*> invItems;  // owned
    AttachedModel* weaponAttachment = nullptr;
    Vector3 blade1Pos, blade1Dir, blade0Pos, blade0Dir;
    uint32_t weaponAnimCode = 0;           // the equipped weapon's animation code (four characters)
    GameObject* selectedHiTech = nullptr;  // the hi-tech item the actor uses (the hero's choice)
    ActorOwner owner;

    // The value of the weapon in hand (the standard weapon equipped first when none is); 0 without one.
    float WeaponReach(float WeaponView::*value);
    bool StillListed(const ItemView* item) const;
    void PutWeaponInHand(ItemView* weapon);
    bool TakeWeaponFromHand(ItemView* weapon);
};
