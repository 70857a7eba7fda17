// The location-object base on a generated location: accept paths, tilt, the editor's moves, bounds, hiding,
// names, groups, selection, saved state and the property-sheet hook; the factory and the common properties;
// the copies of every kind and the detach of a location that goes whole.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/Console.h"
#include "foundation/Parcon.h"
#include "location/PlacedObjectFactory.h"
#include "location_objects/CameraModel.h"
#include "location_objects/DevModel.h"
#include "location_objects/DevTeleport.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/ObjectGroup.h"
#include "location_objects/PlacedObjectTest.h"
#include "lua4/Lua4.h"
#include "script/ScriptHost.h"
#include "support/DecimalCommaLocale.h"
#include "support/FuzzSeeds.h"

namespace {

// Adds two helpers to the shared fixture. The tests build on its location and its helpers for
// placing models, developer models and bridges, so each starts from objects that are already
// filed.
class LocationObjectTest : public PlacedObjectTest {
protected:
    // Reads the object's own record of the path squares it is listed in, so the answer is only as
    // fresh as its last refiling.
    static bool InPathSquares(const LocationObject* object) { return !object->pathSquares.empty(); }
    // A new group of the objects (the members keep it).
    static ObjectGroup* Group(const std::vector<LocationObject*>& objects) {
        // Callers may drop the returned pointer, since a member's group field leads back to it.
        // Objects that are already grouped may be passed again, and the later checks then see the
        // new group.
        auto* group = new ObjectGroup;
        group->AddAll(objects);
        return group;
    }
};

TEST_F(LocationObjectTest, AcceptPathBitsAndPathSquares) {
    struct Case {
        const char* what;
        bool controlPath;
        uint32_t start;
        int add, sub1, sub2;  // 0: not called
        uint32_t expected;
    };
    // Subtracting flips bits rather than clearing them: 0xFF with 4 gives 0xFB, and 4 again gives
    // 0xFF; on 0xF0, where bit 1 is clear, it gives 0xF1. Adding is a plain or, so 0x10 with 3
    // gives 0x13.
    const Case cases[] = {
        {"sub twice gives the bits back", true, 0xFF, 0, 4, 4, 0xFF},
        {"sub on a clear bit sets it", true, 0xF0, 0, 1, 0, 0xF1},
        {"add ors the bits", true, 0x10, 3, 0, 0, 0x13},
        {"no path control: add does nothing", false, 0x10, 3, 0, 0, 0x10},
        {"no path control: sub does nothing", false, 0x10, 0, 0x10, 0, 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LocationModel* post = Model({5, 0, 5});
        // The qualified name picks the field declared in the base, whatever a derived class may
        // call its own members.
        post->LocationObject::controlPath = c.controlPath;
        post->acceptMask = c.start;
        if (c.add) post->AddToAcceptPath(static_cast<uint32_t>(c.add));
        if (c.sub1) post->SubFromAcceptPath(static_cast<uint32_t>(c.sub1));
        if (c.sub2) post->SubFromAcceptPath(static_cast<uint32_t>(c.sub2));
        EXPECT_EQ(post->acceptMask, c.expected);
        // Each case puts its post on the same spot, so the last one is taken away before the next
        // is made.
        RemoveObject(location, post, true);
    }

    // Letting every kind through, a path-controlling object is filed in its buckets but in no square's path
    // list; once a kind is kept out it is.
    LocationModel* gate = Model({5, 0, 5});
    gate->LocationObject::controlPath = true;
    gate->Refresh(0);
    EXPECT_FALSE(gate->buckets.empty());
    EXPECT_FALSE(InPathSquares(gate));
    // The mask starts with every bit set, so flipping bit 2 clears it and leaves 0xFFFFFFFD, the
    // value read back at the end.
    gate->SubFromAcceptPath(2);
    // Changing the mask is followed by a refresh before the squares are looked at, because the
    // refresh is what files the object by its new mask.
    gate->Refresh(0);
    EXPECT_TRUE(InPathSquares(gate));
    int32_t mask = 0;
    // The link is checked from the other side as well: the square the gate names must have
    // something in its own path list.
    ASSERT_TRUE(gate->pathSquares.front()->PathObjects().empty() == false);
    // The mask comes back through a signed integer, hence the cast before it is compared with the
    // unsigned pattern.
    ASSERT_TRUE(gate->PathControl(&mask));
    EXPECT_EQ(static_cast<uint32_t>(mask), 0xFFFFFFFDu);
}

TEST_F(LocationObjectTest, TiltKeepsWithinNinetyDegrees) {
    struct Case {
        float degrees;
        float stored;
        float expectedY;  // of the normalised direction
    };
    // A unit direction tilted by an angle has that angle's sine as its y. The limit is 89.99
    // degrees and not 90, so a small horizontal part is left to carry the heading.
    const float steep = std::sin(89.99f * kPi / 180);
    // 100 and -100 are stored as the limit with their sign kept. The tilt of 0.001 degrees is
    // stored as given, but its sine of about 0.000017 is within the tolerance of zero.
    const Case cases[] = {
        {100, 89.99f, steep}, {-100, -89.99f, -steep}, {45, 45, std::sqrt(0.5f)},
        {-30, -30, -0.5f},    {0.001f, 0.001f, 0},     {0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        LocationModel* post = Model({5, 0, 5});
        // The heading is given with length 2 on purpose, so the length of 1 checked below shows
        // that applying the tilt also normalises.
        post->SetDirection({0, 0, 2});
        post->SetAngleUp(c.degrees);
        EXPECT_FLOAT_EQ(post->angUp, c.stored);
        const Vector3 d = post->GetDirection();
        EXPECT_NEAR(d.Length(), 1, 1e-4f);
        EXPECT_NEAR(d.y, c.expectedY, 1e-4f);
        EXPECT_NEAR(d.x, 0, 1e-6f);  // the heading stays
        // At the steepest tilt z is only about 0.00017, but it must not turn negative, which would
        // mean the object had tipped over backwards.
        EXPECT_GE(d.z, 0);
        RemoveObject(location, post, true);
    }
    // A tilt read from a file is kept as it is and limited only when applied.
    LocationModel* post = Model({5, 0, 5});
    post->angUp = 120;
    // The refresh works out the direction from a limited copy of the angle and leaves the field
    // alone, so 120 survives while the direction stands at 89.99 degrees.
    post->Refresh(0);
    EXPECT_FLOAT_EQ(post->angUp, 120);
    EXPECT_NEAR(post->GetDirection().y, steep, 1e-4f);
}

TEST_F(LocationObjectTest, EditorMovesAreUndoneByResetMoveAndKeptByPlaceAt) {
    LocationModel* post = Model({5, 1, 5});
    // Each move shifts the position and adds to the offset of its axis: x goes 5, 7, 10 while
    // moveX ends at 5. ResetMove can therefore return to the start by taking the offsets away and
    // zeroing them.
    post->MoveX(2);
    post->MoveX(3);
    post->MoveY(-1);
    post->MoveZ(4);
    ExpectNear(post->GetPosition(), {10, 0, 9});
    EXPECT_FLOAT_EQ(post->moveX, 5);
    post->ResetMove();
    ExpectNear(post->GetPosition(), {5, 1, 5});
    EXPECT_EQ(post->moveX, 0);
    EXPECT_EQ(post->moveY, 0);
    EXPECT_EQ(post->moveZ, 0);

    // Placed anew, the object keeps its offsets; its group follows it.
    LocationModel* other = Model({15, 0, 5});
    Group({post, other});
    post->MoveX(1);
    // The point given is the place without offsets, so moveX of 1 puts the post at x -19 and not
    // -20.
    post->PlaceAt({-20, 0, -20});
    ExpectNear(post->GetPosition(), {-19, 0, -20});
    // Over both steps the post went from (5, 1, 5) to (-19, 0, -20), a shift of (-24, -1, -25).
    // The same shift takes the other member from (15, 0, 5) to (-9, -1, -20).
    ExpectNear(other->GetPosition(), {-9, -1, -20});
    // Following the group must also refile the member, or lookups by place would still find it at
    // its old spot.
    EXPECT_TRUE(InBucket(other, BucketAt(-9, -20)));
}

TEST_F(LocationObjectTest, BoundsWithAndWithoutABox) {
    // No box: everything collapses onto the position.
    auto* plain = new LocationObject;
    plain->SetLocation(&location);
    plain->SetPosition({-40, 3, 25});
    AddPlacedObject(&location, plain);
    EXPECT_FALSE(plain->UpdateCells());
    ExpectNear(plain->boundsMin, {-40, 3, 25});
    ExpectNear(plain->boundsMax, {-40, 3, 25});
    ExpectNear(plain->centre, {-40, 3, 25});
    EXPECT_EQ(plain->radius, 0);
    // Even with a radius of zero the object is filed, in the bucket of the point it stands on.
    EXPECT_TRUE(InBucket(plain, BucketAt(-40, 25)));

    // The post: 2 across, 20 high.
    LocationModel* post = Model({5, 0, 5});
    EXPECT_TRUE(post->UpdateCells());
    // The post stands with its foot at y 0, so the centre is half its height up. The half sizes 1,
    // 10 and 1 give a radius of the square root of 102, about 10.1.
    ExpectNear(post->centre, {5, 10, 5});
    EXPECT_NEAR(post->radius, std::sqrt(1 + 100 + 1.0f), 1e-3f);
}

TEST_F(LocationObjectTest, HidingLeavesTheBucketsAndShowingFilesAnew) {
    LocationModel* post = Model({5, 0, 5});
    // Cleared by hand, so that the 1 read after hiding can only have been set by SetHidden.
    location.Placed().renderListDirty = 0;
    post->SetHidden(true);
    EXPECT_TRUE(post->hidden);
    // Both directions of the filing are checked: the object's own list of buckets, and the bucket
    // that used to hold it.
    EXPECT_TRUE(post->buckets.empty());
    EXPECT_FALSE(InBucket(post, BucketAt(5, 5)));
    EXPECT_EQ(location.Placed().renderListDirty, 1);
    // Moved while hidden, it is filed where it stands now.
    post->SetPosition({-45, 0, -45});
    post->SetHidden(false);
    EXPECT_TRUE(InBucket(post, BucketAt(-45, -45)));
    EXPECT_FALSE(InBucket(post, BucketAt(5, 5)));
    // The bounds are brought up to date on showing too; a centre left at the old place would not
    // match the new buckets.
    ExpectNear(post->centre, {-45, 10, -45});

    // Without a location only the flag changes.
    LocationModel loose;
    // An object outside any location has no buckets or render list to update, so hiding it must
    // not reach for them.
    loose.SetHidden(true);
    EXPECT_TRUE(loose.hidden);
}

TEST_F(LocationObjectTest, NamesThatCannotBeWrittenBackAreRefused) {
    Console testConsole;
    Console* previous = console;
    // A refusal is reported through the global console pointer, so a console of the test's own
    // stands in for it while the lines are counted.
    console = &testConsole;
    console->Init(16, 4096);
    struct Case {
        const char* text;
        bool accepted;
        const char* name;  // afterwards
    };
    // The cases run in order on one object, because a refused name must leave the one before it.
    // Null clears the name just as the empty string does, so the refusals after it still show an
    // empty name, while the last one keeps "Gate 2".
    const Case cases[] = {
        {"gate", true, "gate"},     {"gate", true, "gate"},  {"", true, ""},
        {"gate", true, "gate"},     {nullptr, true, ""},     {"a\"b", false, ""},
        {"north\nwall", false, ""}, {"cr\rname", false, ""}, {"Gate 2", true, "Gate 2"},
        {"x\"", false, "Gate 2"},
    };
    LocationModel* post = Model({5, 0, 5});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        const int lines = console->NumLines();
        EXPECT_EQ(post->SetName(c.text), c.accepted);
        EXPECT_EQ(post->name, c.name);
        // A refusal writes exactly one line and an accepted name writes none, even when it equals
        // the name already held.
        EXPECT_EQ(console->NumLines(), lines + (c.accepted ? 0 : 1));
        if (!c.accepted) {
            EXPECT_NE(std::strstr(console->Line(0), "refused"), nullptr);
            EXPECT_EQ(std::strpbrk(console->Line(0), "\r\n"), nullptr);  // the console line stays one line
        }
    }
    testConsole.Free();
    // The global pointer must not outlive the local console, so the earlier one goes back before
    // the test returns.
    console = previous;
}

TEST_F(LocationObjectTest, GroupingRulesAndSelectionState) {
    Bridge* first = MakeBridge({-30, 0, -30});
    Bridge* second = MakeBridge({30, 0, 30});
    LocationModel* post = Model({5, 0, 5});
    LocationModel* lone = Model({-5, 0, 5});
    LocationModel* mate = Model({15, 0, 5});
    EXPECT_TRUE(post->CanGroupWith());  // no group

    Group({post, mate});
    EXPECT_TRUE(post->CanGroupWith());
    // Parts of one bridge may share a group, but a part of a second bridge among them makes the
    // deck's check fail.
    Group({first->deck, first->roof, second->deck});
    EXPECT_TRUE(first->deck->CanGroupWith() == false);  // the other bridge's deck is in its group
    // The deck, the roof and the post move from their earlier groups into this one. The answer
    // depends on who asks: the deck may group here, the post beside bridge parts may not.
    Group({first->deck, first->roof, post});
    EXPECT_TRUE(first->deck->CanGroupWith());
    EXPECT_FALSE(post->CanGroupWith());  // a plain model beside a bridge part

    struct Case {
        const char* what;
        SceneObject* picked;
        LocationObject* object;
        int expected;
    };
    // The post is put back with its mate, since the rules above left it grouped with the bridge
    // parts.
    Group({post, mate});
    // The state is 0 when neither the object nor its group is picked, 1 when it is picked and has
    // no group, and 2 for every member of the picked object's group, the picked one included.
    const Case cases[] = {
        {"nothing picked", nullptr, lone, 0}, {"another picked, no group", post, lone, 0},
        {"picked itself", post, post, 1},     {"in the picked one's group", post, mate, 2},
        {"picked, grouped", mate, post, 2},   {"a group not picked", lone, mate, 0},
    };
    for (const Case& c : cases) {
        location.SetCurrentObject(c.picked);
        EXPECT_EQ(c.object->SelectionState(), c.expected) << c.what;
    }
    // The selection is cleared once the table is done, so the location does not go on pointing at
    // the last object picked.
    location.SetCurrentObject(nullptr);
    LocationModel loose;
    EXPECT_EQ(loose.SelectionState(), 0);  // no location
}

TEST_F(LocationObjectTest, SavedStateRoundTrip) {
    LocationModel* gate = Model({5, 0, 5});
    LocationModel* plain = Model({15, 0, 5});
    // With no path control and no map icon shown the model has nothing worth saving, and a null
    // record says so.
    EXPECT_EQ(plain->NewStateRecord(), nullptr);  // nothing to keep

    gate->LocationObject::controlPath = true;
    gate->acceptMask = 0x35;
    gate->mapIcon.shown = 1;
    // The id from the file is the key of the saved record; the search for 42 further down relies
    // on it.
    gate->loadId = 42;
    LocationState state;
    std::unique_ptr<S_OBJ> record = gate->NewStateRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->typeFlags, kRecordStatic | 0x4u);  // S_MODEL
    // Saving takes two steps: NewStateRecord only picks the record type that fits the object, and
    // SaveState fills it in. The state then takes ownership through the move.
    gate->SaveState(*record);
    state.AddRecord(std::move(record));
    // Without a file id the record is kept by the object's id.
    LocationModel* fresh = Model({25, 0, 5});
    // Path control alone is enough to earn a record, even with the mask untouched and no icon
    // shown.
    fresh->LocationObject::controlPath = true;
    ASSERT_EQ(fresh->loadId, -1);
    record = fresh->NewStateRecord();
    fresh->SaveState(*record);
    EXPECT_EQ(record->savedId, fresh->locationId.Value());
    // The untouched mask has all 32 bits set, which reads as -1 in the record's signed field.
    EXPECT_EQ(record->acceptOnPath, -1);
    EXPECT_FALSE(record->mapVis);
    state.AddRecord(std::move(record));

    // The location built again: every object reset, then given its record.
    LocationModel* rebuilt = Model({5, 0, 5});
    rebuilt->LocationObject::controlPath = true;
    // Both values differ from the defaults, so the reset has something to undo before the record
    // is applied.
    rebuilt->acceptMask = 0x1;
    rebuilt->mapIcon.shown = 1;
    // The reset comes first because an object may have no record, as the plain model above has
    // none, and must then be left at its defaults and not at what it held before.
    rebuilt->ResetState();
    EXPECT_EQ(rebuilt->acceptMask, 0xFFFFFFFFu);
    EXPECT_EQ(rebuilt->mapIcon.shown, 0);
    const S_OBJ* found = state.FindStatic(42);
    ASSERT_NE(found, nullptr);
    rebuilt->RestoreState(*found);
    EXPECT_EQ(rebuilt->acceptMask, 0x35u);
    EXPECT_EQ(rebuilt->mapIcon.shown, 1);
    // An id that was never saved is answered with null, so callers must check before restoring.
    EXPECT_EQ(state.FindStatic(7), nullptr);
}

// A developer model keeps what its developer object keeps: a teleport its activity, a plain point nothing,
// whatever the model itself would have kept (a path it controls, a map icon shown).
TEST_F(LocationObjectTest, ADevModelKeepsOnlyWhatItsDevObjectKeeps) {
    for (const bool teleport : {false, true}) {
        SCOPED_TRACE(teleport ? "teleport" : "point");
        DevObject* object = teleport ? new DevTeleport : new DevObject;
        DevModel* model = Dev(object, {10, 0, 10});
        // Either of these two settings would earn an ordinary model a record, so the null for the
        // plain point shows that the choice is left to the developer object.
        model->LocationObject::controlPath = true;
        model->mapIcon.shown = 1;
        std::unique_ptr<S_OBJ> record = model->NewStateRecord();
        if (teleport) {
            ASSERT_NE(record, nullptr);
            EXPECT_NE(dynamic_cast<S_DEV_TEL*>(record.get()), nullptr);
        } else {
            EXPECT_EQ(record, nullptr);
        }
    }
}

TEST_F(LocationObjectTest, ShowPropertiesCallsTheScriptsOnlyWhenTheyDefineTheHook) {
    Console testConsole;
    Console* previous = console;
    console = &testConsole;
    console->Init(16, 4096);
    // The scripting side has to be set up before the state is used below, and it is closed again
    // at the end of the test.
    RegisterScriptFunctions();
    // Reads a script global as text. Nil is tested first because it has no string form to build
    // from, and setting the top to -2 pops the one value pushed, so the stack stays level between
    // calls.
    auto global = [](const char* name) {
        lua4::GetGlobal(luaState, name);
        std::string text = lua4::IsNil(luaState, -1) ? "nil" : lua4::ToString(luaState, -1);
        lua4::SetTop(luaState, -2);
        return text;
    };
    LocationModel* gate = Model({5, 0, 5}, "Gate");
    LocationModel* post = Model({15, 0, 5});

    gate->ShowProperties();  // no hook: nothing, no error
    EXPECT_EQ(global("shown"), "nil");
    EXPECT_EQ(console->NumLines(), 0);

    // The hook counts its calls and records what it was given, so a missing call and a wrong
    // argument can be told apart.
    ASSERT_EQ(lua4::DoString(luaState,
                             "calls = 0\n"
                             "function C_ObjProperties(id, name)\n"
                             "  calls = calls + 1\n"
                             "  if name then shown = id .. \":\" .. name else shown = id .. \":unnamed\" end\n"
                             "end\n"),
              lua4::kOk);
    gate->ShowProperties();
    EXPECT_EQ(global("shown"), std::to_string(gate->locationId.Value()) + ":Gate");
    // An unnamed object must pass nil and not an empty string: an empty string counts as true in
    // Lua, and the script would then take the branch for a named object.
    post->ShowProperties();
    EXPECT_EQ(global("shown"), std::to_string(post->locationId.Value()) + ":unnamed");
    EXPECT_EQ(global("calls"), "2");

    // Undefined again: nothing is called.
    ASSERT_EQ(lua4::DoString(luaState, "C_ObjProperties = nil\n"), lua4::kOk);
    gate->ShowProperties();
    // The count stays at 2, so the hook is looked up again on each call and not remembered from
    // the last one.
    EXPECT_EQ(global("calls"), "2");
    EXPECT_NE(console->GetState(), Console::kScriptError);
    // A sheet that fails is reported and stops the scripts, as a failing script event does.
    ASSERT_EQ(lua4::DoString(luaState, "function C_ObjProperties(id, name) error(\"no sheet\") end\n"), lua4::kOk);
    // This case comes last because it leaves the console in the script error state, which the
    // check just before it needs to find unset.
    gate->ShowProperties();
    EXPECT_EQ(console->GetState(), Console::kScriptError);

    // Scripting is closed while the test's console is still installed and usable; only then is the
    // console freed and the earlier one put back.
    CloseScripting();
    testConsole.Free();
    console = previous;
}

TEST_F(LocationObjectTest, FactoryMakesExactlyTheSixteenTypeNames) {
    // The factory is shared, so it is emptied first; the count of types below then covers only
    // what the install adds.
    placedObjectFactory.Clear();
    InstallLocationObjectHooks();
    struct Case {
        const char* name;
        bool built;  // its class makes objects now
        ColRecord record;
        // For example, EXTENDED_MODEL is 0x3, its own 0x2 with the 0x1 of MODEL, and TE_ANIM is
        // 0x10800, its own 0x800 with the 0x10000 of TE_MOVINGOBJECT.
        uint32_t classFlags = 0;  // of a built one: its own bit and its parents'
    };
    // Sixteen of these names make an object. The camera's is a seventeenth entry that is known to
    // the factory but has no create function.
    const Case cases[] = {
        {"MODEL", true, ColRecord::kBakedLight, 0x1},
        {"EXTENDED_MODEL", true, ColRecord::kBakedLight, 0x3},
        {"BRIDGE_MODEL", true, ColRecord::kBakedLight, 0x5},
        {"DEV_MODEL", true, ColRecord::kNone, 0x11},
        {"WATERFALL", true, ColRecord::kNone, 0x80},
        {"TORCH", true, ColRecord::kBakedLight, 0x101},
        {"SHAFT", true, ColRecord::kNone, 0x200},
        {"TE_PARTICLE", true, ColRecord::kNone, 0x10400},
        {"TE_ANIM", true, ColRecord::kNone, 0x10800},
        {"TE_MDL_ANIM", true, ColRecord::kBakedLight, 0x1000},  // no MODEL to the scripts
        {"TE_PLANT", true, ColRecord::kNone, 0x2000},
        {"TE_SHOCKWAVE", true, ColRecord::kNone, 0x4000},
        {"TE_WEAPONFIRE", true, ColRecord::kNone, 0x8000},
        {"TE_MOVINGOBJECT", true, ColRecord::kNone, 0x10000},
        {"TE_WAVEGEN", true, ColRecord::kNone, 0x40000},
        {"TE_FOG", true, ColRecord::kNone, 0x80000},
        {"CAMERA_MODEL", false, ColRecord::kBakedLight},  // in the table, never made from a file
    };
    // Comparing the sizes makes the table complete in both directions: a type added to the factory
    // fails here until it gets a row.
    EXPECT_EQ(placedObjectFactory.Types().size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(placedObjectFactory.Find(c.name), nullptr);
        EXPECT_EQ(placedObjectFactory.RecordOf(c.name), c.record);
        std::unique_ptr<LocationObject> made(CreateLocationObject(c.name));
        EXPECT_EQ(made != nullptr, c.built);
        if (made) {
            EXPECT_STREQ(made->GetClassName(), c.name);
            EXPECT_EQ(made->classFlags, c.classFlags);
        }
        // A known name gives null only when its entry has no create function, so a type that could
        // be built but came back empty would be caught.
        EXPECT_EQ(made == nullptr, placedObjectFactory.Find(c.name)->create == nullptr);
    }
    // Names match exactly, in case and without trailing spaces. The dash is what the base class
    // calls itself, and it is not a type that can be asked for.
    for (const char* name : {"model", "Model", "MODEL ", "", "-", "POINT"}) {
        EXPECT_EQ(CreateLocationObject(name), nullptr) << name;
        EXPECT_EQ(placedObjectFactory.Find(name), nullptr) << name;
    }
    EXPECT_EQ(CreateLocationObject(nullptr), nullptr);
}

TEST_F(LocationObjectTest, CommonPropertiesRoundTripInAnyLocale) {
    // Read under a decimal-comma locale, written, and read back.
    ASSERT_TRUE(UseDecimalCommaLocale());
    // The first entry sets every common property plus one unknown name, which must not stop the
    // reading. The second leaves most of them out to show the defaults.
    ScratchDirectory::Write("a.gr",
                            "(obj MODEL (init \"m\\post.mdl\") (_name \"\") (_id 3) (_hide 2) (_addY 1.5)"
                            " (_moveX -2.25) (_moveY 0.5) (_moveZ 4) (_angUp 120) (pos -20.5 0.25 10)"
                            " (dir 0 1 0) (scale 1 2 0.5) (_other 1))\n"
                            "(obj MODEL (init \"m\\post.mdl\") (_name \"Wall\") (_hide 0) (dir 0 0 0))\n");
    Parcon parcon;
    ASSERT_TRUE(parcon.Parse("a.gr", false));
    // The objects read are not added to the location here, so this list owns them until the test
    // ends.
    std::vector<std::unique_ptr<LocationObject>> read;
    ParconCursor entries(parcon.root);
    while (entries.Next()) {
        ParconCursor entry(entries.GetList());
        read.emplace_back(dynamic_cast<LocationObject*>(location.Placed().CreateObjectFromEntry(entry, nullptr)));
        ASSERT_NE(read.back(), nullptr);
    }
    LocationObject& first = *read[0];
    EXPECT_EQ(first.name, "");
    EXPECT_EQ(first.locationId.Value(), 3);
    // Any value but zero hides, so the 2 in the file counts, and it is written back as 1.
    EXPECT_TRUE(first.hidden);
    EXPECT_FLOAT_EQ(first.addY, 1.5f);
    EXPECT_FLOAT_EQ(first.moveX, -2.25f);
    EXPECT_FLOAT_EQ(first.angUp, 120);  // unclamped
    ExpectNear(first.GetPosition(), {-20.5f, 0.25f, 10});
    // A direction straight up has no horizontal part and so no heading; x is set to 0.01 to give
    // it one. The zero direction of the second entry gets the same treatment.
    ExpectNear(first.GetDirection(), {0.01f, 1, 0});
    ExpectNear(first.GetScale(), {1, 2, 0.5f});
    EXPECT_EQ(read[1]->name, "Wall");
    EXPECT_FALSE(read[1]->hidden);
    ExpectNear(read[1]->GetDirection(), {0.01f, 0, 0});

    std::string text;
    PlacedObjects::WriteObjectEntry(text, &first);
    PlacedObjects::WriteObjectEntry(text, read[1].get());
    // The text is already written by now, so switching the locale back cannot help the numbers
    // come out right.
    std::setlocale(LC_NUMERIC, "C");
    // Numbers have three decimals and a point. The empty name and the unknown property are left
    // out. Only the flat heading of a direction is written, at unit length, so (0.01, 1, 0)
    // becomes (1, 0, 0), while the tilt stands apart in _angUp.
    EXPECT_EQ(text,
              "(obj MODEL (init \"m\\post.mdl\")\n (_id 3)\n (_hide 1)\n (_addY 1.500)\n (_moveX -2.250)\n"
              " (_moveY 0.500)\n (_moveZ 4.000)\n (_angUp 120.000)\n (pos -20.500 0.250 10.000)\n"
              " (dir 1.000 0.000 0.000)\n (scale 1.000 2.000 0.500)\n)\n"
              "(obj MODEL (init \"m\\post.mdl\")\n (_name \"Wall\")\n (_id 0)\n (_hide 0)\n (_addY 0.000)\n"
              " (_moveX 0.000)\n (_moveY 0.000)\n (_moveZ 0.000)\n (_angUp 0.000)\n (pos 0.000 0.000 0.000)\n"
              " (dir 1.000 0.000 0.000)\n (scale 1.000 1.000 1.000)\n)\n");

    // A direction too long to square in a float keeps its heading when written.
    read[1]->SetDirection({-3e30f, 0, 3e30f});
    text.clear();
    PlacedObjects::WriteObjectEntry(text, read[1].get());
    EXPECT_NE(text.find(" (dir -0.707 0.000 0.707)\n"), std::string::npos) << text;
}

TEST_F(LocationObjectTest, GroupLookupsWithAndWithoutAName) {
    LocationModel* unnamed = Model({5, 0, 5});
    LocationModel* door = Model({15, 0, 5}, "Door");
    LocationModel* lever = Model({25, 0, 5}, "lever");
    auto* spawn = new DevPoint;
    DevModel* spawnModel = Dev(spawn, {-5, 2, -5});
    spawnModel->SetName("Spawn");
    auto* exit = new DevPoint;
    DevModel* exitModel = Dev(exit, {-15, 0, -5});
    exitModel->SetName("Exit");
    Bridge* bridge = MakeBridge({30, 0, 30});
    // The order matters: the unnamed model comes before the unnamed deck and the spawn point
    // before the exit, so a search that takes the first match has one clear answer.
    Group({unnamed, door, lever, spawnModel, exitModel, bridge->deck});
    ObjectGroup* group = door->group;
    // Developer models and bridge parts carry the model bit too, so this mask takes in every
    // member of the group.
    const uint32_t anyModel = kLocationClassModel;

    struct Case {
        uint32_t mask;
        const char* name;
        LocationObject* expected;
    };
    const Case cases[] = {
        {anyModel, nullptr, unnamed},  // null name: the first unnamed member
        {anyModel, "door", door},      // names compare without regard to case
        {anyModel, "LEVER", lever},
        {anyModel, "", nullptr},  // never an unnamed member for a name
        {anyModel, "nobody", nullptr},
        {kLocationClassDevModel, "spawn", spawnModel},
        {kLocationClassDevModel, "door", nullptr},  // not of the kind
        {kLocationClassBridgePart, nullptr, bridge->deck},
    };
    for (const Case& c : cases)
        EXPECT_EQ(group->FindObjectByKindName(c.mask, c.name), c.expected) << (c.name ? c.name : "(null)");

    // Null means something else here than in the search above: it accepts any name, so the first
    // point is found although it has one.
    EXPECT_EQ(group->FindDevObjectByKindName(kDevPoint, nullptr), spawn);  // any name
    EXPECT_EQ(group->FindDevObjectByKindName(kDevPoint, "EXIT"), exit);
    EXPECT_EQ(group->FindDevObjectByKindName(kDevArea, nullptr), nullptr);
    Vector3 at;
    ASSERT_TRUE(group->FindPointPosition("exit", &at));
    ExpectNear(at, {-15, 0, -5});
    // The position lookup needs a name; with null it finds nothing, even though the group holds
    // two points.
    EXPECT_FALSE(group->FindPointPosition(nullptr, &at));
    EXPECT_FALSE(group->FindPointPosition("door", &at));  // a model, not a point
}

// The fuzz target's seeds: action bytes, then property lists. Each list set, read into a model, writes text
// that reads back to the same text.
class LocationObjectPropertiesFuzzSeeds : public LocationObjectTest {};

TEST_F(LocationObjectPropertiesFuzzSeeds, PropertyListsWriteWhatTheyReadBack) {
    const std::vector<std::string> lists = {
        "(_name \"Gate\") (_id 3) (_hide 2) (_addY 1.5) (_moveX -2.25) (_moveY 0.5) (_moveZ 4) (_angUp 120)"
        " (pos -20.5 0.25 10) (dir 0 1 0) (scale 1 2 0.5)\n",
        "(dir 0 0 0) (_angUp -100) (pos 1e30 -1e30 7)\n",
        "(scale 0 0 0) (_hide 0) (_name \"\")\n",
        "(pos 55 0 -55) (dir 1 0 1) (_id -7) (unknown 1)\n",
        // Written as (0.371 0 0.928), whose length is not quite 1: made whole again it would be written 0.929.
        "(dir 0.4 0 1)\n",
    };
    // The lists read into a fresh model, and what it writes.
    auto readWrite = [](const std::string& text) {
        ScratchDirectory::Write("p.txt", text);
        Parcon parcon;
        EXPECT_TRUE(parcon.Parse("p.txt", false));
        LocationModel model;
        ParconCursor property(parcon.root);
        while (property.Next()) {
            ParconCursor list(property.GetList());
            model.ReadProperty(list, nullptr);
        }
        std::string written;
        model.WriteProperties(written);
        return written;
    };
    std::vector<std::string> seeds;
    for (size_t i = 0; i < lists.size(); ++i) {
        std::string actions;
        // Gives each seed 24 different action bytes: the first list gets 3, 6, 9 up to 72, the
        // last one 7, 14 up to 168, which is past 127 and relies on the cast to a byte.
        for (int k = 0; k < 24; ++k) actions += static_cast<char>((k + 1) * (static_cast<int>(i) + 3));
        seeds.push_back(actions + lists[i]);
        const std::string written = readWrite(lists[i]);
        // The first output is compared with the second and not with the input, because one pass
        // may change the text: unknown properties go, and a _hide of 2 becomes 1. After that
        // nothing may change any more.
        EXPECT_EQ(readWrite(written), written) << lists[i];
    }
    WriteFuzzSeeds("LocationObjectPropertiesFuzz", seeds);
}

}  // namespace

namespace {

// What every copy takes from its source: the common part, and where and how the object stands.
void ExpectCommonPartCopied(const LocationObject& copy, const LocationObject& source) {
    EXPECT_EQ(copy.name, source.name);
    EXPECT_EQ(copy.hidden, source.hidden);
    EXPECT_EQ(copy.addY, source.addY);
    EXPECT_EQ(copy.blended, source.blended);
    EXPECT_EQ(copy.cameraDistance, source.cameraDistance);
    EXPECT_EQ(copy.moveX, source.moveX);
    EXPECT_EQ(copy.moveY, source.moveY);
    EXPECT_EQ(copy.moveZ, source.moveZ);
    EXPECT_EQ(copy.angUp, source.angUp);
    EXPECT_EQ(copy.castShadow, source.castShadow);
    EXPECT_EQ(copy.controlPath, source.controlPath);
    EXPECT_EQ(copy.acceptMask, source.acceptMask);
    EXPECT_EQ(copy.Owner(), source.Owner());
    const Vector3 p = copy.GetPosition(), q = source.GetPosition();
    EXPECT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z);
    const Vector3 d = copy.GetDirection(), e = source.GetDirection();
    EXPECT_TRUE(d.x == e.x && d.y == e.y && d.z == e.z);
    const Vector3 s = copy.GetScale(), t = source.GetScale();
    EXPECT_TRUE(s.x == t.x && s.y == t.y && s.z == t.z);
}

}  // namespace

TEST_F(LocationObjectTest, EveryKindCopiesItsCommonPartAndItsClassButNotItsPlaceInTheLocation) {
    InstallLocationObjectHooks();
    struct Case {
        const char* kind;      // the source's type name
        const char* copyKind;  // the copy's
        bool withModel;        // made over the post's model
    };
    // An extended model and a camera model both copy to a plain MODEL; the other kinds listed copy
    // to their own class.
    const Case cases[] = {
        {"MODEL", "MODEL", true},
        {"EXTENDED_MODEL", "MODEL", true},
        {"CAMERA_MODEL", "MODEL", true},
        {"TORCH", "TORCH", true},
        {"TE_MDL_ANIM", "TE_MDL_ANIM", true},
        {"TE_FOG", "TE_FOG", false},
        {"TE_ANIM", "TE_ANIM", false},
        {"TE_PARTICLE", "TE_PARTICLE", false},
        {"TE_PLANT", "TE_PLANT", false},
        {"TE_WAVEGEN", "TE_WAVEGEN", false},
        {"SHAFT", "SHAFT", false},
        {"WATERFALL", "WATERFALL", false},
        {"TE_SHOCKWAVE", "TE_SHOCKWAVE", false},
        {"TE_WEAPONFIRE", "TE_WEAPONFIRE", false},
    };
    // Made once outside the loop, as the second member of every source's group.
    LocationModel* partner = Model({-30, 0, -30}, "partner");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        LocationObject* source = nullptr;
        // The factory knows the camera's name but makes no object for it, so this one is built
        // directly.
        if (std::strcmp(c.kind, "CAMERA_MODEL") == 0) {
            source = placed::AddModel<CameraModel>(location, "m\\post.mdl", {5, 0, 5});
        } else {
            source = CreateLocationObject(c.kind);
            ASSERT_NE(source, nullptr);
            if (c.withModel) {
                auto* model = dynamic_cast<LocationModel*>(source);
                ASSERT_NE(model, nullptr);
                // The object made by the factory is handed over as the one to place, so the model
                // file is put under its exact class and not under a new plain model.
                placed::AddModel(location, "m\\post.mdl", {5, 0, 5}, nullptr, model);
            } else {
                source->SetLocation(&location);
                source->SetPosition({5, 0, 5});
                AddPlacedObject(&location, source);
            }
        }
        source->SetName("gate");
        source->SetScale({2, 3, 2});
        source->SetDirection({0, 0, 1});
        source->SetAngleUp(20);
        // From here on fields are written directly, so the source is neither hidden from its
        // buckets nor moved by its offsets. The values are meant to stand out from the defaults,
        // so that a field the copy forgets shows up.
        source->hidden = true;
        source->addY = 1.5f;
        source->blended = true;
        source->cameraDistance = 42;
        source->moveX = 1, source->moveY = 2, source->moveZ = 3;
        source->castShadow = false;
        source->controlPath = true;
        source->acceptMask = 5;
        // The file id and the group are set only to prove that the copy does not take them.
        source->loadId = 7;
        ObjectGroup* group = Group({source, partner});
        ASSERT_GT(source->locationId.Value(), 0);

        // The copy is not filed in the location, so the test owns it and deletes it at the end of
        // each round.
        std::unique_ptr<LocationObject> copy(source->Duplicate());
        ASSERT_NE(copy, nullptr);
        ExpectCommonPartCopied(*copy, *source);
        EXPECT_STREQ(copy->GetClassName(), c.copyKind);
        // Its own class bits, its own (still no) id, and none of the source's memberships.
        std::unique_ptr<LocationObject> fresh(CreateLocationObject(c.copyKind));
        // Comparing with a fresh object catches flags copied along with the rest: an extended
        // source has 0x3, but its MODEL copy must have 0x1.
        EXPECT_EQ(copy->classFlags, fresh->classFlags);
        EXPECT_EQ(copy->locationId.Value(), 0);
        EXPECT_EQ(copy->loadId, -1);
        EXPECT_EQ(copy->group, nullptr);
        EXPECT_TRUE(copy->buckets.empty());
        // The source's id must still lead to the source, so copying has not disturbed the
        // location's table.
        EXPECT_EQ(location.Placed().Find(source->locationId), source);
        if (c.withModel) {
            // The model data is shared: both parts point at the same model, and no second one is
            // loaded for the copy.
            EXPECT_EQ(dynamic_cast<LocationModel*>(copy.get())->part.model,
                      dynamic_cast<LocationModel*>(source)->part.model);
        }
        // Another class gives nothing; the same class gives its state.
        std::unique_ptr<LocationObject> stranger(CreateLocationObject(c.withModel ? "TE_FOG" : "MODEL"));
        stranger->SetName("stranger");
        stranger->CopyFromSameClass(*source);
        EXPECT_EQ(stranger->name, "stranger");
        // For the extended and camera sources this is a plain MODEL, so a source derived from the
        // target's class also counts as the same class.
        std::unique_ptr<LocationObject> same(CreateLocationObject(c.copyKind));
        same->CopyFromSameClass(*source);
        EXPECT_EQ(same->name, "gate");
        EXPECT_EQ(same->addY, 1.5f);
        // The source leaves the group before it leaves the location, so the group no longer lists
        // it when it goes.
        group->Remove(source);
        RemoveObject(location, source, true);
    }
    // The base copies its common part into a plain object.
    LocationObject base;
    base.SetLocation(&location);
    base.SetName("plain");
    base.addY = 4;
    std::unique_ptr<LocationObject> copy(base.Duplicate());
    // The dash is the base's own class name, so the copy is a plain base object too.
    EXPECT_STREQ(copy->GetClassName(), "-");
    ExpectCommonPartCopied(*copy, base);
}

TEST_F(LocationObjectTest, ADevModelCopyShowsAClonedDevObjectOfItsOwnNameInTheSameLocation) {
    auto* point = new DevObject;
    DevModel* model = Dev(point, {10, 0, 10});
    point->SetName("lamp");
    model->addY = 2;
    model->moveX = 3;
    const size_t before = location.Placed().devModels.size();
    // Unlike the copies above, this one is placed in the location with an id of its own, so the
    // test keeps a bare pointer and must not delete it.
    DevModel* copy = model->Duplicate();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->pDevObject, nullptr);
    EXPECT_NE(copy->pDevObject, point);
    // The link has to run both ways: the clone must point at the new model, or it would go on
    // acting on the original.
    EXPECT_EQ(copy->pDevObject->pModel, copy);
    // Names of developer objects are looked up across the location, and "lamp" is taken, so the
    // clone gets a number added.
    EXPECT_STREQ(copy->pDevObject->GetName(), "lamp_2");
    EXPECT_EQ(location.DevObjects().FindByName("lamp_2"), copy->pDevObject);
    EXPECT_EQ(location.Placed().devModels.size(), before + 1);
    EXPECT_EQ(copy->addY, 2);
    EXPECT_EQ(copy->moveX, 3);
    EXPECT_EQ(copy->Owner(), &location);
    EXPECT_NE(copy->locationId, model->locationId);
}

TEST_F(LocationObjectTest, DetachingForgetsTheLocationAndDeletesTheWholeGroup) {
    LocationModel* one = Model({5, 0, 5});
    LocationModel* two = Model({15, 0, 5});
    one->LocationObject::controlPath = true;
    // Path control with a mask that keeps some kinds out is what files the object in path squares;
    // with every bit set that list would be empty and the check after detaching would prove
    // nothing.
    one->acceptMask = 1;
    one->UpdateCells();
    ASSERT_FALSE(one->buckets.empty());
    ASSERT_FALSE(one->pathSquares.empty());
    Group({one, two});
    // Detaching has to undo every link to the location: the owner, the buckets, the path squares
    // and the group.
    one->Detach();
    EXPECT_EQ(one->Owner(), nullptr);
    EXPECT_TRUE(one->buckets.empty());
    EXPECT_TRUE(one->pathSquares.empty());
    EXPECT_EQ(one->group, nullptr);
    EXPECT_EQ(two->group, nullptr) << "the group went whole";
    // Only the group is gone for the second model; it still belongs to the location.
    EXPECT_EQ(two->Owner(), &location);
}
