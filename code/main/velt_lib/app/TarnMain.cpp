#include "app/TarnMain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/AppShell.h"
#include "app/Resources.h"
#include "device_api/RenderDevice.h"
#include "foundation/CommandLine.h"
#include "foundation/Exception.h"
#include "foundation/FrameClock.h"
#include "foundation/Keyboard.h"
#include "foundation/Log.h"
#include "foundation/Mouse.h"
#include "gameflow/GameFrame.h"
#include "platform/input/InputReplay.h"
#include "platform/registry/Registry.h"
#include "platform/window/Window.h"
#include "script/ScriptHost.h"

char exitMessage[1024] = {};
void (*messagePumpHook)() = nullptr;

namespace {

// The status exit(n) asked for; the process ends with it once the normal shutdown has run.
int requestedExitStatus = 0;

// "-replay FILE": timed input events given to the window before each pass, on the game's clock.
platform::InputReplay inputReplay;

int ReplayKeyScanCode(const char* name) { return Keyboard::ScanCodeOf(Keyboard::KeyCode(name)); }

void OpenInputReplay() {
    const char* file = FindArgValue("-replay");
    if (!file) return;
    if (!inputReplay.Open(file, ReplayKeyScanCode)) appLog->Printf("Could not open the input replay \"%s\"\n", file);
}

void FeedInputReplay() {
    if (!inputReplay.IsOpen()) return;
    std::vector<std::string> problems;
    inputReplay.Feed(frameClock.gameTime, mainWindow, &problems);
    for (const std::string& problem : problems) appLog->Printf("Input replay: %s\n", problem.c_str());
}

}  // namespace

void RequestExit(int status) {
    requestedExitStatus = status;
    RequestQuit();
}

namespace {

// Inside the signal handler: a script that never returns would never let the main loop see the quit.
void StopScripts() { lua4::InterruptScripts(false); }

}  // namespace

namespace {

constexpr int kDefaultVideoWidth = 1024;
constexpr int kDefaultVideoHeight = 768;
constexpr int kMinVideoWidth = 320;
constexpr int kMinVideoHeight = 200;
constexpr int kMaxVideoSize = 16384;

// A size no window can have stops every start with "Window creation failed": it falls back to the
// default, and the log names where it came from.
void CheckVideoSize(const char* source) {
    if (videoWidth >= kMinVideoWidth && videoWidth <= kMaxVideoSize && videoHeight >= kMinVideoHeight &&
        videoHeight <= kMaxVideoSize)
        return;
    appLog->Printf("Screen size %dx%d from %s is out of range (%dx%d to %dx%d): using %dx%d\n", videoWidth, videoHeight,
                   source, kMinVideoWidth, kMinVideoHeight, kMaxVideoSize, kMaxVideoSize, kDefaultVideoWidth,
                   kDefaultVideoHeight);
    SetVideoSize(kDefaultVideoWidth, kDefaultVideoHeight);
}

// A decimal option value read as atoi reads it: the leading number of the word ("800x" is 800, a word
// without one 0); a number past what an int holds becomes a value the size check refuses.
int ParseSizeOption(const char* text) {
    long long value = std::strtoll(text, nullptr, 10);
    if (value < 0 || value > kMaxVideoSize) return -1;
    return static_cast<int>(value);
}

}  // namespace

bool SettleVideoMode(bool* maximize) {
    bool fullscreen = FindArg("-window") == 0;

    int width = 0, height = 0, bits = 0, fsaa = desktopFsaa;
    if (ReadVideoSettings(&width, &height, &bits, &fsaa)) {
        SetVideoSize(width, height);
        SetVideoBitDepth(static_cast<uint8_t>(bits));
        SetVideoFsaa(fsaa != 0);
        std::string source = "ScrWidth/ScrHeight in " + RegistryKey::SettingsFilePath();
        CheckVideoSize(source.c_str());
    }

    // Options apply in this order, so later ones win; one whose value words are missing is ignored.
    if (int i = FindArg("-size"); i && i + 2 < argCount) {
        SetVideoSize(ParseSizeOption(argValues[i + 1]), ParseSizeOption(argValues[i + 2]));
        CheckVideoSize("-size");
    }
    if (const char* v = FindArgValue("-bit")) SetVideoBitDepth(static_cast<uint8_t>(std::atoi(v)));
    if (const char* v = FindArgValue("-fsaa")) SetVideoFsaa(std::atoi(v) != 0);
    if (FindArg("-defaultVideoMode")) {
        SetVideoSize(desktopWidth, desktopHeight);
        SetVideoFsaa(desktopFsaa);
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
    case WindowMessageKind::kClose: RequestQuit(); return true;
    case WindowMessageKind::kMove:
    case WindowMessageKind::kSize: OnWindowMovedOrResized(message); break;
    case WindowMessageKind::kActivate:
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
    FeedInputReplay();
    for (;;) {
        platform::PollWindowMessages([](const platform::WindowMessage& m) { HandleWindowMessage(m); });
        if (quitState != 0 || !appInactive) return;
        // An inactive game sleeps here until something happens.
        platform::WaitWindowMessage();
    }
}

bool EndFrameCheck() {
    if (messagePumpHook) messagePumpHook();
    if (quitState == 1) {
        // The quit leaves whatever loop or script is running (a video, a chooser), straight to the shutdown.
        QuitTaken();
        throw Exception(kErrorPlain, "");
    }
    return quitState == 0;
}

int ShowMessageBox(void*, const char* text, const char* caption, unsigned flags) {
    (void)flags;
    return platform::ShowNativeMessageBox(text, caption ? caption : "Message", false);
}

void SetExitMessage(int code, const char* text) {
    const char* shown = code == kErrorOutOfMemory ? GetBuiltinText("Errors", "OutOfMemory") : text;
    std::snprintf(exitMessage, sizeof exitMessage, "%s", shown ? shown : "");
}

namespace {

[[noreturn]] void InitFailed() { Fatal("%s", GetBuiltinText("Errors", "InitializationFailed")); }

// Everything between start-up and shutdown. A quit ends the main loop; a fatal error (an engine
// exception) leaves it, and the shutdown runs either way.
void RunEngine() {
    std::string error;
    if (!platform::InitVideo(&error)) {
        appLog->Printf("Video initialisation failed: %s\n", error.c_str());
        InitFailed();
    }

    platform::DesktopMode desktop = platform::GetDesktopMode();
    desktopWidth = desktop.width;
    desktopHeight = desktop.height;

    bool maximize = false;
    bool fullscreen = SettleVideoMode(&maximize);

    int x = (desktopWidth - videoWidth) / 2;
    int y = (desktopHeight - videoHeight) / 2;
    PrepareDeviceWindow();  // the window system may fix the window's surfaces when it is made
    if (!CreateMainWindow("Veltrane", fullscreen, x, y, videoWidth, videoHeight)) {
        appLog->Printf(
            "Window creation failed (%dx%d): change ScrWidth/ScrHeight in %s or start with -size WIDTH "
            "HEIGHT\n",
            videoWidth, videoHeight, RegistryKey::SettingsFilePath().c_str());
        InitFailed();
    }
    desktopBitDepth = static_cast<uint8_t>(platform::NativeWindowBitDepth(mainWindow));
    if (FindArg("-defaultVideoMode")) SetVideoBitDepth(desktopBitDepth);
    platform::ShowNativeWindow(mainWindow, maximize);
    OpenInputReplay();
    messagePumpHook = PumpMessages;

    std::unique_ptr<Resources> resources;
    try {
        AppInit(mainWindow, fullscreen, resources);
        FrameDriver driver;
        while (RunFrame(driver)) {}
    } catch (...) {
        AppShutdown(resources);
        throw;
    }
    AppShutdown(resources);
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
        SetExitMessage(kErrorPlain, e.what());
    } catch (...) {
        SetExitMessage(kErrorPlain, "Unknown error.");
    }
    if (exitMessage[0]) appLog->Printf("\n%s\n\n", exitMessage);
}

int TarnMain(int argc, char** argv) {
    SetCommandLine(argc, argv);
    appLog->Open(nullptr, 'c', true);
    platform::InstallQuitSignals(StopScripts);

    RunReportingErrors(RunEngine);

    if (!cursorShown) ShowCursor(true);
    if (mainWindow) {
        platform::DestroyNativeWindow(mainWindow);
        mainWindow = nullptr;
    }
    platform::ShutdownVideo();

    if (exitMessage[0]) ShowMessageBox(nullptr, exitMessage, "Message", 0);
    FreeCommandLine();
    // Whatever started the program learns that a fatal error stopped it.
    return exitMessage[0] ? kFatalExitStatus : requestedExitStatus;
}
