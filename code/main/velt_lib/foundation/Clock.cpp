/*
 * Measures time from a fixed zero on a monotonic clock and builds two pollers on it. StepTimer
 * compares the steps due since its start with those handed out; FpsCounter collects frames until
 * its interval is over, then publishes the count.
 */
#include "foundation/Clock.h"

#include <chrono>
#include <cmath>

namespace {

// A monotonic clock: wall-clock changes never make game time jump.
using ClockType = std::chrono::steady_clock;

// A local static is set on first use, so GetTime also works during another file's static
// initialisation.
ClockType::time_point ClockZero() {
    static const ClockType::time_point zero = ClockType::now();
    return zero;
}

// Read once at static initialisation so that the clock's zero is the start of the process.
[[maybe_unused]] const double clockStartReading = GetTime();

}  // namespace

StepTimer stepTimer;
FpsCounter fpsCounter;

double GetTime() {
    ClockType::time_point zero = ClockZero();
    return std::chrono::duration<double>(ClockType::now() - zero).count();
}

void StepTimer::Start(double newRate) { Start(newRate, GetTime()); }

void StepTimer::Start(double newRate, double now) {
    state = newRate == 0 ? kSingleStepDue : kRunning;
    stepCount = 0;
    rate = newRate;
    startTime = now;
}

bool StepTimer::NextStep() {
    if (state > kSingleStepTaken) return false;
    return NextStep(GetTime());
}

bool StepTimer::NextStep(double now) {
    if (state > kSingleStepTaken) return false;
    if (state == kSingleStepDue) {
        state = kSingleStepTaken;
        return true;
    }
    if (state == kSingleStepTaken) {
        state = kSingleStepDue;
        return false;
    }
    // At rate 20, 0.26 s after the start gives 5 due; with stepCount 3, two more calls answer
    // true.
    double due = std::trunc((now - startTime) * rate);
    if (static_cast<double>(stepCount) < due) {
        ++stepCount;
        return true;
    }
    // Reached only when no step is owed, so starting over loses none.
    if (due > kMaxDueSteps) Start(rate, now);
    return false;
}

void FpsCounter::CountFrame() { CountFrame(GetTime()); }

void FpsCounter::CountFrame(double now) {
    if (now - lastTime >= 1.001) {
        fps = frames;
        frames = 0;
        lastTime = now;
    } else {
        ++frames;
    }
}
