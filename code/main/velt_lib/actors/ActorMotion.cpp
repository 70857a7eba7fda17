/*
 * Carries out the owning actor's wishes to walk, run or stop by setting its state bits first and
 * then handing the target and a speed to its moving object part. The run wish, worked out from run
 * mode, run key, run speed and exhaustion, picks the speed when a walk starts and can switch it
 * midway. Steps and run switches read the running bit back from that shared state. Walking,
 * stopping and step sounds need a bound owner; boredom and the saved record do not.
 */
#include "actors/ActorMotion.h"

#include "actors/Actor.h"
#include "actors/ActorState.h"
#include "foundation/Random.h"
#include "location/Location.h"

void ActorMotion::DrawBoreDelay() {
    // With boreFreq 6 the delay falls between 4.5 and 9 seconds. While boredom is off, the old
    // delay stays.
    if (boreEnabled) boreDelay = RandomFloat(0.75f * boreFreq, 1.25f * boreFreq) + RandomFloat(0, 1.5f);
}

void ActorMotion::SaveState(ActorRecord& record) const {
    record.runMode = runMode;
    record.runKey = runKey;
    record.boreTime = boreTime;
    record.boreEnabled = boreEnabled;
    record.boreDelay = boreDelay;
}

void ActorMotion::RestoreState(const ActorRecord& record) {
    runMode = record.runMode;
    runKey = record.runKey;
    boreTime = record.boreTime;
    boreEnabled = record.boreEnabled;
    boreDelay = record.boreDelay;
}

// ---- the owning actor walks and runs ----

bool ActorMotion::WalkTo(const Vector3& point, float blend, bool keepMoveAnim) {
    Actor& self = *owner;
    self.Combat().UpdateAimElevation(nullptr);
    float speed = walkSpeed;
    const uint32_t before = self.state;
    self.state = Actor::kStateWalking;
    if (RunWanted(self.Stats().Exhausted())) {
        self.state = Actor::kStateWalking | Actor::kStateRunning;
        speed = runSpeed;
    }
    if (speed <= 0) return false;
    // The base class is named so that the call cannot dispatch to an override in Actor.
    if (!self.MovingObject::WalkTo(point, speed, blend, keepMoveAnim)) {
        self.state = before;
        return false;
    }
    return true;
}

bool ActorMotion::WalkStraight(const Vector3& point, float blend, int flag) {
    Actor& self = *owner;
    self.state = Actor::kStateWalking;
    if (self.MovingObject::WalkStraight(point, walkSpeed, flag) != 0) return true;
    // The moving object has no straight walk of its own: the actor walks the line itself.
    self.MoveTo(point, walkSpeed, blend, false);
    return true;
}

bool ActorMotion::MoveStraight(const Vector3& point, float blend, int /*flag*/) {
    Actor& self = *owner;
    self.state = Actor::kStateMoving;
    self.MoveTo(point, walkSpeed, blend, false);
    return true;
}

void ActorMotion::Stop() { owner->SetMoveState(MovingObject::kIdle); }

void ActorMotion::SetRunMode(uint8_t mode) {
    if (mode == runMode) return;
    runMode = mode;
    // A part without an owner just stores the mode, since UpdateMoveAnimation dereferences the
    // owner.
    if (owner.Bound()) UpdateMoveAnimation();
}

void ActorMotion::UpdateMoveAnimation() {
    Actor& self = *owner;
    if (!(self.state & (Actor::kStateWalking | Actor::kStateMoving))) return;
    const bool running = (self.state & Actor::kStateRunning) != 0;
    // Acts just when wish and running bit differ, so repeated calls do not restart the animation.
    if (RunWanted(self.Stats().Exhausted()) && !running) {
        self.state |= Actor::kStateRunning;
        self.SetMovingSpeed(runSpeed);
        self.PlayActorAnim("run", 0.1f, self.Animation().Limit(), self.Animation().Speed(), -1, -1);
    } else if (!RunWanted(self.Stats().Exhausted()) && running) {
        self.state &= ~static_cast<uint32_t>(Actor::kStateRunning);
        self.SetMovingSpeed(walkSpeed);
        self.PlayActorAnim("walk", 0.1f, self.Animation().Limit(), self.Animation().Speed(), -1, -1);
    }
}

void ActorMotion::PlayStepSound(int groundType) {
    Actor& self = *owner;
    auto* where = self.Where();
    if (!where) return;
    if (groundType == -1) groundType = self.GroundTypeUnder();
    where->PlayStepSound(self.GetPosition(), groundType, (self.state & Actor::kStateRunning) != 0);
}
