#pragma once
// What an actor carries: the grips that hold each item type, the equipped items with the model
// attachments made for them, the backpack, the weapon in hand and the standard one, the blade points the
// weapon trail follows, and the hi-tech item in use.

#include <cstdint>
#include <memory>
#include <vector>

#include "actors/ItemGrip.h"
#include "base/Math3D.h"

class GameObject;
class ItemView;
class PointTrail;
struct AttachedModel;

// One equipped item and the model attachments made for it.
struct AttachedItem {
    ItemView* item = nullptr;
    std::vector<AttachedModel*> attachments;
};

struct ActorEquipment {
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
    // The batteries in the backpack: their count, a change of the first stack's quantity (answered as made:
    // a stack never goes below 0), or a new quantity for it.
    int32_t CountBatteries() const;
    int32_t AddBatteries(int32_t delta);
    void SetBatteries(int32_t n);
    // The armour points of the equipped armour.
    float ArmourFromItems() const;
};
