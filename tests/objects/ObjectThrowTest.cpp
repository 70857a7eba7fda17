// The throw an object is on: what each advance tells the object, a throw started by the handler of the one
// ending, and a throw saved and made again; then the same through an object's update and its handlers.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "objects/Object3D.h"
#include "objects/Object3DTestUtil.h"
#include "objects/ObjectThrow.h"
#include "objects/Trajectory.h"

// The automatic launch angle: for a target level or above, a fifth of the way from its elevation up to the
// vertical, and at least 5 degrees over the minimum; for a target below, the minimum itself.
TEST(ObjectThrow, TheAutomaticAngleRisesWithTheTargetAndKeepsItsMinimum) {
    struct Case {
        const char* name;
        Vector3 target;  // from the origin
        float minimum, angle;
    };
    const Case cases[] = {
        {"level, low minimum", {10, 0, 0}, 10, 18},
        {"level, high minimum", {10, 0, 0}, 30, 35},
        {"45 degrees up, low minimum", {10, 10, 0}, 10, 54},
        {"45 degrees up, high minimum", {0, 10, 10}, 60, 65},
        {"below", {10, -10, 0}, 20, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(ObjectThrow::AutoAngle({0, 0, 0}, c.target, c.minimum), c.angle, 1e-3f);
    }
}

TEST(ObjectThrow, AdvanceTellsWhatTheStepDid) {
    ObjectThrow flight;
    EXPECT_EQ(flight.Advance(1), ThrowStep::kNone) << "not thrown";
    ASSERT_TRUE(flight.Linear({0, 0, 0}, {10, 0, 0}, 5, 30));
    EXPECT_EQ(flight.Advance(0), ThrowStep::kNone) << "no time";
    EXPECT_EQ(flight.Advance(1), ThrowStep::kMoved);
    EXPECT_FLOAT_EQ(flight.Path()->current.x, 5);
    EXPECT_EQ(flight.Advance(1), ThrowStep::kArrived);
    EXPECT_FLOAT_EQ(flight.Path()->current.x, 10);
    flight.EndAdvanced();
    EXPECT_EQ(flight.Path(), nullptr);
    EXPECT_TRUE(flight.InFlight()) << "down only when the next advance finds no trajectory";
    EXPECT_EQ(flight.Advance(1), ThrowStep::kLanded);
    EXPECT_FALSE(flight.InFlight());
    EXPECT_EQ(flight.Advance(1), ThrowStep::kNone);

    // A throw that cannot be made takes the one before with it.
    ASSERT_TRUE(flight.Linear({0, 0, 0}, {10, 0, 0}, 5, 30));
    EXPECT_FALSE(flight.AtAngle({0, 0, 0}, {0, 50, 0}, 45, 300)) << "straight above";
    EXPECT_EQ(flight.Path(), nullptr);
    EXPECT_FALSE(flight.InFlight());
}

TEST(ObjectThrow, EndKeepsAThrowStartedSince) {
    ObjectThrow flight;
    ASSERT_TRUE(flight.Up({0, 0, 0}, 10, 300, 0));
    ASSERT_EQ(flight.Advance(0.05f), ThrowStep::kMoved);
    // A jump of the same kind: its trajectory may well take the memory the ended one leaves.
    ASSERT_TRUE(flight.Up({0, 0, 0}, 20, 300, 0));
    const Trajectory* started = flight.Path();
    flight.EndAdvanced();
    ASSERT_EQ(flight.Path(), started);
    EXPECT_EQ(static_cast<const JumpTrajectory*>(started)->apex, 20);
    EXPECT_TRUE(flight.InFlight());
    // The next end is that throw's own.
    ASSERT_EQ(flight.Advance(0.05f), ThrowStep::kMoved);
    flight.EndAdvanced();
    EXPECT_EQ(flight.Path(), nullptr);
}

TEST(ObjectThrow, SavedThrowGoesOnWhereItWas) {
    struct Case {
        const char* what;
        std::function<bool(ObjectThrow&)> start;
    };
    const Case cases[] = {
        {"arc",
         [](ObjectThrow& f) {
             return f.AtAngle({1, 2, 3}, {101, -8, 43}, 30, 300);
         }},
        {"jump",
         [](ObjectThrow& f) {
             return f.Up({1, 2, 3}, 10, 300, -2);
         }},
        {"line",
         [](ObjectThrow& f) {
             return f.Linear({1, 2, 3}, {11, 2, -7}, 5, 30);
         }},
    };
    for (const Case& c : cases) {
        ObjectThrow flight;
        ASSERT_TRUE(c.start(flight)) << c.what;
        flight.Advance(0.05f);
        flight.Advance(0.05f);
        const std::optional<SavedThrow> saved = flight.Saved();
        ASSERT_TRUE(saved) << c.what;
        ObjectThrow resumed;
        ASSERT_TRUE(resumed.Resume(*saved)) << c.what;
        EXPECT_TRUE(resumed.InFlight()) << c.what;
        // Where it stands now and after one more step: the same as the throw it was saved from.
        for (int step = 0; step < 2; ++step) {
            const Trajectory& was = *flight.Path();
            const Trajectory& is = *resumed.Path();
            EXPECT_EQ(is.type, was.type) << c.what;
            EXPECT_NEAR(is.current.x, was.current.x, 1e-3f) << c.what << " step " << step;
            EXPECT_NEAR(is.current.y, was.current.y, 1e-3f) << c.what << " step " << step;
            EXPECT_NEAR(is.current.z, was.current.z, 1e-3f) << c.what << " step " << step;
            EXPECT_EQ(resumed.Advance(0.05f), flight.Advance(0.05f)) << c.what;
        }
    }

    // Nothing to save without a trajectory; a kind that cannot be made leaves the throw as it was.
    ObjectThrow flight;
    EXPECT_FALSE(flight.Saved());
    ASSERT_TRUE(flight.Linear({0, 0, 0}, {10, 0, 0}, 5, 30));
    const Trajectory* going = flight.Path();
    EXPECT_FALSE(flight.Resume(SavedThrow{})) << "no kind";
    SavedThrow unreachable;
    unreachable.type = kTrajectoryBallistic;
    unreachable.target = {0, 50, 0};
    unreachable.angle = 45;
    unreachable.gravity = 300;
    EXPECT_FALSE(flight.Resume(unreachable)) << "straight above";
    EXPECT_EQ(flight.Path(), going);
    EXPECT_TRUE(flight.InFlight());
}

namespace {

// An object that writes down its throw's handlers in the order they run ('s' a step, 'e' an end), answers
// them as told, and may jump again from its end handler once.
class ThrowWatcher : public Object3D {
public:
    bool OnTrajectoryStep() override {
        calls += 's';
        Object3D::OnTrajectoryStep();
        return stepGoesOn;
    }
    bool OnTrajectoryEnd() override {
        calls += 'e';
        Object3D::OnTrajectoryEnd();
        if (jumpsAgain) {
            jumpsAgain = false;
            jumpedAgain = ThrowUp(10, 300, 0);
        }
        return endIsOver;
    }

    std::string calls;
    bool stepGoesOn = true, endIsOver = true, jumpsAgain = false, jumpedAgain = false;
};

}  // namespace

TEST(ObjectThrowHandlers, EachOutcomeCallsItsHandlers) {
    struct Case {
        const char* what;
        bool stepGoesOn, endIsOver;
        const char* calls;  // after the two updates that move and arrive
        bool pathLeft;      // a trajectory still there after them
        float x;
    };
    const Case cases[] = {
        {"moves, then arrives", true, true, "se", false, 10},
        {"the step ends the throw: the end places it where it was meant to end", false, true, "se", false, 10},
        {"the end asks for another step", true, false, "ses", true, 10},
    };
    FrameTime frame(1);
    for (const Case& c : cases) {
        ThrowWatcher object;
        object.stepGoesOn = c.stepGoesOn;
        object.endIsOver = c.endIsOver;
        ASSERT_TRUE(object.ThrowLinear({10, 0, 0}, 5, 30)) << c.what;
        object.Update();
        if (c.pathLeft || object.Throw().Path()) object.Update();
        EXPECT_EQ(object.calls, c.calls) << c.what;
        EXPECT_EQ(object.Throw().Path() != nullptr, c.pathLeft) << c.what;
        EXPECT_FLOAT_EQ(object.GetPosition().x, c.x) << c.what;
        EXPECT_TRUE(object.Throw().InFlight()) << c.what;
        if (c.pathLeft) continue;
        // Landing calls no handler.
        object.Update();
        EXPECT_FALSE(object.Throw().InFlight()) << c.what;
        EXPECT_EQ(object.calls, c.calls) << c.what;
    }
}

TEST(ObjectThrowHandlers, AThrowStartedByTheEndHandlerGoesOn) {
    FrameTime frame(0.05);
    ThrowWatcher object;
    object.jumpsAgain = true;
    ASSERT_TRUE(object.ThrowUp(10, 300, 0));
    for (int i = 0; i < 20 && object.calls.find('e') == std::string::npos; ++i) object.Update();
    ASSERT_TRUE(object.jumpedAgain) << "the first jump ended and started the second";
    ASSERT_NE(object.Throw().Path(), nullptr) << "the second jump stays";
    const float ground = object.GetPosition().y;
    object.Update();
    EXPECT_GT(object.GetPosition().y, ground) << "and lifts the object";
    for (int i = 0; i < 20 && object.Throw().InFlight(); ++i) object.Update();
    EXPECT_FALSE(object.Throw().InFlight()) << "the second jump comes down too";
    EXPECT_EQ(std::count(object.calls.begin(), object.calls.end(), 'e'), 2) << object.calls;
}
