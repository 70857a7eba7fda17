// Journeys between generated locations written by the engine's writer and loaded from their files: the
// traveller leaves through a teleport and arrives at the matching one, locations age out unless
// persistent, a request to the current location and a traveller removed meanwhile.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/AppState.h"
#include "foundation/InputFrame.h"
#include "foundation/Mouse.h"
#include "gameflow/GameFrame.h"
#include "gui/GuiManager.h"
#include "gui_game/GuiPanels.h"
#include "location_objects/DiscardHeld.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/ObjectGroup.h"
#include "location_objects/Portal.h"
#include "support/SyntheticInput.h"
#include "support/TravelFixture.h"

namespace {

using namespace travel;

class TravelTest : public ::testing::Test, protected TravelWorld {
protected:
    // The test's own working folder: the locations, models and scripts it writes stay out of other tests' way.
    ScratchDirectory scratch;

    void SetUp() override { SetUpWorld(); }
    void TearDown() override { TearDownWorld(); }
    static int IndexOf(const Location* location) {
        for (int i = 0; i < game.LoadedCount(); ++i)
            if (game.Loaded(i) == location) return i;
        return -1;
    }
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
    ASSERT_TRUE(game.Travel().JourneyPending());
    game.Update(InputFrame::Devices());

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
    game.Update(InputFrame::Devices());
    EXPECT_EQ(game.Current(), a);
    EXPECT_EQ(a->Objects()->Get(markerId), marker);
    EXPECT_EQ(TeleportNamed(a, "to_b")->state, 5);
}

// An open teleport that is active as its location loads offers that location by the file it was loaded from,
// which a destination menu then travels to.
TEST_F(TravelTest, AnOpenTeleportActiveAsItLoadsOffersItsLocationsFile) {
    WriteLocation("loc\\open.trn", {{"open", {30, 0, 30}, {0, 0, 1}, nullptr, false, true}}, false);
    game.Travel().ClearAvailable();
    game.LoadLocation("loc\\open.trn", 0, 0, nullptr, false);
    ASSERT_FALSE(game.Travel().Available().empty());
    for (const auto& entry : game.Travel().Available())
        EXPECT_EQ(entry.file, "loc\\open.trn") << "[" << entry.name << "]";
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
        game.Update(InputFrame::Devices());
        ASSERT_NE(game.FindLoaded(c.first), nullptr);  // survives the next change
        Object3D* hero = static_cast<Object3D*>(game.GetHero());
        ASSERT_NE(hero, nullptr);
        EXPECT_FLOAT_EQ(hero->GetPosition().x, 10);
        EXPECT_FLOAT_EQ(hero->GetPosition().z, -10);
        game.RequestTeleport("loc\\b.trn", "p", 0);
        game.Update(InputFrame::Devices());
        EXPECT_EQ(game.FindLoaded(c.first) == first, c.stays);
        EXPECT_NE(game.FindLoaded("LOC\\A.TRN"), nullptr);
    }
}

TEST_F(TravelTest, TheDeveloperKeysStepThroughTheLoadedLocationsAndDropTheCurrentOne) {
    FrameDriver frame;
    ASSERT_EQ(lua4::DoString(luaState, "function Update() end\n"), 0);
    auto strike = [&frame](std::initializer_list<SDL_Scancode> held, SDL_Scancode key) {
        for (SDL_Scancode h : held) synthetic::Feed(synthetic::Key(true, h, 0));
        synthetic::Press(key);
        keyboard.Update();
        frame.Update(InputFrame::Devices());
        for (SDL_Scancode h : held) synthetic::Feed(synthetic::Key(false, h, 0));
        keyboard.Update();
    };
    game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
    // One location: nowhere to go. Without developer mode the keys do nothing.
    strike({}, SDL_SCANCODE_KP_MULTIPLY);
    EXPECT_EQ(game.Current(), game.FindLoaded("loc\\a.trn"));
    game.LoadLocation("loc\\b.trn", 0, 0, nullptr, false);
    game.LoadLocation("loc\\c.trn", 0, 0, nullptr, false);
    ASSERT_EQ(game.LoadedCount(), 3);
    Location* const a = game.FindLoaded("loc\\a.trn");
    Location* const b = game.FindLoaded("loc\\b.trn");
    Location* const c = game.FindLoaded("loc\\c.trn");
    strike({}, SDL_SCANCODE_KP_MULTIPLY);
    EXPECT_EQ(game.Current(), c) << "not in developer mode";

    devMode = 1;
    strike({}, SDL_SCANCODE_KP_MULTIPLY);  // the next, wrapping round
    EXPECT_EQ(game.Current(), a);
    strike({}, SDL_SCANCODE_SLASH);  // the previous, wrapping round
    EXPECT_EQ(game.Current(), c);
    strike({}, SDL_SCANCODE_SLASH);
    EXPECT_EQ(game.Current(), b);
    strike({SDL_SCANCODE_LCTRL}, SDL_SCANCODE_DELETE);  // shift missing: nothing
    EXPECT_EQ(game.LoadedCount(), 3);
    strike({SDL_SCANCODE_LCTRL, SDL_SCANCODE_LSHIFT}, SDL_SCANCODE_DELETE);
    EXPECT_EQ(game.LoadedCount(), 2);
    EXPECT_EQ(game.FindLoaded("loc\\b.trn"), nullptr);
    EXPECT_EQ(game.Current(), c) << "the one now at the dropped one's place";
    strike({SDL_SCANCODE_LCTRL, SDL_SCANCODE_LSHIFT}, SDL_SCANCODE_DELETE);
    EXPECT_EQ(game.Current(), a) << "the last one when the dropped one was last";
    EXPECT_TRUE(game.IsPlaying());
    strike({SDL_SCANCODE_LCTRL, SDL_SCANCODE_LSHIFT}, SDL_SCANCODE_DELETE);
    EXPECT_EQ(game.LoadedCount(), 0);
    EXPECT_EQ(game.Current(), nullptr);
    EXPECT_FALSE(game.IsPlaying());

    // Ctrl+alt+r switches the unlimited run, and the keys are let go.
    strike({SDL_SCANCODE_LCTRL, SDL_SCANCODE_LALT}, SDL_SCANCODE_R);
    EXPECT_EQ(devUnlimitedRun, 1);
    strike({SDL_SCANCODE_LALT}, SDL_SCANCODE_R);
    EXPECT_EQ(devUnlimitedRun, 1);
    strike({SDL_SCANCODE_LCTRL, SDL_SCANCODE_LALT}, SDL_SCANCODE_R);
    EXPECT_EQ(devUnlimitedRun, 0);
    devMode = 0;
    EXPECT_EQ(console->GetState(), Console::kClosed);
    ASSERT_EQ(lua4::DoString(luaState, "Update = nil\n"), 0);
}

// The script's "Update" runs before the game manager's: a journey asked for before the frame is made in that
// frame, after the script saw the location it leaves; the script sees the new one from the next frame on.
int WhereAmI(lua4::State* state) {
    Location* current = game.Current();
    lua4::PushString(state, current == game.FindLoaded("loc\\c.trn") ? "c" : current ? "a" : "none");
    return 1;
}

TEST_F(TravelTest, TheScriptUpdateRunsBeforeTheGameManagersUpdate) {
    FrameDriver frame;
    lua4::Register(luaState, "WhereAmI", WhereAmI);
    ASSERT_EQ(lua4::DoString(luaState, "seen = \"\"\nfunction Update() seen = seen .. WhereAmI() end\n"), 0);
    game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
    game.RequestTeleport("loc\\c.trn", "p", 0);
    frame.Update(InputFrame::Devices());
    EXPECT_EQ(game.Current(), game.FindLoaded("loc\\c.trn")) << "the journey is made in the same frame";
    frame.Update(InputFrame::Devices());
    lua4::GetGlobal(luaState, "seen");
    EXPECT_STREQ(lua4::ToString(luaState, -1), "ac");
    lua4::SetTop(luaState, 0);
    EXPECT_EQ(console->GetState(), Console::kClosed);
    ASSERT_EQ(lua4::DoString(luaState, "Update = nil\n"), 0);
}

TEST_F(TravelTest, EnteringALocationHidesEveryShownPanel) {
    GuiPanel panel("inventory");
    gui.RegisterWindow(&panel);
    gui.ShowWindow(&panel, true);
    ASSERT_TRUE(panel.IsShown());
    game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
    EXPECT_FALSE(panel.IsShown());
    EXPECT_TRUE(gui.IsRegistered(&panel));
    gui.Clear();
    EXPECT_FALSE(gui.IsRegistered(&panel));
}

TEST_F(TravelTest, TeleportsToTheCurrentLocationOrNowhereAreIgnored) {
    game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
    for (const char* target : {"loc\\a.trn", "LOC\\A.trn", "", static_cast<const char*>(nullptr)}) {
        game.RequestTeleport(target, "p", 0);
        EXPECT_FALSE(game.Travel().JourneyPending());
    }
    game.RequestTeleport("loc\\c.trn", "p", 0);
    EXPECT_TRUE(game.Travel().JourneyPending());
    game.Update(InputFrame::Devices());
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
    game.Update(InputFrame::Devices());
    Location* b = game.Current();
    ASSERT_NE(b, a);
    EXPECT_EQ(a->Objects()->Get(stranger->id), stranger);
    DevTeleport* back = TeleportNamed(b, "back");
    EXPECT_EQ(back->Traveller(), nullptr);
    EXPECT_EQ(back->state, 5);
}

// The hero is who travels, whoever the teleport took: another actor sent through it stays behind, and the
// hero arrives, traced by the new location's camera.
TEST_F(TravelTest, TheHeroTravelsWhoeverTheTeleportTook) {
    Location* a = game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
    Object3D* hero = Hero({15, 0, 0});
    auto* other = new Object3D;
    other->kind |= kKindActor;
    other->location = a;
    a->Objects()->Add(other, -1);
    other->Place(18, 0, 2);
    const GameObjectId otherId = other->id;
    DevTeleport* out = TeleportNamed(a, "to_b");
    ASSERT_TRUE(out->Start(other));
    out->Do();
    game.Update(InputFrame::Devices());
    Location* b = game.Current();
    ASSERT_NE(b, a);
    EXPECT_EQ(b->Objects()->Get(hero->id), hero);
    EXPECT_EQ(b->Camera().tracedId, hero->id.Value());
    EXPECT_EQ(a->Objects()->Get(otherId), other) << "the actor the teleport took stays";
    EXPECT_EQ(TeleportNamed(b, "back")->Traveller(), hero);
}

// A script's journey arrives at the first unnamed teleport whose group byte is the journey's: 0 the plain
// ones, 1 the quick ones, and any other number none (the hero then stands at the origin).
TEST_F(TravelTest, AScriptJourneyArrivesAtTheTeleportOfItsGroup) {
    WriteLocation(
        "loc\\d.trn",
        {{"quick", {-30, 0, -30}, {0, 0, 1}, nullptr, true}, {"plain", {30, 0, 30}, {0, 0, 1}, nullptr, false}}, false);
    const struct {
        int group;
        const char* arrival;  // null: none
        Vector3 at;
    } cases[] = {{0, "plain", {30, 0, 30}}, {1, "quick", {-30, 0, -30}}, {2, nullptr, {0, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        game.FreeLocations();
        game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
        Object3D* hero = Hero({15, 0, 0});
        game.RequestTeleport("loc\\d.trn", nullptr, c.group);
        game.Update(InputFrame::Devices());
        Location* d = game.Current();
        ASSERT_EQ(d, game.FindLoaded("loc\\d.trn"));
        for (const char* name : {"quick", "plain"})
            EXPECT_EQ(TeleportNamed(d, name)->state == 5, c.arrival && std::string(name) == c.arrival) << name;
        EXPECT_FLOAT_EQ(hero->GetPosition().x, c.at.x);
        EXPECT_FLOAT_EQ(hero->GetPosition().z, c.at.z);
    }
}

// Loading, entering, restoring and dropping a location forget the held keys and mouse buttons alike.
TEST_F(TravelTest, LocationChangesForgetTheHeldKeysAndButtons) {
    game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
    game.LoadLocation("loc\\c.trn", 0, 0, nullptr, false);
    Hero({15, 0, 0});
    game.World().StoreLocation(*game.Current(), "loc\\c.trn");
    const LocationState* saved = game.World().FindLocation("loc\\c.trn");
    ASSERT_NE(saved, nullptr);
    const struct {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"load", [] { game.LoadLocation("loc\\b.trn", 0, 0, nullptr, false); }},
        {"enter", [] { game.EnterLoaded(0, nullptr, false); }},
        {"restore", [saved] { game.RestoreLocationState(game.FindLoaded("loc\\c.trn"), saved); }},
        {"drop", [] { game.DropLocation(game.FindLoaded("loc\\b.trn")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mouse.buttons = mouse.struck = 1;
        mouse.pendingButtons = mouse.pendingStruck = 1;
        c.act();
        EXPECT_EQ(mouse.buttons | mouse.struck | mouse.pendingButtons | mouse.pendingStruck, 0);
    }
}

// The portals go into a save until the way back into the location it was opened in has begun: the hero
// stepping into the portal there (its teleport busy departing) still leaves both to save; once the return
// trip has placed the portal with the call that closes both, none.
TEST_F(TravelTest, PortalsAreSavedUntilTheReturnTripHasBegun) {
    {
        // The portal group: a post with a teleport beside it, saved by the engine.
        Location maker;
        SetCurrentLocation(&maker);
        maker.CreateGrid(12, 12, 10, 10, 0.5f);
        auto* post = new DevModel;
        post->part.SetModelByName("m\\post.mdl");
        post->SetLocation(&maker);
        AddPlacedObject(&maker, post);
        auto* teleport = new DevTeleport;
        teleport->pLocation = &maker;
        teleport->LoadScript("tel\\go.tel", false);
        auto* model = new DevModel;
        model->part.SetModelByName("m\\post.mdl");
        model->SetLocation(&maker);
        model->SetPosition({6, 0, 0});
        model->SetDevObject(teleport);
        AddPlacedObject(&maker, model);
        maker.DevObjects().Add(teleport);
        auto* group = new ObjectGroup;
        group->AddAll({post, model});
        ASSERT_TRUE(group->Save(post, "prefab\\portal.gr"));
        DiscardHeldObject(maker);
        group->DeleteMembers(&maker);
        delete group;
        maker.Free();
        SetCurrentLocation(nullptr);
    }
    travelHooks.portalGroup = [] { return game.Travel().PortalGroup().c_str(); };
    game.Travel().SetTownPortal("LOC\\A.TRN", "p", "prefab\\portal.gr");
    game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
    game.LoadLocation("loc\\c.trn", 0, 0, nullptr, false);
    Object3D* hero = Hero({15, 0, 0});
    DevTeleport* portal = game.OpenPortal({30, 0, 30});
    ASSERT_NE(portal, nullptr);
    EXPECT_TRUE(game.PortalsToSave()) << "open, unused";
    ASSERT_TRUE(portal->Start(hero));
    portal->Do();
    EXPECT_TRUE(game.PortalsToSave()) << "the hero on his way out through it";
    game.Update(InputFrame::Devices());
    ASSERT_EQ(game.Current(), game.FindLoaded("loc\\a.trn"));
    EXPECT_TRUE(game.PortalsToSave()) << "in the village";
    // The way back: the village's end leads into c, where the portal now closes both once the trip is done.
    DevTeleport* back = LocationPortalTeleport(*game.Current());
    ASSERT_NE(back, nullptr);
    back->End();
    ASSERT_TRUE(back->Start(hero));
    back->Do();
    game.Update(InputFrame::Devices());
    ASSERT_EQ(game.Current(), game.FindLoaded("loc\\c.trn"));
    EXPECT_FALSE(game.PortalsToSave()) << "the return trip has begun";
    game.ClearPortals();
}

// A game object whose update reloads its own location (TerrainReLoad) or frees every location (TrnMngrFree, a
// new game started from a handler), as a script handler run from the location's update may: the location it runs
// in must outlive the update.
struct Reloader : Object3D {
    static inline bool destroyed = false;
    static inline bool destroyedDuringUpdate = false;
    static inline bool freeAll = false;
    ~Reloader() override { destroyed = true; }
    void Update() override {
        if (reloaded) return;
        reloaded = true;
        if (freeAll)
            game.FreeLocations();
        else
            game.ReloadLocation("loc\\c.trn", 0, 0);
        destroyedDuringUpdate = destroyed;
    }
    bool reloaded = false;
};

TEST_F(TravelTest, ALocationReloadedOrFreedFromWithinItsOwnUpdateIsFreedOnlyAfterIt) {
    for (const bool freeAll : {false, true}) {
        SCOPED_TRACE(freeAll ? "every location freed" : "reloaded");
        game.FreeLocations();
        Location* old = game.LoadLocation("loc\\c.trn", 0, 0, nullptr, false);
        Reloader::destroyed = Reloader::destroyedDuringUpdate = false;
        Reloader::freeAll = freeAll;
        auto* reloader = new Reloader;
        old->Objects()->Add(reloader, -1);
        game.Update(InputFrame::Devices());
        EXPECT_FALSE(Reloader::destroyedDuringUpdate);
        // Gone once the update is over.
        EXPECT_TRUE(Reloader::destroyed);
        if (freeAll) {
            EXPECT_EQ(game.LoadedCount(), 0);
            EXPECT_EQ(game.Current(), nullptr);
            EXPECT_EQ(CurrentLocation(), nullptr);
        } else {
            // One fresh instance of the path is loaded and current.
            EXPECT_EQ(game.LoadedCount(), 1);
            ASSERT_NE(game.Current(), nullptr);
            EXPECT_EQ(game.Current(), game.FindLoaded("loc\\c.trn"));
        }
        game.Update(InputFrame::Devices());
    }
}

}  // namespace
