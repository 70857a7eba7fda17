#include <gtest/gtest.h>

#include "collision/Area.h"
#include "collision/CollisionTestUtil.h"

namespace {

void DrawSquare(Area& area, float size, float height) {
    const Vector3 c[4] = {{0, height, 0}, {size, height, 0}, {size, height, -size}, {0, height, -size}};
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(area.AddEditEdge(c[i], c[(i + 1) % 4], false));
}

}  // namespace

TEST_F(CollisionTest, OutlineEdgesShareVerticesAndMarkTwoSidedStarts) {
    Area area(0, 0, 0);
    DrawSquare(area, 1, 2);
    EXPECT_EQ(area.vertices.Count(), 4);
    const int16_t expected[] = {0, 1, 1, 2, 2, 3, 3, 0};
    ASSERT_EQ(area.edges.Count(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(area.edges[i], expected[i]);
    ASSERT_TRUE(area.AddEditEdge({1, 2, 0}, {5, 2, 5}, true));
    EXPECT_EQ(area.edges[8], -1);
    EXPECT_EQ(area.edges[9], 4);
}

TEST_F(CollisionTest, OutlineVerticesBeyondSixteenBitsAreRefused) {
    Area area(0, 0, 0);
    for (int i = 0; i < 32767; ++i) AddVertex(area, float(i), 0, 0);
    ASSERT_TRUE(area.AddEditEdge({1, 0, 0}, {-1, 0, 0}, false));  // the new vertex is 32767
    EXPECT_EQ(area.edges[1], 32767);
    EXPECT_FALSE(area.AddEditEdge({2, 0, 0}, {-2, 0, 0}, false));  // would be 32768
    EXPECT_FALSE(area.AddEditEdge({-3, 0, 0}, {3, 0, 0}, true));
    EXPECT_EQ(area.vertices.Count(), 32768);
    EXPECT_EQ(area.edges.Count(), 2);
}

TEST_F(CollisionTest, PreviewCommitAndSubdivide) {
    Area area(0, 0, 0);
    DrawSquare(area, 100, 0);
    area.BuildPreview();
    ASSERT_EQ(area.triangles.Count(), 2);
    for (const AreaTriangle& t : area.triangles) {
        EXPECT_EQ(t.zone, -1);
        const Vector3 &a = area.vertices[t.v[0]], &b = area.vertices[t.v[1]], &c = area.vertices[t.v[2]];
        EXPECT_GT(Cross(b - a, c - b).y, 0);
    }
    area.BuildPreview();  // rebuilt, not added to
    EXPECT_EQ(area.triangles.Count(), 2);
    area.CommitPreview();
    EXPECT_EQ(area.realTriangleCount, 2);
    EXPECT_EQ(area.edges.Count(), 0);
    area.BuildPreview();  // no outline: the committed triangles stay
    EXPECT_EQ(area.triangles.Count(), 2);

    // The subdivide command on a drawn square: subdivide, then commit.
    Area drawn(0, 0, 0);
    DrawSquare(drawn, 100, 0);
    drawn.BuildPreview();
    drawn.Subdivide(100);
    drawn.CommitPreview();
    EXPECT_GT(drawn.realTriangleCount, 2);
    EXPECT_EQ(drawn.realTriangleCount, drawn.triangles.Count());
    for (const AreaTriangle& t : drawn.triangles) EXPECT_EQ(t.zone, -1);  // halves keep the zone
}

TEST_F(CollisionTest, DropLooseVerticesRenumbers) {
    Area area(0, 0, 0);
    for (int i = 0; i < 7; ++i) AddVertex(area, float(i), 0, 0);
    // Vertices 1 and 4 are loose.
    area.edges.Append(-3);
    area.edges.Append(5);
    area.edges.Append(0);
    area.edges.Append(6);
    AddTriangle(area, 2, 3, 6);
    area.DropLooseVertices();
    ASSERT_EQ(area.vertices.Count(), 5);
    const float xs[] = {0, 2, 3, 5, 6};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(area.vertices[i].x, xs[i]);
    const int16_t edges[] = {-2, 3, 0, 4};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(area.edges[i], edges[i]);
    EXPECT_EQ(area.triangles[0].v[0], 1);
    EXPECT_EQ(area.triangles[0].v[1], 2);
    EXPECT_EQ(area.triangles[0].v[2], 4);
}

TEST_F(CollisionTest, TwoSidedEdgesNeverStartAtVertexZero) {
    // The first edge of an empty outline: its end becomes vertex 0 so that the start can carry the mark.
    Area area(0, 0, 0);
    ASSERT_TRUE(area.AddEditEdge({0, 0, 0}, {4, 0, 0}, true));
    ASSERT_EQ(area.vertices.Count(), 2);
    EXPECT_EQ(area.vertices[0].x, 4);
    EXPECT_EQ(area.vertices[1].x, 0);
    EXPECT_EQ(area.edges[0], -1);
    EXPECT_EQ(area.edges[1], 0);
    // From an existing vertex 0: the edge starts at a copy of it.
    ASSERT_TRUE(area.AddEditEdge({4, 0, 0}, {4, 0, -4}, true));
    ASSERT_EQ(area.vertices.Count(), 4);
    EXPECT_EQ(area.vertices[2].x, 4);
    EXPECT_EQ(area.edges[2], -2);
    EXPECT_EQ(area.edges[3], 3);
    // One-sided edges still share vertex 0.
    ASSERT_TRUE(area.AddEditEdge({4, 0, 0}, {0, 0, 0}, false));
    EXPECT_EQ(area.edges[4], 0);
    EXPECT_EQ(area.edges[5], 1);
    EXPECT_EQ(area.vertices.Count(), 4);

    // A square drawn two-sided from the start still triangulates, over the outline's vertices.
    Area square(0, 0, 0);
    const Vector3 c[4] = {{0, 0, 0}, {8, 0, 0}, {8, 0, -8}, {0, 0, -8}};
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(square.AddEditEdge(c[i], c[(i + 1) % 4], true));
    square.BuildPreview();
    ASSERT_GE(square.triangles.Count(), 2);
    for (const AreaTriangle& t : square.triangles)
        for (int32_t v : t.v) EXPECT_TRUE(v >= 0 && v < square.vertices.Count());

    // Dropping a loose vertex 0 would make the two-sided edge from vertex 1 one-sided: it stays.
    Area loose(0, 0, 0);
    for (int i = 0; i < 3; ++i) AddVertex(loose, float(i), 0, 0);
    loose.edges.Append(-1);
    loose.edges.Append(2);
    loose.DropLooseVertices();
    EXPECT_EQ(loose.vertices.Count(), 3);
    EXPECT_EQ(loose.edges[0], -1);
    loose.edges[0] = 1;  // one-sided: vertex 0 goes
    loose.DropLooseVertices();
    EXPECT_EQ(loose.vertices.Count(), 2);
    EXPECT_EQ(loose.edges[0], 0);
    EXPECT_EQ(loose.edges[1], 1);
}
