#pragma once
// The hero: the actor the player leads. It gains experience from kills and rises in level, turns its four
// characteristics into life, energy, condition, fight skill and damage, regenerates condition and life by
// its activity, and puts picked-up items into the places of its inventory panel.

#include <cstdint>
#include <vector>

#include "actors/Actor.h"

class GuiPanelView;
class HiTechView;

// The experience a level begins at: level 1 at 0, and with the default settings 2000 for level 2, 4400 for
// level 3, 7280 for level 4 (n is the level less one).
int32_t ExperienceForLevel(int32_t n);
// The level as a real number, from the closed formula; rounding may put an exact threshold just below it.
float LevelForExperience(int32_t experience);
// The highest level whose threshold the experience reaches, by whole numbers (what a restore uses).
int32_t LevelReachedBy(int32_t experience);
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
    void EquipWeapon(ItemView* weapon) override;
    bool UnequipWeapon(ItemView* weapon) override;
    float GetAttackDamage() override;

    // ---- activity ----
    // Condition: running drains it, rest restores it (and life when at ease or idle); then the actor's think.
    void Think() override;
    // One think's condition and life change over the frame time.
    void UpdateCondition(float frameTime);
    void OnKilled(Actor* victim) override;

    // ---- items ----
    // Into an inventory place (a preferred mirror first), else into "pMain" and the backpack.
    bool TakeItem(ItemView* item) override;
    GuiPanelView* InventoryPanel() const { return inventoryPanel; }
    // Takes the panel over (the hero deletes it); the earlier one is deleted.
    void SetInventoryPanel(GuiPanelView* panel);
    // The panels registered with the GUI.
    void OnLocationStart() override;

    // ---- hi-tech (actors/HeroHiTech.cpp) ----
    // Lists the item whose gadget started (once) and tells it it runs.
    void AddRunningHiTech(HiTechView* item);
    // The item leaves the running list: its gadget stops without effects and it is told it no longer runs.
    // With null every listed item leaves. An item not listed changes nothing.
    void RemoveRunningHiTech(HiTechView* item);
    const std::vector<HiTechView*>& RunningHiTech() const { return runningHiTech; }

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

private:
    void DeletePanels();
    const int32_t* PointsFor(bool withItems) const { return withItems ? curPoints : points; }
    HeroWeapon CurrentWeapon() const;

    GuiPanelView* inventoryPanel = nullptr;
    GuiPanelView* characteristicsPanel = nullptr;
    GuiPanelView* hiTechPanel = nullptr;
    std::vector<HiTechView*> runningHiTech;  // in start order; the items are not owned
};
