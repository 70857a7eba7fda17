#pragma once
// How an actor moves and idles: its walk and run speeds, the run mode and the run key, and boredom (the
// idle time, the delay drawn before the next bored animation and how often one comes).

#include <cstdint>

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

    // The run key turns the run mode over; nothing runs without a run speed or when exhausted.
    bool RunWanted(bool exhausted) const { return runKey != runMode && runSpeed > 0 && !exhausted; }
    // A new boredom delay when boredom is allowed: boreFreq seconds give or take a quarter, plus up to 1.5.
    void DrawBoreDelay();
};
