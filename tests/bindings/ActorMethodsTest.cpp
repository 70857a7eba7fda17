// The actor's methods through "go", as the game's scripts call them: each actor kind answers the Actor
// table through its own (empty) one, targets given by name resolve through the location's developer
// points, and the queue, walking-point and charging methods act on the actor.

#include <gtest/gtest.h>

#include <string>

#include "../models/ModelFixtures.h"
#include "actors/ActorScript.h"
#include "actors/Actors.h"
#include "actors/WalkingPath.h"
#include "bindings/GoTestFixture.h"
#include "foundation/Exception.h"
#include "foundation/FrameClock.h"
#include "location_objects/DevModel.h"
#include "location_objects/DevObject.h"
#include "location_objects/LocationEntries.h"
#include "support/ScratchDirectory.h"
#include "support/WalkGrid.h"

namespace {

// Scripts run here against one live actor, addressed as go(1, ...), in a small location with a
// named point "gate". Each test gets its own location, actor and point, so what one changes on
// them does not reach the next.
class ActorMethodsTest : public GoTest {
protected:
    walkgrid::SharedBuffers buffers;  // the path finder's
    void SetUp() override {
        GoTest::SetUp();
        // A flat walk grid of 8 x 8 squares of 10, the actor in the middle of square (1, 1).
        SetCurrentLocation(nullptr);
        location = std::make_unique<Location>();
        walkgrid::Make(*location, 8, 8);
        location->WalkArea().Build(true);
        SetCurrentLocation(location.get());
        foundationHooks.resolvePositionName = ResolvePointName;
        actor = new Actor();
        goList->Add(actor, -1);
        // The snippets write the id out as go(1, ...), so they reach this actor only if it got id
        // 1.
        ASSERT_EQ(actor->id, GameObjectId(1));
        // The grid is 80 units wide with the origin in its middle, so on x the centre of square 1
        // is -40 + 15 = -25, the value the "pos" case expects.
        start = walkgrid::Centre(*location, 1, 1);
        actor->PlaceOnArea(start, false);
        gate = walkgrid::Centre(*location, 5, 4);
        AddPoint("gate", gate);
    }
    // The name and the position belong to the model, while the point is what the location lists
    // among its developer objects. Both have to be added and linked for a name to lead to a place.
    void AddPoint(const char* name, const Vector3& at) {
        auto* model = new DevModel;
        auto* point = new DevPoint;
        model->SetDevObject(point);
        model->SetName(name);
        model->SetPosition(at);
        AddPlacedObject(location.get(), model);
        location->DevObjects().Add(point);
    }
    // The records the actor's queue holds, as "type" or "type:count" (delays), in order.
    std::string QueueText() {
        std::string text;
        // NextCommand has to run before Current, as it steps to the record that Current then
        // returns. Reading uses the records up: a second call gives only what was queued in
        // between.
        CommandQueue& queue = actor->Commands();
        while (queue.NextCommand()) {
            QueuedCommand c = queue.Current();
            text += std::to_string(c.type);
            if (c.type == kCommandDelay) text += ":" + std::to_string(c.count);
            // The casts cut the fraction off towards zero. Expected texts built from a point must
            // cut it the same way, or a centre off the whole numbers would not compare equal.
            if (c.type == kCommandWalk || c.type == kCommandMove)
                text += "@" + std::to_string(static_cast<int>(c.point.x)) + "," +
                        std::to_string(static_cast<int>(c.point.z));
            text += " ";
        }
        return text;
    }
    Actor* actor = nullptr;
    // Centres of squares (1, 1) and (5, 4), far enough apart that a walk between them has not
    // ended when it is checked.
    Vector3 start, gate;
};

TEST_F(ActorMethodsTest, ValuesAnswerAsTheTableSays) {
    struct Case {
        const char* snippet;
        const char* result;
    };
    // The order matters, since the cases share one actor: the 55 set by the second is what the
    // third reads back. Flags answer 1 when on and nil when off, not 0.
    const Case cases[] = {
        {"r = go(1, \"walkSpeed\")", "50"},
        {"r = go(1, \"walkSpeed\", 55)", "55"},
        {"r = go(1, \"walkSpeed\")", "55"},
        {"r = go(1, \"canBreak\")", "1"},
        {"r = go(1, \"isAi\")", "nil"},
        {"r = go(1, \"walkPointRandom\")", "1"},  // no AI: 1
        {"r = go(1, \"walkPointRandom\", 0)", "1"},
        {"r = go(1, \"walkPointWaitMin\", 0)", "nil"},
        {"r = go(1, \"isItem\", \"sword\")", "nil"},
        {"r = go(1, \"removeItem\", \"sword\")", "nil"},
        {"r = go(1, \"useMedKit\")", "nil"},
        {"r = go(1, \"pos\").x", "-25"},         // the middle of square (1, 1)
        {"r = go(1, \"movingState\")", "idle"},  // MovingObject's, through the Actor table
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run(c.snippet), 0) << c.snippet << ErrorLog();
        EXPECT_EQ(Global("r"), c.result) << c.snippet;
    }
    // The script's value has reached the motion itself, not just the answer.
    EXPECT_FLOAT_EQ(actor->Motion().WalkSpeed(), 55);
}

TEST_F(ActorMethodsTest, EveryKindAnswersTheActorMethodsThroughItsOwnTable) {
    struct Case {
        const char* className;
        uint32_t kindBit;
    };
    const Case cases[] = {{"hero", kKindHero}, {"enemy", kKindEnemy}, {"npc", kKindNpc}, {"actor", kKindActor}};
    for (const Case& c : cases) {
        // No definition file is given, so the class name alone decides what is made. The cast
        // holds because all four names are actor kinds.
        auto* made = static_cast<Actor*>(goList->CreateObject(nullptr, c.className, true));
        ASSERT_NE(made, nullptr) << c.className;
        made->Vitals().SetHp(42);
        made->Stats().SetActHpMax(90);
        // These objects get whatever id is free, so the snippet is built from the id instead of a
        // fixed number.
        const std::string self = std::to_string(made->id.Value());
        ASSERT_EQ(Run("r = go(" + self + ", \"hp\") m = go(" + self + ", \"actHpMax\")"), 0) << ErrorLog();
        ExpectGlobals({{"r", "42"}, {"m", "90"}});
        ASSERT_NE(ActorKindScriptClass(c.kindBit), nullptr) << c.className;
        goList->Remove(made, true);
    }
    // A chest is a kind of object but not of actor, so it has no table here.
    EXPECT_EQ(ActorKindScriptClass(kKindChest), nullptr);

    // A row a kind adds is found before the Actor table's, and only for that kind.
    static const ScriptMethodRow rows[] = {
        {"hp", [](void*, ScriptValues&, ScriptValues& r) { SetResultFloat(r, 0, -1); }, "", "f"},
    };
    // The table is shared by all heroes and outlives this test. Its size is taken before the row
    // is added so that the row can be cut off again at the end.
    ScriptClass* heroTable = ActorKindScriptClass(kKindHero);
    const int before = heroTable->Count();
    ScriptClassRegistry::AddMethods(heroTable, rows);
    // Different from the -1 of the added row, so the two answers show which table each object
    // used.
    actor->Vitals().SetHp(7);
    auto* hero = goList->CreateObject(nullptr, "hero", true);
    const std::string self = std::to_string(hero->id.Value());
    // "HP" finds the row "hp": method names are matched without regard to case.
    ASSERT_EQ(Run("h = go(" + self + ", \"HP\") a = go(1, \"hp\")"), 0) << ErrorLog();
    ExpectGlobals({{"h", "-1"}, {"a", "7"}});
    // Cuts the table back to its first rows, which relies on AddMethods putting new ones at the
    // end. Left in, the row would make every later hero answer -1 for its hp.
    heroTable->methods.resize(static_cast<size_t>(before));
    goList->Remove(hero, true);
}

TEST_F(ActorMethodsTest, TargetsByNameResolveThroughTheDeveloperPoints) {
    // Cut to whole numbers exactly as QueueText does it.
    const std::string at = std::to_string(static_cast<int>(gate.x)) + "," + std::to_string(static_cast<int>(gate.z));
    // walk: a known point; a name no point has walks to the origin.
    ASSERT_EQ(Run("go(1, \"walk\", \"gate\", 1)"), 0) << ErrorLog();
    // The 1 after the target asks for running. The next walk leaves it out, and run mode goes off
    // again instead of being kept.
    EXPECT_TRUE(actor->Motion().RunMode());
    ASSERT_EQ(actor->CurrentMoveState(), MovingObject::kWalk);
    EXPECT_NEAR(actor->MoveTarget().x, gate.x, 0.01f);
    EXPECT_NEAR(actor->MoveTarget().z, gate.z, 0.01f);
    ASSERT_EQ(Run("go(1, \"walk\", \"nowhere\")"), 0) << ErrorLog();
    EXPECT_FALSE(actor->Motion().RunMode());
    EXPECT_NEAR(actor->MoveTarget().x, 0, 0.01f);
    EXPECT_NEAR(actor->MoveTarget().z, 0, 0.01f);

    // qWalk and qMove: a point name queues the go and its wait; an unknown name empties the queue and queues
    // nothing.
    ASSERT_EQ(Run("go(1, \"qWalk\", \"gate\")"), 0) << ErrorLog();
    // Record 2 is the walk with its target and 11 the wait that follows it; qMove below queues 3
    // in place of 2.
    EXPECT_EQ(QueueText(), "2@" + at + " 11 ");
    // A target given as a table needs no point of that name and is used as it stands.
    ASSERT_EQ(Run("go(1, \"qMove\", {x = 2, y = 0, z = 7})"), 0) << ErrorLog();
    EXPECT_EQ(QueueText(), "3@2,7 11 ");
    ASSERT_EQ(Run("go(1, \"qDelay\", 1) go(1, \"qWalk\", \"nowhere\") go(1, \"qMove\", \"nowhere\")"), 0) << ErrorLog();
    EXPECT_EQ(QueueText(), "");
    // The same without qMove: above, its own emptying of the queue would hide a qWalk that left
    // the delay in place.
    ASSERT_EQ(Run("go(1, \"qDelay\", 1) go(1, \"qWalk\", \"nowhere\")"), 0) << ErrorLog();
    EXPECT_EQ(QueueText(), "");

    // move: an unknown name leaves the actor where it stands and empties its queue.
    actor->PlaceOnArea(start, false);
    // The walks above left the actor moving. It is stopped first so that idle below means that
    // move started nothing.
    actor->Motion().Stop();
    actor->Commands().QueueDelay(1);
    ASSERT_EQ(Run("go(1, \"move\", \"nowhere\")"), 0) << ErrorLog();
    EXPECT_EQ(actor->CurrentMoveState(), MovingObject::kIdle);
    EXPECT_EQ(QueueText(), "");
    // A known name empties the queue as well: move acts at once and drops what was waiting, where
    // qMove adds to it.
    actor->Commands().QueueDelay(1);
    ASSERT_EQ(Run("go(1, \"move\", \"gate\")"), 0) << ErrorLog();
    EXPECT_EQ(actor->CurrentMoveState(), MovingObject::kMove);
    EXPECT_NEAR(actor->MoveTarget().x, gate.x, 0.01f);
    EXPECT_TRUE(actor->Commands().IsEmpty());
}

TEST_F(ActorMethodsTest, QueueMethodsFillTheCommandQueue) {
    struct Case {
        const char* snippet;
        const char* queued;
    };
    // Delays are counted in thirtieths of a second, with the fraction dropped: 2.5 * 30 = 75, and
    // 0.99 * 30 = 29.7 becomes 29. An animation is record 1, followed by record 10, the wait for
    // it, unless the arguments rule the wait out.
    const Case cases[] = {
        {"go(1, \"qDelay\", 2.5)", "9:75 "},
        {"go(1, \"qDelay\", 0.99)", "9:29 "},
        {"go(1, \"qAnim\", \"wave\")", "1 10 "},
        {"go(1, \"qAnim\", \"wave\", 0.2, 0)", "1 "},  // no limit: no wait
        {"go(1, \"qAnim\", \"wave\", 0.2, 1, 1, 0)", "1 "},
        {"go(1, \"qWaitAnim\") go(1, \"qScript\", \"x = 1\")", "10 15 "},
        {"go(1, \"qDelay\", 1) go(1, \"resetQueue\")", ""},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run(c.snippet), 0) << c.snippet << ErrorLog();
        EXPECT_EQ(QueueText(), c.queued) << c.snippet;
        // Each case starts from an empty queue, so records of one cannot show up in the text of
        // the next.
        actor->Commands().Clear(true);
    }
}

TEST_F(ActorMethodsTest, WalkingPointMethodsNeedTheAiPathAndPoint) {
    // The actor owns its AI, which in turn refers back to the actor. Without this call the
    // walking-point methods give only their answers for an actor with no AI.
    actor->SetAi(std::make_unique<Ai>(*actor));
    ASSERT_EQ(Run("go(1, \"editWalkingPath\")"), 0) << ErrorLog();
    WalkingPath* path = actor->GetAi()->GetWalkingPath();
    ASSERT_NE(path, nullptr);
    // The actor's AI and the location's editor hold the same path object, not copies, which is why
    // clearing it later has to reach both.
    EXPECT_EQ(location->Editor().EditedPath(), path);
    // Three points give the valid indices 0 to 2, and the cases below count from zero.
    for (int i = 0; i < 3; ++i) path->AddPoint({static_cast<float>(i), 0, 0}, {0, 0, -1}, -1);
    struct Case {
        const char* snippet;
        const char* result;
    };
    // The cases run in order on one path. A call without a value reads (0.5 is what a new point
    // waits), one with a value sets it and answers the new one. Flags come back as 1 or nil
    // whatever number was given, so 5 and 3 both answer 1.
    const Case cases[] = {
        {"r = go(1, \"isAi\")", "1"},
        {"r = go(1, \"walkPointWaitMin\", 7, 9)", "nil"},  // index 7 of three
        {"r = go(1, \"walkPointWaitMin\", 1)", "0.5"},
        {"r = go(1, \"walkPointWaitMin\", 1, 2)", "2"},
        {"r = go(1, \"walkPointWaitMax\", 2, 4)", "4"},
        {"r = go(1, \"walkPointSetDir\", 0, 5)", "1"},
        {"r = go(1, \"walkPointSetDir\", 0, 0)", "nil"},
        {"r = go(1, \"walkPointRandom\", 0)", "nil"},
        {"r = go(1, \"walkPointRandom\", 3)", "1"},
        {"r = go(1, \"walkPointAnimName\", 1)", "nil"},
        {"r = go(1, \"walkPointAnimName\", 1, \"look\")", "look"},
        {"r = go(1, \"walkPointAnimName\", 1, \"\")", "nil"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run(c.snippet), 0) << c.snippet << ErrorLog();
        EXPECT_EQ(Global("r"), c.result) << c.snippet;
    }
    EXPECT_FLOAT_EQ(path->PointAt(1)->waitMin, 2);
    EXPECT_FLOAT_EQ(path->PointAt(2)->waitMax, 4);
    EXPECT_EQ(path->PointAt(0)->setDir, 0);
    // Index 7 was refused, not filled in by adding points up to it.
    EXPECT_EQ(path->Count(), 3);

    // Clearing the path takes it from the location editor too.
    ASSERT_EQ(Run("go(1, \"clearWalkingPath\") r = go(1, \"walkPointRandom\")"), 0) << ErrorLog();
    EXPECT_EQ(actor->GetAi()->GetWalkingPath(), nullptr);
    EXPECT_EQ(location->Editor().EditedPath(), nullptr);
    // With the path gone the answer is 1, the same as for an actor with no AI.
    EXPECT_EQ(Global("r"), "1");
}

TEST_F(ActorMethodsTest, ChargingOverASecondAddsTheRateOfTheMaximum) {
    // The frame clock is global, so its value is kept and put back for the tests that follow.
    const double savedFrameTime = frameClock.actFrameTime;
    frameClock.actFrameTime = 1.0 / 30;
    actor->Stats().SetActHpMax(200);
    actor->Vitals().SetHp(100);
    actor->Stats().SetActEnergyMax(80);
    actor->Stats().SetEnergyAsIs(79);
    // Thirty calls of 1/30 second make one second. Life gains 0.1 * 200 = 20, from 100 to 120.
    // Energy gains 0.5 * 80 / 30, about 1.33 a call, so the first call already takes 79 past 80
    // and the rest must stay at the limit.
    for (int i = 0; i < 30; ++i) ASSERT_EQ(Run("go(1, \"chargeLife\", 0.1) go(1, \"chargeEnergy\", 0.5)"), 0);
    frameClock.actFrameTime = savedFrameTime;
    EXPECT_NEAR(actor->Vitals().Hp(), 120, 0.01f);
    EXPECT_FLOAT_EQ(actor->Stats().Energy(), 80) << "clamped at the maximum";
}

TEST_F(ActorMethodsTest, AnAnimationTheModelLacksStopsTheProgram) {
    CoreModelCache cache;
    cache.Init();
    CoreModelCache* previous = coreModelCache;
    // The test's own cache takes the place of the global one while the walker exists, because the
    // model named in its file is loaded through this pointer.
    coreModelCache = &cache;
    // The model gets a single animation, "idle", so any other name is one it lacks.
    modeltest::WriteChainModel("(animation move.raw.anm idle)\n");
    ScratchDirectory::Write("data/obj/walker.actor", "(model \"m\\\\chain.mdl\")\n");
    auto* walker = static_cast<Actor*>(goList->CreateObject("data\\obj\\walker.actor", "actor", true));
    ASSERT_NE(walker, nullptr);
    ASSERT_NE(walker->Model(), nullptr);
    const std::string self = std::to_string(walker->id.Value());
    // Starts a known animation first, to give the failed call something it could wrongly replace.
    ASSERT_EQ(Run("go(" + self + ", \"anim\", \"idle\", 0, 2, 1)\n"), 0) << ErrorLog();
    EXPECT_STREQ(walker->Animation().Name(), "idle");
    std::string fatal;
    // The failure comes out of Run as an exception rather than as a script error code, so it has
    // to be caught here to compare its message.
    try {
        Run("r = 5 r = go(" + self + ", \"anim\", \"dance\")");
    } catch (const Exception& e) {
        fatal = e.message;
    }
    EXPECT_EQ(fatal, "Object3D:Cal3D: Cannot find animation- dance");
    EXPECT_STREQ(walker->Animation().Name(), "idle") << "the failed call changed nothing";
    // The order counts: the walker goes while the cache its model came from still works, then the
    // cache is shut down, and the global pointer is put back before the local cache ends.
    goList->Remove(walker, true);
    cache.Shutdown();
    coreModelCache = previous;
}

// An actor arriving in a location (a teleport, a load) mid-walk stands there idle with its queue empty; a
// dead one stays dead.
TEST_F(ActorMethodsTest, AnActorArrivingInALocationStandsIdleWithItsQueueEmpty) {
    // The move comes first because it empties the queue; the other way round the delay would be
    // lost and the check below would fail.
    ASSERT_EQ(Run("go(1, \"move\", \"gate\") go(1, \"qDelay\", 2)"), 0) << ErrorLog();
    ASSERT_EQ(actor->CurrentMoveState(), MovingObject::kMove);
    ASSERT_FALSE(actor->Commands().IsEmpty());
    actor->OnEnterLocation("yard");
    EXPECT_EQ(actor->CurrentMoveState(), MovingObject::kIdle);
    // The movement and the actor keep separate states, and both have to be back at idle.
    EXPECT_EQ(actor->state, Actor::kStateIdle);
    EXPECT_TRUE(actor->Commands().IsEmpty());
    // Arriving sets a living actor to idle, so dying first shows that the same call does not
    // revive a dead one.
    actor->Die();
    actor->OnEnterLocation("yard");
    EXPECT_TRUE(actor->IsDead());
}

}  // namespace
