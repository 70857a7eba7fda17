// Journeys between generated locations written by the engine's writer and loaded from their files: the
// traveller leaves through a teleport and arrives at the matching one, locations age out unless
// persistent, a request to the current location, the destination menu's least form and a traveller removed meanwhile.

#include <gtest/gtest.h>

#include <string>

#include "foundation/Console.h"
#include "gameflow/GameManager.h"
#include "location/Location.h"
#include "location_objects/DevModel.h"
#include "location_objects/DevTeleport.h"
#include "location_objects/LocationObject.h"
#include "lua4/Lua4.h"
#include "objects/GoList.h"
#include "objects/Object3D.h"
#include "script/ScriptHost.h"
#include "support/LocationFileHooks.h"
#include "support/Mdl2Writer.h"
#include "support/ScratchDirectory.h"

namespace {

struct TeleportSpec {
    const char* name;
    Vector3 at;
    Vector3 direction;
    const char* dest;  // null: none
    bool quick;
};

class TravelTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousConsole = console;
        console = &testConsole;
        console->Init(256, 16384);
        RegisterScriptFunctions();
        InstallLocationFileHooks();
        // As the shell fills them.
        travelHooks.requestTeleportFrom = [](DevTeleport& teleport) { game.RequestTeleportFrom(teleport); };
        travelHooks.addAvailableFrom = [](Location* location) { game.AddAvailableFrom(location); };
        travelHooks.openDestinationMenu = OpenTeleportDestinationMenu;
        ScratchDirectory::Write("m/post.mdl", mdl2test::WriteMdl2({mdl2test::Rectangle("post.tga", -1, 0, 1, 20, -1)}));
        ScratchDirectory::Write("tel/go.tel", "(onIn \"In\") (onOut \"Out\")\n");
        ScratchDirectory::Write("data/lua_scripts/h.lua", "function In(m, a) end\nfunction Out(m, a) end\n");
        ASSERT_EQ(RunScriptFile(luaState, "data\\lua_scripts\\h.lua"), 0);
        WriteLocation("loc\\a.trn", {{"to_b", {20, 0, 0}, {1, 0, 0}, "loc\\b.trn", false}}, false);
        // The arrival teleport is the one leading back to a without the quick flag; the others are decoys.
        WriteLocation("loc\\b.trn",
                      {{"quick_back", {-30, 0, -30}, {0, 0, 1}, "loc\\a.trn", true},
                       {"open", {30, 0, 30}, {0, 0, 1}, nullptr, false},
                       {"back", {-20, 0, 10}, {0, 0, 1}, "LOC\\A.TRN", false}},
                      false);
        WriteLocation("loc\\c.trn", {}, false);
        WriteLocation("loc\\keep.trn", {}, true);
    }
    void TearDown() override {
        game.FreeLocations();
        game.village.clear();
        game.portalGroup.clear();
        travelHooks = TravelHooks{};
        locationLoadHooks = LocationLoadHooks{};
        CloseScripting();
        testConsole.Free();
        console = previousConsole;
    }

    // A location of 12 x 12 squares with the teleports and a point "p" at (10, 0, -10), saved as path.
    static void WriteLocation(const char* path, std::initializer_list<TeleportSpec> teleports, bool persistent) {
        Location location;
        SetCurrentLocation(&location);
        location.CreateGrid(12, 12, 10, 10, 0.5f);
        location.Files().persistent = persistent;
        auto addDev = [&](DevObject* object, const char* name, Vector3 at, Vector3 direction) {
            auto* model = new DevModel;
            model->part.SetModelByName("m\\post.mdl");
            model->SetLocation(&location);
            model->SetPosition(at);
            model->SetDirection(direction);
            model->SetDevObject(object);
            AddPlacedObject(&location, model);
            location.DevObjects().Add(object);
            object->SetName(name);
        };
        for (const TeleportSpec& spec : teleports) {
            auto* teleport = new DevTeleport;
            teleport->pLocation = &location;
            teleport->LoadScript("tel\\go.tel", false);
            teleport->SetDestination(spec.dest);
            teleport->quick = spec.quick;
            addDev(teleport, spec.name, spec.at, spec.direction);
        }
        addDev(new DevPoint, "p", {10, 0, -10}, {0, 0, 1});
        ASSERT_TRUE(location.Files().Save(path, false));
        location.Free();
        SetCurrentLocation(nullptr);
    }

    static DevTeleport* TeleportNamed(Location* location, const char* name) {
        return dynamic_cast<DevTeleport*>(location->FindDevObjectByName(name));
    }
    // The hero of the current location, traced by its camera.
    static Object3D* Hero(Vector3 at) {
        auto* hero = new Object3D;
        hero->kind |= kKindActor | kKindHero;
        hero->location = game.Current();
        game.Current()->Objects()->Add(hero, -1);
        hero->Place(at.x, at.y, at.z);
        game.Current()->Camera().tracedId = hero->id.Value();
        return hero;
    }

    Console testConsole;
    Console* previousConsole = nullptr;
};

TEST_F(TravelTest, TheTravellerArrivesAtTheTeleportLeadingBackAndAPersistentReturnKeepsItsState) {
    Location* a = game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
    ASSERT_EQ(game.Current(), a);
    Object3D* hero = Hero({15, 0, 0});
    // A held extended model travels along too.
    auto* held = new LocationObject;
    held->classFlags = kLocationClassExtended;
    AddPlacedObject(a, held);
    a->SetCurrentObject(held);
    // Something left behind in a, to find again.
    auto* marker = new Object3D;
    a->Objects()->Add(marker, -1);
    const GameObjectId markerId = marker->id;

    DevTeleport* out = TeleportNamed(a, "to_b");
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(out->Start(hero));
    out->Do();
    EXPECT_EQ(game.Current(), a);  // the switch waits for the next update
    ASSERT_TRUE(game.TravelPending());
    game.Update();

    Location* b = game.Current();
    ASSERT_NE(b, a);
    EXPECT_EQ(game.LoadedCount(), 2);
    DevTeleport* back = TeleportNamed(b, "back");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->state, 5);
    EXPECT_EQ(back->Traveller(), hero);
    EXPECT_EQ(TeleportNamed(b, "quick_back")->state, 0);
    EXPECT_EQ(TeleportNamed(b, "open")->state & ~DevTeleport::kActive, 0);
    EXPECT_EQ(b->Objects()->Get(hero->id), hero);
    EXPECT_EQ(a->Objects()->Get(markerId), marker);
    const Vector3 at = hero->GetPosition();
    EXPECT_FLOAT_EQ(at.x, -20);
    EXPECT_FLOAT_EQ(at.z, 10);
    EXPECT_EQ(b->Camera().tracedId, hero->id.Value());
    EXPECT_NEAR(b->Camera().ry, DirectionToYaw({0, 0, -1}), 1e-4);
    EXPECT_EQ(b->CurrentObject(), held);
    EXPECT_EQ(held->Owner(), b);

    // Back again: a is still loaded, the same instance with its objects.
    back->End();
    ASSERT_TRUE(back->Start(hero));
    back->Do();
    game.Update();
    EXPECT_EQ(game.Current(), a);
    EXPECT_EQ(a->Objects()->Get(markerId), marker);
    EXPECT_EQ(TeleportNamed(a, "to_b")->state, 5);
}

TEST_F(TravelTest, LocationsLeftBehindAgeOutUnlessPersistent) {
    struct Case {
        const char* first;
        bool stays;
    };
    for (const Case& c : {Case{"loc\\c.trn", false}, Case{"loc\\keep.trn", true}}) {
        SCOPED_TRACE(c.first);
        game.FreeLocations();
        Location* first = game.LoadLocation(c.first, 0, 0, nullptr, false);
        Hero({0, 0, 0});
        game.RequestTeleport("loc\\a.trn", "p", 0);
        game.Update();
        ASSERT_NE(game.FindLoaded(c.first), nullptr);  // survives the next change
        Object3D* hero = static_cast<Object3D*>(game.GetHero());
        ASSERT_NE(hero, nullptr);
        EXPECT_FLOAT_EQ(hero->GetPosition().x, 10);
        EXPECT_FLOAT_EQ(hero->GetPosition().z, -10);
        game.RequestTeleport("loc\\b.trn", "p", 0);
        game.Update();
        EXPECT_EQ(game.FindLoaded(c.first) == first, c.stays);
        EXPECT_NE(game.FindLoaded("LOC\\A.TRN"), nullptr);
    }
}

TEST_F(TravelTest, TeleportsToTheCurrentLocationOrNowhereAreIgnored) {
    game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
    for (const char* target : {"loc\\a.trn", "LOC\\A.trn", "", static_cast<const char*>(nullptr)}) {
        game.RequestTeleport(target, "p", 0);
        EXPECT_FALSE(game.TravelPending());
    }
    game.RequestTeleport("loc\\c.trn", "p", 0);
    EXPECT_TRUE(game.TravelPending());
    game.Update();
    EXPECT_EQ(game.Current(), game.FindLoaded("loc\\c.trn"));
}

TEST_F(TravelTest, TheMenuTakesTheFirstOtherAvailableLocation) {
    Location* b = game.LoadLocation("loc\\b.trn", 0, 0, nullptr, false);
    Object3D* hero = Hero({0, 0, 0});
    DevTeleport* open = TeleportNamed(b, "open");
    // Alone in the list, b offers nowhere to go: the menu chooses nothing.
    ASSERT_TRUE(open->Start(hero));
    EXPECT_EQ(open->state, 1);
    ASSERT_EQ(game.Available().size(), 1u);
    game.AddAvailable("Cave", "loc\\c.trn", nullptr);
    open->End();
    ASSERT_TRUE(open->Start(hero));
    EXPECT_EQ(open->travelDest, "loc\\c.trn");
    open->Do();
    game.Update();
    EXPECT_EQ(game.Current(), game.FindLoaded("loc\\c.trn"));
}

TEST_F(TravelTest, ATravellerRemovedBeforeTheSwitchIsLeftOut) {
    Location* a = game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
    Object3D* hero = Hero({15, 0, 0});
    DevTeleport* out = TeleportNamed(a, "to_b");
    ASSERT_TRUE(out->Start(hero));
    out->Do();
    a->Objects()->Remove(hero, true);
    // A new object takes the slot: a bare pointer or a bare slot number would carry it.
    auto* stranger = new Object3D;
    stranger->kind |= kKindActor;
    a->Objects()->Add(stranger, -1);
    game.Update();
    Location* b = game.Current();
    ASSERT_NE(b, a);
    EXPECT_EQ(a->Objects()->Get(stranger->id), stranger);
    DevTeleport* back = TeleportNamed(b, "back");
    EXPECT_EQ(back->Traveller(), nullptr);
    EXPECT_EQ(back->state, 5);
}

TEST_F(TravelTest, APortalOpensOnlyAwayFromTheVillageWithBothEnds) {
    game.village = "LOC\\A.TRN";
    game.portalPoint = "p";
    game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
    // In the village: nothing.
    EXPECT_EQ(game.OpenPortal({1, 0, 1}), nullptr);
    EXPECT_EQ(game.Portal(0), nullptr);
    EXPECT_EQ(game.Portal(1), nullptr);

    game.LoadLocation("loc\\c.trn", 0, 0, nullptr, false);
    ASSERT_TRUE(game.IsAwayFromVillage());
    // No portal group configured: the records are kept, nothing is placed.
    EXPECT_EQ(game.OpenPortal({3, 0, 4}), nullptr);
    const GameManager::PortalRecord* away = game.FindPortal("LOC\\c.trn");
    const GameManager::PortalRecord* home = game.FindPortal("loc\\a.trn");
    ASSERT_NE(away, nullptr);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(away, game.Portal(0));
    EXPECT_EQ(away->dest, "LOC\\A.TRN");
    ASSERT_TRUE(away->pos.has_value());
    EXPECT_FLOAT_EQ(away->pos->z, 4);
    EXPECT_EQ(home->dest, "loc\\c.trn");
    EXPECT_EQ(home->posName, "p");
    EXPECT_FALSE(home->pos.has_value());
    game.clearPortals = true;
    game.Update();
    EXPECT_EQ(game.Portal(0), nullptr);
    EXPECT_EQ(game.Portal(1), nullptr);
    EXPECT_FALSE(game.clearPortals);
}

}  // namespace
