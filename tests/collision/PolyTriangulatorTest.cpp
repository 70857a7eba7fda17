/*
 * Feeds outlines to PolyTriangulator as directed edges and checks the triangles it hands to a
 * callback. The area to the left of an edge is filled, a two-sided edge counts for both sides, and
 * holes are outlines running the other way. Triangulated brings the output into a fixed order for
 * comparison, while FaceUp and Area2 check orientation and size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "collision/PolyTriangulator.h"

namespace {

using Triangle = std::array<int, 3>;

struct Outline {
    std::vector<std::array<double, 3>> points;
    struct Edge {
        int from, to;
        bool twoSided;
    };
    std::vector<Edge> edges;
};

// The triangles as index triples, each turned so its smallest index comes first (the winding kept).
std::vector<Triangle> Triangulated(const Outline& outline) {
    // The up vector tells which side of the plane is the front, and 0.0001 is the distance within
    // which points count as one node. Both must be set before the first edge is added.
    PolyTriangulator triangulator;
    const double up[3] = {0, 1, 0};
    triangulator.Init(up, 0.0001);
    for (const auto& e : outline.edges)
        triangulator.AddEdge(outline.points[e.from].data(), e.from, outline.points[e.to].data(), e.to, e.twoSided);
    std::vector<Triangle> out;
    triangulator.Triangulate(
        [](const TriNode* p, const TriNode* q, const TriNode* w, void* user) {
            // The lambda captures nothing, so the output vector reaches it through the user
            // pointer.
            static_cast<std::vector<Triangle>*>(user)->push_back({p->index, q->index, w->index});
        },
        &out);
    // Rotating changes only the starting corner: (3, 0, 1) becomes (0, 1, 3). Sorting the corners
    // would lose the winding. The list is then sorted as well, so the order in which triangles are
    // emitted does not matter.
    for (Triangle& t : out) std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    std::sort(out.begin(), out.end());
    return out;
}

// Positive for a triangle that faces up, with twice its area as the size. For corners 0, 1, 3 of
// the unit square the edges are (1, 0) and (-1, -1) in x and z, which gives 0 * -1 - 1 * -1 = 1
// for an area of 0.5.
double FaceUp(const Outline& o, const Triangle& t) {
    const auto &a = o.points[t[0]], &b = o.points[t[1]], &c = o.points[t[2]];
    double e1x = b[0] - a[0], e1z = b[2] - a[2], e2x = c[0] - b[0], e2z = c[2] - b[2];
    return e1z * e2x - e1x * e2z;  // y of (b - a) x (c - b)
}

double Area2(const Outline& o, const Triangle& t) { return FaceUp(o, t); }

const std::vector<std::array<double, 3>> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 0, -1}, {0, 0, -1}};

}  // namespace

TEST(PolyTriangulator, SquareReversedAndTwoSided) {
    Outline square{kSquare, {{0, 1, false}, {1, 2, false}, {2, 3, false}, {3, 0, false}}};
    std::vector<Triangle> expected = {{0, 1, 3}, {1, 2, 3}};  // (3, 0, 1) and (2, 3, 1) turned
    EXPECT_EQ(Triangulated(square), expected);
    for (const Triangle& t : Triangulated(square)) EXPECT_GT(FaceUp(square, t), 0);

    // Each edge is turned round, so the inside lies on the right and nothing is filled.
    Outline reversed{kSquare, {{1, 0, false}, {2, 1, false}, {3, 2, false}, {0, 3, false}}};
    EXPECT_TRUE(Triangulated(reversed).empty());

    // The second side of the outer edge faces open space with no closed outline around it, so the
    // fill does not change.
    Outline twoSided{kSquare, {{0, 1, true}, {1, 2, false}, {2, 3, false}, {3, 0, false}}};
    EXPECT_EQ(Triangulated(twoSided), expected);

    // A two-sided inner edge splits the square into two outlines filled on both of its sides.
    Outline split{kSquare, {{0, 1, false}, {1, 2, false}, {2, 3, false}, {3, 0, false}, {1, 3, true}}};
    EXPECT_EQ(Triangulated(split).size(), 2u);

    EXPECT_TRUE(Triangulated(Outline{kSquare, {}}).empty());
}

// The outer square and the inner one run in opposite directions, which puts the ring on the left
// of both. Eight corners and one hole give 8 + 2 - 2 = 8 triangles.
TEST(PolyTriangulator, RingAroundAHole) {
    Outline ring{{{0, 0, 0}, {4, 0, 0}, {4, 0, -4}, {0, 0, -4}, {1, 0, -1}, {3, 0, -1}, {3, 0, -3}, {1, 0, -3}},
                 {{0, 1, false},
                  {1, 2, false},
                  {2, 3, false},
                  {3, 0, false},
                  {5, 4, false},
                  {6, 5, false},
                  {7, 6, false},
                  {4, 7, false}}};
    std::vector<Triangle> tris = Triangulated(ring);
    ASSERT_EQ(tris.size(), 8u);
    double covered = 0;
    for (const Triangle& t : tris) {
        EXPECT_GT(FaceUp(ring, t), 0);
        covered += Area2(ring, t) / 2;
        // Nothing inside the hole: no triangle made of hole corners only.
        EXPECT_FALSE(t[0] >= 4 && t[1] >= 4 && t[2] >= 4);
    }
    // The 4 by 4 square less the 2 by 2 hole leaves 12. Each triangle is also checked to face up,
    // so a flipped one cannot cancel out an overlap in the sum.
    EXPECT_DOUBLE_EQ(covered, 16 - 4);
}

TEST(PolyTriangulator, NodesMergeWithinEpsilonAndEdgesAreKeptOnce) {
    PolyTriangulator triangulator;
    const double up[3] = {0, 1, 0};
    triangulator.Init(up, 0.0001);
    // a2 is about 0.00007 away from a, inside the limit of 0.0001, so both become one node.
    const double a[3] = {0, 0, 0}, a2[3] = {0.00005, 0, -0.00005}, b[3] = {1, 0, 0};
    triangulator.AddEdge(a, 7, b, 8, false);
    triangulator.AddEdge(a2, 9, b, 8, false);  // the same edge again
    triangulator.AddEdge(a, 1, a2, 2, false);  // both ends in one node: ignored
    int nodes = 0, edges = 0;
    for (TriNode* n = triangulator.pNodes; n; n = n->pNext) {
        ++nodes;
        for (TriEdge* e = n->pEdges; e; e = e->pNext) ++edges;
        // The node keeps the index and position it was first given; the later indices 9, 1 and 2
        // are dropped.
        EXPECT_EQ(n->index, n->x == 0 ? 7 : 8);
    }
    EXPECT_EQ(nodes, 2);
    // An edge is listed under one of its nodes only, so the sum over the nodes counts it once.
    EXPECT_EQ(edges, 1);
    for (TriNode* n = triangulator.pNodes; n; n = n->pNext)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(n) % MemPool::kAlignment, 0u);
    // Reset empties the node list, so node pointers taken before it must not be used any more.
    triangulator.Reset();
    EXPECT_EQ(triangulator.pNodes, nullptr);
}

TEST(PolyTriangulator, ConvexPolygonsFillCompletely) {
    for (int corners : {3, 5, 8, 16, 40}) {
        Outline polygon;
        for (int i = 0; i < corners; ++i) {
            double angle = -2 * 3.14159265358979 * i / corners;  // clockwise seen from above: inside on the left
            polygon.points.push_back({10 * std::cos(angle), 0, 10 * std::sin(angle)});
            polygon.edges.push_back({i, (i + 1) % corners, false});
        }
        std::vector<Triangle> tris = Triangulated(polygon);
        // A simple polygon with n corners splits into n - 2 triangles, for example 38 for 40
        // corners. Together with the check that each one faces up, this catches missing and
        // flipped triangles.
        EXPECT_EQ(tris.size(), static_cast<size_t>(corners - 2)) << corners;
        for (const Triangle& t : tris) EXPECT_GT(FaceUp(polygon, t), 0) << corners;
    }
}
