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

struct ActorRecord;

class ActorCombat {
public:
    // ---- the targets and the aim ----
    // The object to attack once the blow under way ends (none: 0).
    GameObjectId NextTarget() const { return nextTarget; }
    void SetNextTarget(GameObjectId target) { nextTarget = target; }
    // The object aimed at while the attack waits for its delay.
    GameObjectId AimTarget() const { return aimTarget; }
    void AimAt(GameObjectId target) { aimTarget = target; }
    // The wait before the attack (the mind's delay); false when there is none and the attack starts now.
    bool DelayAttack(float seconds) {
        aimTime = seconds;
        return aimTime != 0;
    }
    // The aiming actor's frame: the wait shortens.
    void Aim(float seconds) { aimTime -= seconds; }
    bool StillAiming() const { return aimTime > 0; }
    // The aim tag (four characters; 0 level), the second animation code of an actor without its own.
    uint32_t AimTag() const { return atAng; }

    // ---- the attack ----
    // An attack begins: the hits it takes no notice of are counted anew; then no shot is fired yet and
    // there is no next target.
    void ResetIgnoredHits() { noGetHitLeft = static_cast<int8_t>(noGetHit); }
    void BeginVolley() {
        shotCount = 0;
        shotTime = 0;
        nextTarget = GameObjectId();
    }
    // The time since the last shot grows with the frame (an animation's speed).
    void AdvanceShotTime(float seconds) { shotTime += seconds; }
    int32_t ShotCount() const { return shotCount; }
    // The volley's next shot, when the weapon has shots left and its interval has passed (the factor of the
    // attack's event); false when none was fired.
    bool NextShotOfVolley(const WeaponView& weapon);
    // The shots' fire effects follow the muzzle while the attack lasts; released when it ends.
    void MoveAttackFx();
    void ReleaseAttackFx();

    // ---- hits taken ----
    // The definition's "noGetHit": the hits of each attack the actor takes no notice of.
    void SetHitsIgnored(uint8_t count) {
        noGetHit = count;
        noGetHitLeft = static_cast<int8_t>(count);
    }
    uint8_t HitsIgnored() const { return noGetHit; }
    int8_t HitsIgnoredLeft() const { return noGetHitLeft; }
    // The hit goes unnoticed: one of those the attack ignores, or the hit chance failed (counted down
    // either way, to -128 at most).
    bool IgnoresHit(float attackerSkill) {
        if (noGetHitLeft > 0 || !CheckHitChance(attackerSkill)) {
            if (noGetHitLeft > -128) --noGetHitLeft;
            return true;
        }
        return false;
    }
    // The dodge decided for the coming hit: 0 undecided, 1 hit, 2 avoided.
    int32_t Dodge() const { return dodgeState; }
    // The hit was taken or avoided: the next one is decided afresh.
    void ForgetDodge() { dodgeState = 0; }
    // How others may treat it.
    bool Hostile() const { return hostile != 0; }
    bool Attackable() const { return attackable != 0; }

    // The fight in progress, into the saved game's record and back (the targets are linked by the actor).
    void SaveState(ActorRecord& record) const;
    void RestoreState(const ActorRecord& record);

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

    // The link to the owning actor, for the behaviour above (not with a part made alone).
    void Bind(Actor* actor) { owner.Bind(actor); }

private:
    // A clone of the weapon's missile launched from the muzzle at the target; false (the clone gone) when it
    // finds no flight.
    bool FireMissile(WeaponView& weapon, GameObject& target, float skill, float factor);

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
};
