// Rain and snow: spawning by game time at any frame rate, the rings, splashes and lying flakes, rate
// changes and refused rates, and the streaks drawn on the real device.

#include <gtest/gtest.h>

#include "effects/Weather.h"
#include "foundation/FrameClock.h"
#include "foundation/Random.h"
#include "graphics/DisplayMode.h"
#include "graphics/RenderStates.h"
#include "support/DrawFixture.h"

namespace {

// Game time is pinned at 1000 and the random seed fixed, so that spawn counts repeat from run to
// run. The clock is a global shared with other tests, so each test's changes are undone by
// restoring the saved copy.
class WeatherTest : public ::testing::Test {
protected:
    void SetUp() override {
        SeedRand(11);
        saved = frameClock;
        frameClock.gameTime = 1000;
    }
    void TearDown() override { frameClock = saved; }
    FrameClock saved;
};

// Drops that never land: the live count is what was spawned.
TEST_F(WeatherTest, RateTimesTimeDropsAtAnyFrameRate) {
    for (float dt : {0.05f, 0.033f}) {
        Rain rain;
        rain.Reset();
        ASSERT_TRUE(rain.Start(100, 50, -1e6f, 1, 2, 3, 4, {0, -2, 0}));
        EXPECT_FLOAT_EQ(rain.fallDirection.y, -1);
        // At 0.05 s the loop runs 40 times and 2 s x 100 drops give 200. At 0.033 s it runs 61
        // times, 2.013 s or about 201 drops, hence the tolerance of 4.
        for (double t = 0; t < 2.0; t += dt) {
            frameClock.gameTime += dt;
            rain.Update();
        }
        EXPECT_NEAR(rain.liveCount, 200, 4) << dt;
    }
}

TEST_F(WeatherTest, TheRingHoldsSixteenHundredAndABacklogIsDropped) {
    Rain rain;
    rain.Reset();  // rate 1 from start time 0: a backlog of a thousand seconds
    rain.Update();
    EXPECT_EQ(rain.liveCount, 1000);
    ASSERT_TRUE(rain.Start(1e6f, 50, -1e6f, 1, 1, 1, 1, {0, -1, 0}));
    frameClock.gameTime += 0.05;
    rain.Update();
    EXPECT_EQ(rain.liveCount, Rain::kRingSize);
    // The count of spawning time takes in the whole 0.05 s, although 1600 drops at a million a
    // second cover only 0.0016 s. The remaining drops are therefore given up, not owed to later
    // updates.
    EXPECT_NEAR(rain.spawned, 0.05, 1e-9);
}

TEST_F(WeatherTest, FrequencyChangesWithoutABurstAndRefusedRatesChangeNothing) {
    Rain rain;
    rain.Reset();
    ASSERT_TRUE(rain.Start(10, 50, -1e6f, 1, 1, 1, 1, {0, -1, 0}));
    for (int i = 0; i < 20; ++i) {
        frameClock.gameTime += 0.05;
        rain.Update();
    }
    const int before = rain.liveCount;
    ASSERT_TRUE(rain.SetRate(100));
    frameClock.gameTime += 0.05;
    rain.Update();
    // One frame at the new rate owes 100 x 0.05 = 5 drops, with one more allowed for rounding.
    // Applying the new rate to the whole 1.05 s since the start would release about 95 at once.
    EXPECT_LE(rain.liveCount - before, 6);
    for (float bad : {0.0f, -3.0f}) {
        EXPECT_FALSE(rain.SetRate(bad));
        EXPECT_FALSE(rain.Start(bad, 1, 1, 1, 1, 1, 1, {0, -1, 0}));
    }
    EXPECT_EQ(rain.rate, 100);
    Snow snow;
    snow.Init();
    EXPECT_FALSE(snow.SetFrequency(0));
    EXPECT_EQ(snow.frequency, 1);
}

TEST_F(WeatherTest, ADropSplashesOnTheGroundForTwoUpdates) {
    Rain rain;
    rain.Reset();
    ASSERT_TRUE(rain.Start(1, 10, 0, 4, 4, 1, 1, {0, -1, 0}));
    frameClock.gameTime += 0.5;
    rain.Update();  // spawned at height 10
    ASSERT_EQ(rain.liveCount, 1);
    const RainDrop& d = rain.drops[0];
    // The clock stands still from here on, so no second drop is spawned while this one falls 4
    // units per update.
    for (int i = 0; i < 3; ++i) rain.Update();  // 6, 2, -2 -> on the ground
    EXPECT_EQ(d.position.y, 0);
    EXPECT_EQ(d.velocity.y, 0);
    // Once the drop has landed, velocity.z serves as the countdown of its splash: 2, then 1, then
    // the drop leaves the live count.
    EXPECT_EQ(d.velocity.z, 2);
    rain.Update();
    EXPECT_EQ(d.velocity.z, 1);
    rain.Update();
    EXPECT_EQ(rain.liveCount, 0);
}

TEST_F(WeatherTest, AFlakeLiesAndFadesOutInThe32ndUpdate) {
    Snow snow;
    snow.Init();
    EXPECT_EQ(snow.size, 0.5f);
    ASSERT_TRUE(snow.Start(1, 10, 0, 6, 6, 0.5f));
    frameClock.gameTime += 0.5;
    snow.Update();
    ASSERT_EQ(snow.liveCount, 1);
    int updates = 0;
    // A vertical speed of 0 marks a flake as lying. The limit of 100 keeps a flake that never
    // lands from hanging the test.
    while (snow.flakes[0].velocity.y != 0 && updates < 100) {
        snow.Update();
        ++updates;
    }
    ASSERT_LT(updates, 100);
    EXPECT_EQ(snow.flakes[0].velocity.z, 255);
    // Starting at 1 makes this 31 updates, after which the flake must still be there; the next one
    // is the 32nd.
    for (int i = 1; i < 32; ++i) snow.Update();
    EXPECT_EQ(snow.liveCount, 1);
    snow.Update();
    EXPECT_EQ(snow.liveCount, 0);
}

class WeatherDrawTest : public drawtest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        saved = frameClock;
        LookDownZ();
    }
    void TearDown() override { frameClock = saved; }
    FrameClock saved;
};

TEST_F(WeatherDrawTest, StreaksAndFlakesAreDrawn) {
    renderDevice->SetTexture(0, 0);
    // With no texture and no blending the colours reach the target unmixed, so pixels can be
    // compared with exact values.
    renderDevice->SetRenderState(kRsAlphaBlendEnable, 0);
    Rain rain;
    rain.colour = 0xFF00FF00;
    rain.fallDirection = {1, 0, 0};
    rain.drops[0] = {1, {-4, 0, -10}, {0.1f, -1, 0}, 8};  // a streak across the middle of the view
    // No Update has run, so the ring is filled by hand: one live drop in slot 0, and the head just
    // past it.
    rain.liveCount = 1;
    rain.head = 1;
    rain.Render();
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0x00FF00));
    EXPECT_GT(CountPixels(0x00FF00), 20);
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 10), 0x000000));

    // The green streak and its depth values must go before the flake is drawn over the same centre
    // pixel.
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    Snow snow;
    snow.Init();
    snow.size = 1;
    snow.flakes[0] = {1, {0, 0, -10}, {0, -1, 0}, 1};
    snow.liveCount = 1;
    snow.head = 1;
    snow.Render();
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0xFFFFFF));
    EXPECT_NEAR(CountPixels(0xFFFFFF), 6 * 6, 16);
    EXPECT_FALSE(renderStateWord & kStateTwoSided);
}

}  // namespace
