// The animated sprite effect on the real device: its flip-book frames, its four drawing modes, the size
// ramp, the compounding fade, the global life, the tint and a restore from a saved record.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "effects/FxAnim.h"
#include "effects/FxList.h"
#include "foundation/Exception.h"
#include "foundation/FrameClock.h"
#include "graphics/GraphicsHooks.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureCache.h"
#include "support/DrawFixture.h"
#include "support/ImageFixtures.h"
#include "support/RecordingDevice.h"
#include "support/ScratchDirectory.h"

namespace {

// A 2 x 2 picture of one colour (red, green, blue bytes).
std::string Frame(uint8_t r, uint8_t g, uint8_t b) {
    const std::vector<uint8_t> row{b, g, r, b, g, r};
    return fixtures::BmpFile(24, 2, 2, 0, {}, {row, row});
}

class FxAnimTest : public drawtest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        frameClock.actFrameTime = 0.05;
        drawingHooks.gameCameraEye = [](Vector3* eye) {
            *eye = {0, 0, 0};
            return true;
        };
        LookDownZ();
        ScratchDirectory::Write("f/frame3.bmp", Frame(255, 0, 0));
        ScratchDirectory::Write("f/frame4.bmp", Frame(0, 255, 0));
        ScratchDirectory::Write("f/frame5.bmp", Frame(0, 0, 255));
    }
    void TearDown() override {
        anim.reset();
        drawingHooks = DrawingHooks{};
        textureCache.Clear();
        DrawTest::TearDown();
    }
    // The effect of the file's text, started at the position facing +z.
    FxAnim& Make(const std::string& text, Vector3 at = {0, -5, -10}) {
        ScratchDirectory::Write("a.fxanim", text);
        anim.reset(dynamic_cast<FxAnim*>(maker.CreateFx("a.fxanim", false)));
        EXPECT_NE(anim, nullptr);
        anim->Start(at, {0, 0, 1}, nullptr);
        return *anim;
    }
    int Drawn(uint32_t rgb, uint32_t tint = 0) {
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        anim->Render(1, tint);
        return CountPixels(rgb);
    }
    void Advance(double seconds) {
        frameClock.actFrameTime = seconds;
        anim->Advance();
    }

    ScratchDirectory scratch;
    FxList maker;
    std::unique_ptr<FxAnim> anim;
};

TEST_F(FxAnimTest, TheMaskWithAFirstAndLastNumberMakesFramesShownInTurn) {
    FxAnim& fx =
        Make("(lifeTime 10)(width 8)(height 8)(twosided 1)(fileNameMask \"f/frame%d\" 3 5)(frameTime 1 0.1)\n");
    EXPECT_EQ(fx.frames.Count(), 3);
    EXPECT_FLOAT_EQ(fx.frames.frameTimes[0], 0.05f);
    EXPECT_FLOAT_EQ(fx.frames.frameTimes[1], 0.1f);
    EXPECT_GT(Drawn(0xFF0000), 50);
    Advance(0.05);
    EXPECT_GT(Drawn(0x00FF00), 50);
    Advance(0.05);  // frame 4 shows for 0.1 s
    EXPECT_GT(Drawn(0x00FF00), 50);
    Advance(0.05);
    EXPECT_GT(Drawn(0x0000FF), 50);
    Advance(0.05);
    EXPECT_GT(Drawn(0xFF0000), 50);
}

TEST_F(FxAnimTest, AMaskFromDataIsNoFormatAndItsRangeIsBounded) {
    // A mask with other conversions is used as it stands: never handed to printf with one integer.
    FxAnim& odd = Make("(lifeTime 1)(fileNameMask \"f/%s%n%d\" 2)\n");
    EXPECT_EQ(odd.frames.Count(), 2);
    FxAnim& many = Make("(lifeTime 1)(fileNameMask \"f/frame%d\" 0 99999)(fileNameMask \"f/frame%d\" 4)\n");
    EXPECT_EQ(many.frames.Count(), 1000);
    EXPECT_EQ(many.frames.frameTimes.size(), 1000u);
    FxAnim& backwards = Make("(lifeTime 1)(fileNameMask \"f/frame%d\" 5 3)\n");
    EXPECT_EQ(backwards.frames.Count(), 0);
    // A mask without its count stops the load, naming the file.
    std::string fatal;
    try {
        Make("(lifeTime 1)(fileNameMask \"f/frame%d\")\n");
    } catch (const Exception& e) {
        fatal = e.message;
    }
    EXPECT_NE(fatal.find("a.fxanim"), std::string::npos) << fatal;
}

TEST_F(FxAnimTest, ItsBoundsAreDrawnInWhiteWhereTheQuadStands) {
    Make("(lifeTime 1)(width 8)(height 8)\n");
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    anim->DrawBounds();
    EXPECT_GT(CountPixels(0xFFFFFF), 20);
}

// The view's right edge runs along x = -z (a quarter turn of view). An oriented quad turned to lie along that
// edge is visible exactly when it stands inside it: the box round it in world axes reaches into the view
// from just outside, the quad itself does not.
TEST_F(FxAnimTest, AQuadTurnedAlongTheViewsEdgeIsVisibleOnlyWhereItStands) {
    struct Case {
        float x;  // the foot point's x at z = -10: the edge is at 10
        bool inside;
    } cases[] = {{9.0f, true}, {10.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        FxAnim& fx = Make("(lifeTime 1)(width 8)(height 8)(twosided 1)\n", {c.x, -5, -10});
        fx.SetDirection({1, 0, 1});  // the quad spreads along (1, 0, -1), as the edge does
        EXPECT_EQ(fx.IsVisible(), c.inside);
        EXPECT_EQ(Drawn(0xFFFFFF) > 0, c.inside);
    }
}

TEST_F(FxAnimTest, TheFileSaysWhetherItMovesWithItsModel) {
    EXPECT_EQ(Make("(lifeTime 1)(moveWithModel 1)\n").moveWithModel, 1);
    EXPECT_EQ(Make("(lifeTime 1)\n").moveWithModel, 0);
}

TEST_F(FxAnimTest, LivesAndSizesThatAreNoNumbersEndAndStayInRange) {
    FxAnim& fx = Make("(lifeTime nan)(sourceSize 1e30)(destSize -1e30)(alphaBlendable nan)\n");
    EXPECT_FALSE(fx.Advance());  // no life: it ends
    FxAnim& huge = Make("(lifeTime 1)(sourceSize 1e30)(destSize -1e30)(alphaBlendable nan)\n");
    Advance(0.25);
    EXPECT_EQ(huge.width, 1000000);
    EXPECT_EQ(huge.cornerColors[0], 0xFFFFFFFFu);  // a fade of no number moves nothing
}

TEST_F(FxAnimTest, EachModeDrawsItsQuadWhereItBelongs) {
    struct Case {
        const char* mode;
        int x0, y0, x1, y1;  // a window the quad covers
    } cases[] = {
        {"", 28, 24, 36, 44},                       // standing on (0, -5, -10), 8 high: y from 48 up to 22
        {"(billboard 1)", 28, 40, 36, 54},          // centred on the position
        {"(verticalBillboard 1)", 28, 24, 36, 44},  // standing on it, turned to the eye
        {"(flat 1)", 20, 52, 44, 63},               // lying at its height, below the middle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode[0] ? c.mode : "oriented");
        Make(std::string("(lifeTime 1)(width 8)(height 8)(twosided 1)(fileNameMask \"f/frame%d\" 4 4)") + c.mode);
        const int inside = Drawn(0x00FF00);
        EXPECT_GT(inside, 20);
        EXPECT_EQ(CountPixels(0x00FF00, c.x0, c.y0, c.x1, c.y1), (c.x1 - c.x0) * (c.y1 - c.y0));
        EXPECT_EQ(CountPixels(0x00FF00, 0, 0, kSize, 16), 0);  // nothing reaches the top
    }
}

TEST_F(FxAnimTest, CullingIsSwitchedOnlyWhenTheCachedStateDiffers) {
    FxAnim& twoSided = Make("(lifeTime 1)(width 8)(height 8)(twosided 1)\n");
    ScratchDirectory::Write("b.fxanim", "(lifeTime 1)(width 8)(height 8)\n");
    std::unique_ptr<FxAnim> plain(dynamic_cast<FxAnim*>(maker.CreateFx("b.fxanim", false)));
    ASSERT_NE(plain, nullptr);
    plain->Start({0, -5, -10}, {0, 0, 1}, nullptr);
    RenderDevice* real = renderDevice;
    auto* recorder = new devtest::RecordingDevice(real);
    renderDevice = recorder;
    renderStateWord &= ~kStateTwoSided;
    twoSided.Render(1, 0);
    twoSided.Render(1, 0);
    EXPECT_TRUE(renderStateWord & kStateTwoSided);
    plain->Render(1, 0);
    plain->Render(1, 0);
    EXPECT_FALSE(renderStateWord & kStateTwoSided);
    const std::vector<std::string> calls = recorder->calls;
    renderDevice = real;
    delete recorder;  // the wrapper alone
    std::vector<std::string> culling;
    for (const std::string& call : calls)
        if (call.rfind("rs " + std::to_string(kRsCullMode) + "=", 0) == 0) culling.push_back(call);
    EXPECT_EQ(culling, (std::vector<std::string>{"rs 22=1", "rs 22=2"}));
}

TEST_F(FxAnimTest, WithoutFramesTheQuadIsDrawnUntexturedAndATintReplacesItsColours) {
    FxAnim& fx = Make("(lifeTime 1)(width 8)(height 8)(twosided 1)(color 1 0 0 1)\n");
    EXPECT_EQ(fx.frames.Count(), 0);
    EXPECT_GT(Drawn(0xFF0000), 50);
    EXPECT_GT(Drawn(0x0000FF, 0xFF0000FF), 50);
    EXPECT_EQ(CountPixels(0xFF0000), 0);
    Advance(0.05);  // no frame to step to
    EXPECT_EQ(fx.frames.frameIndex, 0);
}

TEST_F(FxAnimTest, TheSizeRampMakesASquareAndTheFadeCompounds) {
    // t = 0.25, 0.5, 0.75, 1: alpha 255 -> 191 -> 95 -> 23 -> 0, each step from the last.
    const uint32_t alphas[] = {191, 95, 23, 0};
    const int sizes[] = {12, 15, 17, 20};
    FxAnim& fx = Make("(lifeTime 1)(sourceSize 10)(destSize 20)(alphaBlendable 1)\n");
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        Advance(0.25);
        EXPECT_EQ(fx.cornerColors[0] >> 24, alphas[i]);
        EXPECT_EQ(fx.cornerColors[2] & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_EQ(fx.width, sizes[i]);
        EXPECT_EQ(fx.height, sizes[i]);
    }
}

TEST_F(FxAnimTest, TheGlobalLifeKeepsTheQuadFrozenUntilItRunsOutOrIsFinished) {
    FxAnim& fx = Make("(lifeTime 1)(globalLifeTime 3)(moveSide 1)\n");
    int advances = 1;
    frameClock.actFrameTime = 0.5;
    while (fx.Advance()) ++advances;
    EXPECT_EQ(advances, 7);  // 3 s of global life, then the first advance past it
    EXPECT_FALSE(fx.IsRunning());
    EXPECT_FLOAT_EQ(fx.uScroll, 1);  // frozen after its animated second

    FxAnim& held = Make("(lifeTime 1)(globalLifeTime 3)\n");
    Advance(1);
    EXPECT_TRUE(held.Finish());
    EXPECT_FALSE(held.Advance());

    FxAnim& playing = Make("(lifeTime 1)(globalLifeTime 3)\n");
    playing.Finish();  // the animated life plays on
    Advance(0.5);
    EXPECT_TRUE(playing.IsRunning());

    FxAnim& immortal = Make("(lifeTime 1)(globalLifeTime 5)(immortal)\n");
    EXPECT_FLOAT_EQ(immortal.globalLifeTime, 1e9f);
    FxAnim& mortal = Make("(lifeTime 1)(immortal)\n");
    EXPECT_FALSE(mortal.hasGlobalLifeTime);
    frameClock.actFrameTime = 1;
    mortal.Advance();
    EXPECT_FALSE(mortal.Advance());
}

TEST_F(FxAnimTest, ARestoredEffectEndsWithTheLifeItHadLeft) {
    ScratchDirectory::Write("a.fxanim", "(lifeTime 5)\n");
    anim.reset(dynamic_cast<FxAnim*>(maker.CreateFx("a.fxanim", false)));
    ASSERT_NE(anim, nullptr);
    SavedEffectRecord record;
    record.fileName = "a.fxanim";
    record.position = {1, 2, 3};
    record.time = 2;
    EXPECT_TRUE(anim->Resume(record, nullptr));
    EXPECT_TRUE(anim->IsRunning());
    EXPECT_FLOAT_EQ(anim->GetPosition().y, 2);
    frameClock.actFrameTime = 0.5;
    int advances = 0;
    while (anim->Advance()) ++advances;
    EXPECT_EQ(advances, 6);  // 3 s
}

// A restored effect takes up only the life it had left: its flip-book, scroll and spin start over from the
// first frame, and the size ramp follows the saved age from the next advance on. Three frames of 0.1 s (red,
// green, blue), a size ramp of 10 to 20 over 1.05 s of animated life, held on screen after it by a global
// life: past its animated life it stays frozen as it was restored.
TEST_F(FxAnimTest, ARestoredEffectStartsItsFramesAndScrollOverAndRampsFromItsAge) {
    struct Case {
        float age;
        int sizeAfterAdvance;
    };
    const Case cases[] = {{0.25f, 12}, {0.45f, 14}, {2.0f, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        ScratchDirectory::Write("a.fxanim",
                                "(lifeTime 1.05)(globalLifeTime 5)(width 8)(height 8)(twosided 1)"
                                "(sourceSize 10)(destSize 20)(moveSide 1)(rotate 2)"
                                "(fileNameMask \"f/frame%d\" 3 5)(frameRate 10)\n");
        anim.reset(dynamic_cast<FxAnim*>(maker.CreateFx("a.fxanim", false)));
        ASSERT_NE(anim, nullptr);
        SavedEffectRecord record;
        record.fileName = "a.fxanim";
        record.position = {0, -5, -10};
        record.time = c.age;
        ASSERT_TRUE(anim->Resume(record, nullptr));
        EXPECT_EQ(anim->width, 8);
        EXPECT_EQ(anim->uScroll, 0);
        EXPECT_EQ(anim->angle, 0);
        EXPECT_GT(Drawn(0xFF0000), 50);
        Advance(0.05);
        EXPECT_EQ(anim->width, c.sizeAfterAdvance);
    }
}

TEST_F(FxAnimTest, AVerticalOrZeroDirectionStillGivesAFiniteQuad) {
    for (Vector3 direction : {Vector3{0, 1, 0}, Vector3{0, -3, 0}, Vector3{0, 0, 0}}) {
        FxAnim& fx = Make("(lifeTime 1)(width 8)(height 8)(twosided 1)\n");
        fx.SetDirection(direction);
        const Matrix4x3& m = fx.GetMatrix();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) EXPECT_TRUE(std::isfinite(m.m[r][c]));
        // Lying flat below the eye, it still covers pixels.
        EXPECT_GT(Drawn(0xFFFFFF), 10);
    }
}

// The direction a start gives is not used: the oriented quad still faces +z (toward the eye here, covering
// its whole window), the effect answers no direction and saves none; SetDirection alone turns it.
TEST_F(FxAnimTest, TheStartDirectionIsNotUsedAndNoneIsAnsweredOrSaved) {
    FxAnim& fx = Make("(lifeTime 1)(width 8)(height 8)(twosided 1)(fileNameMask \"f/frame%d\" 4 4)");
    const int whole = (36 - 28) * (44 - 24);
    fx.Start({0, -5, -10}, {1, 0, 0}, nullptr);
    Drawn(0x00FF00);
    EXPECT_EQ(CountPixels(0x00FF00, 28, 24, 36, 44), whole);
    const Vector3 answered = fx.GetDirection();
    EXPECT_EQ(answered.x, 0);
    EXPECT_EQ(answered.y, 0);
    EXPECT_EQ(answered.z, 0);
    SavedEffectRecord record;
    record.direction = {1, 1, 1};
    fx.FillSaved(&record);
    EXPECT_EQ(record.direction.x, 0);
    EXPECT_EQ(record.direction.z, 0);
    fx.SetDirection({1, 0, 0});  // edge on to the eye
    Drawn(0x00FF00);
    EXPECT_LT(CountPixels(0x00FF00, 28, 24, 36, 44), whole / 4);
}

}  // namespace
