// An actor's life and energy: the maxima set, resurrection, the derived values worked
// out again and what killing the actor is worth (the stats part holds the rest of its values' rules).

#include <algorithm>
#include <cmath>

#include "actors/Actor.h"
#include "actors/GameSettings.h"
#include "audio/SoundManager.h"
#include "foundation/AppState.h"
#include "item_types/ItemTypes.h"
#include "location/Location.h"

// ---- life and energy ----

void Actor::SetMaxHp(float value) {
    const float oldLife = Vitals().Hp();
    const float oldBase = Vitals().MaxHp();
    Vitals().SetMaxHp(value);
    Stats().RecalcHp();
    if (oldLife == oldBase) Vitals().SetHp(Stats().ActHpMax());
}

void Actor::Resurrect() {
    if (!(state & kStateDead)) return;
    if (walker) walker->radius = Footing().WalkerRadius();
    Stats().SetHp(Stats().ActHpMax());
    Stats().SetEnergy(Stats().ActEnergyMax());
    Stats().FillCondition();
    GoIdle(0.2f, true, false, false);
    Equipment().ApplyWeaponEnergyLayer(Equipment().EquippedWeapon(), true);
}

// ---- characteristics ----

void Actor::RecalcStats() {
    Stats().RecalcCurPoints();
    Stats().RecalcHp();
    Stats().RecalcEnergy();
    Stats().RecalcResists(-1);
}

float Actor::GetExperienceValue() const {
    return ((Equipment().WeaponMeanDamage() + Stats().DamageFactor()) * 2 + Vitals().MaxHp() * 0.2f) * 2.2f;
}
