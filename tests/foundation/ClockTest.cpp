/*
 * Checks the process clock, the fixed-rate step timer and the frame counter. The timer tests pass
 * explicit times measured from the timer's own startTime, so the expected counts don't depend on
 * how fast the test runs. NextStep grants one step per call, and callers repeat it until it
 * returns false.
 */
#include <gtest/gtest.h>

#include "foundation/Clock.h"

TEST(GetTime, RunsForwardFromProcessStart) {
    double a = GetTime();
    double b = GetTime();
    EXPECT_GE(a, 0.0);
    EXPECT_GE(b, a);
    // Zero was taken at static initialisation, not at this test's first call.
    EXPECT_LT(a, 3600.0);
}

TEST(StepTimer, StepsOwedPerPoll) {
    StepTimer timer;
    timer.Start(20);
    ASSERT_EQ(timer.state, StepTimer::kRunning);
    const double start = timer.startTime;
    struct Poll {
        double elapsed;
        int expectedSteps;
    };
    // Each poll round takes every step owed by then; owed steps carry over between rounds.
    const Poll polls[] = {{0.01, 0}, {0.26, 5}, {0.27, 0}, {0.51, 5}, {3.33, 56}};
    for (const Poll& p : polls) {
        int steps = 0;
        while (timer.NextStep(start + p.elapsed)) ++steps;
        EXPECT_EQ(steps, p.expectedSteps) << "at " << p.elapsed;
    }
    EXPECT_EQ(timer.stepCount, 66u);
}

TEST(StepTimer, RateZeroTakesOneStepPerRound) {
    StepTimer timer;
    timer.Start(0);
    for (int round = 0; round < 4; ++round) {
        EXPECT_TRUE(timer.NextStep()) << round;
        EXPECT_FALSE(timer.NextStep()) << round;
    }
}

TEST(StepTimer, UnstartedNeverSteps) {
    StepTimer timer;
    EXPECT_EQ(timer.state, StepTimer::kNotStarted);
    EXPECT_FALSE(timer.NextStep());
    EXPECT_FALSE(timer.NextStep(1e9));
    timer.state = 5;  // any state above the rate-0 phases is idle
    EXPECT_FALSE(timer.NextStep(1e9));
}

TEST(StepTimer, StartsOverAfterAMillionSteps) {
    StepTimer timer;
    timer.Start(20);
    const double start = timer.startTime;
    const double late = start + 50001.0;  // 1,000,020 steps owed
    // The count is set level with the time, so no step is owed and the call only moves the start
    // to now. After that, 0.06 s x 20 = 1.2 gives a single step.
    timer.stepCount = 1000020;
    EXPECT_FALSE(timer.NextStep(late));
    EXPECT_EQ(timer.stepCount, 0u);
    EXPECT_DOUBLE_EQ(timer.startTime, late);
    EXPECT_EQ(timer.rate, 20.0);
    EXPECT_TRUE(timer.NextStep(late + 0.06));
    EXPECT_FALSE(timer.NextStep(late + 0.06));
}

TEST(StepTimer, RestartKeepsRate) {
    StepTimer timer;
    timer.Start(20);
    timer.stepCount = 7;
    timer.Restart();
    EXPECT_EQ(timer.rate, 20.0);
    EXPECT_EQ(timer.stepCount, 0u);
    EXPECT_EQ(timer.state, StepTimer::kRunning);
}

TEST(FpsCounter, ClosesASecondAndSkipsTheClosingFrame) {
    FpsCounter counter;
    counter.Reset();
    // The tenth frame falls at 1.0 s, which doesn't yet close the second.
    for (int i = 1; i <= 10; ++i) counter.CountFrame(i * 0.1);
    EXPECT_EQ(counter.frames, 10);
    EXPECT_EQ(counter.fps, 0);
    counter.CountFrame(1.5);
    // The closing frame at 1.5 s publishes the ten frames before it as they are, not scaled to the
    // 1.5 s they took.
    EXPECT_EQ(counter.fps, 10);
    EXPECT_EQ(counter.frames, 0);
    EXPECT_DOUBLE_EQ(counter.lastTime, 1.5);
    counter.CountFrame(2.0);
    counter.CountFrame(2.4);
    EXPECT_EQ(counter.frames, 2);
    counter.CountFrame(2.502);  // 1.002 s after the close
    EXPECT_EQ(counter.fps, 2);
    EXPECT_EQ(counter.frames, 0);
}
