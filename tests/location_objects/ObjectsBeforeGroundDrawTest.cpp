// The game's frame drawing the opaque objects before the ground against the same frame drawn ground first,
// on the device: models standing on hills and sunk into them, behind one another, one of them two-sided and
// one with a see-through part, over layered ground with water and fog, seen at a slant. The frames read
// back must be the same pixel for pixel. Where an object and the ground come out at exactly the same depth
// the one drawn last shows: mats lying flat on a levelled ground show which order a device was given.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "device_api/RenderDevice.h"
#include "foundation/AppState.h"
#include "graphics/Background.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureCache.h"
#include "location/Location.h"
#include "location_objects/LocationModel.h"
#include "models/ModelCache.h"
#include "support/ImageFixtures.h"
#include "support/LayeredHills.h"
#include "support/Mdl2Writer.h"
#include "support/SceneDeviceFixture.h"
#include "support/ScratchDirectory.h"

namespace {

using fixtures::PatternTga;

constexpr int kSide = 8;
constexpr float kSquare = 20;

// A wall 16 across and 24 high standing on the model's origin (model z up), reaching 8 below it.
mdl2test::MeshSpec Wall(const std::string& name, float x0, float x1, float y) {
    mdl2test::MeshSpec m = mdl2test::Rectangle(name, x0, -8, x1, 24, y);
    // Its back as well: the two-sided material shows both, the others cull one.
    m.indices = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
    return m;
}

struct Placing {
    const char* model;
    Vector3 at;
    Vector3 facing;
};

class ObjectsBeforeGroundDrawTest : public devtest::EngineDrawingTest {
protected:
    void SetUp() override {
        EngineDrawingTest::SetUp();
        savedCamera = background.cs;
        savedFlags[0] = locationRenderEnabled;
        savedFlags[1] = view3DShown;
        savedFlags[2] = locationEditorEnabled;
        savedFlags[3] = pDevice->softwareRasterizer;
        locationRenderEnabled = view3DShown = 1;
        locationEditorEnabled = 0;
        // The location draws the objects first only on a software rasteriser; the comparisons hold on any.
        pDevice->softwareRasterizer = 1;

        textures = devtest::LayerTextures();
        ScratchDirectory::Write("t/water.tga", PatternTga(0x3050A0, 0xA0));
        TextureEntry* water = textureCache.Get(0, "t\\water");
        textures.push_back(water);

        // The models: an opaque wall, a two-sided one, and a wall with a see-through pane beside it.
        ScratchDirectory::Write("m/brick.tga", PatternTga(0xC04030, 0xFF));
        ScratchDirectory::Write("m/leaf.tga", PatternTga(0x30C040, 0xFF));
        ScratchDirectory::Write("m/glass.tga", PatternTga(0xA0A0E0, 0x70));
        ScratchDirectory::Write("m/wall.mdl", mdl2test::WriteMdl2({Wall("brick", -8, 8, 0)}));
        ScratchDirectory::Write("m/hedge.mdl", mdl2test::WriteMdl2({Wall("leaf", -8, 8, 0)}));
        ScratchDirectory::Write("m/hedge.mat", "leaf twosided\n");
        ScratchDirectory::Write("m/window.mdl",
                                mdl2test::WriteMdl2({Wall("brick", -8, 0, 0), Wall("glass", 0, 8, -1)}));
        ScratchDirectory::Write("m/window.mat", "glass blendFunc src_alpha one_minus_src_alpha\n");

        // Layered hills with water on a corner of the grid.
        devtest::MakeLayeredHills(location, kSide, kSquare, textures);
        for (auto& rect : location.Grid().Rects())
            if (rect->Row() < 3 && rect->Column() < 3) {
                rect->SetWater(2, 2);
                rect->UpdateWaterCorners();
            }
        // The water keeps a reference of its own, which the location gives back when it is freed.
        location.Water().waterTextures[0] = textureCache.Get(0, "t\\water");
        location.Water().numWaterTextures = 1;
        location.Water().waterTextureIndex = 0;
        location.Look().fog.startRatio = 0.3f;
        location.Look().fog.endFactor = 0.9f;
        background.cs.zFar = 300;

        // Walls over the grid (its middle at the origin) at their heights, sunk a little: some hide others, each cuts into the hills.
        const Placing placings[] = {
            {"m\\wall.mdl", {-40, 0, -40}, {0, 0, 1}},  {"m\\hedge.mdl", {-10, 0, -30}, {1, 0, 1}},
            {"m\\window.mdl", {-30, 0, 0}, {1, 0, 0}},  {"m\\wall.mdl", {20, 0, 20}, {-1, 0, 1}},
            {"m\\hedge.mdl", {10, 0, 50}, {0, 0, -1}},  {"m\\wall.mdl", {50, 0, -10}, {1, 0, 0}},
            {"m\\window.mdl", {40, 0, -40}, {0, 0, 1}}, {"m\\hedge.mdl", {-50, 0, 40}, {1, 0, -1}},
        };
        for (const Placing& p : placings) models.push_back(Place(p.model, p.at.x, p.at.z, p.facing, 3));
        LoadPendingTextures();
        for (TextureEntry* t : textures) ASSERT_NE(t->texture, 0u);
        location.Grid().TerrainTree()->SetCulled(1);

        devtest::ModulateByVertexColour(pDevice);
        pDevice->SetRenderState(kRsLighting, 0);
        devtest::LookAcrossHills(pDevice);
    }
    void TearDown() override {
        location.Free();
        for (TextureEntry* t : textures) textureCache.Release(t);
        modelCache.Clear();
        background.cs = savedCamera;
        locationRenderEnabled = savedFlags[0];
        view3DShown = savedFlags[1];
        locationEditorEnabled = savedFlags[2];
        pDevice->softwareRasterizer = static_cast<uint8_t>(savedFlags[3]);
        EngineDrawingTest::TearDown();
    }

    // A model on the grid at the ground's height there, facing along the direction.
    LocationModel* Place(const char* name, float x, float z, const Vector3& facing, float sunk) {
        auto* model = new LocationModel;
        model->part.SetModelByName(name);
        model->SetLocation(&location);
        model->SetPosition({x, location.Queries().SurfaceHeightAt(x, z) - sunk, z});
        model->SetDirection(facing);
        model->part.GetWorldMatrix();
        location.Placed().Add(model);
        return model;
    }

    // The location's frame with the given objects in its render list (in their order), read back.
    std::vector<uint32_t> Frame(bool objectsFirst, const std::vector<SceneObject*>& list) {
        location.Look().objectsBeforeGround = objectsFirst;
        location.Lists().renderList = list;
        pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        EXPECT_TRUE(pDevice->BeginScene());
        SetBlendingString("1 0");
        SetRenderStateString("cm1 zw1 zf1");
        location.Render();
        pDevice->EndScene();
        return devtest::ReadBackBufferRgb(pDevice);
    }

    static size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, size_t* first) {
        size_t count = 0;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            if (a[i] != b[i] && count++ == 0) *first = i;
        return count;
    }

    // Frames of both orders match; the objects hide a good part of the ground, which fills most of the view.
    void ExpectSameFrames(const std::vector<SceneObject*>& list) {
        const std::vector<uint32_t> after = Frame(false, list);
        const std::vector<uint32_t> before = Frame(true, list);
        const std::vector<uint32_t> bare = Frame(true, {});
        ASSERT_EQ(after.size(), before.size());
        ASSERT_FALSE(after.empty());
        size_t first = 0;
        EXPECT_EQ(Differing(after, before, &first), 0u)
            << "first at pixel " << first << ": " << std::hex << after[first] << " objects after the ground, "
            << before[first] << " before it";
        size_t unused = 0;
        EXPECT_GT(Differing(bare, before, &unused), after.size() / 20) << "the walls cover some of the view";
        EXPECT_GT(std::count_if(bare.begin(), bare.end(), [](uint32_t c) { return c != 0; }),
                  static_cast<std::ptrdiff_t>(after.size() / 2))
            << "the ground fills most of the view";
    }

    ScratchDirectory scratch;
    Location location;
    std::vector<TextureEntry*> textures;
    std::vector<SceneObject*> models;
    Camera savedCamera;
    int savedFlags[4] = {};
};

TEST_F(ObjectsBeforeGroundDrawTest, OpaqueObjectsDrawnFirstLeaveTheSamePixelsAsAfterTheGround) {
    // In their placing order and reversed: the order among the objects does not show either.
    ExpectSameFrames(models);
    std::vector<SceneObject*> reversed(models.rbegin(), models.rend());
    ExpectSameFrames(reversed);
    // A two-sided model drawn last leaves culling off behind it.
    std::vector<SceneObject*> hedgeLast = models;
    std::rotate(hedgeLast.begin(), hedgeLast.begin() + 5, hedgeLast.end());
    ExpectSameFrames(hedgeLast);
}

TEST_F(ObjectsBeforeGroundDrawTest, ADeviceDrawingInHardwareKeepsTheGroundFirst) {
    // The ground levelled, and mats 30 across lying flat on it (model z up), seen from both sides.
    for (auto& v : location.Grid().Vertices()) {
        v->heightSteps = 0;
        v->UpdateHeight();
    }
    for (auto& rect : location.Grid().Rects()) {
        rect->UpdateCorners();
        rect->UpdateBounds();
    }
    mdl2test::MeshSpec mat;
    mat.name = "brick";
    mat.positions = {{-15, -15, 0}, {15, -15, 0}, {15, 15, 0}, {-15, 15, 0}};
    mat.normals = std::vector<Vector3>(4, Vector3{0, 0, 1});
    mat.boxMin = {-15, -15, 0};
    mat.boxMax = {15, 15, 0};
    mat.uvSets = {{0, 0, 1, 0, 1, 1, 0, 1}};
    mat.indices = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
    ScratchDirectory::Write("m/mat.mdl", mdl2test::WriteMdl2({mat}));
    std::vector<SceneObject*> list = models;
    for (const Vector3 at : {Vector3{-20, 0, 10}, Vector3{25, 0, -25}, Vector3{0, 0, 40}})
        list.push_back(Place("m\\mat.mdl", at.x, at.z, {0, 0, 1}, 0));
    LoadPendingTextures();

    const std::vector<uint32_t> groundFirst = Frame(false, list);
    const std::vector<uint32_t> objectsFirst = Frame(true, list);
    size_t first = 0;
    EXPECT_GT(Differing(groundFirst, objectsFirst, &first), groundFirst.size() / 100)
        << "the mats and the ground meet at the same depth, where the one drawn last shows";
    pDevice->softwareRasterizer = 0;
    const std::vector<uint32_t> hardware = Frame(true, list);
    EXPECT_EQ(Differing(groundFirst, hardware, &first), 0u)
        << "first at pixel " << first << ": " << std::hex << groundFirst[first] << " ground first, " << hardware[first]
        << " on a device drawing in hardware";
}

}  // namespace
