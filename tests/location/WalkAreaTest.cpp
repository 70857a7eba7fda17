// The walk area built from a location's grid: triangles for the walkable squares, the sides squares share,
// heights rounded to thousandths in any locale, water, the links on request and the walkers put back on
// every rebuild.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "location/Location.h"
#include "location/PlacedObject.h"
#include "objects/Object3D.h"
#include "support/DecimalCommaLocale.h"
#include "support/WalkGrid.h"

namespace {

using walkgrid::kWall;

using walkgrid::DevMarker;
using walkgrid::FlatDeck;

struct BuildCase {
    const char* name;
    int w, h;
    int wallColumn, wallRow;  // a raised vertex, -1 for none
    int triangles;
    int closedColumn, closedRow, closedSide;  // a walkable square's side toward a blocked one (-1: none)
};

TEST(WalkArea, BlockedSquaresGetNoTrianglesAndCloseTheSidesTowardThem) {
    const BuildCase cases[] = {
        {"flat", 3, 3, -1, -1, 18, -1, -1, -1},
        {"wall in the middle", 4, 4, 2, 2, 24, 0, 1, TerrainRect::kRight},
        {"wall at a corner", 3, 2, 0, 0, 10, 0, 1, TerrainRect::kUp},
        {"wall at the border", 3, 3, 3, 1, 14, 1, 0, TerrainRect::kRight},
    };
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.name);
        Location location;
        walkgrid::Make(location, c.w, c.h,
                       [&](int column, int row) { return column == c.wallColumn && row == c.wallRow ? kWall : 0.0f; });
        location.WalkArea().Build(true);
        EXPECT_EQ(location.WalkArea().area.triangles.Count(), c.triangles);
        EXPECT_EQ(location.WalkArea().area.realTriangleCount, c.triangles);
        EXPECT_EQ(location.WalkArea().area.vertices.Count(), (c.w + 1) * (c.h + 1));
        for (auto& rect : location.Grid().Rects()) {
            bool blocked = c.wallColumn >= 0 &&
                           (rect->Column() == c.wallColumn || rect->Column() == c.wallColumn - 1) &&
                           (rect->Row() == c.wallRow || rect->Row() == c.wallRow - 1);
            EXPECT_EQ(rect->GroundWalkable(), blocked ? 0 : 1);
            EXPECT_EQ(rect->WalkTriangleIndex1() >= 0, !blocked);
            EXPECT_EQ(rect->WalkLeaf().pTriangle2 != nullptr, !blocked);
            for (int side = 0; side < 4; ++side) {
                const TerrainRect* n = rect->Neighbours()[side];
                bool open = !blocked && n && n->GroundWalkable();
                EXPECT_EQ(rect->OpenSides()[side], open ? 1 : 0)
                    << rect->Column() << "," << rect->Row() << " side " << side;
            }
        }
        if (c.closedColumn >= 0) {
            EXPECT_EQ(location.Grid().RectAt(c.closedColumn, c.closedRow)->OpenSides()[c.closedSide], 0);
        }
    }
}

TEST(WalkArea, EachSquareHasTwoUpFacingTrianglesCutFromCorner0To2) {
    Location location;
    walkgrid::Make(location, 3, 2, [](int column, int row) { return column * 0.5f + row * 0.25f; });
    location.WalkArea().Build(false);
    const Area& area = location.WalkArea().area;
    int next = 0;
    for (auto& rect : location.Grid().Rects()) {
        const int* c = rect->Corners();
        const AreaTriangle& first = area.triangles[rect->WalkTriangleIndex1()];
        const AreaTriangle& second = area.triangles[rect->WalkTriangleIndex2()];
        EXPECT_EQ(rect->WalkTriangleIndex1(), next);  // in square order
        EXPECT_EQ(rect->WalkTriangleIndex2(), next + 1);
        next += 2;
        EXPECT_EQ(first.v[0], c[2]);
        EXPECT_EQ(first.v[1], c[1]);
        EXPECT_EQ(first.v[2], c[0]);
        EXPECT_EQ(second.v[0], c[3]);
        EXPECT_EQ(second.v[1], c[2]);
        EXPECT_EQ(second.v[2], c[0]);
        for (const AreaTriangle* t : {&first, &second}) {
            const Vector3& p0 = area.vertices[t->v[0]];
            const Vector3& p1 = area.vertices[t->v[1]];
            const Vector3& p2 = area.vertices[t->v[2]];
            EXPECT_GT(Cross(p1 - p0, p2 - p1).y, 0);
            EXPECT_EQ(t->zone, -1);
            EXPECT_EQ(t->type, 0);
            EXPECT_EQ(t->pPathNext, nullptr);
        }
        // The walk leaf's corners are the square's corners, so its ray test meets the triangles.
        EXPECT_EQ(rect->WalkLeaf().cornerA.y, location.Grid().Vertices()[static_cast<size_t>(c[0])]->position.y);
        EXPECT_EQ(rect->WalkLeaf().cornerC.y, location.Grid().Vertices()[static_cast<size_t>(c[2])]->position.y);
        Vector3 hit;
        AreaTriangle* triangle = nullptr;
        ASSERT_TRUE(walkgrid::DropAt(location, rect->Column(), rect->Row(), 0.8f, 0.2f, &hit, &triangle));
        EXPECT_EQ(triangle, &first);  // the first triangle borders the up and right sides
        ASSERT_TRUE(walkgrid::DropAt(location, rect->Column(), rect->Row(), 0.2f, 0.8f, &hit, &triangle));
        EXPECT_EQ(triangle, &second);
    }
}

// Heights go through "%.3f" and back: the C locale's text, printf's rounding, whatever the user's locale.
TEST(WalkArea, HeightsAreRoundedToThousandthsInTheCLocale) {
    const float heights[] = {1.23456f, 0.0625f, -2.0005f, 7.9999f, 1234.5678f, 0.0004f};
    float expected[std::size(heights)];
    for (size_t i = 0; i < std::size(heights); ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "%.3f", static_cast<double>(heights[i]));
        expected[i] = std::strtof(text, nullptr);
    }
    EXPECT_EQ(expected[0], 1.235f);
    ASSERT_TRUE(UseDecimalCommaLocale());
    Location location;
    walkgrid::Make(location, 2, 1, [&](int column, int row) { return heights[row * 3 + column]; });
    location.WalkArea().Build(true);
    std::setlocale(LC_NUMERIC, "C");
    for (size_t i = 0; i < std::size(heights); ++i) {
        SCOPED_TRACE(heights[i]);
        const TerrainVertex& v = *location.Grid().Vertices()[i];
        EXPECT_EQ(v.position.y, expected[i]);
        EXPECT_EQ(v.basePosition.y, expected[i]);
        EXPECT_EQ(location.WalkArea().area.vertices[v.walkIndex].y, expected[i]);
    }
}

TEST(WalkArea, WaterAboveTheWalkSurfaceAtAnyCornerMakesBothTrianglesWater) {
    struct WaterCase {
        const char* name;
        uint8_t hasWater;
        float lift[4];  // water corner heights over the walk corners
        int32_t type;
    };
    const WaterCase cases[] = {
        {"no water", 0, {1, 1, 1, 1}, 0},
        {"below everywhere", 1, {-1, -1, -1, -0.5f}, 0},
        {"level with the walk surface", 1, {0, 0, 0, 0}, 0},
        {"above at corner 3 only", 1, {-1, -1, -1, 0.01f}, 9},
        {"above everywhere", 1, {2, 2, 2, 2}, 9},
    };
    for (const WaterCase& c : cases) {
        SCOPED_TRACE(c.name);
        Location location;
        walkgrid::Make(location, 2, 2, [](int column, int row) { return column * 0.5f + row; });
        TerrainRect* rect = location.Grid().RectAt(1, 1);
        rect->SetWater(c.hasWater, rect->WaterLevel());
        for (int k = 0; k < 4; ++k)
            rect->SetWaterCorner(k, location.Grid().Vertices()[static_cast<size_t>(rect->Corners()[k])]->position +
                                        Vector3{0, c.lift[k], 0});
        location.WalkArea().Build(true);
        EXPECT_EQ(location.WalkArea().area.triangles[rect->WalkTriangleIndex1()].type, c.type);
        EXPECT_EQ(location.WalkArea().area.triangles[rect->WalkTriangleIndex2()].type, c.type);
        EXPECT_EQ(location.WalkArea().area.triangles[location.Grid().RectAt(0, 0)->WalkTriangleIndex1()].type, 0);
    }
}

TEST(WalkArea, LinksOnlyOnRequest) {
    for (bool link : {false, true}) {
        SCOPED_TRACE(link);
        Location location;
        walkgrid::Make(location, 3, 3, [](int column, int row) { return column == 3 && row == 0 ? kWall : 0.0f; });
        location.WalkArea().Build(link);
        EXPECT_EQ(location.WalkArea().linked, link ? 1 : 0);
        int linkedEdges = 0;
        for (const AreaTriangle& t : location.WalkArea().area.triangles)
            for (const AreaTriangle* n : t.pNeighbour) linkedEdges += n ? 1 : 0;
        // 8 walkable squares: 8 diagonals and 10 shared sides, each linked from both triangles.
        EXPECT_EQ(linkedEdges, link ? 2 * (8 + 10) : 0);
        if (!link) continue;
        // Across the shared side of two squares: the first triangle of the left one and the second of the
        // right one, at the cost centroid - middle - centroid with the centroids left at the origin.
        const TerrainRect* left = location.Grid().RectAt(0, 1);
        const TerrainRect* right = location.Grid().RectAt(1, 1);
        const auto* a = static_cast<const AreaTriangle*>(left->WalkLeaf().pTriangle1);
        const auto* b = static_cast<const AreaTriangle*>(right->WalkLeaf().pTriangle2);
        int edge = a->pNeighbour[0] == b ? 0 : a->pNeighbour[1] == b ? 1 : a->pNeighbour[2] == b ? 2 : -1;
        ASSERT_GE(edge, 0);
        Vector3 middle =
            (location.WalkArea().area.vertices[a->v[edge]] + location.WalkArea().area.vertices[a->v[(edge + 1) % 3]]) *
            0.5f;
        EXPECT_FLOAT_EQ(a->cost[edge], 2 * middle.Length());
        // Nothing links toward the blocked corner squares.
        const auto* beside = static_cast<const AreaTriangle*>(location.Grid().RectAt(1, 0)->WalkLeaf().pTriangle1);
        EXPECT_EQ(location.Grid().RectAt(2, 0)->WalkLeaf().pTriangle1, nullptr);
        for (const AreaTriangle* n : beside->pNeighbour)
            if (n) {
                EXPECT_NE(location.Grid().RectOfTriangle(location.WalkArea().area, n), location.Grid().RectAt(2, 0));
            }
    }
}

// Every build replaces the triangles: walkers stand on the new ones (or on none) afterwards, linked or not.
TEST(WalkArea, RebuildsPutTheWalkersOnTheNewTriangles) {
    for (bool link : {false, true}) {
        SCOPED_TRACE(link);
        Location location;
        walkgrid::Make(location, 3, 3);
        location.WalkArea().Build(true);
        PathPos* stays = walkgrid::WalkerAt(location, 0, 0);
        PathPos* loses = walkgrid::WalkerAt(location, 2, 2);
        ASSERT_NE(stays->pTri, nullptr);
        ASSERT_NE(loses->pTri, nullptr);
        walkgrid::SetHeights(location, [](int column, int row) { return column == 3 && row == 3 ? kWall : 0.0f; });
        location.WalkArea().Build(link);
        const AreaTriangle* begin = location.WalkArea().area.triangles.begin();
        const AreaTriangle* end = location.WalkArea().area.triangles.end();
        EXPECT_TRUE(stays->pTri >= begin && stays->pTri < end);
        EXPECT_EQ(location.Grid().RectOfTriangle(location.WalkArea().area, stays->pTri), location.Grid().RectAt(0, 0));
        EXPECT_EQ(loses->pTri, nullptr);
        location.Free();
        EXPECT_EQ(stays->pTri, nullptr);
        EXPECT_EQ(location.WalkArea().linked, 0);
        walkgrid::DeleteWalkers(location);
    }
}

// An object placed onto the walk area where it has no triangle (a blocked square, beside the grid) stays where
// its walker stood; one without a walker stands where its new walker starts. Asked to keep the point, it
// stands exactly there.
TEST(WalkArea, PlacingWhereTheAreaHasNoTriangleKeepsTheObjectWhereItsWalkerStood) {
    Location location;
    // 6 x 6 squares from (-30, -30); the raised vertex (4, 4) blocks squares 3..4 in both directions.
    walkgrid::Make(location, 6, 6, [](int column, int row) { return column == 4 && row == 4 ? kWall : 0.0f; });
    location.WalkArea().Build(true);
    const Vector3 onArea = walkgrid::Centre(location, 1, 1) + Vector3{0, 50, 0};
    const Vector3 blocked = walkgrid::Centre(location, 3, 3) + Vector3{0, 50, 0};
    const Vector3 beside{200, 50, 200};
    struct Case {
        const char* what;
        bool placedBefore;  // first placed on the area at onArea
        Vector3 point;
        bool keepExact;
        Vector3 expected;
    };
    const Vector3 before = walkgrid::Centre(location, 1, 1);
    const Case cases[] = {
        {"onto the area", true, walkgrid::Centre(location, 2, 1) + Vector3{0, 50, 0}, false,
         walkgrid::Centre(location, 2, 1)},
        {"a blocked square", true, blocked, false, before},
        {"beside the grid", true, beside, false, before},
        {"a blocked square, a new walker", false, blocked, false, Vector3()},
        {"beside the grid, a new walker", false, beside, false, Vector3()},
        {"kept exactly", true, blocked, true, blocked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Object3D object;
        object.location = &location;
        if (c.placedBefore) {
            object.PlaceOnArea(onArea, false);
            ASSERT_NEAR(object.GetPosition().y, 0, 1e-4f);
        }
        object.PlaceOnArea(c.point, c.keepExact);
        ASSERT_NE(object.Footing().Walker(), nullptr);
        EXPECT_NEAR(object.GetPosition().x, c.expected.x, 1e-4f);
        EXPECT_NEAR(object.GetPosition().y, c.expected.y, 1e-4f);
        EXPECT_NEAR(object.GetPosition().z, c.expected.z, 1e-4f);
        EXPECT_NEAR(object.Footing().Walker()->position.x, object.GetPosition().x, 1e-4f)
            << "the object stands on its walker";
        EXPECT_NEAR(object.Footing().Walker()->position.z, object.GetPosition().z, 1e-4f);
    }
}

// A river bed (vertex columns 2..4 low) between two banks at height 2; a bridge covers squares 1..4.
TEST(WalkArea, BridgeDecksJoinTheGroundWithinASixthOfAStep) {
    struct Case {
        const char* name;
        float deck;
        int8_t middleKind;  // the cover kind of square 2
        bool crosses;
        float bankVertex;  // the walk vertex over a bank vertex the deck shares
    };
    const Case cases[] = {
        {"deck level with the banks", 2.0f, 1, true, 2.0f},
        {"deck just above the banks", 2.1f, 1, true, 2.13f},
        {"deck a sixth of a step above", 2.2f, 1, false, 2.0f},
        {"no upper level in the middle (4)", 2.1f, 4, false, 2.13f},
        {"no upper level in the middle (5)", 2.1f, 5, false, 2.13f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Location location;
        walkgrid::Make(location, 6, 1, [](int column, int) { return column >= 2 && column <= 4 ? -3.0f : 2.0f; });
        FlatDeck bridge(c.deck);
        for (int column = 1; column <= 4; ++column) {
            location.Grid().RectAt(column, 0)->SetCover(&bridge, column == 2 ? c.middleKind : 1);
        }
        location.WalkArea().Build(true);
        const TerrainRect* middle = location.Grid().RectAt(2, 0);
        EXPECT_EQ(middle->GroundWalkable(), 0);  // covered ground is never walked
        EXPECT_EQ(middle->UpperWalkable(), c.middleKind == 1 ? 1 : 0);
        // Bank vertex column 1: shared when the deck comes close, else a vertex of its own over it.
        const TerrainVertex& bank = *location.Grid().VertexAt(1, 0);
        bool shared = c.deck - 2.0f <= 0.15f;
        EXPECT_EQ(bank.upperWalkIndex == bank.walkIndex, shared);
        EXPECT_FLOAT_EQ(location.WalkArea().area.vertices[bank.walkIndex].y, c.bankVertex);
        // Over the river bed the deck always has its own vertices, 0.03 above it.
        const TerrainVertex& bed = *location.Grid().VertexAt(3, 0);
        EXPECT_GE(bed.upperWalkIndex, static_cast<int>(location.Grid().Vertices().size()));
        EXPECT_FLOAT_EQ(location.WalkArea().area.vertices[bed.upperWalkIndex].y, c.deck + 0.03f);
        EXPECT_EQ(location.WalkArea().area.vertices[bed.walkIndex].y, -3.0f);
        EXPECT_EQ(location.Grid().RectAt(0, 0)->OpenSides()[TerrainRect::kRight], shared ? 1 : 0);
        EXPECT_EQ(
            location.Paths().FindRectPath(location.Grid().RectAt(0, 0), location.Grid().RectAt(5, 0), nullptr, 6, 0),
            c.crosses);
        // The deck's triangles stand on it.
        if (middle->UpperWalkable()) {
            Vector3 hit;
            AreaTriangle* triangle = nullptr;
            ASSERT_TRUE(walkgrid::DropAt(location, 2, 0, 0.5f, 0.3f, &hit, &triangle));
            EXPECT_NEAR(hit.y, c.deck + 0.03f, 0.01f);
        }
    }
}

// A wall ring cuts the grid into an inner island and the outside; the first teleport on walkable ground
// decides which one stays.
TEST(WalkArea, SquaresNoWalkReachesFromTheFirstTeleportAreCulled) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::pair<int, int>, uint32_t>> devObjects;  // square, kinds
        bool islandKept, outsideKept;
    };
    const Case cases[] = {
        {"no teleport", {}, true, true},
        {"no teleport among other dev objects", {{{3, 3}, kDevPoint | kDevArea}}, true, true},
        {"teleport on the island", {{{3, 3}, kDevTeleport}}, true, false},
        {"teleport outside", {{{0, 0}, kDevTeleport}, {{3, 3}, kDevTeleport}}, false, true},
        {"the first teleport on a wall is passed over", {{{2, 2}, kDevTeleport}, {{4, 4}, kDevTeleport}}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Location location;
        walkgrid::Make(location, 8, 8, [](int column, int row) {
            bool ring = ((column == 2 || column == 6) && row >= 2 && row <= 6) ||
                        ((row == 2 || row == 6) && column >= 2 && column <= 6);
            return ring ? kWall : 0.0f;
        });
        for (auto [square, kinds] : c.devObjects)
            location.DevObjects().Add(new DevMarker(walkgrid::Centre(location, square.first, square.second), kinds));
        location.WalkArea().Build(true);
        EXPECT_EQ(location.Grid().RectAt(3, 3)->WalkTriangleIndex1() >= 0, c.islandKept);
        EXPECT_EQ(location.Grid().RectAt(0, 0)->WalkTriangleIndex1() >= 0, c.outsideKept);
        int kept = 0;
        for (auto& rect : location.Grid().Rects()) kept += rect->GroundWalkable() ? 1 : 0;
        EXPECT_EQ(location.WalkArea().area.triangles.Count(), 2 * kept);
        EXPECT_EQ(
            location.Paths().FindRectPath(location.Grid().RectAt(3, 3), location.Grid().RectAt(0, 0), nullptr, 10, 0),
            false);
    }
}

// A placed object with the path rules the test gives it.
class PathRules : public PlacedObject {
public:
    explicit PathRules(int32_t id) { number = id; }
    bool CastsShadow() const override { return false; }
    bool RayTest(const Vector3&, const Vector3&, Vector3*, float*, const void*) override { return false; }
    bool ClearsUpperPath() const override { return clearsUpper; }
    bool PathControl(int32_t* mask) const override {
        *mask = accept;
        return control;
    }
    bool clearsUpper = false, control = false;
    int32_t accept = -1;
};

// A row of five squares: a bridge over squares 1 and 2 (only the first one's definition gives a ground type),
// ground key 5 at the corners of square 4, a gate that lets zones 1 and 3 pass over squares 3 and 4.
TEST(WalkArea, TrianglesTakeTheSquaresGroundTypesZonesAndUpperPathRules) {
    Location location;
    walkgrid::Make(location, 5, 1);
    location.Tiles().AddGroundType(1, "", 3);  // every vertex's key to begin with
    location.Tiles().AddGroundType(5, "", 10);
    for (int column : {4, 5})
        for (int row : {0, 1}) location.Grid().VertexAt(column, row)->groundKey = 5;
    BridgeDef rock, plain;
    rock.groundType = 6;
    FlatDeck typed, untyped;
    typed.definition = &rock;
    untyped.definition = &plain;
    for (int column : {1, 2}) {
        location.Grid().RectAt(column, 0)->SetCover(column == 1 ? &typed : &untyped, 1);
    }
    PathRules gate(1);
    gate.control = true;
    gate.accept = 0b0101;
    const Vector3 from = walkgrid::Centre(location, 3, 0), to = walkgrid::Centre(location, 4, 0);
    location.Filing().AddObjectToPathRects(&gate, from.x, from.z - 1, to.x, to.z + 1);
    location.WalkArea().Build(true);

    const int32_t types[] = {3, 6, 3, 3, 10};  // square 3: keys 1 and 5 tie, the smaller wins
    const int32_t zones[] = {-1, -1, -1, 0b0101, 0b0101};
    for (int column = 0; column < 5; ++column) {
        SCOPED_TRACE(column);
        const TerrainRect* rect = location.Grid().RectAt(column, 0);
        ASSERT_GE(rect->WalkTriangleIndex1(), 0);
        for (int index : {rect->WalkTriangleIndex1(), rect->WalkTriangleIndex2()}) {
            EXPECT_EQ(location.WalkArea().area.triangles[index].type, types[column]);
            EXPECT_EQ(location.WalkArea().area.triangles[index].zone, zones[column]);
        }
    }
    EXPECT_FALSE(
        location.Paths().FindRectPath(location.Grid().RectAt(0, 0), location.Grid().RectAt(4, 0), nullptr, 5, 0b0010));
    EXPECT_TRUE(
        location.Paths().FindRectPath(location.Grid().RectAt(0, 0), location.Grid().RectAt(4, 0), nullptr, 5, 0b0100));

    // An object over the middle half-cell of square 2 that clears the upper path: the deck there is gone.
    PathRules railing(2);
    railing.clearsUpper = true;
    ASSERT_TRUE(location.Grid().CellAt(5, 1)->AddOverObject(&railing));
    location.WalkArea().Build(true);
    EXPECT_EQ(location.Grid().RectAt(2, 0)->UpperWalkable(), 0);
    EXPECT_EQ(location.Grid().RectAt(2, 0)->WalkTriangleIndex1(), -1);
    EXPECT_EQ(location.Grid().RectAt(1, 0)->UpperWalkable(), 1);
    EXPECT_EQ(location.WalkArea().area.triangles.Count(), 8);
    EXPECT_FALSE(
        location.Paths().FindRectPath(location.Grid().RectAt(0, 0), location.Grid().RectAt(4, 0), nullptr, 5, 0));
    location.Grid().CellAt(5, 1)->RemoveOverObject(&railing);
    location.Filing().RemoveObjectFromPathRects(&gate);
}

TEST(WalkArea, WithoutATeleportNothingIsCulled) {
    Location location;
    // A wall ring cuts the grid into an inner island and the outside.
    walkgrid::Make(location, 8, 8, [](int column, int row) {
        bool ring = ((column == 2 || column == 6) && row >= 2 && row <= 6) ||
                    ((row == 2 || row == 6) && column >= 2 && column <= 6);
        return ring ? kWall : 0.0f;
    });
    location.WalkArea().Build(true);
    EXPECT_EQ(location.WalkArea().CullUnreachableSquares(), 0);
    EXPECT_TRUE(location.Grid().RectAt(3, 3)->GroundWalkable());
    EXPECT_TRUE(location.Grid().RectAt(0, 0)->GroundWalkable());
    EXPECT_FALSE(
        location.Paths().FindRectPath(location.Grid().RectAt(3, 3), location.Grid().RectAt(0, 0), nullptr, 10, 0));
}

}  // namespace
