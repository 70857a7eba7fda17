#include "bindings/LocationFileBindings.h"

#include <string>

#include "bindings/BindingArgs.h"
#include "gameflow/GameManager.h"
#include "location/Location.h"
#include "lua4/Lua4.h"
#include "script/ScriptArgs.h"
#include "script/ScriptHost.h"

namespace {

// The size of the map picture a save writes.
constexpr int kMapImageWidth = 267, kMapImageHeight = 200;

// The optional width and height after the name (0 when not given).
void SizeArgs(lua4::State* state, int* width, int* height) {
    const int top = lua4::GetTop(state);
    *width = top >= 2 && lua4::IsNumber(state, 2) ? GetIntArg(state, 2, top) : 0;
    *height = top >= 3 && lua4::IsNumber(state, 3) ? GetIntArg(state, 3, top) : 0;
}

const char* RequiredName(lua4::State* state) {
    if (lua4::GetTop(state) < 1 || !lua4::IsString(state, 1)) ScriptArgError(state, 1, nullptr);
    return lua4::ToString(state, 1);
}

// With a name: loads the location and enters it. Without one: the start location a new game stored, which
// the intro's script loads when it is done.
int TerrainLoad(lua4::State* state) {
    if (lua4::GetTop(state) < 1 || !lua4::IsString(state, 1)) {
        game.LoadPendingLocation();
        return 0;
    }
    int width = 0, height = 0;
    SizeArgs(state, &width, &height);
    game.LoadLocation(lua4::ToString(state, 1), width, height, nullptr, false);
    return 0;
}

int CreateNewLocation(lua4::State* state) {
    const char* name = RequiredName(state);
    int width = 0, height = 0;
    SizeArgs(state, &width, &height);
    game.LoadLocation(name, width, height, nullptr, false);
    return 0;
}

int TerrainReLoad(lua4::State* state) {
    const char* name = RequiredName(state);
    int width = 0, height = 0;
    SizeArgs(state, &width, &height);
    game.ReloadLocation(name, width, height);
    return 0;
}

// (location, point): the next game-manager update changes to that location with the hero at the point.
int Teleport(lua4::State* state) {
    const int top = lua4::GetTop(state);
    if (top < 1 || !lua4::IsString(state, 1)) ScriptArgError(state, 1, nullptr);
    if (top < 2 || !lua4::IsString(state, 2)) ScriptArgError(state, 2, nullptr);
    game.RequestTeleport(lua4::ToString(state, 1), lua4::ToString(state, 2), 0);
    return 0;
}

// Saves the current location's files and its map picture; a path outside the game folder and the data
// home is refused with a log line.
int TerrainSave(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    const int top = lua4::GetTop(state);
    if (top < 1 || !lua4::IsString(state, 1)) ScriptArgError(state, 1, nullptr);
    const std::string path = lua4::ToString(state, 1);
    const bool compact = top >= 2 && lua4::IsNumber(state, 2) && lua4::ToNumber(state, 2) != 0;
    if (!MayScriptWrite(path.c_str())) return 0;
    CurrentLocation()->SaveWithImage(path.c_str(), compact, kMapImageWidth, kMapImageHeight);
    return 0;
}

// Every loaded location left and deleted.
int TrnMngrFree(lua4::State*) {
    game.FreeLocations();
    return 0;
}

int TerrainLoaded(lua4::State* state) {
    PushTruth(state, CurrentLocation() != nullptr);
    return 1;
}

// The current location's place among the loaded ones (from 1, at most their count) and their count.
int GetTrnId(lua4::State* state) {
    const int count = game.LoadedCount();
    int index = 0;
    for (int i = 0; i < count; ++i)
        if (game.Loaded(i) == game.Current()) index = i + 1;
    lua4::PushNumber(state, index);
    lua4::PushNumber(state, count);
    return 2;
}

const ScriptFunctionDef kLocationFileFunctions[] = {
    {"TerrainLoad", TerrainLoad},     {"CreateNewLocation", CreateNewLocation},
    {"TerrainReLoad", TerrainReLoad}, {"_Teleport", Teleport},
    {"TerrainSave", TerrainSave},     {"TrnMngrFree", TrnMngrFree},
    {"TerrainLoaded", TerrainLoaded}, {"GetTrnId", GetTrnId},
};

}  // namespace

std::span<const ScriptFunctionDef> LocationFileBindingFunctions() { return kLocationFileFunctions; }
