// Bullet time as the shell's clock sees it: while the hero's gadget runs, the next frame's time is scaled by
// 0.3; stopped by the hero, the clock runs at full speed again.

#include <gtest/gtest.h>

#include "actors/Hero.h"
#include "app/AppShell.h"
#include "foundation/Clock.h"
#include "items/Gadgets.h"
#include "items/Items.h"
#include "script/ScriptHost.h"

namespace {

class BulletTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterScriptFunctions();
        frameClock.timeScale = 1.0;
        ResetFrameTimer();
        hero.Vitals().SetHp(100);
        item = new HiTech();
        item->SetGadget(CreateHiTechGadget("BULLET_TIME"));
        item->SetMaxCharges(2);
        item->SetCharges(2);
        hero.Equipment().AddItem(item);
    }
    void TearDown() override { frameClock.timeScale = 1.0; }

    // The frame time after three frames of 20 ms (the smoothing is then settled).
    static double SteadyFrameTime(double* t) {
        for (int i = 0; i < 3; ++i) MeasureFrame(*t += 0.02);
        return frameClock.actFrameTime;
    }

    Hero hero;
    HiTech* item = nullptr;
};

}  // namespace

TEST_F(BulletTimeTest, TheNextFrameRunsAtThreeTenthsWhileTheGadgetRuns) {
    double t = frameClock.lastFrameClock;
    EXPECT_NEAR(SteadyFrameTime(&t), 0.02, 1e-9);
    ASSERT_TRUE(item->StartGadget({}, false, nullptr, nullptr));
    MeasureFrame(t += 0.02);
    EXPECT_NEAR(frameClock.actFrameTime, 0.006, 1e-9);
    EXPECT_NEAR(frameClock.frameSteps, 0.006 / 0.05, 1e-6);
    ASSERT_EQ(hero.RunningHiTech().size(), 1u);
    EXPECT_TRUE(item->RunGadget(static_cast<float>(frameClock.actFrameTime)));

    // The hero stops it (its reuse, or no energy left): full speed from the next frame on.
    item->StopGadget(true);
    EXPECT_TRUE(hero.RunningHiTech().empty());
    MeasureFrame(t += 0.02);
    EXPECT_NEAR(frameClock.actFrameTime, 0.02, 1e-9);
}
