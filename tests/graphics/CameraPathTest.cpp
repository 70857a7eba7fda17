#include "graphics/CameraPath.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/Paths.h"
#include "foundation/WholeFile.h"
#include "graphics/Camera.h"
#include "support/DecimalCommaLocale.h"
#include "support/DrawFixture.h"
#include "support/FuzzSeeds.h"
#include "support/ScratchDirectory.h"

namespace {

struct Key {
    Vector3 p;
    Quaternion q;
};

// A rotation of angle radians about the unit axis.
Quaternion Turn(Vector3 axis, float angle) {
    float s = std::sin(angle / 2);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2)};
}

// Five keys round a loop, the first with the identity rotation.
std::vector<Key> FiveKeys() {
    return {
        {{0, 0, 0}, {0, 0, 0, 1}},
        {{100, 10, 0}, Turn({0, 1, 0}, 0.5f)},
        {{150, 20, 100}, Turn({0, 1, 0}, 1.2f)},
        {{50, 0, 180}, Turn({1, 0, 0}, 0.4f)},
        {{-40, 5, 80}, Turn({0, 0, 1}, -0.3f)},
    };
}

void Build(CameraPath& path, const std::vector<Key>& keys) {
    path.Clear();
    for (const Key& k : keys) path.AddPoint(k.p.x, k.p.y, k.p.z, k.q.x, k.q.y, k.q.z, k.q.w);
}

bool Finite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// The same rotation: q and -q alike.
::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b) {
    float d = std::fabs(Quaternion::Dot(a, b));
    if (d > 1 - 1e-4f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "|dot| " << d << " of (" << a.x << " " << a.y << " " << a.z << " " << a.w
                                         << ") and (" << b.x << " " << b.y << " " << b.z << " " << b.w << ")";
}

TEST(CameraPathTest, AClosedLoopOfFiveKeysPlaysBackThroughEveryKey) {
    CameraPath path;
    const std::vector<Key> keys = FiveKeys();
    Build(path, keys);
    EXPECT_EQ(path.count, 5);
    EXPECT_EQ(path.segmentCount, 5);
    EXPECT_EQ(path.totalTime, 5.0);

    Vector3 p;
    Quaternion q;
    EXPECT_FALSE(path.GetPos(0, &p));  // not started
    ASSERT_TRUE(path.Start(10));
    for (int k = 0; k <= 5; ++k) {
        SCOPED_TRACE(k);
        const Key& key = keys[k % 5];
        ASSERT_TRUE(path.GetPos(10 + k, &p));
        EXPECT_NEAR(p.x, key.p.x, 1e-3f);
        EXPECT_NEAR(p.y, key.p.y, 1e-3f);
        EXPECT_NEAR(p.z, key.p.z, 1e-3f);
        ASSERT_TRUE(path.GetDir(10 + k, &q));
        EXPECT_TRUE(SameRotation(q, key.q));
    }
    // The loop repeats after its end.
    Vector3 a, b;
    ASSERT_TRUE(path.GetPos(10 + 2.5, &a));
    ASSERT_TRUE(path.GetPos(10 + 7.5, &b));
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
    // Before the start the first segment's cubic runs on backwards for less than one segment: at a fraction e
    // below 0 (g = 1 - e) each component is g start + e end + ((g^3 - g) d_start + (e^3 - e) d_end) / 6.
    // Further back there is nothing.
    const PathSegment& first = path.positionSegments[0];
    for (double e : {-0.25, -0.5, -0.9}) {
        SCOPED_TRACE(e);
        const double g = 1 - e;
        auto curve = [&](int i) {
            return g * first.start[i] + e * first.end[i] +
                   ((g * g * g - g) * first.d2Start[i] + (e * e * e - e) * first.d2End[i]) / 6;
        };
        ASSERT_TRUE(path.GetPos(10 + e, &p));
        EXPECT_NEAR(p.x, curve(0), 1e-2);
        EXPECT_NEAR(p.y, curve(1), 1e-2);
        EXPECT_NEAR(p.z, curve(2), 1e-2);
        ASSERT_TRUE(path.GetDir(10 + e, &q));
    }
    for (double before : {1.0, 2.5, 123.25}) {
        SCOPED_TRACE(before);
        EXPECT_FALSE(path.GetPos(10 - before, &p));
        EXPECT_FALSE(path.GetDir(10 - before, &q));
    }
    // Between keys the spline is smooth: the middle of the closing segment lies between its ends.
    ASSERT_TRUE(path.GetPos(10 + 4.5, &p));
    EXPECT_GT(p.x, -40.0f - 30);
    EXPECT_LT(p.x, 0.0f + 30);
    ASSERT_TRUE(path.GetDir(10 + 4.5, &q));
    EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);

    path.Stop();
    EXPECT_FALSE(path.GetPos(10, &p));
    EXPECT_FALSE(path.GetDir(10, &q));
}

TEST(CameraPathTest, EditingInsertsAfterTheSelectionAndIsRefusedWhilePlaying) {
    CameraPath path;
    EXPECT_FALSE(path.AddPoint(1, 0, 0, 0, 0, 0, 1));  // one point: no spline
    EXPECT_EQ(path.selected, 0);
    path.selected = -1;
    path.AddPoint(2, 0, 0, 0, 0, 0, 1);  // no selection: at the front
    EXPECT_EQ(path.points[0].x, 2.0f);
    EXPECT_EQ(path.selected, 0);
    path.selected = 1;
    path.AddPoint(3, 0, 0, 0, 0, 0, 1);  // the last selected: appended
    EXPECT_EQ(path.points[2].x, 3.0f);
    EXPECT_EQ(path.selected, 2);
    path.AddPoint(4, 0, 0, 0, 0, 0, 1);
    EXPECT_FALSE(path.Start(0));
    EXPECT_TRUE(path.AddPoint(5, 0, 7, 0, 0, 0, 1));
    EXPECT_EQ(path.segmentCount, 5);

    path.SelectPoint(4.9f, 0, 7);
    EXPECT_EQ(path.selected, 4);
    ASSERT_TRUE(path.Start(0));
    EXPECT_FALSE(path.AddPoint(9, 9, 9, 0, 0, 0, 1));
    path.ChangePoint(9, 9, 9, 0, 0, 0, 1);
    path.DeletePoint(true);
    EXPECT_EQ(path.count, 5);
    EXPECT_EQ(path.points[4].x, 5.0f);
    path.Stop();

    path.points[4].w = 2;  // a break flag stays through a change
    path.ChangePoint(6, 1, 2, 0, 1, 0, 0);
    Vector3 p;
    Quaternion q;
    ASSERT_TRUE(path.GetSelected(&p, &q));
    EXPECT_EQ(p.x, 6.0f);
    EXPECT_EQ(q.y, 1.0f);
    EXPECT_EQ(path.points[4].w, 2.0f);
    path.selected = -1;
    EXPECT_FALSE(path.GetSelected(&p, &q));
}

TEST(CameraPathTest, DeletingMovesTheSelection) {
    struct Case {
        int selected;
        bool selectPrevious;
        int expected;
    } cases[] = {
        {0, true, 0},   // the first of three: stays on the new first
        {0, false, 0},  //
        {1, true, 0},   // goes back by one
        {1, false, 1},  // stays on the point that moved up
        {2, true, 1},   // the last: the new last in both modes
        {2, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected * 10 + c.selectPrevious);
        CameraPath path;
        for (int i = 0; i < 3; ++i) path.AddPoint(static_cast<float>(i), 0, 0, 0, 0, 0, 1);
        path.selected = c.selected;
        path.DeletePoint(c.selectPrevious);
        EXPECT_EQ(path.count, 2);
        EXPECT_EQ(path.selected, c.expected);
    }
    CameraPath path;
    path.AddPoint(1, 0, 0, 0, 0, 0, 1);
    path.DeletePoint(true);
    EXPECT_EQ(path.count, 0);
    EXPECT_EQ(path.selected, -1);
    path.DeletePoint(true);  // nothing left: nothing happens
    EXPECT_EQ(path.count, 0);
    path.SelectPoint(0, 0, 0);
    EXPECT_EQ(path.selected, -1);
}

TEST(CameraPathTest, SelectionTakesTheNearestAndTheFirstOfEquals) {
    CameraPath path;
    for (float x : {0.0f, 10.0f, 20.0f, 10.0f}) path.AddPoint(x, 0, 0, 0, 0, 0, 1);
    path.SelectPoint(11, 0, 0);
    EXPECT_EQ(path.selected, 1);
    path.SelectPoint(-100, 0, 0);
    EXPECT_EQ(path.selected, 0);
}

TEST(CameraPathTest, FewerThanFivePointsKeepTheSplineCompiledBefore) {
    CameraPath path;
    Build(path, FiveKeys());
    const std::vector<PathSegment> before = path.positionSegments;
    path.selected = 4;
    path.DeletePoint(true);
    EXPECT_EQ(path.count, 4);
    EXPECT_FALSE(path.Compile());
    ASSERT_EQ(path.positionSegments.size(), before.size());
    EXPECT_EQ(path.positionSegments[2].start[0], before[2].start[0]);
    EXPECT_EQ(path.totalTime, 5.0);
    EXPECT_FALSE(path.Start(0));
}

TEST(CameraPathTest, BreakPointsEndTheirRunAndTheGapIsNotFlown) {
    // Seven points, point 3 a break: run 0..3 (three segments), then 4..6 closing back to 0 (three more).
    CameraPath path;
    std::string text = "1.0\n7\n";
    const float xs[7] = {0, 10, 20, 30, 100, 110, 120};
    for (int i = 0; i < 7; ++i) text += FormatText("%g %g 0 %d\n0 0 0 1\n", xs[i], i * 2.0, i == 3 ? 1 : 0);
    ASSERT_TRUE(path.Parse(text));
    EXPECT_EQ(path.segmentCount, 6);
    EXPECT_EQ(path.totalTime, 6.0);
    ASSERT_TRUE(path.Start(0));
    const float expectedAt[7] = {0, 10, 20, 100, 110, 120, 0};  // time 3 is the next run's first point
    for (int t = 0; t <= 6; ++t) {
        Vector3 p;
        ASSERT_TRUE(path.GetPos(t, &p));
        EXPECT_NEAR(p.x, expectedAt[t], 1e-3f) << t;
    }
    Vector3 end;
    ASSERT_TRUE(path.GetPos(2.999, &end));
    EXPECT_NEAR(end.x, 30, 0.1f);  // the first run ends on the break point
}

TEST(CameraPathTest, DegenerateRotationsAndTimesSampleSoundly) {
    CameraPath path;
    std::string text = "1.0\n5\n";
    const char* rotations[5] = {"0 0 0 1", "0 0 0 0", "0 0 0 2", "0 0 0 -1", "0.5 0 0 1"};
    for (int i = 0; i < 5; ++i) text += FormatText("%d 0 %d 0\n%s\n", i * 10, i % 2, rotations[i]);
    ASSERT_TRUE(path.Parse(text));
    ASSERT_TRUE(path.Start(0));
    for (double t : {0.0, 0.5, 1.0, 1.7, 2.0, 3.3, 4.0, 4.99, -0.5, 1e9}) {
        Quaternion q;
        Vector3 p;
        ASSERT_TRUE(path.GetDir(t, &q)) << t;
        ASSERT_TRUE(path.GetPos(t, &p)) << t;
        EXPECT_TRUE(Finite(q)) << t;
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z)) << t;
    }
    Quaternion q;
    ASSERT_TRUE(path.GetDir(0, &q));
    EXPECT_TRUE(SameRotation(q, {0, 0, 0, 1}));  // the identity comes back as the identity
    EXPECT_FALSE(path.GetDir(std::nan(""), &q));

    // A time per segment that is not positive gives nothing to sample (and no division by it).
    for (const char* time : {"0", "-1"}) {
        SCOPED_TRACE(time);
        std::string zero = std::string(time) + text.substr(text.find('\n'));
        ASSERT_TRUE(path.Parse(zero));
        ASSERT_TRUE(path.Start(0));
        Vector3 p;
        EXPECT_FALSE(path.GetPos(1, &p));
        EXPECT_FALSE(path.GetDir(1, &q));
    }
    // Numbers are plain decimals: "nan" is no number, so nothing after it is read and the path is empty.
    ASSERT_TRUE(path.Parse("nan" + text.substr(text.find('\n'))));
    EXPECT_EQ(path.count, 0);
    EXPECT_FALSE(path.Start(0));
}

TEST(CameraPathTest, ReadingFollowsTheFileAndRefusesACountItCannotHold) {
    struct Case {
        const char* text;
        bool result;
        int count;
    } cases[] = {
        {"2.5\n0\n", true, 0},
        {"", true, 0},
        {"1\n-4\n", true, 0},
        {"1\n3\n1 2 3 0\n0 0 0 1\n4 5 6 0\n0 0 0 1\n7 8 9 0\n0 0 0 1\n", false, 3},  // loaded, no spline
        {"1\n5\n1 2 3 7\n0 0 0 1\n 2 0 0 0 0 0 0 1 3 0 0 0 0 0 0 1 4 0 0 0 0 0 0 1 5 0 0 0 0 0 0 1", true, 5},
        {"1\n1000000000\n0 0 0 0\n", false, 0},  // would allocate without limit
        {"1\n3\n1 2 3 0\n0 0 0 1\n", false, 0},  // a truncated file names more points than it holds
        {"1\n99999999999999999999\n", false, 0},
        {"1\n2\n0 0 0 0 0 0 0 1 0 0 0 0 0 0 0 1", false, 2},  // the last line end may be missing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CameraPath path;
        EXPECT_EQ(path.Parse(c.text), c.result);
        EXPECT_EQ(path.count, c.count);
        EXPECT_EQ(path.points.size(), static_cast<size_t>(c.count));
        EXPECT_EQ(path.selected, c.count > 0 ? 0 : -1);
    }
    CameraPath path;
    ASSERT_TRUE(
        path.Parse("2.5\n5\n1 2 3 7\n0 0 0 1\n2 0 0 0 0 0 0 1 3 0 0 0 0 0 0 1 4 0 0 0 0 0 0 1 5 0 x 0 0 0 0 1"));
    EXPECT_EQ(path.segmentTime, 2.5);
    EXPECT_EQ(path.points[0].x, 1.0f);
    EXPECT_EQ(path.points[0].w, 0.0f);  // the first point never breaks
    EXPECT_EQ(path.points[4].x, 5.0f);
    EXPECT_EQ(path.points[4].z, 0.0f);  // from the unreadable number on, everything reads as 0
    EXPECT_EQ(path.rotations[4].w, 0.0f);
    EXPECT_EQ(path.totalTime, 12.5);
}

TEST(CameraPathTest, SaveAndLoadRoundTripInTheCLocale) {
    ScratchDirectory scratch;
    for (bool comma : {false, true}) {
        SCOPED_TRACE(comma);
        if (comma && !UseDecimalCommaLocale()) GTEST_SKIP() << "no decimal-comma locale";
        CameraPath path;
        Build(path, FiveKeys());
        path.points[2].w = 1;
        path.Compile();
        ASSERT_TRUE(path.Save("paths\\fly.txt"));
        std::string text;
        ASSERT_TRUE(LoadTextFile("paths\\fly.txt", &text, 10000));
        EXPECT_EQ(text.substr(0, 38), "1.000000\n5\n0.000000 0.000000 0.000000 ");
        EXPECT_NE(text.find("150.000000 20.000000 100.000000 1.000000\n"), std::string::npos);

        CameraPath loaded;
        ASSERT_TRUE(loaded.Load("paths\\fly.txt"));
        EXPECT_EQ(loaded.name, "paths\\fly.txt");
        ASSERT_EQ(loaded.count, 5);
        for (int i = 0; i < 5; ++i) {
            EXPECT_NEAR(loaded.points[i].x, path.points[i].x, 1e-5f);
            EXPECT_EQ(loaded.points[i].w, path.points[i].w);
            EXPECT_NEAR(loaded.rotations[i].y, path.rotations[i].y, 1e-6f);
        }
        EXPECT_EQ(loaded.segmentCount, path.segmentCount);
        path.Start(0);
        loaded.Start(0);
        Vector3 a, b;
        ASSERT_TRUE(path.GetPos(1.3, &a));
        ASSERT_TRUE(loaded.GetPos(1.3, &b));
        EXPECT_NEAR(a.x, b.x, 1e-3f);
        std::setlocale(LC_NUMERIC, "C");
    }
    CameraPath path;
    EXPECT_FALSE(path.Load("paths\\missing.txt"));
    EXPECT_FALSE(path.Save("few.txt"));  // no points
    Build(path, FiveKeys());
    EXPECT_FALSE(path.Save("..\\outside.txt"));
    std::string longName(40, 'n');
    path.Load(longName.c_str());
    EXPECT_EQ(path.name, longName.substr(0, 31));
}

// The path drawn for checking: magenta spline, blue break gaps, white and yellow view frames.
class CameraPathDrawTest : public drawtest::DrawTest {};

TEST_F(CameraPathDrawTest, DrawShowsTheSplineAndLeavesThePlaybackAlone) {
    renderDevice->SetRenderState(kRsLighting, 0);
    Camera camera;
    camera.pos = {50, 400, 90};
    camera.dir = {0, -1, 0};
    camera.up = {0, 0, -1};
    camera.zFar = 2000;
    camera.sx = camera.sy = kSize;
    ASSERT_TRUE(camera.Apply(renderDevice));
    renderDevice->SetWorldMatrix(&identityMatrix);

    CameraPath path;
    Build(path, FiveKeys());
    path.Draw();  // not started: draws all the same
    EXPECT_FALSE(path.playing);
    EXPECT_GT(CountPixels(0xFF00FF), 20);
    EXPECT_GT(CountPixels(0xFFFF00), 0);
    EXPECT_EQ(CountPixels(0x0000FF), 0);  // no break point

    path.points[2].w = 1;
    path.Compile();
    path.Start(42);
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    path.Draw();
    EXPECT_TRUE(path.playing);
    EXPECT_EQ(path.startTime, 42.0);
    EXPECT_GT(CountPixels(0x0000FF), 3);
}

TEST(CameraPathFuzzSeeds, LoadAndAreWritten) {
    CameraPath path;
    Build(path, FiveKeys());
    path.points[3].w = 1;
    const std::vector<std::string> seeds = {
        path.Format(),
        "1\n7\n0 0 0 0\n0 0 0 1\n10 0 0 0\n0 0 0 0\n20 0 0 0\n0 0 0 2\n30 0 0 1\n0 0 0 -1\n"
        "40 0 0 0\n0 1 0 0\n50 0 0 1\n0 0 0 1\n60 0 0 0\n0 0 0 1\n",
        "0.5\n3\n1 2 3 0\n0 0 0 1\n4 5 6 0\n0 0 0 1\n7 8 9 0\n0 1 0 0\n",
    };
    for (const std::string& seed : seeds) {
        CameraPath loaded;
        loaded.Parse(seed);
        EXPECT_GT(loaded.count, 0);
    }
    WriteFuzzSeeds("CameraPathFuzz", seeds);
}

}  // namespace
