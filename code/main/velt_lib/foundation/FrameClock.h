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

    // The limits of one raw frame time, as the float constants they always were.
    static constexpr double kMaxFrameTime = 0.2f;
    static constexpr double kMinFrameTime = 0.0001f;
    // A frame time of 10 ms assumed where there is none measured yet.
    static constexpr double kStartFrameTime = 0.01f;

    void SetTimeScale(double scale) { timeScale = scale; }

    // Everything back to its start (the game started again).
    void Reset() { *this = FrameClock{}; }
    // A new run of the game: no game time, no step taken, nothing drawn since now.
    void StartRun(double now) {
        gameTime = 0;
        frameCount = 0;
        lastRenderClock = now;
        renderFrameTime = 0;
    }
    // Forgets the time that passed (a load, a mode change, a cutscene's catch-up): the frame times start again
    // from kStartFrameTime, as if the last pass and the last drawn frame were now.
    void Restart(double now) {
        lastRenderClock = now;
        renderFrameTime = 0.1f;
        actFrameTime = kStartFrameTime;
        smoothedFrameTime = actFrameTime;
        for (double& entry : history) entry = actFrameTime;
        lastFrameClock = now - actFrameTime;
        frameSteps = actFrameTime / kFixedStepTime;
    }
    // A pass at now: its raw frame time (clamped to the limits) goes into the smoothed and scaled frame time,
    // and is returned.
    double BeginFrame(double now) {
        double dt = now - lastFrameClock;
        if (dt > kMaxFrameTime) dt = kMaxFrameTime;
        lastFrameClock = now;
        if (dt < kMinFrameTime) dt = kMinFrameTime;

        actFrameTime = (dt + history[1] + history[2]) / 3.0;
        history[0] = history[1];
        history[1] = history[2];
        history[2] = dt;

        smoothedFrameTime = actFrameTime;
        actFrameTime *= timeScale;
        frameSteps = actFrameTime / kFixedStepTime;
        return dt;
    }
    // One fixed step taken.
    void CountStep() { ++frameCount; }
    void AddGameTime(double seconds) { gameTime += seconds; }
    // A frame drawn at now.
    void FrameDrawn(double now) {
        renderFrameTime = now - lastRenderClock;
        lastRenderClock = now;
    }
    void SetRenderFrameTime(double seconds) { renderFrameTime = seconds; }
    // True once on each step that is a multiple of every: the step is remembered.
    bool CatchUpDue(int every) {
        if (frameCount % every != 0 || frameCount == cutsceneCatchUpStep) return false;
        cutsceneCatchUpStep = frameCount;
        return true;
    }
};

extern FrameClock frameClock;
