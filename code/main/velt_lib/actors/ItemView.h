#pragma once
// An item as the actors see it: what they read and write of the items they carry, equip, fire and trade,
// and what they call on them. The items library builds on the actors, so Item derives from ItemView and
// Weapon also from WeaponView; actors never include the items.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "item_types/ItemTypes.h"
#include "models/ModelInstance.h"
#include "objects/Object3D.h"

class Actor;
class HiTechView;
class ItemPictureView;
class WeaponView;
struct ItemStateData;

// What the equipped items add to their wearer.
struct ItemBonus {
    int32_t strength = 0, dexterity = 0, knowledge = 0, endurance = 0;
    float life = 0;
    float energy = 0;
    float resist1 = 0, resist2 = 0, resist3 = 0;
    float fight = 0;
    float damage = 0;
    float armour = 0;
    float fightFactor = 0;   // the items' addFightFactor summed
    uint8_t changeMask = 0;  // the items' change bits combined by exclusive or
};

// A model carried on the item ("subModel"); the record owns its instance.
struct SubModelRecord {
    std::string name;
    std::string file;  // the model file, for copies
    std::unique_ptr<ModelInstance> model;
    uint8_t visible = 1;
};

class ItemView : public Object3D {
public:
    static uint32_t NextItemSerial();

    // Sets the count; a picture in a multi-place with a label shows it.
    void SetQuantity(int32_t n);
    // Adds the item's fight factor, change bits and property to the bonus.
    void AddPropertyTo(ItemBonus& bonus) const;
    // Drops the item near the position (height, rings of free spots searched, a point to throw toward or
    // null); an item without an id joins the current location's objects.
    virtual bool Drop(const Vector3& position, float height, int rings, const Vector3* towardPoint) = 0;
    // Forgets the picture when it is this item's (or when picture is null): the GUI calls it as it destroys it.
    virtual void ForgetGuiObject(ItemPictureView* picture);
    // The armour points an equipped item adds; 0 for all but armour.
    virtual int32_t ArmourPoints() const { return 0; }
    // The lines of the item's hint: its durability and its property in the language's words; empty when it
    // has none (or the language lacks the words).
    virtual std::string DurabilityText() const { return {}; }
    virtual std::string PropertyText() const { return {}; }
    // A special property (one of the fourteen) that colours its name.
    bool HasSpecialProperty() const { return propertyKind >= 0 && propertyKind < kPropCount; }
    virtual WeaponView* AsWeapon() { return nullptr; }
    virtual HiTechView* AsHiTech() { return nullptr; }
    // The values a saved game keeps of the item beyond its definition file, and applying them again.
    virtual void SaveItemData(ItemStateData& data) const { (void)data; }
    virtual void LoadItemData(const ItemStateData& data) { (void)data; }

    // A number no other item of this run has: what a window that keeps no pointer to the item finds it again by.
    uint32_t Serial() const { return serial; }
    // The actor carrying the item, and the holder's id while an actor holds the item; none otherwise (an
    // actor outside the object list gives its own -1).
    Actor* Owner() const { return pOwner; }
    void SetOwner(Actor* actor) { pOwner = actor; }
    GameObjectId OwnerId() const { return ownerId; }
    void SetOwnerId(GameObjectId holder) { ownerId = holder; }
    // Held by an actor of the object list.
    bool HeldInList() const { return ownerId.Value() > 0; }
    uint32_t ItemType() const { return itemType; }
    void SetItemType(uint32_t type) { itemType = type; }
    // The wielder's animation code: four characters packed little-endian.
    uint32_t AnimCode() const { return animCode; }
    void SetAnimCode(uint32_t code) { animCode = code; }
    int32_t Quantity() const { return quantity; }
    // Sets the count alone, the picture left as it is (loading, rolling, copying, a test's setup).
    void StoreQuantity(int32_t n) { quantity = n; }
    std::vector<SubModelRecord>& SubModels() { return subModels; }
    const std::vector<SubModelRecord>& SubModels() const { return subModels; }
    // Kept in a saved game (a standard weapon is not).
    uint8_t Saved() const { return save; }
    void SetSaved(uint8_t on) { save = on; }
    // A maximum of 0: the item does not wear.
    float MaxDurability() const { return maxDurability; }
    void SetMaxDurability(float value) { maxDurability = value; }
    float Durability() const { return durability; }
    void SetDurability(float value) { durability = value; }
    // Takes the amount off the durability (a blow, a hit taken); it may fall below 0.
    void Wear(float amount) { durability -= amount; }
    // The characteristic the item requires and how much of it.
    int32_t RequireChar() const { return requireChar; }
    void SetRequireChar(int32_t characteristic) { requireChar = characteristic; }
    int32_t RequireValue() const { return requireValue; }
    void SetRequireValue(int32_t value) { requireValue = value; }
    // The property (kPropNone: none) and its amount.
    int32_t PropertyKind() const { return propertyKind; }
    void SetPropertyKind(int32_t property) { propertyKind = property; }
    float PropertyValue() const { return propertyValue; }
    void SetPropertyValue(float value) { propertyValue = value; }
    float AddedFightFactor() const { return addFightFactor; }
    void SetAddedFightFactor(float factor) { addFightFactor = factor; }
    // 1 strength, 2 dexterity, 4 knowledge.
    uint8_t ChangeMask() const { return changeMask; }
    void SetChangeMask(uint8_t mask) { changeMask = mask; }
    uint8_t Unidentified() const { return unidentified; }
    // Sets the flag alone, the price and the wearer left as they are.
    void StoreUnidentified(uint8_t flag) { unidentified = flag; }
    // The item's picture in the GUI (owned by the item); null when it has none.
    ItemPictureView* Picture() const { return pGuiObject; }
    void SetPicture(ItemPictureView* picture) { pGuiObject = picture; }

private:
    const uint32_t serial = NextItemSerial();
    Actor* pOwner = nullptr;
    GameObjectId ownerId;
    uint32_t itemType = 0x10000;
    uint32_t animCode = 0;  // four characters packed little-endian
    int32_t quantity = 1;
    std::vector<SubModelRecord> subModels;
    uint8_t save = 1;
    float maxDurability = 0;  // 0: the item does not wear
    float durability = 0;
    int32_t requireChar = kCharNone;
    int32_t requireValue = 0;
    int32_t propertyKind = kPropNone;
    float propertyValue = 0;
    float addFightFactor = 0;
    uint8_t changeMask = 0;  // 1 strength, 2 dexterity, 4 knowledge
    uint8_t unidentified = 0;
    ItemPictureView* pGuiObject = nullptr;  // owned
};

// The fields the actors' fight code reads of a weapon; a second base of Weapon.
class WeaponView {
public:
    virtual ~WeaponView() = default;
    // Switches to the missile of the energy type; false (nothing changed) for a tag that is none of en1..en3.
    virtual bool SetEnergyType(uint32_t tag) = 0;

    float attackRange = 0, attackRangeMax = 0, bestAttackDist = 0;
    float speedFactor = 1.0f;
    float speedRange[2] = {0, 0};  // a max of 0: the wielder's own attack speed
    float damageMin = 0, damageMax = 0;
    uint8_t ranged = 0;
    float requireEnergy = 0;  // per shot
    GameObject* missile =
        nullptr;  // the missile fired now (one of the three below, or the default); null: close combat
    GameObject* missileEn1 = nullptr;
    GameObject* missileEn2 = nullptr;
    GameObject* missileEn3 = nullptr;
    ModelBone pBlade0 = nullptr, pBlade1 = nullptr, pFireBone = nullptr;
    int32_t roundOfShots = 0;
    float shotInterval = 0;
    float shotSkillFactor = 0;
    uint32_t energyType = 0;
};

// A hi-tech item as its carrier sees it: the gadget it carries is started at a point of the location (or at a
// target object), stepped and paid for with energy every frame while it runs, filters the damage the carrier
// takes, and stops. A second base of HiTech; the hero reaches hi-tech items only through it.
//
// The start arguments: the use point (the mouse's pick point on the terrain; 0, 0, 0 from the GUI), whether
// the pointer lay over the walkable area (never from the GUI), the object under the pointer and a target
// item (neither caller passes one), each may be null.
class HiTechView {
public:
    virtual ~HiTechView() = default;
    virtual ItemView& AsItem() = 0;

    // The item has a gadget and a live carrier that meets its requirements, and the gadget may start now.
    virtual bool CanStartGadget(const Vector3& point, bool overWalkArea, GameObject* target,
                                GameObject* targetItem) = 0;
    // Starts the gadget and takes a charge (a hero carrier lists the item as running); false when there is no
    // gadget, no carrier, the carrier may not use the item, no charge is left or the gadget refuses.
    virtual bool StartGadget(const Vector3& point, bool overWalkArea, GameObject* target, GameObject* targetItem) = 0;
    // Stops the gadget; with effects its stop effects play and a hero carrier drops the item from its running
    // list. An idle gadget stays as it is.
    virtual void StopGadget(bool withEffects) = 0;
    // One step of the gadget's states; false once it is idle or ending (the carrier then stops it).
    virtual bool RunGadget(float seconds) = 0;
    // The energy the running gadget costs over the seconds.
    virtual float EnergyCost(float seconds) const = 0;
    // Whether the carrier should be warned that its energy runs low for this gadget.
    virtual bool IsEnergyLow(float energy, float maxEnergy) const = 0;
    // The damage of the amount and energy tag that gets through the gadget (a shield takes some); 0 without
    // gadget.
    virtual float FilterDamage(float amount, uint32_t energyTag) = 0;

    // The carrier selected or deselected the item; the item joined or left the carrier's running list (the
    // quick slot shows it running).
    virtual void OnSelected() = 0;
    virtual void OnDeselected() = 0;
    virtual void OnRunStart() = 0;
    virtual void OnRunStop() = 0;

    virtual bool HasGadget() const = 0;
    // The gadget's type bit (0 without gadget) and the type bits of the gadgets its start stops.
    virtual uint32_t GadgetType() const = 0;
    virtual uint32_t GadgetStopOnStart() const = 0;
    // The gadget does nothing now (false without gadget).
    virtual bool IsGadgetIdle() const = 0;
    // Using the item while its gadget is busy stops the gadget rather than starting it anew.
    virtual bool GadgetStopsOnReuse() const = 0;
    // A restored game's running gadget goes straight on running, without start effects.
    virtual void ResumeRunning() = 0;
    // The picture of the hero's quick slot (owned by the item); null when the item has none.
    virtual ItemPictureView* QuickSlotPicture() const = 0;
};
