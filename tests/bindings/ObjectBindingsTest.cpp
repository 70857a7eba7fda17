/*
 * Runs Lua snippets against a small location and checks the globals they set, the state of the C++
 * objects and the logged errors. Each test starts with one crate, reached through "go" as object 1
 * or by its name; objects created later take the following ids, so the order of creation matters.
 * The tests follow a call from finding the object, through finding its method, to checking the
 * arguments, and then cover creation, naming and the place of a bone. The bone test also swaps the
 * global model cache and restores it after removing its figure.
 */
#include <gtest/gtest.h>

#include <string>

#include "../models/ModelFixtures.h"
#include "bindings/GoTestFixture.h"
#include "bindings/ObjectBindings.h"
#include "foundation/AppState.h"
#include "foundation/FoundationHooks.h"
#include "foundation/Local.h"
#include "gameflow/GameManager.h"
#include "items/Items.h"
#include "location/Location.h"
#include "objects/GameObject.h"
#include "objects/Object3D.h"
#include "script/ScriptClasses.h"

namespace {

// A game object with a position, standing in for the classes with a model.
class Placed : public GameObject {
public:
    // The method "type" answers this text, and the error for an unknown method shows it in
    // parentheses.
    const char* ClassName() const override { return "Placed"; }
    Vector3 GetPosition() const override { return position; }
    void Place(float x, float y, float z) override { position = {x, y, z}; }
    // The count shows that the script's "update" reached the object, and how often.
    void Update() override { ++updates; }
    Vector3 position;
    int updates = 0;
};

class ObjectBindingsTest : public GoTest {
protected:
    void SetUp() override {
        GoTest::SetUp();
        // The extension of an object's file picks its class, so "placed" must be registered before
        // the crate is created from crate.placed.
        RegisterObjectClass("placed", [] { return static_cast<GameObject*>(new Placed()); });
        // The location as a game loads it: from its text, by the path that names it.
        LocationFiles::Texts texts;
        ASSERT_TRUE(location->Files().MakeTexts(false, &texts));
        // This path is what the error for an unknown method shows in square brackets.
        location->Files().LoadFromMemory("data\\locations\\swamp.trn", texts, 0, 0);
        location->SetName("swamp");
        ScratchDirectory::Write("data/obj/crate.placed", "(name \"Crate\")\n(codeName \"CR8\")\n");
        // The orc and the sword are only files at this point. A test that creates them gets the
        // ids from 2 on.
        ScratchDirectory::Write("data/obj/orc.enemy", "(name \"Orc\")\n");
        ScratchDirectory::Write("data/obj/sword.weapon", "(name \"Sword\")\n");
        crate = static_cast<Placed*>(goList->CreateObject("data\\obj\\crate.placed", nullptr, true));
        ASSERT_NE(crate, nullptr);
    }
    Placed* crate = nullptr;
};

}  // namespace

TEST_F(ObjectBindingsTest, ObjectMethodsAnswerThroughGo) {
    // Names are matched without regard to case, so "CRATE" finds Crate. An argument turns a
    // question into a change that answers the new value, as the two calls of "nameVis" and of
    // "persistent" show.
    ASSERT_EQ(Run("n = go(1, \"name\")\n"
                  "t = go(\"CRATE\", \"type\")\n"
                  "f = go(1, \"file\")\n"
                  "v0 = go(1, \"nameVis\")\n"
                  "v1 = go(1, \"nameVis\", \"Old crate\")\n"
                  "p0 = go(1, \"persistent\")\n"
                  "p1 = go(1, \"persistent\", 0)\n"
                  "go(1, \"setRender\", 0)\n"
                  "go(1, \"setUpdate\")\n"
                  "go(1, \"update\")\n"
                  "go(1, \"evOnRemove\", \"Gone\")\n"
                  "go(1, \"PrintName\")\n"
                  "go(1, \"rename\", \"Box\")\n"
                  "n2 = go(\"crate\", \"name\")\n"),
              0)
        << ErrorLog();
    // The file's path comes back with each backslash doubled, as it would be written inside a
    // script's text.
    ExpectGlobals({{"n", "Crate"},
                   {"t", "Placed"},
                   {"f", "data\\\\obj\\\\crate.placed"},
                   {"v0", "nil"},
                   {"v1", "Old crate"},
                   {"p0", "1"},
                   {"p1", "0"},
                   {"n2", "Box"}});  // found under the name it had when it was added
    EXPECT_EQ(crate->renderFlag, 0);
    EXPECT_EQ(crate->updateFlag, 1);
    EXPECT_EQ(crate->updates, 1);
    EXPECT_EQ(crate->removeHandler.name.value_or(""), "Gone");
    EXPECT_NE(ConsoleText().find("Crate\n"), std::string::npos);
    ASSERT_EQ(Run("go(1, \"remove\")"), 0);
    // "remove" only marks the object, which is why the crate can still be read here.
    EXPECT_EQ(crate->removeRequested, 1);
}

TEST_F(ObjectBindingsTest, GameObjectMethodsAnswerThroughGo) {
    // The resolver answers 0 when it knows the name and has filled in the position, and nonzero
    // otherwise. For "nowhere" it leaves the output alone, and "place" then keeps the object where
    // it is.
    foundationHooks.resolvePositionName = [](const char* name, Vector3* out, int, int) {
        if (std::string(name) != "gate") return 1;
        out->Set(7, 8, 9);
        return 0;
    };
    goList->CreateObject("data\\obj\\orc.enemy", nullptr, true);
    ASSERT_EQ(Run("go(1, \"place\", {x = 1, y = 2, z = 3})\n"
                  "go(1, \"move\", {x = 0, y = 1, z = 0})\n"
                  "p = go(1, \"pos\")\n"
                  "py = p.y\n"
                  "go(1, \"place\", \"nowhere\")\n"  // unknown: the object stays
                  "q = go(1, \"pos\")\n"
                  "qx = q.x\n"
                  "go(1, \"place\", \"gate\")\n"
                  "r = go(1, \"pos\")\n"
                  "rz = r.z\n"
                  "c0 = go(1, \"capacity\")\n"
                  "c1 = go(1, \"capacity\", 12)\n"
                  "a0 = go(1, \"active\")\n"
                  "a1 = go(1, \"active\", 1)\n"
                  "a2 = go(1, \"active\", 0)\n"
                  "e1 = go(\"orc\", \"isType\", \"to_destroy\")\n"
                  "e2 = go(\"orc\", \"isType\", \"ACTOR\")\n"
                  "e3 = go(\"orc\", \"isType\", \"CHEST\")\n"
                  "e4 = go(\"orc\", \"isType\", \"nonsense\")\n"),
              0)
        << ErrorLog();
    // "move" adds to the position, so y is 2 + 1 = 3, while "place" replaces it. An enemy also
    // counts as the broader kinds "to_destroy" and "ACTOR", but not as a chest, and a kind nobody
    // knows is a plain nil, not an error.
    ExpectGlobals({{"py", "3"},
                   {"qx", "1"},
                   {"rz", "9"},
                   {"c0", "0"},
                   {"c1", "12"},
                   {"a0", "nil"},
                   {"a1", "1"},
                   {"a2", "nil"},
                   {"e1", "1"},
                   {"e2", "1"},
                   {"e3", "nil"},
                   {"e4", "nil"}});

    // Hiding takes the object out of the list of those in play and keeps it, with the reason,
    // among the disabled ones under the same id.
    ASSERT_EQ(Run("go(2, \"hide\", \"resting\")\n"), 0) << ErrorLog();
    EXPECT_EQ(goList->Get(GameObjectId(2)), nullptr);
    ASSERT_NE(goList->GetDisabled(GameObjectId(2)), nullptr);
    EXPECT_STREQ(goList->GetDisabled(GameObjectId(2))->DisableReason(), "resting");
    // go reaches objects in play only; the method itself brings a hidden one back.
    GameObject* hidden = goList->GetDisabled(GameObjectId(2));
    ScriptMethod* reveal = hidden->FindScriptMethod("reveal");
    ASSERT_NE(reveal, nullptr);
    // With no script call to go through, the callback gets the object as its Object base, together
    // with the method's own params and results.
    reveal->callback(static_cast<Object*>(hidden), reveal->params, reveal->results);
    EXPECT_NE(goList->Get(GameObjectId(2)), nullptr) << "reveal brings it back into play";
}

TEST_F(ObjectBindingsTest, GoReportsWhatItCannotCall) {
    struct Case {
        const char* script;
        const char* message;
    };
    // Arguments are counted as "go" sees them: the object is 1, the method's name 2, and the
    // method's own first argument 3. An error in the method's own argument names both, as in "go
    // -> place". A table with x alone does not pass for a vector.
    const Case cases[] = {
        {"go(99, \"name\")", "bad argument #1 to \"go\"\n"},
        {"go(\"nobody\", \"name\")", "bad argument #1 to \"go\"\n"},
        {"go(1)", "bad argument #2 to \"go\"\n"},
        {"go(1, \"fly\")",
         "bad argument #2 to \"go\" (function \"fly\" not found in object \"Crate\" <1> (Placed) "
         "[data\\locations\\swamp.trn])"},
        {"go(1, \"place\", {x = 1})", "bad argument #3 to \"go -> place\" (vector expected)"},
        {"go(1, \"isType\")", "bad argument #3 to \"go -> isType\" (string expected)"},
        {"go(1, \"capacity\", {})", "bad argument #3 to \"go -> capacity\" (number expected)"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(Run(c.script), 0) << c.script;
        // The message is looked for anywhere in the log, so text around it does not matter.
        EXPECT_NE(ErrorLog().find(c.message), std::string::npos) << c.script << "\n" << ErrorLog();
    }
}

TEST_F(ObjectBindingsTest, CreatingAndNamingObjects) {
    localTable.Clear();
    // The type comes from the extension in any case, unless a second argument names another. A
    // path with no extension or an unknown one gives nil and uses up no id: after a and b take 2
    // and 3, the sword gets 4.
    ASSERT_EQ(Run("a = CreateObject(\"data\\\\obj\\\\orc.ENEMY\")\n"
                  "b = CreateObject(\"data\\\\obj\\\\crate.placed\", \"enemy\")\n"
                  "c = CreateObject(\"data\\\\obj\\\\orc\")\n"
                  "d = CreateObject(\"data\\\\obj\\\\orc.nothing\")\n"
                  "e = NewObject(\"data\\\\obj\\\\sword.weapon\", nil, 1)\n"
                  "cn = CodeName(\"crate\")\n"
                  "m = MouseOverObject()\n"),
              0)
        << ErrorLog();
    ExpectGlobals({{"a", "2"}, {"b", "3"}, {"c", "nil"}, {"d", "nil"}, {"e", "4"}, {"cn", "CR8"}, {"m", "nil"}});
    // Its file is crate.placed, but the type given as the second argument wins.
    EXPECT_STREQ(goList->Get(GameObjectId(3))->ClassName(), "Enemy");
    auto* sword = dynamic_cast<Weapon*>(goList->Get(GameObjectId(4)));
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->Unidentified(), 0);
    EXPECT_EQ(location->CurrentObject(), sword) << "the select flag makes it the location's current object";
    // The kind bits add up along the line of classes: a weapon is also an item and an Object3D.
    EXPECT_EQ(sword->kind, kKindObject3D | kKindItem | kKindWeapon);

    // An argument of the wrong kind stops the script, unlike an unknown type, which only gives
    // nil.
    EXPECT_NE(Run("CreateObject({})"), 0);
    EXPECT_NE(ErrorLog().find("bad argument #1 to \"CreateObject\""), std::string::npos);
    EXPECT_NE(Run("CodeName(77)"), 0);
    EXPECT_NE(ErrorLog().find("bad argument #1 to \"CodeName\""), std::string::npos);

    // Without a location the functions give no value at all.
    SetCurrentLocation(nullptr);
    // Both variables hold 5 first, so the nil must come from the calls: assigning from a call that
    // returns nothing clears the variable.
    ASSERT_EQ(Run("x = 5\nx = go(1, \"name\")\ny = 5\ny = CreateObject(\"a.enemy\")\n"), 0) << ErrorLog();
    ExpectGlobals({{"x", "nil"}, {"y", "nil"}});
}

// GetBonePos answers where a bone of a placed figure is in the world (what the scripts aim effects and
// labels at), following the figure when it moves and its animation when the bone is carried.
TEST_F(ObjectBindingsTest, GetBonePosFollowsTheFigureAndItsAnimation) {
    CoreModelCache cache;
    cache.Init();
    CoreModelCache* previous = coreModelCache;
    coreModelCache = &cache;
    modeltest::WriteChainModel();
    ScratchDirectory::Write("data/obj/chain.object3d", "(name \"Chain\")\n(model \"m\\\\chain.mdl\")\n");
    auto* chain = static_cast<Object3D*>(goList->CreateObject("data\\obj\\chain.object3d", nullptr, true));
    ASSERT_NE(chain, nullptr);
    ASSERT_NE(chain->Model(), nullptr);
    // dl is the squared length of the direction, which is 1 exactly when the length is 1, so no
    // root is needed.
    const std::string bonePos =
        "p, d = GetBonePos(\"chain\", \"Body_0\")\n"
        "px, py, pz, dl = p.x, p.y, p.z, d.x * d.x + d.y * d.y + d.z * d.z\n";
    // Reads the globals the last run of the script left, so the script has to run again after each
    // change to the figure.
    const auto answer = [&] {
        return Vector3{std::stof(Global("px")), std::stof(Global("py")), std::stof(Global("pz"))};
    };
    chain->Place(3, 0, 4);
    ASSERT_EQ(Run(bonePos), 0) << ErrorLog();
    const Vector3 first = answer();
    EXPECT_NEAR(std::stof(Global("dl")), 1, 1e-3) << "a unit direction";
    chain->Place(-7, 2, 10);
    ASSERT_EQ(Run(bonePos), 0) << ErrorLog();
    const Vector3 moved = answer();
    // Only differences are compared, so the bone's own offset within the figure need not be known:
    // x goes from 3 to -7, y from 0 to 2 and z from 4 to 10.
    EXPECT_NEAR(moved.x - first.x, -10, 1e-3);
    EXPECT_NEAR(moved.y - first.y, 2, 1e-3);
    EXPECT_NEAR(moved.z - first.z, 6, 1e-3);

    // "move" carries the root 4 units along the figure's x by its end: the answer moves that far.
    chain->PlayAnimByName("move", 0, 1, 1);
    const double frameTime = frameClock.actFrameTime;
    // The animation advances by the global frame time, so one call here plays a whole second. The
    // old value is put back straight after.
    frameClock.actFrameTime = 1.0;
    chain->AdvanceAnimation();
    frameClock.actFrameTime = frameTime;
    ASSERT_EQ(Run(bonePos), 0) << ErrorLog();
    const Vector3 carried = answer();
    // The distance is taken over x and z together, so it holds whichever way the figure faces on
    // the ground.
    EXPECT_NEAR(std::hypot(carried.x - moved.x, carried.z - moved.z), 4, 0.05f);

    // No such bone, or no model: nothing, not an error. Arguments of the wrong kind are errors.
    ScratchDirectory::Write("data/obj/stone.object3d", "(name \"Stone\")\n");
    ASSERT_NE(goList->CreateObject("data\\obj\\stone.object3d", nullptr, true), nullptr);
    // Both start at 1, so a nil shows that the call gave no value.
    ASSERT_EQ(Run("a = 1\na = GetBonePos(\"chain\", \"tail\")\nb = 1\nb = GetBonePos(\"stone\", \"Body_0\")\n"), 0)
        << ErrorLog();
    ExpectGlobals({{"a", "nil"}, {"b", "nil"}});
    // The three errors differ: no such object, an object that is not an Object3D, and a table in
    // place of the bone's name.
    ExpectScriptError("GetBonePos(\"nobody\", \"Body_0\")", "bad argument #1 to \"GetBonePos\"");
    ExpectScriptError("GetBonePos(\"crate\", \"Body_0\")", "bad argument #1 to \"GetBonePos\" (Object3D expected)");
    ExpectScriptError("GetBonePos(\"chain\", {})", "bad argument #2 to \"GetBonePos\" (string expected)");
    // The figure is removed before the cache it got its model from shuts down, and the global
    // pointer is restored before the local cache ends.
    goList->Remove(chain, true);
    cache.Shutdown();
    coreModelCache = previous;
}
