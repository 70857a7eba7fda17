/*
 * Turns an actor's base characteristics and equipped items into its fight values, and spends or
 * restores its life, energy and condition. Attached items are summed into itemBonus first; the
 * recalculations of life, energy, resistances and characteristics then read that bonus, so it has
 * to be current before they run. Requirement checks for equipment in turn read curPoints, which
 * depend on the same bonus. Life itself is held by the owning actor's Vitals, while energy and
 * condition live here. The methods that reach through the owner need Bind to have been called
 * first.
 */
#include "actors/ActorStats.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "actors/Actor.h"
#include "actors/ActorState.h"
#include "actors/GameSettings.h"
#include "audio/SoundManager.h"
#include "foundation/AppState.h"
#include "item_types/ItemTypes.h"
#include "location/Location.h"

// At most one swap happens: with all three low bits set, only strength and dexterity change
// places. Base 10, 20, 5, 8 with mask 3 and a strength bonus of 5 becomes 20, 10, 5, 8 and then
// 25, 10, 5, 8.
void ActorStats::ApplyItemBonus(const int32_t base[4], int32_t out[4], const ItemBonus& bonus) {
    std::copy(base, base + 4, out);
    const uint8_t mask = bonus.changeMask;
    if ((mask & 1) && (mask & 2))
        std::swap(out[kCharStrength], out[kCharDexterity]);
    else if ((mask & 1) && (mask & 4))
        std::swap(out[kCharStrength], out[kCharKnowledge]);
    else if ((mask & 2) && (mask & 4))
        std::swap(out[kCharDexterity], out[kCharKnowledge]);
    // Added after the swap, so a bonus lands on the characteristic it names and does not travel
    // with the swapped value.
    out[0] += bonus.strength;
    out[1] += bonus.dexterity;
    out[2] += bonus.knowledge;
    out[3] += bonus.endurance;
}

namespace {

const char* const kLifeAlarm = "data\\sounds\\gui\\alarm_life.wav";
const char* const kEnergyAlarm = "data\\sounds\\gui\\alarm_energy.wav";
constexpr float kLowLifeFraction = 0.25f;
// These bounds also define the scale of attackSpeedNorm, so changing one shifts the stored place
// of the same speed.
constexpr float kAttackSpeedMin = 0.8f;
constexpr float kAttackSpeedMax = 1.2f;

}  // namespace

// ---- values set outright ----

bool ActorStats::SetResist(int index, float value) {
    if (index < 0 || index > 2) return false;
    resist[index] = value;
    return true;
}

bool ActorStats::SetPoints(int index, int32_t value) {
    if (index < 0 || index > 3) return false;
    points[index] = value;
    return true;
}

bool ActorStats::SetCurPoints(int index, int32_t value) {
    if (index < 0 || index > 3) return false;
    curPoints[index] = value;
    return true;
}

void ActorStats::ResetPoints(const int32_t start[4]) {
    std::copy(start, start + 4, points);
    std::copy(start, start + 4, curPoints);
}

// Characteristics, maxima, item bonus and the current energy and condition stay the copy's own.
void ActorStats::CopyDefinition(const ActorStats& other) {
    damageMin = other.damageMin;
    damageMax = other.damageMax;
    attackSpeed = other.attackSpeed;
    armour = other.armour;
    fightSkill = other.fightSkill;
    std::copy(std::begin(other.resist), std::end(other.resist), resist);
    boss = other.boss;
    resistHiTech = other.resistHiTech;
    hitProbability = other.hitProbability;
    conditionRecovery = other.conditionRecovery;
    runCost = other.runCost;
}

// The item bonus, curPoints and the two maxima are left out because Actor::RestoreState works them
// out again from the restored items.
void ActorStats::SaveState(ActorRecord& record) const {
    std::copy(std::begin(points), std::end(points), record.points);
    record.energy = energy;
    record.energyBase = energyBase;
    record.fightSkill = fightSkill;
    record.condition = condition;
    record.conditionMax = conditionMax;
    record.runCost = runCost;
    record.exhausted = exhausted;
    record.damageFactor = damageFactor;
    record.damageBonus = damageBonus;
}

// Energy goes in unclamped, since the maximum does not include the items yet; Actor::RestoreState
// sets it again through SetEnergy once it does.
void ActorStats::RestoreState(const ActorRecord& record) {
    std::copy(std::begin(record.points), std::end(record.points), points);
    energy = record.energy;
    energyBase = record.energyBase;
    fightSkill = record.fightSkill;
    condition = record.condition;
    conditionMax = record.conditionMax;
    runCost = record.runCost;
    exhausted = record.exhausted;
    damageFactor = record.damageFactor;
    damageBonus = record.damageBonus;
}

// ---- condition ----

void ActorStats::Tire(float amount) { condition = std::max(0.0f, condition - amount); }

// Recovery is a share of the maximum, not a fixed amount: at a maximum of 100, a rate of 0.075 and
// pace 1, one second gives back 7.5.
void ActorStats::RecoverCondition(float frameTime, float pace) {
    condition = std::min(conditionMax, condition + conditionMax * conditionRecovery * frameTime * pace);
}

void ActorStats::ScaleConditionMax(float maximum) {
    const float old = conditionMax;
    // 50 of 100 becomes 100 when the maximum rises to 200. Without an old maximum there is no
    // share to keep, so the condition stays as it is.
    if (old > 0) condition = std::clamp(condition * maximum / old, 0.0f, maximum);
    conditionMax = maximum;
}

bool ActorStats::UpdateExhausted() {
    // The test for a maximum comes first to avoid dividing by zero. With a maximum of 100, a
    // condition of 10 is still exhausted.
    const uint8_t tired = conditionMax > 0 ? condition / conditionMax <= 0.1f : 1;
    if (tired == exhausted) return false;
    exhausted = tired;
    return true;
}

// ---- the owning actor's life, energy and characteristics ----

void ActorStats::SetHp(float value) {
    Actor& self = *owner;
    const float previous = self.Vitals().Hp();
    // The inner max keeps the upper bound from dropping below 0, which clamp requires.
    const float life = std::clamp(value, 0.0f, std::max(actHpMax, 0.0f));
    self.Vitals().SetHp(life);
    auto* where = self.Where();
    if (!where || !self.IsHero()) return;
    // Zero life is excluded, so a dead hero falls through to the code that silences the alarm.
    if (life > 0 && life < kLowLifeFraction * actHpMax) {
        if (value >= previous) return;  // healing towards the line raises no alarm
        where->OnLowLife().Call(nullptr, nullptr);
        if (soundManager) {
            // Another loss below the line restarts the sample instead of layering a second one
            // over it.
            if (lifeAlarmChannel) soundManager->StopChannel(lifeAlarmChannel);
            lifeAlarmChannel = soundManager->PlaySample(kLifeAlarm, false, 10, 0);
        }
        return;
    }
    if (lifeAlarmChannel && soundManager) soundManager->StopChannel(lifeAlarmChannel);
    lifeAlarmChannel = 0;
}

void ActorStats::SetEnergy(float value) {
    const float before = energy;
    energy = std::clamp(value, 0.0f, std::max(actEnergyMax, 0.0f));
    owner->OnEnergySet(before);
}

void ActorStats::RecalcHp() {
    Actor& self = *owner;
    self.Vitals().SetMaxHp(self.GetMaxHpBase(false));
    const float old = actHpMax;
    actHpMax = self.GetMaxHpBase(true) + itemBonus.life;
    // Written straight to Vitals rather than through SetHp, so a change of equipment neither
    // sounds the alarm nor calls the location's handler. Life 50 of 100 becomes 75 of 150.
    if (old != 0) self.Vitals().SetHp(self.Vitals().Hp() * actHpMax / old);
}

void ActorStats::RecalcEnergy() {
    Actor& self = *owner;
    energyBase = self.GetMaxEnergyBase(false);
    const float old = actEnergyMax;
    actEnergyMax = self.GetMaxEnergyBase(true) + itemBonus.energy;
    // actEnergyMax starts at 0, so the first calculation leaves energy alone. Later ones rescale
    // it without telling the owner.
    if (old != 0) energy = energy * actEnergyMax / old;
}

void ActorStats::RecalcResists(int index) {
    const float bonus[3] = {itemBonus.resist1, itemBonus.resist2, itemBonus.resist3};
    // The result replaces the old resistance, including one set by SetResist or CopyDefinition.
    // Only the top is capped; a negative bonus passes through.
    for (int i = 0; i < 3; ++i)
        if (index < 0 || index == i) resist[i] = std::min(bonus[i], gameSettings.maxResist);
}

bool ActorStats::UseMedKit() {
    Actor& self = *owner;
    // The 0.1 margin keeps a kit from being spent on a rounding-sized gap.
    if ((self.state & Actor::kStateDead) || self.Vitals().Hp() + 0.1f > actHpMax) return false;
    std::vector<ItemView*> kits;
    if (self.Equipment().CollectItems(kItemMedkit, 2, &kits, nullptr) == 0) return false;
    // One kit of the stack is used; the item goes only with its last one.
    ItemView* kit = kits.back();
    if (kit->Quantity() > 1) {
        kit->SetQuantity(kit->Quantity() - 1);
    } else {
        // Its picture goes with it, out of the place that showed it.
        self.Equipment().RemoveFromBackpack(kit);
        delete kit;
    }
    // Going through SetHp also stops a low-life alarm that is still sounding.
    SetHp(actHpMax);
    self.MarkRefreshPending();
    return true;
}

bool ActorStats::UseBattery() {
    Actor& self = *owner;
    if ((self.state & Actor::kStateDead) || energy + 0.1f > actEnergyMax) return false;
    std::vector<ItemView*> batteries;
    if (self.Equipment().CollectItems(kItemBattery, 2, &batteries, nullptr) == 0) return false;
    ItemView* battery = batteries.back();
    // Rounded to the nearest, half-way down.
    const int32_t perCharge = static_cast<int32_t>(std::ceil(batteryUnitsPerCharge - 0.5f));
    // A stack smaller than one charge gives a proportional refill: 30 units at 100 per charge and
    // a maximum of 200 add 60 energy.
    const int32_t units = std::min(perCharge, battery->Quantity());
    if (units < 1 || batteryUnitsPerCharge <= 0) return false;
    battery->SetQuantity(battery->Quantity() - units);
    energy = std::min(actEnergyMax, energy + static_cast<float>(units) * actEnergyMax / batteryUnitsPerCharge);
    self.MarkRefreshPending();
    return true;
}

bool ActorStats::AddPoints(int index, int32_t n) {
    if (index < 0 || index > 3) return false;
    points[index] += n;
    owner->MarkRefreshPending();
    return true;
}

// Two passes let items support one another. The first sums every identified item into a trial; the
// second keeps those whose requirement the trial points meet. With strength 10, an item needing 12
// counts if another adds 2. curPoints do not change here; RecalcCurPoints applies the new bonus.
void ActorStats::ComputeCharacteristics() {
    const ActorEquipment& equipment = owner->Equipment();
    ItemBonus trial;
    for (const auto& record : equipment.AttachedItems())
        if (record->item && !record->item->Unidentified()) record->item->AddPropertyTo(trial);
    int32_t trialPoints[4];
    ApplyItemBonus(points, trialPoints, trial);
    itemBonus = ItemBonus();
    for (const auto& record : equipment.AttachedItems())
        if (record->item && !record->item->Unidentified() && MeetsRequirement(record->item, trialPoints))
            record->item->AddPropertyTo(itemBonus);
}

bool ActorStats::MeetsRequirement(const ItemView* item, const int32_t against[4]) const {
    // A characteristic index outside 0..3 means the item has no requirement.
    if (!item || item->RequireChar() < 0 || item->RequireChar() > 3) return true;
    if (cheatSuperItems && item->Owner() && item->Owner()->IsHero()) return true;
    return against[item->RequireChar()] >= item->RequireValue();
}

// Judges by curPoints, so these must be up to date, and takes the cheat from this actor rather
// than from the item's owner.
bool ActorStats::MeetsRequirements(const ItemView* item) const {
    if (!item || item->RequireChar() < 0 || item->RequireChar() > 3) return true;
    if (cheatSuperItems && owner->IsHero()) return true;
    return curPoints[item->RequireChar()] >= item->RequireValue();
}

void ActorStats::CheckEquipment() {
    Actor& self = *owner;
    ComputeCharacteristics();
    self.RecalcStats();
    // Gathered first and removed afterwards, so the attached list is not altered while it is being
    // walked. Unidentified items are checked too, although they add no bonus.
    std::vector<ItemView*> unmet;
    for (const auto& record : self.Equipment().AttachedItems())
        if (record->item && !MeetsRequirements(record->item)) unmet.push_back(record->item);
    if (!unmet.empty()) {
        for (ItemView* item : unmet) self.Equipment().RemoveItem(item);
        // Into the hero's pack or, for anyone else (or a full pack), onto the ground at the actor's feet.
        for (ItemView* item : unmet) {
            // The item needs a location and a position before the pick-up, because it may end up
            // lying there.
            item->SetLocation(self.location);
            item->Place(self.GetPosition().x, self.GetPosition().y, self.GetPosition().z);
            self.Errand().PickUpItem(item);
        }
        // The values are worked out again for the equipment that remains.
        ComputeCharacteristics();
        self.RecalcStats();
    }
    self.MarkCharacteristicsComputed();
}

// Dexterity equal to the mean gives 1.0, and 0.35 of its relative distance from the mean is added.
// A mean of 20 with dexterity 30 gives 1.175, stored as 0.9375 of the range; dexterity 40 would
// give 1.35 and is held at 1.2. A zero mean gives 1.0.
float ActorStats::AttackSpeedFromPoints() {
    const float mean = static_cast<float>(points[0] + points[1] + points[2] + points[3]) / 4;
    const float dexterity = static_cast<float>(curPoints[kCharDexterity]);
    const float v =
        mean != 0 ? std::clamp((mean + (dexterity - mean) * 0.35f) / mean, kAttackSpeedMin, kAttackSpeedMax) : 1.0f;
    attackSpeed = v;
    attackSpeedNorm = (v - kAttackSpeedMin) / (kAttackSpeedMax - kAttackSpeedMin);
    return v;
}

void ActorStats::SoundEnergyAlarm(bool restart) {
    if (!soundManager) return;
    if (!restart && energyAlarmChannel && soundManager->IsChannelPlaying(energyAlarmChannel)) return;
    if (energyAlarmChannel) soundManager->StopChannel(energyAlarmChannel);
    energyAlarmChannel = soundManager->PlaySample(kEnergyAlarm, false, 10, 0);
}
