// What the grid answers the rest of the engine: drops onto the walk surface and the ground, surface heights,
// the square of a walk triangle, shadow casters and dev objects, object lighting, texture groups, colours
// and ground-type names; the squares' path rules, ground types and tiles; the buckets' heights and surface
// objects; objects standing on half-cells.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/Lights.h"
#include "location/Location.h"
#include "location/PlacedObject.h"
#include "location/RectMesh.h"
#include "models/ModelCache.h"
#include "objects/GameObject.h"

namespace {

// A placed object with what the grid asks of it set by the test.
class Placed : public PlacedObject {
public:
    explicit Placed(int32_t id = 0) {
        familyFlags = kFamilyLocationObject;
        number = id;
    }
    bool CastsShadow() const override { return true; }
    bool RayTest(const Vector3&, const Vector3&, Vector3*, float*, const void*) override { return blocks; }
    bool ShadowRect(float min[2], float max[2]) const override {
        min[0] = shadow[0];
        min[1] = shadow[1];
        max[0] = shadow[2];
        max[1] = shadow[3];
        return true;
    }
    bool ClearsPath() const override { return clears; }
    bool ClearsUpperPath() const override { return clearsUpper; }
    bool PathControl(int32_t* mask) const override {
        *mask = accept;
        return control;
    }
    bool IsSurface() const override { return surface; }
    bool BoxRect(float min[2], float max[2]) const override {
        min[0] = min[1] = -box;
        max[0] = max[1] = box;
        return box > 0;
    }
    bool BoxYRange(float* lo, float* hi) const override {
        *lo = boxY[0];
        *hi = boxY[1];
        return true;
    }
    bool StandingPlace(Vector3* place, float* offset) const override {
        *place = position;
        *offset = addY;
        return true;
    }
    void SetHeightOffset(float offset) override { addY = offset; }
    void PlaceStanding(const Vector3& place) override { position = place; }
    void SelectLights(void* /*lightSet*/) override { ++selections; }

    float shadow[4] = {};
    bool clears = false, clearsUpper = false, control = false, surface = false;
    int32_t accept = -1;
    float boxY[2] = {};
    float box = 0;  // half the side of the x/z box around the origin; 0: none
    bool blocks = false;
    Vector3 position;
    float addY = 0;
    int selections = 0;
};

class GridQuery : public ::testing::Test {
protected:
    void SetUp() override { location.CreateGrid(2, 2, 10, 10, 1); }
    TerrainRect& Square(int column, int row) { return *location.Grid().RectAt(column, row); }
    Location location;
};

TEST_F(GridQuery, SurfaceHeightsBlendTheCornersUnderTheWalkSurfaceAboveThem) {
    // Square (1, 1) runs over x and z 0..10; its corner 2 (10, 10) raised to 4. Without a walk surface the
    // height is the corners' blend, as HeightAt gives it, not the drawn triangles' (2 on the 0-2 diagonal).
    location.Grid().VertexAt(2, 2)->position.y = 4;
    EXPECT_NEAR(location.Queries().SurfaceHeightAt(5, 5), 1, 1e-4) << "the mean of the four at the centre";
    EXPECT_NEAR(location.Queries().SurfaceHeightAt(9, 1), 0.36f, 1e-4) << "0.9 across, 0.1 up";
    EXPECT_EQ(location.Queries().SurfaceHeightAt(50, 5), 0) << "outside the grid";

    // No walk triangles: nothing to drop onto, except the ground when it is asked for.
    Vector3 ground, walk;
    EXPECT_EQ(location.Grid().DropPoint({5, 0, 5}, nullptr, &walk, nullptr), 0);
    EXPECT_EQ(location.Grid().DropPoint({5, 0, 5}, &ground, &walk, nullptr), 1);
    EXPECT_NEAR(ground.y, 2, 1e-4);
    EXPECT_EQ(location.Grid().DropPoint({-50, 0, 5}, &ground, &walk, nullptr), 0);
    EXPECT_FALSE(location.DropOnGround({5, 0, 5}, &walk, nullptr));

    // A deck at height 6 over the square: the walk surface wins.
    WalkNode& deck = Square(1, 1).WalkLeaf();
    AreaTriangle triangles[2];
    deck.pTriangle1 = &triangles[0];
    deck.pTriangle2 = &triangles[1];
    deck.cornerA = {0, 6, 0};
    deck.cornerB = {10, 6, 0};
    deck.cornerC = {10, 6, 10};
    deck.cornerD = {0, 6, 10};
    const void* triangle = nullptr;
    EXPECT_EQ(location.Grid().DropPoint({7, 0, 2}, nullptr, &walk, &triangle), 2);
    EXPECT_NEAR(walk.y, 6, 1e-4);
    EXPECT_EQ(triangle, &triangles[0]);
    EXPECT_EQ(location.Grid().DropPoint({2, 0, 7}, &ground, &walk, &triangle), 2);
    EXPECT_EQ(triangle, &triangles[1]);
    EXPECT_NEAR(location.Queries().SurfaceHeightAt(5, 5), 6, 1e-4);

    // Dropping on the ground moves the point 0.1 inside its square, and off the diagonal.
    Vector3 dropped;
    ASSERT_TRUE(location.DropOnGround({0, 0, 0}, &dropped, &triangle));
    EXPECT_NEAR(dropped.x, 0.15f, 1e-5);
    EXPECT_NEAR(dropped.z, 0.1f, 1e-5);
    ASSERT_TRUE(location.DropOnGround({9.98f, 0, 3}, &dropped, nullptr));
    EXPECT_NEAR(dropped.x, 9.9f, 1e-5);
    EXPECT_NEAR(dropped.z, 3, 1e-5);
    EXPECT_FALSE(location.DropOnGround({0, 0, 25}, &dropped, nullptr));

    // The objects' view: a walker lands on the deck.
    WalkerView* walker = static_cast<LocationView&>(location).NewWalker();
    EXPECT_TRUE(static_cast<LocationView&>(location).DropPoint(Vector3{4, 0, 8}, walker));
    EXPECT_NEAR(walker->position.y, 6, 1e-4);
    EXPECT_FALSE(static_cast<LocationView&>(location).DropPoint(Vector3{-4, 0, 8}, walker))
        << "square (0, 1) has no walk triangles";
}

// The drop with the ground asked for takes the ground from the square's corners (c0, c1, c2, then c0, c2, c3),
// whatever is drawn on the square, and tests only the walk triangle over the ground triangle hit. Without the
// ground the first walk triangle is tested before the second. Either way the triangle handed back is the last
// one tested, also when it was missed.
TEST_F(GridQuery, DropsTestTheGroundsCornersAndTheWalkTrianglesInTheirOrder) {
    // Square (1, 1) runs over x and z 0..10, its corner 2 (10, 10) raised to 4: the ground rises 0.4 a unit
    // along z on the first triangle (x > z) and along x on the second.
    location.Grid().VertexAt(2, 2)->position.y = 4;
    WalkNode& walk = Square(1, 1).WalkLeaf();
    AreaTriangle triangles[2];
    walk.pTriangle1 = &triangles[0];
    walk.pTriangle2 = &triangles[1];
    // A walk surface at 6 over the square's left half: its first triangle (A B C) over x 0..5 below the
    // line z = 2x, its second (A C D) above it.
    walk.cornerA = {0, 6, 0};
    walk.cornerB = {5, 6, 0};
    walk.cornerC = {5, 6, 10};
    walk.cornerD = {0, 6, 10};
    struct Case {
        const char* where;
        Vector3 point;
        bool ground;  // the ground asked for
        int result;
        float groundY, walkY;
        const AreaTriangle* triangle;
    };
    const Case cases[] = {
        {"over the first halves", {4, 0, 1}, true, 2, 0.4f, 6, &triangles[0]},
        {"over the second halves", {1, 0, 6}, true, 2, 0.4f, 6, &triangles[1]},
        // The ground's second triangle; the point lies under the walk surface's first, which is not its pair.
        {"under the other walk triangle", {2, 0, 3}, true, 1, 0.8f, 0, &triangles[1]},
        {"beside the walk surface, with the ground", {8, 0, 2}, true, 1, 0.8f, 0, &triangles[0]},
        {"beside the walk surface", {8, 0, 2}, false, 0, 0, 0, &triangles[1]},
        {"on the walk surface", {2, 0, 3}, false, 2, 0, 6, &triangles[0]},
    };
    // The drop's ray runs 200,000 units down: its hit is as fine as a float at that length.
    const float kRayPrecision = 0.01f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Vector3 ground{-1, -1, -1}, onWalk{-1, -1, -1};
        const void* triangle = nullptr;
        EXPECT_EQ(location.Grid().DropPoint(c.point, c.ground ? &ground : nullptr, &onWalk, &triangle), c.result);
        if (c.ground) {
            EXPECT_NEAR(ground.y, c.groundY, kRayPrecision);
        }
        if (c.result == 2) {
            EXPECT_NEAR(onWalk.y, c.walkY, kRayPrecision);
        }
        EXPECT_EQ(triangle, c.triangle);
    }

    // A walk surface folded over itself, its second triangle above its first: the first is met first.
    walk.cornerB = {10, 6, 0};
    walk.cornerC = {10, 6, 10};
    walk.cornerD = {10, 9, 0};
    Vector3 onWalk;
    const void* triangle = nullptr;
    ASSERT_EQ(location.Grid().DropPoint({7, 0, 2}, nullptr, &onWalk, &triangle), 2);
    EXPECT_NEAR(onWalk.y, 6, kRayPrecision);
    EXPECT_EQ(triangle, &triangles[0]);

    // A tile whose model is drawn in place of the ground (here an empty one) leaves the ground where the
    // corners put it.
    ModelTile tile;
    tile.meshName = "m\\none.mdl";
    Square(1, 1).SetTile(&tile, 0, true);
    ASSERT_NE(Square(1, 1).Mesh(), nullptr);
    Vector3 ground;
    EXPECT_EQ(location.Grid().DropPoint({7, 0, 2}, &ground, nullptr, nullptr), 1);
    EXPECT_NEAR(ground.y, 0.8f, kRayPrecision);
    ModelTile none;
    Square(1, 1).SetTile(&none, 0, false);
}

// Authored points often stand on a square's corner, edge or diagonal, where its two walk triangles meet: a
// ray down such a point may slip between them, yet the point is on the walk area all the same. Every drop
// keeps the point where it is and finds the height of the surface there, the objects' drop of a saved position
// too (near a square's edge as well: a walker saved there comes back where it stood).
TEST_F(GridQuery, APointWhereTheWalkTrianglesMeetIsOnTheWalkArea) {
    WalkNode& node = Square(1, 1).WalkLeaf();
    AreaTriangle triangles[2];
    node.pTriangle1 = &triangles[0];
    node.pTriangle2 = &triangles[1];
    // A sloping square, as swelling ground gives: no two corners at one height. Corners (x, z): A (0, 0),
    // B (10, 0), C (10, 10), D (0, 10); the triangles A B C and A C D.
    node.cornerA = {0, 2.62f, 0};
    node.cornerB = {10, 1.17f, 0};
    node.cornerC = {10, 0.38f, 10};
    node.cornerD = {0, 5.03f, 10};
    // Heights on the planes: A B C falls 0.145 a unit along x and 0.079 along z; A C D rises 0.241 along z
    // and falls 0.465 along x.
    struct Case {
        const char* where;
        Vector3 point;
        float height;
    };
    const Case cases[] = {{"corner", {0, 0, 0}, 2.62f},
                          {"bottom edge", {5, 0, 0}, (2.62f + 1.17f) / 2},
                          {"left edge", {0, 0, 5}, (2.62f + 5.03f) / 2},
                          {"diagonal", {5, 0, 5}, (2.62f + 0.38f) / 2},
                          {"inside", {7, 0, 2}, 2.62f - 0.145f * 7 - 0.079f * 2},
                          {"diagonal, off the middle", {2.5f, 0, 2.5f}, 2.62f + (0.38f - 2.62f) / 4},
                          {"a hair from the right edge", {9.99f, 0, 3}, 2.62f - 0.145f * 9.99f - 0.079f * 3},
                          {"a hair from the top edge", {3, 0, 9.99f}, 2.62f + 0.241f * 9.99f - 0.465f * 3}};
    // The drop's ray runs 200,000 units down: its hit is as fine as a float at that length.
    const float kRayPrecision = 0.01f;
    for (const Case& c : cases) {
        Vector3 walk;
        const void* triangle = nullptr;
        ASSERT_EQ(location.Grid().DropPoint(c.point, nullptr, &walk, &triangle), 2) << c.where;
        EXPECT_TRUE(triangle == &triangles[0] || triangle == &triangles[1]) << c.where;
        EXPECT_FLOAT_EQ(walk.x, c.point.x) << c.where;
        EXPECT_FLOAT_EQ(walk.z, c.point.z) << c.where;
        EXPECT_NEAR(walk.y, c.height, kRayPrecision) << c.where;
        WalkerView* walker = static_cast<LocationView&>(location).NewWalker();
        EXPECT_TRUE(static_cast<LocationView&>(location).DropPoint(c.point, walker)) << c.where;
        EXPECT_FLOAT_EQ(walker->position.x, c.point.x) << c.where;
        EXPECT_FLOAT_EQ(walker->position.z, c.point.z) << c.where;
        Vector3 ground;
        ASSERT_TRUE(static_cast<LocationView&>(location).DropOnGround(c.point, &ground)) << c.where;
        EXPECT_FLOAT_EQ(ground.x, c.point.x) << c.where;
        EXPECT_FLOAT_EQ(ground.z, c.point.z) << c.where;
        EXPECT_NEAR(ground.y, c.height, kRayPrecision) << c.where;
    }
}

TEST_F(GridQuery, TheSquareOfAWalkTriangle) {
    // The mean of the corners decides, not the centroid (which a walk area built without links leaves 0).
    location.WalkArea().area.vertices.SetSize(4);
    location.WalkArea().area.vertices[0] = {-9, 0, 1};
    location.WalkArea().area.vertices[1] = {-1, 0, 1};
    location.WalkArea().area.vertices[2] = {-1, 3, 9};
    location.WalkArea().area.vertices[3] = {30, 0, 0};
    AreaTriangle triangle;
    triangle.Set(0, 1, 2, 0, 0);
    EXPECT_EQ(location.Grid().RectOfTriangle(location.WalkArea().area, &triangle), &Square(0, 1));
    triangle.Set(0, 1, 3, 0, 0);
    EXPECT_EQ(location.Grid().RectOfTriangle(location.WalkArea().area, &triangle), &Square(1, 1))
        << "mean (6.67, 0.67)";
    triangle.Set(3, 3, 3, 0, 0);
    EXPECT_EQ(location.Grid().RectOfTriangle(location.WalkArea().area, &triangle), nullptr) << "outside the grid";
    triangle.Set(0, 1, 4, 0, 0);
    EXPECT_EQ(location.Grid().RectOfTriangle(location.WalkArea().area, &triangle), nullptr)
        << "a corner the walk area does not hold";
    EXPECT_EQ(location.Grid().RectOfTriangle(location.WalkArea().area, nullptr), nullptr);
    EXPECT_EQ(location.Grid().RectAt(5.0f, -5.0f), &Square(1, 0));
}

TEST_F(GridQuery, ShadowCastersOverlapTheRectangleEdgesIncluded) {
    struct Case {
        float shadow[4];
        bool found;
    };
    const Case cases[] = {
        {{0, 0, 1, 1}, true},    // inside
        {{-5, -5, 0, 0}, true},  // touching the minimum corner
        {{10, 2, 12, 3}, true},  // touching the maximum x edge
        {{10.1f, 0, 12, 3}, false}, {{0, -3, 1, -0.1f}, false},
    };
    std::vector<Placed*> placed;
    for (const Case& c : cases) {
        auto* object = new Placed;
        std::copy(std::begin(c.shadow), std::end(c.shadow), object->shadow);
        location.Placed().Add(object);
        placed.push_back(object);
    }
    std::vector<RayTestable*> list;
    static_cast<TerrainSite&>(location).CollectShadowCasters(list, {0, 0, 0}, {10, 0, 10});
    std::vector<RayTestable*> expected;
    for (size_t i = 0; i < placed.size(); ++i)
        if (cases[i].found) expected.push_back(placed[i]);
    EXPECT_EQ(list, expected);

    // The editor's current object is left out; the list is appended to.
    location.SetCurrentObject(placed[0]);
    static_cast<TerrainSite&>(location).CollectShadowCasters(list, {0, 0, 0}, {10, 0, 10});
    EXPECT_EQ(list.size(), expected.size() * 2 - 1);
}

TEST_F(GridQuery, ObjectLightingSwitchesWithTheFamilyAndLetsGameObjectsChooseLights) {
    Placed model;
    Placed actor;
    actor.familyFlags = kFamilyGameObject;
    // Without a light manager the lighting stays off.
    location.ObjectLighting().Apply(&actor);
    EXPECT_EQ(actor.selections, 0);
    EXPECT_EQ(location.ObjectLighting().LastFamily(), 0u);

    LightManager lights;
    location.ObjectLighting().SetManager(&lights);
    location.ObjectLighting().Apply(&actor);
    EXPECT_EQ(actor.selections, 1);
    EXPECT_EQ(location.ObjectLighting().LastFamily(), kFamilyGameObject);
    location.ObjectLighting().Apply(&actor);  // the same family: lights chosen again
    EXPECT_EQ(actor.selections, 2);
    location.ObjectLighting().Apply(&model);  // a location object switches lighting off, no lights
    EXPECT_EQ(model.selections, 0);
    EXPECT_EQ(location.ObjectLighting().LastFamily(), kFamilyLocationObject);
    location.ObjectLighting().Apply(&model);  // the same family again: now it chooses
    EXPECT_EQ(model.selections, 1);
    location.ObjectLighting().Apply(nullptr);
    EXPECT_EQ(location.ObjectLighting().LastFamily(), 0u);
    location.ObjectLighting().SetManager(
        nullptr);  // the manager goes before the location, which would release its lights
}

TEST_F(GridQuery, GroundTypeNamesTextureGroupsAndColours) {
    const char* names[] = {"GROUND",   "sand",  "Rock", "GRASS", "SWAMP", "METAL",
                           "CONCRETE", "ALIEN", "snow", "WATER", "TECH"};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(GroundTypeFromName(names[i]), i) << names[i];
    EXPECT_EQ(GroundTypeFromName("LAVA"), -1);
    EXPECT_EQ(GroundTypeFromName(nullptr), -1);

    location.Tiles().AddTextureGroup("grass", 2, false);
    location.Tiles().AddTextureGroup(nullptr, 2, true);   // kept, marked
    location.Tiles().AddTextureGroup("rock", -1, false);  // nothing
    location.Tiles().AddTextureGroup(nullptr, 5, true);
    ASSERT_EQ(location.Tiles().textureGroups.groups.size(), 2u);
    EXPECT_EQ(location.Tiles().textureGroups.groups[0].name, "grass");
    EXPECT_TRUE(location.Tiles().textureGroups.groups[0].keepExisting);
    location.Tiles().AddTextureGroup("sand", 5, false);  // renamed
    EXPECT_EQ(location.Tiles().textureGroups.groups[1].name, "sand");

    location.Look().SetSmokeColor(-20, 51, 300);
    EXPECT_FLOAT_EQ(location.Look().smokeColor[0], 0);
    EXPECT_FLOAT_EQ(location.Look().smokeColor[1], 0.2f);
    EXPECT_FLOAT_EQ(location.Look().smokeColor[2], 1);
    // A new location: squares of 1 x 1, the map colour, white smoke, no water frame, and the water
    // (0, 34, 153) under white light.
    Location fresh;
    EXPECT_EQ(fresh.Grid().RectSizeX(), 1.0f);
    EXPECT_EQ(fresh.Grid().RectSizeZ(), 1.0f);
    EXPECT_EQ(static_cast<LocationView&>(fresh).MapColor(), 0xAAFFEEBBu);
    EXPECT_EQ(fresh.Look().smokeColor[1], 1.0f);
    EXPECT_EQ(fresh.Water().waterTextureIndex, -1);
    EXPECT_EQ(fresh.Water().waterColorLow, 0xDD002299u);
    EXPECT_EQ(fresh.Water().waterColorHigh, 0x60002299u);
    EXPECT_EQ(fresh.Water().waterOverlayColor >> 24, 246u);
    // The light colour darkens the water.
    location.SetLightColor({0.5f, 1, 1});
    location.Water().SetWaterColor(200, 100, 50);
    EXPECT_EQ(location.Water().waterColorLow, 0xDD646432u);
}

TEST_F(GridQuery, PathRulesOfTheSquares) {
    TerrainRect& square = Square(1, 0);
    EXPECT_FALSE(square.IsBlocked());
    EXPECT_FALSE(square.IsUpperBlocked());
    // An object over the half-cell (2, 1) in the middle of the edge the square shares with (0, 0).
    Placed blocker;
    TerrainCell* centre = location.Grid().CellAt(2, 1);
    ASSERT_TRUE(centre->AddOverObject(&blocker));
    EXPECT_FALSE(square.IsBlocked());
    blocker.clears = true;
    EXPECT_TRUE(square.IsBlocked());
    EXPECT_TRUE(Square(0, 0).IsBlocked()) << "the half-cell lies on both squares";
    EXPECT_FALSE(Square(0, 1).IsBlocked());
    EXPECT_FALSE(square.IsUpperBlocked());
    blocker.clearsUpper = true;
    EXPECT_TRUE(square.IsUpperBlocked());
    // Standing objects take no part.
    centre->RemoveOverObject(&blocker);
    centre->AddVertexObject(&blocker);
    EXPECT_FALSE(square.IsBlocked());
    centre->RemoveVertexObject(&blocker);

    // Zones: the accept masks of the path-controlling objects, ANDed.
    Placed a(1), b(2), c(3);
    a.control = b.control = true;
    a.accept = 0b1110;
    b.accept = 0b0111;
    c.accept = 0;  // no path control: ignored
    EXPECT_EQ(square.ComputeZone(), -1);
    for (Placed* p : {&a, &b, &c}) square.AddPathObject(p);
    EXPECT_EQ(square.ComputeZone(), 0b0110);
}

TEST_F(GridQuery, GroundTypesTilesAndTheirGroundKeys) {
    location.Tiles().AddGroundType(1, "", 3);
    location.Tiles().AddGroundType(5, "", 9);
    TerrainRect& square = Square(0, 0);
    EXPECT_EQ(square.GetGroundType(), 3) << "every vertex starts with ground key 1";
    for (int i : {0, 1, 2}) location.Grid().Vertices()[square.Corners()[i]]->groundKey = 5;
    EXPECT_EQ(square.GetGroundType(), 9);
    location.Grid().Vertices()[square.Corners()[0]]->groundKey = 7;
    location.Grid().Vertices()[square.Corners()[1]]->groundKey = 7;
    EXPECT_EQ(square.GetGroundType(), 0) << "key 7 (two corners) wins and is unknown";

    // A tile with a ground key gives it to the corners of its square; removing it takes it back.
    ModelTile tile;
    tile.meshName = "m\\none.mdl";  // not there: an empty model, but a mesh all the same
    tile.groundKey = 5;
    location.Tiles().AddTextureRecord("t\\five", 5, 5, 5, 5, 1);
    location.Tiles().AddTextureRecord("t\\shore", 5, 5, 0, 0, 1);
    location.Tiles().AddTextureRecord("t\\one", 1, 1, 1, 1, 1);
    Square(1, 1).SetTile(&tile, 2, true);
    ASSERT_NE(Square(1, 1).Mesh(), nullptr);
    EXPECT_TRUE(Square(1, 1).IsBlocked());
    EXPECT_EQ(location.Grid().VertexAt(2, 2)->tileGroundKey, 5);
    EXPECT_EQ(location.Grid().VertexAt(1, 1)->tileGroundKey, 5);
    EXPECT_EQ(location.Grid().VertexAt(0, 0)->tileGroundKey, 0);
    // The squares around (1, 1) take their layers from their corners' keys again: (1, 1) from the tile's
    // key at every corner, (0, 1) from keys 1, 5, 5, 1 (key 1's record under the shore record turned three
    // quarters), (0, 0) has no record for its smallest key, 1, 5, 7, 7.
    EXPECT_EQ(Square(1, 1).Layers()[0], location.Tiles().textureRecords[0].texture);
    EXPECT_EQ(Square(0, 1).Layers()[0], location.Tiles().textureRecords[2].texture);
    EXPECT_EQ(Square(0, 1).Layers()[1], location.Tiles().textureRecords[1].texture);
    float turned[8];
    TerrainRect::SetLayerRotation(turned, 3);
    EXPECT_TRUE(std::equal(std::begin(turned), std::end(turned), Square(0, 1).LayerUvs(1)));
    EXPECT_EQ(Square(0, 0).Layers()[0], location.Tiles().textureRecords[2].texture);
    EXPECT_EQ(Square(0, 0).Layers()[1], nullptr);

    ModelTile none;
    Square(1, 1).SetTile(&none, 0, false);
    EXPECT_EQ(Square(1, 1).Mesh(), nullptr);
    EXPECT_EQ(Square(1, 1).TileIcon().pTexture, nullptr);
    EXPECT_EQ(location.Grid().VertexAt(2, 2)->tileGroundKey, 0);
    EXPECT_EQ(modelCache.Count(), 0);
    location.FreeTileTables();
    EXPECT_EQ(Square(1, 1).Layers()[0], nullptr) << "the records' textures went with them";
}

TEST_F(GridQuery, BucketHeightsAndSurfaceObjects) {
    location.CreateGrid(6, 3, 10, 10, 1);  // two buckets
    ObjectBucket& bucket = *location.Grid().ObjectBuckets()[0];
    bucket.UpdateBounds();
    EXPECT_EQ(bucket.boundsMin.y, 0);
    EXPECT_EQ(bucket.boundsMax.y, 0);

    Placed low(4), high(2), deck(7), effect(9);
    low.boxY[0] = -3;
    low.boxY[1] = 1;
    high.boxY[0] = 2;
    high.boxY[1] = 8;
    deck.surface = true;
    effect.familyFlags = kFamilyEffect;  // no location-object bit: neither height nor surface
    effect.surface = true;
    effect.boxY[1] = 50;
    for (Placed* p : {&low, &high, &deck, &effect}) ASSERT_TRUE(bucket.Add(p));
    EXPECT_TRUE(bucket.heightDirty);
    bucket.UpdateBounds();
    EXPECT_EQ(bucket.boundsMin.y, -3);
    EXPECT_EQ(bucket.boundsMax.y, 8);
    EXPECT_EQ(bucket.surfaceObjects, (std::vector<SceneObject*>{&deck}));

    // Collected whether in view or not, merged in id order without doubles.
    Placed other(5);
    other.surface = true;
    ObjectBucket& next = *location.Grid().ObjectBuckets().back();
    ASSERT_NE(&next, &bucket);
    next.Add(&other);
    next.Add(&deck);
    std::vector<SceneObject*> list;
    bucket.CollectLocationObjects(list);
    next.CollectLocationObjects(list);
    EXPECT_EQ(list, (std::vector<SceneObject*>{&other, &deck}));

    // Removing a surface object takes it out of both lists; an ordinary one leaves the surfaces alone.
    EXPECT_TRUE(bucket.Remove(&low));
    EXPECT_EQ(bucket.surfaceObjects.size(), 1u);
    EXPECT_TRUE(bucket.Remove(&deck));
    EXPECT_TRUE(bucket.surfaceObjects.empty());
    EXPECT_FALSE(bucket.Remove(&deck));
}

TEST_F(GridQuery, PlacedObjectsInBucketsPathSquaresAndHalfCells) {
    location.CreateGrid(6, 3, 10, 10, 1);  // two buckets side by side, each 30 units wide
    Placed gate(3), wall(1);
    gate.control = true;
    gate.accept = 0b0101;
    // Across the buckets' border at x = 0, then moved into the second one only.
    location.Filing().AddObjectToBuckets(&gate, {-1, 0, -1}, {1, 3, 1});
    EXPECT_EQ(location.Grid().ObjectBuckets()[0]->objects, (std::vector<SceneObject*>{&gate}));
    EXPECT_EQ(location.Grid().ObjectBuckets()[1]->objects, (std::vector<SceneObject*>{&gate}));
    location.Filing().AddObjectToBuckets(&gate, {5, 0, 5}, {6, 3, 6});
    EXPECT_TRUE(location.Grid().ObjectBuckets()[0]->objects.empty());
    EXPECT_EQ(location.Grid().ObjectBuckets()[1]->objects.size(), 1u);
    location.Filing().AddObjectToBuckets(&wall, {-100, 0, -100}, {-50, 0, -50});  // outside: nowhere
    EXPECT_EQ(location.Grid().ObjectBuckets()[0]->objects.size(), 0u);
    location.Filing().RemoveObjectFromBuckets(&gate);
    EXPECT_TRUE(location.Grid().ObjectBuckets()[1]->objects.empty());

    // A path-controlling object on squares with walk triangles sets their zones.
    AreaTriangle triangles[2];
    TerrainRect* square = location.Grid().RectAtPoint(5, 5);
    square->WalkLeaf().pTriangle1 = &triangles[0];
    square->WalkLeaf().pTriangle2 = &triangles[1];
    location.Filing().AddObjectToPathRects(&gate, 1, 1, 12, 6);
    EXPECT_EQ(triangles[0].zone, 0b0101);
    EXPECT_EQ(triangles[1].zone, 0b0101);
    EXPECT_EQ(location.Grid().RectAtPoint(15, 1)->PathObjects(), (std::vector<SceneObject*>{&gate}));
    location.Filing().RemoveObjectFromPathRects(&gate);
    EXPECT_TRUE(square->PathObjects().empty());
    EXPECT_TRUE(location.Grid().RectAtPoint(15, 1)->PathObjects().empty());
    EXPECT_EQ(square->ComputeZone(), -1);

    // Half-cells: one standing object each on the ground level, up to four over it.
    const int index = 3 * 13 + 4;
    EXPECT_TRUE(location.Filing().PlaceObjectInCells(&wall, index, false));
    EXPECT_FALSE(location.Filing().PlaceObjectInCells(&gate, index, false)) << "the ground place is taken";
    EXPECT_TRUE(location.Filing().PlaceObjectInCells(&gate, index, true));
    EXPECT_FALSE(location.Filing().PlaceObjectInCells(&gate, -1, false));
    EXPECT_FALSE(location.Filing().PlaceObjectInCells(&gate, 13 * 7, false));
    EXPECT_FALSE(location.Filing().PlaceObjectInCells(nullptr, index, false));
    location.Filing().RemoveObjectFromCells(&wall);
    location.Filing().RemoveObjectFromCells(&gate);
    EXPECT_FALSE(location.Grid().Cells()[index]->HasVertexObject());
    EXPECT_FALSE(location.Grid().Cells()[index]->HoldsOverObject(nullptr));
}

TEST_F(GridQuery, GameObjectsRecordTheirBucketsAndSquaresAndKeepNineBucketLinks) {
    location.CreateGrid(12, 12, 10, 10, 1);  // 4 x 4 buckets
    GameObject object;
    object.id = GameObjectId(5);
    location.Filing().AddGameObjectToRects(&object, -15, -15, 4, 4);
    EXPECT_EQ(object.Squares().count, 9);
    EXPECT_EQ(static_cast<TerrainRect*>(object.Squares()[0]), location.Grid().RectAt(4, 4));
    EXPECT_EQ(location.Grid().RectAt(6, 6)->GameObjects(), (std::vector<GameObject*>{&object}));

    // A box over every bucket: filed in the first nine only, so that each one holding it is in its links.
    location.Filing().AddGameObjectToBuckets(&object, -100, -100, 100, 100);
    EXPECT_EQ(object.NumBuckets(), GameObject::kMaxBuckets);
    int holding = 0;
    for (auto& bucket : location.Grid().GameObjectBuckets()) holding += !bucket->gameObjects.empty();
    EXPECT_EQ(holding, GameObject::kMaxBuckets);
    for (int i = 0; i < object.NumBuckets(); ++i)
        EXPECT_EQ(object.Bucket(i)->gameObjects, (std::vector<GameObject*>{&object}));

    location.Filing().RemoveGameObjectFromBuckets(&object);
    location.Filing().RemoveGameObjectFromRects(&object);
    EXPECT_EQ(object.NumBuckets(), 0);
    EXPECT_EQ(object.Squares().count, 0);
    for (auto& bucket : location.Grid().GameObjectBuckets()) EXPECT_TRUE(bucket->gameObjects.empty());
    for (auto& rect : location.Grid().Rects()) EXPECT_TRUE(rect->GameObjects().empty());

    // Free drops the links of the location's own objects before they go (nothing reaches the freed
    // buckets and squares).
    auto* owned = new GameObject;
    location.Objects()->Add(owned);
    location.Filing().AddGameObjectToBuckets(owned, 0, 0, 1, 1);
    location.Filing().AddGameObjectToRects(owned, 0, 0, 1, 1);
    ASSERT_EQ(owned->NumBuckets(), 1);
    location.Free();
    EXPECT_EQ(location.Objects()->Get(GameObjectId(1), false), nullptr);
}

TEST_F(GridQuery, VertexShadowsFromTheObjectsOverTheShadowPoint) {
    // The vertex at the origin with the sun straight above: its shadow point is the origin.
    location.SetLightDir({0, -1, 0});
    TerrainVertex& vertex = *location.Grid().VertexAt(1, 1);
    vertex.UpdateHeight();
    auto* roof = new Placed;
    roof->blocks = true;
    location.Placed().Add(roof);
    vertex.ComputeShadow(location.LightDir(), 0.5f);
    EXPECT_EQ(vertex.staticLight, 1.0f) << "the roof keeps no box: not collected";
    roof->box = 1;
    vertex.ComputeShadow(location.LightDir(), 0.5f);
    EXPECT_EQ(vertex.staticLight, 0.5f);
    vertex.ComputeShadow(location.LightDir(), 0);
    EXPECT_EQ(vertex.staticLight, 1.0f) << "a shadow value of 0 tests the terrain alone";
    location.SetCurrentObject(roof);
    vertex.ComputeShadow(location.LightDir(), 0.5f);
    EXPECT_EQ(vertex.staticLight, 1.0f) << "the editor's current object casts no shadow here";
    location.SetCurrentObject(nullptr);

    // The light pass asks every vertex the same: a caster whose box lies over the shadow point shades it
    // whatever its shadow rectangle, one whose box does not shades nothing.
    roof->shadow[0] = roof->shadow[1] = 40;
    roof->shadow[2] = roof->shadow[3] = 50;
    location.Lighting().ComputeLights();
    EXPECT_EQ(vertex.staticLight, 0.5f) << "the box over the shadow point";
    roof->box = 0;
    roof->shadow[0] = roof->shadow[1] = -50;
    roof->shadow[2] = roof->shadow[3] = 50;
    location.Lighting().ComputeLights();
    EXPECT_EQ(vertex.staticLight, 1.0f) << "no box over the shadow point";
}

TEST_F(GridQuery, StandingObjectsFollowTheirHalfCell) {
    Placed standing, over;
    TerrainCell* cell = location.Grid().CellAt(2, 2);  // on vertex (1, 1)
    ASSERT_TRUE(cell->AddVertexObject(&standing));
    ASSERT_TRUE(cell->AddOverObject(&over));
    standing.addY = 0.5f;
    over.position = {1, 1, 1};
    location.Grid().VertexAt(1, 1)->position.y = 3;
    cell->Update(false);
    EXPECT_NEAR(standing.position.y, 3.5f, 1e-5);
    EXPECT_NEAR(standing.position.x, cell->centre.x, 1e-5);
    EXPECT_NEAR(over.position.y, 1, 1e-5) << "objects over the half-cell are not moved";
    // Keeping heights: the object stays and its offset is measured again.
    location.Grid().VertexAt(1, 1)->position.y = 1;
    cell->Update(true);
    EXPECT_NEAR(standing.position.y, 3.5f, 1e-5);
    EXPECT_NEAR(standing.addY, 2.5f, 1e-5);
}

}  // namespace
