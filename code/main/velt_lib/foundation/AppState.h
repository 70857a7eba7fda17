#pragma once
// The program's state that every subsystem may read: the video mode and the desktop's, the main window,
// the quit signal, the frame clock the shell publishes each pass, and the switches the command line
// and the scripts set. The shell (foundation/app) owns the functions that change them over a run;
// keeping the data down here lets lower code read it without reaching up into the shell.

#include <cstdint>

#include "base/Math3D.h"
#include "foundation/FrameClock.h"

// Requested video mode; the display-mode code reads it at bring-up and writes it back after a change.
extern int videoWidth;
extern int videoHeight;
extern uint8_t videoBitDepth;
extern bool videoFsaa;

// The desktop's mode.
extern int desktopWidth;
extern int desktopHeight;
extern uint8_t desktopBitDepth;
extern const bool desktopFsaa;

extern void* mainWindow;
extern bool cursorShown;
// 0 running, 1 quit requested, 2 quitting (the main loop has ended).
extern int quitState;
extern bool appInactive;

// Set by a run-time display-mode change and cleared at the start of every pass of the shell: true for the rest
// of the pass in which the mode changed. (The frame timer's reset is asked of the game manager apart.)
extern bool displayModeChanged;

extern char screenshotName[256];
extern bool screenshotRequested;
extern char appModeName[32];
extern int autosaveSetting;
extern bool cutsceneMode;
extern bool choiceMode;
extern int rewindCutsceneKey;

// Set by "-cheat" at start-up: the console may then be opened with Tab.
extern uint8_t cheatMode;
// The console cheat "super items": while set, items cost nothing.
extern uint8_t cheatSuperItems;
// The console cheats "immortal" (the hero loses no life) and "super damage" (the hero's attacks x 100).
extern uint8_t cheatImmortal;
extern uint8_t cheatSuperDamage;
// Flips with every presented frame.
extern unsigned char framePresentedParity;

// A developer switch: while set, object lists drawn forwards also draw each object's bounds in pass 0.
extern uint8_t showBounds;
// The developer mode: the game frame's developer keys work only while it is set. Cleared at start; nothing in
// the program sets it (tests do).
extern uint8_t devMode;
// A developer switch (ctrl+alt+r in developer mode): while set, running costs the hero no condition.
extern uint8_t devUnlimitedRun;
// The console cheat "ai off": no AI thinks while set.
extern uint8_t cheatAiOff;

// The video-mode record of the settings ("ScrWidth", "ScrHeight", "ScrBitDepth", "fsaa").
bool ReadVideoSettings(int* width, int* height, int* bitDepth, int* fsaa);
bool WriteVideoSettings(int width, int height, int bitDepth, int fsaa);
