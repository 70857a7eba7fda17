// Animated sprites drawn on the real device and read back from above: where each shape lands, the spin of
// flat sprites, the frames in turn, the enabled flag and the detail gate, blinking, and the editor's scale;
// and from the side: the camera-facing and the vertical billboard, and the billboard's picking rectangle.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/FrameClock.h"
#include "graphics/GraphicsHooks.h"
#include "graphics/TextureCache.h"
#include "location/Location.h"
#include "location_objects/terrain_effects/TeAnim.h"
#include "objects/Object3D.h"
#include "support/DrawFixture.h"
#include "support/ImageFixtures.h"
#include "support/ScratchDirectory.h"
#include "support/TopDownView.h"

namespace {

// A 2 x 2 picture of one colour.
std::string Frame(uint8_t r, uint8_t g, uint8_t b) {
    const std::vector<uint8_t> row{b, g, r, b, g, r};
    return fixtures::BmpFile(24, 2, 2, 0, {}, {row, row});
}

class TeAnimDraw : public drawtest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        LookStraightDown(renderDevice);
        renderDevice->SetWorldMatrix(&identityMatrix);
        ScratchDirectory::Write("te/red0.bmp", Frame(255, 0, 0));
        ScratchDirectory::Write("te/red1.bmp", Frame(0, 255, 0));
        savedDetail = fxDetailFlags;
        fxDetailFlags = 31;
        frameClock.actFrameTime = 0.05;
    }
    void TearDown() override {
        fxDetailFlags = savedDetail;
        frameClock = FrameClock{};
        textureCache.Clear();
        DrawTest::TearDown();
    }
    std::unique_ptr<TeAnim> Make(const std::string& text) {
        ScratchDirectory::Write("te/anim.txt", text);
        auto anim = std::make_unique<TeAnim>();
        anim->Load("te/anim.txt");
        return anim;
    }
    // Draws the sprite on black; the pixels of the colour.
    int Drawn(TeAnim& anim, uint32_t rgb) {
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        renderDevice->SetWorldMatrix(&identityMatrix);
        anim.Render(0, 0);
        renderDevice->SetWorldMatrix(&identityMatrix);
        return CountPixels(rgb);
    }
    // The screen rectangle of a world rectangle on the ground (y = 0).
    static ScreenRect OnScreen(float x0, float z0, float x1, float z1) {
        renderDevice->SetWorldMatrix(&identityMatrix);
        ScreenRect r{kSize, kSize, 0, 0};
        for (Vector3 corner : {Vector3{x0, 0, z0}, Vector3{x1, 0, z1}, Vector3{x0, 0, z1}, Vector3{x1, 0, z0}}) {
            Vector3 s;
            WorldToScreen(&corner, &s);
            r.left = std::min(r.left, static_cast<int>(std::lround(s.x)));
            r.top = std::min(r.top, static_cast<int>(std::lround(s.y)));
            r.right = std::max(r.right, static_cast<int>(std::lround(s.x)));
            r.bottom = std::max(r.bottom, static_cast<int>(std::lround(s.y)));
        }
        return r;
    }
    // Pixels of the colour inside the rectangle (shrunk by one for the edges) and outside it (grown by one).
    static void ExpectOnlyInside(uint32_t rgb, ScreenRect r) {
        const int inside = CountPixels(rgb, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
        const int area = (r.right - r.left - 2) * (r.bottom - r.top - 2);
        EXPECT_GT(area, 0);
        EXPECT_EQ(inside, area);
        EXPECT_EQ(CountPixels(rgb), CountPixels(rgb, r.left - 1, r.top - 1, r.right + 1, r.bottom + 1));
    }

    ScratchDirectory scratch;
    uint32_t savedDetail = 0;
};

TEST_F(TeAnimDraw, EachShapeLandsWhereItsSizeAndPlaceSay) {
    struct Case {
        const char* text;
        Vector3 position, direction;
        float x0, z0, x1, z1;  // the world rectangle it covers on the ground
    } cases[] = {
        // Along its direction from the position, half the width to each side.
        {"(width 20)(height 30)", {0, 0, 0}, {1, 0, 0}, 0, -10, 30, 10},
        {"(width 20)(height 30)", {-5, 0, 5}, {0, 0, -1}, -15, -25, 5, 5},
        // Flat: the width and height are half-extents.
        {"(flat 1)(width 10)(height 5)", {5, 0, 0}, {0, 0, 1}, -5, -5, 15, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto anim = Make(std::string(c.text) + "(fileNameMask \"te/red%d\" 1)(twosided 1)");
        anim->SetPosition(c.position);
        anim->SetDirection(c.direction);
        EXPECT_GT(Drawn(*anim, 0xFF0000), 0);
        // The one-degree lift of the directed quad stays within a pixel at this distance.
        ExpectOnlyInside(0xFF0000, OnScreen(c.x0, c.z0, c.x1, c.z1));
    }
}

TEST_F(TeAnimDraw, AFlatSpriteSpinsByDegreesAndTheDirectedQuadDoesNot) {
    auto flat = Make("(flat 1)(width 20)(height 5)(rotate 90)(fileNameMask \"te/red%d\" 1)(twosided 1)");
    frameClock.actFrameTime = 1;
    flat->TickVisible();  // 90 degrees: 40 x 10 becomes 10 x 40
    EXPECT_FLOAT_EQ(flat->spinAngle, 90);
    Drawn(*flat, 0xFF0000);
    ExpectOnlyInside(0xFF0000, OnScreen(-5, -20, 5, 20));
    auto quad = Make("(width 20)(height 30)(rotate 90)(fileNameMask \"te/red%d\" 1)(twosided 1)");
    quad->SetDirection({1, 0, 0});
    quad->TickVisible();
    Drawn(*quad, 0xFF0000);
    ExpectOnlyInside(0xFF0000, OnScreen(0, -10, 30, 10));
}

TEST_F(TeAnimDraw, FramesShowInTurnAndOneFrameNeverChanges) {
    auto anim = Make("(width 20)(height 20)(fileNameMask \"te/red%d\" 2)(frameRate 10)(twosided 1)");
    anim->SetDirection({1, 0, 0});
    EXPECT_FLOAT_EQ(anim->frames.times[0], 0.1f);
    EXPECT_GT(Drawn(*anim, 0xFF0000), 0);
    anim->TickVisible();  // 0.05 s of 0.1
    EXPECT_GT(Drawn(*anim, 0xFF0000), 0);
    anim->TickVisible();
    EXPECT_EQ(Drawn(*anim, 0xFF0000), 0);
    EXPECT_GT(Drawn(*anim, 0x00FF00), 0);
    auto one = Make("(width 20)(height 20)(fileNameMask \"te/red%d\" 1)(frameTime 0 0.01)(frameRate 0)(twosided 1)");
    EXPECT_FLOAT_EQ(one->frames.times[0], 0.01f);
    for (int i = 0; i < 5; ++i) one->TickVisible();
    EXPECT_EQ(one->frames.current, 0);
    // A rate of 0 falls back to 0.05 s frames.
    EXPECT_FLOAT_EQ(Make("(fileNameMask \"te/red%d\" 2)(frameRate 0)")->frames.times[1], 0.05f);
}

TEST_F(TeAnimDraw, TheEnabledFlagAndTheDetailGateHideTheSprite) {
    struct Case {
        const char* text;
        uint32_t detail;
        bool drawn;
    } cases[] = {
        {"", 31, true},
        {"(enabled 0)", 31, false},
        {"(enabled 1)(disable 1)", 31, false},  // the moving object's keys are read after the sprite's
        {"", 23 & ~8u, false},
        {"(importantForGame 1)", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fxDetailFlags = c.detail;
        auto anim = Make(std::string("(width 20)(height 20)(fileNameMask \"te/red%d\" 1)(twosided 1)") + c.text);
        anim->SetDirection({1, 0, 0});
        EXPECT_EQ(Drawn(*anim, 0xFF0000) > 0, c.drawn);
        EXPECT_EQ(anim->UpdateVisibility(), c.detail & 8 || std::string(c.text).find("important") != std::string::npos);
    }
}

TEST_F(TeAnimDraw, BlinkingNeedsSequencedAndWithoutALightKeepsItsLastState) {
    auto steady = Make("(blink 1)(fileNameMask \"te/red%d\" 1)");
    for (int i = 0; i < 100; ++i) steady->TickVisible();
    EXPECT_TRUE(steady->lit);
    auto blinking = Make("(blink 1)(sequenced 1)(fileNameMask \"te/red%d\" 1)");
    int dark = 0, lit = 0;
    for (int i = 0; i < 400; ++i) {
        const bool before = blinking->lit;
        const float timer = blinking->blinkTimer;
        blinking->TickVisible();
        // In the last 3 seconds of a period nothing changes without a light.
        if (timer > 0 && timer < 3) {
            EXPECT_EQ(blinking->lit, before);
        }
        (blinking->lit ? lit : dark) += 1;
    }
    EXPECT_GT(dark, 0);
    EXPECT_GT(lit, 0);
}

TEST_F(TeAnimDraw, EditScaleStepsByAHundredthAndNeverBelowATenth) {
    auto anim = Make("(width 10)(height 10)");
    anim->SetScale({0.105f, 1, 1});
    anim->EditScale(2 | 4);
    EXPECT_FLOAT_EQ(anim->GetScale().x, 0.1f);
    anim->EditScale(1 | 8);
    EXPECT_FLOAT_EQ(anim->GetScale().y, 1.01f);
    anim->EditScale(2 | 16);
    EXPECT_FLOAT_EQ(anim->GetScale().z, 0.99f);
}

// The eye at the origin looking down -z (a point at distance d and offset o lands at 32 + 32 * o / d), the game
// camera's eye there too unless a test moves it.
class TeAnimBillboardDraw : public TeAnimDraw {
protected:
    void SetUp() override {
        TeAnimDraw::SetUp();
        LookDownZ();
        gameEye = {0, 0, 0};
        drawingHooks.gameCameraEye = [](Vector3* eye) {
            *eye = gameEye;
            return true;
        };
    }
    void TearDown() override {
        drawingHooks.gameCameraEye = nullptr;
        TeAnimDraw::TearDown();
    }
    static inline Vector3 gameEye;
};

TEST_F(TeAnimBillboardDraw, TheCameraFacingBillboardIsCentredAndTheVerticalOneStandsOnItsPlace) {
    struct Case {
        const char* keys;
        Vector3 at;
        ScreenRect expected;  // 20 x 10 at 40: 16 x 8 pixels
    } cases[] = {
        // Centred on its place, on the screen's plane wherever it stands.
        {"(billboard 1)", {0, 0, -40}, {24, 28, 40, 36}},
        {"(billboard 1)", {20, 10, -40}, {40, 20, 56, 28}},
        // Standing on its place, turned about the vertical toward the game camera's eye.
        {"(verticalBillboard 1)", {0, -5, -40}, {24, 28, 40, 36}},
        {"(verticalBillboard 1)", {0, 0, -40}, {24, 24, 40, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " at y " + std::to_string(c.at.y));
        auto anim = Make(std::string(c.keys) + "(width 20)(height 10)(fileNameMask \"te/red%d\" 1)(twosided 1)");
        anim->SetPosition(c.at);
        EXPECT_GT(Drawn(*anim, 0xFF0000), 0);
        ExpectOnlyInside(0xFF0000, c.expected);
    }
}

TEST_F(TeAnimBillboardDraw, OnlyTheVerticalBillboardTurnsTowardTheGameCamerasEye) {
    auto facing = Make("(billboard 1)(width 20)(height 10)(fileNameMask \"te/red%d\" 1)(twosided 1)");
    auto vertical = Make("(verticalBillboard 1)(width 20)(height 10)(fileNameMask \"te/red%d\" 1)(twosided 1)");
    facing->SetPosition({0, 0, -40});
    vertical->SetPosition({0, -5, -40});
    const int facingAhead = Drawn(*facing, 0xFF0000), verticalAhead = Drawn(*vertical, 0xFF0000);
    ASSERT_GT(verticalAhead, 100);
    // The game's eye beside the sprite: the vertical one turns to face it and is seen edge on from here.
    gameEye = {40, 0, -40};
    EXPECT_LE(Drawn(*vertical, 0xFF0000), 8);
    EXPECT_EQ(Drawn(*facing, 0xFF0000), facingAhead);
    // Half way round: narrower, not gone.
    gameEye = {40, 0, 0};
    const int turned = Drawn(*vertical, 0xFF0000);
    EXPECT_GT(turned, 8);
    EXPECT_LT(turned, verticalAhead);
}

TEST_F(TeAnimBillboardDraw, TheBillboardIsPickedWhereAVerticalBillboardOfItsSizeIsDrawn) {
    auto facing = Make("(billboard 1)(width 20)(height 10)(fileNameMask \"te/red%d\" 1)(twosided 1)");
    auto vertical = Make("(verticalBillboard 1)(width 20)(height 10)(fileNameMask \"te/red%d\" 1)(twosided 1)");
    for (Vector3 at : {Vector3{0, 0, -40}, Vector3{-15, -8, -40}}) {
        SCOPED_TRACE(at.x);
        facing->SetPosition(at);
        vertical->SetPosition(at);
        ASSERT_GT(Drawn(*vertical, 0xFF0000), 100);
        // A ray from the eye through each pixel's centre hits the billboard where the pixel is red; pixels on
        // the rectangle's edge (a neighbour differs) are left to the rasteriser.
        Bitmap b;
        ASSERT_TRUE(renderDevice->LockBackBuffer(&b, false));
        auto red = [&b](int x, int y) {
            uint32_t value = 0;
            std::memcpy(&value, b.level[0].pPixels + static_cast<size_t>(y) * b.level[0].pitch + x * 4, 4);
            return (value & 0xFFFFFF) == 0xFF0000;
        };
        int hits = 0, checked = 0;
        for (int y = 1; y < kSize - 1; ++y)
            for (int x = 1; x < kSize - 1; ++x) {
                const bool inside = red(x, y);
                bool edge = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) edge |= red(x + dx, y + dy) != inside;
                if (edge) continue;
                const Vector3 end{(x + 0.5f - 32) / 32 * 100, (32 - (y + 0.5f)) / 32 * 100, -100};
                Vector3 hit;
                float distance = 1e9f;
                const bool picked = facing->RayTest({0, 0, 0}, end, &hit, &distance, nullptr);
                EXPECT_EQ(picked, inside) << x << "," << y;
                EXPECT_EQ(facing->RayTest({0, 0, 0}, end, nullptr, nullptr, nullptr), picked);
                if (picked) {
                    EXPECT_GE(hit.y, at.y - 0.01f);  // the rectangle stands on the place
                    EXPECT_LE(hit.y, at.y + 10.01f);
                    EXPECT_NEAR(distance, hit.Length(), 0.01f);
                    // A caller that already holds a nearer hit keeps it.
                    float nearer = distance - 0.5f;
                    EXPECT_FALSE(facing->RayTest({0, 0, 0}, end, &hit, &nearer, nullptr));
                    EXPECT_FLOAT_EQ(nearer, distance - 0.5f);
                    ++hits;
                }
                ++checked;
            }
        renderDevice->UnlockBackBuffer();
        EXPECT_GT(hits, 40);
        EXPECT_GT(checked - hits, 1000);
    }
}

}  // namespace
