#pragma once
// An actor's fight values: its life and energy maxima, damage, attack speed, armour, resistances,
// condition, its four characteristics with the item bonus, and the factors the fight rules apply; and what
// works on them: the maxima items raise, medical kits and batteries, item requirements and the swaps of
// characteristics. The actor owns it and keeps the derived values up to date (RecalcStats).

#include <cstdint>

#include "actors/ActorOwner.h"
#include "actors/ItemView.h"

struct ActorStats {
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

    // The link to the owning actor, for the behaviour below (not with a part made alone).
    ActorOwner owner;

    // One base characteristic; 0 for an index outside 0..3.
    int32_t Points(int index) const { return index >= 0 && index < 4 ? points[index] : 0; }
    // The characteristics with the bonus's swaps (by its change bits) and additions.
    static void ApplyItemBonus(const int32_t base[4], int32_t out[4], const ItemBonus& bonus);

    // ---- the owning actor's life, energy and characteristics ----
    // Life held between 0 and the maximum; the hero's fall below a quarter of it (not by healing) sounds the
    // low-life alarm and calls the location's handler, and rising above it stops the alarm.
    void SetHp(float value);
    // Energy held between 0 and the maximum; the owner hears of the change.
    void SetEnergy(float value);
    // The maxima after items, keeping life and energy at the same fraction of them.
    void RecalcHp();
    void RecalcEnergy();
    // One resistance (0..2) or all (below 0): the items' bonus, capped by the game's maxResist.
    void RecalcResists(int index);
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
};
