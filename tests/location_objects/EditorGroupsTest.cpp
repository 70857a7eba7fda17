// The editor's held group on a generated location: loading group files (missing, empty, a bridge first, a
// second group), the held group moved, turned and placed as one, g and Alt + g, and the scripts' hooks.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/Angles.h"
#include "foundation/Console.h"
#include "location_objects/EditorGroups.h"
#include "location_objects/ObjectGroup.h"
#include "location_objects/PlacedObjectTest.h"
#include "lua4/Lua4.h"
#include "script/ScriptHost.h"

namespace {

// Works on the location's held object and current object, which is where EditorGroups leaves its
// result. Most tests save a small group to a file first and load it back as the held one.
class EditorGroupsTest : public PlacedObjectTest {
protected:
    // Three posts in a group saved as "groups\\three.gr" (the one at -20, 10 first), then deleted.
    void SaveThree(const char* file) {
        LocationModel* a = Model({-20, 0, 10}, "a");
        LocationModel* b = Model({0, 0, 10}, "b");
        LocationModel* c = Model({-20, 0, 30}, "c");
        auto* group = new ObjectGroup;
        group->AddAll({a, b, c});
        // The object passed to Save comes first in the file, and on loading the first object
        // becomes the held one. That is why the tests find "a" held.
        ASSERT_TRUE(group->Save(a, file));
        group->DeleteMembers(&location);
        delete group;
    }
    LocationObject* Held() { return location.Placed().heldObject; }
};

// Load drops the group already held before it takes a new one, and the drop happens even when the
// new file turns out to be unusable.
TEST_F(EditorGroupsTest, AMissingOrEmptyFileHoldsNothingAndASecondGroupDropsTheFirst) {
    SaveThree("groups\\three.gr");
    ScratchDirectory::Write("groups/empty.gr", "");
    ScratchDirectory::Write("groups/strange.gr", "(thing 1 2 3)\n");
    EditorGroups groups(location);

    ObjectGroup* first = groups.Load("groups\\three.gr");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Count(), 3);
    ASSERT_NE(Held(), nullptr);
    EXPECT_EQ(Held()->name, "a");
    EXPECT_EQ(location.CurrentObject(), Held());
    EXPECT_TRUE(groups.HeldInGroup());
    EXPECT_EQ(location.Placed().objects.size(), 3u);

    // A second group: the first, held, goes with all its members.
    ASSERT_NE(groups.Load("groups\\three.gr"), nullptr);
    // Three objects, not six: the members of the first group were deleted along with it.
    EXPECT_EQ(location.Placed().objects.size(), 3u);

    for (const char* file : {"groups\\none.gr", "groups\\empty.gr", "groups\\strange.gr"}) {
        SCOPED_TRACE(file);
        // Loads a good group again in each round, so that there is something held for the failing
        // load to drop.
        ASSERT_NE(groups.Load("groups\\three.gr"), nullptr);
        EXPECT_EQ(groups.Load(file), nullptr);
        EXPECT_EQ(Held(), nullptr);
        EXPECT_EQ(location.CurrentObject(), nullptr);
        EXPECT_FALSE(groups.HeldInGroup());
        EXPECT_TRUE(location.Placed().objects.empty());  // the held group was dropped, nothing came
    }
    // Without a name the default file.
    ScratchDirectory::Write("data/groups/default.gr", ScratchDirectory::Read("groups/three.gr"));
    EXPECT_NE(groups.Load(nullptr), nullptr);
}

TEST_F(EditorGroupsTest, AGroupWhoseFirstObjectIsABridgePartHoldsTheBridge) {
    Bridge* bridge = MakeBridge({-40, 0, -40});
    auto* group = new ObjectGroup;
    // The group names just the deck and a post, yet the whole bridge is expected to come back from
    // the file.
    group->AddAll({bridge->deck, Model({-20, 0, -40})});
    ASSERT_TRUE(group->Save(bridge->deck, "groups\\bridge.gr"));

    // A separate location keeps the loaded bridge apart from the original, so exactly one bridge
    // is expected in it. It is a local object, so the current location has to be switched back
    // before it goes out of scope.
    Location other;
    other.CreateGrid(12, 12, 10, 10, 0.5f);
    SetCurrentLocation(&other);
    ASSERT_NE(EditorGroups(other).Load("groups\\bridge.gr"), nullptr);
    ASSERT_EQ(other.Bridges().bridges.size(), 1u);
    EXPECT_EQ(other.Bridges().heldBridge, other.Bridges().bridges.front().get());
    EXPECT_EQ(other.Placed().heldObject->classFlags & kLocationClassBridgePart, kLocationClassBridgePart);
    other.Free();
    SetCurrentLocation(&location);
}

TEST_F(EditorGroupsTest, ABridgePartWithoutItsBridgeIsNotHeldInPlaceOfTheGroup) {
    ScratchDirectory::Write("groups/stray.gr",
                            "(obj BRIDGE_MODEL (init \"m\\post.mdl\") (_id 3))\n"
                            "(obj MODEL (init \"m\\post.mdl\") (_name \"kept\") (_id 4) (pos 5 0 5))\n");
    // The EditorGroups object is a temporary. The held group stays available after it is gone
    // because it is recorded in the location.
    ObjectGroup* group = EditorGroups(location).Load("groups\\stray.gr");
    ASSERT_NE(group, nullptr);
    ASSERT_NE(Held(), nullptr);
    // The first entry is a bridge part with no bridge in the file, so it cannot be held and the
    // next member is taken instead.
    EXPECT_EQ(Held()->name, "kept");
    EXPECT_EQ(Held()->group, group);
    EXPECT_EQ(location.Bridges().heldBridge, nullptr);
}

TEST_F(EditorGroupsTest, TheHeldGroupMovesTurnsAndIsPlacedAsOne) {
    SaveThree("groups\\three.gr");
    EditorGroups groups(location);
    ASSERT_NE(groups.Load("groups\\three.gr"), nullptr);
    LocationObject* a = Held();
    auto* b = dynamic_cast<LocationObject*>(location.Placed().FindByName("b"));
    auto* c = dynamic_cast<LocationObject*>(location.Placed().FindByName("c"));
    ASSERT_TRUE(a && b && c);

    // The held object goes to the given point and the others move by the same amount. Here "a"
    // goes from (-20, 10) to (10, -10), a shift of 30 in x and -20 in z, which takes "b" from (0,
    // 10) to (30, -10).
    groups.MoveHeldTo({10, 0, -10});
    ExpectNear(a->GetPosition(), {10, 0, -10});
    ExpectNear(b->GetPosition(), {30, 0, -10});
    ExpectNear(c->GetPosition(), {10, 0, 10});

    // A quarter turn (the step that snaps to the next multiple of 90 from a whole heading) swings them.
    const float angle = groups.RotateHeld(8 | 4 | 2);
    // The direction of the turn is left open, so the size is checked and the signed angle is used
    // for the expected positions.
    ASSERT_NEAR(std::fabs(angle), 90, 1e-3f);
    // The members turn around the held object, which stays where it is. "b" is 20 away in x, so a
    // quarter turn puts it 20 away in z, at (10, 10) or (10, -30) depending on the sign.
    const Vector3 expectedB = RotateAroundY({30, 0, -10}, angle, {10, 0, -10});
    const Vector3 expectedC = RotateAroundY({10, 0, 10}, angle, {10, 0, -10});
    ExpectNear(b->GetPosition(), expectedB);
    ExpectNear(c->GetPosition(), expectedC);

    // Placed on the half-cell under the held one: every member stands in the half-cell under it.
    const TerrainGrid& grid = location.Grid();
    // Turns a point into the index PlaceHeld expects, counting row by row with 2 * NumRectsX + 1
    // half-cells to a row. With 12 rects across a row has 25, so row 2, column 3 is index 53.
    auto cellIndex = [&](const Vector3& p) {
        const TerrainCell* cell = grid.CellAtPoint(p.x, p.z);
        return cell->row * (2 * grid.NumRectsX() + 1) + cell->column;
    };
    // The index is given for the held object alone. The other members are registered in the
    // half-cells under their own positions, which the loop below checks one by one.
    ASSERT_TRUE(groups.PlaceHeld(cellIndex(a->GetPosition()), false));
    for (LocationObject* member : {a, b, c}) {
        const Vector3 p = member->GetPosition();
        const TerrainCell* cell = grid.CellAtPoint(p.x, p.z);
        EXPECT_EQ(cell->vertexObjects[0], member) << member->name;
    }
    // The same half-cell again: the held object no longer fits, nothing more is registered.
    LocationModel* stranger = Model({10, 0, -10});
    location.Placed().heldObject = stranger;
    location.Picks().PlaceObjectInCells(stranger, cellIndex(a->GetPosition()), false, nullptr);
    EXPECT_FALSE(groups.PlaceHeld(cellIndex(a->GetPosition()), false));
    // Cleared so that the next call runs with nothing held, where RotateHeld returns 0.
    location.Placed().heldObject = nullptr;
    EXPECT_EQ(groups.RotateHeld(1), 0);  // nothing held
}

TEST_F(EditorGroupsTest, GTakesAnObjectOutAndAltGDissolvesTheGroup) {
    LocationModel* a = Model({0, 0, 0});
    LocationModel* b = Model({10, 0, 0});
    LocationModel* c = Model({20, 0, 0});
    LocationModel* loose = Model({30, 0, 0});
    auto* group = new ObjectGroup;
    group->AddAll({a, b, c});
    EditorGroups groups(location);

    // An object outside any group and a null object are both refused, whichever of the two modes
    // is asked for.
    EXPECT_FALSE(groups.Ungroup(loose, false));
    EXPECT_FALSE(groups.Ungroup(nullptr, true));
    EXPECT_TRUE(groups.Ungroup(b, false));
    EXPECT_EQ(b->group, nullptr);
    EXPECT_EQ(a->group, group);
    // The group is read here for the last time. The next call dissolves it, so the pointer is not
    // used again below.
    EXPECT_EQ(group->Count(), 2);

    // With true, any member dissolves the whole group: "c" is passed, and "a" loses its group as
    // well.
    EXPECT_TRUE(groups.Ungroup(c, true));
    EXPECT_EQ(a->group, nullptr);
    EXPECT_EQ(c->group, nullptr);
    EXPECT_EQ(location.Placed().objects.size(), 4u);  // the members stay as single objects
}

TEST_F(EditorGroupsTest, TheSaveAndPropertiesHooksReceiveTheirArguments) {
    Console testConsole;
    Console* previous = console;
    console = &testConsole;
    console->Init(16, 4096);
    RegisterScriptFunctions();
    // Reads a Lua global as text, giving "nil" when it is not defined, and pops the value so that
    // repeated reads do not grow the stack.
    auto global = [](const char* name) {
        lua4::GetGlobal(luaState, name);
        std::string text = lua4::IsNil(luaState, -1) ? "nil" : lua4::ToString(luaState, -1);
        lua4::SetTop(luaState, -2);
        return text;
    };
    LocationModel* a = Model({0, 0, 0});
    LocationModel* b = Model({10, 0, 0});
    LocationModel* loose = Model({30, 0, 0});
    (new ObjectGroup)->AddAll({a, b});
    EditorGroups groups(location);

    // Not defined: nothing called.
    EXPECT_FALSE(groups.RequestSave(b));
    EXPECT_FALSE(CallObjectProperties("OBJECT3D", 12));

    ASSERT_EQ(lua4::DoString(luaState,
                             "function C_SaveGroup(name, id) saved = name .. \":\" .. id end\n"
                             "function ObjectProperties(class, id) shown = class .. \":\" .. id end\n"),
              lua4::kOk);
    EXPECT_TRUE(groups.RequestSave(b));
    // The hook receives the name "default" and the id of the object that was asked about, not the
    // id of the group's first member.
    EXPECT_EQ(global("saved"), "default:" + std::to_string(b->locationId.Value()));
    EXPECT_FALSE(groups.RequestSave(loose));  // outside any group: no call
    // The global still has the value from the call before, which shows that the hook was not run
    // for the loose object.
    EXPECT_EQ(global("saved"), "default:" + std::to_string(b->locationId.Value()));
    EXPECT_TRUE(CallObjectProperties("OBJECT3D", 12));
    EXPECT_EQ(global("shown"), "OBJECT3D:12");

    // A failing hook is reported and stops the scripts.
    ASSERT_EQ(lua4::DoString(luaState, "function C_SaveGroup(name, id) error(\"no save\") end\n"), lua4::kOk);
    groups.RequestSave(a);
    EXPECT_EQ(console->GetState(), Console::kScriptError);
    // Scripting is closed before the console is freed, and the global pointer is restored because
    // testConsole is local to this test.
    CloseScripting();
    testConsole.Free();
    console = previous;
}

TEST_F(EditorGroupsTest, SaveGroupWritesTheGroupOfTheObjectHeldFirst) {
    LocationModel* a = Model({0, 0, 0}, "a");
    LocationModel* b = Model({10, 0, 0}, "b");
    LocationModel* loose = Model({30, 0, 0}, "loose");
    (new ObjectGroup)->AddAll({a, b});
    EditorGroups groups(location);
    // Selects an unrelated object first, so that a refused save that changed the selection would
    // show.
    location.SetCurrentObject(loose);
    // Three reasons for a refusal: an object without a group, an id that belongs to no object
    // here, and an empty file name with an otherwise valid object.
    EXPECT_FALSE(groups.Save("groups\\x.gr", loose->locationId));
    EXPECT_FALSE(groups.Save("groups\\x.gr", PlacedObjectId{999}));
    EXPECT_FALSE(groups.Save("", b->locationId));
    EXPECT_EQ(location.CurrentObject(), loose) << "a refused save selects nothing";
    EXPECT_TRUE(groups.Save("groups\\x.gr", b->locationId));
    const std::string text = ScratchDirectory::Read("groups/x.gr");
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the file begins with "b", although "a" was added to the group first.
    EXPECT_EQ(text.rfind("(obj MODEL (init \"m\\post.mdl\")\n (_name \"b\")\n", 0), 0u) << text;
    EXPECT_NE(text.find("(_name \"a\")"), std::string::npos);
    EXPECT_EQ(text.find("loose"), std::string::npos);
    EXPECT_EQ(location.CurrentObject(), b) << "the object saved becomes the editor's selection";
}

}  // namespace
