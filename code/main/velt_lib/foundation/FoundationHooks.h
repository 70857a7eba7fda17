#pragma once
// What foundation code asks of the libraries above it. Only app/EngineHooks.cpp (InstallEngineHooks)
// fills these, at start-up; a test may fill one for its fixture. Each may be null (a test, or a part
// that does not exist yet), and callers then do without.

#include "base/Math3D.h"

struct FoundationHooks {
    // The shell's frame timer starts again (after a pause such as the console being open). Filled by app.
    void (*resetFrameTimer)() = nullptr;
    // A named position of the current location; 0 and the position when found. Filled by location once
    // its named positions exist; until then every name is not found.
    int (*resolvePositionName)(const char* name, Vector3* out, int arg1, int arg2) = nullptr;
    // Every line confirmed in the console (cheats on), before the console closes; true when it was taken as a
    // code. Filled by app with the game's console-code check.
    bool (*consoleLine)(const char* line) = nullptr;
};
extern FoundationHooks foundationHooks;
