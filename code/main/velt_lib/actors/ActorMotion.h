#pragma once
// How an actor moves and idles: its walk and run speeds, the run mode and the run key, and boredom (the
// idle time, the delay drawn before the next bored animation and how often one comes); and the owning
// actor's walking, running and steps.

#include <cstdint>

#include "actors/ActorOwner.h"
#include "base/Math3D.h"

struct ActorMotion {
    // Read by every idle actor's update: kept first.
    float boreTime = 0;
    float boreDelay = 0;
    uint8_t boreEnabled = 1;
    uint8_t runMode = 0;
    uint8_t runKey = 0;
    float boreFreq = 6.0f;
    float walkSpeed = 50;
    float runSpeed = 0;
    // The link to the owning actor, for the behaviour below (not with a part made alone).
    ActorOwner owner;

    // The run key turns the run mode over; nothing runs without a run speed or when exhausted.
    bool RunWanted(bool exhausted) const { return runKey != runMode && runSpeed > 0 && !exhausted; }
    // A new boredom delay when boredom is allowed: boreFreq seconds give or take a quarter, plus up to 1.5.
    void DrawBoreDelay();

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
};
