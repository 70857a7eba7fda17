/*
 * Checks two low-level helpers: the test of a segment against a triangle, and the path buffer that
 * is allocated as one block. The segment cases tell apart three outcomes: a hit, a crossing of the
 * plane outside the triangle, and no crossing, where the result point stays untouched.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "collision/PathBuffer.h"
#include "foundation/Geometry.h"

// The result point is written as soon as the segment crosses the triangle's plane, even if the
// crossing lies outside. At x = z = 0.8 the sum 1.6 exceeds 1, so the function returns false but
// still writes the point. Callers must go by the return value.
TEST(IntersectSegmentTriangle, CrossingsAndWindings) {
    const Vector3 a{0, 0, 0}, b{0, 0, 1}, c{1, 0, 0};
    struct Case {
        Vector3 p0, p1;
        bool hits;
        bool writesHit;
        Vector3 hit;
    };
    const Case cases[] = {
        {{0.2f, 1, 0.2f}, {0.2f, -1, 0.2f}, true, true, {0.2f, 0, 0.2f}},
        {{0.2f, -1, 0.2f}, {0.2f, 3, 0.2f}, true, true, {0.2f, 0, 0.2f}},   // from below
        {{0.8f, 1, 0.8f}, {0.8f, -1, 0.8f}, false, true, {0.8f, 0, 0.8f}},  // outside: point still written
        {{0.2f, 0, 0.2f}, {0.5f, 0, 0.1f}, false, false, {}},               // in the plane
        {{0.2f, 2, 0.2f}, {0.2f, 1, 0.2f}, false, false, {}},               // above, not crossing
        {{0, 1, 0.5f}, {0, -1, 0.5f}, true, true, {0, 0, 0.5f}},            // on an edge
    };
    // Swapping b and c flips the normal; the results must be the same from both sides.
    const Vector3* windings[2][3] = {{&a, &b, &c}, {&a, &c, &b}};
    for (const auto& w : windings) {
        for (const Case& k : cases) {
            // The value 9, 9, 9 marks the point as untouched.
            Vector3 hit{9, 9, 9};
            EXPECT_EQ(IntersectSegmentTriangle(&hit, w[0], w[1], w[2], &k.p0, &k.p1, 1e-6f), k.hits)
                << k.p0.x << "," << k.p0.y << "," << k.p0.z;
            Vector3 expected = k.writesHit ? k.hit : Vector3{9, 9, 9};
            EXPECT_NEAR(hit.x, expected.x, 1e-6f);
            EXPECT_NEAR(hit.y, expected.y, 1e-6f);
            EXPECT_NEAR(hit.z, expected.z, 1e-6f);
        }
    }
}

TEST(IntersectSegmentTriangle, EndsOnThePlaneAndTolerance) {
    // The triangle's normal points up (+y) with this winding.
    const Vector3 a{0, 0, 0}, b{0, 0, 1}, c{1, 0, 0};
    Vector3 hit;
    const Vector3 above{0.2f, 1, 0.2f}, onPlane{0.2f, 0, 0.2f}, below{0.2f, -1, 0.2f};
    // An end exactly on the plane does not count, but a start on it does. A downward path split at
    // the plane is thus hit once, by its second half, and not twice.
    EXPECT_FALSE(IntersectSegmentTriangle(&hit, &a, &b, &c, &above, &onPlane, 1e-6f));  // stops at +0
    EXPECT_TRUE(IntersectSegmentTriangle(&hit, &a, &b, &c, &onPlane, &below, 1e-6f));   // starts at +0

    // Just outside the edge from c to a (z < 0): counted only with a tolerance that reaches it.
    const Vector3 p0{0.3f, 1, -0.001f}, p1{0.3f, -1, -0.001f};
    EXPECT_FALSE(IntersectSegmentTriangle(&hit, &a, &b, &c, &p0, &p1, 1e-6f));
    EXPECT_TRUE(IntersectSegmentTriangle(&hit, &a, &b, &c, &p0, &p1, 0.01f));

    // A degenerate triangle meets nothing.
    const Vector3 d{2, 0, 0};
    // The three corners lie on the x axis, so the triangle has no area and no normal.
    EXPECT_FALSE(IntersectSegmentTriangle(&hit, &a, &c, &d, &above, &below, 1e-6f));
}

TEST(PathBuffer, OneBlockWithAtLeastTwoPoints) {
    struct Case {
        int requested, capacity;
    };
    const Case cases[] = {{0, 2}, {-5, 2}, {2, 2}, {1024, 1024}};
    for (const Case& c : cases) {
        PathBuffer* buffer = NewPathBuffer(c.requested);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->len, 0);
        EXPECT_EQ(buffer->capacity, c.capacity);
        // The points start directly behind the header in the same allocation, so they have no
        // separate lifetime and FreePathBuffer is the only release needed.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer->points), reinterpret_cast<uintptr_t>(buffer + 1));
        // Touches each element up to the reported capacity, so a block that is too small shows up
        // under a memory checker.
        for (int i = 0; i < buffer->capacity; ++i) {
            EXPECT_EQ(buffer->points[i].pTri, nullptr);
            buffer->points[i] = {float(i), 0, -float(i), nullptr};
        }
        EXPECT_EQ(buffer->points[buffer->capacity - 1].x, float(buffer->capacity - 1));
        FreePathBuffer(buffer);
    }
}
