#include <gtest/gtest.h>

#include <cmath>

#include "app/AppShell.h"
#include "app/TarnMain.h"
#include "foundation/Clock.h"
#include "gameflow/GameFrame.h"
#include "lua4/Lua4.h"
#include "script/ScriptHost.h"

namespace {

class AppShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterScriptFunctions();
        frameClock.timeScale = 1.0;
        frameClock.frameCount = 0;
        frameClock.gameTime = 0;
        cutsceneMode = false;
        ResetFrameTimer();
    }
    void TearDown() override {
        frameClock.timeScale = 1.0;
        cutsceneMode = false;
    }
    FrameDriver game;
};

TEST_F(AppShellTest, FrameTimeIsClampedAndSmoothedOverThreeFrames) {
    double t = frameClock.lastFrameClock;
    EXPECT_NEAR(MeasureFrame(t += 0.01), 0.01, 1e-9);
    MeasureFrame(t += 0.01);
    double dt = MeasureFrame(t += 0.4);
    EXPECT_DOUBLE_EQ(dt, static_cast<double>(0.2f));  // one slow frame adds at most 0.2 s
    EXPECT_NEAR(frameClock.actFrameTime, (0.01 + 0.01 + 0.2) / 3, 1e-7);
    EXPECT_NEAR(frameClock.frameSteps, frameClock.actFrameTime / 0.05, 1e-6);
    EXPECT_DOUBLE_EQ(GetScriptNumber("actFrameTime"), frameClock.actFrameTime);

    // A frame measured as no time at all still counts as a tenth of a millisecond.
    dt = MeasureFrame(t);
    EXPECT_DOUBLE_EQ(dt, static_cast<double>(0.0001f));

    frameClock.timeScale = 0;
    MeasureFrame(t += 0.02);
    EXPECT_EQ(frameClock.actFrameTime, 0.0);
    EXPECT_EQ(frameClock.frameSteps, 0.0);
    // The smoothed time before the scale stays known for what walks at the player's pace.
    EXPECT_NEAR(frameClock.smoothedFrameTime, (0.2 + 0.0001 + 0.02) / 3, 1e-7);
}

TEST_F(AppShellTest, StepsOwedPerPassAndGarbageEveryFifthStep) {
    struct Case {
        double owedSeconds;
        int startCount;
        int steps;
        bool collected;
    } cases[] = {
        {0.0, 0, 0, false},
        {0.151, 0, 3, false},  // three steps in one pass: 1, 2, 3
        {0.151, 3, 3, true},   // 4, 5, 6: the fifth collects
        {0.501, 0, 10, true},  // 5 and 10 are both multiples, but one collection per pass
    };
    for (const Case& c : cases) {
        stepTimer.Start(20.0);
        stepTimer.startTime -= c.owedSeconds;
        frameClock.frameCount = c.startCount;
        FixedSteps result = TakeFixedSteps(game);
        EXPECT_EQ(result.steps, c.steps) << c.owedSeconds;
        EXPECT_EQ(result.collected, c.collected) << c.owedSeconds << " from " << c.startCount;
        EXPECT_EQ(frameClock.frameCount, c.startCount + c.steps);
    }
}

TEST_F(AppShellTest, ResetForgetsTheTimeThatPassed) {
    stepTimer.Start(20.0);
    stepTimer.startTime -= 5.0;
    ResetFrameTimer();
    EXPECT_EQ(TakeFixedSteps(game).steps, 0);
    EXPECT_FLOAT_EQ(static_cast<float>(frameClock.actFrameTime), 0.01f);
    EXPECT_FLOAT_EQ(static_cast<float>(frameClock.renderFrameTime), 0.1f);
    EXPECT_NEAR(GetTime() - frameClock.lastFrameClock, 0.01, 0.005);
}

// In cutscene mode the catch-up render and timer reset happen once per newly reached multiple of 15,
// so the steps keep coming afterwards.
TEST_F(AppShellTest, CutsceneCatchUpOncePerMultipleOf15) {
    cutsceneMode = true;
    frameClock.frameCount = 15;
    EXPECT_TRUE(CutsceneCatchUp());
    EXPECT_FALSE(CutsceneCatchUp());  // still 15: no second reset
    stepTimer.startTime -= 0.051;
    EXPECT_EQ(TakeFixedSteps(game).steps, 1);
    EXPECT_FALSE(CutsceneCatchUp());
    frameClock.frameCount = 30;
    EXPECT_TRUE(CutsceneCatchUp());
    cutsceneMode = false;
    frameClock.frameCount = 45;
    EXPECT_FALSE(CutsceneCatchUp());
}

// A cutscene pass that reaches a new multiple of 15 steps shows a frame from inside its update and starts
// the clock again, then draws its own frame as every pass does; a pass that stays at that count draws once.
TEST_F(AppShellTest, ACatchUpPassShowsAFrameAtOnceAndStartsTheClockAgain) {
    ASSERT_EQ(lua4::DoString(luaState, "function Update() end"), 0);
    cutsceneMode = true;
    frameClock.frameCount = 14;
    stepTimer.Start(20.0);
    stepTimer.startTime -= 0.051;
    fpsCounter.Reset();
    // The counter's second starts now: from a reset at time 0 a program that has run longer than a second
    // would begin a new second at the first frame and not count it.
    fpsCounter.lastTime = GetTime();
    ASSERT_TRUE(RunFrame(game));
    ASSERT_EQ(frameClock.frameCount, 15);
    EXPECT_EQ(frameClock.cutsceneCatchUpStep, 15);
    EXPECT_EQ(fpsCounter.frames, 2);  // the catch-up frame and the pass's own
    // The clock started again between the two: the pass's own frame follows the reset at once.
    EXPECT_LT(frameClock.renderFrameTime, 0.05);
    EXPECT_FLOAT_EQ(static_cast<float>(frameClock.actFrameTime), 0.01f);

    // The next pass follows at once, as it does on a machine with time to spare: however long this process
    // waited for the processor, it owes no step.
    ResetFrameTimer();
    ASSERT_TRUE(RunFrame(game));
    ASSERT_EQ(frameClock.frameCount, 15);
    EXPECT_EQ(fpsCounter.frames, 3);
}

// The pass is measured before its messages are taken: when the window comes back in them (the frame timer
// reset), the pass still counts the time measured up to it, and the next pass measures from the reset.
TEST_F(AppShellTest, APassIsMeasuredBeforeItsMessages) {
    ASSERT_EQ(lua4::DoString(luaState, "function Update() end"), 0);
    frameClock.lastFrameClock = GetTime() - 0.1;
    frameClock.gameTime = 0;
    messagePumpHook = [] { ResetFrameTimer(); };
    ASSERT_TRUE(RunFrame(game));
    messagePumpHook = nullptr;
    EXPECT_GE(frameClock.gameTime, 0.1);
    EXPECT_LE(frameClock.gameTime, static_cast<double>(0.2f));
    EXPECT_FLOAT_EQ(static_cast<float>(frameClock.actFrameTime), 0.01f);
}

// The engine's own work shows in the scripts' "_profile" only as the collection of the steps ("gc") and the
// render ("granny"): a pass that steps and renders adds no other section.
TEST_F(AppShellTest, APassProfilesOnlyTheCollectionAndTheRender) {
    ASSERT_EQ(lua4::DoString(luaState, "function Update() end _profile = {}"), 0);
    stepTimer.startTime -= 0.051;
    ASSERT_TRUE(RunFrame(game));
    ASSERT_GT(frameClock.frameCount, 0);
    ASSERT_EQ(lua4::DoString(luaState,
                             "names = 0 hasGc = 0 hasGranny = 0\n"
                             "for k, v in _profile do\n"
                             "  if type(v) == 'table' then names = names + 1 end\n"
                             "  if k == 'gc' then hasGc = 1 end\n"
                             "  if k == 'granny' then hasGranny = 1 end\n"
                             "end"),
              0);
    EXPECT_EQ(GetScriptNumber("hasGc"), 1);
    EXPECT_EQ(GetScriptNumber("hasGranny"), 1);
    EXPECT_EQ(GetScriptNumber("names"), 2);
}

TEST_F(AppShellTest, ScreenshotNames) {
    EXPECT_EQ(NextScreenshotName("scr"), "scr_00001");
    EXPECT_EQ(NextScreenshotName("scr_00001"), "scr_00002");
    EXPECT_EQ(NextScreenshotName("scr_00099"), "scr_00100");

    struct Case {
        const char* name;
        const char* file;
    } cases[] = {
        {"scr_00001", "scr_00001.tga"},       {"shots\\pic.bmp", "shots\\pic.bmp"},
        {"shots/pic.bmp", "shots/pic.bmp"},   {"my.shots\\pic", "my.shots\\pic.tga"},
        {"my.shots/pic", "my.shots/pic.tga"},
    };
    for (const Case& c : cases) EXPECT_EQ(ScreenshotFileName(c.name), c.file) << c.name;
}

TEST_F(AppShellTest, NothingIsRenderedBeforeTheFirstStep) {
    frameClock.frameCount = 0;
    frameClock.renderFrameTime = 0.5;
    RenderFrame(game);
    EXPECT_EQ(frameClock.renderFrameTime, 0.5);
    frameClock.frameCount = 1;
    RenderFrame(game);
    EXPECT_LT(frameClock.renderFrameTime, 0.5);
}

}  // namespace

namespace {

// Passes faster than the shortest frame time must not make game time run ahead of the clock.
TEST_F(AppShellTest, GameTimeKeepsToTheClockHoweverFastThePasses) {
    ASSERT_EQ(lua4::DoString(luaState, "function Update() end"), 0);
    ResetFrameTimer();
    frameClock.gameTime = 0;
    double start = GetTime();
    for (int pass = 0; pass < 200; ++pass) ASSERT_TRUE(RunFrame(game));
    double elapsed = GetTime() - start;
    // The first pass also counts the hundredth of a second the timer reset assumes.
    EXPECT_LE(frameClock.gameTime, elapsed + 0.01 + 1e-3);
    EXPECT_GE(frameClock.gameTime, 200 * static_cast<double>(0.0001f) - 1e-9);
}

}  // namespace
