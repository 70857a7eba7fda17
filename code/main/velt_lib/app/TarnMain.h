#pragma once
// The program entry, its one window, the once-per-frame message pump, the quit signal, the message box
// and the video-mode record in the settings.

#include <cstdint>

#include "foundation/AppState.h"

namespace platform {
struct WindowMessage;
}

extern char exitMessage[1024];
extern void (*messagePumpHook)();

// The status of a program a fatal error stopped (its message shown, the normal shutdown run).
constexpr int kFatalExitStatus = 1;

// The process entry: returns 0, the status a script gave exit(n) after the normal shutdown, or
// kFatalExitStatus when a fatal error stopped the program.
int TarnMain(int argc, char** argv);
// A script's exit(n): the normal shutdown starts, and TarnMain then returns n.
void RequestExit(int status);

// Applies the registry record and the command-line options to the video-mode globals, as start-up does.
// Returns whether the program runs full screen; maximize tells whether "-maximize" was given.
bool SettleVideoMode(bool* maximize);

void* CreateMainWindow(const char* title, bool fullscreen, int x, int y, int width, int height);
// Reacts to one window message; true when it is handled (closing), false when it goes on to input.
bool HandleWindowMessage(const platform::WindowMessage& message);
void PumpMessages();
// Pumps the messages and looks at the quit signal: a quit asked for since the last check throws the quit
// exception (code 0, no text), which the entry takes as an ordinary end; false while the quit is under way
// (the shutdown), true while the program runs on.
bool EndFrameCheck();

int ShowMessageBox(void* owner, const char* text, const char* caption, unsigned flags);

// Runs the body; whatever it throws becomes the exit message (and a log line): the engine exception
// with its text (exhausted memory with the built-in text), other exceptions like codes 3 and 0.
void RunReportingErrors(void (*body)());

// The exit text for an exception code and text, as the entry reports it.
void SetExitMessage(int code, const char* text);
