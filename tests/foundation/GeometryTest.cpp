/*
 * Checks the geometry helpers against shapes whose answers can be worked out by hand: polygons,
 * cylinders, an oriented box, handles and texture rectangles. Axis-aligned cylinder rays are
 * compared with exact parameters, while for oblique rays each reported parameter is turned back
 * into a point, which ExpectOnSurface tests through Local. The box test builds its corners and its
 * probe points from the same axes, so one table of local coordinates serves both the straight and
 * the turned box.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/Geometry.h"
#include "foundation/PtrArray.h"

namespace {

struct Point2 {
    float x, y;
};

// The polygon is given the addresses of the vector's elements, so the vector must outlive its use
// and must not be resized meanwhile.
void Fill(PtrArray& polygon, std::vector<Point2>& points) {
    polygon.Free();
    for (Point2& p : points) polygon.Append(&p);
}

// Where p lies on the cylinder's surface, in its own frame: radial distance and height along the axis.
void Local(const Cylinder& c, const Vector3& p, float* radial, float* height) {
    // The projection gives a true height only for an axis of unit length. Height is signed and
    // measured from the centre, so the caps lie at plus and minus half the length.
    Vector3 d = p - c.centre;
    *height = Dot(d, c.axis);
    *radial = (d - c.axis * *height).Length();
}

// A point passes on a cap or on the wall, and a rim point satisfies both. For the unit cylinder a
// cap point has height 1 or -1 and radial distance up to 1; a wall point has radial distance 1 and
// height between -1 and 1.
void ExpectOnSurface(const Cylinder& c, const Vector3& p) {
    float radial, height;
    Local(c, p, &radial, &height);
    const float eps = 1e-4f;
    bool onCap = std::fabs(std::fabs(height) - c.length / 2) < eps && radial <= c.radius + eps;
    bool onWall = std::fabs(radial - c.radius) < eps && std::fabs(height) <= c.length / 2 + eps;
    EXPECT_TRUE(onCap || onWall) << "radial " << radial << " height " << height;
}

Cylinder UnitCylinder() {
    Cylinder c;
    c.centre = {0, 0, 0};
    c.axis = {0, 0, 1};
    c.length = 2;
    c.radius = 1;
    return c;
}

}  // namespace

TEST(PointInPolygon2D, SquareAndConcave) {
    std::vector<Point2> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    PtrArray polygon;
    Fill(polygon, square);
    struct Case {
        float x, y;
        bool inside;
    };
    // Points on the bottom and top edges count as inside. The last point lies on the line of the
    // top edge but past its end, so it is outside.
    const Case squareCases[] = {{0.5f, 0.5f, true},   {1.5f, 0.5f, false},  {0.5f, 0, true},  {0.5f, 1, true},
                                {-0.1f, 0.5f, false}, {0.5f, 1.01f, false}, {1.01f, 1, false}};
    for (const Case& c : squareCases) EXPECT_EQ(PointInPolygon2D(c.x, c.y, polygon), c.inside) << c.x << "," << c.y;

    // An L shape: the notch at the top right is outside.
    std::vector<Point2> ell = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    Fill(polygon, ell);
    const Case ellCases[] = {{0.5f, 1.5f, true}, {1.5f, 0.5f, true}, {1.5f, 1.5f, false}, {3, 0.5f, false}};
    for (const Case& c : ellCases) EXPECT_EQ(PointInPolygon2D(c.x, c.y, polygon), c.inside) << c.x << "," << c.y;

    // Two corners enclose no area, so even the midpoint of the segment between them is outside.
    std::vector<Point2> two = {{0, 0}, {1, 1}};
    Fill(polygon, two);
    EXPECT_FALSE(PointInPolygon2D(0.5f, 0.5f, polygon));
}

TEST(RayHitsCylinder, AxisAndPerpendicularRays) {
    Cylinder c = UnitCylinder();
    float t[2] = {};
    ASSERT_EQ(RayHitsCylinder({0, 0, -5}, {0, 0, 1}, c, t), 2);
    // The parameters are not sorted: here the far cap comes first (-5 + 6 = 1), then the near one
    // (-5 + 4 = -1), whereas the perpendicular rays below give the near hit first.
    EXPECT_FLOAT_EQ(t[0], 6);
    EXPECT_FLOAT_EQ(t[1], 4);
    // Any length of direction: the parameters are scaled back to it.
    ASSERT_EQ(RayHitsCylinder({0, 0, -5}, {0, 0, 2}, c, t), 2);
    EXPECT_FLOAT_EQ(t[0], 3);
    EXPECT_FLOAT_EQ(t[1], 2);
    EXPECT_EQ(RayHitsCylinder({3, 0, -5}, {0, 0, 1}, c, t), 0);

    ASSERT_EQ(RayHitsCylinder({-5, 0, 0}, {1, 0, 0}, c, t), 2);
    EXPECT_NEAR(t[0], 4, 1e-5f);
    EXPECT_NEAR(t[1], 6, 1e-5f);
    // With a direction of length 4, the wall at x = -1 is 4 / 4 = 1 away and the one at x = 1 is 6
    // / 4 = 1.5.
    ASSERT_EQ(RayHitsCylinder({-5, 0, 0.5f}, {4, 0, 0}, c, t), 2);
    EXPECT_NEAR(t[0], 1, 1e-5f);
    EXPECT_NEAR(t[1], 1.5f, 1e-5f);
    EXPECT_EQ(RayHitsCylinder({-5, 1.5f, 0}, {1, 0, 0}, c, t), 0);  // beside
    EXPECT_EQ(RayHitsCylinder({-5, 0, 1.5f}, {1, 0, 0}, c, t), 0);  // beyond the end disks
    // The ray touches the wall at x = 0 only, and the double contact is reported once.
    ASSERT_EQ(RayHitsCylinder({-5, 1, 0}, {1, 0, 0}, c, t), 1);     // grazing the wall
    EXPECT_NEAR(t[0], 5, 1e-5f);
}

TEST(RayHitsCylinder, ObliqueRaysLandOnTheSurface) {
    Cylinder tilted;
    tilted.centre = {1, 2, -1};
    tilted.axis = {1, 1, 0};
    tilted.axis.Normalize();
    tilted.length = 4;
    tilted.radius = 0.5f;
    Cylinder upright = UnitCylinder();
    upright.axis = {0, 1, 0};
    struct Case {
        Cylinder cyl;
        Vector3 origin, direction;
        int expected;
    };
    // In the first case x reaches -1 at t = 2, where z = -0.6 is still on the wall; z reaches 1 at
    // t = 10/3, where x = 1/3 is within the cap. The last case starts inside, so one of its
    // parameters is negative: the ray is treated as a whole line.
    const Case cases[] = {
        {UnitCylinder(), {-3, 0, -3}, {1, 0, 1.2f}, 2},        // in through the wall, out through a cap
        {UnitCylinder(), {0.2f, 0.1f, -3}, {0.01f, 0, 1}, 2},  // through both caps
        {UnitCylinder(), {-3, 0, -1}, {1, 0, 0.3f}, 2},        // wall to wall
        {UnitCylinder(), {-3, 5, 0}, {1, 0, 0.1f}, 0},         // passes by
        {upright, {-3, 0.5f, 0.2f}, {2, -0.1f, 0}, 2},
        {tilted, {-2, 3, -1}, {3, -1, 0.2f}, 2},
        {tilted, {1, 2, -1}, {0.3f, -0.2f, 1}, 2},  // from the centre outwards, both directions
    };
    for (const Case& c : cases) {
        float t[2] = {};
        int n = RayHitsCylinder(c.origin, c.direction, c.cyl, t);
        ASSERT_EQ(n, c.expected);
        for (int i = 0; i < n; ++i) ExpectOnSurface(c.cyl, c.origin + c.direction * t[i]);
        // Without this, the same surface point reported twice would pass as two hits.
        if (n == 2) {
            EXPECT_GT(std::fabs(t[0] - t[1]), 1e-3f);
        }
    }
}

TEST(RayHitsCylinder, ZeroDirectionMeetsNothing) {
    float t[2] = {-1, -1};
    EXPECT_EQ(RayHitsCylinder({0, 0, 0}, {0, 0, 0}, UnitCylinder(), t), 0);
    // A direction this short is treated as zero, although dividing by it would put the wall at t =
    // 4e8.
    EXPECT_EQ(RayHitsCylinder({-5, 0, 0}, {1e-8f, 0, 0}, UnitCylinder(), t), 0);
}

TEST(SegmentHitsCylinder, NearestHitWithinDistance) {
    Cylinder c = UnitCylinder();
    Vector3 hit{9, 9, 9};
    // The distance goes in as the farthest hit accepted and comes out as the distance from the
    // start to the hit.
    float distance = 100;
    EXPECT_EQ(SegmentHitsCylinder({-5, 0, 0}, {5, 0, 0}, c, hit, distance), 2);
    EXPECT_NEAR(distance, 4, 1e-5f);
    EXPECT_NEAR(hit.x, -1, 1e-5f);

    distance = 100;  // from inside: the exit point
    // The line meets the wall at y = -1 and y = 1, and only the second lies ahead. The result is
    // still 2, so it is no count of the hits on the segment.
    EXPECT_EQ(SegmentHitsCylinder({0, 0, 0}, {0, 4, 0}, c, hit, distance), 2);
    EXPECT_NEAR(hit.y, 1, 1e-5f);
    EXPECT_NEAR(distance, 1, 1e-5f);

    distance = 100;  // ends before reaching the cylinder
    hit = {9, 9, 9};
    // The segment stops at x = -2, one unit short of the wall. A miss leaves both the hit and the
    // distance untouched.
    EXPECT_EQ(SegmentHitsCylinder({-5, 0, 0}, {-2, 0, 0}, c, hit, distance), 0);
    EXPECT_EQ(distance, 100);
    EXPECT_EQ(hit.x, 9);

    distance = 3;  // the hit lies farther than the distance allowed
    EXPECT_EQ(SegmentHitsCylinder({-5, 0, 0}, {5, 0, 0}, c, hit, distance), 0);
    EXPECT_EQ(distance, 3);

    distance = 100;  // pointing away
    EXPECT_EQ(SegmentHitsCylinder({-5, 0, 0}, {-9, 0, 0}, c, hit, distance), 0);
    // Equal end points give a direction of zero, which meets nothing.
    EXPECT_EQ(SegmentHitsCylinder({2, 2, 2}, {2, 2, 2}, c, hit, distance), 0);
}

TEST(OrientedBox, FromCornersAndContains) {
    // A 2 x 4 x 6 box, upright and turned 30 degrees about y, moved; corner 1 joins the edges to
    // 0, 5 and 2, corners 0 and 6 are opposite.
    for (float angle : {0.0f, 0.5235988f}) {
        const Vector3 axisX{std::cos(angle), 0, -std::sin(angle)};
        const Vector3 axisY{0, 1, 0};
        const Vector3 axisZ{std::sin(angle), 0, std::cos(angle)};
        const Vector3 centre{10, 5, -3};
        auto at = [&](float a, float b, float c) { return centre + axisX * a + axisY * b + axisZ * c; };
        Vector3 corners[8];
        // From corner 1, corner 0 is one step along x, corner 5 along y and corner 2 along z,
        // which fixes the order of the half extents. The edges of 2, 4 and 6 give 1, 2 and 3.
        corners[1] = at(-1, -2, -3);
        corners[0] = at(1, -2, -3);
        corners[5] = at(-1, 2, -3);
        corners[2] = at(-1, -2, 3);
        corners[6] = at(-1, 2, 3);
        corners[3] = at(1, -2, 3);
        corners[4] = at(1, 2, -3);
        corners[7] = at(1, 2, 3);
        OrientedBox box;
        box.FromCorners(corners);
        EXPECT_NEAR(box.centre.x, 10, 1e-5f);
        EXPECT_NEAR(box.centre.y, 5, 1e-5f);
        EXPECT_NEAR(box.centre.z, -3, 1e-5f);
        EXPECT_NEAR(box.halfExtents[0], 1, 1e-5f);
        EXPECT_NEAR(box.halfExtents[1], 2, 1e-5f);
        EXPECT_NEAR(box.halfExtents[2], 3, 1e-5f);

        struct Case {
            Vector3 local;
            float margin;
            bool inside;
            bool exactBoundary;  // only meaningful where the turn adds no rounding
        };
        // The margin widens each half extent: x = 1.5 is just inside 1 + 0.5 but outside 1 + 0.25,
        // and z = -3.2 is inside 3 + 0.25.
        const Case cases[] = {
            {{0, 0, 0}, 0, true, false},         {{0.9f, 1.9f, 2.9f}, 0, true, false},
            {{1.5f, 0, 0}, 0.5f, true, true},    {{1.45f, 0, 0}, 0.5f, true, false},
            {{1.5f, 0, 0}, 0.25f, false, false}, {{0, -2.5f, 0}, 0.25f, false, false},
            {{0, 0, 3.2f}, 0, false, false},     {{0, 0, -3.2f}, 0.25f, true, false},
        };
        for (const Case& c : cases) {
            // Once turned, a point exactly on the boundary may round to either side.
            if (c.exactBoundary && angle != 0) continue;
            EXPECT_EQ(box.Contains(at(c.local.x, c.local.y, c.local.z), c.margin), c.inside)
                << c.local.x << "," << c.local.y << "," << c.local.z << " margin " << c.margin << " angle " << angle;
        }

        box.Clear();
        EXPECT_EQ(box.halfExtents[2], 0);
        EXPECT_EQ(box.axes[0].x, 0);
    }
}

TEST(Handles, InvalidIsMinusOne) {
    int32_t handle = 5;
    // Zero is a valid handle, so a plain truth test would not do.
    EXPECT_TRUE(IsValidHandle(handle));
    EXPECT_TRUE(IsValidHandle(0));
    MakeInvalidHandle(handle);
    EXPECT_EQ(handle, -1);
    EXPECT_FALSE(IsValidHandle(handle));
}

TEST(TexRectToQuadUV, CornersInOrder) {
    float uv[8];
    TexRectToQuadUV(uv, 0, 0, 64, 32, 128, 64, 0);
    // The corners run (left, top), (left, bottom), (right, bottom), (right, top) as u, v pairs; 64
    // / 128 and 32 / 64 both give 0.5.
    const float expected[8] = {0, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f, 0};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(uv[i], expected[i]) << i;
    TexRectToQuadUV(uv, 32, 16, 64, 48, 64, 64, 0.01f);
    // The rectangle is given by its edges, not its size, and the inset moves each edge inwards in
    // texture units: 32 / 64 + 0.01 = 0.51 and 64 / 64 - 0.01 = 0.99.
    const float inset[8] = {0.51f, 0.26f, 0.51f, 0.74f, 0.99f, 0.74f, 0.99f, 0.26f};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(uv[i], inset[i]) << i;
}
