// The mouse picks through the real device on a generated location seen from above, the snap onto the walk
// area within two squares, and placed objects entered in the half-cells they cover.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "../models/ModelFixtures.h"
#include "foundation/InputFrame.h"
#include "foundation/Mouse.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Projection.h"
#include "location/Location.h"
#include "location/PlacedObject.h"
#include "objects/Object3D.h"
#include "support/SceneDeviceFixture.h"
#include "support/ScratchDirectory.h"
#include "support/WalkGrid.h"

namespace {

using walkgrid::kWall;

class PickTest : public devtest::SceneDeviceTest {
protected:
    // 8 x 8 squares of 10 from (-40, -40), seen from 50 above the origin; raised vertices stand kWall high.
    void Build(const std::function<float(int, int)>& height) {
        walkgrid::Make(location, 8, 8, height);
        location.WalkArea().Build(true);
        ASSERT_TRUE(location.WalkArea().linked);
        // As the frame's update does: the trees' boxes fitted to the heights, then culled to the view.
        for (auto* nodes : {&location.Grid().TerrainNodes(), &location.Grid().WalkNodes()})
            for (QuadNode* node : *nodes) node->boundsDirty = 1;
        location.Grid().TerrainTree()->UpdateBounds();
        location.Grid().WalkTree()->UpdateBounds();
        location.Grid().TerrainTree()->Cull();
        location.Grid().WalkTree()->Cull();
    }
    // The pixel the world point is seen at.
    static void PixelOf(const Vector3& world, int* x, int* y) {
        renderDevice->SetWorldMatrix(&identityMatrix);
        Vector3 screen;
        WorldToScreen(&world, &screen);
        *x = static_cast<int>(std::lround(screen.x));
        *y = static_cast<int>(std::lround(screen.y));
    }

    Location location;
};

TEST_F(PickTest, TerrainAndGroundPicksFindTheSquareUnderThePixel) {
    // One raised vertex at (6, 6): its four squares are steep and carry no walk triangles.
    Build([](int c, int r) { return c == 6 && r == 6 ? 30.0f : 0.0f; });
    const LocationPicks& picks = location.Picks();
    struct Case {
        float x, z;
        int square;
    };
    for (const Case& c : {Case{-33, -33, 0}, Case{12, -27, 1 * 8 + 5}, Case{-7, 23, 6 * 8 + 3}}) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        int px = 0, py = 0;
        PixelOf({c.x, 0, c.z}, &px, &py);
        Vector3 hit, ground;
        int square = -1, vertex = -1, cell = -1, groundSquare = -1;
        float distance = 1e6f;
        ASSERT_TRUE(picks.PickTerrain(px, py, &hit, &square, &vertex, &cell, &distance));
        EXPECT_EQ(square, c.square);
        EXPECT_NEAR(hit.x, c.x, 1.6f);  // a pixel is about 1.6 units down there
        EXPECT_NEAR(hit.z, c.z, 1.6f);
        EXPECT_NEAR(hit.y, 0, 1e-3f);
        Vector3 eye;
        GetCameraWorldPos(&eye);
        EXPECT_NEAR(distance, (hit - eye).Length(), 0.01f);
        // The nearest corner vertex and half-cell of the hit.
        const TerrainVertex& v = *location.Grid().Vertices()[static_cast<size_t>(vertex)];
        EXPECT_LE(std::fabs(v.position.x - hit.x), 5.0f);
        EXPECT_LE(std::fabs(v.position.z - hit.z), 5.0f);
        const TerrainCell& half = *location.Grid().Cells()[static_cast<size_t>(cell)];
        EXPECT_LE(std::fabs(half.centre.x - hit.x), 2.5f);
        EXPECT_LE(std::fabs(half.centre.z - hit.z), 2.5f);

        ASSERT_TRUE(picks.PickGround(px, py, &ground, &groundSquare, nullptr));
        EXPECT_EQ(groundSquare, c.square);
        EXPECT_NEAR(ground.x, hit.x, 1e-3f);
        EXPECT_NEAR(ground.z, hit.z, 1e-3f);
        // Only nearer than the distance given.
        distance = 40;
        EXPECT_FALSE(picks.PickTerrain(px, py, &hit, &square, nullptr, nullptr, &distance));
    }
    // On the raised vertex's squares: terrain, but no walk surface to pick.
    int px = 0, py = 0;
    PixelOf({17, 10, 14}, &px, &py);  // off the squares' diagonals
    int square = -1;
    Vector3 hit;
    ASSERT_TRUE(picks.PickTerrain(px, py, &hit, &square, nullptr, nullptr, nullptr));
    EXPECT_EQ(square, 5 * 8 + 5);
    EXPECT_GT(hit.y, 5);
    EXPECT_FALSE(picks.PickGround(px, py, &hit, &square, nullptr));
    // Squares out of view are not picked.
    location.Grid().TerrainTree()->SetCulled(0);
    EXPECT_FALSE(picks.PickTerrain(px, py, &hit, &square, nullptr, nullptr, nullptr));
}

TEST_F(PickTest, ClicksOnSteepSquaresSnapToTheNearestWalkableSquareWithinTwo) {
    // Every other vertex of (2..4, 2..4) raised: squares (1..4, 1..4) are steep, the rest walkable.
    auto steep = [](int first, int last) {
        return [=](int c, int r) {
            return c >= first && c <= last && r >= first && r <= last && (c + r) % 2 == 0 ? kWall : 0.0f;
        };
    };
    Build(steep(2, 4));
    const LocationPicks& picks = location.Picks();
    struct Case {
        const char* what;
        Vector3 point;
        int column, row;  // the square snapped to
    };
    const Case cases[] = {
        {"a walkable square keeps the point", {-35, 0, -35}, 0, 0},
        {"one square in: the ring round it", {-26, 0, -15}, 0, 2},
        {"two squares in: the second ring", {-15, 0, -14}, 0, 2},
        {"near the far side", {5, 0, -5}, 5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vector3 ground;
        TerrainRect* square = nullptr;
        ASSERT_TRUE(picks.SnapToWalkArea(c.point, &ground, &square));
        ASSERT_NE(square, nullptr);
        EXPECT_EQ(square->Column(), c.column);
        EXPECT_EQ(square->Row(), c.row);
        // The point dropped inside that square, off its edges and its diagonal.
        const float x0 = -40 + 10.0f * c.column, z0 = -40 + 10.0f * c.row;
        EXPECT_GE(ground.x, x0 + 0.1f - 1e-4f);
        EXPECT_LE(ground.x, x0 + 9.9f + 1e-4f);
        EXPECT_GE(ground.z, z0 + 0.1f - 1e-4f);
        EXPECT_LE(ground.z, z0 + 9.9f + 1e-4f);
        EXPECT_GE(std::fabs((ground.x - x0) - (ground.z - z0)), 0.01f);
        EXPECT_NEAR(ground.y, 0, 1e-3f);
    }
    EXPECT_FALSE(picks.SnapToWalkArea({100, 0, 0}, nullptr, nullptr)) << "outside the grid";

    // Steep squares (1..6, 1..6): their middle lies more than two squares from walkable ground.
    location.Free();
    Build(steep(2, 6));
    Vector3 ground;
    EXPECT_FALSE(location.Picks().SnapToWalkArea({0, 0, 0}, &ground, nullptr));
    EXPECT_TRUE(location.Picks().SnapToWalkArea({-12, 0, -12}, &ground, nullptr));
}

// Game objects of a quad model (a box 6 across, given) on the ground in view.
class GameObjectPickTest : public PickTest {
protected:
    void SetUp() override {
        PickTest::SetUp();
        cache.Init();
        coreModelCache = &cache;
        modeltest::WriteQuadObject();
        Build([](int, int) { return 0.0f; });
    }
    void TearDown() override {
        location.Objects()->Clear();
        cache.Shutdown();
        coreModelCache = nullptr;
        PickTest::TearDown();
    }
    Object3D* Stand(float x, float z) {
        auto* object = new Object3D();
        object->location = &location;
        EXPECT_TRUE(object->Load("data\\q.object3d", false));
        location.Objects()->Add(object, -1);
        object->SetModelBox({{-3, -3, -3}, {3, 3, 3}});
        object->Place(x, 0, z);
        object->OnScreen().Update();
        return object;
    }

    ScratchDirectory scratch;
    CoreModelCache cache;
};

TEST_F(GameObjectPickTest, TheNearestObjectInViewUnderTheMouseOtherThanTheExcludedOne) {
    Object3D* crate = Stand(-20, 10);
    Object3D* barrel = Stand(15, -5);
    ASSERT_TRUE(crate->IsOnScreen());
    ASSERT_TRUE(barrel->IsOnScreen());
    const LocationPicks& picks = location.Picks();
    PixelOf({-20, 0, 10}, &mouse.x, &mouse.y);
    float distance = 1e6f;
    EXPECT_EQ(picks.PickGameObject(InputFrame::Devices(), nullptr, nullptr, &distance), crate);
    Vector3 eye;
    GetCameraWorldPos(&eye);
    EXPECT_LT(distance, (Vector3{-20, 0, 10} - eye).Length()) << "its top is nearer than the ground";
    EXPECT_EQ(picks.PickGameObject(InputFrame::Devices(), crate, nullptr, nullptr), nullptr) << "excluded";
    // Not nearer than the distance given.
    distance = 10;
    EXPECT_EQ(picks.PickGameObject(InputFrame::Devices(), nullptr, nullptr, &distance), nullptr);
    EXPECT_FLOAT_EQ(distance, 10);
    // A segment of the caller's: from the camera to a point under the barrel.
    const Vector3 under{15, -1, -5};
    EXPECT_EQ(picks.PickGameObject(InputFrame::Devices(), nullptr, &under, nullptr), barrel);
    // Over bare ground: none; an object out of view neither.
    PixelOf({0, 0, 30}, &mouse.x, &mouse.y);
    EXPECT_EQ(picks.PickGameObject(InputFrame::Devices(), nullptr, nullptr, nullptr), nullptr);
    barrel->OnScreen().SetShown(false);
    EXPECT_EQ(picks.PickGameObject(InputFrame::Devices(), nullptr, &under, nullptr), nullptr);
    mouse.x = mouse.y = 0;
}

// The pick is made under the mouse of the frame handed, a device of the caller's own here: where the
// engine's mouse stands does not count.
TEST_F(GameObjectPickTest, TheObjectIsPickedUnderTheMouseOfTheFrameHanded) {
    Object3D* crate = Stand(-20, 10);
    ASSERT_TRUE(crate->IsOnScreen());
    Mouse own;
    Keyboard ownKeys;
    const InputFrame frame(own, ownKeys);
    const LocationPicks& picks = location.Picks();
    struct Case {
        Vector3 ownAt, engineAt;
        GameObject* picked;
    };
    const Case cases[] = {{{-20, 0, 10}, {0, 0, 30}, crate}, {{0, 0, 30}, {-20, 0, 10}, nullptr}};
    for (const Case& c : cases) {
        PixelOf(c.ownAt, &own.x, &own.y);
        PixelOf(c.engineAt, &mouse.x, &mouse.y);
        EXPECT_EQ(picks.PickGameObject(frame, nullptr, nullptr, nullptr), c.picked) << c.ownAt.x;
    }
    mouse.x = mouse.y = 0;
}

// A placed object covering the half-cells of a plus round the one it stands on (the centre too).
class Plus : public PlacedObject {
public:
    explicit Plus(int32_t id) { number = id; }
    bool CastsShadow() const override { return false; }
    bool RayTest(const Vector3&, const Vector3&, Vector3*, float*, const void*) override { return false; }
    bool GetCoveredCells(int column, int row, std::vector<CoveredCell>& cells, bool, bool) override {
        if (refuse) return false;
        for (const auto& [dc, dr] : {std::pair{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}})
            cells.push_back({static_cast<int16_t>(column + dc), static_cast<int16_t>(row + dr), 0});
        return true;
    }
    bool refuse = false;
};

class CellPlacement : public ::testing::Test {
protected:
    void SetUp() override { location.CreateGrid(4, 4, 10, 10, 1); }  // 9 x 9 half-cells
    TerrainCell& Cell(int column, int row) { return *location.Grid().Cells()[static_cast<size_t>(row * 9 + column)]; }
    // Every half-cell's places, to compare before and after.
    std::vector<const SceneObject*> Snapshot() const {
        std::vector<const SceneObject*> all;
        for (const auto& cell : location.Grid().Cells()) {
            all.insert(all.end(), std::begin(cell->vertexObjects), std::end(cell->vertexObjects));
            all.insert(all.end(), std::begin(cell->overObjects), std::end(cell->overObjects));
        }
        return all;
    }
    static int Count(const TerrainCell& cell, const SceneObject* object) {
        return static_cast<int>(std::count(std::begin(cell.vertexObjects), std::end(cell.vertexObjects), object) +
                                std::count(std::begin(cell.overObjects), std::end(cell.overObjects), object));
    }
    Location location;
};

TEST_F(CellPlacement, ObjectsTakeTheirCellsOnlyWhereNoneIsTakenAndCanMoveElsewhere) {
    LocationPicks& picks = location.Picks();
    Plus tree(1), rock(2), post(3);
    ASSERT_TRUE(picks.PlaceObjectInCells(&tree, 4 * 9 + 4, false, nullptr));
    EXPECT_EQ(Cell(4, 4).vertexObjects[0], &tree);
    EXPECT_EQ(Cell(4, 4).overObjects[0], &tree) << "the centre is also one of its covered half-cells";
    for (const auto& [c, r] : {std::pair{3, 4}, {5, 4}, {4, 3}, {4, 5}}) {
        EXPECT_FALSE(Cell(c, r).HasVertexObject());
        EXPECT_EQ(Count(Cell(c, r), &tree), 1);
    }

    // Its plus would reach a half-cell the tree stands on: refused, nothing changed.
    const auto before = Snapshot();
    EXPECT_FALSE(picks.PlaceObjectInCells(&rock, 3 * 9 + 4 - 9 + 9, false, nullptr));  // at (4, 3)
    EXPECT_FALSE(picks.PlaceObjectInCells(&rock, 4 * 9 + 5, false, nullptr));          // at (5, 4)
    EXPECT_EQ(Snapshot(), before);
    // Overlapping covered half-cells alone are no hindrance on the ground level.
    ASSERT_TRUE(picks.PlaceObjectInCells(&rock, 4 * 9 + 6, false, nullptr));  // at (6, 4): shares (5, 4)
    EXPECT_EQ(Count(Cell(5, 4), &rock), 1);
    post.refuse = true;
    EXPECT_FALSE(picks.PlaceObjectInCells(&post, 0, false, nullptr)) << "the object refuses the place";
    EXPECT_FALSE(picks.PlaceObjectInCells(&post, -1, false, nullptr));
    EXPECT_FALSE(picks.PlaceObjectInCells(&post, 81, false, nullptr));
    EXPECT_FALSE(picks.PlaceObjectInCells(nullptr, 0, false, nullptr));
    // At the grid's corner the plus is cut to the half-cells that exist.
    post.refuse = false;
    ASSERT_TRUE(picks.PlaceObjectInCells(&post, 0, false, nullptr));
    EXPECT_EQ(Count(Cell(1, 0), &post), 1);
    EXPECT_EQ(Count(Cell(0, 1), &post), 1);

    // Taken out of every half-cell, the tree's place is free for the rock.
    picks.RemoveObjectFromCells(&tree);
    for (const auto& cell : location.Grid().Cells()) EXPECT_EQ(Count(*cell, &tree), 0);
    picks.RemoveObjectFromCells(&rock);
    ASSERT_TRUE(picks.PlaceObjectInCells(&rock, 4 * 9 + 4, false, nullptr));
    // And the tree stands elsewhere.
    ASSERT_TRUE(picks.PlaceObjectInCells(&tree, 2 * 9 + 2, false, nullptr));
    EXPECT_EQ(Cell(2, 2).vertexObjects[0], &tree);
    picks.RemoveObjectFromCells(&tree);
    picks.RemoveObjectFromCells(&rock);
    picks.RemoveObjectFromCells(&post);
}

TEST_F(CellPlacement, UpperLevelNeedsFreeUpperPlacesAndExtendedModelsMoveUp) {
    LocationPicks& picks = location.Picks();
    Plus deck(1), lamp(2);
    lamp.classFlags = kLocationClassExtended;
    ASSERT_TRUE(picks.PlaceObjectInCells(&deck, 4 * 9 + 4, false, nullptr));
    // A ground object under it is no hindrance upstairs, as long as upper places are free.
    ASSERT_TRUE(picks.PlaceObjectInCells(&lamp, 4 * 9 + 4, true, nullptr));
    EXPECT_EQ(Count(Cell(4, 4), &lamp), 2);
    picks.RemoveObjectFromCells(&lamp);
    // Fill the upper places of (5, 4): the lamp may not cover it.
    std::vector<std::unique_ptr<Plus>> fillers;
    while (Cell(5, 4).HasFreeOverSlot()) {
        fillers.push_back(std::make_unique<Plus>(10 + static_cast<int>(fillers.size())));
        Cell(5, 4).AddOverObject(fillers.back().get());
    }
    const auto before = Snapshot();
    EXPECT_FALSE(picks.PlaceObjectInCells(&lamp, 4 * 9 + 4, true, nullptr));
    EXPECT_EQ(Snapshot(), before);

    // An extended model standing on the ground is placed again on the upper level; others stay.
    ASSERT_TRUE(picks.PlaceObjectInCells(&lamp, 2 * 9 + 2, false, nullptr));
    const int lampPlaces = Count(Cell(2, 3), &lamp);
    picks.ReplaceExtendedModels();
    EXPECT_EQ(Cell(2, 2).vertexObjects[0], &lamp);
    EXPECT_EQ(Count(Cell(2, 3), &lamp), lampPlaces);
    EXPECT_EQ(Cell(4, 4).vertexObjects[0], &deck);
    for (auto& filler : fillers) Cell(5, 4).RemoveOverObject(filler.get());
    picks.RemoveObjectFromCells(&lamp);
    picks.RemoveObjectFromCells(&deck);
}

}  // namespace
