// Static lighting on a generated location with real posts and light points: the sun's shadows on vertices
// and models found through shadow rectangles agree with testing every object, the light points raise
// colours channel by channel, the held object is neither lit nor a caster, and the colours come back from
// the light file.

#include <gtest/gtest.h>

#include <vector>

#include "location/LocationFiles.h"
#include "location_objects/DevLightPoint.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/PlacedObjectTest.h"
#include "support/LocationFileHooks.h"

namespace {

class StaticLightingTest : public PlacedObjectTest {
protected:
    void SetUp() override {
        PlacedObjectTest::SetUp();
        InstallLocationFileHooks();
    }
    void TearDown() override {
        locationLoadHooks = LocationLoadHooks{};
        PlacedObjectTest::TearDown();
    }

    // The vertex at the point (the grid's vertices stand 10 apart from -60).
    TerrainVertex& VertexAt(float x, float z) {
        return *location.Grid().VertexAt(static_cast<int>((x + 60) / 10), static_cast<int>((z + 60) / 10));
    }
    DevLightPoint* Light(Vector3 at, uint32_t colour, float range, float a0, float a1, float a2) {
        auto* point = new DevLightPoint;
        Dev(point, at);
        point->light = {colour, range, a0, a1, a2, at};
        return point;
    }
    // A wall in the plane z = 0 from x = -20 to 20, 40 high.
    LocationModel* Wall() {
        ScratchDirectory::Write("m/wall.mdl",
                                mdl2test::WriteMdl2({mdl2test::Rectangle("wall.tga", -20, 0, 20, 40, 0)}));
        auto* wall = new LocationModel;
        wall->part.SetModelByName("m\\wall.mdl");
        wall->SetLocation(&location);
        wall->SetName("shade");
        AddPlacedObject(&location, wall);
        wall->Refresh(0);
        return wall;
    }
    // A board 2 wide and 20 high with a face each way, so that one faces the sun.
    LocationModel* Board(Vector3 at) {
        mdl2test::MeshSpec back = mdl2test::Rectangle("board.tga", -1, 0, 1, 20, 0);
        back.normals.assign(4, Vector3{0, 1, 0});
        ScratchDirectory::Write("m/board.mdl",
                                mdl2test::WriteMdl2({mdl2test::Rectangle("board.tga", -1, 0, 1, 20, 0), back}));
        auto* board = new LocationModel;
        board->part.SetModelByName("m\\board.mdl");
        board->SetLocation(&location);
        board->SetPosition(at);
        AddPlacedObject(&location, board);
        board->Refresh(0);
        return board;
    }
    std::vector<uint32_t> VertexColours() {
        std::vector<uint32_t> colours;
        for (const auto& v : location.Grid().Vertices()) colours.push_back(v->color);
        return colours;
    }
    std::vector<BakedColours> ModelColours() {
        std::vector<BakedColours> colours;
        for (PlacedObject* object : location.Placed().objects)
            if (auto* model = dynamic_cast<LocationModel*>(object); model && model->BakedLight())
                colours.push_back(*model->BakedLight());
        return colours;
    }
};

// The sun comes from -x, -z and above: a wall 40 wide and 40 high across the origin shades the vertex at
// (10, 10) and the board standing behind it.
TEST_F(StaticLightingTest, TheSunPassShadesWhatTheRectanglesFindAsTestingEveryObjectWould) {
    Wall();
    LocationModel* shaded = Board({5, 0, 8});
    Model({-35, 0, 25});
    Model({30, 0, -40});
    Light({-20, 5, -20}, 0xFFFF8000, 60, 0, 1, 0);

    location.Lighting().Run(true);
    EXPECT_FLOAT_EQ(VertexAt(10, 10).staticLight, static_cast<ModelLocation&>(location).ShadowLight());
    EXPECT_FLOAT_EQ(VertexAt(-10, -10).staticLight, 1.0f);
    const std::vector<uint32_t> vertices = VertexColours();
    const std::vector<BakedColours> models = ModelColours();
    ASSERT_EQ(models.size(), 4u);

    // The same colours when every other object is tried as a caster.
    location.Lighting().everyObjectCasts = true;
    location.Lighting().Run(true);
    location.Lighting().everyObjectCasts = false;
    EXPECT_EQ(VertexColours(), vertices);
    EXPECT_EQ(ModelColours(), models);

    // The shaded board is lit differently once the shade is gone.
    const BakedColours withShade = *shaded->BakedLight();
    RemoveObject(location, dynamic_cast<LocationObject*>(location.Placed().FindByName("shade")), true);
    location.Lighting().Run(true);
    EXPECT_NE(*shaded->BakedLight(), withShade);
    EXPECT_FLOAT_EQ(VertexAt(10, 10).staticLight, 1.0f);
    const BakedColours alone = *shaded->BakedLight();

    // Without the argument: every vertex in full light again, no object shadows.
    Wall();
    location.Lighting().Run(false);
    for (const auto& v : location.Grid().Vertices()) EXPECT_FLOAT_EQ(v->staticLight, 1.0f);
    EXPECT_EQ(*shaded->BakedLight(), alone);
}

TEST_F(StaticLightingTest, LightPointsRaiseEachDarkerChannelByTheirFactor) {
    location.SetLightColor(0xFF406080);
    location.Lighting().Run(false);
    const uint32_t base = VertexAt(0, 0).color;
    ASSERT_EQ(VertexAt(20, 0).color, base);  // level ground: one colour everywhere
    auto channel = [](uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); };

    struct Case {
        const char* what;
        float a0, a1;
        float x;       // the vertex's distance along x from the light at the origin (range 40)
        float factor;  // the factor the vertex takes
    } cases[] = {
        {"at the light, a factor of 1", 0, 1, 0, 1},
        {"half way, half", 0, 1, 20, 0.5f},
        {"half way, 1.5 counts as 1", 0, 3, 20, 1},
        {"beyond the range, 0: unchanged", 1, 0, 50, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        location.Free();
        location.CreateGrid(12, 12, 10, 10, 0.5f);
        location.SetLightColor(0xFF406080);
        // Red and alpha rise; green and blue stand above the light's and are kept.
        DevLightPoint* light = Light({0, 0, 0}, 0xFFF02010, 40, k.a0, k.a1, 0);
        location.Lighting().Run(false);
        const uint32_t colour = VertexAt(k.x, 0).color;
        const int red = channel(base, 16);
        EXPECT_EQ(channel(colour, 16), static_cast<int>(static_cast<float>(red) + (0xF0 - red) * k.factor));
        EXPECT_EQ(channel(colour, 8), channel(base, 8));
        EXPECT_EQ(channel(colour, 0), channel(base, 0));
        EXPECT_EQ(channel(colour, 24), 0xFF);
        // The light darker in every channel changes nothing.
        light->light.colour = 0xFF101010;
        location.Lighting().Run(false);
        EXPECT_EQ(channel(VertexAt(k.x, 0).color, 16), channel(base, 16));
    }
}

TEST_F(StaticLightingTest, TheHeldObjectIsNeitherLitNorACasterButTakesTheLightPoints) {
    LocationModel* held = Model({0, 0, 0}, "held");
    LocationModel* other = Model({-30, 0, -30}, "other");
    location.Placed().heldObject = held;
    location.SetCurrentObject(held);
    BakedColours black = *held->BakedLight();
    for (auto& mesh : black) std::fill(mesh.begin(), mesh.end(), 0xFF000000u);
    held->part.bakedColours = std::make_unique<BakedColours>(black);
    const BakedColours otherBefore = *other->BakedLight();
    other->part.bakedColours = std::make_unique<BakedColours>(black);

    location.Lighting().Run(true);
    EXPECT_EQ(*held->BakedLight(), black);
    EXPECT_FLOAT_EQ(VertexAt(10, 10).staticLight, 1.0f);  // no shadow from the held post
    EXPECT_EQ(*other->BakedLight(), otherBefore);         // the others are lit again

    Light({0, 30, 0}, 0xFF00FF00, 1000, 1, 0, 0);
    location.Lighting().Run(true);
    for (const auto& mesh : *held->BakedLight())
        for (uint32_t colour : mesh) EXPECT_EQ(colour, 0xFF00FF00u);
}

TEST_F(StaticLightingTest, TheComputedColoursComeBackFromTheLightFile) {
    Model({0, 0, 0}, "a");
    Model({20, 0, -10}, "b");
    Light({-10, 5, 10}, 0xFFFFC080, 50, 0, 1, 0.5f);
    location.Lighting().Run(true);
    const std::vector<uint32_t> vertices = VertexColours();
    const std::vector<BakedColours> models = ModelColours();

    LocationFiles::Texts texts;
    ASSERT_TRUE(location.Files().MakeTexts(false, &texts));
    ScratchDirectory::Write("loc/lit.trn", texts.trn);
    ScratchDirectory::Write("loc/lit.col", texts.col);
    ScratchDirectory::Write("loc/lit.area", texts.area);
    Location loaded;
    SetCurrentLocation(&loaded);
    loaded.Files().Load("loc\\lit.trn", 0, 0, nullptr);
    std::vector<uint32_t> loadedVertices;
    for (const auto& v : loaded.Grid().Vertices()) loadedVertices.push_back(v->color);
    EXPECT_EQ(loadedVertices, vertices);
    std::vector<BakedColours> loadedModels;
    for (PlacedObject* object : loaded.Placed().objects)
        if (auto* model = dynamic_cast<LocationModel*>(object); model && model->BakedLight())
            loadedModels.push_back(*model->BakedLight());
    EXPECT_EQ(loadedModels, models);
    loaded.Free();
    SetCurrentLocation(&location);
}

}  // namespace
