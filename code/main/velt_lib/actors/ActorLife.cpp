// An actor's life, energy and characteristics: the maxima items raise, the low-life alarm, medical kits and
// batteries, item requirements and the swaps of characteristics, resistances and resurrection.

#include <algorithm>
#include <cmath>

#include "actors/Actor.h"
#include "actors/GameSettings.h"
#include "audio/SoundManager.h"
#include "foundation/AppState.h"
#include "item_types/ItemTypes.h"
#include "location/Location.h"

namespace {

const char* const kLifeAlarm = "data\\sounds\\gui\\alarm_life.wav";
constexpr float kLowLifeFraction = 0.25f;
constexpr float kAttackSpeedMin = 0.8f;
constexpr float kAttackSpeedMax = 1.2f;

}  // namespace

// ---- life and energy ----

void Actor::SetHp(float value) {
    const float previous = Vitals().Hp();
    const float life = std::clamp(value, 0.0f, std::max(actHpMax, 0.0f));
    Vitals().SetHp(life);
    auto* where = dynamic_cast<Location*>(location);
    if (!where || !IsHero()) return;
    if (life > 0 && life < kLowLifeFraction * actHpMax) {
        if (value >= previous) return;  // healing towards the line raises no alarm
        where->OnLowLife().Call(nullptr, nullptr);
        if (soundManager) {
            if (lifeAlarmChannel) soundManager->StopChannel(lifeAlarmChannel);
            lifeAlarmChannel = soundManager->PlaySample(kLifeAlarm, false, 10, 0);
        }
        return;
    }
    if (lifeAlarmChannel && soundManager) soundManager->StopChannel(lifeAlarmChannel);
    lifeAlarmChannel = 0;
}

void Actor::SetEnergy(float value) { energy = std::clamp(value, 0.0f, std::max(actEnergyMax, 0.0f)); }

void Actor::SetMaxHp(float value) {
    const float oldLife = Vitals().Hp();
    const float oldBase = Vitals().MaxHp();
    Vitals().SetMaxHp(value);
    RecalcHp();
    if (oldLife == oldBase) Vitals().SetHp(actHpMax);
}

void Actor::RecalcHp() {
    const float old = actHpMax;
    actHpMax = GetMaxHpBase(true) + itemBonus.life;
    if (old != 0) Vitals().SetHp(Vitals().Hp() * actHpMax / old);
}

void Actor::RecalcEnergy() {
    energyBase = GetMaxEnergyBase(false);
    const float old = actEnergyMax;
    actEnergyMax = GetMaxEnergyBase(true) + itemBonus.energy;
    if (old != 0) energy = energy * actEnergyMax / old;
}

void Actor::RecalcResists(int index) {
    const float bonus[3] = {itemBonus.resist1, itemBonus.resist2, itemBonus.resist3};
    for (int i = 0; i < 3; ++i)
        if (index < 0 || index == i) resist[i] = std::min(bonus[i], gameSettings.maxResist);
}

bool Actor::UseMedKit() {
    if ((state & kStateDead) || Vitals().Hp() + 0.1f > actHpMax) return false;
    std::vector<ItemView*> kits;
    if (CollectItems(kItemMedkit, 2, &kits, nullptr) == 0) return false;
    // One kit of the stack is used; the item goes only with its last one.
    ItemView* kit = kits.back();
    if (kit->quantity > 1) {
        kit->SetQuantity(kit->quantity - 1);
    } else {
        // Its picture goes with it, out of the place that showed it.
        RemoveFromBackpack(kit);
        delete kit;
    }
    SetHp(actHpMax);
    refreshPending = 1;
    return true;
}

bool Actor::UseBattery() {
    if ((state & kStateDead) || energy + 0.1f > actEnergyMax) return false;
    std::vector<ItemView*> batteries;
    if (CollectItems(kItemBattery, 2, &batteries, nullptr) == 0) return false;
    ItemView* battery = batteries.back();
    // Rounded to the nearest, half-way down.
    const int32_t perCharge = static_cast<int32_t>(std::ceil(batteryUnitsPerCharge - 0.5f));
    const int32_t units = std::min(perCharge, battery->quantity);
    if (units < 1 || batteryUnitsPerCharge <= 0) return false;
    battery->SetQuantity(battery->quantity - units);
    energy = std::min(actEnergyMax, energy + static_cast<float>(units) * actEnergyMax / batteryUnitsPerCharge);
    refreshPending = 1;
    return true;
}

void Actor::Resurrect() {
    if (!(state & kStateDead)) return;
    if (walker) walker->radius = walkerRadius;
    SetHp(actHpMax);
    SetEnergy(actEnergyMax);
    condition = conditionMax;
    GoIdle(0.2f, true, false, false);
    ApplyWeaponEnergyLayer(equippedWeapon, true);
}

// ---- characteristics ----

bool Actor::AddPoints(int index, int32_t n) {
    if (index < 0 || index > 3) return false;
    points[index] += n;
    refreshPending = 1;
    return true;
}

void Actor::ApplyItemBonus(const int32_t base[4], int32_t out[4], const ItemBonus& bonus) {
    std::copy(base, base + 4, out);
    const uint8_t mask = bonus.changeMask;
    if ((mask & 1) && (mask & 2))
        std::swap(out[kCharStrength], out[kCharDexterity]);
    else if ((mask & 1) && (mask & 4))
        std::swap(out[kCharStrength], out[kCharKnowledge]);
    else if ((mask & 2) && (mask & 4))
        std::swap(out[kCharDexterity], out[kCharKnowledge]);
    out[0] += bonus.strength;
    out[1] += bonus.dexterity;
    out[2] += bonus.knowledge;
    out[3] += bonus.endurance;
}

void Actor::ComputeCharacteristics() {
    ItemBonus trial;
    for (const auto& record : attItems)
        if (record->item && !record->item->unidentified) record->item->AddPropertyTo(trial);
    int32_t trialPoints[4];
    ApplyItemBonus(points, trialPoints, trial);
    itemBonus = ItemBonus();
    for (const auto& record : attItems)
        if (record->item && !record->item->unidentified && MeetsRequirement(record->item, trialPoints))
            record->item->AddPropertyTo(itemBonus);
}

void Actor::RecalcStats() {
    ApplyItemBonus(points, curPoints, itemBonus);
    RecalcHp();
    RecalcEnergy();
    RecalcResists(-1);
}

bool Actor::MeetsRequirement(const ItemView* item, const int32_t against[4]) const {
    if (!item || item->requireChar < 0 || item->requireChar > 3) return true;
    if (cheatSuperItems && item->pOwner && item->pOwner->IsHero()) return true;
    return against[item->requireChar] >= item->requireValue;
}

bool Actor::MeetsRequirements(const ItemView* item) const {
    if (!item || item->requireChar < 0 || item->requireChar > 3) return true;
    if (cheatSuperItems && IsHero()) return true;
    return curPoints[item->requireChar] >= item->requireValue;
}

void Actor::CheckEquipment() {
    ComputeCharacteristics();
    RecalcStats();
    std::vector<ItemView*> unmet;
    for (const auto& record : attItems)
        if (record->item && !MeetsRequirements(record->item)) unmet.push_back(record->item);
    if (!unmet.empty()) {
        for (ItemView* item : unmet) RemoveItem(item);
        for (ItemView* item : unmet) {
            item->Place(position.x, position.y, position.z);
            AddItem(item);
        }
        ComputeCharacteristics();
        RecalcStats();
    }
    recomputePending = 0;
    refreshPending = 1;
}

float Actor::ArmourFromItems() const {
    std::vector<ItemView*> pieces;
    CollectItems(kItemArmour, 1, &pieces, nullptr);
    float sum = 0;
    for (const ItemView* piece : pieces) sum += static_cast<float>(piece->ArmourPoints());
    return sum;
}

float Actor::AttackSpeedFromPoints() {
    const float mean = static_cast<float>(points[0] + points[1] + points[2] + points[3]) / 4;
    const float dexterity = static_cast<float>(curPoints[kCharDexterity]);
    const float v =
        mean != 0 ? std::clamp((mean + (dexterity - mean) * 0.35f) / mean, kAttackSpeedMin, kAttackSpeedMax) : 1.0f;
    attackSpeed = v;
    attackSpeedNorm = (v - kAttackSpeedMin) / (kAttackSpeedMax - kAttackSpeedMin);
    return v;
}

float Actor::GetExperienceValue() const {
    return ((WeaponMeanDamage() + damageFactor) * 2 + Vitals().MaxHp() * 0.2f) * 2.2f;
}
