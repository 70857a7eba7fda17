#pragma once
// The application shell: brings the engine up and down in a fixed order, and supplies the two calls the
// main loop repeats for ever. It also keeps the program's time: the smoothed frame time every moving
// thing scales by, the game time and the fixed 20 Hz step count, published to the scripts every pass.

#include <string>

#include "foundation/AppState.h"

namespace platform {
struct WindowMessage;
}

extern double frameTimeHistory[3];  // the last three clamped raw frame times, oldest first
extern double lastFrameClock;
extern double frameSteps;
extern const float fixedStepTime;
extern double lastRenderClock;

void AppInit(void* window, bool fullscreen);
void AppShutdown();
void AppUpdate();
void AppRender(bool present);
void ResetFrameTimer();

// The pieces of a pass, each usable on its own.

// Measures the frame ending at 'now' (seconds of GetTime): clamps it, smooths it over three frames,
// scales it and publishes it. Returns the clamped raw frame time.
double MeasureFrame(double now);

struct FixedSteps {
    int steps = 0;
    bool collected = false;  // the script state's garbage was collected in one of them
};
// Takes every 50 ms step the step timer owes.
FixedSteps TakeFixedSteps();

// In cutscene mode the frame is drawn and the timer reset each time the step count reaches a new
// multiple of 15; true when that happened in this call.
bool CutsceneCatchUp();

// The name of the next numbered screenshot after 'name': base "scr", five digits.
std::string NextScreenshotName(const char* name);
// The file a screenshot of 'name' is written to: ".tga" is added unless the name has an extension.
std::string ScreenshotFileName(const char* name);

void OnWindowMovedOrResized(const platform::WindowMessage& message);
