#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/AviPlayer.h"
#include "foundation/AppState.h"
#include "foundation/Clock.h"
#include "foundation/FoundationHooks.h"
#include "foundation/InputFrame.h"
#include "foundation/Keyboard.h"
#include "foundation/Mouse.h"
#include "gameflow/FullscreenVideo.h"
#include "gameflow/GameManager.h"
#include "gameflow/GameflowHooks.h"
#include "support/AviFixtures.h"
#include "support/DrawFixture.h"
#include "support/ScratchDirectory.h"
#include "support/SyntheticInput.h"

namespace {

enum class Strike { kNone, kKey, kClick, kQuit, kThrow };

// What the loop's message pump sees: the frames reached, and at the frame asked for, a key, a click, a
// quit (the window closed) or an exception (a fatal error).
struct Pump {
    std::vector<int> frames;
    Strike strike = Strike::kNone;
    int strikeAt = 0;
    bool struck = false;
    int struckFrame = -1;
    unsigned int stepsAtStrike = 0;  // input steps the loop had taken when the strike came
    int timerResets = 0;
    int screenWidth = 0, screenHeight = 0;      // the device's while the video played
    int settingsWidth = 0, settingsHeight = 0;  // the video settings' while it played
};
Pump pump;

bool PumpMessages() {
    if (!activeAviPlayer) return true;
    pump.screenWidth = static_cast<int>(renderDevice->width);
    pump.screenHeight = static_cast<int>(renderDevice->height);
    int depth = 0, fsaa = 0;
    ReadVideoSettings(&pump.settingsWidth, &pump.settingsHeight, &depth, &fsaa);
    const int frame = activeAviPlayer->currentFrame;
    if (pump.frames.empty() || pump.frames.back() != frame) pump.frames.push_back(frame);
    if (pump.struck || frame < pump.strikeAt) return true;
    pump.struck = true;
    pump.struckFrame = frame;
    pump.stepsAtStrike = stepTimer.stepCount;
    switch (pump.strike) {
    case Strike::kKey: synthetic::Press(SDL_SCANCODE_SPACE); break;
    case Strike::kClick:
        synthetic::Feed(synthetic::Button(true, SDL_BUTTON_LEFT, 5, 5));
        synthetic::Feed(synthetic::Button(false, SDL_BUTTON_LEFT, 5, 5));
        break;
    case Strike::kQuit: return false;
    case Strike::kThrow: throw std::runtime_error("fatal");
    case Strike::kNone: break;
    }
    return true;
}

class FullscreenVideoTest : public drawtest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        pump = Pump{};
        savedHooks = foundationHooks;
        foundationHooks = FoundationHooks{};
        foundationHooks.resetFrameTimer = [] { ++pump.timerResets; };
        videoLoopHooks.endFrameCheck = PumpMessages;
        stepTimer.Start(20);
        std::filesystem::create_directories("data/video");
        ASSERT_TRUE(avifix::WriteAvi("data/video/intro.avi", spec));
    }
    void TearDown() override {
        videoLoopHooks = VideoLoopHooks{};
        foundationHooks = savedHooks;
        DrawTest::TearDown();
    }

    ScratchDirectory scratch;
    avifix::AviSpec spec;  // 12 frames at 50 a second
    FoundationHooks savedHooks;
};

TEST_F(FullscreenVideoTest, PlaysToTheEnd) {
    PlayAviFullscreen(InputFrame::Devices(), "DATA\\VIDEO\\Intro.avi", nullptr, 0, 0, -1, -1);
    ASSERT_FALSE(pump.frames.empty());
    EXPECT_EQ(pump.frames.back(), spec.frames);
    EXPECT_EQ(activeAviPlayer, nullptr);
    EXPECT_EQ(pump.timerResets, 1);
}

struct SkipCase {
    Strike strike;
    const char* name;
};

class FullscreenVideoSkipTest : public FullscreenVideoTest, public ::testing::WithParamInterface<SkipCase> {};

// A key or a click ends the video at the next input step (20 a second), a quit at once; the strike is forgotten
// afterwards, so the game does not see it too. The steps are counted rather than the frames shown: on a loaded
// machine the player catches up on late frames faster than the clock, so a frame bound would measure the load.
TEST_P(FullscreenVideoSkipTest, AStrikeEndsTheVideo) {
    const Strike strike = GetParam().strike;
    pump.strike = strike;
    pump.strikeAt = 3;
    PlayAviFullscreen(InputFrame::Devices(), "data\\video\\intro.avi", nullptr, 0, 0, -1, -1);
    ASSERT_TRUE(pump.struck);
    if (strike == Strike::kQuit) {
        EXPECT_EQ(pump.frames.back(), pump.struckFrame);
        EXPECT_EQ(stepTimer.stepCount, pump.stepsAtStrike);
    } else {
        EXPECT_EQ(stepTimer.stepCount, pump.stepsAtStrike + 1);
        EXPECT_LT(pump.frames.back(), spec.frames);
    }
    EXPECT_EQ(activeAviPlayer, nullptr);
    keyboard.Update();
    mouse.Update();
    EXPECT_FALSE(keyboard.IsStruck(kKeyAny));
    EXPECT_FALSE(mouse.IsStruck(kMouseLeft));
    EXPECT_EQ(pump.timerResets, 1);
}

INSTANTIATE_TEST_SUITE_P(Strikes, FullscreenVideoSkipTest,
                         ::testing::Values(SkipCase{Strike::kKey, "key"}, SkipCase{Strike::kClick, "click"},
                                           SkipCase{Strike::kQuit, "quit"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(FullscreenVideoTest, AFileThatCannotPlayReturnsAtOnce) {
    PlayAviFullscreen(InputFrame::Devices(), "data\\video\\missing.avi", nullptr, 0, 0, -1, -1);
    EXPECT_TRUE(pump.frames.empty());
    EXPECT_EQ(pump.timerResets, 1);
    EXPECT_EQ(activeAviPlayer, nullptr);
}

TEST_F(FullscreenVideoTest, AnExceptionStopsThePlayerAndPassesOn) {
    pump.strike = Strike::kThrow;
    pump.strikeAt = 2;
    EXPECT_THROW(PlayAviFullscreen(InputFrame::Devices(), "data\\video\\intro.avi", nullptr, 0, 0, -1, -1),
                 std::runtime_error);
    EXPECT_EQ(activeAviPlayer, nullptr);
}

}  // namespace

namespace {

struct MovieModeCase {
    const char* name;
    bool fullscreen;
    int playedWidth, playedHeight;
};

class GameMovieModeTest : public FullscreenVideoTest, public ::testing::WithParamInterface<MovieModeCase> {
protected:
    void TearDown() override {
        FullscreenVideoTest::TearDown();
        mainWindow = nullptr;
        // The next test brings the device up in the shared window at its first size.
        videoWidth = videoHeight = devtest::kWindowSize;
        platform::SetNativeWindowSize(devtest::SharedWindow(), devtest::kWindowSize, devtest::kWindowSize);
    }
};

// The game's movie: a full-screen 800 x 600 mode gives way to 640 x 480 while it plays and comes back; a window
// keeps its size. The video settings keep the player's mode throughout (a game ending mid-movie starts in it).
TEST_P(GameMovieModeTest, TheMoviePlaysIn640By480WhenFullScreen) {
    const MovieModeCase& c = GetParam();
    int width = devtest::kWindowSize, height = devtest::kWindowSize;
    if (c.fullscreen) {
        ShutdownRenderDevice();
        mainWindow = devtest::SharedWindow();  // the window mode changes work on
        videoWidth = width = 800;
        videoHeight = height = 600;
        SetDisplayMode(devtest::SharedWindow(), true);
        ASSERT_GE(renderDevice->mode, 0);
    }
    const int32_t mode = renderDevice->mode;
    int settingsWidth = 0, settingsHeight = 0, depth = 0, fsaa = 0;
    ReadVideoSettings(&settingsWidth, &settingsHeight, &depth, &fsaa);
    game.Session().PlayMovie(InputFrame::Devices(), "data\\video\\intro.avi", nullptr);
    ASSERT_FALSE(pump.frames.empty());
    EXPECT_EQ(pump.frames.back(), spec.frames);
    EXPECT_EQ(pump.screenWidth, c.playedWidth);
    EXPECT_EQ(pump.screenHeight, c.playedHeight);
    EXPECT_EQ(pump.settingsWidth, settingsWidth);
    EXPECT_EQ(pump.settingsHeight, settingsHeight);
    EXPECT_EQ(renderDevice->mode, mode);
    EXPECT_EQ(static_cast<int>(renderDevice->width), width);
    EXPECT_EQ(static_cast<int>(renderDevice->height), height);
}

INSTANTIATE_TEST_SUITE_P(Modes, GameMovieModeTest,
                         ::testing::Values(MovieModeCase{"window", false, devtest::kWindowSize, devtest::kWindowSize},
                                           MovieModeCase{"fullscreen", true, 640, 480}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
