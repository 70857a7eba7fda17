// The shell's run as the program has it, in the test's own process: start-up, the main loop, and the
// shutdown that empties every cache, more than once in one process as a restart of the game does.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "../models/ModelFixtures.h"
#include "app/AppShell.h"
#include "app/Resources.h"
#include "app/TarnMain.h"
#include "audio/AviPlayer.h"
#include "foundation/AppState.h"
#include "foundation/CommandLine.h"
#include "foundation/Console.h"
#include "foundation/Exception.h"
#include "foundation/FoundationHooks.h"
#include "foundation/Keyboard.h"
#include "gameflow/GameFrame.h"
#include "gameflow/GameManager.h"
#include "graphics/DisplayMode.h"
#include "graphics/TextureCache.h"
#include "lua4/Lua4.h"
#include "models/CoreModel.h"
#include "models/ExtendedModel.h"
#include "models/ModelCache.h"
#include "models/ModelInstance.h"
#include "objects/Object3D.h"
#include "platform/window/Window.h"
#include "script/ScriptHost.h"
#include "support/AviFixtures.h"
#include "support/DeviceFixture.h"
#include "support/GameTexts.h"
#include "support/ScratchDirectory.h"
#include "support/SyntheticEvents.h"

namespace {

class MainLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = devtest::SharedWindow();
        ASSERT_NE(window, nullptr);
        mainWindow = window;
        quitState = 0;
        // The start reads the settings file and the shutdown writes it: each test process keeps its own, as
        // tests run in parallel (one reading while another writes started with no display mode).
        static const std::string settingsHome = [] {
            const char* base = std::getenv("XDG_CONFIG_HOME");
            return std::string(base ? base : "/tmp") + "/main-loop-" + std::to_string(getpid());
        }();
        setenv("XDG_CONFIG_HOME", settingsHome.c_str(), 1);
        WriteGameTexts();
        ScratchDirectory::Write("m/chain.raw.skl", modeltest::SkeletonList("Body", {modeltest::RawBoneText{}}));
        ScratchDirectory::Write("m/chain.mdl", "(skeleton chain.raw.skl)\n");
    }
    void TearDown() override {
        if (resources) AppShutdown(resources);
        messagePumpHook = nullptr;
        quitState = 0;
        mainWindow = nullptr;
        FreeCommandLine();
    }
    void Start(const char* mainScript) {
        ScratchDirectory::Write("data/lua_scripts/_main.lua", mainScript);
        const char* words[] = {"veltrane", "-window"};
        SetCommandLine(2, words);
        AppInit(window, false, resources);
        messagePumpHook = PumpMessages;
    }

    ScratchDirectory scratch;
    void* window = nullptr;
    std::unique_ptr<Resources> resources;
};

// A restart of the game from its menu starts and shuts down the engine again in the same process: each
// shutdown leaves every cache empty, and the next start works on fresh ones.
TEST_F(MainLoopTest, StartingAndShuttingDownTwiceEmptiesEveryCacheEachTime) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Start("function Update() end function Render() end");
        ASSERT_NE(resources, nullptr);
        ASSERT_NE(coreModelCache, nullptr);
        EXPECT_TRUE(coreModelCache->models.empty());
        EXPECT_EQ(modelCache.Count(), 0);
        EXPECT_EQ(ExtModelDefCount(), 0);

        // Something in every cache: a core model, a static model and an extended-model definition (both
        // cached empty when their files are missing) and a texture entry.
        ModelInstance* instance = coreModelCache->CreateModelInstance("m\\chain.mdl");
        ASSERT_NE(instance, nullptr);
        modelCache.Get("m\\missing.mdl2");
        GetExtModelDef("m\\missing.ext", nullptr);
        textureCache.Get(0, "m\\missing");
        FrameDriver game;
        for (int pass = 0; pass < 3; ++pass) ASSERT_TRUE(RunFrame(game));
        EXPECT_EQ(coreModelCache->models.size(), 1u);
        delete instance;  // an instance goes with its object, before the shutdown

        AppShutdown(resources);
        EXPECT_EQ(resources, nullptr);
        EXPECT_EQ(coreModelCache, nullptr);
        EXPECT_EQ(modelCache.Count(), 0);
        EXPECT_EQ(ExtModelDefCount(), 0);
        EXPECT_EQ(textureCache.entries.count, 0);
        EXPECT_EQ(renderDevice, nullptr);
        EXPECT_EQ(luaState, nullptr);
    }
}

// Esc through the scripts' Exit(), Exit() on its own and the window's close (what a quit signal
// becomes) each end the loop by the quit exception (no code, no text: nothing to show); the shutdown then runs
// as usual.
TEST_F(MainLoopTest, AQuitEndsTheLoopByTheQuitException) {
    enum class Quit { kEsc, kExit, kClose };
    for (Quit quit : {Quit::kEsc, Quit::kExit, Quit::kClose}) {
        SCOPED_TRACE(static_cast<int>(quit));
        Start(quit == Quit::kExit
                  ? "passes = 0 function Update() passes = passes + 1 if passes == 3 then Exit() end end"
                  : "function Update() if KbdStruck('esc') then Exit() end end");
        FrameDriver game;
        ASSERT_TRUE(RunFrame(game));
        if (quit == Quit::kEsc) {
            SDL_Event down = synthetic::Key(true, SDL_SCANCODE_ESCAPE);
            SDL_Event up = synthetic::Key(false, SDL_SCANCODE_ESCAPE);
            ASSERT_EQ(SDL_PushEvent(&down), 1);
            ASSERT_EQ(SDL_PushEvent(&up), 1);
        } else if (quit == Quit::kClose) {
            platform::WindowMessage close;
            close.kind = platform::WindowMessageKind::kClose;
            HandleWindowMessage(close);
        }
        int endedAt = 0;
        for (int pass = 1; pass <= 100 && !endedAt; ++pass) {
            try {
                ASSERT_TRUE(RunFrame(game));
            } catch (const Exception& e) {
                EXPECT_EQ(e.code, kErrorPlain);
                EXPECT_STREQ(e.message, "");
                endedAt = pass;
            }
        }
        EXPECT_GT(endedAt, 0);
        EXPECT_LE(endedAt, 4);
        EXPECT_EQ(quitState, 2);
        EXPECT_FALSE(RunFrame(game));  // the quit holds

        AppShutdown(resources);
        EXPECT_EQ(renderDevice, nullptr);
        quitState = 0;
    }
}

// The cloth functions join the scripts once the game has started: the main script's load does not see them,
// its frames do.
TEST_F(MainLoopTest, TheClothFunctionsComeAfterTheMainScriptsLoad) {
    Start(
        "atLoad = 0 if ClothInit then atLoad = 1 end\n"
        "inFrame = 0 function Update() if ClothInit and ClothUpdate and ClothRender and ClothStop and "
        "ClothCalcNormals then inFrame = 1 end end function Render() end");
    EXPECT_EQ(GetScriptNumber("atLoad"), 0);
    FrameDriver game;
    ASSERT_TRUE(RunFrame(game));
    EXPECT_EQ(GetScriptNumber("inFrame"), 1);
}

// The window closed while a script's video plays: the quit leaves the video and the script at once, so nothing
// the script does after the video runs before the shutdown.
TEST_F(MainLoopTest, ClosingTheWindowDuringAVideoEndsTheScriptThere) {
    std::filesystem::create_directories("data/video");
    avifix::AviSpec spec;
    spec.frames = 40;
    ASSERT_TRUE(avifix::WriteAvi("data/video/clip.avi", spec));
    Start("after = 0 function Update() PlayAvi('data\\\\video\\\\clip.avi') after = 1 end function Render() end");
    static int videoFrames = 0;
    videoFrames = 0;
    // The close arrives with the video's third frame, as the window system delivers it in the frame's pump.
    messagePumpHook = [] {
        PumpMessages();
        if (activeAviPlayer && ++videoFrames == 3) {
            platform::WindowMessage close;
            close.kind = platform::WindowMessageKind::kClose;
            HandleWindowMessage(close);
        }
    };
    FrameDriver game;
    bool quit = false;
    try {
        for (int pass = 0; pass < 3; ++pass) RunFrame(game);
    } catch (const Exception& e) {
        EXPECT_EQ(e.code, kErrorPlain);
        EXPECT_STREQ(e.message, "");
        quit = true;
    }
    EXPECT_TRUE(quit);
    EXPECT_EQ(videoFrames, 3);
    EXPECT_EQ(activeAviPlayer, nullptr);
    EXPECT_EQ(GetScriptNumber("after"), 0);
}

// The game's update takes no debug keys: Ctrl+C and Ctrl+Shift+C struck in play leave the objects' collision
// cylinders and the location's bounds undrawn.
TEST_F(MainLoopTest, CtrlCInPlaySwitchesNoDebugDrawing) {
    Start("function Update() end function Render() end");
    FrameDriver game;
    ASSERT_TRUE(RunFrame(game));
    showCollisionCylinders = 0;
    showBounds = 0;
    auto press = [](SDL_Scancode key, bool down, Uint16 mod) {
        SDL_Event event = synthetic::Key(down, key, mod);
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    };
    for (bool shift : {false, true, false}) {
        const Uint16 mod = KMOD_LCTRL | (shift ? KMOD_LSHIFT : 0);
        press(SDL_SCANCODE_LCTRL, true, mod);
        if (shift) press(SDL_SCANCODE_LSHIFT, true, mod);
        press(SDL_SCANCODE_C, true, mod);
        press(SDL_SCANCODE_C, false, mod);
        ASSERT_TRUE(RunFrame(game));
        ASSERT_TRUE(keyboard.IsDown(kKeyCtrl) && keyboard.IsStruck(Keyboard::KeyCode("c")));
        if (shift) press(SDL_SCANCODE_LSHIFT, false, 0);
        press(SDL_SCANCODE_LCTRL, false, 0);
        ASSERT_TRUE(RunFrame(game));
        EXPECT_EQ(showCollisionCylinders, 0) << shift;
        EXPECT_EQ(showBounds, 0) << shift;
    }
}

// The scripts' render pass on demand goes through the shell's: a screenshot asked for is taken in it. A line
// typed in the console with cheats on reaches the game's code check, which takes no line: the cheat word
// typed does nothing of its own.
TEST_F(MainLoopTest, ScriptsRenderThroughTheShellAndConsoleLinesReachTheCodeCheck) {
    Start("function Update() end function Render() end");
    FrameDriver game;
    // Nothing is rendered before the game's first step.
    for (int pass = 0; pass < 1000 && frameClock.frameCount == 0; ++pass) ASSERT_TRUE(RunFrame(game));
    ASSERT_GT(frameClock.frameCount, 0);
    ASSERT_EQ(lua4::DoString(luaState, "ScreenShot('rendered') GameRender(0)"), 0);
    EXPECT_TRUE(std::filesystem::exists("rendered.tga"));
    EXPECT_FALSE(screenshotRequested);

    EXPECT_EQ(foundationHooks.consoleLine, &CheckConsoleCode);
    cheatMode = 1;
    for (const SDL_Event& event : {synthetic::Key(true, SDL_SCANCODE_TAB), synthetic::Key(false, SDL_SCANCODE_TAB)}) {
        SDL_Event e = event;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    ASSERT_TRUE(RunFrame(game));
    ASSERT_EQ(console->GetState(), Console::kTyping);
    for (const SDL_Event& event : {synthetic::Text("immortal"), synthetic::Key(true, SDL_SCANCODE_RETURN),
                                   synthetic::Key(false, SDL_SCANCODE_RETURN)}) {
        SDL_Event e = event;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    ASSERT_TRUE(RunFrame(game));
    EXPECT_EQ(console->GetState(), Console::kClosed);
    EXPECT_STREQ(console->History().GetLine(0), "immortal");
    EXPECT_EQ(cheatImmortal, 0);
    cheatMode = 0;
}

// A long operation restarts the frame timer as it ends, wherever in the frame it runs: before the game manager's
// update (the scripts' Update) or after it (the scripts' Render). The next frame then takes the steps of its own
// time, not one for every 50 ms the operation took. The operation's two seconds stand in the clock's marks
// moved back by that much; it asks for the restart as every load does.
TEST_F(MainLoopTest, ALongOperationLeavesTheNextFrameNoBurstOfSteps) {
    static const auto stall = [](lua4::State*) {
        stepTimer.startTime -= 2.0;
        frameClock.lastFrameClock -= 2.0;
        frameClock.lastRenderClock -= 2.0;
        RequestTimerReset();
        return 0;
    };
    for (const char* stage : {"Update", "Render"}) {
        SCOPED_TRACE(stage);
        const std::string stalling = std::string("function ") + stage +
                                     "() if frameCount > 2 and not stalled then stalled = frameCount Stall() end end ";
        const std::string other =
            std::string("function ") + (std::string(stage) == "Update" ? "Render" : "Update") + "() end";
        Start((stalling + other).c_str());
        lua4::Register(luaState, "Stall", +stall);
        FrameDriver game;
        for (int pass = 0; pass < 10000 && GetScriptNumber("stalled") == 0; ++pass) ASSERT_TRUE(RunFrame(game));
        ASSERT_GT(GetScriptNumber("stalled"), 0);
        const int before = frameClock.frameCount;
        ASSERT_TRUE(RunFrame(game));
        EXPECT_LE(frameClock.frameCount - before, 2) << "steps taken by the frame after the operation";
        AppShutdown(resources);
    }
}

}  // namespace
