// A saved game's ".sav" over arbitrary bytes, loaded into a running game: a generated location with its hero,
// an object and a quest, in a game folder of the run's own. The load either restores a game (a current
// location with its terrain, whose camera traces its hero) or is refused and leaves the running game exactly
// as it was: its location, its hero where it stood, its quests' marks and the world state the next save starts
// from. A fatal error, a crash, a sanitizer report or a refused load that changed the game is a fault.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzFolder.h"
#include "actors/ActorState.h"
#include "actors/Actors.h"
#include "foundation/Console.h"
#include "foundation/Exception.h"
#include "gameflow/GameManager.h"
#include "gameflow/Quests.h"
#include "gameflow/WorldState.h"
#include "items/ItemRecord.h"
#include "items/Items.h"
#include "location/Location.h"
#include "location_objects/ModelState.h"
#include "objects/GoList.h"
#include "objects/Object3D.h"
#include "objects/StateRecord.h"
#include "script/ScriptHost.h"
#include "support/LocationFileHooks.h"

namespace {

// The class files a save may name, each with the post model.
constexpr const char* kClassFiles[][2] = {
    {"c/h.hero", "(model \"m\\\\post.mdl\") (hp 50)"},
    {"c/e.enemy", "(model \"m\\\\post.mdl\") (hp 30)"},
    {"c/o.object3d", "(model \"m\\\\post.mdl\")"},
    {"c/d.chest", "(model \"m\\\\post.mdl\") (hp 10) (itemOnDie \"c\\\\f.item\")"},
    {"c/f.item", "(model \"m\\\\post.mdl\") (itemType MONEY)"},
    {"q/a.qst", "(from \"smith\") (active 1)"},
};

// A location of 12 x 12 squares of 10 with its walk area, saved as path.
void WriteLocation(const char* path) {
    Location location;
    SetCurrentLocation(&location);
    location.CreateGrid(12, 12, 10, 10, 0.5f);
    location.WalkArea().Build(true);
    if (!location.Files().Save(path, false)) std::abort();
    location.Free();
    SetCurrentLocation(nullptr);
}

// The running game: the location entered with its hero traced and a crate beside him.
void StartRunningGame() {
    game.FreeLocations();
    game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
    GoList& objects = *game.Current()->Objects();
    auto* hero = static_cast<Object3D*>(objects.CreateObject("c\\h.hero", nullptr, true));
    auto* crate = static_cast<Object3D*>(objects.CreateObject("c\\o.object3d", nullptr, true));
    if (!hero || !crate) std::abort();
    hero->Place(15, 0, 15);
    crate->Place(45, 0, 55);
    game.Current()->Camera().tracedId = hero->id.Value();
    if (!game.SaveGame("save\\running.sav", "running", false)) std::abort();
}

// What a refused load must leave as it was.
std::string RunningGame() {
    std::string digest = game.Current() ? game.LoadedPath(game.Current()) : "(none)";
    digest += " loaded " + std::to_string(game.LoadedCount());
    if (const auto* hero = dynamic_cast<const Object3D*>(game.GetHero()))
        digest += " hero " + std::to_string(hero->id.Value()) + " at " + std::to_string(hero->GetPosition().x) + "," +
                  std::to_string(hero->GetPosition().y) + "," + std::to_string(hero->GetPosition().z);
    for (int i = 0; i < quests.Count(); ++i)
        digest += " quest " + std::to_string(quests.At(i)->active) + std::to_string(quests.At(i)->taken) +
                  std::to_string(quests.At(i)->complete) + std::to_string(quests.At(i)->failed);
    return digest + "\n" + game.World().WriteText();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Console fuzzConsole;
    static const bool ready = [] {
        MakeFuzzGameFolder({"c", "q", "loc", "save", "home"});
        setenv("XDG_DATA_HOME", (std::filesystem::current_path() / "home").c_str(), 1);
        fuzzConsole.Init(64, 4096);
        console = &fuzzConsole;
        RegisterScriptFunctions();
        InstallLocationFileHooks();
        RegisterActorClasses();
        RegisterItemClasses();
        RegisterObjectRecords();
        RegisterLocationObjectRecords();
        RegisterActorRecords();
        RegisterItemRecords();
        for (const auto& file : kClassFiles) std::ofstream(file[0]) << file[1] << "\n";
        WriteLocation("loc\\a.trn");
        WriteLocation("loc\\b.trn");
        quests.Add("q\\a.qst");
        if (!game.Saves().SetSaveDir("save")) std::abort();
        std::atexit([] {
            SetCurrentLocation(nullptr);
            game.FreeLocations();
            quests.Clear();
        });
        return true;
    }();
    (void)ready;
    if (!game.Current()) StartRunningGame();

    std::ofstream("save/fuzz.sav", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const std::string before = RunningGame();
    game.World().SetLastFile(nullptr);
    bool loaded = false;
    try {
        loaded = game.LoadGame("save\\fuzz.sav");
    } catch (const Exception& failure) {
        std::fprintf(stderr, "a load ended in a fatal error: %s\n", failure.message);
        std::abort();
    }
    if (!loaded) {
        if (RunningGame() != before) {
            std::fprintf(stderr, "a refused load changed the game:\n%s\nbecame\n%s\n", before.c_str(),
                         RunningGame().c_str());
            std::abort();
        }
        return 0;
    }
    if (!game.Current() || !game.GetHero() || game.Current()->Grid().Vertices().empty()) {
        std::fprintf(stderr, "a load restored no game (a location with its terrain and a hero)\n");
        std::abort();
    }
    return 0;
}
