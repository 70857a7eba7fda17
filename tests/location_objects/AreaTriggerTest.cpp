// Trigger areas with Lua 4.0 handlers: who counts as inside (kinds, holograms, square, circle, outline),
// the order and arguments of the calls over successive updates, and a trigger that goes away with people
// inside or while its own handler runs.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/InputFrame.h"
#include "location/Location.h"
#include "location_objects/AreaTrigger.h"
#include "location_objects/LocationModel.h"
#include "lua4/Lua4.h"
#include "models/ParconText.h"
#include "objects/GoList.h"
#include "objects/Object3D.h"
#include "support/FuzzSeeds.h"
#include "support/ScriptTestFixture.h"

namespace {

// Every handler appends "name:arguments;" to the global log.
constexpr const char* kHandlers =
    "log = ''\n"
    "function Note(name, a, b) if b then log = log .. name .. ':' .. a .. ',' .. b .. ';'"
    "  else log = log .. name .. ':' .. a .. ';' end end\n"
    "function In(a, b) Note('in', a, b) end\n"
    "function Out(a, b) Note('out', a, b) end\n"
    "function First(a, b) Note('first', a, b) end\n"
    "function Last(a, b) Note('last', a, b) end\n"
    "function Ins(a, b) Note('ins', a, b) end\n";

class AreaTriggerTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        ASSERT_EQ(Run(kHandlers), 0) << ErrorLog();
        NewLocation();
    }

public:
    void TearDown() override {
        SetCurrentLocation(nullptr);
        holder.reset();
        ScriptTest::TearDown();
    }

    // A fresh location (game object ids from 1) whose first placed object, the owner, stands at the origin
    // with id 1. Its 30 x 30 squares of 10 span -150..150; the buckets, three squares wide, have edges at
    // the multiples of 30.
    void NewLocation() {
        SetCurrentLocation(nullptr);
        holder = std::make_unique<Location>();
        holder->CreateGrid(30, 30, 10, 10, 1);
        SetCurrentLocation(holder.get());
        owner = new LocationModel;
        owner->SetLocation(holder.get());
        owner->locationId = location().Placed().Add(owner);
    }
    Location& location() { return *holder; }

    // A trigger read from the list's keys (after the list's own name).
    std::unique_ptr<AreaTrigger> Read(const std::string& keys) {
        ParconText text;
        const ParconList* list = text.Parse("(dynamicAction " + keys + ")");
        auto trigger = std::make_unique<AreaTrigger>();
        ParconCursor cursor(list);
        trigger->Load(cursor);
        return trigger;
    }
    // A game object of the kinds at x, z; its id.
    int32_t Put(uint32_t kinds, float x, float z) {
        auto* object = new Object3D;
        object->kind = kinds;
        const int32_t id = location().Objects()->Add(object).Value();
        Move(object, x, z);
        return id;
    }
    // Moves the object to x, z and into the bucket there.
    void Move(Object3D* object, float x, float z) {
        location().Filing().RemoveGameObjectFromBuckets(object);
        object->Pose().SetPositionAlone({x, 0, z});
        location().Filing().AddGameObjectToBuckets(object, x, z, x, z);
    }
    Object3D* At(int32_t id) { return static_cast<Object3D*>(location().Objects()->Get(GameObjectId{id})); }
    std::string TakeLog() {
        std::string text = Global("log");
        Run("log = ''", "clear.lua");
        return text;
    }

    std::unique_ptr<Location> holder;
    LocationModel* owner = nullptr;
};

constexpr const char* kAllHandlers =
    "(objects HERO) (dist 10) (funcIn In) (funcOut Out) (funcInFirst First) (funcOutLast Last) (evInside Ins)";

TEST_F(AreaTriggerTest, UpdatesReportArrivalsStaysAndDeparturesInOrder) {
    struct Case {
        const char* name;
        const char* keys;
        std::function<void(AreaTriggerTest&, AreaTrigger&)> between;
        const char* first;  // the log of the first fired update
        const char* log;    // and of the second
    };
    // A hero (game object 1) stands inside from the start; the owner is placed object 1.
    const Case cases[] = {
        {"staying: one arrival, inside at both updates", kAllHandlers, nullptr, "in:1,1;first:1;ins:1,1;", "ins:1,1;"},
        {"the last leaves: out before last", kAllHandlers,
         [](AreaTriggerTest& t, AreaTrigger&) { t.Move(t.At(1), 31, 0); }, "in:1,1;first:1;ins:1,1;",
         "out:1,1;last:1;"},
        {"a second comes: in, no first", kAllHandlers, [](AreaTriggerTest& t, AreaTrigger&) { t.Put(kKindHero, 3, 3); },
         "in:1,1;first:1;ins:1,1;", "in:1,2;ins:1,1;ins:1,2;"},
        {"deleted inside: no out, but the area is empty", kAllHandlers,
         [](AreaTriggerTest& t, AreaTrigger&) { t.location().Objects()->Remove(t.At(1), true); },
         "in:1,1;first:1;ins:1,1;", "last:1;"},
        {"after ClearInside every occupant arrives again, and the area counts as having been empty", kAllHandlers,
         [](AreaTriggerTest&, AreaTrigger& trigger) { trigger.ClearInside(); }, "in:1,1;first:1;ins:1,1;",
         "in:1,1;first:1;ins:1,1;"},
        {"turned into a kind not watched: gone without an out", kAllHandlers,
         [](AreaTriggerTest& t, AreaTrigger&) { t.At(1)->kind = kKindNpc; }, "in:1,1;first:1;ins:1,1;", "last:1;"},
        {"a handler whose global is nil is skipped for good", "(objects HERO) (funcOut Gone) (funcOutLast Last)",
         [](AreaTriggerTest& t, AreaTrigger&) { t.Move(t.At(1), 140, 140); }, "", "last:1;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewLocation();
        TakeLog();  // the last case's trigger saw its occupants leave as it went
        auto trigger = Read(c.keys);
        ASSERT_EQ(Put(kKindHero | kKindActor, 2, -2), 1);
        ASSERT_TRUE(trigger->Update(&location(), owner, true));
        EXPECT_EQ(TakeLog(), c.first);
        if (c.between) c.between(*this, *trigger);
        ASSERT_TRUE(trigger->Update(&location(), owner, true));
        EXPECT_EQ(TakeLog(), c.log);
    }
    // The nil global forgot its name.
    auto trigger = Read("(objects HERO) (funcOut Gone)");
    Move(At(1), 0, 0);
    trigger->Update(&location(), owner, true);
    Move(At(1), 140, 140);
    trigger->Update(&location(), owner, true);
    EXPECT_FALSE(trigger->funcOut.name.has_value());
}

TEST_F(AreaTriggerTest, WhoCountsAsInside) {
    struct Case {
        const char* name;
        const char* keys;
        uint32_t kinds;
        float x, z;
        bool inside;
    };
    const Case cases[] = {
        {"a kind listed", "(objects HERO NPC)", kKindNpc, 5, 5, true},
        {"no objects key accepts nothing", "(dist 10)", kKindHero, 0, 0, false},
        {"a kind listed and excluded", "(objects HERO) (noObjects ACTOR)", kKindHero | kKindActor, 0, 0, false},
        {"a hologram, though noObjects lists other kinds", "(objects HERO) (noObjects ENEMY)",
         kKindHero | kKindHologram, 0, 0, false},
        {"a hologram, though objects lists it", "(objects HERO HOLOGRAM)", kKindHologram, 0, 0, false},
        {"the square's corner is inside", "(objects HERO) (dist 10)", kKindHero, 10, -10, true},
        {"beyond the square", "(objects HERO) (dist 10)", kKindHero, 10.01f, 0, false},
        {"beyond the square, in a bucket it touches", "(objects HERO) (dist 10)", kKindHero, 29, -25, false},
        {"beyond the circle, in a bucket it touches", "(objects HERO) (dist 10 circle)", kKindHero, 12, 0, false},
        {"\"circle\" in lower case: right at the radius is outside", "(objects HERO) (dist 10 circle)", kKindHero, 10,
         0, false},
        {"within the circle", "(objects HERO) (dist 10 CiRcLe)", kKindHero, 7, 7, true},
        {"the square's corner is outside the circle", "(objects HERO) (dist 10 CIRCLE)", kKindHero, 9, 9, false},
        {"an unknown shape word keeps the square", "(objects HERO) (dist 10 round)", kKindHero, 9, 9, true},
        {"RECT after CIRCLE: the square again", "(objects HERO) (dist 10 circle) (dist 10 rect)", kKindHero, 9, 9,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewLocation();
        auto trigger = Read(c.keys);
        int32_t id = Put(c.kinds, c.x, c.z);
        trigger->Update(&location(), owner, false);
        EXPECT_EQ(trigger->inside, c.inside ? std::vector<int32_t>{id} : std::vector<int32_t>{});
    }
}

TEST_F(AreaTriggerTest, AnOutlineOfTwoPointsHoldsNothingOneOfThreeHoldsItsInside) {
    auto trigger = Read("(objects HERO) (dist 50)");
    int32_t in = Put(kKindHero, 1, 1), out = Put(kKindHero, 8, 1);
    trigger->polygon = {{-5, -5}, {5, 5}};
    trigger->Update(&location(), owner, false);
    EXPECT_TRUE(trigger->inside.empty());
    trigger->polygon = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};
    trigger->Update(&location(), owner, false);
    EXPECT_EQ(trigger->inside, std::vector<int32_t>{in});
    (void)out;

    // Fitted to its outline, the area is centred on the outline's box and as wide as its larger side.
    trigger->polygon = {{10, 20}, {30, 20}, {20, 26}};
    trigger->FitToPolygon();
    EXPECT_FLOAT_EQ(trigger->centre.x, 20);
    EXPECT_FLOAT_EQ(trigger->centre.z, 23);
    EXPECT_FLOAT_EQ(trigger->dist, 10);
    EXPECT_FLOAT_EQ(trigger->distSquared, 100);
}

TEST_F(AreaTriggerTest, UnfiredUpdatesRunOnlyANamedInsideHandlerAndLearnTheOccupants) {
    auto trigger = Read(kAllHandlers);
    int32_t hero = Put(kKindHero, 0, 0);
    trigger->Update(&location(), owner, false);
    EXPECT_EQ(TakeLog(), "ins:1," + std::to_string(hero) + ";");
    trigger->Update(&location(), owner, true);
    EXPECT_EQ(TakeLog(), "ins:1," + std::to_string(hero) + ";");

    // Without an owner the centre stays where it was and the owner's id is 0.
    trigger->Update(&location(), nullptr, true);
    EXPECT_EQ(TakeLog(), "ins:0," + std::to_string(hero) + ";");
    EXPECT_EQ(trigger->ownerId, 0);
}

TEST_F(AreaTriggerTest, CopiesTakeTheSettingsButNotTheOccupants) {
    auto trigger = Read("(objects HERO) (noObjects NPC) (dist 25 circle) (funcIn In) (evInside Ins)");
    Put(kKindHero, 0, 0);
    trigger->Update(&location(), owner, false);
    trigger->polygon = {{0, 0}, {1, 0}, {0, 1}};
    auto copy = trigger->Clone();
    auto* area = dynamic_cast<AreaTrigger*>(copy.get());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->objectMask, uint32_t{kKindHero});
    EXPECT_EQ(area->excludeMask, uint32_t{kKindNpc | kKindHologram});
    EXPECT_FLOAT_EQ(area->distSquared, 625);
    EXPECT_EQ(area->shape, AreaTrigger::kCircle);
    EXPECT_EQ(area->funcIn.name, "In");
    EXPECT_EQ(area->evInside.name, "Ins");
    EXPECT_TRUE(area->inside.empty());
    EXPECT_TRUE(area->polygon.empty());
}

// A trigger destroyed with people inside sees them leave; a model taken out of its location forgets who was
// in its areas, silently, and a location taken apart calls no handler of its areas.
TEST_F(AreaTriggerTest, DestroyedItSeesItsOccupantsLeaveDetachedOrFreedItCallsNoScript) {
    auto trigger = Read(kAllHandlers);
    Put(kKindHero, 0, 0);
    Put(kKindHero, 5, 5);
    trigger->Update(&location(), owner, true);
    TakeLog();
    trigger.reset();
    EXPECT_EQ(TakeLog(), "out:1,1;out:1,2;");
    // Not while its location is not the current one.
    trigger = Read(kAllHandlers);
    trigger->Update(&location(), owner, true);
    TakeLog();
    SetCurrentLocation(nullptr);
    trigger.reset();
    EXPECT_EQ(TakeLog(), "");
    SetCurrentLocation(holder.get());

    const char* const both = "in:1,1;in:1,2;first:1;ins:1,1;ins:1,2;";
    owner->triggers.push_back(Read(kAllHandlers));
    ASSERT_TRUE(owner->UpdateTriggers(true));
    EXPECT_EQ(TakeLog(), both);
    owner->Detach();
    EXPECT_EQ(TakeLog(), "");
    EXPECT_TRUE(dynamic_cast<AreaTrigger*>(owner->triggers[0].get())->inside.empty());
    // Detached, it forgot its location; given it again, its areas announce who is inside anew.
    EXPECT_EQ(owner->Owner(), nullptr);
    owner->SetLocation(&location());
    ASSERT_TRUE(owner->UpdateTriggers(true));
    EXPECT_EQ(TakeLog(), both);
    location().Free();
    EXPECT_EQ(TakeLog(), "");

    // A model removed in play (as a script removes it) takes its areas along: their occupants leave.
    NewLocation();
    Put(kKindHero, 0, 0);
    owner->triggers.push_back(Read("(objects HERO) (funcOut Out) (funcOutLast Last)"));
    ASSERT_TRUE(owner->UpdateTriggers(true));
    TakeLog();
    ASSERT_TRUE(location().Placed().RemoveById(PlacedObjectId{1}, true));
    EXPECT_EQ(TakeLog(), "out:1,1;");
}

int RemoveOwner(lua4::State* state) {
    auto id = static_cast<int32_t>(lua4::ToNumber(state, 1));
    CurrentLocation()->Placed().RemoveById(PlacedObjectId{id}, true);
    return 0;
}

// A handler that deletes the trigger's model (and so the trigger) ends the pass: no further handler runs
// and nothing of the model is touched again.
TEST_F(AreaTriggerTest, AHandlerDeletingTheOwnerEndsThePass) {
    lua4::Register(luaState, "RemoveOwner", RemoveOwner);
    ASSERT_EQ(Run("function Leave(a, b) Note('in', a, b) RemoveOwner(a) end"), 0) << ErrorLog();
    owner->triggers.push_back(Read("(objects HERO) (funcIn Leave) (funcInFirst First) (evInside Ins)"));
    owner->triggers.push_back(Read("(objects HERO) (funcIn In)"));
    int32_t first = Put(kKindHero, 0, 0);
    Put(kKindHero, 1, 1);
    EXPECT_FALSE(owner->UpdateTriggers(true));
    EXPECT_EQ(TakeLog(), "in:1," + std::to_string(first) + ";");
    EXPECT_EQ(location().Placed().Find(PlacedObjectId{1}), nullptr);

    // The same through the location's per-frame update of its placed objects.
    auto* model = new LocationModel;
    model->SetLocation(&location());
    model->locationId = location().Placed().Add(model);
    model->triggers.push_back(Read("(objects HERO) (funcIn Leave)"));
    auto* other = new LocationModel;
    other->SetLocation(&location());
    location().Placed().Add(other);
    other->triggers.push_back(Read("(objects HERO) (funcInFirst First)"));
    location().Update(InputFrame::Devices());
    EXPECT_EQ(TakeLog(), "in:2," + std::to_string(first) + ";first:3;");
    EXPECT_EQ(location().Placed().objects.size(), 1u);
}

// Lists the reader takes, each followed (after a zero byte) by walks of four bytes: a walker appears as a
// hero (0x10 << 8), moves in and out, is deleted; bit 0x80 of the last byte updates, 0x40 with calls.
using AreaTriggerFuzzSeeds = AreaTriggerTest;

TEST_F(AreaTriggerFuzzSeeds, ListsTheReaderTakesAndWalksThroughThem) {
    const std::string walk(
        "\x00\x10\x08\xC0"   // walker 0 appears at the origin
        "\xA0\x05\x03\xC0"   // moves a little
        "\xA0\x70\x70\xC0"   // far away
        "\x01\x10\x08\x80"   // walker 1 appears, unfired
        "\x60\x02\x04\x04"   // a point of an outline at (4, 4)
        "\x21\x00\x00\xC0"   // walker 1 deleted
        "\x80\x03\xFD\xC0",  // the owner moves
        28);
    const std::string lists[] = {
        "(objects HERO) (dist 10) (funcIn In) (funcOut Out) (funcInFirst In) (funcOutLast Out) (evInside In)",
        "(objects HERO NPC) (noObjects ENEMY) (dist 20 circle) (funcIn Kill) (evInside Kill)",
        "(objects HERO) (dist 5 RECT) (funcIn Drop) (funcOut Out)",
        "(objects ACTOR HERO) (funcOutLast Missing) (evInside Drop)",
    };
    std::vector<std::string> seeds;
    for (const std::string& list : lists) {
        EXPECT_NE(Read(list)->objectMask, 0u) << list;
        seeds.push_back(list + std::string(1, '\0') + walk);
    }
    WriteFuzzSeeds("AreaTriggerFuzz", seeds);
}

}  // namespace
