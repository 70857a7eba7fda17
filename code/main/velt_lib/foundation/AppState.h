#pragma once
// The program's state that every subsystem may read, grouped by the part that writes it: the display (the
// video mode, the desktop's, the main window, the cursor), the shell's run (the quit, the screenshot, the
// window's focus, the autosave setting), the scripts' modes (cutscene, choice), the cheats and the developer
// switches. Each group names its writer; another part that must change a value calls the owner's function
// below. Keeping the data down here lets lower code read it without reaching up into the writer's library.

#include <cstdint>

#include "base/Math3D.h"
#include "foundation/FrameClock.h"

// ---- The display: the shell sets the requested mode at start-up; the display-mode code (graphics) writes
// it back after a change, both through the functions below ----
// Requested video mode; the display-mode code reads it at bring-up and writes it back after a change.
extern int videoWidth;
extern int videoHeight;
extern uint8_t videoBitDepth;
extern bool videoFsaa;
// The requested mode's parts, set by the shell's start-up and by a mode change.
void SetVideoSize(int width, int height);
void SetVideoBitDepth(uint8_t bits);
void SetVideoFsaa(bool fsaa);
// The desktop's mode (the shell's, at start-up).
extern int desktopWidth;
extern int desktopHeight;
extern uint8_t desktopBitDepth;
extern const bool desktopFsaa;
extern void* mainWindow;
extern bool cursorShown;
// Shows or hides the system's cursor over the main window, and keeps cursorShown to match.
void ShowCursor(bool show);
// Set by a run-time display-mode change and cleared at the start of every pass of the shell: true for the rest
// of the pass in which the mode changed. (The frame timer's reset is asked of the game manager apart.)
extern bool displayModeChanged;
inline void MarkDisplayModeChanged() { displayModeChanged = true; }
inline void ClearDisplayModeChanged() { displayModeChanged = false; }
// Flips with every presented frame; a mode change starts it again at 0.
extern unsigned char framePresentedParity;
inline void FlipPresentedParity() { framePresentedParity ^= 1; }
inline void ResetPresentedParity() { framePresentedParity = 0; }

// ---- The shell's run (app); others ask through the functions below ----
// 0 running, 1 quit requested, 2 quitting (the main loop has ended).
extern int quitState;
// Asks the shell to quit after this frame: 0 becomes 1; a quit asked or under way stays as it is.
void RequestQuit();
// The shell's loop has met the quit asked: 2 from now on.
void QuitTaken();
extern bool appInactive;
extern char screenshotName[256];
extern bool screenshotRequested;
// The next render takes a screenshot; a name (cut to 255 characters) replaces the last one, null or empty
// keeps it.
void RequestScreenshot(const char* name);
// The screenshot asked for has been taken.
void ScreenshotTaken();
// The name screenshots start from at a start-up: "scr".
void ResetScreenshotName();
extern int autosaveSetting;

// ---- The scripts' modes (script, bindings) ----
extern char appModeName[32];
// The mode's name, cut to 31 characters.
void SetAppModeName(const char* name);
extern bool cutsceneMode;
extern bool choiceMode;
extern int rewindCutsceneKey;

// ---- The cheats: written by the game (gameflow: the command line at start-up and the cheat words) ----
// Set by "-cheat" at start-up: the console may then be opened with Tab.
extern uint8_t cheatMode;
// The console cheat "super items": while set, items cost nothing.
extern uint8_t cheatSuperItems;
// The console cheats "immortal" (the hero loses no life) and "super damage" (the hero's attacks x 100).
extern uint8_t cheatImmortal;
extern uint8_t cheatSuperDamage;
// The console cheat "ai off": no AI thinks while set.
extern uint8_t cheatAiOff;

// ---- The developer switches (gameflow's developer keys; tests) ----
// While set, object lists drawn forwards also draw each object's bounds in pass 0.
extern uint8_t showBounds;
// The developer mode: the game frame's developer keys work only while it is set. Cleared at start; nothing in
// the program sets it (tests do).
extern uint8_t devMode;
// A developer switch (ctrl+alt+r in developer mode): while set, running costs the hero no condition.
extern uint8_t devUnlimitedRun;

// The video-mode record of the settings ("ScrWidth", "ScrHeight", "ScrBitDepth", "fsaa").
bool ReadVideoSettings(int* width, int* height, int* bitDepth, int* fsaa);
bool WriteVideoSettings(int width, int height, int bitDepth, int fsaa);
