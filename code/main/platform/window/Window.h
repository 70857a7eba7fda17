#pragma once
// The main window and its messages, over SDL2. Engine code sees only these types; the native window
// handle is opaque (the render device, which lives beside the ports, knows what it is).

#include <string>

namespace platform {

struct DesktopMode {
    int width = 0;
    int height = 0;
    int bitDepth = 0;
};

// The window-system messages the engine reacts to, translated from the native events.
enum class WindowMessageKind {
    kClose,       // the user or a signal asks the program to end
    kMove,        // x, y: client position
    kSize,        // width, height: client size
    kActivate,    // the application became the active one
    kDeactivate,  // it lost that
    kInput,       // keyboard, text or mouse event: nativeEvent points at it, for the input layer
    kOther,
};

struct WindowMessage {
    WindowMessageKind kind = WindowMessageKind::kOther;
    int x = 0, y = 0;
    int width = 0, height = 0;
    const void* nativeEvent = nullptr;
};

using WindowMessageHandler = void (*)(const WindowMessage& message);

// Brings up the video subsystem; with no display it chooses SDL's offscreen driver.
bool InitVideo(std::string* error);
void ShutdownVideo();
// True when there is no real display (offscreen or dummy driver).
bool IsHeadless();

DesktopMode GetDesktopMode();

// Fullscreen: a borderless topmost window covering the desktop. Windowed: a captioned, resizable window
// whose client area is width x height at (x, y). Returns the opaque native handle, or null.
void* CreateNativeWindow(const char* title, bool fullscreen, int x, int y, int width, int height);
void ShowNativeWindow(void* window, bool maximized);
void DestroyNativeWindow(void* window);
int NativeWindowBitDepth(void* window);
void SetNativeWindowTitle(void* window, const char* utf8Title);
// Leaves full screen and gives the window this client size.
void SetNativeWindowSize(void* window, int width, int height);
// Makes the window what CreateNativeWindow makes for a window, whatever it was made as: captioned,
// resizable, not on top, its client area width x height at (x, y).
void MakeNativeWindowWindowed(void* window, int x, int y, int width, int height);

// The game's frames are width x height and shown in the window scaled, their aspect kept (a Letterbox of
// the window's client area): mouse positions are then given, and the cursor placed, in the frame's
// pixels. 0 x 0: the window's own pixels again.
void SetNativeWindowFrameSize(void* window, int width, int height);
// A client point of the window as a point of its frame, and back; unchanged when the frame is unscaled.
void ClientToFramePoint(void* window, int* pX, int* pY);
void FrameToClientPoint(void* window, int* pX, int* pY);

void ShowSystemCursor(bool show);

// Hands every pending message to the handler; returns when the queue is empty.
void PollWindowMessages(WindowMessageHandler handler);
// Sleeps until a message (or a quit signal) arrives.
void WaitWindowMessage();

// SIGTERM and SIGINT arrive as a kClose message, so they take the normal way out; the hook (may be null)
// runs inside the first signal's handler, so it must be safe there. A second signal ends the process.
// SIGXFSZ is ignored: a write past the file-size limit fails (EFBIG) like one on a full disk, and the
// writer says so, instead of the process ending.
void InstallQuitSignals(void (*onFirstSignal)() = nullptr);
// True once a quit signal has come: long loads ask it to stop early, as the program is closing.
bool QuitSignalReceived();

// The system message box; falls back to standard error when no display can show one. Returns the
// button pressed, or 0 when no message box was shown.
int ShowNativeMessageBox(const char* text, const char* caption, bool error);
// The same with OK and Cancel buttons: 1 OK, 2 Cancel (also a box closed without a button), 0 none shown.
int ShowNativeOkCancelBox(const char* text, const char* caption);

}  // namespace platform
