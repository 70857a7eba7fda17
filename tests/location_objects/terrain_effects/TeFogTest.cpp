// Fog layers: their stack and box, the colour numbers of the layers, the opacity pulse and the corners of a
// fog of few layers, the limits of a definition, the detail gate, and the fog drawn on the real device.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "foundation/FrameClock.h"
#include "location_objects/terrain_effects/TeFog.h"
#include "location_objects/terrain_effects/TeWaveGen.h"
#include "objects/Object3D.h"
#include "support/DrawFixture.h"
#include "support/VectorMatch.h"

namespace {

// A fog read from a definition held in memory.
struct FogDefinition {
    std::map<std::string, std::string> files;
    explicit FogDefinition(const std::string& text) { files["fog.txt"] = text; }
    std::unique_ptr<TeFog> Load() {
        auto fog = std::make_unique<TeFog>();
        fog->definitionOpener = MemoryFileOpener(&files);
        fog->Load("fog.txt");
        return fog;
    }
};

// Keys for four corner colours each of one channel, opaque: left top red, right top green, right bottom blue,
// left bottom white.
constexpr const char* kCornerColours =
    "(colorLeftTop 1 0 0 1) (colorRightTop 0 1 0 1) (colorRightBottom 0 0 1 1) (colorLeftBottom 1 1 1 1)";

class TeFogTest : public ::testing::Test {
protected:
    void SetUp() override { fxDetailFlags = 31; }
    void TearDown() override {
        fxDetailFlags = 31;
        frameClock = FrameClock{};
    }
};

TEST_F(TeFogTest, LayersStandTwentyApartInTheirBoxTurningEveryOtherOne) {
    FogDefinition def("(width 50) (divisions 3)");
    auto fog = def.Load();
    ASSERT_EQ(fog->layers.Count(), 3);
    for (int k = 0; k < 3; ++k)
        for (const Vector3& corner : fog->layers.layers[static_cast<size_t>(k)].corners)
            EXPECT_FLOAT_EQ(corner.z, 20.0f * static_cast<float>(k + 1));
    EXPECT_TRUE(NearVector(fog->frame.boxMin, Vector3{-50, -50, 0}));
    EXPECT_TRUE(NearVector(fog->frame.boxMax, Vector3{50, 50, 60}));
    EXPECT_TRUE(NearVector(fog->layers.layers[0].corners[0], Vector3{-50, 50, 20}));
    EXPECT_TRUE(NearVector(fog->layers.layers[1].corners[0], Vector3{50, 50, 40}));
    // One indexed list for all the layers: two triangles a layer over its own four vertices.
    ASSERT_EQ(fog->layers.indices.size(), 18u);
    EXPECT_EQ(fog->layers.indices[6], 4);
    EXPECT_EQ(fog->layers.indices[11], 4);
    // Frame defaults: collapsed onto (0, 10, 0) until a scale is set.
    EXPECT_TRUE(NearVector(fog->GetScale(), Vector3{0, 0, 0}));
    EXPECT_TRUE(NearVector(fog->GetPosition(), Vector3{0, 10, 0}));
}

TEST_F(TeFogTest, LayersTakeTheColourNumbersZeroToThreeInTurn) {
    FogDefinition def(std::string("(width 10) (divisions 5) (telight 0) ") + kCornerColours);
    auto fog = def.Load();
    fog->layers.Step(0);
    // Colour numbers 0, 1, 2, 3, 0 in the corner order right top, left top, left bottom, right bottom.
    const uint32_t expected[5] = {0x00FF00, 0xFF0000, 0xFFFFFF, 0x0000FF, 0x00FF00};
    for (int k = 0; k < 5; ++k)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(fog->layers.vertices[static_cast<size_t>(4 * k + i)].color & 0xFFFFFF, expected[k])
                << "layer " << k << " vertex " << i;
}

TEST_F(TeFogTest, OpacityPulsesBetweenThreeTenthsAndOne) {
    FogDefinition def("(width 10) (divisions 4)");
    auto fog = def.Load();
    FogLayers::Layer& first = fog->layers.layers[0];
    first.opacity = 0.1f;
    first.opacitySpeed = 0.01f;
    fog->layers.Step(0);
    EXPECT_FLOAT_EQ(first.opacity, 0.3f);
    EXPECT_LT(first.opacitySpeed, 0);
    float lowest = 1, highest = 0;
    for (int i = 0; i < 300; ++i) {
        fog->layers.Step(0);
        for (const auto& layer : fog->layers.layers) {
            lowest = std::min(lowest, layer.opacity);
            highest = std::max(highest, layer.opacity);
        }
    }
    EXPECT_FLOAT_EQ(lowest, 0.3f);
    EXPECT_FLOAT_EQ(highest, 1.0f);
}

TEST_F(TeFogTest, CornerAlphasFollowTheLayersOfTheirNumberOrTheLastThereIs) {
    struct Case {
        int divisions;
        int layerOfCorner[4];
    };
    const Case cases[] = {{1, {0, 0, 0, 0}}, {2, {0, 1, 1, 1}}, {3, {0, 1, 2, 2}}, {5, {0, 1, 2, 3}}};
    for (const Case& c : cases) {
        FogDefinition def("(width 10) (divisions " + std::to_string(c.divisions) + ")");
        auto fog = def.Load();
        for (int k = 0; k < c.divisions; ++k) {
            fog->layers.layers[static_cast<size_t>(k)].opacity = 0.4f + 0.1f * static_cast<float>(k);
            fog->layers.layers[static_cast<size_t>(k)].opacitySpeed = 0.01f;
        }
        fog->layers.Step(0);
        // The last layer reads the others' values of this step.
        const FogLayers::Layer& last = fog->layers.layers.back();
        for (int j = 0; j < 4; ++j) {
            const float opacity = fog->layers.layers[static_cast<size_t>(c.layerOfCorner[j])].cornerOpacity;
            EXPECT_EQ(last.litColours[j] >> 24, static_cast<uint32_t>(255.0f * opacity))
                << c.divisions << " layers, corner " << j;
        }
    }
}

TEST_F(TeFogTest, DefinitionsOutsideTheLimitsGiveASoundFog) {
    struct Case {
        const char* text;
        int layers;
    };
    const Case cases[] = {
        {"(width 10) (divisions 100000)", FogLayers::kMaxLayers},
        {"(width 10) (divisions -4)", 0},
        {"(width 0) (divisions 2)", 2},
    };
    for (const Case& c : cases) {
        FogDefinition def(c.text);
        auto fog = def.Load();
        EXPECT_EQ(fog->divisions, c.layers) << c.text;
        EXPECT_EQ(fog->layers.Count(), c.layers) << c.text;
        EXPECT_EQ(fog->layers.vertices.size(), 4u * static_cast<size_t>(c.layers)) << c.text;
        EXPECT_LE(fog->layers.vertices.size(), 32768u) << c.text;
        for (int i = 0; i < 3; ++i) fog->layers.Step(1.5);
        // A width of 0 leaves the texture unslid rather than divided by nothing.
        for (const Vertex3D& v : fog->layers.vertices) ASSERT_TRUE(std::isfinite(v.u) && std::isfinite(v.v)) << c.text;
        EXPECT_FLOAT_EQ(fog->frame.boxMax.z, 20.0f * static_cast<float>(c.layers)) << c.text;
    }
}

TEST_F(TeFogTest, WithoutTheDetailBitTheFogIsNeitherSeenNorAnimated) {
    FogDefinition def("(width 10) (divisions 2) (alwaysUpdate 1)");
    auto fog = def.Load();
    const float before = fog->layers.layers[0].phase;
    fxDetailFlags = 31 & ~4u;
    EXPECT_FALSE(fog->UpdateVisibility());
    fog->Step();
    EXPECT_FLOAT_EQ(fog->layers.layers[0].phase, before);
    fxDetailFlags = 31;
    fog->Step();
    EXPECT_FLOAT_EQ(fog->layers.layers[0].phase, before + 0.01f);
    // The gate: with alwaysUpdate only the every-object step animates it.
    fog->StepVisible();
    EXPECT_FLOAT_EQ(fog->layers.layers[0].phase, before + 0.01f);
}

TEST_F(TeFogTest, CopiesTakeAnotherFogWholeAndNothingFromAnotherClass) {
    FogDefinition def(std::string("(width 25) (divisions 4) (telight 0) ") + kCornerColours);
    auto fog = def.Load();
    fog->SetPosition({1, 2, 3});
    fog->layers.Step(0);
    std::unique_ptr<TerrainEffect> copy(fog->Duplicate());
    auto* copied = dynamic_cast<TeFog*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->layers.Count(), 4);
    EXPECT_TRUE(NearVector(copied->GetPosition(), Vector3{1, 2, 3}));
    for (size_t i = 0; i < fog->layers.vertices.size(); ++i)
        EXPECT_EQ(copied->layers.vertices[i].color, fog->layers.vertices[i].color);
    EXPECT_NE(copied->layers.vertices.data(), fog->layers.vertices.data()) << "arrays of its own";

    FogDefinition small("(width 5) (divisions 1)");
    auto other = small.Load();
    other->CopyFromSameClass(*fog);
    EXPECT_EQ(other->layers.Count(), 4);
    EXPECT_FLOAT_EQ(other->width, 25);
    // A terrain effect of another class leaves the fog as it was.
    TeWaveGen generator;
    other->CopyFromSameClass(generator);
    EXPECT_EQ(other->layers.Count(), 4);
}

class TeFogDraw : public drawtest::DrawTest {
protected:
    void TearDown() override {
        fxDetailFlags = 31;
        DrawTest::TearDown();
    }
    // A green fog of one layer 40 across standing square to the camera: its layers' height runs away from
    // the eye, so the first layer lies 60 in front of it and covers the middle of the screen.
    std::unique_ptr<TeFog> FacingFog() {
        auto fog = def.Load();
        fog->SetPosition({0, 0, -40});
        fog->SetScale({1, 1, 1});
        fog->SetDirection({0, 1, 0});
        fog->frame.up = {0, 0, -1};
        fog->frame.Invalidate();
        fog->ApplyColours();
        fog->Step();
        return fog;
    }
    FogDefinition def{
        "(width 20) (divisions 1) (telight 0) (alwaysUpdate 1) (colorLeftTop 0 1 0 1) "
        "(colorRightTop 0 1 0 1) (colorRightBottom 0 1 0 1) (colorLeftBottom 0 1 0 1)"};
};

TEST_F(TeFogDraw, TheLayerIsDrawnWhereItsFrameStandsAndATintShowsAfterTheNextStep) {
    LookDownZ();
    auto fog = FacingFog();
    fog->Render(0, 0);
    EXPECT_EQ(Pixel(32, 32), 0u) << "only pass 1 draws";
    fog->Render(1, 0);
    EXPECT_EQ(Pixel(32, 32), 0x00FF00u);
    // 20 at distance 60 lands about 10.7 pixels from the middle.
    EXPECT_EQ(Pixel(32 + 8, 32 - 8), 0x00FF00u);
    EXPECT_EQ(Pixel(32 + 14, 32), 0u);
    EXPECT_EQ(Pixel(3, 3), 0u);

    fog->Render(1, 0xFFFF0000);
    EXPECT_EQ(Pixel(32, 32), 0x00FF00u) << "the vertices are those of the last step";
    fog->Step();
    fog->Render(1, 0xFFFF0000);
    EXPECT_EQ(Pixel(32, 32), 0xFF0000u);
}

TEST_F(TeFogDraw, WithoutTheDetailBitNothingIsDrawn) {
    LookDownZ();
    auto fog = FacingFog();
    fxDetailFlags = 31 & ~4u;
    fog->Render(1, 0);
    EXPECT_EQ(CountPixels(0x00FF00), 0);
    fxDetailFlags = 31;
    fog->Render(1, 0);
    EXPECT_GT(CountPixels(0x00FF00), 100);
}

}  // namespace
