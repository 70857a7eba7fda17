// Squares drawn on the device from above, in the terrain's winding with back faces culled, and read back:
// two blended ground layers, deep and shallow water with the moving layer over it, the outline of squares
// holding game objects, and a tile mesh drawn alone, with the ground layers or in the base layer's texture.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device_api/RenderDevice.h"
#include "graphics/DisplayMode.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureCache.h"
#include "location/Location.h"
#include "location/RectMesh.h"
#include "models/ModelCache.h"
#include "objects/GameObject.h"
#include "objects/Object3D.h"
#include "support/ImageFixtures.h"
#include "support/Mdl2Writer.h"
#include "support/SceneDeviceFixture.h"
#include "support/ScratchDirectory.h"

using namespace mdl2test;

namespace {

// A square of model space (z up) at height z, facing up, over x, y in -0.5..0.5.
MeshSpec Plate(const std::string& name, float z) {
    MeshSpec m;
    m.name = name;
    m.positions = {{-0.5f, -0.5f, z}, {0.5f, -0.5f, z}, {0.5f, 0.5f, z}, {-0.5f, 0.5f, z}};
    m.normals = std::vector<Vector3>(4, Vector3{0, 0, 1});
    m.uvSets = {{0, 0, 1, 0, 1, 1, 0, 1}};
    m.indices = {0, 1, 2, 0, 2, 3, 2, 1, 0, 3, 2, 0};  // both faces: the test is about what is drawn
    m.boxMin = {-0.5f, -0.5f, z};
    m.boxMax = {0.5f, 0.5f, z};
    return m;
}

class TerrainDrawTest : public devtest::EngineDrawingTest {
protected:
    void SetUp() override {
        EngineDrawingTest::SetUp();
        ScratchDirectory::Write("t/red.tga", fixtures::PlainTga(0xFFFF0000));
        ScratchDirectory::Write("t/green.tga", fixtures::PlainTga(0x8000FF00));
        ScratchDirectory::Write("t/blue.tga", fixtures::PlainTga(0xFF0000FF));
        // A 1 x 1 grid of 80 units: the square covers the middle of the view.
        location.CreateGrid(1, 1, 80, 80, 0.05f);  // height steps of 4 units
        rect = location.Grid().Rects()[0].get();
        for (auto& v : location.Grid().Vertices()) v->color = 0xFFFFFFFF;
        rect->visibility = 1;
        TopDownCamera();
        // The game's state: textures and alphas modulated by the vertex colours, back faces culled, no
        // lighting.
        devtest::ModulateByVertexColour(pDevice);
        pDevice->SetRenderState(kRsCullMode, kCullClockwise);
        pDevice->SetRenderState(kRsLighting, 0);
    }
    void TearDown() override {
        for (TextureEntry* t : held) textureCache.Release(t);
        location.Free();
        modelCache.Clear();
        EngineDrawingTest::TearDown();
        fxDetailFlags = 31;
    }

    TextureEntry* Texture(const char* name) {
        TextureEntry* t = textureCache.Get(0, name);
        LoadPendingTextures();
        held.push_back(t);
        return t;
    }

    void Draw(int pass) {
        pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        ASSERT_TRUE(pDevice->BeginScene());
        location.RenderTerrain(pass);
        pDevice->EndScene();
    }

    ScratchDirectory scratch;
    Location location;
    TerrainRect* rect = nullptr;
    std::vector<TextureEntry*> held;
};

TEST_F(TerrainDrawTest, TwoGroundLayersBlendOverEachOther) {
    Draw(0);
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0x000000)) << "no base layer: nothing drawn";

    rect->SetLayerTexture(0, Texture("t\\red"));
    ASSERT_NE(rect->Layers()[0]->texture, 0u);
    Draw(0);
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0xFF0000)) << "seen from above in the terrain's winding";
    EXPECT_TRUE(devtest::SameRgb(Pixel(1, 1), 0x000000)) << "the square covers 80 of the 100 units in view";

    // Layer 1 half transparent over it.
    rect->SetLayerTexture(1, Texture("t\\green"));
    Draw(0);
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0x7F8000, 3));

    // The corner colours light the layers.
    for (auto& v : location.Grid().Vertices()) v->color = 0xFF808080;
    rect->SetLayerTexture(1, nullptr);
    Draw(0);
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0x800000, 3));

    // Pass 1 draws no ground.
    Draw(1);
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0x000000));
}

TEST_F(TerrainDrawTest, WaterInItsDepthColoursAndTheMovingLayer) {
    // The water stands two steps above the ground; the vertices are level at step 0.
    rect->SetWater(1, 2);
    rect->UpdateCorners();
    EXPECT_NEAR(rect->WaterCorners()[0].y, 2.3f * location.Grid().HeightStep(), 1e-3);
    location.Water().SetWaterColor(0, 0, 255);
    EXPECT_EQ(location.Water().waterColorLow, 0xDD0000FFu);
    EXPECT_EQ(location.Water().waterColorHigh, 0x600000FFu);
    // Halfway toward the white light where it is brighter, then halfway toward white.
    EXPECT_EQ(location.Water().waterOverlayColor, 0xF6BFBFFFu);

    // Without the moving layer: deep water (every vertex below the level) in waterColorLow, blended.
    fxDetailFlags = 0;
    SetBlendingString("sa 1-sa");
    Draw(1);
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0x0000DD, 3));

    // Vertices at the level: the shallow colour.
    for (auto& v : location.Grid().Vertices()) v->heightSteps = 2;
    Draw(1);
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0x000060, 3));

    // The moving layer: drawn again in the overlay colour at alpha 0x44 in the current water frame (the
    // location holds and releases its water frames).
    location.Water().waterTextures[0] = textureCache.Get(0, "t\\blue");
    LoadPendingTextures();
    location.Water().numWaterTextures = 1;
    location.Water().waterTextureIndex = 0;
    fxDetailFlags = 1;
    Draw(1);
    // 0x60 blue, then blue 0xFF x 0x44 / 255 over it.
    const int blue = 0x60 + (0xFF - 0x60) * 0x44 / 255;
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), static_cast<uint32_t>(blue), 4));
}

TEST_F(TerrainDrawTest, SquaresHoldingGameObjectsAreOutlinedOnRequest) {
    GameObject object;
    object.id = GameObjectId(3);
    ASSERT_TRUE(rect->AddGameObject(&object));
    SetBlendingString("sa 1-sa");
    Draw(1);
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0x000000));
    location.Editor().showRectObjects = 2;
    Draw(1);
    // 0x55FF5555 over black.
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0x551C1C, 3));
    rect->RemoveGameObject(&object);
}

TEST_F(TerrainDrawTest, ATileMeshAloneWithTheLayersOrInTheBaseTexture) {
    // Mesh 0 (the ground) in the model's own colour, no texture; mesh 1 lies 0.25 squares up.
    ScratchDirectory::Write("m/tile.mdl", WriteMdl2({Plate("upper", 0.25f), Plate("ground", 0)}));
    ModelTile tile;
    tile.meshName = "m\\tile.mdl";
    tile.drawMode = 0;
    location.SetLightDir({0, -1, 0});
    rect->SetLayerTexture(0, Texture("t\\red"));
    tile.mapTexture = "t\\blue";
    rect->SetTile(&tile, 0, false);
    ASSERT_NE(rect->Mesh(), nullptr);
    EXPECT_TRUE(rect->IsBlocked()) << "a square with a tile mesh is never walkable";
    // The tile's map icon lies on the square's centre.
    ASSERT_NE(rect->TileIcon().pTexture, nullptr);
    Vector3 middle = (rect->TileIcon().corners[0] + rect->TileIcon().corners[2]) * 0.5f;
    EXPECT_NEAR(middle.x, 0, 1e-3);
    EXPECT_NEAR(middle.z, 0, 1e-3);

    // Mode 0: the mesh alone, lit white by the sun from above; the layers are not drawn.
    Draw(0);
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0xFFFFFF));

    // Mode 2: the mesh again in the base layer's texture.
    tile.drawMode = 2;
    Draw(0);
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0xFF0000));

    // Mesh select: only mesh 1 in the texture, with its coordinates generated over the square.
    pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    ASSERT_TRUE(pDevice->BeginScene());
    rect->Mesh()->Draw(1, rect->Layers()[0], nullptr);
    pDevice->EndScene();
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0xFF0000));
    EXPECT_EQ(rect->Mesh()->uvMesh, 1);

    // Removing the tile removes the mesh; the layers draw alone again.
    rect->SetTile(nullptr, 0, false);
    EXPECT_EQ(rect->Mesh(), nullptr);
    EXPECT_EQ(rect->TileIcon().pTexture, nullptr);
    EXPECT_EQ(modelCache.Count(), 0);
    for (auto& v : location.Grid().Vertices()) v->color = 0xFF00FF00;
    Draw(0);
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0x000000)) << "green light on a red layer";
}

}  // namespace

namespace {

TEST_F(TerrainDrawTest, BucketsDrawTheirBoxesFilledWhenTheyHoldObjects) {
    SetBlendingString("sa 1-sa");
    auto drawBucket = [&] {
        pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        ASSERT_TRUE(pDevice->BeginScene());
        location.Grid().GameObjectBuckets()[0]->DrawDebug();
        location.Grid().ObjectBuckets()[0]->DrawDebug();
        pDevice->EndScene();
    };
    // Empty: only the edges, far from the middle of the view.
    location.Grid().ObjectBuckets()[0]->visibility = 0;
    drawBucket();
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0x000000));

    // Holding a game object: the faint red fill.
    GameObject object;
    object.id = GameObjectId(1);
    location.Grid().GameObjectBuckets()[0]->Add(&object);
    drawBucket();
    const uint32_t filled = Pixel(32, 32);
    EXPECT_GE(devtest::Channel(filled, 16), 0x30);
    EXPECT_EQ(filled & 0xFFFF, 0u);
    location.Grid().GameObjectBuckets()[0]->Remove(&object);

    // An object bucket in view holding a placed object: the faint magenta fill.
    SceneObject placed;
    placed.number = 2;
    location.Grid().ObjectBuckets()[0]->Add(&placed);
    location.Grid().ObjectBuckets()[0]->boundsMin.y = -2;
    location.Grid().ObjectBuckets()[0]->boundsMax.y = 2;
    location.Grid().ObjectBuckets()[0]->visibility = 1;
    drawBucket();
    const uint32_t magenta = Pixel(32, 32);
    EXPECT_GE(devtest::Channel(magenta, 16), 0x30);
    EXPECT_EQ(devtest::Channel(magenta, 16), devtest::Channel(magenta, 0));
    EXPECT_EQ(devtest::Channel(magenta, 8), 0);
    location.Grid().ObjectBuckets()[0]->Remove(&placed);
}

}  // namespace
