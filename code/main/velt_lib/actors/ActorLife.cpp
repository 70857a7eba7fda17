// An actor's life and energy: the low-life alarm, the maxima set, resurrection, the derived values worked
// out again and what killing the actor is worth (the stats part holds the rest of its values' rules).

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
    Stats().RecalcHp();
    if (oldLife == oldBase) Vitals().SetHp(Stats().actHpMax);
}

void Actor::Resurrect() {
    if (!(state & kStateDead)) return;
    if (walker) walker->radius = walkerRadius;
    SetHp(Stats().actHpMax);
    SetEnergy(Stats().actEnergyMax);
    Stats().condition = Stats().conditionMax;
    GoIdle(0.2f, true, false, false);
    Equipment().ApplyWeaponEnergyLayer(Equipment().equippedWeapon, true);
}

// ---- characteristics ----

void Actor::RecalcStats() {
    ActorStats::ApplyItemBonus(Stats().points, Stats().curPoints, Stats().itemBonus);
    Stats().RecalcHp();
    Stats().RecalcEnergy();
    Stats().RecalcResists(-1);
}

float Actor::GetExperienceValue() const {
    return ((Equipment().WeaponMeanDamage() + Stats().damageFactor) * 2 + Vitals().MaxHp() * 0.2f) * 2.2f;
}
