// An actor's side of combat: closing in, aiming, the attack on the animation's event, volleys, the hits it
// takes (dodges, guards, resistances, armour, hit reactions, death), weapon and armour wear and the hero's
// kill comments.

#include <algorithm>
#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorState.h"
#include "actors/Actors.h"
#include "actors/KillSpeak.h"
#include "actors/Missile.h"
#include "audio/SoundManager.h"
#include "effects/FxList.h"
#include "foundation/AppState.h"
#include "foundation/FrameClock.h"
#include "foundation/Random.h"
#include "item_types/ItemTypes.h"
#include "location/Location.h"
#include "models/AnimEvent.h"
#include "models/CoreModel.h"
#include "models/ModelInstance.h"
#include "objects/GoList.h"
#include "objects/ObjectAttachments.h"

namespace {

constexpr float kCloseCombatHeight = 35.0f;
constexpr uint32_t kArmourBody = 0x800000;
constexpr uint32_t kArmourHelmet = 0x1000000;
constexpr uint32_t kArmourShield = 0x2000000;

WeaponView* WeaponOf(ItemView* item) { return item ? item->AsWeapon() : nullptr; }

// The index into resist of an energy tag; -1 for none and unknown tags.
int ResistIndex(uint32_t tag) {
    if (tag == kEnergyEn1) return 0;
    if (tag == kEnergyEn2) return 1;
    if (tag == kEnergyEn3) return 2;
    return -1;
}

// Height is left out, and the gap turns negative when the two circles overlap: 30 apart with radii
// of 20 and 15 gives -5.
float HorizontalGap(const Object3D& a, const Object3D& b) {
    const float dx = a.GetPosition().x - b.GetPosition().x;
    const float dz = a.GetPosition().z - b.GetPosition().z;
    return std::sqrt(dx * dx + dz * dz) - a.GetRadius() - b.GetRadius();
}

ToDestroy* Resolve(LocationView* location, GameObjectId id, uint32_t kindMask) {
    // An id of 0 or below stands for no target. The cast below also answers null for an object
    // that cannot be destroyed.
    if (!location || !location->Objects() || id.Value() <= 0) return nullptr;
    return dynamic_cast<ToDestroy*>(location->Objects()->Get(id, true, kindMask));
}

bool TargetDead(const GameObject* target) {
    const auto* destroyable = dynamic_cast<const ToDestroy*>(target);
    // An object that is not destroyable does not count as dead, so the attack methods do not turn
    // it away here.
    return destroyable && !destroyable->IsAlive();
}

}  // namespace

float Actor::GetAttackDamage() {
    // The roll comes before the weapon is read, because RollWeaponDamage may first put the
    // standard weapon in hand. Each call rolls anew.
    float damage = Equipment().RollWeaponDamage() + Stats().DamageBonus();
    const WeaponView* weapon = WeaponOf(Equipment().EquippedWeapon());
    // The damage is shared out over the volley: a roll of 20 plus a bonus of 4 with three shots
    // makes 8 a shot.
    if (weapon && weapon->roundOfShots > 0) damage /= static_cast<float>(weapon->roundOfShots);
    if (cheatSuperDamage && IsHero()) damage *= 100;
    return damage;
}

bool Actor::IsHero() const {
    auto* where = Where();
    // The hero is whichever actor the location's camera follows, so the answer can change when the
    // camera does, and it is false without a location.
    return where && id.Value() > 0 && where->Camera().tracedId == id.Value();
}

// ---- the AI's answers ----

void Actor::AiBreakAfterAttack() {
    if (ai) ai->BreakAfterAttack();
}

float Actor::AiGetAttackDelay() { return ai ? ai->AttackDelay() : 0; }

void Actor::AiReset() {
    if (ai) ai->OnReset();
}

bool Actor::AiNotifyAttack(GameObject* /*target*/) { return ai ? ai->OnAttackNotified() : true; }

void Actor::SetNextTarget(GameObject* target) {
    combat.SetNextTarget(target ? target->id : GameObjectId());
    if (ai) ai->OnNextTarget();
}

// ---- attacking ----

void Actor::AttackTarget(GameObject* target, bool noWalk) {
    if (!target || !Equipment().EquippedWeapon() || (state & kStateDead) || TargetDead(target)) return;
    // A weapon the actor may no longer use is swapped for the standard one. The hand is tested
    // again afterwards because there may be no standard weapon to take.
    if (!Stats().MeetsRequirements(Equipment().EquippedWeapon())) {
        Stats().CheckEquipment();
        Equipment().EquipStandardWeapon();
        if (!Equipment().EquippedWeapon()) return;
    }
    // A running attack or hit reaction is not cut short. The target is kept, and ThinkAttacking
    // turns to it once the animation has ended.
    if (state & (kStateAttacking | kStateHit)) {
        SetNextTarget(target);
        return;
    }
    const Vector3 targetAt = target->GetPosition();
    TurnTowards(targetAt);
    Combat().UpdateAimElevation(&targetAt);
    // Just the hero is stopped this early for lack of energy. For other actors the test comes in
    // ExecuteAttack, when the shot is due.
    if (IsHero() && !Equipment().HasEnergyForWeapon()) {
        if (auto* where = Where()) where->OnLowEnergy().Call(nullptr, nullptr);
        Stats().SoundEnergyAlarm(true);
        GoIdle(0.2f, true, false, false);
        return;
    }
    const WeaponView* weapon = WeaponOf(Equipment().EquippedWeapon());
    // Height counts for close combat alone, where a target more than 35 above or below cannot be
    // struck from here.
    const float dy = weapon && weapon->ranged ? 0.0f : std::fabs(target->GetPosition().y - position.y);
    const float gap = Combat().DistanceTo(*target);
    // The errand is set before the range is known because both outcomes need it: ExecuteAttack
    // reads its target from there, and a walk is followed up by ActorErrand::Think, which calls
    // this method again when the weapon reaches.
    goTarget.SetAttackTarget(*target);
    if ((!ai || ai->IsCalm()) && dy <= kCloseCombatHeight && Equipment().WeaponAttackRange() >= gap) {
        if (!AiNotifyAttack(target)) {
            SetNextTarget(target);
            return;
        }
        // A false answer means there is no delay to wait out and the attack starts at once.
        // Otherwise the actor stands aiming until ThinkAiming starts it.
        if (!combat.DelayAttack(AiGetAttackDelay())) {
            StartAttack(target);
            return;
        }
        GoIdle(0.2f, true, false, false);
        combat.AimAt(target->id);
        // Assigned, not added, so bits such as walking and going are dropped. It has to follow
        // GoIdle so that the aiming state is the one that stays.
        state = kStateAiming;
        return;
    }
    if (noWalk) return;
    // Passing on whether the actor walks already lets the walk take account of it. The going bit
    // is set only when a walk has begun, as the errand is checked on the way by that bit.
    if (Motion().WalkTo(target->GetPosition(), 0.15f, (state & kStateWalking) != 0)) {
        state |= kStateGoing;
        if (ai) ai->OnAttackStarted();
        return;
    }
    // No way leads to the target, so the actor stops, and its AI may make room if the target is
    // another actor.
    GoIdle(0.2f, true, false, false);
    if ((target->kind & kKindActor) && ai) ai->StepAwayFrom(target);
}

void Actor::EngageTarget(GameObject* target) {
    if (!target || !Equipment().EquippedWeapon() || (state & kStateDead) || TargetDead(target)) return;
    if (state & (kStateAttacking | kStateHit)) {
        SetNextTarget(target);
        return;
    }
    // Unlike AttackTarget, the delay comes before range is looked at. When it has run out,
    // ThinkAiming goes straight to StartAttack, and a target too far away is turned down in
    // ExecuteAttack.
    if (!combat.DelayAttack(AiGetAttackDelay())) {
        AttackTarget(target, false);
        return;
    }
    GoIdle(0.2f, true, false, false);
    combat.AimAt(target->id);
    state = kStateAiming;
}

void Actor::StartAttack(GameObject* /*target*/) {
    GoIdle(0, true, true, true);
    // This only begins the animation and the volley. The harm is done later by ExecuteAttack,
    // which needs the errand to be an attack already, so callers set it before coming here.
    state = kStateAttacking;
    combat.ResetIgnoredHits();
    const float speed = Combat().EffectiveAttackSpeed();
    const WeaponView* weapon = WeaponOf(Equipment().EquippedWeapon());
    const float blend = weapon && weapon->ranged ? 0.0f : 0.1f;
    PlayActorAnim("attack", blend, 1.0f, speed, -1, -1);
    // The weapon's own animation gets the same blend and speed as the actor's, which keeps the two
    // in step.
    if (Equipment().EquippedWeapon())
        Equipment().EquippedWeapon()->PlayAnim("attack", blend, 1.0f, speed, 0, 0, -1, -1);
    combat.BeginVolley();
    AiBreakAfterAttack();
}

void Actor::ThinkAiming() {
    ToDestroy* target = Resolve(location, combat.AimTarget(), kKindToDestroy);
    // The target left the location while the actor was aiming.
    if (!target) {
        GoIdle(0.2f, true, false, false);
        return;
    }
    combat.Aim(static_cast<float>(frameClock.actFrameTime));
    // Turning and elevation are renewed on every step of the wait, so a moving target is still
    // faced when the attack starts.
    const Vector3 targetAt = target->GetPosition();
    TurnTowards(targetAt);
    Combat().UpdateAimElevation(&targetAt);
    if (combat.StillAiming()) return;
    // The errand may stand for something else by now, and ExecuteAttack refuses to strike unless
    // it is an attack.
    goTarget.SetAttackTarget(*target);
    StartAttack(target);
}

void Actor::ThinkAttacking() {
    const bool animating = model && model->IsAnimating(0);
    if (state & kStateAttacking) {
        combat.MoveAttackFx();
        // The attack ends with its animation. Further shots of a volley are asked for only while
        // it still plays, so a volley longer than the animation is cut off.
        if (!animating) {
            AiReset();
        } else if (const WeaponView* weapon = WeaponOf(Equipment().EquippedWeapon())) {
            combat.NextShotOfVolley(*weapon);
        }
    }
    if ((state & (kStateAttacking | kStateHit)) && !animating && combat.NextTarget().Value() > 0) {
        ToDestroy* next = Resolve(location, combat.NextTarget(), 0);
        if (next && next->IsAlive()) {
            // The attacking and hit bits must go first, or AttackTarget would merely queue the
            // same target again.
            state = kStateIdle;
            AttackTarget(next, false);
        }
    }
}

// ---- taking hits ----

float Actor::Damage(float amount, const Vector3* source, GameObject* attacker, uint32_t energyTag, float attackerSkill,
                    bool indirect) {
    if (!Vitals().CanGetDamage() || (state & kStateDead)) return 0;
    const bool direct = !indirect;
    // Indirect damage cannot be dodged. The decision is forgotten on both paths, so that the next
    // hit is decided afresh.
    if (direct && Combat().DecideDodge(attackerSkill) == 2) {
        combat.ForgetDodge();
        TryGuard(source, attacker, energyTag, attackerSkill);
        if (ai) ai->SetTarget(attacker);
        return 0;
    }
    combat.ForgetDodge();
    // Resistance is a percentage: 25 lets 75% of the damage through. An unknown or missing energy
    // tag meets no resistance.
    if (const int index = ResistIndex(energyTag); index >= 0) amount *= 1 - Stats().Resist(index) * 0.01f;
    auto* attackerActor = dynamic_cast<Actor*>(attacker);
    // The pieces wear before their protection is read on the next line. Indirect damage passes
    // null, which leaves the armour as it is.
    Combat().WearArmour(direct ? attackerActor : nullptr);
    // Each armour point takes 0.85% off what is left, so protection grows ever more slowly and
    // never becomes complete: 100 points let about 43% through.
    amount *= std::pow(0.9915f, Stats().Armour());
    if (state & kStateDead) return 0;
    // Health stops at 0. An immortal hero loses none but still goes through the hit reaction
    // below.
    if (!(cheatImmortal && IsHero())) Stats().SetHp(std::max(0.0f, Vitals().Hp() - amount));
    if (Vitals().Hp() <= 0) {
        if (source) TurnTowards(*source);
        Die();
        if (attackerActor) attackerActor->OnKilled(this);
    } else {
        if (OnHit(attackerSkill) && source) TurnTowards(*source);
        if (direct && ai) ai->SetTarget(attacker);
    }
    // The damage after resistance and armour, not cut down to the health the actor had left.
    return amount;
}

void Actor::TryGuard(const Vector3* source, GameObject* /*attacker*/, uint32_t /*energyTag*/, float attackerSkill) {
    if (state & (kStateAttacking | kStateGuarding | kStateHit | kStateDead)) return;
    if (const WeaponView* weapon = WeaponOf(Equipment().EquippedWeapon())) {
        if (const int index = ResistIndex(weapon->energyType); index >= 0)
            attackerSkill *= 1 - Stats().Resist(index) * 0.01f;
    }
    // The guard is shown when the attacker's skill wins this roll. The hit itself has been dodged
    // by now, so nothing here changes the damage.
    if (!Combat().CheckHitChance(attackerSkill)) return;
    if (source) TurnTowards(*source);
    // The guarding state is entered only if the animation started, since an actor without one
    // would have nothing to play out.
    if (PlayActorAnim("guard", 0.1f, 1.0f, Combat().EffectiveAttackSpeed(), -1, -1)) {
        GoIdle(0, true, true, true);
        state = kStateGuarding;
    }
}

bool Actor::OnHit(float attackerSkill) {
    if (state & kStateDead) return false;
    // An ignored hit still sets off the events of the hit animation, but the actor keeps doing
    // what it did and Damage does not turn it to the source.
    if (combat.IgnoresHit(attackerSkill)) {
        PlayHitEvents();
        return false;
    }
    // A guard or a running hit reaction plays on: a second hit neither breaks it nor restarts it.
    if (state & (kStateGuarding | kStateHit)) return false;
    GoIdle(0, true, true, true);
    // Without a hit animation the actor is left idle, yet the answer is still true and Damage
    // turns it towards the source.
    if (PlayActorAnim("hit", 0.2f, 1.0f, 1.0f, -1, -1)) state = kStateHit;
    return true;
}

void Actor::PlayHitEvents() {
    if ((state & kStateDead) || !model) return;
    const CoreModel* core = model->coreModel;
    const ModelAnim* anim = core ? core->FindAnim("hit", 0, 0, -1, -1) : nullptr;
    if (!anim) return;
    // The events are sent all at once, without their times in the animation, because the animation
    // itself is not played.
    for (const AnimEvent& event : anim->events) OnAnimEvent(event.kind, event.data.get());
}

void Actor::Die() {
    // A second call does nothing, so the removal and the death animation happen once.
    if (state & kStateDead) return;
    ClosePanels();
    GoIdle(0, true, true, true);
    if (location) location->RemoveGameObjectFromBuckets(this);
    PlayActorAnim("die", 0.2f, 1.0f, 1.0f, -1, -1);
    // Written after GoIdle, and as a plain assignment, so that death replaces every other state
    // bit. The attack and damage methods test this bit first and leave a dead actor alone.
    state = kStateDead;
    if (walker) walker->radius = 0;
    MovingObject::Die();
    if (ai) ai->RemovePossessionFx();
}

void Actor::OnKilled(Actor* victim) {
    // Kills are commented on for the hero alone. The comment is picked from the skills of victim
    // and hero, and there may be none.
    if (!victim || !IsHero() || !soundManager) return;
    std::string sample;
    if (killSpeak.NextComment(victim->Stats().FightSkill(), Stats().FightSkill(), &sample))
        soundManager->PlaySample(sample.c_str(), false, 5, 0);
}

// ---- wear ----

// ---- the combat part: the owning actor's fight rules ----

bool ActorCombat::NextShotOfVolley(const WeaponView& weapon) {
    // The first shot does not come from here, as shotCount must be above 0. With three shots 0.2
    // apart, the second and third follow at shot times of 0.2, each resetting the clock. A shot
    // refused for range changes neither count nor clock, so it is tried again on the next step.
    if (shotCount > 0 && shotCount < weapon.roundOfShots && shotTime >= weapon.shotInterval)
        return ExecuteAttack(attackFactor);
    return false;
}

void ActorCombat::MoveAttackFx() {
    // Effects started at the muzzle are carried along with it as the weapon moves during the
    // attack.
    if (attackFx.empty()) return;
    Vector3 muzzle, aim;
    GetMuzzle(&muzzle, &aim);
    FxList::MoveGroup(attackFx, &muzzle, &aim);
}

void ActorCombat::ReleaseAttackFx() { FxList::ReleaseGroup(attackFx); }

void ActorCombat::SaveState(ActorRecord& record) const {
    // Each field written here is read back in RestoreState, so a field added to one must be added
    // to the other.
    record.noGetHitLeft = noGetHitLeft;
    record.atAng = atAng;
    record.shotCount = shotCount;
    record.shotTime = shotTime;
    record.attackFactor = attackFactor;
    record.aimTime = aimTime;
}

void ActorCombat::RestoreState(const ActorRecord& record) {
    // The record's value is narrowed to eight bits, so the count must stay within -128 to 127.
    noGetHitLeft = static_cast<int8_t>(record.noGetHitLeft);
    atAng = record.atAng;
    shotCount = record.shotCount;
    shotTime = record.shotTime;
    attackFactor = record.attackFactor;
    aimTime = record.aimTime;
}

float ActorCombat::EffectiveAttackSpeed() {
    Actor& self = *owner;
    // Asked first: the hero's speed, and its place in the range, follow its characteristics.
    const float own = self.GetAttackSpeed();
    const WeaponView* weapon = WeaponOf(self.Equipment().EquippedWeapon());
    if (!weapon) return own;
    // A weapon with an upper limit sets the speed itself, and the actor only picks the place in
    // the range: 0.8 to 1.6 at a norm of 0.5 gives 1.2 before the weapon's factor. Without the
    // limit, the actor's own speed is scaled.
    if (weapon->speedRange[1] != 0)
        return (weapon->speedRange[0] +
                (weapon->speedRange[1] - weapon->speedRange[0]) * self.Stats().AttackSpeedNorm()) *
               weapon->speedFactor;
    return own * weapon->speedFactor;
}

float ActorCombat::DistanceTo(const GameObject& other) const {
    const Actor& self = *owner;
    if (const auto* other3D = dynamic_cast<const Object3D*>(&other)) return HorizontalGap(self, *other3D);
    // An object that is not an Object3D has no radius to take off, so just the actor's own is
    // subtracted.
    const Vector3 at = other.GetPosition();
    const float dx = self.GetPosition().x - at.x, dz = self.GetPosition().z - at.z;
    return std::sqrt(dx * dx + dz * dz) - self.GetRadius();
}

void ActorCombat::UpdateAimElevation(const Vector3* point) {
    Actor& self = *owner;
    WeaponView* view = self.Equipment().EquippedWeapon() ? self.Equipment().EquippedWeapon()->AsWeapon() : nullptr;
    // Close-combat weapons and empty hands have no elevation. The tag is cleared without
    // restarting the base animation.
    if (!view || !view->ranged) {
        atAng = 0;
        return;
    }
    double angle = 0;
    if (point) {
        const Vector3 own = self.GetPosition();
        // Coordinates are cut to whole units before the distance is taken. When both points fall
        // on the same unit the angle stays 0, which avoids dividing by zero.
        const long long dx = static_cast<long long>(point->x) - static_cast<long long>(own.x);
        const long long dz = static_cast<long long>(point->z) - static_cast<long long>(own.z);
        const double d = std::sqrt(static_cast<double>(dx * dx + dz * dz));
        if (std::fabs(d) > 0.000001) angle = std::atan((point->y - own.y) / d) * 180.0 / M_PI;
    }
    // Rounded to the nearest, half-way going down.
    auto round = [](double v) { return std::ceil(v - 0.5); };
    // Snaps the angle to steps of 25 degrees: 40 / 25 = 1.6 rounds to 2 and gives 50, while
    // exactly 37.5 goes down to 25. Steps beyond 50 either way share the outermost tags.
    const int stepped = static_cast<int>(round(round(angle / 25.0) * 25.0));
    uint32_t tag = 0;
    if (stepped >= 50) {
        tag = FourCC("+50");
    } else if (stepped == 25) {
        tag = FourCC("+25");
    } else if (stepped == -25) {
        tag = FourCC("-25");
    } else if (stepped <= -50) {
        tag = FourCC("-50");
    }
    // ThinkAiming asks on every step, so without this return the base animation would start over
    // each time and never get going.
    if (tag == atAng) return;
    atAng = tag;
    self.RestartBaseAnimation(0.1f);
}

void ActorCombat::GetMuzzle(Vector3* outPosition, Vector3* outDirection) const {
    const Actor& self = *owner;
    const ActorEquipment& equipment = self.Equipment();
    const WeaponView* weapon = WeaponOf(equipment.EquippedWeapon());
    // The weapon must name a fire bone and be attached to a model for the bone to be used.
    // Otherwise the shot leaves from the actor's box, at 0.65, in the direction it faces.
    if (weapon && weapon->pFireBone && equipment.WeaponAttachment() && self.Model()) {
        self.Model()->GetBoneTransform(equipment.WeaponAttachment()->parentBone,
                                       equipment.WeaponAttachment()->childBone, weapon->pFireBone, outPosition,
                                       outDirection);
        return;
    }
    *outPosition = self.Box().PointAt(0.65f);
    *outDirection = self.Pose().Direction();
}

void ActorCombat::AlertAi(GameObjectId source) {
    if (Ai* ai = owner->GetAi()) ai->Alert(source);
}

bool ActorCombat::ExecuteAttack(float factor) {
    Actor& self = *owner;
    const GoTarget& errand = self.Errand().Target();
    // Kept even if the shot is refused below, because the later shots of a volley are fired with
    // the same factor.
    attackFactor = factor;
    if (!self.Errand().Attacking()) return false;
    LocationView* location = self.location;
    GameObject* target = location && location->Objects() && errand.objId.Value() > 0
                             ? location->Objects()->Get(errand.objId, true, 0)
                             : nullptr;
    ActorEquipment& equipment = self.Equipment();
    WeaponView* weapon = WeaponOf(equipment.EquippedWeapon());
    // A target that has gone or energy that has run out ends the whole attack, errand included,
    // whereas a target merely out of range below leaves the errand standing.
    if (!weapon || !target || !equipment.HasEnergyForWeapon()) {
        self.GoIdle(0.2f, true, false, false);
        self.Errand().Clear();
        return false;
    }
    self.TurnTowards(target->GetPosition());
    self.TurnNow();
    const float dy = weapon->ranged ? 0.0f : std::fabs(target->GetPosition().y - self.GetPosition().y);
    const float gap = DistanceTo(*target);
    // The longer maximum range applies here, while AttackTarget starts within the normal one, so a
    // target that draws back a little during the swing can still be hit.
    if (dy > kCloseCombatHeight || equipment.WeaponAttackRangeMax() < gap) {
        AlertAi(errand.objId);
        return false;
    }
    const ActorStats& stats = self.Stats();
    float skill = stats.FightSkill();
    // Later shots of a volley are less skilled: at skill 100 and a factor of 0.9, the third shot
    // has 100 * 0.9 * 0.9 = 81. A factor of 0 turns this off.
    if (shotCount > 0 && weapon->shotSkillFactor != 0)
        skill = stats.FightSkill() * std::pow(weapon->shotSkillFactor, static_cast<float>(shotCount));
    if (!weapon->missile) {
        if (auto* victim = dynamic_cast<ToDestroy*>(target)) {
            const Vector3 from = self.GetPosition();
            victim->Damage(self.GetAttackDamage() * factor, &from, &self, 0, skill, false);
        }
    } else {
        FireMissile(*weapon, *target, skill, factor);
    }
    // Counting the shot and resetting its clock is what lets NextShotOfVolley time the next one.
    ++shotCount;
    shotTime = 0;
    if (!(cheatSuperItems && self.IsHero())) {
        if (equipment.EquippedWeapon()) self.Stats().SpendEnergy(weapon->requireEnergy);
        // Wear comes last because WearWeapon may delete a broken weapon, after which the weapon
        // pointer above must not be used.
        if (auto* victim = dynamic_cast<Actor*>(target)) WearWeapon(victim);
    }
    return true;
}

bool ActorCombat::FireMissile(WeaponView& weapon, GameObject& target, float skill, float factor) {
    Actor& self = *owner;
    auto* shot = dynamic_cast<Missile*>(weapon.missile->Clone());
    if (!shot) return false;
    Vector3 muzzle, aim;
    GetMuzzle(&muzzle, &aim);
    shot->SetTargetTypes(0);
    const auto* targetBody = dynamic_cast<const ToDestroy*>(&target);
    // A destroyable target says where it wants to be aimed at; for others the position has to do.
    const Vector3 aimPoint = targetBody ? targetBody->GetAimPoint() : target.GetPosition();
    shot->location = self.location;
    if (!shot->Launch(muzzle, aimPoint, &target)) {
        // No object list holds the missile yet, so it must be deleted here.
        delete shot;
        return false;
    }
    // A missile that has its id by now is not added a second time.
    if (shot->id.Value() <= 0 && self.location && self.location->Objects()) self.location->Objects()->Add(shot, -1);
    if (auto* where = self.Where()) {
        // The effects are gathered in attackFx, where MoveAttackFx finds them again.
        if (auto* effects = dynamic_cast<FxList*>(where->Effects()))
            effects->SpawnNamed(shot->FxFire(), muzzle, aim, false, &attackFx, where);
    }
    if (const Ai* ai = self.GetAi()) shot->AddTargetTypes(ai->EnemyMask());
    shot->SetOwnerId(self.id);
    shot->SetFightSkill(skill);
    shot->AddHit(self.id);
    // Damage is rolled at launch, not on impact, so a change of weapon while the missile flies
    // does not alter it.
    shot->SetDamage(self.GetAttackDamage() * factor);
    shot->SetEnergyType(weapon.energyType);
    shot->SetTargetId(target.id);
    return true;
}

int ActorCombat::DecideDodge(float attackerSkill) {
    // 1 means the hit lands, 2 that it is dodged. An answer already given is repeated, so asking
    // twice about one hit does not roll twice.
    if (dodgeState == 1 || dodgeState == 2) return dodgeState;
    const float fightSkill = owner->Stats().FightSkill();
    if (fightSkill == 0 || attackerSkill == 0) {
        dodgeState = 1;
    } else {
        const float r = RandomFloat(0, 1);
        // Just 15% of the defender's skill counts: at 50 against 50 the hit lands with 50 / 57.5,
        // about 87%. If either skill is 0 there is no roll and the hit lands.
        dodgeState = r > attackerSkill / (attackerSkill + fightSkill * 0.15f) ? 2 : 1;
    }
    return dodgeState;
}

bool ActorCombat::CheckHitChance(float attackerSkill) {
    const float fightSkill = owner->Stats().FightSkill();
    if (fightSkill == 0 || attackerSkill == 0) return true;
    // Here the defender's skill counts in full, so equal skills give an even chance.
    return !(RandomFloat(0, 1) > attackerSkill / (attackerSkill + fightSkill));
}

void ActorCombat::WearWeapon(Actor* target) {
    Actor& self = *owner;
    ActorEquipment& equipment = self.Equipment();
    const float fightSkill = self.Stats().FightSkill();
    WeaponView* weapon = WeaponOf(equipment.EquippedWeapon());
    // A maximum durability of 0 marks an item that does not wear out.
    if (!weapon || equipment.EquippedWeapon()->MaxDurability() == 0) return;
    // Close-combat wear divides by the actor's own skill and needs the target's, so it is skipped
    // without them. Ranged wear is a fixed 0.04 and needs neither.
    if (!weapon->ranged && (!target || fightSkill == 0)) return;
    if (equipment.EquippedWeapon() == equipment.StandardWeapon()) return;
    if (weapon->ranged)
        equipment.EquippedWeapon()->Wear(0.04f);
    else
        equipment.EquippedWeapon()->Wear(target->Stats().FightSkill() / fightSkill * 0.003f + 0.04f);
    // The weapon breaks below 0; at exactly 0 it still holds.
    if (equipment.EquippedWeapon()->Durability() >= 0) return;
    // The broken weapon is unequipped properly (its bone links and energy layer go), and the standard weapon
    // takes its place at once.
    ItemView* broken = equipment.EquippedWeapon();
    equipment.RemoveItem(broken);
    // Clears the hand if it still points at the broken weapon. This must come before the delete,
    // and EquipStandardWeapon acts only on an empty hand.
    equipment.ForgetWeapon(broken);
    delete broken;
    equipment.EquipStandardWeapon();
}

void ActorCombat::WearArmour(Actor* attacker) {
    Actor& self = *owner;
    const float fightSkill = self.Stats().FightSkill();
    // The attacker is null for indirect damage, and a skill of 0 would be divided by further down.
    if ((cheatSuperItems && self.IsHero()) || !attacker || fightSkill == 0) return;
    std::vector<ItemView*> pieces;
    if (self.Equipment().CollectItems(kItemArmour, 1, &pieces, nullptr) == 0) return;
    ItemView* body = nullptr;
    ItemView* shield = nullptr;
    ItemView* helmet = nullptr;
    float weight = 0;
    for (ItemView* piece : pieces) {
        // One piece that does not wear out spares the whole set.
        if (piece->MaxDurability() == 0) return;
        const uint32_t type = piece->ItemType();
        if (type & kArmourBody) {
            body = piece;
            weight += 0.6f;
        } else if (type & kArmourShield) {
            shield = piece;
            weight += 0.4f;
        } else if (type & kArmourHelmet) {
            helmet = piece;
            weight += 0.25f;
        }
    }
    if (weight == 0) return;
    // The wear is shared by weight and always adds up to the same total. At equal skills that is
    // 0.045: body, shield and helmet together take 0.0216, 0.0144 and 0.009, while a body piece
    // alone takes all of it.
    const float wear = (attacker->Stats().FightSkill() / fightSkill * 0.005f + 0.04f) / weight;
    if (body) body->Wear(wear * 0.6f);
    if (shield) shield->Wear(wear * 0.4f);
    if (helmet) helmet->Wear(wear * 0.25f);
}

// ---- the equipment part: the weapon in hand ----

float ActorEquipment::WeaponReach(float WeaponView::*value) {
    // The weapon is read after this call, since it may change what is in hand.
    EquipStandardWeapon();
    const WeaponView* weapon = WeaponOf(equippedWeapon);
    return weapon ? weapon->*value : 0;
}

float ActorEquipment::WeaponAttackRange() { return WeaponReach(&WeaponView::attackRange); }

float ActorEquipment::WeaponAttackRangeMax() { return WeaponReach(&WeaponView::attackRangeMax); }

float ActorEquipment::WeaponBestAttackDist() { return WeaponReach(&WeaponView::bestAttackDist); }

float ActorEquipment::RollWeaponDamage() {
    EquipStandardWeapon();
    const WeaponView* weapon = WeaponOf(equippedWeapon);
    if (!weapon || !owner->Stats().MeetsRequirements(equippedWeapon)) return 0;
    return RandomFloat(weapon->damageMin, weapon->damageMax);
}

float ActorEquipment::WeaponMeanDamage() const {
    const WeaponView* weapon = WeaponOf(equippedWeapon);
    return weapon ? weapon->damageMin + (weapon->damageMax - weapon->damageMin) / 2 : 0;
}

bool ActorEquipment::HasEnergyForWeapon() const {
    const WeaponView* weapon = WeaponOf(equippedWeapon);
    // The energy must exceed the cost by a small margin, so having exactly the amount needed is
    // not enough.
    return !weapon || weapon->requireEnergy == 0 || weapon->requireEnergy + 0.000001f < owner->Stats().Energy();
}
