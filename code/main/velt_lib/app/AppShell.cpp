#include "app/AppShell.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pwd.h>
#include <string>
#include <sys/utsname.h>
#include <thread>
#include <unistd.h>

#include "app/EngineHooks.h"
#include "app/Resources.h"
#include "app/TarnMain.h"
#include "audio/SoundSystem.h"
#include "collision/PathBuffer.h"
#include "effects/FxClassCache.h"
#include "effects/Lightning.h"
#include "foundation/Clock.h"
#include "foundation/CommandLine.h"
#include "foundation/Console.h"
#include "foundation/Exception.h"
#include "foundation/FileSystem.h"
#include "foundation/GameFileWriter.h"
#include "foundation/InputFrame.h"
#include "foundation/Keyboard.h"
#include "foundation/Log.h"
#include "foundation/Mouse.h"
#include "foundation/Paths.h"
#include "foundation/Random.h"
#include "gameflow/GameFrame.h"
#include "graphics/Background.h"
#include "graphics/BitmapFile.h"
#include "graphics/BitmapOps.h"
#include "graphics/DisplayMode.h"
#include "graphics/ScreenTiles.h"
#include "gui/GuiManager.h"
#include "platform/input/InputEvents.h"
#include "platform/window/Window.h"
#include "script/CoreFunctions.h"
#include "script/ScriptHost.h"

namespace {

void WriteLogHeader() {
    char date[16] = {}, time[16] = {};
    std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%m/%d/%y", &local);
    std::strftime(time, sizeof time, "%H:%M:%S", &local);

    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
    host[15] = '\0';  // the computer name has always been at most 15 characters
    const char* user = getlogin();
    if (!user) user = std::getenv("USER");
    if (!user) {
        const passwd* entry = getpwuid(geteuid());
        user = entry ? entry->pw_name : nullptr;
    }
    std::string userName = user ? std::string(user).substr(0, 198) : std::string();

    appLog->Printf("----------------------------------------------------------------\n");
    appLog->Printf("Date: %s Time: %s\n\n", date, time);
    appLog->Printf("BUILD_NUMBER        %d\n", 6);
    appLog->Printf("BUILD_DATESTRING    %s\n\n", "May 29, 2003");
    appLog->Printf("Computer:           %s\n", host);
    appLog->Printf("User:               %s\n", userName.c_str());
    struct utsname system = {};
    if (uname(&system) == 0) appLog->Printf("OS Version:         %s %s\n", system.sysname, system.release);
}

// Writes the back buffer as a TGA file. Skipped when the back buffer cannot be read; a file that could not
// be written is named in the log and leaves nothing behind.
void TakeScreenshot() {
    ScreenshotTaken();
    std::string name = ScreenshotFileName(screenshotName);
    Bitmap backBuffer;
    if (!renderDevice || !renderDevice->LockBackBuffer(&backBuffer, false)) return;

    std::string writtenPath;
    // WriteTga flushes and reports a short write itself; the writer logs a refusal.
    GameWrite result = ReplaceGameFile(
        name.c_str(),
        [&backBuffer](DataStream* stream) { return WriteTga(stream, &backBuffer, 0, backBuffer.format.bitsPerPixel); },
        &writtenPath);
    bool written = result == GameWrite::kWritten;
    if (result == GameWrite::kFailed) appLog->Printf("Could not write the screenshot \"%s\"\n", name.c_str());
    renderDevice->UnlockBackBuffer();
    if (!written) return;

    if (ScriptFunctionExists("C_AfterScreenShot"))
        CallScriptFunction("C_AfterScreenShot", name.c_str());
    else
        console->Printf("Saved screenshot to %s", writtenPath == name ? name.c_str() : writtenPath.c_str());
    ResetFrameTimer();
}

// The engine brackets its own work with the profiler whose numbers the scripts read in "_profile".
void ProfileSection(bool enter, const char* section) {
    if (!luaState) return;
    if (enter)
        ProfileEnter(luaState, section, GetTime());
    else
        ProfileLeave(luaState, section, GetTime());
}

}  // namespace

void ResetFrameTimer() {
    stepTimer.Restart();
    frameClock.Restart(GetTime());
}

void AppInit(void* window, bool fullscreen, std::unique_ptr<Resources>& resources) {
    InstallEngineHooks();
    SetAppModeName("normal");
    frameClock.Reset();  // a second start (the game restarted) begins as the first did
    ResetFrameTimer();
    fileSystem.ReadCdPath();
    WriteLogHeader();
    if (const char* v = FindArgValue("-autosave")) autosaveSetting = std::atoi(v);
    console->Init(2048, 16384);
    SeedRand(static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count()));
    console->LoadHistory("History.txt");

    SetDisplayMode(window, fullscreen);
    if (!screen.Init(64, 64)) Assert("screen.Init(64, 64)", __FILE__, __LINE__);

    RegisterScriptFunctions();
    SetScriptNumber("currentTime", 0);
    SetScriptNumber("frameCount", 0);
    SetScriptNumber("frameTime", FrameClock::kFixedStepTime);
    SetScriptNumber("actFrameTime", frameClock.actFrameTime);
    SetScriptNumber("renderFrameTime", 0);
    SetScriptNumber("saveAllFrames", 0);

    keyboard.multibyte = false;
    keyboard.Reset();
    mouse.Reset();
    int cursorX = 0, cursorY = 0;
    platform::GetCursorClientPos(window, &cursorX, &cursorY);
    mouse.SetPos(cursorX, cursorY, window);

    pathBuffer = NewPathBuffer(kSharedPathPoints);
    soundSystem.Init();
    resources = std::make_unique<Resources>();
    GameInit();
    RegisterClothFunctions();

    stepTimer.Start(20.0);
    frameClock.StartRun(GetTime());
    ResetScreenshotName();
    ResetFrameTimer();
}

void AppShutdown(std::unique_ptr<Resources>& resources) {
    // Scripts stopped by a quit signal or exit(n) run again for the shutdown; a second signal ends it.
    lua4::ResumeScripts();
    GameShutdown();
    soundSystem.Shutdown();
    FreePathBuffer(pathBuffer);
    pathBuffer = nullptr;
    background.Free();
    screen.Free();
    CloseScripting();
    // The effects' prototypes and the scripts' bolts hold textures: given back while the texture cache is up.
    fxClassCache.Clear();
    RemoveLightningBolts(-1);
    resources.reset();
    ShutdownRenderDevice();
}

double MeasureFrame(double now) {
    const double dt = frameClock.BeginFrame(now);
    SetScriptNumber("actFrameTime", frameClock.actFrameTime);
    return dt;
}

FixedSteps TakeFixedSteps(FrameDriver& driver) {
    FixedSteps result;
    while (stepTimer.NextStep()) {
        frameClock.CountStep();
        ++result.steps;
        ProfileSection(true, "gc");
        if (!result.collected && frameClock.frameCount % 5 == 0) {
            CollectScriptGarbage();
            result.collected = true;
        }
        ProfileSection(false, "gc");
        driver.Step();
    }
    return result;
}

bool CutsceneCatchUp() { return cutsceneMode && frameClock.CatchUpDue(15); }

std::string NextScreenshotName(const char* name) { return NextNumberedName(name ? name : "", "scr"); }

std::string ScreenshotFileName(const char* name) {
    std::string file = name ? name : "";
    size_t slash = file.rfind('\\');
    if (slash == std::string::npos) slash = file.rfind('/');
    size_t dot = file.rfind('.');
    bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return hasExtension ? file : file + ".tga";
}

bool TakeMessages(FrameInput* input) {
    ClearDisplayModeChanged();
    if (!EndFrameCheck()) return false;
    keyboard.Update();
    mouse.Update();
    input->skipCutscene =
        cutsceneMode && rewindCutsceneKey != kNoKey && keyboard.IsStruck(rewindCutsceneKey) && !choiceMode;
    if (keyboard.IsStruck(kKeyF12)) {
        RequestScreenshot(NextScreenshotName(screenshotName).c_str());
    }
    return true;
}

double MeasurePass() {
    // A pass shorter than the shortest frame time would still count as that much game time, so game
    // time would run ahead of the clock (by up to a hundred times while nothing is drawn yet): such a
    // pass waits out the rest first.
    double now = GetTime();
    if (double elapsed = now - frameClock.lastFrameClock; elapsed >= 0 && elapsed < FrameClock::kMinFrameTime) {
        std::this_thread::sleep_for(std::chrono::duration<double>(FrameClock::kMinFrameTime - elapsed));
        now = GetTime();
    }
    return MeasureFrame(now);
}

void AdvanceClock(double dt) {
    SetScriptNumber("currentTime", frameClock.gameTime);
    SetScriptNumber("frameCount", frameClock.frameCount);
    SetScriptNumber("saveAllFrames", 0);
    frameClock.AddGameTime(dt);
}

bool UpdateFrame(FrameDriver& driver, const FrameInput& input) {
    if (appModeName[0])
        gui.SetCursor(appModeName);
    else
        gui.HideCursor(nullptr);
    gui.SetHint(nullptr, 0, 1);

    driver.Update(InputFrame::Devices());
    soundSystem.Update();

    if (input.skipCutscene) {
        frameClock.SetRenderFrameTime(FrameClock::kFixedStepTime);
        SetScriptNumber("renderFrameTime", frameClock.renderFrameTime);
    }
    // In a cutscene the frame of every 15th step is shown at once and the clock starts again after it, so
    // a cutscene's slow frames never leave a burst of steps owed.
    if (CutsceneCatchUp()) {
        PresentRenderedFrame(RenderFrame(driver));
        ResetFrameTimer();
    }
    if (input.skipCutscene) {
        if (!EndFrameCheck()) return false;
        // Striking the skip key during a cutscene acts as a click: down on even steps, up on odd ones.
        mouse.FeedLeftButton(frameClock.frameCount % 2 == 0, mouse.x, mouse.y);
    }
    return true;
}

RenderedFrame RenderFrame(FrameDriver& driver) {
    if (quitState != 0 || frameClock.frameCount == 0) return RenderedFrame::kNone;
    if (console->GetState() != Console::kTyping) {
        double now = GetTime();
        frameClock.FrameDrawn(now);
        ProfileSection(true, "granny");
        ProfileSection(false, "granny");
        SetScriptNumber("renderFrameTime", frameClock.renderFrameTime);
    }
    if (!renderDevice) {
        if (screenshotRequested) TakeScreenshot();
        return RenderedFrame::kNotDrawn;
    }
    int32_t status = renderDevice->CheckDevice();
    if (status != 0 && status != 8) return RenderedFrame::kNotDrawn;
    if (uint32_t flags = background.FrameClearFlags()) renderDevice->Clear(flags, background.ClearColor(), 1.0f, 0);
    driver.Render(InputFrame::Devices());
    if (screenshotRequested) TakeScreenshot();
    console->DrawOverlay(renderDevice);
    return RenderedFrame::kDrawn;
}

void PresentRenderedFrame(RenderedFrame frame) {
    if (frame == RenderedFrame::kNone) return;
    if (frame == RenderedFrame::kDrawn) PresentFrame(true);
    fpsCounter.CountFrame();
}

bool RunFrame(FrameDriver& driver) {
    const double dt = MeasurePass();
    FrameInput input;
    if (!TakeMessages(&input)) return false;
    AdvanceClock(dt);
    TakeFixedSteps(driver);
    if (!UpdateFrame(driver, input)) return false;
    PresentRenderedFrame(RenderFrame(driver));
    return true;
}

void OnWindowMovedOrResized(const platform::WindowMessage& message) {
    if (!renderDevice) return;
    // Only a game in a window follows its window; a full-screen mode keeps its size, its tile grid and its
    // camera (the device alone fits its frame to the screen the window system gave it).
    const bool windowed = renderDevice->pAdapter && renderDevice->mode < 0;
    if (message.kind == platform::WindowMessageKind::kSize) {
        if (!windowed) {
            if (renderDevice->mode >= 0) renderDevice->WindowResized(message.width, message.height);
            return;
        }
        renderDevice->WindowResized(message.width, message.height);
        screen.Resize();
        background.ApplyCamera(renderDevice);
    } else if (windowed) {
        renderDevice->WindowMoved(message.x, message.y);
    }
}
