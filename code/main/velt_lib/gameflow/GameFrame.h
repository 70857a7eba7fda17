#pragma once
// The game as the application shell sees it: its start-up and shutdown at fixed points of the shell's,
// and the game's three stages of the frame.

#include <cstdint>

class InputFrame;

// The game's editor switch: 2 and 4 run the collision-block editor in place of the game's update. The
// command-line option "-cdoeditor [FILE]" sets it at start-up.
extern int32_t gameEditorMode;
bool InBlockEditor();
// While set (the script function UpdateObjects), the game frame advances particle systems, snow and rain.
extern uint8_t updateObjectsFlag;

void GameInit();
void GameShutdown();
// Frame 0 of the health-bar sprite ("data\bitmap\hpbar", read by GameInit) on stage 0; false without it.
bool BindHealthBar();
void PresentFrame(bool flag);

// The frame's driver: the shell runs each pass's three stages through it; the game itself is the game
// manager (`game`), which the driver's update calls. It keeps no state of its own.
class FrameDriver {
public:
    // One fixed 20 Hz step: the current location's (outside the collision-block editor).
    void Step();
    // Once a pass after the steps: the console's keys; unless the console is open, the script "Update" (or
    // the collision-block editor in its place) and the script tasks. Then, unless the console is open or a
    // script failed: the developer keys (in developer mode), the GUI's update, the game manager's (the
    // location's frame, travel), sounds, particles and weather, the texture cache's purge, the gamma fader
    // and the screen fade. The pass's input is the frame given, handed down to each.
    void Update(const InputFrame& input);
    // The background or the full-screen bitmap, then the view; the collision-block editor's drawing, and a
    // veil over it all while the console is open for typing. Black after a script error. The collision-block
    // editor's markers follow the frame's mouse.
    void Render(const InputFrame& input);

private:
    // The scene, then (unless the location is drawing its own picture) the script "Render" and the cursor
    // window, which a dragged item's picture replaces.
    void RenderView();
    // The location, the margins and the screen fade over it, the editor's overlay and the GUI's windows;
    // false after a script error.
    bool RenderScene();
    void UpdateWorld(const InputFrame& input);
    void FinishFrame();
    // "nasterisk" the next loaded location, "slash" the previous one, ctrl+shift+"del" drops the current
    // one; ctrl+alt+"r" switches the unlimited run.
    void HandleDeveloperKeys(const InputFrame& input);
};
