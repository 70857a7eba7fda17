// The ground pass gathering the squares' layers and drawing them a texture at a time against the same pass
// drawn square by square, on the device, seen at a slant over hills so squares hide each other: the frames
// read back must be the same pixel for pixel, and so must a quad drawn after the pass in the states it left.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "device_api/RenderDevice.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureCache.h"
#include "location/Location.h"
#include "location/RectMesh.h"
#include "models/ModelCache.h"
#include "support/ImageFixtures.h"
#include "support/LayeredHills.h"
#include "support/Mdl2Writer.h"
#include "support/SceneDeviceFixture.h"
#include "support/ScratchDirectory.h"

namespace {

constexpr int kSide = 8;
constexpr float kSquare = 20;

using fixtures::PatternTga;

// A flat plate of model space (z up) over the square, raised a little: the tile mesh of one square, in the
// see-through texture glass.
mdl2test::MeshSpec Plate() {
    mdl2test::MeshSpec m;
    m.name = "glass";
    m.positions = {{-0.5f, -0.5f, 0.1f}, {0.5f, -0.5f, 0.1f}, {0.5f, 0.5f, 0.1f}, {-0.5f, 0.5f, 0.1f}};
    m.normals = std::vector<Vector3>(4, Vector3{0, 0, 1});
    m.uvSets = {{0, 0, 1, 0, 1, 1, 0, 1}};
    m.indices = {0, 1, 2, 0, 2, 3, 2, 1, 0, 3, 2, 0};
    m.boxMin = {-0.5f, -0.5f, 0.1f};
    m.boxMax = {0.5f, 0.5f, 0.1f};
    return m;
}

class GroundBatchDrawTest : public devtest::EngineDrawingTest {
protected:
    void SetUp() override {
        EngineDrawingTest::SetUp();
        textures = devtest::LayerTextures();
        for (TextureEntry* t : textures) ASSERT_NE(t->texture, 0u);
        devtest::MakeLayeredHills(location, kSide, kSquare, textures);
        location.Grid().TerrainTree()->SetCulled(1);
        // The game's state: textures and alphas modulated by the vertex colours, back faces culled (the
        // ground faces up in its winding), no lighting, depth on.
        devtest::ModulateByVertexColour(pDevice);
        pDevice->SetRenderState(kRsCullMode, kCullClockwise);
        pDevice->SetRenderState(kRsLighting, 0);
        SetRenderStateString("zw1 zf1");
        devtest::LookAcrossHills(pDevice);
        Matrix4x3 identity = Matrix4x3::Identity();
        pDevice->SetWorldMatrix(&identity);
    }
    void TearDown() override {
        for (TextureEntry* t : textures) textureCache.Release(t);
        location.Free();
        modelCache.Clear();
        EngineDrawingTest::TearDown();
    }

    // The ground pass, then a quad over the middle in whatever blending and texture the pass left; the whole
    // frame read back.
    // With water, the water pass follows in the frame's states for it: blended, no depth written, both sides.
    std::vector<uint32_t> Frame(bool batched, bool water) {
        location.Look().groundBatching = batched;
        pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        EXPECT_TRUE(pDevice->BeginScene());
        SetBlendingString("1 0");
        pDevice->SetTexture(0, 0);
        location.RenderTerrain(0);
        if (water) {
            SetRenderStateString("zw0 cm0");
            SetBlendingString("sa 1-sa");
            location.RenderTerrain(1);
            SetRenderStateString("zw1 cm1");
        }
        const uint32_t colours[4] = {0x80FFFFFF, 0x80FFFFFF, 0x80FFFFFF, 0x80FFFFFF};
        const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        DrawQuadColorsUvFlipped({-10, 40, -10}, {10, 40, -10}, {10, 40, 10}, {-10, 40, 10}, colours, uv);
        pDevice->EndScene();
        return devtest::ReadBackBufferRgb(pDevice);
    }

    // Frames of both ways match, and the ground covers most of the view in several colours.
    void ExpectSameFrames(bool water = false) {
        const std::vector<uint32_t> one = Frame(false, water);
        const std::vector<uint32_t> batched = Frame(true, water);
        ASSERT_EQ(one.size(), batched.size());
        ASSERT_FALSE(one.empty());
        size_t differing = 0, first = 0, ground = 0;
        for (size_t i = 0; i < one.size(); ++i) {
            if (one[i] != batched[i] && differing++ == 0) first = i;
            if (one[i] != 0) ++ground;
        }
        EXPECT_EQ(differing, 0u) << "first at pixel " << first << ": " << std::hex << one[first]
                                 << " drawn one by one, " << batched[first] << " gathered";
        EXPECT_GT(ground, one.size() / 2) << "the ground fills most of the view";
        std::vector<uint32_t> colours(one);
        std::sort(colours.begin(), colours.end());
        EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 100) << "layers, texels and light";
    }

    ScratchDirectory scratch;
    Location location;
    std::vector<TextureEntry*> textures;
};

TEST_F(GroundBatchDrawTest, GatheredLayersDrawTheSamePixelsAsSquareBySquare) {
    ExpectSameFrames();
    // The last square drawn with its base alone leaves the opaque blending, else the blended one.
    for (int layers : {1, 3}) {
        TerrainRect& last = *location.Grid().Rects().back();
        for (int layer = 0; layer < 4; ++layer)
            last.SetLayerTexture(layer, layer < layers ? textures[3 - layer] : nullptr);
        ExpectSameFrames();
    }
}

TEST_F(GroundBatchDrawTest, SquaresWithTileMeshesDrawInTheirPlaceBetweenGatheredOnes) {
    // A see-through tile mesh on a few squares (with the layers over it, and in the base layer's texture),
    // drawn in its material's blending: the squares gathered before it must be down already, as they are
    // drawn one by one, for the ground behind to show through it.
    ScratchDirectory::Write("m/plate.mdl", mdl2test::WriteMdl2({Plate()}));
    ScratchDirectory::Write("m/plate.mat", "glass blendFunc src_alpha one_minus_src_alpha\n");
    ScratchDirectory::Write("m/glass.tga", PatternTga(0xA0A0A0, 0x80));
    ModelTile withLayers, inBase;
    withLayers.meshName = inBase.meshName = "m\\plate.mdl";
    withLayers.drawMode = 1;
    inBase.drawMode = 2;
    location.SetLightDir({0, -1, 0});
    const int squares[] = {9, 20, 21, 43, kSide * kSide - 1};
    for (int i = 0; i < 5; ++i) {
        TerrainRect& rect = *location.Grid().Rects()[static_cast<size_t>(squares[i])];
        rect.SetTile(i % 2 ? &inBase : &withLayers, i % 4, false);
        ASSERT_NE(rect.Mesh(), nullptr);
    }
    LoadPendingTextures();
    location.Grid().TerrainTree()->SetCulled(1);
    ExpectSameFrames();
}

TEST_F(GroundBatchDrawTest, WaterSquaresDrawTheSamePixelsAsSquareBySquare) {
    // Two level pools, the farther one higher so that it shows over the nearer one's far edge, and water
    // over sharp ridges between them (squares that are not level, drawn on their own between gathered ones);
    // the water picture over the colour.
    auto& grid = location.Grid();
    for (auto& v : grid.Vertices()) {
        v->heightSteps = static_cast<int8_t>((v->column + v->row) % 2 * 9 - 3);
        if (v->column <= 4 && v->row <= 4) v->heightSteps = -1;
        if (v->column >= 4 && v->row >= 4) v->heightSteps = -4;
        v->UpdateHeight();
    }
    for (auto& rect : grid.Rects()) {
        rect->UpdateCorners();
        const bool high = rect->Column() < 4 && rect->Row() < 4, low = rect->Column() >= 4 && rect->Row() >= 4;
        if (!high && !low && (rect->Column() + rect->Row()) % 3 == 0) continue;
        rect->SetWater(2, static_cast<int8_t>(high ? 1 : low ? -2 : rect->MinStep() + 1));
        rect->UpdateWaterCorners();
        rect->UpdateBounds();
    }
    // The water holds a reference of its own: the location releases it when it is freed.
    location.Water().waterTextures[0] = textureCache.Get(0, textures[2]->name);
    ASSERT_EQ(location.Water().waterTextures[0], textures[2]);
    location.Water().numWaterTextures = 1;
    location.Water().waterTextureIndex = 0;
    location.Water().waterColorLow = 0x9020A0F0;
    location.Water().waterColorHigh = 0x60F0F0A0;
    const uint32_t savedDetail = fxDetailFlags;
    for (uint32_t detail : {1u, 0u}) {
        fxDetailFlags = detail;  // with and without the water picture
        ExpectSameFrames(true);
    }
    fxDetailFlags = savedDetail;
}

}  // namespace
