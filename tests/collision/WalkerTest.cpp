/*
 * Checks path geometry, a walker moved along a path by distance, and mesh queries that drop a
 * point onto the triangles or walk them in a straight line. Meshes are strips of square cells, two
 * triangles to a cell, and triangles are compared by address or index, so expected values depend
 * on the order they are added in. A path buffer is input to the walker, which is handed a plain
 * pointer to it, and output of the mesh walk.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "collision/Area.h"
#include "collision/CollisionTestUtil.h"
#include "collision/PathBuffer.h"
#include "collision/PathPos.h"

namespace {

struct BufferDeleter {
    void operator()(PathBuffer* b) const { FreePathBuffer(b); }
};
using BufferPtr = std::unique_ptr<PathBuffer, BufferDeleter>;

// Appends without checking the capacity, so the caller must keep the list within it; the longest
// one here has five points.
BufferPtr Path(std::initializer_list<PathPoint> points, int capacity = 16) {
    BufferPtr buffer(NewPathBuffer(capacity));
    for (const PathPoint& p : points) buffer->points[buffer->len++] = p;
    return buffer;
}

}  // namespace

TEST(PathBuffer, SideOfLineAndPathLength) {
    struct Case {
        Vector3 a, b, p;
        int side;
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0.5f, 0, 0}, -1},  // on the plane
        {{0, 0, 0}, {1, 0, 0}, {0.5f, 0, 1}, -1},  // the two sides of +x
        {{0, 0, 0}, {1, 0, 0}, {0.5f, 0, -1}, 1},
        {{0, 0, 0}, {1, 0, 0}, {0.5f, 9, 1}, -1},  // a at height 0: heights never matter
        {{0, 0, 0}, {1, 0, 0}, {0.5f, -9, -1}, 1},
        {{0, 2, 0}, {1, 2, 0}, {0.5f, 2, 0}, -1},  // on the plane at a's height
        {{0, 2, 0}, {1, 2, 0}, {0.5f, 2, -1}, 1},
        {{0, 2, 0}, {1, 2, 0}, {0.5f, 1, 0}, 1},  // below a: weighted by a's height
        {{0, 2, 0}, {1, 2, 0}, {0.5f, 3, 0}, -1},
    };
    for (const Case& k : cases) EXPECT_EQ(SideOfLine(k.a, k.b, k.p), k.side) << k.p.x << " " << k.p.y << " " << k.p.z;

    EXPECT_EQ(PathLength(Path({}).get()), 0);
    EXPECT_EQ(PathLength(Path({{1, 2, 3}}).get()), 0);
    EXPECT_FLOAT_EQ(PathLength(Path({{0, 0, 0}, {3, 0, 4}, {3, 0, 4}, {3, 12, 4}}).get()), 17);
}

TEST(PathPos, AdvanceAlongAPath) {
    Area area(0, 0, 0);
    BuildStrip(area, 2, 10);
    AreaTriangle* t = area.triangles.Data();
    PathPos walker;
    EXPECT_FALSE(walker.Advance(1));  // no path
    auto single = Path({{1, 0, 1, &t[0]}});
    // One point makes no segment, and Start does not put the walker on it: pos.x stays 0 although
    // the point is at 1.
    walker.Start(&walker, single.get());
    EXPECT_FALSE(walker.Advance(1));
    EXPECT_EQ(walker.pos.x, 0);

    auto path = Path({{0, 0, 1, &t[0]}, {10, 0, 1, &t[2]}});
    walker.pos = {0, 0, 1};
    walker.pTri = &t[0];
    walker.Start(&walker, path.get());
    EXPECT_EQ(walker.dir.x, 1);
    EXPECT_EQ(walker.segLen, 10);
    EXPECT_TRUE(walker.Advance(4));
    EXPECT_FLOAT_EQ(walker.pos.x, 4);
    EXPECT_EQ(walker.pTri, &t[0]);
    // 4 + 6 is exactly the length of 10. The step that reaches the end already returns false, yet
    // still puts the walker on the last point and its triangle.
    EXPECT_FALSE(walker.Advance(6));  // the end
    EXPECT_EQ(walker.pos.x, 10);
    EXPECT_EQ(walker.pTri, &t[2]);
    EXPECT_FALSE(walker.Advance(1));

    // Several segments in one step, and a segment of no length.
    auto bends = Path({{0, 0, 1, &t[0]}, {3, 0, 1, &t[0]}, {3, 0, 1, &t[0]}, {3, 0, 5, &t[1]}, {13, 0, 5, &t[3]}});
    walker.Start(&walker, bends.get());
    // Of the 5 units, 3 use up the first segment and the empty one takes none, which leaves 2 of
    // the 4 units from z 1 to z 5: index 2, z 3.
    EXPECT_TRUE(walker.Advance(5));
    EXPECT_EQ(walker.index, 2);
    EXPECT_FLOAT_EQ(walker.pos.x, 3);
    EXPECT_FLOAT_EQ(walker.pos.z, 3);
    EXPECT_EQ(walker.pTri, &t[1]);
    walker.Reset();
    EXPECT_EQ(walker.pPath, nullptr);
    EXPECT_EQ(walker.dir.z, 1);
    EXPECT_FLOAT_EQ(walker.pos.z, 3);  // position stays
}

TEST(PathPos, ZoneMasks) {
    Area area(0, 0, 0);
    BuildStrip(area, 1, 10);
    AreaTriangle* t = area.triangles.Data();
    struct Case {
        int32_t mask, nextZone;
        bool accepted;
    };
    // Mask 2 refuses zone 4 but lets zone 1 through, with which it shares no bit, so acceptance is
    // not a plain AND of the mask and the next zone. Mask 0 refuses neither zone tried.
    const Case cases[] = {{2, 4, false}, {2, 1, true}, {2, 2, true}, {2, 3, true}, {0, 4, true}, {0, 0, true}};
    for (const Case& k : cases) {
        t[0].zone = 1;
        t[1].zone = k.nextZone;
        PathPos walker;
        walker.acceptMask = k.mask;
        walker.pos = {1, 0, 1};
        walker.pTri = &t[0];
        // About 12 units long, so the step of 100 overruns it; the triangle and the position, not
        // the result, show whether t[1] was accepted.
        auto path = Path({{1, 0, 1, &t[0]}, {9, 0, 9, &t[1]}, {9.5f, 0, 9.5f, &t[1]}});
        walker.Start(&walker, path.get());
        EXPECT_EQ(walker.Advance(100), false);  // past the end either way
        EXPECT_EQ(walker.pTri == &t[1], k.accepted) << k.mask << " " << k.nextZone;
        EXPECT_EQ(walker.pos.x == 9.5f, k.accepted) << k.mask << " " << k.nextZone;
    }
    // Refused inside a segment: the distance is kept, the position does not move.
    t[0].zone = 4;
    PathPos walker;
    walker.acceptMask = 2;
    walker.pTri = &t[1];
    t[1].zone = 1;
    auto path = Path({{1, 0, 1, &t[0]}, {9, 0, 1, &t[0]}});
    walker.Start(&walker, path.get());
    walker.pos = {1, 0, 1};
    // Both path points lie on t[0], now zone 4, which mask 2 refuses. The 2 units still count in
    // dist, though x stays 1 instead of becoming 3.
    EXPECT_FALSE(walker.Advance(2));
    EXPECT_EQ(walker.pos.x, 1);
    EXPECT_EQ(walker.dist, 2);
}

TEST(Area, DropToAreaFindsTheNearestTriangleBelowOrAbove) {
    Area area(0, 0, 0);
    BuildStrip(area, 1, 10);  // at height 0
    for (int i = 0; i < 4; ++i) AddVertex(area, area.vertices[i].x, 5, area.vertices[i].z);
    AddTriangle(area, 4, 5, 6).flags = 2;  // the same cell at height 5
    AddTriangle(area, 6, 5, 7).flags = 2;
    struct Case {
        Vector3 p;
        int32_t exclude;
        int triangle;  // -1: none
        float y;
    };
    // At height 4 the upper layer is 1 away and the lower one 4, so triangle 2 wins; excluding
    // flag 2 leaves triangle 0, while exclude 1 shares no bit with the flags. From -50 the mesh is
    // found overhead. Height 100 is within reach, 3000 is not.
    const Case cases[] = {
        {{2, 1, 2}, 0, 0, 0}, {{2, 4, 2}, 0, 2, 5},   {{2, 100, 2}, 0, 2, 5},      {{2, 4, 2}, 2, 0, 0},
        {{2, 4, 2}, 1, 2, 5}, {{8, -50, 8}, 0, 1, 0}, {{2, 3000, 2}, 0, -1, 3000},
    };
    for (const Case& k : cases) {
        PathPoint p = area.DropToArea(k.p, k.exclude);
        EXPECT_EQ(p.pTri ? p.pTri - area.triangles.Data() : -1, k.triangle) << k.p.y;
        EXPECT_NEAR(p.y, k.y, 1e-3f);
    }
    // Off the mesh: moved by 0.075 in x and z.
    PathPoint off = area.DropToArea({-1, 0, -1}, 0);
    // A miss still returns the shifted point, so the null triangle is the sign to test, not the
    // position.
    EXPECT_EQ(off.pTri, nullptr);
    EXPECT_FLOAT_EQ(off.x, -0.925f);
    EXPECT_FLOAT_EQ(off.z, -0.925f);
    // Just off an edge: a later attempt, 0.025 further in, finds it.
    PathPoint near = area.DropToArea({-0.02f, 0, 1}, 2);
    EXPECT_EQ(near.pTri, &area.triangles[0]);
    EXPECT_FLOAT_EQ(near.x, 0.005f);

    // The area knows the walkers it makes, which is how ResnapWalkers reaches this one without
    // being passed it. Resnapping also takes the path away, so the walker has to be started again
    // afterwards.
    PathPos* walker = area.NewPathPos();
    walker->pos = {3, 4, 3};
    auto path = Path({{0, 0, 0}, {1, 0, 1}});
    walker->Start(walker, path.get());
    area.ResnapWalkers();
    EXPECT_EQ(walker->pTri, &area.triangles[2]);
    EXPECT_NEAR(walker->pos.y, 5, 1e-3f);
    EXPECT_EQ(walker->pPath, nullptr);
    area.DeletePathPos(walker);
}

TEST(Area, WalkStraightAcrossTheMesh) {
    Area area(0, 0, 0);
    BuildStrip(area, 4, 10);  // x 0..40, z 0..10
    AreaTriangle* t = area.triangles.Data();
    struct Case {
        const char* what;
        PathPoint from, to;
        float maxLen;
        int capacity;
        bool result;
        std::vector<PathPoint> points;  // triangles by index into the mesh, -1 none
        float maxLenAfter;
    };
    auto tri = [&](int i) { return i < 0 ? nullptr : &t[i]; };
    auto P = [&](float x, float z, int i) { return PathPoint{x, 0, z, tri(i)}; };
    // The first cell's diagonal runs along x + z = 10, so a walk at z 5 crosses edges at x 5, 10,
    // 15 and so on, adding a point with the triangle being left. Towards (12, 3), z is x / 4,
    // which meets the diagonal at (8, 2). A limit of 0 means none.
    const Case cases[] = {
        {"one triangle", P(1, 1, 0), P(2, 2, 0), 0, 8, true, {P(2, 2, 0)}, 0},
        {"three triangles in a row", P(1, 5, 0), P(11, 5, 2), 0, 8, true, {P(5, 5, 0), P(10, 5, 1), P(11, 5, 2)}, 0},
        {"by length", P(1, 5, 0), P(41, 5, -1), 5, 8, true, {P(5, 5, 0), P(6, 5, 1)}, 5},
        {"by length, off the mesh first", P(1, 5, 0), P(101, 5, -1), 100, 32, false, {}, 39},
        {"buffer full", P(1, 5, 0), P(35, 5, 6), 0, 2, false, {P(5, 5, 0), P(10, 5, 1)}, 0},
        {"from a corner", P(0, 0, 0), P(12, 3, 2), 0, 8, true, {P(8, 2, 0), P(10, 2.5f, 1), P(12, 3, 2)}, 0},
        // Backwards the best exit is the corner itself, over an open edge: nothing walked.
        {"from a corner, backwards", P(0, 0, 0), P(-5, -5, -1), 3, 8, false, {P(0, 0, 0)}, 0},
    };
    for (const Case& k : cases) {
        BufferPtr out(NewPathBuffer(k.capacity));
        // WalkStraight changes the limit in place, so it gets a copy. Where the mesh ends first,
        // the limit becomes the length walked: 40 - 1 = 39 of 100.
        float maxLen = k.maxLen;
        EXPECT_EQ(area.WalkStraight(k.from, k.to, maxLen, out.get(), 0), k.result) << k.what;
        EXPECT_FLOAT_EQ(maxLen, k.maxLenAfter) << k.what;
        if (!k.points.empty()) {
            // Stops the test on a mismatch, because the loop indexes the expected points by the
            // length of the result.
            ASSERT_EQ(out->len, static_cast<int>(k.points.size())) << k.what;
            for (int i = 0; i < out->len; ++i) {
                EXPECT_NEAR(out->points[i].x, k.points[i].x, 1e-4f) << k.what << " " << i;
                EXPECT_NEAR(out->points[i].z, k.points[i].z, 1e-4f) << k.what << " " << i;
                EXPECT_EQ(out->points[i].pTri, k.points[i].pTri) << k.what << " " << i;
            }
        }
    }
    // A walk by length ends exactly maxLen from the start.
    BufferPtr out(NewPathBuffer(16));
    float maxLen = 17;
    ASSERT_TRUE(area.WalkStraight(P(2, 3, 0), P(42, 3, -1), maxLen, out.get(), 0));
    const PathPoint& end = out->points[out->len - 1];
    EXPECT_FLOAT_EQ(end.x, 19);
    EXPECT_FLOAT_EQ(end.z, 3);

    // The stop type and the zone mask refuse the next triangle.
    t[4].type = -1;
    out->len = 0;
    // The limit of 17 would end this walk at x 18, before it reaches t[4] at x 20.
    maxLen = 0;
    EXPECT_FALSE(area.WalkStraight(P(1, 5, 0), P(31, 5, 6), maxLen, out.get(), 0));
    EXPECT_EQ(out->points[out->len - 1].pTri, &t[3]);
    t[4].type = 0;
    // Zone 2 begins at t[3], entered at x 15. Mask 1 stops the walk there; mask 3 has the bits of
    // both zones and lets it reach t[6].
    for (int i = 0; i < 8; ++i) t[i].zone = i < 3 ? 1 : 2;
    out->len = 0;
    EXPECT_FALSE(area.WalkStraight(P(1, 5, 0), P(31, 5, 6), maxLen, out.get(), 1));
    out->len = 0;
    EXPECT_TRUE(area.WalkStraight(P(1, 5, 0), P(31, 5, 6), maxLen, out.get(), 3));
    // No start triangle: nothing written.
    out->len = 0;
    EXPECT_FALSE(area.WalkStraight(P(1, 5, -1), P(31, 5, 6), maxLen, out.get(), 0));
    EXPECT_EQ(out->len, 0);
}
