#pragma once
// How an actor moves and idles: its walk and run speeds, the run mode and the run key, and boredom (the
// idle time, the delay drawn before the next bored animation and how often one comes); and the owning
// actor's walking, running and steps.

#include <cstdint>

#include "actors/ActorOwner.h"
#include "base/Math3D.h"

class Actor;

struct ActorRecord;

class ActorMotion {
public:
    // The run key turns the run mode over; nothing runs without a run speed or when exhausted.
    bool RunWanted(bool exhausted) const { return runKey != runMode && runSpeed > 0 && !exhausted; }
    // A new boredom delay when boredom is allowed: boreFreq seconds give or take a quarter, plus up to 1.5.
    void DrawBoreDelay();

    // ---- the speeds and the run (the definition's "walkSpeed", "runSpeed"; the player's run key) ----
    float WalkSpeed() const { return walkSpeed; }
    float RunSpeed() const { return runSpeed; }
    void SetWalkSpeed(float speed) { walkSpeed = speed; }
    void SetRunSpeed(float speed) { runSpeed = speed; }
    bool RunMode() const { return runMode != 0; }
    bool RunKey() const { return runKey != 0; }
    void SetRunKey(bool down) { runKey = down ? 1 : 0; }
    // The run key turns the run mode over (whatever the speeds and the actor's strength).
    bool RunKeyTurnsMode() const { return runMode != runKey; }

    // ---- boredom ----
    // The definition's "boreFreq".
    float BoreFreq() const { return boreFreq; }
    void SetBoreFreq(float seconds) { boreFreq = seconds; }
    bool BoredomEnabled() const { return boreEnabled != 0; }
    void EnableBoredom(bool on) { boreEnabled = on ? 1 : 0; }
    float IdleTime() const { return boreTime; }
    // The idle time after which the next bored animation comes.
    float BoreDelay() const { return boreDelay; }
    // The idle time starts again, with a new delay.
    void RestartBoredom() {
        boreTime = 0;
        DrawBoreDelay();
    }
    // The idle actor's frame: its idle time grows; answers whether a bored animation is due.
    bool IdleFor(float seconds) {
        boreTime += seconds;
        return boreEnabled && boreTime > boreDelay;
    }

    // The speeds and the boredom a copied actor takes from its prototype.
    void CopySpeeds(const ActorMotion& other) {
        walkSpeed = other.walkSpeed;
        runSpeed = other.runSpeed;
    }
    void CopyBoredom(const ActorMotion& other) {
        boreFreq = other.boreFreq;
        boreEnabled = other.boreEnabled;
    }
    // The run flags and the boredom, into the saved game's record and back.
    void SaveState(ActorRecord& record) const;
    void RestoreState(const ActorRecord& record);

    // ---- the owning actor walks and runs ----
    // Walks (or runs, when the run is wanted) to the point; false, the state as it was, when no walk starts.
    bool WalkTo(const Vector3& point, float blend = 0.2f, bool keepMoveAnim = false);
    bool WalkStraight(const Vector3& point, float blend, int flag);
    // Moves straight to the point at the walk speed, without a path.
    bool MoveStraight(const Vector3& point, float blend, int flag);
    // Stops where it stands.
    void Stop();
    // A new run mode: a walk in progress turns into a run or back.
    void SetRunMode(uint8_t mode);
    // A walk turns into a run or back as the run wish changed, with the animation and speed.
    void UpdateMoveAnimation();
    // The step's sound for the ground type (-1: the ground under the walker).
    void PlayStepSound(int groundType);

    // The link to the owning actor, for the behaviour above (not with a part made alone).
    void Bind(Actor* actor) { owner.Bind(actor); }

private:
    // Read by every idle actor's update: kept first.
    float boreTime = 0;
    float boreDelay = 0;
    uint8_t boreEnabled = 1;
    uint8_t runMode = 0;
    uint8_t runKey = 0;
    float boreFreq = 6.0f;
    float walkSpeed = 50;
    float runSpeed = 0;
    ActorOwner owner;
};
