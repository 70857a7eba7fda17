// Point trails and the ribbon effect: the fading of their points, the strip drawn on the real device, and
// the ribbon's pairs of points across its direction.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "effects/FxList.h"
#include "effects/PointTrail.h"
#include "foundation/FrameClock.h"
#include "graphics/RenderStates.h"
#include "support/DrawFixture.h"
#include "support/ScratchDirectory.h"

namespace {

class PointTrailTest : public drawtest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        frameClock.actFrameTime = 0.05;
        LookDownZ();
    }
    void Draw(Fx& fx) {
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        fx.Render(1, 0);
    }
    ScratchDirectory scratch;
};

TEST_F(PointTrailTest, TheStripNeedsThreePointsAndLeavesCullingOff) {
    PointTrail trail;
    trail.SetColors(0xFF00FF00, 0xFF00FF00, 1.0f);
    trail.AddSegment({-5, -5, -10}, {5, -5, -10});
    renderStateWord &= ~kStateTwoSided;
    Draw(trail);
    EXPECT_EQ(CountPixels(0x00FF00), 0);
    EXPECT_TRUE(renderStateWord & kStateTwoSided);
    trail.AddPoint({-5, 5, -10}, 0xFF00FF00);
    Draw(trail);
    EXPECT_GT(CountPixels(0x00FF00), 100);  // the first triangle
    EXPECT_TRUE(trail.IsRunning());
    EXPECT_TRUE(trail.IsVisible());
}

TEST_F(PointTrailTest, PointsFadeOverTheirLifeAndTheEmptyTrailEnds) {
    PointTrail trail;
    trail.SetColors(0x77AABBCC, 0x77AABBCC, 0.1f);
    trail.AddSegment({0, 0, -10}, {1, 0, -10});
    ASSERT_TRUE(trail.Advance());
    // 0x77 at half its life: 119 x 0.5 = 59.5, truncated.
    EXPECT_EQ(trail.PointAt(0).color, 0x3BAABBCCu);
    EXPECT_FALSE(trail.Advance());
    EXPECT_EQ(trail.PointCount(), 0);
    EXPECT_FALSE(trail.IsRunning());
    EXPECT_FALSE(trail.IsVisible());  // the rebuilt box is empty
}

TEST_F(PointTrailTest, AStripLongerThanTheVertexBufferDrawsOnlyWhatFits) {
    PointTrail trail;
    trail.SetColors(0xFF00FF00, 0xFF00FF00, 1.0f);
    for (int i = 0; i < PointTrail::kMaxDrawnPoints / 2 + 100; ++i) trail.AddSegment({-5, -5, -10}, {5, 5, -10});
    trail.AddSegment({-5, 5, -10}, {5, -5, -10});
    EXPECT_GT(trail.PointCount(), PointTrail::kMaxDrawnPoints);
    Draw(trail);  // no write past the buffer's end; the points beyond it are not drawn
    EXPECT_EQ(CountPixels(0x00FF00), 0);
}

TEST_F(PointTrailTest, TheRibbonLaysPairsAcrossItsDirection) {
    ScratchDirectory::Write("r.fxwshaftEx", "(colorLeft 1 0 0 1)(colorRight 0 0 1 1)(lifeTime 1)(width 2)\n");
    FxList maker;
    std::unique_ptr<Fx> made(maker.CreateFx("r.fxwshaftEx", false));
    auto* ribbon = dynamic_cast<FxWShaftEx*>(made.get());
    ASSERT_NE(ribbon, nullptr);
    ribbon->Start({0, 5, 0}, {1, 0, 0}, nullptr);
    ASSERT_EQ(ribbon->PointCount(), 2);
    const auto& left = ribbon->PointAt(0);
    const auto& right = ribbon->PointAt(1);
    EXPECT_NEAR(left.position.x, 0, 1e-5);
    EXPECT_FLOAT_EQ(left.position.y, 5);
    EXPECT_NEAR(left.position.z, -2, 1e-5);
    EXPECT_NEAR(right.position.z, 2, 1e-5);
    EXPECT_EQ(left.color, 0xFFFF0000u);
    EXPECT_EQ(right.color, 0xFF0000FFu);

    ribbon->SetPosition({0, 5, 0});
    EXPECT_EQ(ribbon->PointCount(), 4);  // the same place appends again
    ribbon->MoveTo({10, 5, 0});
    EXPECT_NEAR(ribbon->PointAt(0).position.x, 10, 1e-5);
    EXPECT_NEAR(ribbon->PointAt(0).position.z, -2, 1e-5);
    std::unique_ptr<FxWShaftEx> clone(ribbon->Clone());
    EXPECT_EQ(clone->PointCount(), 0);
    EXPECT_FLOAT_EQ(clone->width, 2);
}

TEST_F(PointTrailTest, ARibbonWithoutLifeWidthOrDirectionStaysFinite) {
    ScratchDirectory::Write("bare.fxwshaftEx", "(colorLeft 1 1 1 1)\n");
    FxList maker;
    std::unique_ptr<Fx> made(maker.CreateFx("bare.fxwshaftEx", false));
    auto* ribbon = dynamic_cast<FxWShaftEx*>(made.get());
    ASSERT_NE(ribbon, nullptr);
    EXPECT_FLOAT_EQ(ribbon->lifeTime, 0);
    EXPECT_FLOAT_EQ(ribbon->width, 0);
    ribbon->Start({1, 2, 3}, {0, 0, 0}, nullptr);
    EXPECT_EQ(ribbon->PointCount(), 0);  // no side to lay a pair across
    ribbon->SetDirection({0, 0, 1});
    ribbon->SetDirection({0, 0, 0});  // keeps the one before
    ribbon->SetPosition({1, 2, 3});
    ASSERT_EQ(ribbon->PointCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const Vector3& p = ribbon->PointAt(i).position;
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
    EXPECT_FALSE(ribbon->Advance());  // a life of 0 ends its points at once

    PointTrail trail;  // a life that is no number, as data may give
    trail.SetColors(0xFF00FF00, 0xFF00FF00, std::nanf(""));
    trail.AddSegment({0, 0, 0}, {1, 0, 0});
    EXPECT_FALSE(trail.Advance());
    EXPECT_EQ(trail.PointCount(), 0);
}

}  // namespace
