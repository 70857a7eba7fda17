/*
 * Checks the numbers in the gamma ramp, how its inputs fade over time, and that a finished ramp
 * reaches the device. The fader tests put a fixed frame time into the shared frame clock and clear
 * the dirty flag by hand, to see which calls raise it. The device test points the global device at
 * its own and clears it at the end.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/AppState.h"
#include "graphics/DisplayMode.h"
#include "graphics/Gamma.h"
#include "support/DeviceFixture.h"

namespace {

std::vector<uint16_t> Ramp(float base, float brightness, float red = 0, float green = 0, float blue = 0) {
    std::vector<uint16_t> ramp(768);
    BuildGammaRamp(ramp.data(), base, brightness, red, green, blue);
    return ramp;
}

TEST(GammaRamp, CurvesAndBrightness) {
    struct Case {
        float base, brightness;
        std::vector<std::pair<int, uint16_t>> entries;  // index within each channel, value
    };
    // A base of 0.5 acts as the power 0.5 and a base of -0.5 as the power 2, cut to a whole
    // number: entry 64 gives sqrt(64/255) * 65535 = 32831 and (64/255)^2 * 65535 = 4128.
    // Brightness shifts the curve, held to 0..65535, so 0.5 lifts entry 0 to 32767 and leaves
    // entry 255 at the top.
    const Case cases[] = {
        {0.5f, 0, {{0, 0}, {1, 4103}, {64, 32831}, {255, 65535}}},
        {-0.5f, 0, {{0, 0}, {1, 1}, {64, 4128}, {128, 16512}, {255, 65535}}},
        {0, 0.5f, {{0, 32767}, {255, 65535}}},
        {0, -1, {{0, 0}, {128, 0}, {255, 0}}},
        {0, 1, {{0, 65535}, {128, 65535}}},
        {0, 7, {{0, 65535}}},  // brightness is limited to 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "base " << c.base << " brightness " << c.brightness);
        std::vector<uint16_t> ramp = Ramp(c.base, c.brightness);
        for (auto [i, value] : c.entries) {
            for (int channel = 0; channel < 3; ++channel) EXPECT_EQ(ramp[channel * 256 + i], value) << "entry " << i;
        }
    }
    std::vector<uint16_t> identity = Ramp(0, 0);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(identity[i], 257 * (i % 256)) << i;
    EXPECT_EQ(Ramp(3, 0), Ramp(0.95f, 0)) << "base and offset are limited to 0.95";
    EXPECT_EQ(Ramp(-3, 0), Ramp(-0.95f, 0));
}

TEST(GammaRamp, OffsetsBendOneChannelEach) {
    // With a base of 0, an offset must bend its channel just as a base of the same size would, so
    // slices of plain ramps serve as expected values: red from entry 0, green from 256, blue from
    // 512.
    std::vector<uint16_t> ramp = Ramp(0, 0, 0.5f, 0, -0.5f);
    std::vector<uint16_t> bright = Ramp(0.5f, 0), dark = Ramp(-0.5f, 0), identity = Ramp(0, 0);
    EXPECT_TRUE(std::equal(ramp.begin(), ramp.begin() + 256, bright.begin()));
    EXPECT_TRUE(std::equal(ramp.begin() + 256, ramp.begin() + 512, identity.begin() + 256));
    EXPECT_TRUE(std::equal(ramp.begin() + 512, ramp.end(), dark.begin() + 512));
}

class GammaFaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedFrameTime = frameClock.actFrameTime;
        frameClock.actFrameTime = 0.05;
    }
    void TearDown() override { frameClock.actFrameTime = savedFrameTime; }

    GammaFader fader;
    double savedFrameTime = 0;
};

TEST_F(GammaFaderTest, JumpsAtOnceAndFadesToLandExactly) {
    fader.SetValue(kGammaBrightness, -1, 0);
    EXPECT_EQ(fader.value[kGammaBrightness], -1);
    ASSERT_EQ(fader.dirty, 1);
    fader.BuildRamp();
    for (uint16_t entry : fader.ramp) ASSERT_EQ(entry, 0) << "black at once";
    fader.dirty = 0;

    fader.SetValue(kGammaBrightness, 0.3f, 0.2f);
    EXPECT_EQ(fader.value[kGammaBrightness], -1) << "a fade starts with the next update";
    EXPECT_EQ(fader.dirty, 0);
    int updates = 0;
    float previous = -1;
    // At 0.05 seconds a frame the fade needs four updates, and rounding may add a fifth. The limit
    // of 10 ends the loop if the speed never returns to 0.
    while (fader.speed[kGammaBrightness] != 0 && updates < 10) {
        fader.dirty = 0;
        fader.Update();
        ++updates;
        EXPECT_EQ(fader.dirty, 1);
        EXPECT_GT(fader.value[kGammaBrightness], previous);
        EXPECT_LE(fader.value[kGammaBrightness], 0.3f) << "never past the target";
        previous = fader.value[kGammaBrightness];
    }
    EXPECT_EQ(fader.value[kGammaBrightness], 0.3f);
    EXPECT_LE(updates, 5) << "0.2 seconds of 0.05-second frames, give or take the rounding of the last step";
    fader.dirty = 0;
    fader.Update();
    EXPECT_EQ(fader.dirty, 0) << "nothing moves once it has arrived";
}

TEST_F(GammaFaderTest, SettingTheCurrentValueLeavesAFadeAlone) {
    fader.SetValue(kGammaBase, 1, 1);
    fader.Update();
    float during = fader.value[kGammaBase];
    float speed = fader.speed[kGammaBase];
    // Asking for the value the fade has just reached, even with a time of 0, must not count as a
    // jump: the fade goes on to 1.
    fader.SetValue(kGammaBase, during, 0);
    EXPECT_EQ(fader.speed[kGammaBase], speed);
    EXPECT_EQ(fader.target[kGammaBase], 1);
    // Neither index may touch the values checked below; the loop starts at 1 to leave out the one
    // that is fading.
    fader.SetValue(5, 1, 0);
    fader.SetValue(-1, 1, 0);
    for (int i = 1; i < kNumGammaValues; ++i) EXPECT_EQ(fader.value[i], 0);
}

class GammaDeviceTest : public devtest::DeviceTest {};

TEST_F(GammaDeviceTest, TheRampReachesTheDisplay) {
    renderDevice = pDevice;
    std::vector<uint16_t> ramp = Ramp(0.5f, 0.25f, 0, -0.2f, 0.1f);
    ApplyGammaRamp(ramp.data());
    void* pInterface = nullptr;
    ASSERT_TRUE(pDevice->GetInterface(kInterfaceGammaControl, &pInterface));
    auto* pGamma = static_cast<GammaControl*>(pInterface);
    std::vector<uint16_t> sent(768);
    ASSERT_TRUE(pGamma->GetGammaRamp(sent.data()));
    pGamma->Release();
    EXPECT_EQ(sent, ramp);
    // The straight ramp has to be sent while the global device is still set, or the bent curve
    // would stay on.
    ApplyGammaRamp(Ramp(0, 0).data());
    renderDevice = nullptr;
}

}  // namespace
