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
    const float life = std::clamp(value, 0.0f, std::max(Stats().actHpMax, 0.0f));
    Vitals().SetHp(life);
    auto* where = Where();
    if (!where || !IsHero()) return;
    if (life > 0 && life < kLowLifeFraction * Stats().actHpMax) {
        if (value >= previous) return;  // healing towards the line raises no alarm
        where->OnLowLife().Call(nullptr, nullptr);
        if (soundManager) {
            if (Stats().lifeAlarmChannel) soundManager->StopChannel(Stats().lifeAlarmChannel);
            Stats().lifeAlarmChannel = soundManager->PlaySample(kLifeAlarm, false, 10, 0);
        }
        return;
    }
    if (Stats().lifeAlarmChannel && soundManager) soundManager->StopChannel(Stats().lifeAlarmChannel);
    Stats().lifeAlarmChannel = 0;
}

void Actor::SetEnergy(float value) { Stats().energy = std::clamp(value, 0.0f, std::max(Stats().actEnergyMax, 0.0f)); }

void Actor::SetMaxHp(float value) {
    const float oldLife = Vitals().Hp();
    const float oldBase = Vitals().MaxHp();
    Vitals().SetMaxHp(value);
    RecalcHp();
    if (oldLife == oldBase) Vitals().SetHp(Stats().actHpMax);
}

void Actor::RecalcHp() {
    const float old = Stats().actHpMax;
    Stats().actHpMax = GetMaxHpBase(true) + Stats().itemBonus.life;
    if (old != 0) Vitals().SetHp(Vitals().Hp() * Stats().actHpMax / old);
}

void Actor::RecalcEnergy() {
    Stats().energyBase = GetMaxEnergyBase(false);
    const float old = Stats().actEnergyMax;
    Stats().actEnergyMax = GetMaxEnergyBase(true) + Stats().itemBonus.energy;
    if (old != 0) Stats().energy = Stats().energy * Stats().actEnergyMax / old;
}

void Actor::RecalcResists(int index) {
    const float bonus[3] = {Stats().itemBonus.resist1, Stats().itemBonus.resist2, Stats().itemBonus.resist3};
    for (int i = 0; i < 3; ++i)
        if (index < 0 || index == i) Stats().resist[i] = std::min(bonus[i], gameSettings.maxResist);
}

bool Actor::UseMedKit() {
    if ((state & kStateDead) || Vitals().Hp() + 0.1f > Stats().actHpMax) return false;
    std::vector<ItemView*> kits;
    if (Equipment().CollectItems(kItemMedkit, 2, &kits, nullptr) == 0) return false;
    // One kit of the stack is used; the item goes only with its last one.
    ItemView* kit = kits.back();
    if (kit->quantity > 1) {
        kit->SetQuantity(kit->quantity - 1);
    } else {
        // Its picture goes with it, out of the place that showed it.
        RemoveFromBackpack(kit);
        delete kit;
    }
    SetHp(Stats().actHpMax);
    refreshPending = 1;
    return true;
}

bool Actor::UseBattery() {
    if ((state & kStateDead) || Stats().energy + 0.1f > Stats().actEnergyMax) return false;
    std::vector<ItemView*> batteries;
    if (Equipment().CollectItems(kItemBattery, 2, &batteries, nullptr) == 0) return false;
    ItemView* battery = batteries.back();
    // Rounded to the nearest, half-way down.
    const int32_t perCharge = static_cast<int32_t>(std::ceil(Stats().batteryUnitsPerCharge - 0.5f));
    const int32_t units = std::min(perCharge, battery->quantity);
    if (units < 1 || Stats().batteryUnitsPerCharge <= 0) return false;
    battery->SetQuantity(battery->quantity - units);
    Stats().energy = std::min(Stats().actEnergyMax, Stats().energy + static_cast<float>(units) * Stats().actEnergyMax /
                                                                         Stats().batteryUnitsPerCharge);
    refreshPending = 1;
    return true;
}

void Actor::Resurrect() {
    if (!(state & kStateDead)) return;
    if (walker) walker->radius = walkerRadius;
    SetHp(Stats().actHpMax);
    SetEnergy(Stats().actEnergyMax);
    Stats().condition = Stats().conditionMax;
    GoIdle(0.2f, true, false, false);
    ApplyWeaponEnergyLayer(Equipment().equippedWeapon, true);
}

// ---- characteristics ----

bool Actor::AddPoints(int index, int32_t n) {
    if (index < 0 || index > 3) return false;
    Stats().points[index] += n;
    refreshPending = 1;
    return true;
}

void Actor::ComputeCharacteristics() {
    ItemBonus trial;
    for (const auto& record : Equipment().attItems)
        if (record->item && !record->item->unidentified) record->item->AddPropertyTo(trial);
    int32_t trialPoints[4];
    ActorStats::ApplyItemBonus(Stats().points, trialPoints, trial);
    Stats().itemBonus = ItemBonus();
    for (const auto& record : Equipment().attItems)
        if (record->item && !record->item->unidentified && MeetsRequirement(record->item, trialPoints))
            record->item->AddPropertyTo(Stats().itemBonus);
}

void Actor::RecalcStats() {
    ActorStats::ApplyItemBonus(Stats().points, Stats().curPoints, Stats().itemBonus);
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
    return Stats().curPoints[item->requireChar] >= item->requireValue;
}

void Actor::CheckEquipment() {
    ComputeCharacteristics();
    RecalcStats();
    std::vector<ItemView*> unmet;
    for (const auto& record : Equipment().attItems)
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

float Actor::AttackSpeedFromPoints() {
    const float mean =
        static_cast<float>(Stats().points[0] + Stats().points[1] + Stats().points[2] + Stats().points[3]) / 4;
    const float dexterity = static_cast<float>(Stats().curPoints[kCharDexterity]);
    const float v =
        mean != 0 ? std::clamp((mean + (dexterity - mean) * 0.35f) / mean, kAttackSpeedMin, kAttackSpeedMax) : 1.0f;
    Stats().attackSpeed = v;
    Stats().attackSpeedNorm = (v - kAttackSpeedMin) / (kAttackSpeedMax - kAttackSpeedMin);
    return v;
}

float Actor::GetExperienceValue() const {
    return ((WeaponMeanDamage() + Stats().damageFactor) * 2 + Vitals().MaxHp() * 0.2f) * 2.2f;
}
