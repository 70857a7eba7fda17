#pragma once
// The frame clock: the shell measures it every pass and every per-frame update reads it. It holds the
// smoothed frame time every moving thing scales by, the game time, the fixed 20 Hz step count and the
// time between drawn frames; the shell publishes them to the scripts under their own names.

struct FrameClock {
    // One fixed step: 20 steps a second (the scripts' "frameTime").
    static constexpr float kFixedStepTime = 0.05f;

    double actFrameTime = 0.01f;                // smoothed over three frames and scaled ("actFrameTime")
    double smoothedFrameTime = 0.01f;           // actFrameTime before the time scale
    double timeScale = 1.0;                     // multiplies the frame time; the game sets it
    double gameTime = 0;                        // the sum of the clamped raw frame times ("currentTime")
    int frameCount = 0;                         // fixed steps taken ("frameCount")
    double renderFrameTime = 0;                 // seconds between the last two drawn frames ("renderFrameTime")
    double frameSteps = 0.2;                    // actFrameTime in steps
    double history[3] = {0.01f, 0.01f, 0.01f};  // the last three clamped raw frame times, oldest first
    double lastFrameClock = 0;                  // GetTime of the last pass
    double lastRenderClock = 0;                 // GetTime of the last drawn frame
    int cutsceneCatchUpStep = -1;               // the step at which cutscene mode last caught up; -1 none yet

    void SetTimeScale(double scale) { timeScale = scale; }
};

extern FrameClock frameClock;
