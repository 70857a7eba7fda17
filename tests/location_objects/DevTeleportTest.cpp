// Teleports on a generated location with Lua 4.0 handlers: the states and their handlers, the enemies
// alerted, the finish callback, a restored busy teleport, names, the available list and the devObj section,
// and a traveller removed during the journey.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Console.h"
#include "foundation/Parcon.h"
#include "location/LocationHooks.h"
#include "location_objects/DevModel.h"
#include "location_objects/DevTeleport.h"
#include "location_objects/DiscardHeld.h"
#include "location_objects/LocationModel.h"
#include "location_objects/ObjectGroup.h"
#include "location_objects/PlacedObjectTest.h"
#include "location_objects/Portal.h"
#include "lua4/Lua4.h"
#include "objects/GoList.h"
#include "objects/Object3D.h"
#include "script/ScriptHost.h"
#include "support/ScratchDirectory.h"

namespace {

// Every handler appends "name:a,b;" (b may be nil) to the global log.
constexpr const char* kHandlers =
    "log = ''\n"
    "function Note(name, a, b) log = log .. name .. ':' .. tostring(a) .. ',' .. tostring(b) .. ';' end\n"
    "function In(a, b) Note('in', a, b) end\n"
    "function Out(a, b) Note('out', a, b) end\n"
    "function Ended(a, b) Note('end', a, b) end\n"
    "function Active(a, b) Note('active', a, b) end\n"
    "function Take(a, b) Note('start', a, b) end\n";

// The hook lambdas installed in SetUp capture nothing, so they record what they are called with in
// these namespace-scope variables. The values outlive a test, which is why SetUp resets them.
std::vector<Location*> availableAsked;
std::vector<Vector3> alertedAt;
int requests = 0;
int finishes = 0;

// Adds a private console, the logging Lua handlers, three teleport scripts and recording hooks to
// the placed-object location. A test drives a teleport and then compares its state, the handler
// log and the recorded hook calls.
class DevTeleportTest : public PlacedObjectTest {
protected:
    // The console is swapped in and initialised before the script functions are registered, and
    // the handlers are loaded after that. A failed assertion here makes gtest skip the test body,
    // but TearDown still runs.
    void SetUp() override {
        PlacedObjectTest::SetUp();
        previousConsole = console;
        console = &testConsole;
        console->Init(256, 16384);
        RegisterScriptFunctions();
        ScratchDirectory::Write("data/lua_scripts/h.lua", kHandlers);
        ASSERT_EQ(RunScriptFile(luaState, "data\\lua_scripts\\h.lua"), 0);
        availableAsked.clear();
        alertedAt.clear();
        requests = finishes = 0;
        // The three hooks stand in for the rest of the game: they note which location was asked
        // for, count the journey requests and store where each alerted actor stood.
        travelHooks.addAvailableFrom = [](Location* l) { availableAsked.push_back(l); };
        travelHooks.requestTeleportFrom = [](DevTeleport&) { ++requests; };
        actorAlertHooks.alert = [](GameObject* actor, const Vector3&, float, float) {
            alertedAt.push_back(actor->GetPosition());
        };
        // The three scripts differ in which handlers they name. This one has the handlers for both
        // phases, bare.tel has onEnd alone, so neither phase can be taken, and taker.tel has
        // onStart, which replaces the normal start.
        ScratchDirectory::Write(
            "tel/full.tel", "(onIn \"In\") (onOut \"Out\") (onEnd \"Ended\") (onUpdateActive \"Active\") (quick 1)\n");
        ScratchDirectory::Write("tel/bare.tel", "(onEnd \"Ended\")\n");
        ScratchDirectory::Write("tel/taker.tel", "(onStart \"Take\") (onIn \"In\")\n");
    }
    // The location's objects are cleared while the hooks, the Lua state and the console still
    // exist. The global console points at a member of this fixture, so it has to be put back
    // before the fixture is destroyed.
    void TearDown() override {
        location.Objects()->Clear();
        travelHooks = TravelHooks{};
        actorAlertHooks = ActorAlertHooks{};
        CloseScripting();
        testConsole.Free();
        console = previousConsole;
        PlacedObjectTest::TearDown();
    }

    // Makes a teleport, hands it to the location through Dev and then loads its script. The tests
    // never delete the result themselves. A null script gives a teleport with no script file,
    // which the section test fills from saved text.
    DevTeleport* Teleport(const char* script, Vector3 at = {}) {
        auto* teleport = new DevTeleport;
        Dev(teleport, at);
        teleport->LoadScript(script, false);
        return teleport;
    }
    // An object in the location's manager with the kind bits, standing at the point.
    Object3D* Body(uint32_t kinds, Vector3 at) {
        auto* body = new Object3D;
        body->kind |= kinds;
        body->location = &location;
        location.Objects()->Add(body, -1);
        body->Place(at.x, at.y, at.z);
        // Files the body under a square reaching 1 to each side of its point. A body at z = -50
        // covers x from -1 to 1 and z from -51 to -49.
        location.Filing().AddGameObjectToBuckets(body, at.x - 1, at.z - 1, at.x + 1, at.z + 1);
        return body;
    }
    // Returns the handler log and empties it, so each call reports just what was logged since the
    // previous one. Tests also call it and ignore the result to drop entries made during
    // preparation.
    static std::string Log() {
        lua4::GetGlobal(luaState, "log");
        std::string text = lua4::ToString(luaState, -1) ? lua4::ToString(luaState, -1) : "";
        // Pops the one value GetGlobal pushed, leaving the stack as it was. The text was copied
        // into a std::string first, because Lua may collect its own string once it is off the
        // stack.
        lua4::SetTop(luaState, -2);
        lua4::PushString(luaState, "");
        lua4::SetGlobal(luaState, "log");
        return text;
    }

    Console testConsole;
    Console* previousConsole = nullptr;
};

// Begin accepts a phase when the script names that phase's handler and, for a departure, when a
// destination is given. A refused Begin still leaves the teleport activated, in state 1.
TEST_F(DevTeleportTest, PhasesTakeTheirStatesOnlyWithTheirHandlers) {
    struct Case {
        const char* script;
        int phase;
        const char* destination;
        bool accepted;
        int state;
        const char* log;  // the handlers called, in order
    };
    // In the expected logs # stands for the teleport's own id and @ for its model's location id,
    // since both are known only at run time. The last two rows show that activation is logged even
    // when the phase is then refused, for a departure without destination and for a phase number
    // that is neither of the two.
    const Case cases[] = {
        {"tel\\full.tel", DevTeleport::kDeparting, "loc\\b.trn", true, 3, "active:#,1;in:@,nil;"},
        {"tel\\full.tel", DevTeleport::kArriving, nullptr, true, 5, "active:#,1;out:@,nil;"},
        {"tel\\bare.tel", DevTeleport::kDeparting, "loc\\b.trn", false, 1, ""},
        {"tel\\bare.tel", DevTeleport::kArriving, nullptr, false, 1, ""},
        {"tel\\full.tel", DevTeleport::kDeparting, nullptr, false, 1, "active:#,1;"},
        {"tel\\full.tel", 3, nullptr, false, 1, "active:#,1;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " phase " + std::to_string(c.phase));
        // Starts every case on an emptied location with a new grid, so no teleport of an earlier
        // case is left to affect it.
        location.Free();
        location.CreateGrid(12, 12, 10, 10, 0.5f);
        DevTeleport* teleport = Teleport(c.script);
        EXPECT_EQ(teleport->state, 0);  // inactive until used: the script file's keys set no state here
        Log();
        EXPECT_EQ(teleport->Begin(c.phase, c.destination), c.accepted);
        EXPECT_EQ(teleport->state, c.state);
        std::string expected = c.log;
        // Replaces each mark until none is found, which ends because a number never contains the
        // mark. With teleport id 7 and model id 3, "active:#,1;in:@,nil;" becomes
        // "active:7,1;in:3,nil;".
        for (size_t at; (at = expected.find('#')) != std::string::npos;)
            expected.replace(at, 1, std::to_string(teleport->id.Value()));
        for (size_t at; (at = expected.find('@')) != std::string::npos;)
            expected.replace(at, 1, std::to_string(teleport->pModel->locationId.Value()));
        EXPECT_EQ(Log(), expected);
        // An accepted phase leaves the teleport busy until End, which returns it to state 1,
        // active but idle, and calls onEnd with the teleport's id and 1.
        if (c.accepted) {
            EXPECT_TRUE(teleport->IsBusy());
            teleport->End();
            EXPECT_EQ(teleport->state, 1);
            EXPECT_EQ(Log(), "end:" + std::to_string(teleport->id.Value()) + ",1;");
        }
    }
}

TEST_F(DevTeleportTest, DepartureWithoutOnInAlertsTheEnemiesBehindAndRefuses) {
    // Facing +z: on departure the centre moves 80 back to z = -80 with radius 200.
    DevTeleport* teleport = Teleport("tel\\bare.tel");
    teleport->pModel->SetDirection({0, 0, 1});
    // This enemy is 30 from the shifted centre at z = -80, well within the radius.
    Body(kKindActor | kKindEnemy, {0, 0, -50});
    // At 40 from the centre this one is in range too, so its kind is the one thing that keeps it
    // from being alerted.
    Body(kKindActor | kKindNpc, {0, 0, -40});  // not an enemy
    EXPECT_FALSE(teleport->Begin(DevTeleport::kDeparting, "loc\\b.trn"));
    EXPECT_EQ(teleport->state, 1);
    // Stops the test here if the count is wrong, because the next line reads the first element.
    ASSERT_EQ(alertedAt.size(), 1u);
    EXPECT_FLOAT_EQ(alertedAt[0].z, -50);
}

// Covers both ways a start can end without a new departure: an onStart handler that takes the
// start over, and a teleport that is already travelling.
TEST_F(DevTeleportTest, OnStartTakesOverAndBusyStartsAreRefused) {
    DevTeleport* taker = Teleport("tel\\taker.tel");
    taker->SetDestination("loc\\b.trn");
    Object3D* hero = Body(kKindActor | kKindHero, {20, 0, 0});
    Log();
    // Start reports success although no journey begins: running the onStart handler counts as
    // handling the request.
    EXPECT_TRUE(taker->Start(hero));
    // No trip is under way yet: the script is told the teleport and no traveller.
    EXPECT_EQ(Log(), "start:" + std::to_string(taker->pModel->locationId.Value()) + ",nil;");
    EXPECT_EQ(taker->state, 0);  // not activated, no departure
    EXPECT_EQ(taker->Traveller(), nullptr);

    DevTeleport* teleport = Teleport("tel\\full.tel", {10, 0, 0});
    teleport->SetDestination("loc\\b.trn");
    EXPECT_TRUE(teleport->Start(hero));
    EXPECT_EQ(teleport->state, 3);
    // The destination is copied into travelDest when the journey begins, and Traveller gives the
    // object that started it.
    EXPECT_EQ(teleport->travelDest, "loc\\b.trn");
    EXPECT_EQ(teleport->Traveller(), hero);
    Log();
    // While state is 3, both ways of starting return false and call no handler, so the journey
    // under way keeps its traveller and destination.
    EXPECT_FALSE(teleport->Start(hero));
    EXPECT_FALSE(teleport->StartDirect(hero));
    EXPECT_EQ(Log(), "");
    // One Do call makes the single travel request and takes the teleport from state 3 back to 1.
    teleport->Do();
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(teleport->state, 1);
}

TEST_F(DevTeleportTest, TheFinishCallbackRunsOnceOnAnArrivalsEnd) {
    DevTeleport* teleport = Teleport("tel\\full.tel");
    teleport->SetFinishCallback([](DevTeleport&) { ++finishes; });
    // A departure's end does not call it.
    ASSERT_TRUE(teleport->Begin(DevTeleport::kDeparting, "loc\\b.trn"));
    teleport->End();
    EXPECT_EQ(finishes, 0);
    ASSERT_TRUE(teleport->Begin(DevTeleport::kArriving, nullptr));
    teleport->End();
    // The first End has already used up the callback, so neither a second End nor an Abort may run
    // it again. The count stays at 1 and the teleport no longer holds a callback.
    teleport->End();
    teleport->Abort();
    EXPECT_EQ(finishes, 1);
    EXPECT_FALSE(teleport->HasFinishCallback());
}

// A journey is not resumed from a saved state. The record keeps the fact that the teleport was
// busy, and the first model update after restoring closes the journey through onEnd.
TEST_F(DevTeleportTest, ARestoredBusyTeleportEndsItselfNextFrame) {
    DevTeleport* teleport = Teleport("tel\\full.tel");
    ASSERT_TRUE(teleport->Begin(DevTeleport::kDeparting, "loc\\b.trn"));
    std::unique_ptr<S_OBJ> record = teleport->NewStateRecord();
    teleport->SaveState(*record);
    std::string text;
    record->Write(text, 1);
    EXPECT_NE(text.find(" (active 1)\n (runing 1)\n"), std::string::npos) << text;

    // The record goes into a second teleport with an id of its own, and onEnd is expected to
    // receive that id, not the id of the teleport that was saved.
    DevTeleport* restored = Teleport("tel\\full.tel");
    restored->RestoreState(*record);
    EXPECT_TRUE(restored->IsActive());
    Log();
    restored->OnModelUpdate();
    EXPECT_EQ(Log(), "end:" + std::to_string(restored->id.Value()) + ",1;");
    // The restored busy mark is spent by the first update, so a second update logs nothing.
    restored->OnModelUpdate();
    EXPECT_EQ(Log(), "");
}

TEST_F(DevTeleportTest, ScriptMadeTeleportsAreNamedAfterTheirFileAndSavedNamesStay) {
    DevTeleport* made = new DevTeleport;
    made->pLocation = &location;
    made->Create("m\\post.mdl", "tel\\full.tel");
    location.DevObjects().Add(made);
    // The name comes from the script path without its extension, with the backslash turned into an
    // underscore and a number added: tel\full.tel gives tel_full_1. The first teleport is added to
    // the location before the second is created, and the second gets the next number.
    EXPECT_STREQ(made->GetName(), "tel_full_1");
    DevTeleport* second = new DevTeleport;
    second->pLocation = &location;
    second->Create("m\\post.mdl", "tel\\full.tel");
    EXPECT_STREQ(second->GetName(), "tel_full_2");
    location.DevObjects().Add(second);

    // The devObj section read back keeps the name and overrides the script file's quick and active.
    DevTeleport* saved = Teleport("tel\\full.tel");
    saved->SetName("gate");
    saved->SetDestination("loc\\b.trn");
    // Set against the script file, which says quick 1. When the section is read back, the script
    // named by fileName must not win over the saved 0.
    saved->quick = false;
    saved->SetActive(true);
    std::string section;
    saved->Write(section);
    EXPECT_NE(section.find("  (fileName \"tel\\full.tel\")\n  (destName \"loc\\b.trn\")\n  (active 1)\n  (quick 0)\n"),
              std::string::npos)
        << section;
    ScratchDirectory::Write("tel/section.txt", section);
    Parcon parcon;
    ASSERT_TRUE(parcon.Parse("tel\\section.txt", true));
    // Created without a script, so its destination, quick and active values can come only from the
    // section. The name is set beforehand to show that reading leaves it alone.
    DevTeleport* read = Teleport(nullptr);
    read->SetName("gate");
    ParconCursor cursor(parcon.root);
    read->ReadProperties(cursor);
    EXPECT_STREQ(read->GetName(), "gate");
    EXPECT_EQ(read->destName, "loc\\b.trn");
    EXPECT_FALSE(read->quick);
    EXPECT_TRUE(read->IsActive());
}

TEST_F(DevTeleportTest, AnActiveTeleportWithoutDestinationMakesItsLocationAvailable) {
    DevTeleport* open = Teleport("tel\\full.tel");
    DevTeleport* led = Teleport("tel\\full.tel");
    led->SetDestination("loc\\b.trn");
    // An active teleport that has a destination asks for nothing, so the list is still empty when
    // the other one is activated.
    led->SetActive(true);
    EXPECT_TRUE(availableAsked.empty());
    // Of these three calls on the teleport without destination, two ask for the location and one
    // adds nothing.
    open->SetActive(true);
    open->Refresh(nullptr, false);
    open->Refresh(nullptr, true);
    ASSERT_EQ(availableAsked.size(), 2u);
    EXPECT_EQ(availableAsked[0], &location);
    EXPECT_EQ(availableAsked[1], &location);
    // An empty destination is none.
    led->SetDestination("");
    EXPECT_TRUE(led->destName.empty());
}

TEST_F(DevTeleportTest, ATravellerRemovedDuringTheFadeReadsAsNone) {
    DevTeleport* teleport = Teleport("tel\\full.tel");
    teleport->SetDestination("loc\\b.trn");
    Object3D* hero = Body(kKindActor | kKindHero, {5, 0, 0});
    // The id is taken before the removal, because hero must not be read once the manager has
    // removed it.
    const int heroId = hero->id.Value();
    ASSERT_TRUE(teleport->Start(hero));
    location.Objects()->Remove(hero, true);
    // A new object in the same slot has a new generation: it is not the traveller.
    Object3D* other = Body(kKindActor, {5, 0, 0});
    EXPECT_NE(other->id.Value(), heroId);
    EXPECT_EQ(teleport->Traveller(), nullptr);
    // No handler receives the old id: onOut and onEnd see nil and the teleport's own ids.
    Log();
    // Begins the arrival while the departure is still open. The expected log has no active entry,
    // since Start had already activated the teleport.
    ASSERT_TRUE(teleport->Begin(DevTeleport::kArriving, nullptr));
    teleport->Do();
    EXPECT_EQ(requests, 1);  // the journey goes on without it
    EXPECT_EQ(teleport->state, 1);
    EXPECT_EQ(teleport->TravellerId(), GameObjectId());
    EXPECT_EQ(Log(), "out:" + std::to_string(teleport->pModel->locationId.Value()) +
                         ",nil;end:" + std::to_string(teleport->id.Value()) + ",1;");
}

// The portalGroup hook reads this variable each time it is called, so a test can change the file
// name after SetUp.
const char* portalGroupName = nullptr;

// The town portal: a post with a teleport 6 to its side, saved as a group file by the engine.
class PortalTest : public DevTeleportTest {
protected:
    // Builds a post and teleport, saves them as a group file and deletes the originals, so that a
    // portal found later was loaded from the file. The named point is the one placed object left,
    // which is why the tests count 1 without a portal and 3 with one.
    void SetUp() override {
        DevTeleportTest::SetUp();
        portalGroupName = "prefab\\portal.gr";
        travelHooks.portalGroup = [] { return portalGroupName; };
        LocationModel* post = Model({0, 5, 0}, "portal_post");
        DevTeleport* teleport = Teleport("tel\\full.tel", {6, 0, 0});
        auto* group = new ObjectGroup;  // kept by its members
        group->AddAll({post, teleport->pModel});
        ASSERT_TRUE(group->Save(post, "prefab\\portal.gr"));
        DiscardHeldObject(location);
        group->DeleteMembers(&location);
        // DeleteMembers removes the post and the teleport but not the group object itself, which
        // is freed here.
        delete group;
        ASSERT_EQ(PlacedCount(), 0);
        Dev(new DevPoint, {-30, 0, 20})->SetName("spot");
        location.DevObjects().sorted = 0;
    }
};

TEST_F(PortalTest, OnePortalStandsWhereAskedLeadingToItsDestination) {
    struct Case {
        const char* what;
        bool atPosition;
        const char* point;
        Vector3 expected;  // where the teleport stands, x and z
    };
    // The teleport is what must land on the requested point, although it was saved 6 to the side
    // of the post. A point name that is not found falls back to the origin.
    const Case cases[] = {
        {"position", true, nullptr, {12, 0, -8}},
        {"point", false, "spot", {-30, 0, 20}},
        {"missing point", false, "nowhere", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vector3 position{12, 0, -8};
        auto* teleport = dynamic_cast<DevTeleport*>(
            PlacePortal(location, c.atPosition ? &position : nullptr, c.point, "loc\\village.trn"));
        ASSERT_NE(teleport, nullptr);
        // Placed again and again: one portal group, the post and the teleport, besides the point.
        EXPECT_EQ(PlacedCount(), 3);
        EXPECT_NEAR(teleport->GetPosition().x, c.expected.x, 1e-4);
        EXPECT_NEAR(teleport->GetPosition().z, c.expected.z, 1e-4);
        EXPECT_TRUE(teleport->quick);
        EXPECT_EQ(teleport->destName, "loc\\village.trn");
        // Placing a portal must not leave it held or selected in the editor.
        EXPECT_EQ(location.Placed().heldObject, nullptr);
        EXPECT_EQ(location.CurrentObject(), nullptr);
        EXPECT_EQ(location.Portal()->Count(), 2);
    }
    RemovePortal(location);
    EXPECT_EQ(location.Portal(), nullptr);
    EXPECT_EQ(PlacedCount(), 1);
    // With neither a position nor a point name nothing is placed, unlike a name that is merely not
    // found.
    EXPECT_EQ(PlacePortal(location, nullptr, nullptr, "x"), nullptr);
}

TEST_F(PortalTest, WithoutAPortalGroupNothingIsPlaced) {
    // The cast gives all three elements the type const char*. A bare nullptr has a type of its
    // own, and the list's element type could not be deduced.
    for (const char* name : {static_cast<const char*>(nullptr), "", "prefab\\missing.gr"}) {
        SCOPED_TRACE(name ? name : "null");
        portalGroupName = name;
        EXPECT_EQ(PlacePortalAt(location, {0, 0, 0}, "loc\\village.trn"), nullptr);
        EXPECT_EQ(location.Portal(), nullptr);
        EXPECT_EQ(PlacedCount(), 1);
    }
}

TEST_F(PortalTest, RemovingThePortalStopsItsTeleportFirst) {
    auto* teleport = dynamic_cast<DevTeleport*>(PlacePortalAt(location, {0, 0, 0}, "loc\\village.trn"));
    ASSERT_NE(teleport, nullptr);
    Object3D* hero = Body(kKindActor | kKindHero, {1, 0, 1});
    ASSERT_TRUE(teleport->StartDirect(hero));
    EXPECT_EQ(teleport->state, 3);
    // The expected line is built before the removal, because RemovePortal deletes the teleport and
    // its id can no longer be read afterwards.
    const std::string endLine = "end:" + std::to_string(teleport->id.Value()) + ",1;";
    Log();
    RemovePortal(location);
    EXPECT_EQ(Log(), endLine);
    EXPECT_EQ(PlacedCount(), 1);
}

}  // namespace
