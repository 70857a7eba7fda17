// The methods of Object3D and ToDestroy through "go", as the game's scripts call them.

#include <gtest/gtest.h>

#include <string>

#include "../models/ModelFixtures.h"
#include "bindings/GoTestFixture.h"
#include "bindings/ObjectBindings.h"
#include "foundation/Angles.h"
#include "foundation/AppState.h"
#include "foundation/Exception.h"
#include "gameflow/GameManager.h"
#include "location/Location.h"
#include "objects/Object3D.h"
#include "objects/ToDestroy.h"
#include "script/ScriptClasses.h"

namespace {

// Every test starts with one barrel that has no model in the fixture's object list. Tests that
// need a model or hit points make a second object of their own.
class Object3DMethodsTest : public GoTest {
protected:
    void SetUp() override {
        GoTest::SetUp();
        ScratchDirectory::Write("data/obj/barrel.object3d", "(name \"Barrel\")\n");
        barrel = static_cast<Object3D*>(goList->CreateObject("data\\obj\\barrel.object3d", nullptr, true));
        ASSERT_NE(barrel, nullptr);
        // The snippets write the id 1 as a literal, so the barrel must be the first object the
        // list numbers.
        ASSERT_EQ(barrel->id, GameObjectId(1));
    }
    Object3D* barrel = nullptr;
};

}  // namespace

// The snippets run in order on the same barrel and each leaves its effect behind, so the checks
// after the loop see what the whole table did. Moving a row can change the answers of later rows.
TEST_F(Object3DMethodsTest, ValuesAnswerAsTheTableSays) {
    struct Case {
        const char* snippet;
        const char* result;
    };
    // A switch that is off answers nil, not 0: "shadow" gives nil for 0 but 3 for 3. "angUp" is
    // held below the vertical, so 120 becomes 89. Both "throwAngle" rows aim 100 up at 45 degrees,
    // where a straight line climbs only 10 over 10 units across, so no throw starts and the answer
    // is nil.
    const Case cases[] = {
        {"r = go(1, \"alpha\")", "1"},
        {"r = go(1, \"alpha\", 0.5)", "0.5"},
        {"r = go(1, \"scale\", 2)", "2"},
        {"r = go(1, \"isAnimating\")", "nil"},
        {"r = go(1, \"shadow\", 0)", "nil"},
        {"r = go(1, \"shadow\", 3)", "3"},
        {"r = go(1, \"toTake\")", "nil"},
        {"r = go(1, \"toTake\", 1)", "1"},
        {"r = go(1, \"angUp\", 120)", "89"},
        {"r = go(1, \"throwAngle\", {x = 0, y = 100, z = 0}, 45)", "nil"},
        {"r = go(1, \"throwAngle\", {x = 10, y = 100, z = 0}, 45)", "nil"},
        {"r = go(1, \"throwUp\", 0)", "nil"},
        {"r = go(1, \"throwUp\", 5, 30)", "1"},
        {"r = go(1, \"attachedParticle\", \"none\", 1)", "-1"},
        {"r = go(1, \"throwAccelerate\", 3)", "nil"},
        {"r = go(1, \"area\")", "-1"},
        {"r = go(1, \"areaAng\")", "0"},
    };
    for (const Case& c : cases) {
        // A snippet that fails to run ends the test, since later rows build on it; a wrong answer
        // is only noted and the loop goes on.
        ASSERT_EQ(Run(c.snippet), 0) << c.snippet << ErrorLog();
        EXPECT_EQ(Global("r"), c.result) << c.snippet;
    }
    EXPECT_EQ(barrel->Visibility().BaseAlpha(), 0.5f);
    // 0.5 * 255 is 127.5, and the fraction is dropped, not rounded up to 128.
    EXPECT_EQ(barrel->Visibility().ByteAlpha(), 127);
    // The flight is the one "throwUp" began with 5 and 30; the rows after it did not end it.
    EXPECT_TRUE(barrel->Throw().InFlight());
}

TEST_F(Object3DMethodsTest, PlacingTurningAndMoving) {
    ASSERT_EQ(Run("go(1, \"placePos\", {x = 3, y = 9, z = 4})\n"
                  "go(1, \"rotate\", 90)\n"
                  "a = go(1, \"angle\")\n"
                  "go(1, \"vDir\", {x = 1, y = 1, z = 0})\n"
                  "u = go(1, \"angUp\")\n"
                  "p = go(1, \"pos\")\n"
                  "py = p.y\n"
                  "go(1, \"setPosY\", 2)\n"
                  "go(1, \"rotateToPoint\", {x = 3, y = 0, z = 10})\n"
                  "go(1, \"evOnEndThrow\", \"Landed\", 1)\n"
                  "go(1, \"timeRemove\", 5)\n"),
              0)
        << ErrorLog();
    // The direction {1, 1, 0} rises one unit for one across, hence 45 degrees. The height 9 given
    // to "placePos" does not come back: "pos" answers 0, and it is read before "setPosY" raises
    // the barrel by 2.
    ExpectGlobals({{"a", "-180"}, {"u", "45"}, {"py", "0"}});
    EXPECT_FLOAT_EQ(barrel->Pose().HeightOffset(), 2);
    EXPECT_EQ(barrel->Handlers().Get(ObjectEvent::ThrowEnd).name.value_or(""), "Landed");
    // The 1 after the handler's name in "evOnEndThrow" is this one-shot mark.
    EXPECT_EQ(barrel->Handlers().Get(ObjectEvent::ThrowEnd).oneShot, 1);
    EXPECT_EQ(barrel->persistent, 0);
    EXPECT_FLOAT_EQ(barrel->RemoveTimer().Limit(), 5);

    // Names no resolver knows fail the method, changing nothing.
    const Vector3 before = barrel->GetPosition();
    // Both vectors are copies taken before the failing calls, so they keep the old values to
    // compare with.
    const Vector3 direction = barrel->Pose().Direction();
    ASSERT_EQ(Run("go(1, \"placePos\", \"nowhere\")\n"
                  "r = go(1, \"throwAngle\", \"nowhere\", 45)\n"
                  "go(1, \"rotateToPoint\", \"nowhere\")\n"),
              0)
        << ErrorLog();
    EXPECT_EQ(Global("r"), "nil");
    EXPECT_FLOAT_EQ(barrel->GetPosition().x, before.x);
    EXPECT_FLOAT_EQ(barrel->Pose().Direction().x, direction.x);
    EXPECT_FALSE(barrel->Throw().InFlight());
}

TEST_F(Object3DMethodsTest, UnknownAnimationStopsTheProgram) {
    // Models are looked up through a global pointer, which is turned to this local cache for the
    // walker's sake. It has to be turned back before the test returns, or it would point at a
    // destroyed cache.
    CoreModelCache cache;
    cache.Init();
    CoreModelCache* previous = coreModelCache;
    coreModelCache = &cache;
    modeltest::WriteChainModel("(animation move.raw.anm idle)\n");
    ScratchDirectory::Write("data/obj/walker.object3d", "(model \"m\\\\chain.mdl\")\n");
    auto* walker = static_cast<Object3D*>(goList->CreateObject("data\\obj\\walker.object3d", nullptr, true));
    ASSERT_NE(walker->Model(), nullptr);
    const std::string self = std::to_string(walker->id.Value());
    ASSERT_EQ(Run("go(" + self + ", \"anim\", \"idle\", 0, 2, 1)\nr = go(" + self + ", \"isAnimating\")\n"), 0)
        << ErrorLog();
    EXPECT_EQ(Global("r"), "1");
    ASSERT_EQ(Run("go(" + self + ", \"stopAnim\")\nr = go(" + self + ", \"isAnimating\")\n"), 0) << ErrorLog();
    EXPECT_EQ(Global("r"), "nil") << "the model stopped";
    EXPECT_STREQ(walker->Animation().Name(), "idle") << "the object keeps what it last played";
    // As the game function Anim and an actor's anim: the model's error, naming the animation.
    std::string fatal;
    // The model's error is a C++ exception that passes through Run, not a failed script status. If
    // nothing were thrown, the text would stay empty and the comparison below would fail.
    try {
        Run("go(" + self + ", \"anim\", \"dance\")");
    } catch (const Exception& e) {
        fatal = e.message;
    }
    EXPECT_EQ(fatal, "Object3D:Cal3D: Cannot find animation- dance");
    EXPECT_STREQ(walker->Animation().Name(), "idle") << "the failed call changed nothing";
    // The walker goes while the cache that served its model still works; only then is the cache
    // shut down and the old pointer restored.
    goList->Remove(walker, true);
    cache.Shutdown();
    coreModelCache = previous;
    // Without a model the name is only recorded.
    ASSERT_EQ(Run("go(1, \"anim\", \"dance\")"), 0) << ErrorLog();
    EXPECT_STREQ(barrel->Animation().Name(), "dance");
}

TEST_F(Object3DMethodsTest, DamageThroughGo) {
    ScratchDirectory::Write("data/obj/crate.todestroy", "(name \"Crate\") (hp 10)\n");
    // The crate is built by hand here, so it needs its location before it loads, and its id is
    // read only after the list has taken it in.
    auto* crate = new ToDestroy();
    crate->location = location.get();
    crate->Load("data\\obj\\crate.todestroy", false);
    goList->Add(crate);
    const std::string self = std::to_string(crate->id.Value());
    ASSERT_EQ(Run("a = go(" + self +
                  ", \"isAlive\")\n"
                  "go(" +
                  self +
                  ", \"damage\", 4)\n"
                  "go(" +
                  self + ", \"delayDamage\", 3, 1, 2, 1, 1, \"en\")\n"),
              0)
        << ErrorLog();
    EXPECT_EQ(Global("a"), "1");
    // 10 less the immediate 4. The delayed damage is only recorded, since nothing updates the
    // crate.
    EXPECT_FLOAT_EQ(crate->Vitals().Hp(), 6);
    ASSERT_NE(crate->Delayed(), nullptr);
    // The letters fill the number from its lowest byte: 'e' is 0x65 and 'n' is 0x6E above it, and
    // the two bytes left over are zero.
    EXPECT_EQ(crate->Delayed()->energyType, 0x6E65u) << "a short type is zero-padded";
    EXPECT_NE(crate->FindScriptMethod("alpha"), nullptr) << "Object3D's table follows";
}

TEST_F(Object3DMethodsTest, ShadowsTypeKeepsWithinItsTable) {
    // The setting is global and outlives the test, so it is put back at the end.
    const int previous = shadowType;
    ASSERT_EQ(Run("a = ShadowsType()\nb = ShadowsType(9)\nc = ShadowsType(-2)\nd = ShadowsType(2.7)\n"), 0)
        << ErrorLog();
    // Without an argument the function only reads. A given number loses its fraction, 2.7 becoming
    // 2, and is held within 0 to 4, so 9 gives 4 and -2 gives 0.
    ExpectGlobals({{"a", "3"}, {"b", "4"}, {"c", "0"}, {"d", "2"}});
    shadowType = previous;
}

TEST_F(Object3DMethodsTest, ThrowAndDeathHandlersReachTheScripts) {
    // Landed adds the id it receives, so one landing of barrel 1 makes 1 and a second would make
    // 2. That tells a one-shot handler from a lasting one.
    ASSERT_EQ(Run("steps = 0\nlanded = 0\n"
                  "function Step(id) steps = steps + 1 end\n"
                  "function Landed(id) landed = landed + id end\n"
                  "function Died(id) dead = id end\n"
                  "go(1, \"evOnUpdateThrow\", \"Step\")\n"
                  "go(1, \"evOnEndThrow\", \"Landed\", 1)\n"),
              0)
        << ErrorLog();
    ASSERT_TRUE(barrel->ThrowLinear({10, 0, 0}, 5, 30));
    const double saved = frameClock.actFrameTime;
    frameClock.actFrameTime = 0.5;
    for (int i = 0; i < 6; ++i) barrel->Update();
    // The second throw is there to land again after the one-shot handler has been used up. Across
    // both throws Step runs 6 times in 12 updates, so it is not called on every update.
    ASSERT_TRUE(barrel->ThrowLinear({0, 0, 0}, 5, 30));
    for (int i = 0; i < 6; ++i) barrel->Update();
    frameClock.actFrameTime = saved;
    ExpectGlobals({{"steps", "6"}, {"landed", "1"}});
    EXPECT_FALSE(barrel->Handlers().Get(ObjectEvent::ThrowEnd).name.has_value()) << "a one-shot handler fires once";

    ScratchDirectory::Write("data/obj/crate.todestroy", "(hp 1) (onDie \"Died\")\n");
    auto* crate = new ToDestroy();
    crate->location = location.get();
    crate->Load("data\\obj\\crate.todestroy", false);
    goList->Add(crate);
    // 5 damage against 1 hit point kills at once, and no update runs before the check: the death
    // handler is called from within Damage.
    crate->Damage(5, nullptr, nullptr, 0, 0, false);
    EXPECT_EQ(Global("dead"), std::to_string(crate->id.Value()));
}
