#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/Utf8.h"
#include "foundation/Angles.h"
#include "foundation/AppState.h"
#include "foundation/FoundationHooks.h"

namespace {

void ExpectNear(const Vector3& v, float x, float y, float z, float eps = 1e-4f) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

std::vector<uint16_t> Decode(const std::string& bytes, int maxCount, int* written) {
    std::vector<uint16_t> out(bytes.size() + 2, 0xBEEF);
    *written = Utf8ToUtf16(bytes.c_str(), out.data(), maxCount);
    out.resize(static_cast<size_t>(*written) + 1);
    return out;
}

}  // namespace

TEST(Angles, RotationsAndCircles) {
    ExpectNear(RotateAroundY({10, 5, 0}, 90, {0, 0, 0}), 0, 5, 10);
    ExpectNear(RotateAroundY({3, -1, 2}, 180, {1, 7, 1}), -1, -1, 0);
    float x, z;
    RotatePointXZ(2, 0, -90, 1, 0, &x, &z);
    EXPECT_NEAR(x, 1, 1e-5f);
    EXPECT_NEAR(z, -1, 1e-5f);
    ExpectNear(PointOnCircleXZ({1, 2, 3}, 90, 2), 1, 2, 5);
    ExpectNear(PointAtAngleXZ({1, 2, 3}, 180, 2), -1, 2, 3);
}

TEST(Angles, Headings) {
    struct Case {
        Vector3 direction;
        float heading;
    };
    const Case cases[] = {
        {{1, 0, 0}, 0}, {{0, 0, 1}, 90}, {{0, 0, -1}, -90}, {{-1, 0, 0}, -180}, {{-0.001f, 0, 1}, -269.94f},
        {{1, 7, 1}, 45}};
    for (const Case& c : cases)
        EXPECT_NEAR(HeadingDeg(c.direction), c.heading, 0.01f) << c.direction.x << "," << c.direction.z;
    EXPECT_NEAR(HeadingBetween({1, 0, 1}, {1, 3, 4}), 90, 1e-4f);
    // A heading turned by RotateAroundY moves by the same angle.
    Vector3 turned = RotateAroundY({1, 0, 0}, 30, {0, 0, 0});
    EXPECT_NEAR(HeadingDeg(turned), 30, 1e-3f);
}

TEST(Angles, AngleDifference) {
    struct Case {
        float a, b, expected;
    };
    const Case cases[] = {{350, 10, 20}, {10, 350, -20}, {0, 180, -180}, {180, 0, 180},
                          {-270, 90, 0}, {30, 75, 45},   {720, 10, 10},  {-170, 170, -20}};
    for (const Case& c : cases) EXPECT_NEAR(AngleDifference(c.a, c.b), c.expected, 1e-4f) << c.a << " " << c.b;
}

// The shortcut for angles within a turn gives std::fmod's result bit for bit, at the edges and beyond them.
TEST(Angles, FmodDegreesIsTheRemainderBitForBit) {
    const float cases[] = {0.0f,
                           -0.0f,
                           1e-30f,
                           -1e-30f,
                           123.456f,
                           -123.456f,
                           std::nextafter(360.0f, 0.0f),
                           std::nextafter(-360.0f, 0.0f),
                           360.0f,
                           -360.0f,
                           std::nextafter(360.0f, 1000.0f),
                           719.75f,
                           -1000.5f,
                           1e9f,
                           INFINITY,
                           -INFINITY,
                           NAN};
    for (float x : cases) {
        const float expected = std::fmod(x, 360.0f), got = FmodDegrees(x);
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(got)) << x;
        } else {
            EXPECT_EQ(std::signbit(got), std::signbit(expected)) << x;
            EXPECT_EQ(got, expected) << x;
        }
    }
}

TEST(Angles, AngleBetweenUsesLengths) {
    struct Case {
        Vector3 a, b;
        float radians;
    };
    const Case cases[] = {
        {{2, 0, 0}, {0, 0, 3}, 1.5707964f},
        {{1, 1, 0}, {5, 0, 0}, 0.7853982f},
        {{3, 0, 0}, {7, 0, 0}, 0},  // parallel: rounding must not push the cosine past 1
        {{0.1f, 0.2f, 0.3f}, {-0.3f, -0.6f, -0.9f}, 3.1415927f},
        {{0, 0, 0}, {1, 0, 0}, 0},  // zero vector: no angle, still a number
    };
    for (const Case& c : cases) {
        float r = AngleBetween(c.a, c.b);
        EXPECT_FALSE(std::isnan(r));
        EXPECT_NEAR(r, c.radians, 1e-3f);
    }
}

TEST(Angles, Interpolation) {
    ExpectNear(LerpXZ({0, 1, 0}, {10, 7, 10}, 0.5f), 5, 7, 5);
    ExpectNear(LerpClamped({1, 2, 3}, {5, 6, 7}, 1.5f), 5, 6, 7);
    ExpectNear(LerpClamped({1, 2, 3}, {5, 6, 7}, -1), 1, 2, 3);
    ExpectNear(LerpClamped({1, 2, 3}, {5, 6, 7}, 0.25f), 2, 3, 4);

    struct Case {
        Vector3 a, b;
        float t;
        Vector3 expected;
    };
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {{1, 0, 0}, {-1, 0, 0}, 0.5f, {-1, 0, 0}},  // opposite: jumps at 0.5
        {{1, 0, 0}, {-1, 0, 0}, 0.4f, {1, 0, 0}},
        {{3, 0, 0}, {0, 0, 5}, 0.5f, {h, 0, h}},  // normalised before and after
        {{0, 0, 0}, {0, 0, 5}, 0.5f, {0, 0, 5}},  // zero a: b unchanged
        {{0, 4, 0}, {0, 0, 0}, 0.5f, {0, 4, 0}},  // zero b: a unchanged
        {{2, 0, 0}, {0, 3, 0}, 2.0f, {0, 1, 0}},  // t clamped
    };
    for (const Case& c : cases) {
        Vector3 r = LerpDirection(c.a, c.b, c.t);
        ExpectNear(r, c.expected.x, c.expected.y, c.expected.z);
    }
}

TEST(Angles, BoxCornersAndBounds) {
    Vector3 mn{0, 0, 0}, mx{1, 2, 3};
    Vector3 corners[8];
    EXPECT_EQ(BoxCornersTransformed(&mn, &mx, nullptr, corners, false), corners);
    const Vector3 expected[8] = {{0, 0, 0}, {0, 0, 3}, {1, 0, 3}, {1, 0, 0},
                                 {0, 2, 0}, {0, 2, 3}, {1, 2, 3}, {1, 2, 0}};
    for (int i = 0; i < 8; ++i) ExpectNear(corners[i], expected[i].x, expected[i].y, expected[i].z, 0);

    // Turn 90 degrees about y (x goes to -z, z to x) and move by (10, 20, 30).
    Matrix4x3 m;
    m.m[0][2] = 1;
    m.m[1][1] = 1;
    m.m[2][0] = -1;
    m.t = {10, 20, 30};
    BoxCornersTransformed(&mn, &mx, &m, corners, true);
    ExpectNear(corners[2], 13, 20, 29);
    TransformBounds(&mn, &mx, &m);
    ExpectNear(mn, 10, 20, 29);
    ExpectNear(mx, 13, 22, 30);

    Vector3 lo{0, 0, 0}, hi{0, 0, 0};
    const Vector3 points[] = {{1, -2, 3}, {-4, 5, 0}, {0, 0, -6}};
    for (const Vector3& p : points) ExpandBounds(&p, &lo, &hi);
    ExpectNear(lo, -4, -2, -6, 0);
    ExpectNear(hi, 1, 5, 3, 0);
}

// Both corner orders under a matrix that turns, scales and moves: each corner is bit for bit the point
// TransformPoint gives, at the place its order says.
TEST(Angles, TransformedCornersAreThePointTransformsInTheirOrder) {
    const Vector3 mn{-0.3f, 1.7f, -2.9f}, mx{4.1f, 3.3f, 0.7f};
    Matrix4x3 m;
    const float a = 0.61f, c = std::cos(a), s = std::sin(a);
    m.m[0][0] = 1.3f * c;
    m.m[0][2] = 1.3f * s;
    m.m[1][1] = 0.7f;
    m.m[1][0] = 0.2f;
    m.m[2][0] = -s;
    m.m[2][2] = c;
    m.t = {10.1f, -20.3f, 30.7f};
    // 1 where the corner takes the maximum on x, y, z.
    const int segmentOrder[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1},
                                    {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
    const int boxOrder[8][3] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}};
    Vector3 segment[8], box[8];
    TransformBoxCorners(mn, mx, m, segment);
    BoxCornersTransformed(&mn, &mx, &m, box, true);
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        for (const auto& [corners, sides] : {std::pair{segment, segmentOrder[k]}, std::pair{box, boxOrder[k]}}) {
            Vector3 p{sides[0] ? mx.x : mn.x, sides[1] ? mx.y : mn.y, sides[2] ? mx.z : mn.z};
            Matrix4x3::TransformPoint(m, p);
            EXPECT_EQ(corners[k].x, p.x);
            EXPECT_EQ(corners[k].y, p.y);
            EXPECT_EQ(corners[k].z, p.z);
        }
    }
}

TEST(Angles, SegmentTests) {
    const Vector3 mn{0, 0, 0}, mx{2, 2, 2};
    struct Case {
        Vector3 p0, p1;
        bool hits;
    };
    const Case cases[] = {
        {{-1, 1, 1}, {3, 1, 1}, true},                    // in through one side face, out through the other
        {{1, 3, 1}, {1, -1, 1}, true},                    // through top and bottom
        {{0.5f, 0.5f, 0.3f}, {0.6f, 1.5f, 0.3f}, false},  // wholly inside, crosses no section
        {{-1, 1, 1}, {-0.5f, 1, 1}, false},               // stops short
        {{-1, 3, 1}, {3, 3, 1}, false},                   // passes above
    };
    for (const Case& c : cases) EXPECT_EQ(SegmentHitsBox(c.p0, c.p1, mn, mx), c.hits) << c.p0.x << "," << c.p0.y;

    // The segment-test corner order: x y z, X y z, X y Z, x y Z, then the same at Y.
    const Vector3 corners[8] = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}, {0, 2, 0}, {2, 2, 0}, {2, 2, 2}, {0, 2, 2}};
    EXPECT_TRUE(SegmentHitsCorners({-1, 1, 1}, {3, 1, 1}, corners));
    Vector3 hit{9, 9, 9};
    float distance = 100;
    EXPECT_GE(NearestBoxHit({-1, 1, 1}, {3, 1.2f, 1}, corners, &hit, &distance), 1);
    ExpectNear(hit, 0, 1.05f, 1);
    EXPECT_NEAR(distance, std::sqrt(1 + 0.05f * 0.05f), 1e-4f);
    hit = {9, 9, 9};
    distance = 0.5f;  // nothing nearer than this
    EXPECT_EQ(NearestBoxHit({-1, 1, 1}, {3, 1.2f, 1}, corners, &hit, &distance), 0);
    EXPECT_EQ(distance, 0.5f);
    EXPECT_EQ(hit.x, 9);

    // A quad in the y = 0 plane; the second triangle (a, c, d) covers the far corner.
    const Vector3 a{0, 0, 0}, b{1, 0, 0}, c{1, 0, 1}, d{0, 0, 1};
    const Vector3 up{0.2f, 1, 0.8f}, down{0.2f, -1, 0.8f};
    EXPECT_TRUE(SegmentHitsQuad(&up, &down, &a, &b, &c, &d, &hit));
    ExpectNear(hit, 0.2f, 0, 0.8f);
    const Vector3 outsideUp{1.5f, 1, 0.5f}, outsideDown{1.5f, -1, 0.5f};
    EXPECT_FALSE(SegmentHitsQuad(&outsideUp, &outsideDown, &a, &b, &c, &d, &hit));
}

TEST(Angles, IsTranslucent) {
    EXPECT_FALSE(IsTranslucent(0xFF123456));
    EXPECT_FALSE(IsTranslucent(0x00123456));
    EXPECT_TRUE(IsTranslucent(0x80123456));
    EXPECT_TRUE(IsTranslucent(0x01FFFFFF));
}

TEST(Angles, CheckPositionNameAlwaysDefinesThePosition) {
    // Without a resolver no name is known: "not found", never the origin as if it were found.
    Vector3 out{7, 7, 7};
    EXPECT_NE(CheckPositionName("anything", &out, 0, 1), 0);
    ExpectNear(out, 0, 0, 0, 0);

    foundationHooks.resolvePositionName = [](const char* name, Vector3* p, int, int) {
        if (std::string(name) != "gate") {
            p->Set(99, 99, 99);  // a lookup that fails halfway must not leak its scratch value
            return 1;
        }
        p->Set(1, 2, 3);
        return 0;
    };
    out = {7, 7, 7};
    EXPECT_EQ(CheckPositionName("gate", &out, 0, 1), 0);
    ExpectNear(out, 1, 2, 3, 0);
    out = {7, 7, 7};
    EXPECT_NE(CheckPositionName("nowhere", &out, 0, 1), 0);
    ExpectNear(out, 0, 0, 0, 0);
    foundationHooks.resolvePositionName = nullptr;
}

TEST(Utf8, Decoding) {
    struct Case {
        std::string bytes;
        int maxCount;
        std::vector<uint16_t> expected;  // including the final 0
    };
    const Case cases[] = {
        {"\x41\xC3\xA9\xE2\x82\xAC", -1, {0x41, 0xE9, 0x20AC, 0}},
        {"\xE2\x82\x78", -1, {0x78, 0}},        // broken: resumes at the byte that broke it
        {"\xF0\x9F\x98\x80", -1, {0xF600, 0}},  // beyond 16 bits: the low 16 bits
        {"\x41\xC3\xA9", 0, {0}},
        {"\x41\xC3\xA9\x42", 2, {0x41, 0xE9, 0}},
        {"\xBF", -1, {0x3F, 0}},                    // lone continuation byte
        {"\xC3", -1, {0}},                          // cut off by the end
        {"\xF8\x88\x80\x80\x80", -1, {0x0000, 0}},  // five bytes accepted
        {"", -1, {0}},
    };
    for (const Case& c : cases) {
        int written = -1;
        std::vector<uint16_t> out = Decode(c.bytes, c.maxCount, &written);
        EXPECT_EQ(out, c.expected) << "case of " << c.bytes.size() << " bytes";
        EXPECT_EQ(written, static_cast<int>(c.expected.size()) - 1);
    }
}

TEST(Utf8, SequenceLength) {
    struct Case {
        const char* text;
        int length;
    };
    const Case cases[] = {{"\xC3\xA9", 2}, {"\xE2\x82\x78", 2},     {"\x41", 1},    {"", 0},
                          {nullptr, 0},    {"\xF0\x9F\x98\x80", 4}, {"\xBF\x80", 1}};
    for (const Case& c : cases) EXPECT_EQ(Utf8SequenceLength(c.text), c.length);
}
