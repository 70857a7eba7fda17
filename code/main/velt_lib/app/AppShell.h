#pragma once
// The application shell: brings the engine up and down in a fixed order and runs the frame. RunFrame is
// the main loop's one pass and the place that tells its order: the pass measured, messages, clock, fixed
// steps, update, render, present. The shell also keeps the frame clock and publishes it to the scripts every pass.

#include <memory>
#include <string>

#include "foundation/AppState.h"

namespace platform {
struct WindowMessage;
}
class FrameDriver;
class Resources;

// Start-up makes the caches' owner (before the game's start-up loads anything); shutdown lets it go
// once the scripts and the game's objects are gone and before the device is.
void AppInit(void* window, bool fullscreen, std::unique_ptr<Resources>& resources);
void AppShutdown(std::unique_ptr<Resources>& resources);
void ResetFrameTimer();

// One pass of the main loop; false once a quit has been asked for, so the loop ends and the normal
// shutdown runs.
bool RunFrame(FrameDriver& driver);

// The stages of a pass, each usable on its own.

struct FrameInput {
    bool skipCutscene = false;  // the cutscene's skip key was struck this pass
};
// Messages: the window's messages and the quit check, then this pass's keyboard and mouse, the
// screenshot key and the cutscene's skip key. False when quitting.
bool TakeMessages(FrameInput* input);

// Measures the pass (waiting out one shorter than the shortest frame time) before its messages are taken;
// returns the clamped raw frame time.
double MeasurePass();
// Clock: publishes the clock to the scripts and moves the game time on by the pass's measured time.
void AdvanceClock(double dt);

// Measures the frame ending at 'now' (seconds of GetTime): clamps it, smooths it over three frames,
// scales it and publishes it. Returns the clamped raw frame time.
double MeasureFrame(double now);

struct FixedSteps {
    int steps = 0;
    bool collected = false;  // the script state's garbage was collected in one of them
};
// Steps: takes every 50 ms step the step timer owes, the game's step in each.
FixedSteps TakeFixedSteps(FrameDriver& driver);

// Update: the GUI's cursor and hint, the game's update, the sound system; in a cutscene, the catch-up
// frame (rendered and presented, then the clock started again); a struck cutscene skip key then acts as
// a click. False when quitting.
bool UpdateFrame(FrameDriver& driver, const FrameInput& input);

// In cutscene mode a frame is shown and the frame clock starts again each time the step count reaches a
// new multiple of 15; true when this pass is such a one.
bool CutsceneCatchUp();

// Render: what it leaves to the present stage.
enum class RenderedFrame {
    kNone,      // nothing (quitting, or before the first step)
    kNotDrawn,  // the device could not draw: the frame counts, nothing is shown
    kDrawn,     // the frame is drawn and is shown
};
RenderedFrame RenderFrame(FrameDriver& driver);
// Present: shows a drawn frame and counts it.
void PresentRenderedFrame(RenderedFrame frame);

// The name of the next numbered screenshot after 'name': base "scr", five digits.
std::string NextScreenshotName(const char* name);
// The file a screenshot of 'name' is written to: ".tga" is added unless the name has an extension.
std::string ScreenshotFileName(const char* name);

void OnWindowMovedOrResized(const platform::WindowMessage& message);
