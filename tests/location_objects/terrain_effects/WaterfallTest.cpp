// Waterfalls: the scroll of the three layers from the game time, the box of a flat sheet, the three layer
// matrices rebuilt after every change of the placement, a fall without its model or water, picking and
// copies, and the layers drawn on the real device and read back.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "device_api/RenderDevice.h"
#include "foundation/FrameClock.h"
#include "graphics/DrawHelpers.h"
#include "graphics/TextureCache.h"
#include "location/Location.h"
#include "location_objects/terrain_effects/Waterfall.h"
#include "models/Mdl2.h"
#include "objects/Object3D.h"
#include "support/CapturedLog.h"
#include "support/DrawFixture.h"
#include "support/ImageFixtures.h"
#include "support/Mdl2Writer.h"
#include "support/ScratchDirectory.h"
#include "support/VectorMatch.h"

namespace {

// A sheet 2 wide and 1 high standing in model space (z up), flat in y, and a white water picture.
struct FallSetup {
    Location location;
    std::map<std::string, std::string> files;

    FallSetup() {
        ScratchDirectory::Write("m/sheet.mdl", mdl2test::WriteMdl2({mdl2test::Rectangle("water.tga", -1, 0, 1, 1, 0)}));
        const std::vector<uint8_t> row{255, 255, 255, 255, 255, 255};
        ScratchDirectory::Write("te/white0.bmp", fixtures::BmpFile(24, 2, 2, 0, {}, {row, row}));
    }
    std::unique_ptr<Waterfall> Load(const std::string& text) {
        files["fall.txt"] = text;
        auto fall = std::make_unique<Waterfall>();
        fall->SetLocation(&location);
        fall->definitionOpener = MemoryFileOpener(&files);
        fall->Load("fall.txt");
        return fall;
    }
    static constexpr const char* kSheet = "(model \"m\\sheet.mdl\") (img \"te/white0\") ";
};

class WaterfallTest : public ::testing::Test, protected FallSetup {
protected:
    void TearDown() override {
        frameClock = FrameClock{};
        textureCache.Clear();
    }
};

TEST_F(WaterfallTest, LayersScrollAtTheirSpeedsFromTheGameTimeAlone) {
    struct Case {
        const char* keys;
        float speed;
    } cases[] = {{"", 0}, {"(speed 1)", 1}, {"(speed 2.5)", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        auto fall = Load(std::string(kSheet) + c.keys);
        EXPECT_EQ(fall->speed, c.speed);
        frameClock.gameTime = 1;
        fall->StepVisible();
        EXPECT_NEAR(fall->scroll[0], 2 * c.speed, 1e-5);
        EXPECT_NEAR(fall->scroll[1], 0.6667f * c.speed, 1e-4);
        EXPECT_NEAR(fall->scroll[2], 0.4f * c.speed, 1e-5);
    }
    // Off screen nothing scrolls; back on screen the offsets are those of now, not caught up step by step.
    auto fall = Load(std::string(kSheet) + "(speed 1)");
    frameClock.gameTime = 1;
    fall->StepVisible();
    frameClock.gameTime = 7;
    fall->Step();
    EXPECT_NEAR(fall->scroll[0], 2, 1e-5);
    fall->StepVisible();
    EXPECT_NEAR(fall->scroll[0], 14, 1e-4);
    EXPECT_NEAR(fall->scroll[2], 2.8f, 1e-4);
}

TEST_F(WaterfallTest, AFlatSheetStillHasABoxAndTheColourFollowsAlphaOnlyWhenLit) {
    auto fall = Load(std::string(kSheet) + "(color 0 1 0 1)");
    EXPECT_NEAR(fall->frame.boxMax.y - fall->frame.boxMin.y, 0.16f, 1e-6);
    EXPECT_TRUE(NearVector(fall->GetScale(), Vector3{30, 70, 30}));
    EXPECT_EQ(fall->litColour, 0xFF00FF00u);
    fall->alpha = 51;
    fall->OnAlphaChanged();
    EXPECT_EQ(fall->litColour, 0xFF00FF00u);
    fall->ApplyColours();
    EXPECT_EQ(fall->litColour, 0x3300FF00u);
    // Without a colour: the location's light, alpha 0.4.
    location.SetLightColor({1, 0.5f, 0});
    auto plain = Load(kSheet);
    EXPECT_EQ(plain->baseColour, PackColor(1, 0.5f, 0, 0.4f));
    EXPECT_EQ(plain->baseColour >> 24, 102u);
}

TEST_F(WaterfallTest, EveryChangeOfThePlacementRebuildsAllThreeLayers) {
    auto fall = Load(kSheet);
    fall->SetPosition({10, 0, 5});
    auto allValid = [&] { return fall->LayerMatrixValid(0) && fall->LayerMatrixValid(1) && fall->LayerMatrixValid(2); };
    auto noneValid = [&] {
        return !fall->LayerMatrixValid(0) && !fall->LayerMatrixValid(1) && !fall->LayerMatrixValid(2);
    };
    const struct {
        const char* change;
        void (*apply)(Waterfall&);
    } changes[] = {
        {"SetAngle", [](Waterfall& f) { f.SetAngle(90); }},
        {"RotateStep", [](Waterfall& f) { f.RotateStep(1); }},
        {"EditScale", [](Waterfall& f) { f.EditScale(1 | 16); }},
        {"SetPosition",
         [](Waterfall& f) {
             f.SetPosition({-3, 2, 1});
         }},
        {"SetDirection",
         [](Waterfall& f) {
             f.SetDirection({1, 0, 1});
         }},
        {"SetScale",
         [](Waterfall& f) {
             f.SetScale({10, 20, 40});
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        for (int layer = 0; layer < 3; ++layer) fall->GetLayerMatrix(layer);
        ASSERT_TRUE(allValid());
        c.apply(*fall);
        EXPECT_TRUE(noneValid());
        const Matrix4x3 front = fall->GetLayerMatrix(0), middle = fall->GetLayerMatrix(1),
                        back = fall->GetLayerMatrix(2);
        Vector3 d = fall->GetDirection();
        d = d * (1 / d.Length());
        EXPECT_TRUE(NearVector(middle.t, fall->GetPosition()));
        EXPECT_TRUE(NearVector(back.t, fall->GetPosition()));
        EXPECT_TRUE(NearVector(front.t, fall->GetPosition() + d * (fall->GetScale().z * 0.08f), 1e-4f));
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                EXPECT_EQ(front.m[i][j], middle.m[i][j]);
                EXPECT_EQ(back.m[i][j], middle.m[i][j]);
            }
        // Local -y runs along the direction, scaled by scale.z.
        EXPECT_TRUE(
            NearVector(Vector3{-middle.m[0][1], -middle.m[1][1], -middle.m[2][1]}, d * fall->GetScale().z, 1e-4f));
    }
}

TEST_F(WaterfallTest, AFallWithoutItsModelIsNeverSeenNorPickedAndCopiesShareTheModel) {
    CapturedLog log;
    auto bare = Load("(img \"te/white0\") (speed 1)");
    EXPECT_FALSE(bare->UpdateVisibility());
    EXPECT_FALSE(bare->RayTest({0, 10, -10}, {0, 10, 10}, nullptr, nullptr, nullptr));
    bare->Render(1, 0);  // no device: nothing to draw, nothing to break

    auto fall = Load(kSheet);
    fall->SetPosition({0, 0, 0});
    Vector3 hit;
    float distance = 1e9f;
    // The sheet stands 60 wide and 70 high in the plane z = 0; the front layer, 2.4 ahead, answers first.
    EXPECT_TRUE(fall->RayTest({5, 30, 10}, {5, 30, -10}, &hit, &distance, nullptr));
    EXPECT_TRUE(NearVector(hit, Vector3{5, 30, 2.4f}, 1e-3f));
    EXPECT_NEAR(distance, 7.6f, 1e-3);
    // A caller that already holds a nearer hit keeps it.
    float nearer = 5;
    EXPECT_FALSE(fall->RayTest({5, 30, 10}, {5, 30, -10}, &hit, &nearer, nullptr));
    EXPECT_EQ(nearer, 5);
    EXPECT_FALSE(fall->RayTest({45, 30, -10}, {45, 30, 10}, nullptr, nullptr, nullptr));

    const int references = fall->model->refCount;
    {
        std::unique_ptr<TerrainEffect> copy(fall->Duplicate());
        auto* other = dynamic_cast<Waterfall*>(copy.get());
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->model, fall->model);
        EXPECT_EQ(fall->model->refCount, references + 1);
        EXPECT_EQ(other->texture, fall->texture);
    }
    EXPECT_EQ(fall->model->refCount, references);
}

// The fall drawn on the real device: the eye at the origin looking down -z, the sheet 100 ahead facing it,
// 60 wide and 70 high around the middle of the screen. Depth off and blending on, so every layer shows.
class WaterfallDraw : public drawtest::DrawTest, protected FallSetup {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        LookDownZ();
        location.Water().SetWaterColor(0, 0, 255);
    }
    void TearDown() override {
        frameClock = FrameClock{};
        textureCache.Clear();
        DrawTest::TearDown();
    }
    std::unique_ptr<Waterfall> Facing(const std::string& keys) {
        auto fall = Load(std::string(kSheet) + keys);
        fall->SetPosition({0, -35, -100});
        return fall;
    }
    uint32_t Drawn(Waterfall& fall, int pass, uint32_t tint) {
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        renderDevice->SetRenderState(kRsZEnable, 0);
        renderDevice->SetRenderState(kRsAlphaBlendEnable, 1);
        renderDevice->SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
        renderDevice->SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
        fall.Render(pass, tint);
        renderDevice->SetRenderState(kRsAlphaBlendEnable, 0);
        renderDevice->SetRenderState(kRsZEnable, 1);
        return Pixel(32, 32);
    }
};

TEST_F(WaterfallDraw, OnlyTheMiddleLayerTakesTheTintAndOnlyPassesOneAndTwoDraw) {
    auto fall = Facing("(color 0 1 0 1)");
    // Faint blue (alpha 0x60), then the middle layer opaque, then faint blue over it.
    const uint32_t own = Drawn(*fall, 1, 0);
    EXPECT_LT(own >> 16, 10u);
    EXPECT_NEAR(static_cast<int>((own >> 8) & 0xFF), 159, 6);
    EXPECT_NEAR(static_cast<int>(own & 0xFF), 96, 6);
    const uint32_t tinted = Drawn(*fall, 2, 0xFFFF0000);
    EXPECT_NEAR(static_cast<int>(tinted >> 16), 159, 6);
    EXPECT_LT((tinted >> 8) & 0xFF, 10u);
    EXPECT_NEAR(static_cast<int>(tinted & 0xFF), 96, 6);
    EXPECT_EQ(Pixel(32 + 14, 32), 0u) << "30 across at 100 lands under 10 pixels from the middle";
    for (int pass : {0, 3}) EXPECT_EQ(Drawn(*fall, pass, 0), 0u) << "pass " << pass;
}

TEST_F(WaterfallDraw, AFallWithoutItsWaterIsNotDrawnAndSaysSoOnce) {
    CapturedLog log;
    auto fall = Load("(model \"m\\sheet.mdl\") (color 0 1 0 1)");
    fall->SetPosition({0, -35, -100});
    EXPECT_EQ(Drawn(*fall, 1, 0), 0u);
    EXPECT_EQ(Drawn(*fall, 1, 0), 0u);
    const size_t first = log.written.find("lacks its img");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.written.find("lacks its img", first + 1), std::string::npos);
}

}  // namespace
