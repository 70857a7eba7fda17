#pragma once
// An actor's fight values: its life and energy maxima, damage, attack speed, armour, resistances,
// condition, its four characteristics with the item bonus, and the factors the fight rules apply; and what
// works on them: the maxima items raise, medical kits and batteries, item requirements and the swaps of
// characteristics. The actor owns it and keeps the derived values up to date (RecalcStats).

#include <cstdint>

#include "actors/ActorOwner.h"
#include "actors/ItemView.h"

struct ActorRecord;

class ActorStats {
public:
    // ---- the values ----
    // Life and energy with the items' bonus; energy now and the base the maximum starts from.
    float ActHpMax() const { return actHpMax; }
    float ActEnergyMax() const { return actEnergyMax; }
    float Energy() const { return energy; }
    float EnergyBase() const { return energyBase; }
    // The energy units one battery charge holds.
    float BatteryUnitsPerCharge() const { return batteryUnitsPerCharge; }
    // The bare hands' damage range (the definition's "damage").
    float DamageMin() const { return damageMin; }
    float DamageMax() const { return damageMax; }
    float AttackSpeed() const { return attackSpeed; }
    // The attack speed's place in its range (0 .. 1), as the hero's characteristics last set it.
    float AttackSpeedNorm() const { return attackSpeedNorm; }
    float Armour() const { return armour; }
    float FightSkill() const { return fightSkill; }
    // One resistance (0..2, in percent); 0 for another index.
    float Resist(int index) const { return index >= 0 && index < 3 ? resist[index] : 0.0f; }
    // The stamina a run spends, its maximum, and the share of the maximum it recovers each second.
    float Condition() const { return condition; }
    float ConditionMax() const { return conditionMax; }
    float ConditionRecovery() const { return conditionRecovery; }
    float RunCost() const { return runCost; }
    // The condition against its maximum; 0 without a maximum.
    float ConditionRatio() const { return conditionMax > 0 ? condition / conditionMax : 0; }
    // Worn out: no run until the condition recovers.
    bool Exhausted() const { return exhausted != 0; }
    float DamageFactor() const { return damageFactor; }
    float DamageBonus() const { return damageBonus; }
    // The chance (percent) that a hit makes the actor react.
    int32_t HitProbability() const { return hitProbability; }
    bool IsBoss() const { return boss != 0; }
    bool ResistsHiTech() const { return resistHiTech != 0; }
    // One base characteristic, or one with the item bonus; 0 for an index outside 0..3.
    int32_t Points(int index) const { return index >= 0 && index < 4 ? points[index] : 0; }
    int32_t CurPoints(int index) const { return index >= 0 && index < 4 ? curPoints[index] : 0; }
    // All four, with the item bonus or without.
    const int32_t* PointsOf(bool withItems) const { return withItems ? curPoints : points; }
    // The bonus of the equipped items whose requirements are met.
    const ItemBonus& Bonus() const { return itemBonus; }
    // The sound channels of the low-life and low-energy alarms (0: none sounding).
    int32_t LifeAlarmChannel() const { return lifeAlarmChannel; }
    int32_t EnergyAlarmChannel() const { return energyAlarmChannel; }

    // The characteristics with the bonus's swaps (by its change bits) and additions.
    static void ApplyItemBonus(const int32_t base[4], int32_t out[4], const ItemBonus& bonus);

    // ---- values set outright: the definition, a copy of a prototype, the enemies' scaling, the hero's rules ----
    // The definition's energy: the base and the energy now.
    void SetBaseEnergy(float value) { energy = energyBase = value; }
    void SetDamageRange(float minimum, float maximum) {
        damageMin = minimum;
        damageMax = maximum;
    }
    void SetAttackSpeed(float value) { attackSpeed = value; }
    void SetArmour(float value) { armour = value; }
    // The armour the items and their bonus make, as the characteristics show it.
    void SetArmourFromItems(float value) { armour = armourShown = value; }
    void SetFightSkill(float value) { fightSkill = value; }
    void ScaleFightSkill(float factor) { fightSkill *= factor; }
    // False (nothing changed) for an index outside 0..2.
    bool SetResist(int index, float value);
    // One base characteristic or one with the bonus; false (nothing changed) for an index outside 0..3.
    bool SetPoints(int index, int32_t value);
    bool SetCurPoints(int index, int32_t value);
    // Both sets of characteristics start from these four.
    void ResetPoints(const int32_t start[4]);
    void SetHitProbability(int32_t percent) { hitProbability = percent; }
    void SetBoss(bool on) { boss = on; }
    void SetResistsHiTech(bool on) { resistHiTech = on; }
    void SetDamageFactor(float value) { damageFactor = value; }
    void SetDamageBonus(float value) { damageBonus = value; }
    // Values as they stand until the next recalculation (a test's or a tool's state): the maxima, and
    // energy neither held within them nor told to the owner.
    void SetActHpMax(float value) { actHpMax = value; }
    void SetActEnergyMax(float value) { actEnergyMax = value; }
    void SetEnergyAsIs(float value) { energy = value; }
    void SetCondition(float value) { condition = value; }
    void SetConditionMax(float value) { conditionMax = value; }
    void SetItemBonus(const ItemBonus& bonus) { itemBonus = bonus; }
    void ClearItemBonus() { itemBonus = ItemBonus(); }
    // What a copy takes over from its prototype: damage, attack speed, armour, fight skill, resistances, boss,
    // hi-tech resistance, hit probability, condition recovery and run cost.
    void CopyDefinition(const ActorStats& other);

    // The values a saved game keeps, into its record and back (life and energy are set again once the items
    // are back).
    void SaveState(ActorRecord& record) const;
    void RestoreState(const ActorRecord& record);

    // ---- condition ----
    // Full, as after a rest or a heal; Rest also ends the exhaustion.
    void FillCondition() { condition = conditionMax; }
    void Rest() {
        condition = conditionMax;
        exhausted = 0;
    }
    // Not below that share of the maximum.
    void KeepConditionAbove(float share) {
        if (condition < share * conditionMax) condition = share * conditionMax;
    }
    // A run's spending, down to 0 at most.
    void Tire(float amount);
    // The recovery over the frame at the given pace, up to the maximum.
    void RecoverCondition(float frameTime, float pace);
    // The maximum the characteristics give, keeping the condition at the same share of it (within 0 and it).
    void ScaleConditionMax(float maximum);
    // Exhausted at a tenth of the maximum or below (or without one); true when that changed.
    bool UpdateExhausted();

    // The link to the owning actor, for the behaviour below (not with a part made alone).
    void Bind(Actor* actor) { owner.Bind(actor); }

    // ---- the owning actor's life, energy and characteristics ----
    // Life held between 0 and the maximum; the hero's fall below a quarter of it (not by healing) sounds the
    // low-life alarm and calls the location's handler, and rising above it stops the alarm.
    void SetHp(float value);
    // Energy held between 0 and the maximum; the owner hears of the change.
    void SetEnergy(float value);
    // SetEnergy less or more the amount.
    void SpendEnergy(float amount) { SetEnergy(energy - amount); }
    void GainEnergy(float amount) { SetEnergy(energy + amount); }
    // Energy at its maximum, the owner not told (a freshly loaded actor).
    void RefillEnergy() { energy = actEnergyMax; }
    // The maxima after items, keeping life and energy at the same fraction of them.
    void RecalcHp();
    void RecalcEnergy();
    // One resistance (0..2) or all (below 0): the items' bonus, capped by the game's maxResist.
    void RecalcResists(int index);
    // The characteristics with the item bonus, from the base ones.
    void RecalcCurPoints() { ApplyItemBonus(points, curPoints, itemBonus); }
    // One medical kit of the backpack fills life; one battery charge refills energy. False (nothing used)
    // for a dead actor, one already full or one without any.
    bool UseMedKit();
    bool UseBattery();
    // False (nothing changed) for an index outside 0..3.
    bool AddPoints(int index, int32_t n);
    // The item bonus of the equipped, identified items whose requirements the bonus itself lets them meet.
    void ComputeCharacteristics();
    bool MeetsRequirement(const ItemView* item, const int32_t against[4]) const;
    bool MeetsRequirements(const ItemView* item) const;
    // Items whose requirements are no longer met go back to the backpack.
    void CheckEquipment();
    // The attack speed from the mean of the base characteristics and the current dexterity (0.8 .. 1.2),
    // stored with its place in that range.
    float AttackSpeedFromPoints();
    // The low-energy alarm sounds: started again, or (restart false) left alone while it still plays.
    void SoundEnergyAlarm(bool restart);

private:
    uint8_t exhausted = 0;
    uint8_t boss = 0;
    uint8_t resistHiTech = 0;
    float actHpMax = 100;
    float energy = 100;
    float energyBase = 100;
    float actEnergyMax = 0;
    float batteryUnitsPerCharge = 100;
    float damageMin = 1, damageMax = 1;
    float attackSpeed = 1.0f;
    float attackSpeedNorm = 0.5f;
    float armour = 0;
    float armourShown = 0;
    float fightSkill = 0;
    float resist[3] = {0, 0, 0};
    float condition = 100;
    float conditionMax = 100;
    float conditionRecovery = 0.075f;
    float runCost = 5.0f;
    float damageFactor = 0;
    float damageBonus = 0;
    int32_t hitProbability = 0;
    int32_t points[4] = {0, 0, 0, 0};
    int32_t curPoints[4] = {0, 0, 0, 0};
    int32_t lifeAlarmChannel = 0;
    int32_t energyAlarmChannel = 0;
    ItemBonus itemBonus;
    ActorOwner owner;
};
