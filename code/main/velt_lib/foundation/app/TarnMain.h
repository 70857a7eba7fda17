#pragma once
// The program entry, its one window, the once-per-frame message pump, the quit signal, the message box
// and the video-mode record in the settings.

#include <cstdint>

namespace platform {
struct WindowMessage;
}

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
extern char exitMessage[1024];
// 0 running, 1 quit requested, 2 quitting (the exception has been thrown).
extern int quitState;
extern bool appInactive;
extern void (*messagePumpHook)();

// The process entry: returns 0, or the status a script gave exit(n) after the normal shutdown.
int TarnMain(int argc, char** argv);

bool ReadVideoSettings(int* width, int* height, int* bitDepth, int* fsaa);
bool WriteVideoSettings(int width, int height, int bitDepth, int fsaa);

// Applies the registry record and the command-line options to the video-mode globals, as start-up does.
// Returns whether the program runs full screen; maximize tells whether "-maximize" was given.
bool SettleVideoMode(bool* maximize);

void* CreateMainWindow(const char* title, bool fullscreen, int x, int y, int width, int height);
// Reacts to one window message; true when it is handled (closing), false when it goes on to input.
bool HandleWindowMessage(const platform::WindowMessage& message);
void PumpMessages();
void EndFrameCheck();

int ShowMessageBox(void* owner, const char* text, const char* caption, unsigned flags);

// Runs the body; whatever it throws becomes the exit message (and a log line): the engine exception
// with its text (exhausted memory with the built-in text), other exceptions like codes 3 and 0.
void RunReportingErrors(void (*body)());

// The exit text for an exception code and text, as the entry reports it.
void SetExitMessage(int code, const char* text);
