#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "collision/Area.h"
#include "collision/CollisionTestUtil.h"

namespace {

float Distance(const Vector3& a, const Vector3& b) { return (a - b).Length(); }

float FaceUp(const Area& area, const AreaTriangle& t) {
    const Vector3 &a = area.vertices[t.v[0]], &b = area.vertices[t.v[1]], &c = area.vertices[t.v[2]];
    return Cross(b - a, c - b).y;
}

// Corners (0, 0), (0, size), (size, 0), (size, size) in x and z, as vertices 0 to 3.
void AddSquareCorners(Area& area, float size) {
    AddVertex(area, 0, 0, 0);
    AddVertex(area, 0, 0, size);
    AddVertex(area, size, 0, 0);
    AddVertex(area, size, 0, size);
}

}  // namespace

TEST_F(CollisionTest, LinkPairsSharedEdgesWithCosts) {
    Area area(0, 0, 0);
    AddVertex(area, 0, 0, 0);
    AddVertex(area, 0, 0, 1);
    AddVertex(area, 1, 0, 0);
    AddVertex(area, 1, 0, 0);  // equal to vertex 2: positions, not indices, decide
    AddVertex(area, 1, 0, 1);
    AddTriangle(area, 0, 1, 2);
    AddTriangle(area, 3, 1, 4);
    area.Link();
    AreaTriangle &t0 = area.triangles[0], &t1 = area.triangles[1];
    EXPECT_GT(FaceUp(area, t0), 0);
    EXPECT_GT(FaceUp(area, t1), 0);
    EXPECT_EQ(t0.pNeighbour[1], &t1);  // edge (0,0,1)-(1,0,0)
    EXPECT_EQ(t1.pNeighbour[0], &t0);
    EXPECT_EQ(t0.pNeighbour[0], nullptr);
    EXPECT_EQ(t1.pNeighbour[2], nullptr);
    const Vector3 mid{0.5f, 0, 0.5f};
    EXPECT_NEAR(t0.centroid.x, 1.0f / 3, 1e-6);
    EXPECT_FLOAT_EQ(t0.cost[1], Distance(t0.centroid, mid) + Distance(mid, t1.centroid));
    EXPECT_EQ(t1.cost[0], t0.cost[1]);
}

TEST_F(CollisionTest, LinkLinksOneSidedWhenAnEdgeIsCarriedTwiceTheSameWay) {
    // Triangles A and B both carry (0,0,1)->(1,0,0); C carries it the other way.
    for (bool reversedFirst : {false, true}) {
        Area area(0, 0, 0);
        AddSquareCorners(area, 1);
        AddVertex(area, -1, 0, -1);
        if (reversedFirst) AddTriangle(area, 2, 1, 3);
        AddTriangle(area, 0, 1, 2);  // A
        AddTriangle(area, 4, 1, 2);  // B
        if (!reversedFirst) AddTriangle(area, 2, 1, 3);
        area.Link();
        ASSERT_EQ(area.triangles.Count(), 3);
        AreaTriangle* t = area.triangles.Data();
        if (!reversedFirst) {
            EXPECT_EQ(t[0].pNeighbour[1], &t[2]);
            EXPECT_EQ(t[1].pNeighbour[1], &t[2]);
            EXPECT_EQ(t[2].pNeighbour[0], &t[1]);  // the later pair overwrote it
        } else {
            EXPECT_EQ(t[0].pNeighbour[0], &t[1]);
            EXPECT_EQ(t[1].pNeighbour[1], &t[0]);
            EXPECT_EQ(t[2].pNeighbour[1], nullptr);
        }
    }
}

// A triangle that cannot be walked on becomes a copy of the first, and the count stays; a first one that
// cannot be walked on leaves the mesh unlinked.
TEST_F(CollisionTest, LinkReplacesTrianglesThatCannotBeWalkedOnByACopyOfTheFirst) {
    struct Case {
        const char* what;
        int bad;  // where the bad triangle goes
        int corners[3];
    };
    const Case cases[] = {
        {"facing down, first", 0, {0, 2, 1}},
        {"facing down, later", 1, {0, 2, 1}},
        {"two equal corners, first", 0, {0, 0, 1}},
        {"equal positions, last", 2, {0, 1, 5}},
        {"vertical", 1, {0, 6, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Area area(0, 0, 0);
        AddSquareCorners(area, 1);
        AddVertex(area, 2, 0, 0);
        AddVertex(area, 0, 0, 1);  // same place as vertex 1
        AddVertex(area, 0, 1, 0);  // straight above vertex 0
        const int good[2][3] = {{0, 1, 2}, {2, 1, 3}};
        int next = 0, goodAt[2] = {};
        for (int i = 0; i < 3; ++i) {
            if (i != k.bad) goodAt[next] = i;
            const int* c = i == k.bad ? k.corners : good[next++];
            AddTriangle(area, c[0], c[1], c[2], i == k.bad ? 9 : i);
        }
        area.realTriangleCount = 2;
        area.Link();
        ASSERT_EQ(area.triangles.Count(), 3);
        EXPECT_EQ(area.realTriangleCount, 2);
        const AreaTriangle& first = area.triangles[0];
        const AreaTriangle& bad = area.triangles[k.bad];
        if (k.bad == 0) {
            for (const AreaTriangle& t : area.triangles)
                for (const AreaTriangle* n : t.pNeighbour) EXPECT_EQ(n, nullptr);
            EXPECT_EQ(bad.zone, 9) << "left as it was";
            continue;
        }
        for (int c = 0; c < 3; ++c) EXPECT_EQ(bad.v[c], first.v[c]);
        EXPECT_EQ(bad.zone, first.zone);
        EXPECT_EQ(area.triangles[goodAt[0]].pNeighbour[1], &area.triangles[goodAt[1]]);
    }
    // Up, down, up: three triangles, the middle one now the first's twin.
    Area probe(0, 0, 0);
    AddSquareCorners(probe, 1);
    AddTriangle(probe, 0, 1, 2);
    AddTriangle(probe, 0, 2, 1);
    AddTriangle(probe, 2, 1, 3);
    probe.Link();
    ASSERT_EQ(probe.triangles.Count(), 3);
    EXPECT_EQ(probe.triangles[1].v[1], 1);
    EXPECT_GT(FaceUp(probe, probe.triangles[1]), 0);
}

TEST_F(CollisionTest, SubdivideSplitsLongEdgesLevelByLevel) {
    Area area(0, 0, 0);
    AddSquareCorners(area, 100);
    AddTriangle(area, 0, 1, 2, 4);
    AddTriangle(area, 2, 1, 3, 8);
    area.Subdivide(100);
    const int count = area.triangles.Count();
    EXPECT_GT(count, 2);
    float total = 0;
    for (const AreaTriangle& t : area.triangles) {
        EXPECT_GT(FaceUp(area, t), 0);
        EXPECT_TRUE(t.zone == 4 || t.zone == 8);
        const Vector3 &a = area.vertices[t.v[0]], &b = area.vertices[t.v[1]], &c = area.vertices[t.v[2]];
        EXPECT_LT(Distance(a, b), 100);  // slot 0 splits at exactly the limit
        EXPECT_LE(Distance(b, c), 100);
        EXPECT_LE(Distance(c, a), 100);
        total += FaceUp(area, t) / 2;
        for (AreaTriangle* n : t.pNeighbour)
            EXPECT_TRUE(!n || (n >= area.triangles.Data() && n < area.triangles.Data() + count));
    }
    EXPECT_FLOAT_EQ(total, 100 * 100);
    // One line per level, the innermost (which split nothing) first, all with the final count.
    char innermost[64], outermost[64];
    std::snprintf(innermost, sizeof innermost, "subdivide %d %d", count, count);
    std::snprintf(outermost, sizeof outermost, "subdivide 2 %d", count);
    ASSERT_GE(console->NumLines(), 2);
    EXPECT_STREQ(console->Line(0), outermost);
    EXPECT_STREQ(console->Line(console->NumLines() - 1), innermost);
}

TEST_F(CollisionTest, SubdivideSharesMidpointsBetweenNeighbours) {
    Area area(0, 0, 0);
    AddSquareCorners(area, 100);
    AddTriangle(area, 0, 1, 2);
    AddTriangle(area, 2, 1, 3);
    area.Subdivide(120);  // only the diagonal qualifies
    EXPECT_EQ(area.vertices.Count(), 5);
    EXPECT_EQ(area.triangles.Count(), 4);
    EXPECT_EQ(ConsoleText(), "subdivide 4 4\nsubdivide 2 4\n");
    int links = 0;
    for (const AreaTriangle& t : area.triangles)
        for (AreaTriangle* n : t.pNeighbour) links += n != nullptr;
    EXPECT_EQ(links, 8);  // four inner edges, linked from both sides
}

TEST_F(CollisionTest, SubdivideEndsOnTinyEdgesAndLimitsThatSplitNothing) {
    for (float limit : {0.0f, -1.0f, NAN, 0.0001f}) {
        Area area(0, 0, 0);
        AddVertex(area, 0, 0, 0);
        AddVertex(area, 0, 0, 0.001f);
        AddVertex(area, 0.001f, 0, 0);
        AddTriangle(area, 0, 1, 2);
        area.Subdivide(limit);  // returns
        if (limit > 0) {
            // Midpoints snap onto the corners within 0.001, and the halves fold flat: the mesh is either all
            // walkable or, its first triangle folded too, left unlinked.
            bool allUp = true, linked = false;
            for (const AreaTriangle& t : area.triangles) {
                allUp = allUp && FaceUp(area, t) > 0;
                for (const AreaTriangle* n : t.pNeighbour) linked = linked || n;
            }
            EXPECT_TRUE(allUp || !linked);
        } else {
            EXPECT_EQ(area.triangles.Count(), 1) << limit;
        }
    }
}
