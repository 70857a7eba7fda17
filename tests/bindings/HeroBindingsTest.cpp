// The script functions over the followed actor, the hero's free points, the active actors' walk to the
// cursor and a model's animation names, as the game's scripts call them.

#include <gtest/gtest.h>

#include <string>

#include "../models/ModelFixtures.h"
#include "actors/Actors.h"
#include "actors/Hero.h"
#include "bindings/GoTestFixture.h"
#include "gui/GuiManager.h"
#include "objects/Object3D.h"
#include "support/LuaCaseTable.h"
#include "support/WalkGrid.h"

namespace {

// The tests run Lua code against a location of 8 by 8 cells holding a hero and a second actor,
// then check the script's answers or the C++ objects behind them. SetUp makes the location current
// before it adds and places the actors, and loads the Lua checker that ExpectCases feeds with
// triples of name, call and expected value. Follow picks the actor the bindings act on by writing
// its id into the camera. The current location, the camera's id and the frame's mouse state are
// shared, so the order of calls inside a test matters.
class HeroBindingsTest : public GoTest {
protected:
    walkgrid::SharedBuffers buffers;  // the path finder's
    void SetUp() override {
        GoTest::SetUp();
        // The assignment below destroys whatever location held, so it must stop being the current
        // one first.
        SetCurrentLocation(nullptr);
        location = std::make_unique<Location>();
        walkgrid::Make(*location, 8, 8);
        location->WalkArea().Build(true);
        SetCurrentLocation(location.get());
        hero = new Hero();
        goList->Add(hero, -1);
        hero->PlaceOnArea(walkgrid::Centre(*location, 1, 1), false);
        helper = new Actor();
        goList->Add(helper, -1);
        helper->PlaceOnArea(walkgrid::Centre(*location, 2, 1), false);
        ASSERT_EQ(Run(kLuaCaseCheck), 0) << ErrorLog();
    }
    void TearDown() override {
        // The mouse verdict lives on the shared input frame and not in the fixture, so a point
        // spent by one test would otherwise reach the next.
        InputFrame::Pass().FreePoint();
        GoTest::TearDown();
    }
    void Follow(GameObject* object) { location->Camera().tracedId = object ? object->id.Value() : -1; }
    // Lua builds the whole table before run sees it, so every call in the list has already had its
    // effect when the first comparison is made. A call in the middle of a triple is cut to one
    // value, which makes "no value" look like nil here.
    void ExpectCases(const std::string& cases) {
        ASSERT_EQ(Run("run({" + cases + "})"), 0) << ErrorLog();
        EXPECT_EQ(Global("failures"), "");
    }
    Hero* hero = nullptr;
    Actor* helper = nullptr;
};

TEST_F(HeroBindingsTest, TheFollowedActorAndTheHerosFreePoints) {
    hero->freePoints = 3;
    Follow(nullptr);
    ExpectCases(
        "{'nobody followed', TraceActor(), nil}, {'no hero to read', FreePoints(), nil},"
        "{'no hero to set', FreePoints(9), nil}");
    EXPECT_EQ(hero->freePoints, 3);

    Follow(helper);
    ExpectCases("{'an actor', TraceActor(), " + std::to_string(helper->id.Value()) +
                "}, {'not the hero class', FreePoints(4), nil}");
    EXPECT_EQ(hero->freePoints, 3);

    Follow(hero);
    // The calls build on each other: 3 is read, 7 is stored, a string leaves the 7, and 1e10
    // either way is held at the limits of a 32-bit int. Zero is stored as such but answered as
    // nil.
    ExpectCases("{'the hero', TraceActor(), " + std::to_string(hero->id.Value()) +
                "},"
                "{'read', FreePoints(), 3}, {'set', FreePoints(7), 7}, {'kept', FreePoints('many'), 7},"
                "{'beyond int', FreePoints(1e10), 2147483647}, {'below int', FreePoints(-1e10), -2147483648},"
                "{'none left', FreePoints(0), nil}, {'still none', FreePoints(), nil}");
    EXPECT_EQ(hero->freePoints, 0);

    // Without a location nothing answers, not even nil.
    SetCurrentLocation(nullptr);
    ExpectCases("{'count', getn({TraceActor()}), 0}, {'points', getn({FreePoints(2)}), 0}");
    // The camera still follows the hero, yet the 2 did not reach him, because the location is no
    // longer the current one.
    EXPECT_EQ(hero->freePoints, 0);
}

// A kit or a battery that cannot be used leaves no value at all (not nil), with a hero and without a location.
TEST_F(HeroBindingsTest, AnUnusedKitOrBatteryAnswersNothing) {
    Follow(hero);
    // In a vararg function arg.n counts the values passed, nil included, so 0 can only mean that
    // the call returned nothing.
    ASSERT_EQ(Run("function pack(...) return arg end\n"), 0) << ErrorLog();
    ExpectCases("{'no kit', pack(UseMedKit()).n, 0}, {'no battery', pack(UseBattery()).n, 0}");
    SetCurrentLocation(nullptr);
    ExpectCases("{'kit, no location', pack(UseMedKit()).n, 0}, {'battery, no location', pack(UseBattery()).n, 0}");
}

TEST_F(HeroBindingsTest, OnlyActiveActorsWalkToTheGroundUnderAFreeMouse) {
    const Vector3 gate = walkgrid::Centre(*location, 5, 4);
    helper->SetActive(1);
    MousePick& pick = location->Pick();
    pick.groundPoint = gate;

    struct Case {
        const char* name;
        bool mouseFree;
        bool onGround;
        bool walks;
    };
    // The walking case comes last because the helper is not reset between rounds: a walk begun
    // earlier would still show in the cases that expect none.
    const Case cases[] = {
        {"the mouse over a window", false, true, false},
        {"no ground under the cursor", true, false, false},
        {"free mouse over the ground", true, true, true},
    };
    for (const Case& c : cases) {
        // The windows' verdict on the point under the mouse, as their update leaves it on the frame.
        if (c.mouseFree)
            InputFrame::Pass().FreePoint();
        else
            InputFrame::Pass().SpendPoint();
        pick.onGround = c.onGround ? 1 : 0;
        ASSERT_EQ(Run("_WalkActivesToCursor()"), 0) << c.name << ErrorLog();
        EXPECT_EQ(helper->CurrentMoveState() == MovingObject::kWalk, c.walks) << c.name;
        EXPECT_NE(hero->CurrentMoveState(), MovingObject::kWalk) << c.name << ": the hero is not active";
    }
    EXPECT_NEAR(helper->MoveTarget().x, gate.x, 0.01f);
    EXPECT_NEAR(helper->MoveTarget().z, gate.z, 0.01f);
}

TEST_F(HeroBindingsTest, AnimationNamesOfAModelInTheModelsOrder) {
    CoreModelCache cache;
    cache.Init();
    CoreModelCache* previous = coreModelCache;
    // The global is pointed at a local cache, so the old pointer has to be back in place before
    // this test's scope ends.
    coreModelCache = &cache;
    modeltest::WriteChainModel(
        "(animation move.raw.anm idle)\n(animation move.raw.anm wave)\n(animationGroup rest idle 50 wave 50)\n"
        "(animationGroup greet wave 1)\n");
    ScratchDirectory::Write("data/obj/figure.object3d", "(model \"m\\\\chain.mdl\")\n");
    ScratchDirectory::Write("data/obj/post.object3d", "(name \"Post\")\n");
    auto* figure = static_cast<Object3D*>(goList->CreateObject("data\\obj\\figure.object3d", nullptr, true));
    auto* post = static_cast<Object3D*>(goList->CreateObject("data\\obj\\post.object3d", nullptr, true));
    ASSERT_NE(figure->Model(), nullptr);
    ASSERT_EQ(post->Model(), nullptr);
    const std::string f = std::to_string(figure->id.Value());
    const std::string p = std::to_string(post->id.Value());
    const std::string h = std::to_string(hero->id.Value());
    // The list of animations has three names because the chain model's own "move" comes before the
    // idle and wave added above. The fast list holds the groups instead, rest and greet.
    ExpectCases(
        "{'count', getn(GetObject3DAnimList(" + f + ")), 3}," + "{'first', GetObject3DAnimList(" + f +
        ")[1], 'move'}," + "{'last', GetObject3DAnimList(" + f + ")[3], 'wave'}," +
        "{'groups', getn(GetObject3DFastAnimList(" + f + ")), 2}," + "{'first group', GetObject3DFastAnimList(" + f +
        ")[1], 'rest'}," + "{'second group', GetObject3DFastAnimList(" + f + ")[2], 'greet'}," +
        "{'no model', GetObject3DAnimList(" + p + "), nil}," + "{'an actor without a model', GetObject3DAnimList(" + h +
        "), nil}," + "{'no object', GetObject3DFastAnimList(999), nil}");
    // A disabled object is not looked up.
    goList->Disable(figure, "test");
    ExpectCases("{'disabled', GetObject3DAnimList(" + f + "), nil}");
    goList->Enable(figure);
    ExpectScriptError("GetObject3DAnimList('figure')", "bad argument #1 to \"GetObject3DAnimList\"");
    ExpectScriptError("GetObject3DFastAnimList()", "bad argument #1 to \"GetObject3DFastAnimList\"");
    // The figure is deleted while the cache its model came from is still up.
    goList->Remove(figure, true);
    cache.Shutdown();
    coreModelCache = previous;
}

}  // namespace
