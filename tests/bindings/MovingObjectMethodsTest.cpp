// The methods of MovingObject through "go", as the game's scripts call them, and move handlers that call
// back into the object.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bindings/GoTestFixture.h"
#include "bindings/ObjectBindings.h"
#include "foundation/Angles.h"
#include "foundation/AppState.h"
#include "foundation/FoundationHooks.h"
#include "gameflow/GameManager.h"
#include "location/Location.h"
#include "objects/MovingObject.h"

namespace {

// Places one MovingObject at the origin of a fresh GoTest world, so that Lua snippets can drive it
// through "go" while the C++ side checks or prepares it through the mover pointer. Position names
// are answered by a stub that knows a single place.
class MovingObjectMethodsTest : public GoTest {
protected:
    void SetUp() override {
        GoTest::SetUp();
        mover = new MovingObject();
        goList->Add(mover, -1);
        // The snippets address the object by the literal id 1, so nothing may be added to the list
        // before it.
        ASSERT_EQ(mover->id, GameObjectId(1));
        mover->PlaceOnArea({0, 0, 0}, false);
        // Returns 0 for a known name and 1 for an unknown one. The output is zeroed even on
        // failure, so a caller that ignored the result would act on the origin.
        foundationHooks.resolvePositionName = [](const char* name, Vector3* out, int, int) {
            out->Set(0, 0, 0);
            if (std::string(name) != "gate") return 1;
            out->Set(0, 0, -5);
            return 0;
        };
    }
    MovingObject* mover = nullptr;
};

}  // namespace

// The cases run in order on one object and build on each other: the heading starts at 90, the
// first rotate by 45 moves only the target to 135, and the second, with the immediate flag, adds
// 45 to that target and gives 180. Reordering or removing a row changes later answers.
TEST_F(MovingObjectMethodsTest, ValuesAnswerAsTheTableSays) {
    struct Case {
        const char* snippet;
        // The global r as text, so a Lua nil is compared as "nil".
        const char* result;
    };
    const Case cases[] = {
        {"r = go(1, \"movingState\")", "idle"},
        {"r = go(1, \"isMoving\")", "nil"},
        {"r = go(1, \"angle\")", "90"},
        {"r = go(1, \"isRotating\")", "nil"},
        {"go(1, \"rotate\", 45) r = go(1, \"isRotating\")", "1"},
        {"r = go(1, \"angle\")", "90"},
        {"go(1, \"rotate\", 45, 1) r = go(1, \"angle\")", "180"},
        {"r = go(1, \"isRotating\")", "nil"},
        {"r = go(1, \"movingSpeed\")", "0"},
        {"r = go(1, \"movingSpeed\", 2.5)", "2.5"},
        {"r = go(1, \"stopMovingOnEnd\")", "1"},
        {"r = go(1, \"stopMovingOnEnd\", 0)", "0"},
        {"r = go(1, \"stopMovingOnEnd\", 7)", "1"},
        {"go(1, \"rotateToPoint\", {x = 0, y = 0, z = 10}, 1) r = go(1, \"angle\")", "90"},
        {"go(1, \"rotateToPoint\", \"gate\", 1) r = go(1, \"angle\")", "-90"},
        {"go(1, \"place\", \"gate\") r = go(1, \"pos\").z", "-5"},
        {"go(1, \"place\", {x = 3, y = 9, z = 4}) r = go(1, \"pos\").y", "0"},
        {"go(1, \"place\", {x = 3, y = 9, z = 4}, 1) r = go(1, \"pos\").y", "9"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run(c.snippet), 0) << c.snippet << ErrorLog();
        EXPECT_EQ(Global("r"), c.result) << c.snippet;
    }
    // A state number without a name gets the fallback word, spelled exactly as the scripts receive
    // it.
    mover->SetMoveState(7);
    ASSERT_EQ(Run("r = go(1, \"movingState\")"), 0);
    EXPECT_EQ(Global("r"), "unknow");
}

TEST_F(MovingObjectMethodsTest, UnknownPositionNamesChangeNothing) {
    // Position and heading both differ from what the zeroed output of a failed lookup would give,
    // so using it would show.
    mover->PlaceOnArea({3, 0, 4}, false);
    mover->SetTargetHeading(30);
    mover->TurnNow();
    ASSERT_EQ(Run("go(1, \"place\", \"nowhere\")\n"
                  "go(1, \"place\", \"nowhere\", 1)\n"
                  "go(1, \"rotateToPoint\", \"nowhere\", 1)\n"
                  "go(1, \"rotateToPoint\", \"nowhere\")\n"),
              0)
        << ErrorLog();
    EXPECT_FLOAT_EQ(mover->GetPosition().x, 3);
    EXPECT_FLOAT_EQ(mover->GetPosition().z, 4);
    EXPECT_FLOAT_EQ(mover->Heading(), 30);
    // The last call lacks the immediate flag and could alter only the target, which the current
    // heading would not reveal.
    EXPECT_FLOAT_EQ(mover->TargetHeading(), 30) << "no turn toward the origin";
}

TEST_F(MovingObjectMethodsTest, StopHandlerKeepsTheObjectMovingThroughStopMovingOnEnd) {
    ASSERT_EQ(
        Run("log = \"\"\n"
            "function Started(id, state) log = log .. \"start:\" .. state .. \" \" end\n"
            "function Stopped(id, state) log = log .. \"stop:\" .. state .. \" \" go(id, \"stopMovingOnEnd\", 0) end\n"
            "go(1, \"evOnStartMoving\", \"Started\")\n"
            "go(1, \"evOnStopMoving\", \"Stopped\")\n"),
        0)
        << ErrorLog();
    const double savedFrameTime = frameClock.actFrameTime;
    // One-second frames let two updates bring the object to its target.
    frameClock.actFrameTime = 1.0;
    mover->MoveTo({3, 0, 0}, 2, 0, true);
    mover->Update();
    mover->Update();
    EXPECT_FLOAT_EQ(mover->GetPosition().x, 3);
    EXPECT_EQ(mover->CurrentMoveState(), MovingObject::kMove) << "the handler kept it in its move state";
    frameClock.actFrameTime = savedFrameTime;
    // Handlers receive the state name in upper case, while movingState answers in lower case.
    ExpectGlobals({{"log", "start:MOVE stop:MOVE "}});

    ASSERT_EQ(Run("go(1, \"stopMoving\") r = go(1, \"movingState\")"), 0) << ErrorLog();
    EXPECT_EQ(Global("r"), "move") << "stopMoving asks the handler too";
    // The handler has to be cleared first: left in place, it would set stopMovingOnEnd back to 0
    // during stopMoving and the object would stay in its move state.
    ASSERT_EQ(Run("go(1, \"evOnStopMoving\") go(1, \"stopMovingOnEnd\", 1) go(1, \"stopMoving\")\n"
                  "r = go(1, \"movingState\")"),
              0)
        << ErrorLog();
    EXPECT_EQ(Global("r"), "idle");
    EXPECT_FALSE(mover->StopHandler().name.has_value()) << "no name clears the handler";

    // A one-shot handler is spent before its function runs, so one the function sets in its place stays.
    ASSERT_EQ(Run("function Once(id, state) go(id, \"evOnStopMoving\", \"Again\") end\n"
                  "go(1, \"evOnStopMoving\", \"Once\", 1) go(1, \"stopMoving\")"),
              0)
        << ErrorLog();
    // The object was already idle, so this also shows that stopMoving runs the handler without any
    // movement to end.
    EXPECT_EQ(mover->StopHandler().name.value_or(""), "Again");
    EXPECT_EQ(mover->StopHandler().oneShot, 0);
}
