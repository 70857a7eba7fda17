// Light shafts: aimed along the location's sun with its elevation, the pulse of their brightness and the
// creep of their texture, the colours of tip and bases, the editor's scale step, and the shaft drawn on the
// real device and read back.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "foundation/FrameClock.h"
#include "graphics/TextureCache.h"
#include "location/Location.h"
#include "location/LocationLook.h"
#include "location_objects/terrain_effects/Shaft.h"
#include "objects/Object3D.h"
#include "support/CapturedLog.h"
#include "support/DrawFixture.h"
#include "support/VectorMatch.h"

namespace {

struct ShaftSetup {
    Location location;
    std::map<std::string, std::string> files;

    std::unique_ptr<Shaft> Load(const std::string& text) {
        files["shaft.txt"] = text;
        auto shaft = std::make_unique<Shaft>();
        shaft->SetLocation(&location);
        shaft->definitionOpener = MemoryFileOpener(&files);
        shaft->Load("shaft.txt");
        return shaft;
    }
    // The pulse started at a known limit.
    static void PulseFrom(Shaft& shaft, float limit) {
        shaft.pulseLimit = shaft.pulseCounter = limit;
        shaft.pulseStep = 1;
        shaft.intensity = 0.2f;
    }
};

class ShaftTest : public ::testing::Test, protected ShaftSetup {
protected:
    void SetUp() override {
        fxDetailFlags = 31;
        locationEditorEnabled = 0;
    }
    void TearDown() override {
        fxDetailFlags = 31;
        locationEditorEnabled = savedEditor;
        frameClock = FrameClock{};
    }
    const uint8_t savedEditor = locationEditorEnabled;
};

TEST_F(ShaftTest, TheShaftFollowsTheSunWithItsElevationAndItsTipLiesTowardTheSun) {
    location.SetLightDir({0.9f, -1, 0.9f});
    auto shaft = Load("(height 3)");
    EXPECT_NEAR(shaft->angUp, std::atan(-1 / std::sqrt(1.62f)) * 180 / 3.14159265f, 1e-3);
    EXPECT_NEAR(shaft->angUp, -38.2f, 0.05f);
    const Vector3 d = shaft->GetDirection() * (1 / shaft->GetDirection().Length());
    EXPECT_TRUE(NearVector(d, Vector3{0.9f, -1, 0.9f} * (1 / std::sqrt(2.62f)), 1e-3f));
    shaft->SetPosition({5, 0, 5});
    Vector3 tip{0, 0, 3};
    Matrix4x3::TransformPoint(shaft->frame.GetWorldMatrix(), tip);
    // 3 x scale.z 20 back against the direction, so above the spot.
    EXPECT_TRUE(NearVector(tip, Vector3{5, 0, 5} - d * 60.0f, 1e-2f));
    EXPECT_GT(tip.y, 30);

    // A sun moved later: the location's refresh aims the shaft again.
    location.SetLightDir({0, -1, 1});
    shaft->Refresh(0);
    EXPECT_NEAR(shaft->angUp, -45, 1e-3);
    // Straight down: the elevation limited short of -90.
    location.SetLightDir({0, -1, 0});
    shaft->Refresh(0);
    EXPECT_NEAR(shaft->angUp, -89.99f, 1e-3);
}

TEST_F(ShaftTest, ThePulseRisesOnceThenFallsByStepsAndTheTextureCreepsWithTheGameTime) {
    auto shaft = Load("(height 3)");
    EXPECT_GE(shaft->pulseLimit, 20);
    EXPECT_LE(shaft->pulseLimit, 60);
    EXPECT_EQ(shaft->pulseLimit, std::floor(shaft->pulseLimit));
    PulseFrom(*shaft, 40);
    shaft->StepVisible();
    EXPECT_NEAR(shaft->intensity, 0.328f, 1e-6);
    for (int step = 1; step <= 41; ++step) {
        shaft->StepVisible();
        EXPECT_NEAR(shaft->intensity, 0.328f - 0.008f * static_cast<float>(step), 1e-5) << step;
    }
    shaft->StepVisible();
    EXPECT_EQ(shaft->intensity, 0) << "limited at 0, the counter below it";
    shaft->StepVisible();
    EXPECT_EQ(shaft->intensity, 0);
    shaft->StepVisible();
    EXPECT_NEAR(shaft->intensity, 0.008f, 1e-6) << "and up again";

    frameClock.gameTime = 10;
    shaft->StepVisible();
    EXPECT_NEAR(shaft->scroll, 10.0f / 25 * 40 / 80, 1e-6);
    // The hook for every object does not pulse a shaft.
    const float before = shaft->intensity;
    shaft->Step();
    EXPECT_EQ(shaft->intensity, before);
}

TEST_F(ShaftTest, InTheEditorWithoutDetailTheShaftIsSeenButStandsStill) {
    auto shaft = Load("(height 3)");
    PulseFrom(*shaft, 40);
    fxDetailFlags = 31 & ~4u;
    EXPECT_FALSE(shaft->UpdateVisibility());
    shaft->StepVisible();
    EXPECT_EQ(shaft->intensity, 0.2f);
    locationEditorEnabled = 1;
    EXPECT_TRUE(shaft->UpdateVisibility());
    frameClock.gameTime = 5;
    shaft->StepVisible();
    EXPECT_EQ(shaft->intensity, 0.2f);
    EXPECT_EQ(shaft->scroll, 0);
}

TEST_F(ShaftTest, TheScaleStepLeavesTheLengthAndHeightZeroFoldsTheTips) {
    auto shaft = Load("(height 0)");
    shaft->frame.GetWorldMatrix();
    shaft->EditScale(1 | 16);
    EXPECT_TRUE(NearVector(shaft->GetScale(), Vector3{20, 10, 20}));
    EXPECT_FALSE(shaft->frame.matrixValid);
    shaft->EditScale(1 | 4 | 8);
    EXPECT_TRUE(NearVector(shaft->GetScale(), Vector3{20.5f, 10.5f, 20}));
    EXPECT_TRUE(NearVector(Vector3{shaft->vertices[0].x, shaft->vertices[0].y, shaft->vertices[0].z}, Vector3{}));
    EXPECT_TRUE(NearVector(Vector3{shaft->vertices[3].x, shaft->vertices[3].y, shaft->vertices[3].z}, Vector3{}));
}

// A shaft drawn on the real device, the eye at the origin looking down -z and the sun straight overhead: one
// triangle faces the eye, its tip 20 above the spot and its base 20 wide across it.
class ShaftDraw : public drawtest::DrawTest, protected ShaftSetup {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        fxDetailFlags = 31;
        LookDownZ();
        location.SetLightDir({0, -1, 0});
        locationEditorEnabled = 0;
    }
    void TearDown() override {
        fxDetailFlags = 31;
        locationEditorEnabled = savedEditor;
        frameClock = FrameClock{};
        DrawTest::TearDown();
    }
    // The tip's colour and alpha after one draw.
    uint32_t TipColour(Shaft& shaft, uint32_t tint) {
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        shaft.Render(1, tint);
        return shaft.colour;
    }
    const uint8_t savedEditor = locationEditorEnabled;
};

TEST_F(ShaftDraw, TipColourFollowsIntensityLightAndTintAndTheShaftDrawsInItsPasses) {
    CapturedLog log;
    auto shaft = Load("(height 1)");
    EXPECT_NE(log.written.find("no img"), std::string::npos);
    shaft->SetPosition({0, -10, -40});
    PulseFrom(*shaft, 40);
    EXPECT_EQ(TipColour(*shaft, 0), (static_cast<uint32_t>(255 * 0.2f) << 24 | 0xFFFFFF));
    shaft->alpha = 128;
    EXPECT_EQ(TipColour(*shaft, 0) >> 24, static_cast<uint32_t>(128.0f / 255 * 0.2f * 255));
    shaft->alpha = 255;

    auto lit = Load("(height 1) (telight 1)");
    location.SetLightColor({1, 0.5f, 0});
    PulseFrom(*lit, 40);
    EXPECT_EQ(TipColour(*lit, 0) & 0xFFFFFF, 0xFF7F00u);

    // An opaque tint is drawn: the untextured shaft shows red where its triangles lie.
    shaft->transparent = true;
    TipColour(*shaft, 0xFFFF0000);
    EXPECT_EQ(Pixel(32, 32), 0xFF0000u);
    EXPECT_EQ(Pixel(3, 3), 0u);
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    shaft->Render(0, 0xFFFF0000);
    EXPECT_EQ(Pixel(32, 32), 0u) << "a transparent shaft draws in passes 1 and 2 only";
    fxDetailFlags = 31 & ~4u;
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    shaft->Render(1, 0xFFFF0000);
    EXPECT_EQ(Pixel(32, 32), 0u) << "without the detail bit outside the editor";
}

}  // namespace
