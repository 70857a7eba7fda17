// The game functions that find objects and act on them, driven from Lua 4.0 scripts as the game's scripts
// call them, over a location the test builds with skeletal figures.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "../models/ModelFixtures.h"
#include "actors/Actor.h"
#include "bindings/BindingArgs.h"
#include "bindings/GoTestFixture.h"
#include "foundation/Exception.h"
#include "foundation/Local.h"
#include "gameflow/GameFrame.h"
#include "items/Items.h"
#include "location/Location.h"
#include "models/CoreModel.h"
#include "objects/GameObject.h"
#include "objects/GoList.h"
#include "objects/Object3D.h"
#include "script/ScriptClasses.h"

namespace {

// A game object that is no Object3D, with a method table of its own for the conversions of "go".
class Probe : public GameObject {
public:
    // The text shows up in go's error messages, where GoConvertsArgumentsAndResultsAsDeclared
    // expects "(Probe)" after the object's name and id.
    const char* ClassName() const override { return "Probe"; }
    // The probe's own table is searched first and GameObject's second, so a row in kProbeMethods
    // hides a base method of the same name. A name in neither, such as 'fly', makes go raise its
    // "not found" error.
    ScriptMethod* FindScriptMethod(const char* methodName) override {
        if (ScriptMethod* method = ScriptClassRegistry::FindMethod(probeClass, methodName)) return method;
        return GameObject::FindScriptMethod(methodName);
    }
    // Shared by all probes and assigned in SetUp before the first Probe is made, since the factory
    // lambda has no way to pass it in.
    static inline ScriptClass* probeClass = nullptr;
};

// "whole": an integer with a float alternative, answered as the integer held (or -1 for none).
void Whole(void*, ScriptValues& p, ScriptValues& r) {
    // The handler checks the type it receives, so the answer shows what go did beforehand: go(2,
    // 'whole', 2.7) must give 2, and a float passed through unconverted would give -1.
    SetResultInt(r, 0, GetArgType(p, 0) == kScriptInt ? GetArgInt(p, 0) : -1);
}
// "needs": an integer, an integer with a default, a text that may be left out; answers the second and
// whether the text came.
void Needs(void*, ScriptValues& p, ScriptValues& r) {
    // Index 1 is the second declared parameter. The handler has no default of its own, so the 4
    // seen when the script leaves it out or passes nil comes from the "i=4" in the row.
    SetResultInt(r, 0, GetArgInt(p, 1));
    SetResultInt(r, 1, GetArgString(p, 2) ? 1 : 0);
}
// Sets no result on purpose, although its row declares four: go must still hand the script four
// values, all nil.
void Nothing(void*, ScriptValues&, ScriptValues&) {}

// Each row gives the script name, the handler, the parameter types and the result types. In the
// parameters "|" separates alternatives, "=" gives a default and "?" marks an argument that may be
// missing.
const ScriptMethodRow kProbeMethods[] = {
    {"whole", Whole, "i|f", "i"},
    {"needs", Needs, "i i=4 s?", "i i"},
    {"unset", Nothing, "", "i f s v"},
};

// Every test starts with the same three objects in the list: a plain Object3D, a GameObject that
// is no Object3D, and an Actor. Scripts name them by the literal ids 1, 2 and 3, so whatever SetUp
// creates, and in which order, is part of what the tests rely on.
class GameFunctionsTest : public GoTest {
protected:
    void SetUp() override {
        GoTest::SetUp();
        Probe::probeClass = scriptClasses.AddClass(kProbeMethods);
        // The factory picks the class by the file's extension, so this is what makes crate.probe
        // come out as a Probe. The cast gives the lambda the base pointer as its return type.
        RegisterObjectClass("probe", [] { return static_cast<GameObject*>(new Probe()); });
        cache.Init();
        // The global cache pointer is kept for TearDown and replaced by the fixture's own cache.
        // This has to come before the Make calls, because the chain and the orc name a model.
        previousCache = coreModelCache;
        coreModelCache = &cache;
        modeltest::WriteChainModel();
        static_cast<LocationFileSite*>(location.get())->SetPath("data\\locations\\swamp");
        // The class files must exist before Make reads them. The extension selects the class,
        // while the name inside is what scripts look up. No object is made from sword.weapon here;
        // the item test does that itself.
        ScratchDirectory::Write("data/obj/chain.object3d", "(name \"Chain\")\n(model \"m\\\\chain.mdl\")\n");
        ScratchDirectory::Write("data/obj/stone.object3d", "(name \"Stone\")\n");
        ScratchDirectory::Write("data/obj/crate.probe", "(name \"Crate\")\n");
        ScratchDirectory::Write("data/obj/orc.enemy", "(name \"Orc\")\n(model \"m\\\\chain.mdl\")\n");
        ScratchDirectory::Write("data/obj/sword.weapon", "(name \"Sword\")\n");
        // Ids are handed out in order of creation. Another object made before or between these
        // three would shift the ids written into the scripts below.
        chain = Make<Object3D>("data\\obj\\chain.object3d");  // id 1
        crate = Make<Probe>("data\\obj\\crate.probe");        // id 2
        orc = Make<Actor>("data\\obj\\orc.enemy");            // id 3
    }
    void TearDown() override {
        location->Objects()->Clear();  // while the models' cache still stands
        cache.Shutdown();
        // The global must not go on pointing at the cache member, which is destroyed together with
        // the fixture.
        coreModelCache = previousCache;
        GoTest::TearDown();
    }

    template <class T>
    T* Make(const char* file) {
        // With true the new object joins the list, which then holds it; the caller gets a pointer
        // it does not own. The cast gives null both when nothing was made and when the class is
        // wrong. EXPECT is used because ASSERT cannot stand in a function that returns a value, so
        // a failed Make still returns null to the test.
        auto* object = dynamic_cast<T*>(goList->CreateObject(file, nullptr, true));
        EXPECT_NE(object, nullptr) << file;
        return object;
    }

    // Runs the script, which must succeed.
    void Script(const std::string& text) { ASSERT_EQ(Run(text), 0) << text << "\n" << ErrorLog(); }

    CoreModelCache cache;
    CoreModelCache* previousCache = nullptr;
    // Borrowed pointers to objects the list holds. They are no longer valid once a test clears the
    // list or removes the object for good, so such a test must set them again or leave them alone.
    Object3D* chain = nullptr;
    Probe* crate = nullptr;
    Actor* orc = nullptr;
};

// One row of a table test: the script is run, then the global it sets is compared as text, with
// "nil" standing for no value.
struct ScriptCase {
    std::string script;  // sets r (or p)
    const char* answer;
};

}  // namespace

// ---- the argument helpers ----

TEST_F(GameFunctionsTest, ReferencesResolveByWholeIdAndByName) {
    // The crate's slot is emptied and filled again: the old id names nothing, though the slot is the same.
    const int oldId = crate->id.Value();
    // A slot is the id less one, modulo kMaxObjects. The crate's id 2 lies in slot 1, and a later
    // id of 2 + kMaxObjects lies there too, so a lookup that compared only slots would wrongly
    // accept the old id.
    goList->Remove(crate, true);
    crate = Make<Probe>("data\\obj\\crate.probe");
    ASSERT_EQ((crate->id.Value() - 1) % GoList::kMaxObjects, (oldId - 1) % GoList::kMaxObjects);
    const std::string newId = std::to_string(crate->id.Value());
    // Object ignores case in names and Object3D does not, hence the different answers for 'CHAIN'
    // and 'chain'. Hidden(1) is nil because the chain is in the list but not hidden.
    const ScriptCase cases[] = {
        {"r = Object(1)", "1"},
        {"r = Object('CHAIN')", "1"},
        {"r = Object(" + std::to_string(oldId) + ")", "nil"},
        {"r = Object('nobody')", "nil"},
        {"r = Object({})", "nil"},
        {"r = Object()", "nil"},
        {"r = Object3D(3)", "3"},  // an actor is an Object3D
        {"r = Object3D('Orc')", "3"},
        {"r = Object3D('crate')", "nil"},  // no Object3D
        {"r = Object3D('chain')", "nil"},  // the Object3D list's names match exactly
        {"r = Actor('Orc')", "3"},
        {"r = Actor(1)", "nil"},
        {"r = Hidden(1)", "nil"},
    };
    for (const ScriptCase& c : cases) {
        // The preset keeps an answer left by the previous case from passing for this one's.
        Script("r = 'unset'\n" + c.script + "\n");
        EXPECT_EQ(Global("r"), c.answer) << c.script;
    }
    Script("r = Object(" + newId + ")\n");
    EXPECT_EQ(Global("r"), newId);
}

TEST_F(GameFunctionsTest, VectorsAndPositions) {
    // Three different coordinates, none of them zero, so that the object's position cannot be
    // mistaken for the origin or for one of the tables.
    chain->Place(7, 8, 9);
    // A table without a usable z gives the origin and no error, whatever x and y hold. A missing
    // or non-numeric x or y raises an error instead, as the checks after the loop show. Text that
    // reads as a number counts as one.
    const ScriptCase cases[] = {
        {"p = GroundPoint({x = 1, y = 2, z = 3})", "1 2 3"},
        {"p = GroundPoint({x = 1, y = 0})", "0 0 0"},  // two fields: the origin
        {"p = GroundPoint({x = 5, y = 6})", "0 0 0"},
        {"p = GroundPoint({x = '2', y = 3, z = 4})", "2 3 4"},
        {"p = GroundPoint(1)", "7 8 9"},                          // an Object3D's position
        {"p = GroundPoint({x = 1, y = 2, z = 'far'})", "0 0 0"},  // z missing
    };
    for (const ScriptCase& c : cases) {
        Script(c.script + "\nr = p.x .. ' ' .. p.y .. ' ' .. p.z\n");
        EXPECT_EQ(Global("r"), c.answer) << c.script;
    }
    ExpectScriptError("GroundPoint({x = 1, y = 'up', z = 3})", "bad argument #1 to \"GroundPoint\"\n");
    ExpectScriptError("GroundPoint({y = 1, z = 3})", "bad argument #1 to \"GroundPoint\"\n");
    ExpectScriptError("GroundPoint(2)", "bad argument #1 to \"GroundPoint\"\n");        // no Object3D
    ExpectScriptError("GroundPoint('Chain')", "bad argument #1 to \"GroundPoint\"\n");  // a name is no position
    ExpectScriptError("GroundPoint(99)", "bad argument #1 to \"GroundPoint\"\n");

    // ArgVector's count, asked directly.
    const std::pair<const char*, int> counts[] = {
        {"{x = 1, y = 0}", 2}, {"{x = 1, y = 'word', z = 2}", 0}, {"{x = '2', y = 3, z = 4}", 3}, {"7", 0}};
    // The table goes through a global so that Lua builds it; GetGlobal then pushes it, and GetTop
    // is its stack index. The counts explain the results above: 3 is a full vector, 2 lacks z, and
    // 0 is no vector at all, even when only y is bad.
    for (const auto& [table, count] : counts) {
        Script(std::string("v = ") + table + "\n");
        lua4::GetGlobal(luaState, "v");
        double v[3] = {9, 9, 9};
        EXPECT_EQ(ArgVector(luaState, v, lua4::GetTop(luaState), false), count) << table;
        // Lua takes -2 as "drop the top value", which leaves the stack as it was before the next
        // case.
        lua4::SetTop(luaState, -2);
    }
}

// ---- lookups, Reveal and go ----

TEST_F(GameFunctionsTest, RevealBringsAHiddenObjectBack) {
    // Without a queued command the final IsEmpty check would hold even if Reveal dropped nothing.
    ASSERT_TRUE(orc->Commands().QueueDelay(5));
    goList->Disable(orc, "resting");
    Script(
        "a = Object('Orc') h = Hidden('orc') r = Reveal('orc') b = Object('orc') again = Reveal(3)\n"
        "c = Reveal(1)\n");
    // The script's order matters: a and h are read while the orc is hidden, b after it is back.
    // Reveal(3) then gives nil because the orc is no longer hidden, and Reveal(1) because the
    // chain never was.
    ExpectGlobals({{"a", "nil"}, {"h", "3"}, {"r", "3"}, {"b", "3"}, {"again", "nil"}, {"c", "nil"}});
    EXPECT_EQ(goList->Get(GameObjectId(3)), orc);
    EXPECT_TRUE(orc->Commands().IsEmpty()) << "an actor comes back idle, its commands dropped";
}

TEST_F(GameFunctionsTest, GoConvertsArgumentsAndResultsAsDeclared) {
    // Assigning to u1 through u4 cannot tell a nil result from a missing one, since Lua fills both
    // with nil. Passing the call's results to Count can: getn(arg) is 4 only if go really returned
    // four values.
    Script(
        "w = go(2, 'whole', 2.7)\n"
        "n1, t1 = go(2, 'needs', 1)\n"
        "n2, t2 = go(2, 'needs', 1, 9, 'x')\n"
        "n3 = go(2, 'needs', 1, nil)\n"
        "u1, u2, u3, u4 = go(2, 'unset')\n"
        "count = 0 function Count(...) count = getn(arg) end Count(go(2, 'unset'))\n");
    ExpectGlobals({{"w", "2"},
                   {"n1", "4"},
                   {"t1", "0"},
                   {"n2", "9"},
                   {"t2", "1"},
                   {"n3", "4"},
                   {"u1", "nil"},
                   {"u2", "nil"},
                   {"u3", "nil"},
                   {"u4", "nil"},
                   {"count", "4"}});
    // Arguments are numbered from go's own first one. The object is #1 and the method name #2, so
    // the method's first parameter is #3 and its third is #5.
    ExpectScriptError("go(2, 'needs')", "bad argument #3 to \"go -> needs\" (number expected)");
    ExpectScriptError("go(2, 'needs', 1, 2, {})", "bad argument #5 to \"go -> needs\" (string expected)");
    // Outside any location the path in the text is empty.
    goList->Remove(crate, false);
    // The location is cleared both before and after Add, so that the crate is in the list and can
    // be found by name while its own location is null. That gives the empty brackets at the end of
    // the message.
    crate->location = nullptr;
    goList->Add(crate, -1);
    crate->location = nullptr;
    ExpectScriptError("go('crate', 'fly')",
                      "bad argument #2 to \"go\" (function \"fly\" not found in object \"Crate\" <" +
                          std::to_string(crate->id.Value()) + "> (Probe) [])");
}

// ---- creating, listing and removing ----

TEST_F(GameFunctionsTest, ObjectListListsTheObject3DObjects) {
    // With the chain hidden and the orc marked for removal, the rock is the only object left for
    // the plain list. The chain appears only when the second argument is 1; 0 works like leaving
    // it out.
    goList->Disable(chain, "away");
    orc->removeRequested = 1;
    ScratchDirectory::Write("data/obj/rock.object3d", "(name \"Rock\")\n");
    Make<Object3D>("data\\obj\\rock.object3d");  // id 4
    // Globals such as low and other are set to 1 first because an unset global already reads as
    // nil, and the check would pass even if the assignment never ran.
    Script(
        "low = 1 low = ObjectList('object3d')\n"
        "t = ObjectList('OBJECT3D') n = getn(t) first = t[1]\n"
        "h = ObjectList('OBJECT3D', 1) hn = getn(h) hidden = h[1]\n"
        "z = ObjectList('OBJECT3D', 0) zn = getn(z)\n"
        "other = 1 other = ObjectList(5)\n");
    ExpectGlobals(
        {{"low", "nil"}, {"n", "1"}, {"first", "4"}, {"hn", "1"}, {"hidden", "1"}, {"zn", "1"}, {"other", "nil"}});
    goList->Clear();
    // An empty list still gives a table, so scripts can call getn on the answer without testing
    // for nil.
    Script("e = ObjectList('OBJECT3D') en = getn(e)\n");
    ExpectGlobals({{"en", "0"}});
}

TEST_F(GameFunctionsTest, NewObjectMakesAnItemReadyCreateObjectDoesNot) {
    // Four backslashes here are two in the Lua text and one in the string the function receives.
    Script(
        "a = CreateObject('data\\\\obj\\\\sword.weapon') b = NewObject('data\\\\obj\\\\sword.weapon')\n"
        "none = 1 none = NewObject('data\\\\obj\\\\sword.nothing')\n"
        "c1 = 1 c1 = CreateObject('data\\\\obj\\\\sword.nothing')\n");
    auto* made = dynamic_cast<Item*>(goList->Get(GameObjectId(std::stoi(Global("a")))));
    auto* fresh = dynamic_cast<Item*>(goList->Get(GameObjectId(std::stoi(Global("b")))));
    ASSERT_NE(made, nullptr);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->Unidentified(), 0);
    // With false the object stays out of the list, so the unique_ptr owns it. It shows what the
    // factory alone sets, which spares the test a fixed number for Unidentified.
    std::unique_ptr<GameObject> factoryMade(goList->CreateObject("data\\obj\\sword.weapon", nullptr, false));
    EXPECT_EQ(made->Unidentified(), dynamic_cast<Item&>(*factoryMade).Unidentified()) << "as the factory made it";
    ExpectGlobals({{"none", "nil"}, {"c1", "nil"}});  // a class the factory does not know: nothing made
    EXPECT_NE(location->CurrentObject(), fresh) << "selected only when asked";
}

// A script that names a class file or an animation the game does not have stops the game with the loader's
// error naming what is missing, as a location that names one does; nothing is left half made.
TEST_F(GameFunctionsTest, AMissingClassFileOrAnimationStopsTheGameNamingIt) {
    // The second text of each pair must occur in the exception's message. These files have classes
    // the factory knows, unlike sword.nothing above, which gives nil. In the last row the first
    // Anim succeeds, so the error must come from the second.
    const std::pair<const char*, const char*> cases[] = {
        {"CreateObject('data\\\\obj\\\\axe.weapon')", "axe.weapon"},
        {"NewObject('data\\\\obj\\\\axe.weapon', nil, 1)", "axe.weapon"},
        {"CreateObject('data\\\\obj\\\\gone.probe', 'OBJECT3D')", "gone.probe"},
        {"Anim(1, 'fly')", "Cannot find animation- fly"},
        {"Anim('Chain', 'move') Anim('Chain', 'Fly', 0)", "Cannot find animation- Fly"},
    };
    for (const auto& [call, named] : cases) {
        const int objects = goList->Count3D();
        try {
            // Run is called directly because the exception is expected to leave the script call
            // altogether, where Script would look for a return code.
            Run(call);
            ADD_FAILURE() << call << ": the game runs on";
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.message).find(named), std::string::npos) << call << ": " << e.message;
        }
        EXPECT_EQ(goList->Count3D(), objects) << call;
    }
}

TEST_F(GameFunctionsTest, RemovalAndTheRemoveAllFunctions) {
    // Only the crate is made non-persistent, so GoListRemoveNonpersistent must take it and leave
    // the orc.
    crate->persistent = 0;
    Script("RemoveObject('chain')\n");
    // RemoveObject only marks the object. The chain is still in memory at this point, which is why
    // its flag can be read.
    EXPECT_EQ(chain->removeRequested, 1);
    ExpectScriptError("RemoveObject('nobody')", "bad argument #1 to \"RemoveObject\"\n");
    Script("GoListRemoveNonpersistent()\n");
    EXPECT_EQ(goList->Get(GameObjectId(2)), nullptr);
    EXPECT_NE(goList->Get(GameObjectId(3)), nullptr);
    Script("GoListRemoveAll() r = Object('orc')\n");
    EXPECT_EQ(Global("r"), "nil");
    EXPECT_EQ(goList->Count3D(), 0);
}

// ---- names and texts ----

TEST_F(GameFunctionsTest, NamesAndTexts) {
    localTable.Clear();
    // The key is "descr." followed by the object's name. The crate has no such entry, so its
    // description is nil.
    localTable.Add("descr.Chain", "A rusty chain");
    chain->SetClassFile("data\\obj\\chain.object3d");
    // The crate's path already has doubled backslashes and ends in a single one. GetFileName
    // doubles the chain's single separators but must leave these pairs, and the one at the end, as
    // they are.
    crate->SetClassFile("data\\\\obj\\\\crate.probe\\");
    Script(
        "n = Name(1) c = CodeName(1) v0 = NameDisplay(1) SetNameDisplay(1, 'Old chain') v1 = NameDisplay(1)\n"
        "d = Description(1) d2 = Description(2)\n"
        "f = GetFileName(1) f2 = GetFileName(2)\n"
        "t = 1 t = ObjectType(1) k = 1 k = ObjectClass(2) s = SetObjectClass(1, 'Thing')\n");
    ExpectGlobals({{"n", "Chain"},
                   {"c", ""},
                   {"v0", "nil"},
                   {"v1", "Old chain"},
                   {"d", "A rusty chain"},
                   {"d2", "nil"},
                   {"f", "data\\\\obj\\\\chain.object3d"},
                   {"f2", "data\\\\obj\\\\crate.probe\\"},
                   {"t", "nil"},
                   {"k", "nil"},
                   {"s", "nil"}});
    // The table outlives this test's objects, so the entry is taken out again.
    localTable.Clear();
    ExpectScriptError("SetNameDisplay(1, {})", "bad argument #2 to \"SetNameDisplay\"\n");
    ExpectScriptError("SetObjectClass(1)", "bad argument #2 to \"SetObjectClass\"\n");
    ExpectScriptError("ObjectType('nobody')", "bad argument #1 to \"ObjectType\"\n");
    ExpectScriptError("Name()", "bad argument #1 to \"Name\"\n");
}

// ---- placing, animating, look ----

TEST_F(GameFunctionsTest, PlaceRotateAndTurn) {
    // The target may be a table or an Object3D's id. The crate is no Object3D, yet placing it
    // raises no error. The third argument is optional but must be a number when given.
    Script(
        "Place(1, {x = 3, y = 0, z = 4}) Place(2, {x = 1, y = 1, z = 1}, 5)\n"
        "Place(3, 1)\n");  // to the chain's position
    EXPECT_FLOAT_EQ(chain->GetPosition().x, 3);
    EXPECT_FLOAT_EQ(chain->GetPosition().z, 4);
    EXPECT_NEAR(orc->GetPosition().x, 3, 1e-3);
    ExpectScriptError("Place(99, {x = 1, y = 1, z = 1})", "bad argument #1 to \"Place\"\n");
    ExpectScriptError("Place(1, {x = 1, y = 1, z = 1}, 'high')", "bad argument #3 to \"Place\"\n");

    chain->Pose().SetAngle(0);
    // The heading is measured rather than assumed, so the test depends only on the change:
    // Rotate(1, 90) must add 90 degrees.
    const float before = HeadingDeg(chain->Pose().Direction());
    Script("Rotate(1, 90)\n");
    EXPECT_NEAR(AngleDifference(before, HeadingDeg(chain->Pose().Direction())), 90, 1e-2);
    // The object is turned towards a point and DirToAngle is asked for the angle to the same
    // point; the two are compared with each other, so no heading has to be written down here.
    Script("RotateToPoint(1, {x = 3, y = 0, z = 14}) a = DirToAngle(1, {x = 3, y = 0, z = 14})\n");
    EXPECT_NEAR(AngleDifference(HeadingDeg(chain->Pose().Direction()), std::stof(Global("a"))), 0, 1e-2);
    ExpectScriptError("Rotate(2, 90)", "bad argument #1 to \"Rotate\"\n");
    ExpectScriptError("Rotate(1)", "bad argument #2 to \"Rotate\"\n");
}

TEST_F(GameFunctionsTest, AnimPlaysWithItsDefaultsAndChecksItsArguments) {
    ASSERT_NE(chain->Model(), nullptr);
    Script("Anim(1, 'move', 0.5, 2, 3)\n");
    EXPECT_STREQ(chain->Animation().Name(), "move");
    EXPECT_FLOAT_EQ(chain->Animation().Limit(), 2);
    EXPECT_FLOAT_EQ(chain->Animation().Speed(), 3);
    EXPECT_TRUE(chain->Model()->IsAnimating(0));
    // The earlier call left a limit of 2 and a speed of 3. Leaving both out must bring them back
    // to 1, not keep the old values.
    Script("Anim('Chain', 'move', 0)\n");
    EXPECT_FLOAT_EQ(chain->Animation().Limit(), 1);
    EXPECT_FLOAT_EQ(chain->Animation().Speed(), 1);
    ExpectScriptError("Anim(1, {})", "bad argument #2 to \"Anim\"\n");
    ExpectScriptError("Anim(1, 'move', 'soon')", "bad argument #3 to \"Anim\"\n");
    ExpectScriptError("Anim(2, 'move')", "bad argument #1 to \"Anim\"\n");
}

TEST_F(GameFunctionsTest, AlphaScaleBonesAndBox) {
    // Alpha with a number sets the value and returns nil. With 'half', which is no number, it only
    // reads, so w is still 0.25.
    Script(
        "a0 = Alpha(1) r = 1 r = Alpha(1, 0.25) a1 = Alpha(1) w = Alpha(1, 'half')\n"
        "s0 = GetScale(1) SetScale(1, 2) s1 = GetScale(1)\n"
        "b = GetBones(1) body = b.Body b2 = GetBones(3)\n"
        "plain = GetBones(1) \n");
    ExpectGlobals({{"a0", "1"}, {"r", "nil"}, {"a1", "0.25"}, {"w", "0.25"}, {"s0", "1"}, {"s1", "2"}, {"body", "2"}});
    EXPECT_FLOAT_EQ(chain->Pose().Scale(), 2);
    Make<Object3D>("data\\obj\\stone.object3d");  // no model: no bones
    // Lua's for loop needs a table, so this also shows that an object without a model gives an
    // empty table and not nil.
    Script("n = 0 for k, v in GetBones('Stone') do n = n + 1 end\n");
    EXPECT_EQ(Global("n"), "0");
    // GetScale, SetScale and GetBones name the expected type in their errors, while functions such
    // as Anim and Place end theirs with a bare line break. The expected texts differ for that
    // reason.
    ExpectScriptError("GetScale(2)", "bad argument #1 to \"GetScale\" (Object3D expected)");
    ExpectScriptError("SetScale(1, 'big')", "bad argument #2 to \"SetScale\" (number expected)");
    ExpectScriptError("GetBones(2)", "bad argument #1 to \"GetBones\" (Object3D expected)");

    chain->OnScreen().SetOff();
    Script("b = BBox2D(1) x0, y0, x1, y1 = b.x0, b.y0, b.x1, b.y1 c = BBox2D(2) cx1 = c.x1\n");
    // For the chain, switched off screen, the low corner lies beyond the high one (10000000
    // against 1000000), so the box encloses nothing. The crate is no Object3D and gets zeros.
    ExpectGlobals({{"x0", "10000000"}, {"y0", "10000000"}, {"x1", "1000000"}, {"y1", "1000000"}, {"cx1", "0"}});
}

TEST_F(GameFunctionsTest, TheSwitchesAnswerWhatTheyHold) {
    for (const char* name : {"RenderObjects", "RenderObjectsHUD", "UpdateObjects"}) {
        const std::string f = name;
        // Each call answers the state it leaves behind, 1 for on and nil for off. The 0 turns the
        // switch off, 'x' does not turn it on, and 2 turns it on but is answered as 1. The last
        // call also leaves the switch on again.
        Script("a = " + f + "() b = " + f + "(0) c = " + f + "() d = " + f + "('x') e = " + f + "(2)\n");
        ExpectGlobals({{"a", "1"}, {"b", "nil"}, {"c", "nil"}, {"d", "nil"}, {"e", "1"}});
    }
    EXPECT_EQ(updateObjectsFlag, 1);
}

TEST_F(GameFunctionsTest, WithoutALocationTheObjectFunctionsGiveNothing) {
    SetCurrentLocation(nullptr);
    for (const char* call : {"Object(1)", "Name(1)", "Place(1, 1)", "Anim(1, 'move')", "ObjectList('OBJECT3D')",
                             "Reveal(1)", "BBox2D(1)", "GetBones(1)", "RemoveObject(1)", "Alpha(1)"}) {
        // Counting the results separates returning nothing from returning one nil, which would
        // count as 1.
        Script(std::string("count = 0 function Count(...) count = getn(arg) end Count(") + call + ")\n");
        EXPECT_EQ(Global("count"), "0") << call;
    }
}

// ---- positions and angles ----

TEST_F(GameFunctionsTest, PositionAndAngleHelpers) {
    // With the chain at the origin, the direction from it to the orc is simply (10, 0, 0), the
    // vector the expected heading is worked out from.
    chain->Place(0, 0, 0);
    orc->Place(10, 0, 0);
    Script(
        "a = DirToAngle(1, 3) one = DirToAngle({x = 0, y = 0, z = -1})\n"
        "d1 = AngleDist(10, 350) d2 = AngleDist(350, 10) d3 = AngleDist('90', 0)\n"
        "g = GroundPosition() gt = type(g) gx = 1 gx = StopFrameMode()\n"
        "Explosion({x = 1, y = 2, z = 3}, 1, 2) ParOverCursor(7)\n");
    EXPECT_NEAR(std::stof(Global("a")), HeadingDeg(Vector3{10, 0, 0}), 1e-3);
    // AngleDist is the second angle less the first, taken the short way round: 350 - 10 = 340
    // becomes -20, and 10 - 350 = -340 becomes 20. The text '90' is read as a number, giving 0 -
    // 90 = -90.
    ExpectGlobals({{"d1", "-20"}, {"d2", "20"}, {"d3", "-90"}, {"gt", "userdata"}, {"gx", "nil"}});
    EXPECT_NEAR(std::stof(Global("one")), HeadingDeg(Vector3{0, 0, -1}), 1e-3);
    ExpectScriptError("AngleDist(1)", "bad argument #2 to \"AngleDist\"\n");
    ExpectScriptError("Explosion({x = 1, y = 2, z = 3}, 1)", "bad argument #3 to \"Explosion\"\n");
    ExpectScriptError("Explosion('here', 1, 2)", "bad argument #1 to \"Explosion\"\n");
    ExpectScriptError("ParOverCursor('p')", "bad argument #1 to \"ParOverCursor\"\n");
    // The crate is no Object3D, so its id gives no position to aim at.
    ExpectScriptError("DirToAngle(1, 2)", "bad argument #2 to \"DirToAngle\"\n");
}
