#pragma once
// Two generated locations written by the engine's writer and loaded from their files, joined by teleports:
// a joins b through "to_b", b leads back through "back" (the arrival teleport; "quick_back" and "open" are
// decoys). Set up for the journey tests here and for the ones that need the game's script functions.

#include <gtest/gtest.h>

#include <initializer_list>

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

namespace travel {

struct TeleportSpec {
    const char* name;
    Vector3 at;
    Vector3 direction;
    const char* dest;  // null: none
    bool quick;
    bool active = false;
};

// The world of the journeys: the script functions, the shell's travel hooks and the locations on disk. The
// handlers are In and Out of handlers (Lua 4.0), by default doing nothing.
class TravelWorld {
public:
    void SetUpWorld(const char* handlers = "function In(m, a) end\nfunction Out(m, a) end\n") {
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
        ScratchDirectory::Write("data/lua_scripts/h.lua", handlers);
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
    void TearDownWorld() {
        game.FreeLocations();
        game.Session().SetStartLocation(nullptr);
        game.Travel().SetTownPortal("", game.Travel().PortalPoint(), "");
        travelHooks = TravelHooks{};
        locationLoadHooks = LocationLoadHooks{};
        CloseScripting();
        testConsole.Free();
        console = previousConsole;
    }

    // A location of 12 x 12 squares of 10 with its walk area, the teleports and a point "p" at (10, 0, -10),
    // saved as path.
    static void WriteLocation(const char* path, std::initializer_list<TeleportSpec> teleports, bool persistent) {
        Location location;
        SetCurrentLocation(&location);
        location.CreateGrid(12, 12, 10, 10, 0.5f);
        location.WalkArea().Build(true);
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
            if (spec.active) teleport->SetActive(true);
        }
        addDev(new DevPoint, "p", {10, 0, -10}, {0, 0, 1});
        ASSERT_TRUE(location.Files().Save(path, false));
        location.Free();
        SetCurrentLocation(nullptr);
    }

    static DevTeleport* TeleportNamed(Location* location, const char* name) {
        return dynamic_cast<DevTeleport*>(location->DevObjects().FindByName(name));
    }
    // The hero of the current location, traced by its camera: a bare 3D object, or the given one.
    static Object3D* Hero(Vector3 at, Object3D* hero = nullptr) {
        if (!hero) hero = new Object3D;
        hero->kind |= kKindActor | kKindHero;
        hero->location = game.Current();
        game.Current()->Objects()->Add(hero, -1);
        hero->Place(at.x, at.y, at.z);
        game.Current()->Camera().tracedId = hero->id.Value();
        return hero;
    }

private:
    Console testConsole;
    Console* previousConsole = nullptr;
};

}  // namespace travel
