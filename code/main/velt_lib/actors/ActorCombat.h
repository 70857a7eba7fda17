#pragma once
// An actor's fight in progress: the next target and the aimed one, the aim tag and time, the dodge decided
// for the coming hit, the volley's shots and their fire effects, the hits it takes no notice of, and how
// others may treat it; and the owning actor's fight rules that work on it: dodges and hit chances, the
// attack speed and the muzzle, the attack on the animation's event and the wear of weapons and armour.

#include <cstdint>
#include <vector>

#include "actors/ActorOwner.h"
#include "base/Math3D.h"
#include "objects/Object.h"

class Actor;
class Fx;
class GameObject;
class WeaponView;

struct ActorCombat {
    // The link to the owning actor, for the behaviour below (not with a part made alone).
    ActorOwner owner;
    GameObjectId nextTarget;
    GameObjectId aimTarget;
    float aimTime = 0;
    uint32_t atAng = 0;      // aim tag (four characters)
    int32_t dodgeState = 0;  // 0 undecided, 1 hit, 2 avoided
    int32_t shotCount = 0;
    float attackFactor = 1.0f;
    int8_t noGetHitLeft = 0;
    uint8_t noGetHit = 0;
    // Kept for the callers of the first form.
    uint8_t hostile = 0;
    uint8_t attackable = 1;
    std::vector<Fx*> attackFx;  // the shots' fire effects, moved with the muzzle while the attack lasts
    // Read by every update: last, beside the weapons that start the equipment after it.
    float shotTime = 0;

    // ---- the owning actor's fight rules ----
    // 1 hit, 2 avoided; kept until the damage takes it.
    int DecideDodge(float attackerSkill);
    // Whether a hit makes the actor react (or a guard holds).
    bool CheckHitChance(float attackerSkill);
    // The stored attack speed, or the equipped weapon's from its range.
    float EffectiveAttackSpeed();
    // Horizontal distance from the actor less both radii.
    float DistanceTo(const GameObject& other) const;
    // The aim tag from the elevation of the point (none: level) for a ranged weapon in hand, else none; a
    // new tag restarts the base animation.
    void UpdateAimElevation(const Vector3* point);
    // Where shots leave the actor and their direction.
    void GetMuzzle(Vector3* position, Vector3* direction) const;
    // One hit or shot at the errand's target (the attack event's factor); false when none was delivered.
    bool ExecuteAttack(float factor);
    // The actor's mind hears of an attack on the source (a missile of its own that hit nothing, say).
    void AlertAi(GameObjectId source);
    // The equipped weapon's wear after a blow at the target, and the armour's after one from the attacker.
    void WearWeapon(Actor* target);
    void WearArmour(Actor* attacker);

private:
    // A clone of the weapon's missile launched from the muzzle at the target; false (the clone gone) when it
    // finds no flight.
    bool FireMissile(WeaponView& weapon, GameObject& target, float skill, float factor);
};
