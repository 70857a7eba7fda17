#pragma once
// The program clock, the fixed-rate step timer of the main loop and the frames-per-second counter.

// Seconds since the clock's first reading (taken during static initialisation); the first call answers 0.
double GetTime();

// Hands out a fixed number of steps per second of GetTime; callers poll NextStep in a loop and
// take one step per true answer.
class StepTimer {
public:
    static constexpr int kRunning = 0;
    // Rate 0 alternates between these two, so every polling round takes exactly one step.
    static constexpr int kSingleStepDue = 3;
    static constexpr int kSingleStepTaken = 4;
    static constexpr int kNotStarted = 8;
    // Past this many owed steps the timer starts over, so the counters never run out of range.
    static constexpr double kMaxDueSteps = 1000000.0;

    void Start(double newRate);
    void Restart() { Start(rate); }
    bool NextStep();
    // The same with the clock reading given, for callers that hold one already.
    bool NextStep(double now);

    int state = kNotStarted;  // any state above kSingleStepTaken yields no steps
    unsigned int stepCount = 0;
    double rate = 0;
    double startTime = 0;

private:
    void Start(double newRate, double now);
};

// Frames of the last full second.
class FpsCounter {
public:
    void Reset() { *this = FpsCounter(); }
    void CountFrame();
    void CountFrame(double now);

    double lastTime = 0;
    int frames = 0;
    int fps = 0;
};

// The main loop's 20-steps-per-second timer and its frame counter.
extern StepTimer stepTimer;
extern FpsCounter fpsCounter;
