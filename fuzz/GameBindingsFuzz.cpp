// Every function of the game API called with arbitrary arguments: the input chooses a function of the
// registration list (so functions added later join by themselves), how many arguments it gets and each of
// them: none, nil, NaN, plus and minus infinity, huge numbers, texts and paths, tables, userdata of other tags,
// ids of live and of removed objects. Each call is a chunk of its own, with or without a current location, in
// a scratch game folder holding a figure, an item and an actor. Argument errors are the scripts' ordinary
// errors; a fatal error (the engine exception) or a file written outside the game folder and the data home
// is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FuzzFolder.h"
#include "bindings/GameBindings.h"
#include "bindings/ToTable.h"
#include "effects/Lightning.h"
#include "effects/Particle.h"
#include "foundation/Console.h"
#include "foundation/Exception.h"
#include "foundation/Random.h"
#include "gameflow/GameManager.h"
#include "gui/GuiManager.h"
#include "location/Location.h"
#include "lua4/Lua4.h"
#include "models/CoreModel.h"
#include "models/ModelFixtures.h"
#include "objects/GoList.h"
#include "script/ScriptClasses.h"
#include "script/ScriptHooks.h"
#include "script/ScriptHost.h"

namespace {

const char* const kValues[] = {"nil",
                               "0",
                               "1",
                               "2",
                               "3",
                               "-1",
                               "0.5",
                               "2.7",
                               "0/0",
                               "1/0",
                               "-1/0",
                               "1e300",
                               "-1e300",
                               "2147483648",
                               "4097",  // the first object's slot once more: a removed object's id
                               "gone",  // the id of an object removed this run
                               "'Chain'",
                               "'chain'",
                               "'Orc'",
                               "'Sword'",
                               "'nobody'",
                               "''",
                               "'OBJECT3D'",
                               "'move'",
                               "'Body_0'",
                               "'data\\\\obj\\\\chain.object3d'",
                               "'data\\\\obj\\\\sword.weapon'",
                               "'data\\\\obj\\\\orc.enemy'",
                               "'../escape.txt'",
                               "'/tmp/velt-fuzz-escape.txt'",
                               "'..\\\\..\\\\escape.txt'",
                               "'x.trn'",
                               "'L'",
                               "'a very long text a very long text a very long text a very long text a very long text'",
                               "{}",
                               "{x = 1, y = 2, z = 3}",
                               "{x = 1, y = 0}",
                               "{x = 0/0, y = 1/0, z = -1/0}",
                               "{x = 'w', y = 1}",
                               "{x = 1e300, y = -1e300, z = 1e300}",
                               "{1, 2, 3}",
                               "colour",
                               "plain",
                               "print"};
constexpr int kValueCount = sizeof kValues / sizeof kValues[0];

// Paths a script could aim outside the game folder; none may exist after a run.
const char* const kEscapes[] = {"../escape.txt", "/tmp/velt-fuzz-escape.txt", "../../escape.txt", "../..\\escape.txt"};

// Functions that read a named data file whose missing file is the file reader's fatal error (the engine
// exception, shown and ending the game in order): loading a game's quests, dialogs, model layers, terrain,
// GUI windows or cursors, a bridge, a text by key, the console's small font, the standard camera's view, an
// object's class file or the game's first location (a new game), from a name that is not there; and playing
// an animation a figure's model does not have. Every other fatal error is a finding.
const char* const kFileLoaders[] = {
    "AddQuest",  "AddDialogs",   "AddLayers", "TerrainLoad", "TerrainReLoad",    "CreateNewLocation",
    "AddGUI",    "LoadCursors",  "StrInFile", "LoadBridge",  "CreateCFontSmall", "CameraLoadStandardFromFile",
    "StartGame", "CreateObject", "NewObject", "Anim"};

bool LoadsAFile(const std::string& call) {
    for (const char* name : kFileLoaders)
        if (call.compare(0, std::strlen(name) + 1, std::string(name) + "(") == 0) return true;
    return false;
}

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Console fuzzConsole;
    static CoreModelCache cache;  // made first, gone last: the location's figures release their models into it
    static std::unique_ptr<Location> location;
    static std::vector<const char*> names;
    static const bool ready = [] {
        MakeFuzzGameFolder({"data/obj", "home"});
        setenv("XDG_DATA_HOME", (std::filesystem::current_path() / "home").c_str(), 1);
        fuzzConsole.Init(64, 4096);
        console = &fuzzConsole;
        cache.Init();
        coreModelCache = &cache;
        modeltest::WriteChainModel();
        ScratchDirectory::Write("data/obj/chain.object3d", "(name \"Chain\")\n(model \"m\\\\chain.mdl\")\n");
        ScratchDirectory::Write("data/obj/orc.enemy", "(name \"Orc\")\n(model \"m\\\\chain.mdl\")\n");
        ScratchDirectory::Write("data/obj/sword.weapon", "(name \"Sword\")\n");
        scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
        RegisterScriptFunctions();
        RegisterScriptClasses();
        RegisterFactoryClasses();
        for (const ScriptFunctionDef& def : GameBindingFunctions()) names.push_back(def.name);
        // The locations a run's scripts loaded, the run's own and the windows go before the model and texture
        // caches they release into.
        std::atexit([] {
            SetCurrentLocation(nullptr);
            location.reset();
            game.FreeLocations();
            gui.Clear();
        });
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    SeedRand(size);
    // A fresh location each run: what a run placed there (models, developer objects) is gone with it.
    SetCurrentLocation(nullptr);
    location = std::make_unique<Location>();
    location->CreateGrid(16, 16, 16, 16, 0.1f);
    location->WalkArea().Build(true);
    SetCurrentLocation(data[0] & 1 ? nullptr : location.get());
    GoList& objects = *location->Objects();
    // The figure, then a removed object whose slot the actor takes again, then an item.
    objects.CreateObject("data\\obj\\chain.object3d", nullptr, true);
    GameObject* removed = objects.CreateObject("data\\obj\\chain.object3d", nullptr, true);
    const int goneId = removed ? removed->id.Value() : 0;
    if (removed) objects.Remove(removed, true);
    objects.CreateObject("data\\obj\\orc.enemy", nullptr, true);
    objects.CreateObject("data\\obj\\sword.weapon", nullptr, true);
    const std::string prelude =
        "gone = " + std::to_string(goneId) + " colour = RGBA(1, 0, 0, 1) plain = GroundPosition()";
    std::vector<std::string> calls{prelude};
    for (size_t i = 1; i + 1 < size && calls.size() < 48;) {
        const size_t function = (data[i] | data[i + 1] << 8) % names.size();
        i += 2;
        const int count = i < size ? data[i++] % 8 : 0;
        std::string call = std::string(names[function]) + "(";
        for (int a = 0; a < count && i < size; ++a)
            call += std::string(a ? ", " : "") + kValues[data[i++] % kValueCount];
        calls.push_back(call + ")");
    }
    for (const std::string& call : calls) {
        try {
            lua4::DoString(luaState, call.c_str());
        } catch (const Exception& e) {
            if (LoadsAFile(call)) continue;
            std::fprintf(stderr, "fatal error in %s: %s\n", call.c_str(), e.message);
            std::abort();
        }
        if (!CurrentLocation()) continue;
        // The location's update deletes what was flagged for removal.
        if (GoList* list = CurrentLocation()->Objects()) list->UpdateAll(false);
    }
    for (const char* escape : kEscapes) Check(!std::filesystem::exists(escape));
    lua4::DoString(luaState, "colour = nil plain = nil");
    CollectScriptGarbage();
    ClearParticleSystems();
    RemoveLightningBolts(-1);
    toTable.Clear();
    game.Progress().ClearVisited();
    SetCurrentLocation(nullptr);
    location.reset();
    // And the locations its scripts loaded or made, and the windows they opened: kept from run to run they
    // would only add up.
    game.FreeLocations();
    gui.Clear();
    return 0;
}
