#pragma once
// The hero: the actor the player leads. It gains experience from kills and rises in level, turns its four
// characteristics into life, energy, condition, fight skill and damage, regenerates condition and life by
// its activity, and puts picked-up items into the places of its inventory panel.

#include <cstdint>
#include <vector>

#include "actors/Actor.h"

class GuiPanelView;
class HiTechView;
class ItemPictureView;
class ItemPlaceView;
struct HeroRecord;

// The experience a level begins at: level 1 at 0, and with the default settings 2000 for level 2, 4400 for
// level 3, 7280 for level 4 (n is the level less one).
int32_t ExperienceForLevel(int32_t n);
// The level as a real number, from the closed formula; rounding may put an exact threshold just below it.
float LevelForExperience(int32_t experience);
// The highest level whose threshold the experience reaches, by whole numbers (what a restore uses).
int32_t LevelReachedBy(int32_t experience);
// An experience value in whole points: nothing for none or less, the largest int past what one holds.
int32_t WholeExperience(float worth);
// The starting characteristics of a level (pointsOnLevel1 plus a quarter of the points gained since).
void StartingCharacteristics(int32_t level, int32_t out[4]);

// The weapon a hero's fight skill and damage depend on.
enum class HeroWeapon { kNone, kThrow, kEnergy, kOther };
HeroWeapon HeroWeaponOf(const ItemView* weapon);
float ComputeMaxLife(const int32_t characteristics[4], int32_t level);
float ComputeMaxEnergy(const int32_t characteristics[4], int32_t level);
float ComputeFightSkill(const int32_t characteristics[4], int32_t level, HeroWeapon weapon);
float ComputeCondition(const int32_t characteristics[4], int32_t level);
float ComputeDamageFactor(const int32_t characteristics[4], HeroWeapon weapon);

class Hero : public Actor {
public:
    static constexpr uint32_t kLevelUpColour = 0xFFF5E0AA;
    static constexpr const char* kLevelUpSample = "data\\sounds\\gui\\waterphone.wav";

    Hero();
    ~Hero() override;
    const char* ClassName() const override { return "Hero"; }
    uint32_t KindBit() const override { return kKindHero; }

    bool LoadProperty(ParconCursor& cursor) override;
    void Unload() override;
    SceneObject* Clone() const override;

    // ---- experience and levels ----
    // The actor's life, with the characteristics panel's life line following it.
    void SetHp(float value);
    void AddExperience(int32_t points);
    void CheckLevelUp();

    // ---- characteristics ----
    float GetMaxHpBase(bool withItems) const override;
    float GetMaxEnergyBase(bool withItems) const override;
    float GetFightSkillBase(bool withItems) const;
    float GetConditionBase(bool withItems) const;
    float GetDamageFactor(bool withItems) const;
    void RecalcFightSkill();
    void RecalcCondition();
    void RecalcDamageFactor();
    void RecalcStats() override;
    void RecalcAfterLoad() override;
    // The armour of the worn items and the item bonus: the hero has none of his own.
    void RecalcArmour();
    float GetAttackDamage() override;
    // From the characteristics: 0.8 with dexterity far below the mean of the base points, 1.0 at it, 1.2
    // far above.
    float GetAttackSpeed() override { return Stats().AttackSpeedFromPoints(); }

    // ---- activity ----
    // A left click while striking keeps the blow's target for the next one; condition: running drains it,
    // rest restores it (and life when at ease or idle); then the actor's think.
    void Think() override;
    // After a blow: with the left button held, the hero strikes its target again (the continued attack).
    void AiReset() override;
    // Every running gadget stops with the hero's death, and its figures are recomputed.
    void Die() override;
    // Every running gadget stops when the hero leaves its location.
    void OnRemoved() override;
    // Something to say, or a dialog or quest to hear.
    bool CanTalk() const override;
    // One think's condition and life change over the frame time.
    void UpdateCondition(float frameTime);
    void OnKilled(Actor* victim) override;

    // ---- items ----
    // Into an inventory place (a preferred mirror first), else into "pMain" and the backpack.
    bool TakeItem(ItemView* item) override;
    GuiPanelView* InventoryPanel() const { return inventoryPanel; }
    GuiPanelView* CharacteristicsPanel() const { return characteristicsPanel; }
    // Takes the panel over (the hero deletes it); the earlier one is deleted.
    void SetInventoryPanel(GuiPanelView* panel);
    // The panels join the GUI manager (once), and leave it.
    void RegisterPanels() override;
    void UnregisterPanels() override;
    // "inv", "char" and "hiTech" (without case) name the inventory, characteristics and hi-tech panels.
    GuiPanelView* GetPanel(const char* name) const override;
    void ClosePanels() override;

    // ---- hi-tech (actors/HeroHiTech.cpp) ----
    // Lists the item whose gadget started (once) and tells it it runs.
    void AddRunningHiTech(HiTechView* item);
    // The item leaves the running list: its gadget stops without effects and it is told it no longer runs.
    // With null every listed item leaves. An item not listed changes nothing.
    void RemoveRunningHiTech(HiTechView* item);
    const std::vector<HiTechView*>& RunningHiTech() const { return runningHiTech; }
    // The item chosen for use; null when none.
    HiTechView* SelectedHiTech() const;
    // Deselects first; an item the hero does not own is taken first (false, nothing selected, when it
    // cannot be). With null only deselects.
    bool SelectHiTech(HiTechView* item);
    // Deselects the selected item when it is the one given, or with null whatever is selected.
    void DeselectHiTech(HiTechView* item);
    // Starts the item's gadget at the point or target after stopping the running gadgets its start excludes;
    // false when the gadget may not start.
    bool UseHiTech(HiTechView* item, const Vector3& point, bool overWalkArea, GameObject* target,
                   GameObject* targetItem);
    // The location's right click and the GUI: the selected item is used, or its busy gadget stopped (with
    // effects) when it stops on reuse.
    void UseSelectedHiTech(const Vector3& point, bool overWalkArea, GameObject* target);
    // Pays every running gadget's energy for the seconds and runs it one step; one the hero cannot pay, or
    // whose step ends it, stops (the first with the energy alarm).
    void PayRunningHiTech(float seconds);
    // The damage the running gadgets let through, in start order; none is asked once it is 0.
    float FilterDamageThroughHiTech(float amount, uint32_t energyTag);
    // The energy alarm, unless it still plays.
    void SoundEnergyAlarm();
    // The running gadgets are paid every frame while the hero lives, before the actor's update.
    void Update() override;
    float Damage(float amount, const Vector3* source, GameObject* attacker, uint32_t energyTag, float attackerSkill,
                 bool indirect) override;
    // The hero panels register their places as they are built: inventory places that hold hi-tech items,
    // and the quick slots of the hi-tech panel (slot i mirrors place i).
    void OnHiTechObjectCreated(ItemPlaceView* place, bool isInventoryPlace);
    // An item was put into, or left, an inventory place: its quick-slot picture follows into, or out of,
    // the slot of the same index; an item leaving also stops its gadget.
    void OnHiTechPlaced(ItemPlaceView* place, ItemPictureView* picture);
    void OnHiTechRemoved(ItemPlaceView* place, ItemPictureView* picture);
    const std::vector<ItemPlaceView*>& HiTechPlaces() const { return hiTechPlaces; }
    const std::vector<ItemPlaceView*>& HiTechSlots() const { return hiTechSlots; }

    // ---- saved game (D_HER) ----
    StateRecord* NewStateRecord() const override;
    void SaveState(StateRecord& record) const override;
    void RestoreState(const StateRecord& record) override;

    int32_t level = 1;
    int32_t experience = 0;
    int32_t levelStart = 0;
    int32_t nextLevel = 0;
    int32_t freePoints = 0;
    // The level-ups announced since the hero was made (each one's message is also on the HUD).
    int32_t levelUpsShown = 0;

protected:
    // The energy line follows; energy that fell low for a running gadget sounds the energy alarm.
    void OnEnergySet(float before) override;
    // The damage figure follows the weapon in hand.
    void OnWeaponChanged() override;
    // A hi-tech item's gadget runs on: taking the item out of its place stops it (OnHiTechRemoved); it is
    // deselected.
    void OnDetachingItem(ItemView* item) override;
    // The armour follows what is still worn at once, and the panel's armour line with it.
    void OnItemDetached(ItemView* item) override;

private:
    void DeletePanels();
    const int32_t* PointsFor(bool withItems) const { return Stats().PointsOf(withItems); }
    HeroWeapon CurrentWeapon() const;

    GuiPanelView* inventoryPanel = nullptr;
    GuiPanelView* characteristicsPanel = nullptr;
    GuiPanelView* hiTechPanel = nullptr;
    // The new panel's places that hold hi-tech items (inventory) or quick slots, in the panel's order; those
    // of the panel it replaced are forgotten.
    void RegisterHiTechPlaces(GuiPanelView* panel, bool inventory);
    void SaveHiTech(HeroRecord& record) const;
    void RestoreHiTech(const HeroRecord& record);

    std::vector<HiTechView*> runningHiTech;    // in start order; the items are not owned
    std::vector<ItemPlaceView*> hiTechPlaces;  // the panels' places, not owned
    std::vector<ItemPlaceView*> hiTechSlots;
};
