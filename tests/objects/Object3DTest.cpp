/*
 * Checks an object's pose, bounds, footing, timed changes, throws, shadow rules and saved
 * properties, with no render device present. The timed tests start a change through one of the
 * object's parts, let a FrameTime set the length of the step, call Update and read the result
 * back. Box tests set boxMin and boxMax, then call ComputeBoxCorners, then UpdateBoundsData, since
 * the corners come from the first and the bounds from the corners. Tests that need ground, walkers
 * or grid links give the object a TestLocation, whose fields they set and read directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/Angles.h"
#include "foundation/AppState.h"
#include "foundation/Exception.h"
#include "foundation/Parcon.h"
#include "graphics/DisplayMode.h"
#include "objects/Object3D.h"
#include "objects/Object3DState.h"
#include "objects/Object3DTestUtil.h"
#include "objects/Trajectory.h"
#include "support/ScratchDirectory.h"

namespace {}  // namespace

TEST(Object3DPlacement, AnglesPitchAndFacing) {
    struct Case {
        float angle;
        Vector3 direction;
    };
    // The angle turns in the x-z plane from +x towards +z, so the direction is (cos, sin): 0 gives
    // (1, 0) and 90 gives (0, 1).
    for (const Case& c : {Case{90, {0, 0, 1}}, Case{0, {1, 0, 0}}, Case{180, {-1, 0, 0}}, Case{-90, {0, 0, -1}}}) {
        Object3D object;
        object.Pose().SetAngle(c.angle);
        EXPECT_NEAR(object.Pose().Direction().x, c.direction.x, 1e-5f) << c.angle;
        EXPECT_NEAR(object.Pose().Direction().z, c.direction.z, 1e-5f) << c.angle;
        // Headings a whole turn apart count as equal. If -90 came back as 270, the sum would be
        // 270 + 90 + 720 = 1080, whose remainder by 360 is 0; the 720 keeps the dividend positive.
        EXPECT_NEAR(std::fmod(HeadingDeg(object.Pose().Direction()) - c.angle + 720.0f, 360.0f), 0, 1e-3f) << c.angle;
    }
    struct Pitch {
        float asked, stored;
    };
    // The pitch is held within -89 to 89 degrees, so 120 is stored as 89 and -100 as -89, while 30
    // passes unchanged.
    for (const Pitch& p : {Pitch{120, 89}, Pitch{-100, -89}, Pitch{30, 30}}) {
        Object3D object;
        object.Pose().SetAngleUp(p.asked);
        EXPECT_FLOAT_EQ(object.Pose().AngleUp(), p.stored);
    }
    struct Facing {
        Vector3 v;
        float pitch;
    };
    // The pitch depends on the ratio of height to horizontal length, not on the vector's length:
    // (1, 1, 0) gives 45. A vertical vector would give 90 but meets the same limit of 89.
    for (const Facing& f :
         {Facing{{0, 1, 0}, 89}, Facing{{1, 1, 0}, 45}, Facing{{0, -3, 0}, -89}, Facing{{2, 0, 0}, 0}}) {
        Object3D object;
        object.Pose().SetFacingWithPitch(f.v);
        EXPECT_NEAR(object.Pose().AngleUp(), f.pitch, 1e-3f);
    }
    Object3D unnormalised;
    // SetFacing keeps the vector at the length it was given, so callers cannot count on Direction
    // being a unit vector.
    unnormalised.Pose().SetFacing({2, 0, 0});
    EXPECT_FLOAT_EQ(unnormalised.Pose().Direction().x, 2);
    EXPECT_FLOAT_EQ(unnormalised.Pose().Angle(), 0);
}

// A vertical or zero vector has no horizontal part to take a heading from, and normalising that
// part would divide by zero. The heading of 90 degrees set first must survive both calls, which is
// why z is still 1.
TEST(Object3DPlacement, VerticalDirectionKeepsTheHeading) {
    Object3D object;
    object.Pose().SetAngle(90);
    object.Pose().SetDirection({0, 1, 0});
    object.Pose().SetDirection({0, 0, 0});
    EXPECT_TRUE(std::isfinite(object.Pose().Direction().x) && std::isfinite(object.Pose().Direction().z));
    EXPECT_NEAR(object.Pose().Direction().z, 1, 1e-6f);
}

TEST(Object3DPlacement, BoxRadiiAndPoints) {
    BoxObject object;
    object.boxMin = {-1, 0, -1};
    object.boxMax = {1, 2, 1};
    // The corners must exist before the bounds are taken from them. With a 2 by 2 foot the
    // cylinder radius is half the diagonal, sqrt(8) / 2 = 1.414; the collision radius is smaller,
    // and the bucket radius equals the cylinder's.
    object.ComputeBoxCorners();
    object.UpdateBoundsData();
    EXPECT_NEAR(object.Box().Height(), 2, 1e-5f);
    EXPECT_NEAR(object.Box().CylinderRadius(), 1.414f, 1e-3f);
    EXPECT_NEAR(object.Box().CollisionRadius(), 0.99f, 1e-3f);
    EXPECT_FLOAT_EQ(object.Box().BucketRadius(), object.Box().CylinderRadius());
    struct At {
        float t;
        Vector3 point;
    };
    // PointAt goes up the box's middle axis as a fraction of the height, 0 being the foot and 1
    // the top: 0.85 of 2 is 1.7.
    for (const At& a : {At{0.85f, {0, 1.7f, 0}}, At{0.5f, {0, 1, 0}}, At{0, {0, 0, 0}}, At{1, {0, 2, 0}}}) {
        const Vector3 p = object.Box().PointAt(a.t);
        EXPECT_NEAR(p.x, a.point.x, 1e-5f) << a.t;
        EXPECT_NEAR(p.y, a.point.y, 1e-5f) << a.t;
        EXPECT_NEAR(p.z, a.point.z, 1e-5f) << a.t;
    }
    struct Inside {
        Vector3 p;
        bool inside;
    };
    // The last point lies within the foot's x and z range but 1 below it, so the lower bound on
    // height has to be tested as well as the upper one.
    for (const Inside& c : {Inside{{0, 1, 0}, true}, Inside{{0, 3, 0}, false}, Inside{{3, 1, 0}, false},
                            Inside{{0.3f, -1, 0.2f}, false}}) {
        EXPECT_EQ(object.Box().Contains(c.p), c.inside) << c.p.x << " " << c.p.y;
    }
    // The ray test narrows the distance to the nearest face.
    Vector3 hit;
    float distance = 100;
    EXPECT_TRUE(object.RayTest({0, 1, -10}, {0, 1, 10}, &hit, &distance));
    EXPECT_NEAR(distance, 9, 1e-3f);
    // distance is both limit and result. It still holds the 9 from the first call (from z = -10 to
    // the face at z = -1), and a hit must be strictly nearer than the limit, so the same ray now
    // misses and a caller can keep the nearest of several objects.
    EXPECT_FALSE(object.RayTest({0, 1, -10}, {0, 1, 10}, &hit, &distance)) << "nothing nearer than 9";
}

// The box's height and foot radius are taken again whenever one of the corners they come from changes,
// however it changed; a change to another corner leaves them.
TEST(Object3DPlacement, BoundsFollowTheCornersTheyComeFrom) {
    struct Case {
        int corner;
        Vector3 moved;
        float height, footRadius;
    };
    // A 2 x 2 x 2 box on the ground: corner 0 is its low near corner, 2 the low far one, 6 the high far one.
    for (const Case& c : {Case{6, {1, 4, 1}, 4, 1.41421f}, Case{2, {3, 0, 3}, 3.46410f, 2.82843f},
                          Case{0, {-3, 0, -3}, 2, 2.82843f}, Case{5, {9, 9, 9}, 2, 1.41421f}}) {
        BoxObject object;
        object.boxMin = {-1, 0, -1};
        object.boxMax = {1, 2, 1};
        object.ComputeBoxCorners();
        // The bounds have to be taken once before the corner moves; otherwise the second call
        // would be a first computation and would not show that a change is noticed.
        object.UpdateBoundsData();
        object.Box().SetCorner(c.corner, c.moved);
        object.UpdateBoundsData();
        EXPECT_NEAR(object.Box().Height(), c.height, 1e-4f) << "corner " << c.corner;
        EXPECT_NEAR(object.Box().CylinderRadius(), c.footRadius, 1e-4f) << "corner " << c.corner;
    }
}

// Whatever sets the corners after the roots were taken, the next update takes them again: a box computed anew
// after it grew or moved, corners copied from another object, and a box computed anew to the same corners.
TEST(Object3DPlacement, BoundsFollowEveryWriterOfTheCorners) {
    struct Case {
        const char* writer;
        void (*write)(BoxObject&);
        float height, centreX;
    };
    const Case cases[] = {
        {"grown",
         [](BoxObject& o) {
             o.boxMax = {1, 5, 1};
             o.ComputeBoxCorners();
         },
         5, 0},
        {"moved",
         [](BoxObject& o) {
             // The position alone does not shift the corners here; ComputeBoxCorners places them
             // around it, so x runs from 6 to 8 and the centre is 7.
             o.Pose().SetPositionAlone({7, 0, 0});
             o.ComputeBoxCorners();
         },
         2, 7},
        {"copied",
         [](BoxObject& o) {
             BoxObject other;
             other.boxMin = {2, 0, -1};
             other.boxMax = {4, 3, 1};
             other.ComputeBoxCorners();
             // other is destroyed when the lambda returns, before the bounds are updated, so
             // height 3 and centre (2 + 4) / 2 = 3 must come from what o now holds itself.
             o.CopyFrom(other);
         },
         3, 3},
        {"unchanged", [](BoxObject& o) { o.ComputeBoxCorners(); }, 2, 0},
    };
    for (const Case& c : cases) {
        BoxObject object;
        object.boxMin = {-1, 0, -1};
        object.boxMax = {1, 2, 1};
        object.ComputeBoxCorners();
        object.UpdateBoundsData();
        c.write(object);
        object.UpdateBoundsData();
        EXPECT_NEAR(object.Box().Height(), c.height, 1e-4f) << c.writer;
        EXPECT_NEAR(object.Box().Centre().x, c.centreX, 1e-4f) << c.writer;
    }
}

// The flag tells whether the point is kept exactly. With false the object drops to the walk
// surface, and a missing surface leaves it where it was; with true the point is taken as given,
// surface or not.
TEST(Object3DPlacement, PlaceOnAreaKeepsOrMakesAWalker) {
    TestLocation location;
    location.groundHeight = 2;
    Object3D object;
    object.location = &location;
    object.PlaceOnArea({5, 10, 5}, false);
    ASSERT_NE(object.Footing().Walker(), nullptr);
    EXPECT_FLOAT_EQ(object.GetPosition().y, 2) << "dropped onto the walk surface";

    location.hasGround = false;
    object.PlaceOnArea({9, 9, 9}, false);
    EXPECT_FLOAT_EQ(object.GetPosition().x, 5) << "no surface: the walker stays where it stood";

    object.PlaceOnArea({7, 7, 7}, true);
    EXPECT_FLOAT_EQ(object.GetPosition().y, 7) << "kept exactly";
    // The count of one reset shows that the walker from the first call was reused for the exact
    // placement, not replaced by a new one.
    EXPECT_EQ(static_cast<TestWalker*>(object.Footing().Walker())->resets, 1);

    object.Place(1, 1, 1);
    EXPECT_EQ(object.Footing().Walker(), nullptr) << "Place throws the walker away";
    // Discarding the walker must also take it off the location's list, or the location would go on
    // holding a walker the object no longer has.
    EXPECT_TRUE(location.walkers.empty());
    object.location = nullptr;
}

TEST(Object3DPlacement, AreaSlope) {
    TestLocation location;
    Object3D object;
    object.location = &location;
    object.Footing().CreateWalker();
    auto* walker = static_cast<TestWalker*>(object.Footing().Walker());
    // Until the walker stands on a triangle, the triangle is -1 and the slope is 0, so callers get
    // a usable slope without checking first.
    EXPECT_EQ(object.Footing().GetAreaTriangle(), -1);
    EXPECT_FLOAT_EQ(object.Footing().GetAreaSlope(), 0);
    walker->onTriangle = true;
    walker->triangleWord = 7;
    struct Case {
        Vector3 a, b, c;
        float slope;
    };
    const float s = std::sqrt(3.0f);
    // A normal with |x| + |z| = 0.5 answers -30; one with a sum above 1 stays finite (-90).
    for (const Case& c : {Case{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 0}, Case{{0, 0, 0}, {0, 0, 1}, {s, 1, 0}, -30},
                          Case{{0, 0, 0}, {0, 1, 0}, {1, 0, -1}, -90}}) {
        walker->triangle[0] = c.a;
        walker->triangle[1] = c.b;
        walker->triangle[2] = c.c;
        EXPECT_NEAR(object.Footing().GetAreaSlope(), c.slope, 0.01f);
    }
    EXPECT_EQ(object.Footing().GetAreaTriangle(), 7);
    object.location = nullptr;
}

TEST(Object3DUpdate, AlphaBytesAndFades) {
    struct Case {
        float alpha;
        int byte;
        float base;
    };
    for (const Case& c :
         {Case{0.5f, 127, 0.5f}, Case{0.999f, 255, 0.999f}, Case{1.5f, 255, 1.5f}, Case{-1, 0, 0}, Case{NAN, 0, 0}}) {
        Object3D object;
        object.Alpha().Set(c.alpha);
        EXPECT_EQ(object.Visibility().ByteAlpha(), c.byte) << c.alpha;
        EXPECT_FLOAT_EQ(object.Visibility().BaseAlpha(), c.base);
    }
    Object3D object;
    // Fade returns the time it will really take. The time passed in is for a full change from 1 to
    // 0, so starting at 0.5 halves it to 1 s and the speed stays the same.
    EXPECT_FLOAT_EQ(object.Alpha().Fade(0, 2), 2);
    object.Alpha().Set(0.5f);
    EXPECT_FLOAT_EQ(object.Alpha().Fade(0, 2), 1);
    FrameTime frame(0.25);
    // A fall of 0.5 in 1 s is 0.125 per 0.25 s step: three steps leave 0.125, and the fourth
    // reaches 0 and clears the fade's time.
    for (int i = 0; i < 3; ++i) object.Update();
    EXPECT_NEAR(object.Visibility().BaseAlpha(), 0.125f, 1e-5f);
    object.Update();
    EXPECT_FLOAT_EQ(object.Visibility().BaseAlpha(), 0);
    EXPECT_EQ(object.Visibility().AlphaFade().Time(), 0);
    EXPECT_TRUE(object.IsFadedOut());
}

// Two seconds at one second per update: the first update leaves time on the timer, and the second
// uses it up and sets removeRequested.
TEST(Object3DUpdate, RemoveTimerEndsTheUpdate) {
    Object3D object;
    object.RemoveTimer().Start(2);
    object.Pose().SetSpin(90);
    FrameTime frame(1.0);
    object.Update();
    EXPECT_FALSE(object.removeRequested);
    object.Alpha().Fade(0, 1);
    object.Update();
    EXPECT_TRUE(object.removeRequested);
    EXPECT_NEAR(object.Pose().PreviousPosition().x, 0, 1e-6f);
}

// An object with nothing running passes the update's timed passes with one test: each way of starting one
// wakes them, the pass runs from the next update on, and once it is over they sleep again.
TEST(Object3DUpdate, TimedPassesSleepAtRestAndWakeForWhateverStartsOne) {
    struct Case {
        const char* what;
        void (*start)(Object3D&);
        bool (*ran)(const Object3D&);
    };
    const Case cases[] = {
        {"a spin", [](Object3D& o) { o.Pose().SetSpin(90); }, [](const Object3D& o) { return o.Pose().Angle() != 0; }},
        {"an alpha fade", [](Object3D& o) { o.Alpha().Fade(0, 1); },
         [](const Object3D& o) { return o.Visibility().Alpha() < 1; }},
        {"a fade of the alpha's factor", [](Object3D& o) { o.Alpha().FadeFactor(0, 1); },
         [](const Object3D& o) { return o.Visibility().Alpha() < 1; }},
        {"a fade of the animation speed", [](Object3D& o) { o.Anim().StartSpeedFade(0, 1, 4); },
         [](const Object3D& o) { return o.Animation().SpeedFactor() < 1; }},
        {"a remove timer", [](Object3D& o) { o.RemoveTimer().Start(0.2f); },
         [](const Object3D& o) { return o.removeRequested != 0; }},
        {"a remove time", [](Object3D& o) { o.RemoveTimer().SetLimit(0.2f); },
         [](const Object3D& o) { return o.removeRequested != 0; }},
        {"a throw", [](Object3D& o) { o.ThrowUp(50, 100, 0); },
         [](const Object3D& o) { return o.GetPosition().y > 0; }},
        {"a restored state",
         [](Object3D& o) {
             Object3DRecord record;
             o.SaveState(record);
             // The spin arrives through the record and not through SetSpin, so RestoreState has to
             // wake the passes itself.
             record.spin = 90;
             o.RestoreState(record);
         },
         [](const Object3D& o) { return o.Pose().Angle() != 0; }},
    };
    for (const Case& c : cases) {
        Object3D object;
        // A step of 0.25 s is longer than the 0.2 s of the two removal cases, so a single update
        // after the start is enough to show an effect in every case.
        FrameTime frame(0.25);
        // One update is run before the check so that the case begins with the passes at rest, and
        // being awake afterwards can be put down to start.
        object.Update();
        ASSERT_FALSE(object.PassesAwake()) << c.what << ": nothing runs on a new object";
        c.start(object);
        EXPECT_TRUE(object.PassesAwake()) << c.what;
        object.Update();
        EXPECT_TRUE(c.ran(object)) << c.what;
    }
    Object3D object;
    FrameTime frame(0.25);
    // Half a second takes two steps of 0.25 s, so after one update the fade is half done and must
    // keep the passes awake. The four further updates finish it and leave room for the passes to
    // go back to sleep.
    object.Alpha().Fade(0, 0.5f);
    object.Update();
    EXPECT_TRUE(object.PassesAwake()) << "the fade runs on";
    for (int i = 0; i < 4; ++i) object.Update();
    EXPECT_EQ(object.Visibility().Alpha(), 0);
    EXPECT_FALSE(object.PassesAwake()) << "the fade is over";
}

// With no device to be seen on, an object seen before leaves the screen: flag, rectangle and the time off it.
TEST(Object3DUpdate, WithNoDeviceNothingIsOnScreen) {
    // The expectations below hold just for the path without a device, so the test stops here if
    // one exists.
    ASSERT_EQ(renderDevice, nullptr);
    Object3D object;
    object.OnScreen().SetShown(true);
    // The edges get a value that differs from the expected ones, so a rectangle the update left
    // alone would be noticed.
    for (int32_t& edge : object.screenRect) edge = 5;
    FrameTime frame(0.5);
    object.Update();
    EXPECT_FALSE(object.IsOnScreen());
    const int32_t unseen[4] = {10000000, 10000000, 1000000, 1000000};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(object.screenRect[i], unseen[i]) << i;
    EXPECT_FLOAT_EQ(object.OnScreen().TimeOff(), 0.5f);
}

TEST(Object3DUpdate, AnimationSpeedFade) {
    Object3D object;
    object.Anim().StartSpeedFade(1.5f, 0, 0);
    EXPECT_FLOAT_EQ(object.Animation().SpeedFactor(), 1) << "clamped, set at once";
    // A time of 0.5 s for a full change means a rate of 2 per second, so going from 1 to 0.2 needs
    // 0.8 / 2 = 0.4 s, not the whole 0.5 s.
    object.Anim().StartSpeedFade(0.2f, 0.5f, 3);
    FrameTime frame(0.1);
    std::vector<float> factors;
    for (int i = 0; i < 35; ++i) {
        // The fade is stepped directly, without Update. Index i holds the factor after (i + 1) *
        // 0.1 s: index 3 is 0.4 s, 20 is 2.1 s, and 34 is 3.5 s, past the 3 s given to
        // StartSpeedFade.
        object.Anim().StepSpeedFade(0.1f);
        factors.push_back(object.Animation().SpeedFactor());
    }
    EXPECT_NEAR(factors[3], 0.2f, 1e-4f) << "down at 2 per second: 0.4 s";
    EXPECT_NEAR(factors[20], 0.2f, 1e-4f) << "held 2 s after the slowdown";
    EXPECT_GT(factors[28], 0.3f);
    EXPECT_NEAR(factors[34], 1.0f, 1e-4f) << "back to normal at the same rate";
}

TEST(Object3DUpdate, FloatingBobsAroundItsHeight) {
    Object3D object;
    object.OnScreen().SetShown(true);
    // The offset swings 0.5 around 1, so it stays between 0.5 and 1.5. Samples fall at steps of
    // 0.1 of a cycle and miss the sine's peak at 0.25: at 0.2 the offset is 1 + 0.5 * sin(72
    // degrees) = 1.476.
    object.Floating().Start(3, 0.5f, 1, 0);
    float low = 10, high = -10;
    for (int i = 0; i < 10; ++i) {
        object.Floating().Step();
        low = std::min(low, object.Floating().Offset());
        high = std::max(high, object.Floating().Offset());
    }
    // Ten samples of the sine: the extremes at phases 0.2 and 0.7 lie within 0.03 of the bounds.
    EXPECT_NEAR(low, 0.5f, 0.03f);
    EXPECT_NEAR(high, 1.5f, 0.03f);
    EXPECT_GE(low, 0.5f);
    EXPECT_LE(high, 1.5f);
    ASSERT_NE(object.Floating().Motion(), nullptr);
    // The phase has to wrap at a full cycle; ten steps of 0.1 bring it back to 0 instead of
    // leaving it at 1.
    EXPECT_NEAR(object.Floating().Motion()->phase, 0, 1e-4f) << "one cycle every 10 updates";
    object.Floating().Stop();
    // Stopping drops the offset to exactly 0, whatever point of the swing the object had reached.
    EXPECT_EQ(object.Floating().Offset(), 0);
}

TEST(Object3DUpdate, ThrowsRunTheirCourse) {
    Object3D object;
    // A target straight above has no horizontal distance, and a path leaving at 45 degrees cannot
    // come down on it. A jump of height 0 is refused too; callers learn of both from the return
    // value.
    EXPECT_FALSE(object.ThrowAtAngle({0, 100, 0}, 45, 30)) << "straight above: no throw";
    EXPECT_FALSE(object.Throw().InFlight());
    EXPECT_FALSE(object.ThrowUp(0, 30, 0));
    // Ten units at 5 per second take 2 s: each 0.5 s update covers 2.5, and the fourth arrives and
    // drops the trajectory.
    ASSERT_TRUE(object.ThrowLinear({10, 0, 0}, 5, 30));
    FrameTime frame(0.5);
    object.Update();
    EXPECT_FLOAT_EQ(object.GetPosition().x, 2.5f);
    for (int i = 0; i < 3; ++i) object.Update();
    EXPECT_FLOAT_EQ(object.GetPosition().x, 10);
    EXPECT_EQ(object.Throw().Path(), nullptr);
    EXPECT_TRUE(object.Throw().InFlight()) << "thrown stays until the next update finds no trajectory";
    object.Update();
    EXPECT_FALSE(object.Throw().InFlight());

    struct Auto {
        float minimum;
        Vector3 target;
        float angle;
    };
    for (const Auto& a : {Auto{100, {10, -5, 0}, 80}, Auto{0, {10, -5, 0}, 0.01f}}) {
        Object3D thrower;
        ASSERT_TRUE(thrower.ThrowAuto(a.target, 30, a.minimum));
        // The trajectory keeps its angle in radians and the table gives degrees. The cast relies
        // on ThrowAuto having made a BallisticTrajectory.
        EXPECT_NEAR(static_cast<BallisticTrajectory*>(thrower.Throw().Path())->angle * 180.0f / 3.14159265f, a.angle,
                    1e-3f);
    }
}

// A throw that ends lands the object where it was meant to end, even when its last step went past that point.
TEST(Object3DUpdate, ThrowsEndWhereTheyWereMeantTo) {
    struct Case {
        const char* what;
        bool straight;  // else a jump of 2
        float endOffset;
        double frame;
        Vector3 end;
    };
    const Case cases[] = {
        {"straight, 10 at 5 a second in steps of 0.3 s", true, 0, 0.3, {10, 0, 0}},
        {"a jump that ends 1 below its start, in steps of 0.1 s", false, -1, 0.1, {0, -1, 0}},
        {"a jump back to its start, in steps of 0.15 s", false, 0, 0.15, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Object3D object;
        ASSERT_TRUE(c.straight ? object.ThrowLinear({10, 0, 0}, 5, 30) : object.ThrowUp(2, 30, c.endOffset));
        FrameTime frame(c.frame);
        // The limit of 100 updates turns a throw that never ends into a failed assertion below
        // instead of a test that hangs.
        for (int i = 0; i < 100 && object.Throw().Path(); ++i) object.Update();
        ASSERT_EQ(object.Throw().Path(), nullptr) << "the throw ended";
        EXPECT_NEAR(object.GetPosition().x, c.end.x, 1e-4f);
        EXPECT_NEAR(object.GetPosition().y, c.end.y, 1e-4f);
        EXPECT_NEAR(object.GetPosition().z, c.end.z, 1e-4f);
    }
}

TEST(Object3DUpdate, ShadowTable) {
    struct Case {
        int type;
        uint32_t kind;
        uint32_t state;
        bool casts;
    };
    // The shadow rules read the state through the virtual StateWord, so overriding it lets a case
    // choose the state bits freely.
    class Stateful : public Object3D {
    public:
        uint32_t StateWord() const override { return state; }
        uint32_t state = 0;
    };
    // Type 0 refuses even a destroyable object. Type 1 takes the hero but not an actor, type 3
    // takes what can be destroyed but not a plain object, and for both of these the state bit
    // 0x100 turns the shadow off. Type 4 casts for a plain object even with that bit set.
    const Case cases[] = {
        {0, kKindToDestroy, 0, false},
        {1, kKindHero | kKindToDestroy, 0, true},
        {1, kKindHero | kKindToDestroy, 0x100, false},
        {1, kKindActor | kKindToDestroy, 0, false},
        {3, kKindToDestroy, 0, true},
        {3, kKindToDestroy, 0x100, false},
        {3, kKindObject3D, 0, false},
        {4, kKindObject3D, 0x100, true},
    };
    for (const Case& c : cases) {
        Stateful object;
        // The kind is added to the bits the constructor set, not put in their place, so the object
        // remains an Object3D for the rules.
        object.kind |= c.kind;
        object.state = c.state;
        EXPECT_EQ(shadowTypeTable[c.type].Allows(object), c.casts) << c.type << " " << c.kind;
    }
}

TEST(Object3DDefinition, SaveTextOfAFreshObject) {
    Object3D object;
    std::string text;
    object.SaveProperties(text);
    // The order and the three decimals are part of the format, while text before and after this
    // block is allowed. Angle and direction are saved separately: a fresh object has angle 0 with
    // direction (0, 0, 1), although SetAngle(0) would give (1, 0, 0).
    EXPECT_NE(text.find(" (angleUp 0.000)\n (angle 0.000)\n (scale 1.000)\n (vup 0.000 1.000 0.000)\n"
                        " (dir 0.000 0.000 1.000)\n (pos 0.000 0.000 0.000)\n"),
              std::string::npos)
        << text;
}

TEST(Object3DDefinition, SavedPropertiesComeBack) {
    TestLocation location;
    location.groundHeight = 4;
    Object3D object;
    object.location = &location;
    const std::map<std::string, std::string> files{
        {"saved", "(angleUp 20) (angle 45) (scale 2) (pos 1 9 3) (vup 0 0 1) (other 1)"}};
    Parcon parcon(MemoryFileOpener(&files));
    ASSERT_TRUE(parcon.Parse("saved", true));
    int known = 0;
    // Element 0 of the root is not one of the properties: starting at 1 still finds the five known
    // ones. LoadSavedProperty returns false for a name it does not know, so "other" is left out of
    // the count.
    for (int i = 1; i < parcon.root->Count(); ++i) {
        ParconCursor cursor((*parcon.root)[i].list);
        known += object.LoadSavedProperty(cursor) ? 1 : 0;
    }
    EXPECT_EQ(known, 5);
    EXPECT_FLOAT_EQ(object.Pose().AngleUp(), 20);
    EXPECT_FLOAT_EQ(object.Pose().Angle(), 45);
    // The direction is still the fresh object's (0, 0, 1); had it been derived from the 45
    // degrees, z would be 0.707.
    EXPECT_NEAR(object.Pose().Direction().z, 1, 1e-6f) << "the angle alone leaves the direction";
    EXPECT_FLOAT_EQ(object.Pose().Scale(), 2);
    // Loading the position snaps it to the location's ground, so the saved height of 9 becomes 4.
    // The location must therefore be set before the properties are loaded.
    EXPECT_FLOAT_EQ(object.GetPosition().y, 4) << "dropped on the ground";
    EXPECT_FLOAT_EQ(object.Pose().Up().z, 1);
    object.location = nullptr;
}

TEST(Object3DDefinition, GridLinksFollowRelinks) {
    TestLocation location;
    auto* object = new BoxObject();
    object->boxMin = {-1, 0, -1};
    object->boxMax = {1, 2, 1};
    location.objects.Add(object);
    object->ComputeBoxCorners();
    object->UpdateBoundsData();
    object->Place(10, 0, 20);
    object->Update();
    ASSERT_EQ(location.buckets.count(object), 1u);
    // The two grid links use different extents: the bucket starts a full cylinder radius before x,
    // at 10 - 1.41421 = 8.58579, while the rectangle reaches a quarter of the collision radius
    // past z, to 20 + 0.2475.
    EXPECT_NEAR(location.buckets[object][0], 10 - 1.41421f, 1e-3f);
    EXPECT_NEAR(location.rects[object][3], 20 + 0.99f / 4, 1e-3f);
    // The update has served the relink, so no request is left over from the placement.
    EXPECT_FALSE(object->RelinkRequested());
    object->SetDisabled(1);
    EXPECT_EQ(location.buckets.count(object), 0u);
    object->SetDisabled(0);
    // Disabling unlinks the object at once, whereas enabling raises a request that an update then
    // serves, as it did above.
    EXPECT_TRUE(object->RelinkRequested());
}
