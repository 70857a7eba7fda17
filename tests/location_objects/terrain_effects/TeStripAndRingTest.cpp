// Fire strips (TE_WEAPONFIRE) and shock waves (TE_SHOCKWAVE): their definitions, the geometry they build,
// their animation and editor steps, and both drawn on the real device and read back from above.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "device_api/Vertex.h"
#include "foundation/FrameClock.h"
#include "graphics/TextureCache.h"
#include "location/Location.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/terrain_effects/TeDrawnEffect.h"
#include "location_objects/terrain_effects/TeShockWave.h"
#include "location_objects/terrain_effects/TeWeaponFire.h"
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

template <class Effect>
std::unique_ptr<Effect> Load(const std::string& text) {
    static int serial = 0;
    const std::string file = "te/def" + std::to_string(++serial) + ".txt";
    ScratchDirectory::Write(file, text);
    auto effect = std::make_unique<Effect>();
    effect->Load(file.c_str());
    return effect;
}

class StripAndRing : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 6; ++i) ScratchDirectory::Write("te/f" + std::to_string(i) + ".bmp", Frame(255, 0, 0));
    }
    void TearDown() override {
        frameClock = FrameClock{};
        textureCache.Clear();
    }
    ScratchDirectory scratch;
};

TEST_F(StripAndRing, FireStripDefinitionsAndTheirBounds) {
    auto fire = Load<TeWeaponFire>(
        "(width 2.7) (width1 4) (width2 3) (height 10) (height1 20) (height2 5)"
        "(divisions 3) (divisions1 -5) (divisions2 100000) (frameRate 4 2 1)"
        "(fileNameMask \"te/f%d\" 4) (fileNameMask1 \"te/f%d\" 2 5) (fileNameMask2 \"te/f%d\" 1)"
        "(fileNameMask2 \"te/f%s%d\" 1)");
    EXPECT_EQ(fire->width[0], 2.0f);  // read as an integer
    EXPECT_EQ(fire->maxWidth, 4.0f);
    // A negative count is none; a huge one stops where a strip still fits the buffer and 16-bit indices.
    EXPECT_EQ(fire->divisions[0], 3);
    EXPECT_EQ(fire->divisions[1], 0);
    EXPECT_EQ(fire->divisions[2], kMaxStripQuads);
    EXPECT_LE(4 * kMaxStripQuads, static_cast<int>(kVertexBuffer3DSize));
    EXPECT_LE(4 * kMaxStripQuads, 65536);
    EXPECT_EQ(fire->quads[2].size(), static_cast<size_t>(kMaxStripQuads));
    const float times[3] = {0.25f, 0.5f, 1.0f};
    const int counts[3] = {4, 4, 2};
    for (int s = 0; s < 3; ++s) {
        ASSERT_EQ(fire->frames[s].Count(), counts[s]);
        for (float t : fire->frames[s].times) EXPECT_FLOAT_EQ(t, times[s]);
    }
    EXPECT_STREQ(fire->frames[1].FrameName(0), "te/f2");
    EXPECT_STREQ(fire->frames[1].FrameName(3), "te/f5");
    // A mask of two conversions is taken as plain text, never as a format.
    EXPECT_STREQ(fire->frames[2].FrameName(1), "te/f%s%d");
    EXPECT_EQ(fire->frame.scale.x, 0.5f);
    EXPECT_EQ(fire->frame.boxMax.y, 35.0f);
    EXPECT_EQ(fire->frame.boxMin.x, -4.0f);
    // Defaults: frames of 0.05 s, no strips, no box.
    auto bare = Load<TeWeaponFire>("(fileNameMask \"te/f%d\" 2)");
    EXPECT_FLOAT_EQ(bare->frames[0].times[1], 0.05f);
    for (const auto& quads : bare->quads) EXPECT_TRUE(quads.empty());
    // A rate is frames a second: 0 holds each frame for good, a negative one gives a negative time (a new frame
    // at every step).
    auto odd = Load<TeWeaponFire>("(fileNameMask \"te/f%d\" 2) (frameRate 0 -4 0)");
    EXPECT_TRUE(std::isinf(odd->defaultFrameTime[0]) && odd->defaultFrameTime[0] > 0);
    EXPECT_FLOAT_EQ(odd->defaultFrameTime[1], -0.25f);
}

TEST_F(StripAndRing, FireStripsStandOnTheirBasesAndTheMiddleVFollowsTheExtraHeight) {
    auto fire = Load<TeWeaponFire>(
        "(width 2) (width1 2) (width2 2) (height 10) (height1 20) (height2 5)"
        "(divisions 2) (divisions1 2) (divisions2 2)");
    // Quad 1 of strip 0 stands at 90 degrees: across z.
    const TeWeaponFire::FireQuad& q = fire->quads[0][1];
    EXPECT_NEAR(q.corners[0].z, 2, 1e-5f);
    EXPECT_NEAR(q.corners[1].z, -2, 1e-5f);
    EXPECT_NEAR(q.corners[2].y, 10, 1e-5f);
    EXPECT_FLOAT_EQ(fire->quads[1][0].corners[0].y, 10);
    EXPECT_FLOAT_EQ(fire->quads[2][0].corners[0].y, 30);
    // Made by a script (no extra heights): the middle strip's v is 0 everywhere.
    for (const auto& quad : fire->quads[1])
        for (const auto& uv : quad.uv) EXPECT_EQ(uv[1], 0.0f);
    EXPECT_FLOAT_EQ(fire->quads[0][0].uv[0][1], 0.99f);

    // The editor's stretch: 20 up per grow on y, never below 0, the box and the top strip following.
    struct Step {
        int flags;
        float extra, top;
    } steps[] = {{1 | 8, 20, 55}, {1 | 4, 20, 55}, {1 | 8, 40, 75}, {2 | 8, 20, 55}, {2 | 8, 0, 35}, {2 | 8, 0, 35}};
    for (const Step& s : steps) {
        fire->EditScale(s.flags);
        EXPECT_EQ(fire->extraHeight[1], s.extra);
        EXPECT_EQ(fire->frame.boxMax.y, s.top);
        EXPECT_FLOAT_EQ(fire->quads[2][0].corners[3].y, s.top);
    }
    fire->EditScale(1 | 8);
    // Stretched by 20 over a strip of 20: the texture runs once more over the middle strip.
    EXPECT_FLOAT_EQ(fire->quads[1][0].uv[0][1], 0.99f);
    EXPECT_FLOAT_EQ(fire->quads[1][0].uv[3][1], 0.01f);
    // A middle strip of no height of its own shows its texture once instead of dividing by zero.
    auto flat = Load<TeWeaponFire>("(width1 2) (divisions1 1)");
    flat->extraHeight[1] = 30;
    flat->RebuildUpperStrips();
    EXPECT_FLOAT_EQ(flat->quads[1][0].uv[0][1], 0.99f);
    EXPECT_FLOAT_EQ(flat->quads[1][0].uv[2][1], 0.01f);
}

TEST_F(StripAndRing, FireStripFramesChangeEveryFifthCallAndScrollingStopsThem) {
    frameClock.actFrameTime = 0.3;  // whatever the frame took
    auto fire = Load<TeWeaponFire>(
        "(width 2) (height 10) (divisions 1) (frameRate 4 4 4)"
        "(fileNameMask \"te/f%d\" 3) (fileNameMask1 \"te/f%d\" 1)");
    for (int call = 1; call <= 10; ++call) {
        fire->Tick();
        EXPECT_EQ(fire->frames[0].current, call / 5) << call;
        EXPECT_EQ(fire->frames[1].current, 0);  // one frame never changes
    }
    // Not every frame but only while drawn when alwaysUpdate is off.
    auto drawnOnly = Load<TeWeaponFire>("(alwaysUpdate 0) (frameRate 20 20 20) (fileNameMask \"te/f%d\" 3)");
    drawnOnly->Tick();
    EXPECT_EQ(drawnOnly->frames[0].current, 0);
    drawnOnly->TickVisible();
    EXPECT_EQ(drawnOnly->frames[0].current, 1);
    // Scrolling: the middle strip's v follows the game time, no frame changes.
    auto scrolling = Load<TeWeaponFire>(
        "(moveDown 0.5) (width1 2) (height1 10) (divisions1 2)"
        "(frameRate 20 20 20) (fileNameMask \"te/f%d\" 3)");
    frameClock.gameTime = 3;
    for (int i = 0; i < 4; ++i) scrolling->Tick();
    EXPECT_EQ(scrolling->frames[0].current, 0);
    EXPECT_FLOAT_EQ(scrolling->quads[1][1].uv[0][1], 2.49f);
    EXPECT_FLOAT_EQ(scrolling->quads[1][1].uv[3][1], 1.51f);
}

TEST_F(StripAndRing, FireStripsRunAlongTheNegativeDirectionAndArePickedByTheirBox) {
    auto fire = Load<TeWeaponFire>("(width 4) (height 20) (divisions 2)");
    fire->SetPosition({5, 1, 5});
    Vector3 top{0, 20, 0};
    Matrix4x3::TransformPoint(fire->frame.GetWorldMatrix(), top);
    EXPECT_NEAR(top.x, 5, 1e-4f);
    EXPECT_NEAR(top.y, 1, 1e-4f);
    EXPECT_NEAR(top.z, 5 - 20 * 0.5f, 1e-4f);
    Vector3 hit;
    float distance = 1e9f;
    ASSERT_TRUE(fire->RayTest({5, 50, 0}, {5, -50, 0}, &hit, &distance, nullptr));
    EXPECT_NEAR(hit.y, 1 + 4 * 0.5f, 1e-3f);  // the box's top face, maxWidth above the axis
    EXPECT_NEAR(distance, 50 - hit.y, 1e-3f);
    // A caller that already holds a nearer hit (the ground, say) keeps it.
    float nearer = 40;
    EXPECT_FALSE(fire->RayTest({5, 50, 0}, {5, -50, 0}, &hit, &nearer, nullptr));
    EXPECT_EQ(nearer, 40);
    EXPECT_FALSE(fire->RayTest({5, 50, 10}, {5, -50, 10}, nullptr, nullptr, nullptr));
    EXPECT_TRUE(fire->RayTest({5, 50, 0}, {5, -50, 0}, nullptr, nullptr, nullptr));
}

TEST_F(StripAndRing, ShockWaveDefinitionsRingAndScaleSteps) {
    auto wave = Load<TeShockWave>(
        "(size 5) (thickness 2) (frameRate 4) (moveSide 0.5) (moveDown 0.25)"
        "(frameTime 0 1) (fileNameMask \"te/f%d\" 1 3) (frameTime 1 2) (frameTime 7 9)");
    ASSERT_EQ(wave->frames.Count(), 3);
    EXPECT_STREQ(wave->frames.FrameName(0), "te/f1");
    // A frame time before the frames or outside them changes nothing.
    EXPECT_FLOAT_EQ(wave->frames.times[0], 0.25f);
    EXPECT_FLOAT_EQ(wave->frames.times[1], 2.0f);
    EXPECT_EQ(wave->frame.scale.x, 10.0f);
    EXPECT_EQ(wave->frame.boxMin.z, -0.2f);
    EXPECT_EQ(wave->frame.boxMax.x, 5.0f);

    Vertex3D ring[TeShockWave::kVertices];
    const uint32_t colours[4] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
    wave->FillRing(ring, colours, 2.0);
    auto radius = [](const Vertex3D& v) { return std::hypot(v.x, v.y); };
    for (int s = 0; s < TeShockWave::kSegments; ++s) {
        const Vertex3D* v = ring + 6 * s;
        EXPECT_NEAR(radius(v[0]), 3, 1e-4f);
        EXPECT_NEAR(radius(v[1]), 5, 1e-4f);
        EXPECT_NEAR(radius(v[4]), 5, 1e-4f);
        EXPECT_EQ(v[0].z, 0);
        EXPECT_NEAR(std::atan2(v[4].y, v[4].x) - std::atan2(v[1].y, v[1].x),
                    s == 14 ? 12 * 3.14159265f / 180 - 2 * 3.14159265f : 12 * 3.14159265f / 180, 1e-4f);
    }
    // U = moveSide t, V = moveDown t; the colours by corner.
    EXPECT_EQ(ring[0].color, colours[2]);
    EXPECT_FLOAT_EQ(ring[0].u, 1.0f);
    EXPECT_FLOAT_EQ(ring[0].v, 1.5f);
    EXPECT_EQ(ring[4].color, colours[1]);
    EXPECT_FLOAT_EQ(ring[4].u, 2.0f);
    EXPECT_FLOAT_EQ(ring[4].v, 0.5f);
    // A thickness over the size crosses the centre: the inner edge lies on the opposite side.
    auto crossed = Load<TeShockWave>("(size 2) (thickness 5)");
    crossed->FillRing(ring, colours, 0);
    EXPECT_NEAR(ring[0].x, -3, 1e-4f);
    EXPECT_NEAR(ring[1].x, 2, 1e-4f);

    // Steps of 10.5, never below 10.5.
    struct Step {
        float from;
        int flags;
        float to;
    } steps[] = {{15, 2 | 4, 10.5f}, {10.5f, 2 | 4, 10.5f}, {10, 1 | 4, 20.5f}, {15, 2 | 8, 15}};
    for (const Step& s : steps) {
        wave->SetScale({s.from, 15, 15});
        wave->EditScale(s.flags);
        EXPECT_FLOAT_EQ(wave->frame.scale.x, s.to);  // y alone leaves x
    }
}

TEST_F(StripAndRing, ShockWaveFramesAdvanceOnlyWhileDrawnByDefault) {
    frameClock.actFrameTime = 1;
    auto wave = Load<TeShockWave>("(size 5) (thickness 2) (fileNameMask \"te/f%d\" 2)");
    wave->Tick();
    EXPECT_EQ(wave->frames.current, 0);
    wave->TickVisible();
    EXPECT_EQ(wave->frames.current, 1);
    auto one = Load<TeShockWave>("(alwaysUpdate 1) (fileNameMask \"te/f%d\" 1)");
    for (int i = 0; i < 5; ++i) one->Tick();
    EXPECT_EQ(one->frames.current, 0);
}

TEST_F(StripAndRing, BothClassesComeFromTheFactoryAndCopy) {
    struct Case {
        const char* type;
        const char* definition;
        std::string args;
    } cases[] = {{"TE_WEAPONFIRE", "(width 2) (height 10) (divisions 2)", "\"te/w.txt\" 1.00 20.00 3.50"},
                 {"TE_SHOCKWAVE", "(size 3) (thickness 1)", "\"te/w.txt\""}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        ScratchDirectory::Write("te/w.txt", k.definition);
        std::unique_ptr<LocationObject> made(CreateLocationObject(k.type));
        ASSERT_NE(made, nullptr);
        std::map<std::string, std::string> files{{"args", "(init " + k.args + ")"}};
        Parcon parcon(MemoryFileOpener(&files));
        ASSERT_TRUE(parcon.Parse("args", false));
        ParconCursor cursor((*parcon.root)[1].list);
        ASSERT_TRUE(made->CreateFromArgs(cursor));
        EXPECT_EQ(made->GetCreateArgs(), k.args);
        auto* effect = dynamic_cast<TerrainEffect*>(made.get());
        ASSERT_NE(effect, nullptr);
        std::unique_ptr<TerrainEffect> copy(effect->Duplicate());
        EXPECT_EQ(copy->GetCreateArgs(), k.args);
        EXPECT_EQ(copy->frame.boxMax.y, effect->frame.boxMax.y);
    }
}

TEST_F(StripAndRing, TheFadeLevelKeyIsNotTheirs) {
    // Strips and rings fade to the usual level whatever "_maxForceAlpha" says (the location's "lo" is another).
    Location location;
    const uint8_t usual = LocationObject().fadeAlpha;
    ScratchDirectory::Write("te/fade.txt", "(_maxForceAlpha \"lo\") (width 2) (height 10) (divisions 1)");
    TeWeaponFire fire;
    TeShockWave wave;
    for (TerrainEffect* effect : std::initializer_list<TerrainEffect*>{&fire, &wave}) {
        effect->SetLocation(&location);
        effect->Load("te/fade.txt");
        EXPECT_EQ(effect->fadeAlpha, usual) << effect->GetClassName();
        effect->SetLocation(nullptr);
    }
}

// ---- Drawn on the device ----------------------------------------------------------------------------

class StripAndRingDraw : public drawtest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        LookStraightDown(renderDevice);
        ScratchDirectory::Write("te/f0.bmp", Frame(255, 0, 0));
        ScratchDirectory::Write("te/w0.bmp", Frame(255, 255, 255));
    }
    void TearDown() override {
        frameClock = FrameClock{};
        textureCache.Clear();
        DrawTest::TearDown();
    }
    static int Drawn(LocationObject& effect, int pass, uint32_t tint, uint32_t rgb) {
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        effect.Render(pass, tint);
        renderDevice->SetWorldMatrix(&identityMatrix);
        return CountPixels(rgb);
    }
    // The colour on the ground point's pixel.
    static uint32_t At(float x, float z) {
        renderDevice->SetWorldMatrix(&identityMatrix);
        Vector3 p{x, 0, z}, s;
        WorldToScreen(&p, &s);
        return Pixel(static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y)));
    }
    ScratchDirectory scratch;
};

TEST_F(StripAndRingDraw, AShockWaveLiesFlatAsARing) {
    auto wave = Load<TeShockWave>("(size 4) (thickness 2) (fileNameMask \"te/f%d\" 1)");
    ASSERT_GT(Drawn(*wave, 0, 0, 0xFF0000), 0);  // radius 40 to 20 at scale 10
    for (auto [x, z] : {std::pair{30.f, 0.f}, {0.f, 30.f}, {-21.5f, -21.5f}, {0.f, -35.f}})
        EXPECT_EQ(At(x, z), 0xFF0000u) << x << ", " << z;
    for (auto [x, z] : {std::pair{0.f, 0.f}, {10.f, 5.f}, {0.f, 45.f}, {33.f, 33.f}})
        EXPECT_EQ(At(x, z), 0u) << x << ", " << z;
    const int round = Drawn(*wave, 0, 0, 0xFF0000);
    // A grow on y alone leaves the ring as it is; on x it stretches into an ellipse.
    wave->EditScale(1 | 8);
    EXPECT_EQ(Drawn(*wave, 0, 0, 0xFF0000), round);
    wave->EditScale(1 | 4);
    Drawn(*wave, 0, 0, 0xFF0000);
    EXPECT_EQ(At(45, 0), 0xFF0000u);
    EXPECT_EQ(At(0, 45), 0u);
    // A tint replaces every colour; a transparent ring waits for the transparent passes.
    wave = Load<TeShockWave>(
        "(size 4) (thickness 2) (fileNameMask \"te/w%d\" 1) (colorLeftTop 0 0 1 1)"
        "(colorRightTop 0 0 1 1) (colorLeftBottom 0 0 1 1) (colorRightBottom 0 0 1 1)");
    EXPECT_EQ(Drawn(*wave, 0, 0, 0x0000FF), round);
    EXPECT_EQ(Drawn(*wave, 0, 0xFF00FF00, 0x0000FF), 0);
    EXPECT_EQ(Drawn(*wave, 0, 0xFF00FF00, 0x00FF00), round);
    wave->transparent = true;
    EXPECT_EQ(Drawn(*wave, 0, 0xFF00FF00, 0x00FF00), 0);
    EXPECT_EQ(Drawn(*wave, 2, 0xFF00FF00, 0x00FF00), round);
    // Without a size or thickness the ring has no area.
    EXPECT_EQ(Drawn(*Load<TeShockWave>("(fileNameMask \"te/f%d\" 1)"), 0, 0, 0xFF0000), 0);
    EXPECT_EQ(Drawn(*Load<TeShockWave>("(size 4) (fileNameMask \"te/f%d\" 1)"), 0, 0, 0xFF0000), 0);
    // Without frames the ring is drawn all the same, in its colours alone.
    auto bare = Load<TeShockWave>("(size 4) (thickness 2)");
    EXPECT_EQ(Drawn(*bare, 0, 0xFFFFFFFF, 0xFFFFFF), round);
}

TEST_F(StripAndRingDraw, AFireStripLiesAlongTheNegativeDirectionWithItsCornerColours) {
    // One quad per strip: flat, 2 x 4 wide and 40 long at scale 0.5 from the origin towards -z.
    auto fire = Load<TeWeaponFire>(
        "(width 4) (height 80) (divisions 1) (fileNameMask \"te/w%d\" 1)"
        "(colorLeftTop 0 0 1 1) (colorRightTop 0 0 1 1)"
        "(colorLeftBottom 0 0 1 1) (colorRightBottom 0 0 1 1)");
    EXPECT_GT(Drawn(*fire, 0, 0, 0x0000FF), 0);
    EXPECT_EQ(At(0, -20), 0x0000FFu);
    EXPECT_EQ(At(1, -38), 0x0000FFu);
    EXPECT_EQ(At(0, 5), 0u);
    EXPECT_EQ(At(0, -45), 0u);
    EXPECT_EQ(At(4, -20), 0u);
    const int blue = Drawn(*fire, 0, 0, 0x0000FF);
    EXPECT_EQ(Drawn(*fire, 1, 0xFFFF0000, 0xFF0000), blue);
    // Turned to +x, it runs towards -x.
    fire->SetDirection({1, 0, 0});
    Drawn(*fire, 0, 0, 0x0000FF);
    EXPECT_EQ(At(-20, 0), 0x0000FFu);
    EXPECT_EQ(At(0, -20), 0u);
    // A strip without frames is drawn in its colours alone, the others textured.
    auto partly = Load<TeWeaponFire>(
        "(width 4) (height 40) (divisions 1) (width1 4) (height1 40) (divisions1 1)"
        "(fileNameMask1 \"te/w%d\" 1)");
    Drawn(*partly, 0, 0xFFFF0000, 0xFF0000);
    EXPECT_EQ(At(0, -10), 0xFF0000u);
    EXPECT_EQ(At(0, -30), 0xFF0000u);
    Drawn(*partly, 0, 0xFF00FF00, 0x00FF00);
    EXPECT_EQ(At(0, -10), 0x00FF00u) << "untextured: the tint as it is";
}

}  // namespace
