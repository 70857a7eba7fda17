/*
 * Wraps SDL2 windows, events, quit signals and message boxes behind opaque handles and the
 * engine's own message type. PollWindowMessages first turns a newly noted signal into a close
 * message, then translates and hands over SDL's queued events; WaitWindowMessage sleeps until
 * either source has something. The signal handler and the polling code share two counters, one
 * written by each side. A frame size attached to a window decides whether mouse points are
 * converted through a letterbox. InitVideo has to come before window creation, and
 * DestroyNativeWindow frees the attached size.
 */
#include "platform/window/Window.h"

#include <SDL.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "base/Letterbox.h"

namespace platform {
namespace {

// The size of the frames shown scaled in a window, kept with the window.
constexpr const char* kFrameSizeKey = "velt.frameSize";
// Allocated by SetNativeWindowFrameSize and owned through the SDL window's data slot; a missing
// entry means the frames are unscaled.
struct FrameSize {
    int width = 0, height = 0;
};

// The window's letterbox in its client area; false when its frames are not scaled.
bool WindowLetterbox(SDL_Window* window, Letterbox* pBox) {
    const auto* pFrame = window ? static_cast<const FrameSize*>(SDL_GetWindowData(window, kFrameSizeKey)) : nullptr;
    if (!pFrame) return false;
    // The client size is asked for at every call, so a resized window needs no update of the
    // stored frame size.
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    *pBox = FitLetterbox(pFrame->width, pFrame->height, w, h);
    return true;
}

// Written only inside the signal handler, hence volatile sig_atomic_t. It goes from 0 to 1 and
// stays there, as a second signal takes the other branch.
volatile std::sig_atomic_t quitSignals = 0;
// The value of quitSignals already reported as a close message; the two differ only while a signal
// awaits delivery.
std::sig_atomic_t quitSignalsSeen = 0;

void (*firstQuitSignalHook)() = nullptr;

// The first signal asks for a normal shutdown (and stops running scripts through the hook); a second
// one ends the process at once, as the signal does by default.
void OnQuitSignal(int signal) {
    if (quitSignals != 0) {
        // The signal being handled is blocked until this handler returns, so the raised one stays
        // pending and then meets the default action, which ends the process.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    quitSignals = quitSignals + 1;
    if (firstQuitSignalHook) firstQuitSignalHook();
}

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x && *x) || (wayland && *wayland);
}

WindowMessage Translate(const SDL_Event& event) {
    WindowMessage m;
    // Points at the caller's event, so it is valid only while the handler runs; a handler that
    // needs it later must copy the event.
    m.nativeEvent = &event;
    switch (event.type) {
    case SDL_QUIT: m.kind = WindowMessageKind::kClose; break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        // SDL also queues SDL_QUIT when the last window is closed, so one click can deliver kClose
        // twice.
        case SDL_WINDOWEVENT_CLOSE: m.kind = WindowMessageKind::kClose; break;
        case SDL_WINDOWEVENT_MOVED:
            m.kind = WindowMessageKind::kMove;
            m.x = event.window.data1;
            m.y = event.window.data2;
            break;
        // SIZE_CHANGED also comes for sizes set by the program, whereas SDL's RESIZED event
        // reports only outside changes.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            m.kind = WindowMessageKind::kSize;
            m.width = event.window.data1;
            m.height = event.window.data2;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: m.kind = WindowMessageKind::kActivate; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: m.kind = WindowMessageKind::kDeactivate; break;
        default: break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL: m.kind = WindowMessageKind::kInput; break;
    default: break;
    }
    return m;
}

bool TakeQuitSignal(WindowMessageHandler handler) {
    std::sig_atomic_t now = quitSignals;
    if (now == quitSignalsSeen) return false;
    // Marked as seen before the handler runs, so a handler that polls again doesn't get the same
    // signal twice.
    quitSignalsSeen = now;
    WindowMessage m;
    m.kind = WindowMessageKind::kClose;
    handler(m);
    return true;
}

}  // namespace

bool InitVideo(std::string* error) {
    // Signals are ours (InstallQuitSignals); SDL must not turn them into its own quit events twice.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Hints must be set before the subsystem starts. A driver named in the environment keeps
    // precedence over the offscreen choice.
    if (!HasDisplay() && !std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    return true;
}

void ShutdownVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS); }

bool IsHeadless() {
    const char* driver = SDL_GetCurrentVideoDriver();
    // Before InitVideo no driver is current, so the environment alone decides.
    if (!driver) return !HasDisplay();
    return SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0;
}

DesktopMode GetDesktopMode() {
    DesktopMode mode;
    SDL_DisplayMode dm;
    if (SDL_GetDesktopDisplayMode(0, &dm) == 0) {
        mode.width = dm.w;
        mode.height = dm.h;
        mode.bitDepth = static_cast<int>(SDL_BITSPERPIXEL(dm.format));
        if (mode.bitDepth == 24) mode.bitDepth = 32;  // X servers report 24 for 32-bit visuals
    }
    // Also covers a failed query, which leaves both sizes at 0. One bad dimension replaces both,
    // so the pair stays consistent.
    if (mode.width <= 0 || mode.height <= 0) {
        // The offscreen driver has no desktop of its own; it behaves as a common one.
        mode.width = 1024;
        mode.height = 768;
    }
    if (mode.bitDepth <= 0) mode.bitDepth = 32;
    return mode;
}

void* CreateNativeWindow(const char* title, bool fullscreen, int x, int y, int width, int height) {
    // Created hidden, so nothing appears until ShowNativeWindow is called.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (fullscreen) {
        DesktopMode desktop = GetDesktopMode();
        flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP;
        // The caller's position and size are ignored here; the desktop's replace them.
        x = 0;
        y = 0;
        width = desktop.width;
        height = desktop.height;
    } else {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    if (width <= 0 || height <= 0) return nullptr;
    return SDL_CreateWindow(title, x, y, width, height, flags);
}

void ShowNativeWindow(void* window, bool maximized) {
    auto* w = static_cast<SDL_Window*>(window);
    if (!w) return;
    SDL_ShowWindow(w);
    if (maximized) SDL_MaximizeWindow(w);
}

void DestroyNativeWindow(void* window) {
    if (!window) return;
    // SDL doesn't free what a data pointer refers to, so the frame size must go while the window
    // still exists.
    SetNativeWindowFrameSize(window, 0, 0);
    SDL_DestroyWindow(static_cast<SDL_Window*>(window));
}

int NativeWindowBitDepth(void* window) {
    auto* w = static_cast<SDL_Window*>(window);
    // A null window is treated like an unknown format and yields 32.
    Uint32 format = w ? SDL_GetWindowPixelFormat(w) : static_cast<Uint32>(SDL_PIXELFORMAT_UNKNOWN);
    int bits = format == SDL_PIXELFORMAT_UNKNOWN ? 32 : static_cast<int>(SDL_BITSPERPIXEL(format));
    return bits == 24 ? 32 : bits;
}

void SetNativeWindowTitle(void* window, const char* utf8Title) {
    if (window && utf8Title) SDL_SetWindowTitle(static_cast<SDL_Window*>(window), utf8Title);
}

void SetNativeWindowSize(void* window, int width, int height) {
    auto* w = static_cast<SDL_Window*>(window);
    if (!w || width <= 0 || height <= 0) return;
    // Ends only SDL's own fullscreen state; the borderless and topmost flags stay, and
    // MakeNativeWindowWindowed is what clears them.
    SDL_SetWindowFullscreen(w, 0);
    SDL_SetWindowSize(w, width, height);
}

void MakeNativeWindowWindowed(void* window, int x, int y, int width, int height) {
    auto* w = static_cast<SDL_Window*>(window);
    if (!w || width <= 0 || height <= 0) return;
    SDL_SetWindowFullscreen(w, 0);
    SDL_SetWindowAlwaysOnTop(w, SDL_FALSE);
    SDL_SetWindowBordered(w, SDL_TRUE);
    SDL_SetWindowResizable(w, SDL_TRUE);
    SDL_SetWindowSize(w, width, height);
    SDL_SetWindowPosition(w, x, y);
}

void SetNativeWindowFrameSize(void* window, int width, int height) {
    auto* w = static_cast<SDL_Window*>(window);
    if (!w) return;
    FrameSize* pNew = width > 0 && height > 0 ? new FrameSize{width, height} : nullptr;
    // SDL_SetWindowData returns the previous pointer, so the old size is freed as the new one
    // takes its place. With 0 x 0 a null is stored, and deleting a null is harmless on the first
    // call.
    delete static_cast<FrameSize*>(SDL_SetWindowData(w, kFrameSizeKey, pNew));
}

void ClientToFramePoint(void* window, int* pX, int* pY) {
    Letterbox box;
    // Without a frame size the point is left untouched.
    if (WindowLetterbox(static_cast<SDL_Window*>(window), &box)) AreaToFrame(box, pX, pY);
}

void FrameToClientPoint(void* window, int* pX, int* pY) {
    Letterbox box;
    if (WindowLetterbox(static_cast<SDL_Window*>(window), &box)) FrameToArea(box, pX, pY);
}

void ShowSystemCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

void PollWindowMessages(WindowMessageHandler handler) {
    // Signals go first, so a close request isn't held up behind a long event queue.
    TakeQuitSignal(handler);
    SDL_Event event;
    while (SDL_PollEvent(&event)) handler(Translate(event));
}

void WaitWindowMessage() {
    // Short waits, so that a quit signal is never left waiting for the next window event.
    while (quitSignals == quitSignalsSeen) {
        // The null argument leaves the event in the queue for PollWindowMessages. A signal that
        // lands just after the loop's test is noticed within about 100 ms. Until a poll marks it
        // as seen, later calls return at once.
        if (SDL_WaitEventTimeout(nullptr, 100)) return;
    }
}

void InstallQuitSignals(void (*onFirstSignal)()) {
    // Stored before the handlers are installed, so a signal arriving immediately already finds the
    // hook.
    firstQuitSignalHook = onFirstSignal;
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    std::signal(SIGXFSZ, SIG_IGN);
}

bool QuitSignalReceived() { return quitSignals != 0; }

int ShowNativeMessageBox(const char* text, const char* caption, bool error) {
    if (!text) text = "";
    if (!caption) caption = "Message";
    // Both tests matter: a display can exist while SDL runs on the offscreen driver.
    if (HasDisplay() && !IsHeadless()) {
        Uint32 flags = error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
        if (SDL_ShowSimpleMessageBox(flags, caption, text, nullptr) == 0) return 1;  // IDOK
    }
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return 0;
}

int ShowNativeOkCancelBox(const char* text, const char* caption) {
    if (!text) text = "";
    if (!caption) caption = "Message";
    if (HasDisplay() && !IsHeadless()) {
        const SDL_MessageBoxButtonData buttons[2] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"},
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "Cancel"},
        };
        SDL_MessageBoxData box = {SDL_MESSAGEBOX_INFORMATION, nullptr, caption, text, 2, buttons, nullptr};
        // SDL reports -1 for a box closed without a button, so 1 gives 1, while 2 and -1 both give
        // 2.
        int pressed = 0;
        // Closing the box without a button counts as Cancel.
        if (SDL_ShowMessageBox(&box, &pressed) == 0) return pressed == 1 ? 1 : 2;
    }
    std::fprintf(stderr, "%s: %s\n", caption, text);
    // Zero is neither answer: the caller must decide what to do when nobody could be asked.
    return 0;
}

}  // namespace platform
