// Wave rings without drawing: their speed from the size, the peak of the fade at a third of the way with
// its scale, the end of a wave, and the detail levels at which they stand still.

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/FrameClock.h"
#include "location/WaveRings.h"
#include "objects/Object3D.h"

namespace {

class WaveRingsTest : public ::testing::Test {
protected:
    void TearDown() override {
        fxDetailFlags = 31;
        frameClock.actFrameTime = 0.01;
    }
    WaveRings rings{""};  // no texture: the updates run all the same
};

}  // namespace

TEST_F(WaveRingsTest, SpeedComesFromTheSizeAndTheFadePeaksAtAThird) {
    for (const auto& [size, speed] : {std::pair{17.0f, 0.238f}, std::pair{29.0f, 0.406f}}) {
        SCOPED_TRACE(size);
        rings.Clear();
        rings.AddRing({0, 0, 0}, {30, 0, 0}, size, 40);
        WaveRing& ring = rings.rings[0];
        EXPECT_NEAR(ring.speed, speed, 1e-4);
        EXPECT_EQ(ring.progress, 0);
        // A 40 wide, 32 deep rectangle centred on the start, drawn at 0.7 of its size at first.
        EXPECT_NEAR(std::fabs(ring.corners[0].x - ring.corners[2].x), 32, 1e-3);
        EXPECT_NEAR(std::fabs(ring.corners[0].z - ring.corners[2].z), 40, 1e-3);
        EXPECT_NEAR(std::fabs(ring.drawCorners[0].z - ring.drawCorners[2].z), 28, 1e-3);

        // One update a third of the way: full alpha, 0.843 of the size, a third along toward the target.
        frameClock.actFrameTime = 1.0 / (0.9 * ring.speed) / 3;
        rings.Update();
        ASSERT_EQ(rings.rings.size(), 1u);
        EXPECT_NEAR(ring.progress, 1.0f / 3, 1e-5);
        EXPECT_NEAR(ring.alpha, 0.6f, 1e-5);
        EXPECT_NEAR(ring.Scale(), 0.843f, 1e-3);
        EXPECT_NEAR((ring.drawCorners[0].x + ring.drawCorners[2].x) / 2, 10, 1e-3);
        EXPECT_EQ(ring.DrawAlpha(0xF6), 88u);
    }
}

TEST_F(WaveRingsTest, AWaveEndsOnceFadedAndTheOthersKeepTheirOrder) {
    for (float x : {1.0f, 2.0f, 3.0f}) rings.AddRing({x, 0, 0}, {x, 0, 30}, 29, 40);
    rings.rings[1].progress = 1.5f;  // past its end
    frameClock.actFrameTime = 0.01;
    rings.Update();
    ASSERT_EQ(rings.rings.size(), 2u);
    EXPECT_EQ(rings.rings[0].start.x, 1);
    EXPECT_EQ(rings.rings[1].start.x, 3);

    // Run to the end: the alpha rises and falls back, and the wave goes before progress passes 1.
    float highest = 0;
    for (int frame = 0; frame < 10000 && !rings.rings.empty(); ++frame) {
        highest = std::max(highest, rings.rings[0].alpha);
        rings.Update();
    }
    EXPECT_TRUE(rings.rings.empty());
    EXPECT_NEAR(highest, 0.6f, 1e-3);
}

TEST_F(WaveRingsTest, DetailLevelsOneAndTwoFreezeTheWaves) {
    rings.AddRing({0, 0, 0}, {30, 0, 0}, 20, 40);
    frameClock.actFrameTime = 0.5;
    for (uint32_t flags : {0u, 1u}) {
        fxDetailFlags = flags;
        rings.Update();
        EXPECT_EQ(rings.rings[0].progress, 0) << flags;
    }
    fxDetailFlags = 31;
    rings.Update();
    EXPECT_GT(rings.rings[0].progress, 0);
}
