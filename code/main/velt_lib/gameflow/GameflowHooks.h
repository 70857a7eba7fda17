#pragma once
// What the game flow asks of the shell above it. Only app/EngineHooks.cpp (InstallEngineHooks) fills
// these, at start-up; a test may fill one for its fixture. A null hook is skipped.

struct VideoLoopHooks {
    // The once-per-frame message pump and quit check of the full-screen video loop; false once quitting,
    // which ends the video. Filled by app.
    bool (*endFrameCheck)() = nullptr;
};
extern VideoLoopHooks videoLoopHooks;
