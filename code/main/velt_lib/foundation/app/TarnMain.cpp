/*
 * Runs the program from entry to exit. TarnMain runs RunEngine under RunReportingErrors, then
 * removes the window, shuts video down and shows the exit message if there is one. RunEngine
 * settles the video mode, creates the window and loops over update and render until an exception
 * leaves it. Quitting takes the same way out: a close message sets quitState to 1, and
 * EndFrameCheck answers that with Fatal.
 */
#include "foundation/app/TarnMain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "foundation/CommandLine.h"
#include "foundation/Exception.h"
#include "foundation/Keyboard.h"
#include "foundation/Log.h"
#include "foundation/Mouse.h"
#include "foundation/app/AppShell.h"
#include "graphics/RenderDevice.h"
#include "platform/registry/Registry.h"
#include "platform/window/Window.h"

char exitMessage[1024] = {};
void (*messagePumpHook)() = nullptr;

bool SettleVideoMode(bool* maximize) {
    bool fullscreen = FindArg("-window") == 0;

    int width = 0, height = 0, bits = 0, fsaa = desktopFsaa;
    // The globals change only when the record is read, so without one they keep what they held.
    if (ReadVideoSettings(&width, &height, &bits, &fsaa)) {
        videoWidth = width;
        videoHeight = height;
        videoBitDepth = static_cast<uint8_t>(bits);
        videoFsaa = fsaa != 0;
    }

    // Options apply in this order, so later ones win; one whose value words are missing is ignored.
    if (int i = FindArg("-size"); i && i + 2 < argCount) {
        // The bound covers both words: with argCount 4 and "-size" at index 1, indexes 2 and 3 are
        // read.
        videoWidth = std::atoi(argValues[i + 1]);
        videoHeight = std::atoi(argValues[i + 2]);
    }
    if (const char* v = FindArgValue("-bit")) videoBitDepth = static_cast<uint8_t>(std::atoi(v));
    if (const char* v = FindArgValue("-fsaa")) videoFsaa = std::atoi(v) != 0;
    // Overrides "-size" and "-fsaa". The bit depth is left to RunEngine, which learns the
    // desktop's depth only once the window exists.
    if (FindArg("-defaultVideoMode")) {
        videoWidth = desktopWidth;
        videoHeight = desktopHeight;
        videoFsaa = desktopFsaa;
    }
    if (maximize) *maximize = FindArg("-maximize") != 0;
    return fullscreen;
}

void* CreateMainWindow(const char* title, bool fullscreen, int x, int y, int width, int height) {
    mainWindow = platform::CreateNativeWindow(title, fullscreen, x, y, width, height);
    return mainWindow;
}

bool HandleWindowMessage(const platform::WindowMessage& message) {
    using platform::WindowMessageKind;
    switch (message.kind) {
    // Only a running game moves to 1, so another close message while quitting does not start the
    // quit again.
    case WindowMessageKind::kClose: quitState = quitState == 0 ? 1 : quitState; return true;
    case WindowMessageKind::kMove:
    case WindowMessageKind::kSize: OnWindowMovedOrResized(message); break;
    case WindowMessageKind::kActivate:
        // Key and button releases made while another window had the focus may not have arrived
        // here, so input starts afresh; the timer restarts so that the pause does not count as one
        // long frame.
        keyboard.Reset();
        mouse.Reset();
        ResetFrameTimer();
        appInactive = false;
        break;
    case WindowMessageKind::kDeactivate: appInactive = true; break;
    default: break;
    }
    keyboard.HandleMessage(message);
    mouse.HandleMessage(message);
    return false;
}

void PumpMessages() {
    for (;;) {
        platform::PollWindowMessages([](const platform::WindowMessage& m) { HandleWindowMessage(m); });
        // A pending quit returns even while inactive, so that EndFrameCheck can act on it.
        if (quitState != 0 || !appInactive) return;
        // An inactive game sleeps here until something happens.
        platform::WaitWindowMessage();
    }
}

void EndFrameCheck() {
    if (messagePumpHook) messagePumpHook();
    if (quitState == 1) {
        // Set before Fatal leaves the function, so a later call finds 2 and does not raise the
        // quit a second time.
        quitState = 2;
        Fatal(nullptr);
    }
}

int ShowMessageBox(void*, const char* text, const char* caption, unsigned flags) {
    (void)flags;
    return platform::ShowNativeMessageBox(text, caption ? caption : "Message", false);
}

void SetExitMessage(int code, const char* text) {
    // Running out of memory replaces the given text. A null text gives an empty message, which the
    // callers take as nothing to report.
    const char* shown = code == kErrorOutOfMemory ? GetBuiltinText("Errors", "OutOfMemory") : text;
    std::snprintf(exitMessage, sizeof exitMessage, "%s", shown ? shown : "");
}

namespace {

[[noreturn]] void InitFailed() { Fatal("%s", GetBuiltinText("Errors", "InitializationFailed")); }

// Everything between start-up and the end of the main loop; an engine exception leaves it.
void RunEngine() {
    std::string error;
    if (!platform::InitVideo(&error)) {
        appLog->Printf("Video initialisation failed: %s\n", error.c_str());
        InitFailed();
    }

    // Needed before SettleVideoMode, which may copy the desktop size, and before the centring
    // below.
    platform::DesktopMode desktop = platform::GetDesktopMode();
    desktopWidth = desktop.width;
    desktopHeight = desktop.height;

    bool maximize = false;
    bool fullscreen = SettleVideoMode(&maximize);

    // Centres the window: a desktop 1920 wide and a mode 800 wide give x = 560. A mode larger than
    // the desktop gives a negative position.
    int x = (desktopWidth - videoWidth) / 2;
    int y = (desktopHeight - videoHeight) / 2;
    PrepareDeviceWindow();  // the window system may fix the window's surfaces when it is made
    if (!CreateMainWindow("Veltrane", fullscreen, x, y, videoWidth, videoHeight)) {
        appLog->Printf("Window creation failed\n");
        InitFailed();
    }
    desktopBitDepth = static_cast<uint8_t>(platform::NativeWindowBitDepth(mainWindow));
    if (FindArg("-defaultVideoMode")) videoBitDepth = desktopBitDepth;
    platform::ShowNativeWindow(mainWindow, maximize);
    messagePumpHook = PumpMessages;

    try {
        AppInit(mainWindow, fullscreen);
        for (;;) {
            AppUpdate();
            AppRender(true);
        }
    } catch (...) {
        // Also runs when AppInit itself throws, so AppShutdown must cope with a start-up that
        // stopped half way. The rethrow hands the error to RunReportingErrors.
        AppShutdown();
        throw;
    }
}

}  // namespace

void RunReportingErrors(void (*body)()) {
    exitMessage[0] = '\0';
    try {
        body();
    } catch (const Exception& e) {
        SetExitMessage(e.code, e.message);
    } catch (const std::bad_alloc&) {
        // The standard library's own allocations run out the same way ours do.
        SetExitMessage(kErrorOutOfMemory, nullptr);
    } catch (const std::exception& e) {
        // This handler must stay below the one for bad_alloc, which derives from std::exception
        // and would otherwise end here.
        SetExitMessage(kErrorPlain, e.what());
    } catch (...) {
        SetExitMessage(kErrorPlain, "Unknown error.");
    }
    if (exitMessage[0]) appLog->Printf("\n%s\n\n", exitMessage);
}

int TarnMain(int argc, char** argv) {
    SetCommandLine(argc, argv);
    appLog->Open(nullptr, 'c', true);
    platform::InstallQuitSignals();

    RunReportingErrors(RunEngine);

    if (!cursorShown) {
        platform::ShowSystemCursor(true);
        cursorShown = true;
    }
    if (mainWindow) {
        platform::DestroyNativeWindow(mainWindow);
        mainWindow = nullptr;
    }
    platform::ShutdownVideo();

    // Comes after the window is gone and the cursor is back, so neither gets in the way of the
    // box.
    if (exitMessage[0]) ShowMessageBox(nullptr, exitMessage, "Message", 0);
    FreeCommandLine();
    return 0;
}
