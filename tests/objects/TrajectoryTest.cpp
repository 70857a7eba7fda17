/*
 * Checks the three flight paths: a ballistic arc, a vertical jump and a straight line. Init works
 * out the path and answers false when none exists, so its result has to be looked at before
 * Advance is used. Advance then moves the current point by a time step and reports idle, moving or
 * arrived.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "objects/Trajectory.h"

TEST(Trajectory, NoTimeMovesNothing) {
    BallisticTrajectory arc;
    ASSERT_TRUE(arc.Init({0, 0, 0}, {100, 0, 0}, 45, 300));
    // Taken after Init, which sets the starting point, so the comparison covers the two Advance
    // calls alone.
    const Vector3 before = arc.current;
    EXPECT_EQ(arc.Advance(0), kTrajectoryIdle);
    EXPECT_EQ(arc.Advance(-1), kTrajectoryIdle);
    EXPECT_EQ(arc.current.x, before.x);
    EXPECT_EQ(arc.current.y, before.y);
}

TEST(Trajectory, BallisticSpeedReachesTheTarget) {
    // At 45 degrees to a target at the same height, v^2 = g * D.
    BallisticTrajectory arc;
    // The horizontal offsets 30 and 40 make a distance of 50, so the squared speed is 300 * 50 =
    // 15000.
    ASSERT_TRUE(arc.Init({0, 10, 0}, {30, 10, 40}, 45, 300));
    EXPECT_NEAR(arc.speed * arc.speed, 300.0f * 50.0f, 1.0f);
    // It comes down on the target at the time the horizontal distance is covered.
    const float flight = arc.distance / (arc.speed * arc.cosAngle);
    // Subtracts the time already on the arc, so that the total and not this step equals the flight
    // time.
    arc.Advance(flight - arc.elapsed);
    EXPECT_NEAR(arc.current.x, 30, 0.05f);
    EXPECT_NEAR(arc.current.z, 40, 0.05f);
    EXPECT_NEAR(arc.current.y, 10, 0.05f);
}

// The direction to the target must lie below the launch angle: 10 across and 50 up is about 79
// degrees, more than 45. A refused Init must still leave finite coordinates, since the position
// may be read.
TEST(Trajectory, BallisticRefusesWhatNoArcReaches) {
    struct Case {
        const char* what;
        Vector3 target;
        float angle, gravity;
    };
    const Case cases[] = {
        {"above the launch angle", {10, 50, 0}, 45, 300},
        {"straight above", {0, 50, 0}, 45, 300},
        {"straight below", {0, -50, 0}, 45, 300},
        {"vertical launch", {10, 0, 0}, 90, 300},
        {"no gravity", {10, 0, 0}, 45, 0},
        {"negative gravity", {10, 0, 0}, 45, -30},
    };
    for (const Case& c : cases) {
        BallisticTrajectory arc;
        EXPECT_FALSE(arc.Init({0, 0, 0}, c.target, c.angle, c.gravity)) << c.what;
        EXPECT_TRUE(std::isfinite(arc.current.x) && std::isfinite(arc.current.y)) << c.what;
    }
}

TEST(Trajectory, JumpLandsAtItsEndHeight) {
    struct Case {
        float apex, endOffset, endHeight;
        float lowest;  // the height it lands at or below
    };
    // Heights count from the start point, not from zero. An end 5 above the start lies beyond the
    // apex of 2 and is pulled down to 2.
    const Case cases[] = {{2, 0, 0, 0}, {2, -1, -1, -1}, {2, 5, 2, 2}};
    for (const Case& c : cases) {
        JumpTrajectory jump;
        ASSERT_TRUE(jump.Init({1, 5, 1}, c.apex, c.endOffset, 300));
        EXPECT_FLOAT_EQ(jump.endHeight, c.endHeight);
        float highest = 0;
        int answer = kTrajectoryMoving;
        // The cap of 1000 steps, one second, keeps a jump that does not land from hanging the
        // test. At gravity 300, rising 2 and falling back takes about 0.23 s.
        for (int i = 0; i < 1000 && answer == kTrajectoryMoving; ++i) {
            answer = jump.Advance(0.001f);
            highest = std::max(highest, jump.height);
        }
        EXPECT_EQ(answer, kTrajectoryArrived) << c.endOffset;
        EXPECT_NEAR(highest, c.apex, 0.01f);
        // The last step may carry the jump past its end height, so landing lower is accepted.
        EXPECT_LE(jump.height, c.lowest + 0.01f);
        EXPECT_FLOAT_EQ(jump.current.x, 1);
    }
    JumpTrajectory noPull;
    EXPECT_FALSE(noPull.Init({0, 0, 0}, 2, 0, 0));
}

TEST(Trajectory, LineArrivesWhenItsTimeIsUp) {
    LinearTrajectory line;
    ASSERT_TRUE(line.Init({0, 0, 0}, {10, 0, 0}, 5, 300));
    // 10 units at speed 5 take 2 s, so 1.5 s reaches 7.5 and the remaining half second arrives.
    EXPECT_FLOAT_EQ(line.duration, 2);
    EXPECT_EQ(line.Advance(1.5f), kTrajectoryMoving);
    EXPECT_FLOAT_EQ(line.current.x, 7.5f);
    EXPECT_EQ(line.Advance(0.5f), kTrajectoryArrived);

    LinearTrajectory still;
    ASSERT_TRUE(still.Init({3, 3, 3}, {3, 3, 3}, 5, 300));
    EXPECT_EQ(still.Advance(0.05f), kTrajectoryArrived) << "a line of no length arrives at once";
    EXPECT_FLOAT_EQ(still.current.x, 3);

    LinearTrajectory stopped;
    // Speed 0 would need endless time and is refused, unlike a line of no length, which is valid.
    EXPECT_FALSE(stopped.Init({0, 0, 0}, {1, 0, 0}, 0, 300));
}
