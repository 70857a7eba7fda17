/*
 * Lets scripts read and change the current location's look, switches, names and music, and lets
 * the engine call script functions that show texts. Most of the script functions take optional
 * arguments from the Lua stack, apply the ones that fit and push the resulting state, so a call
 * without arguments works as a query. The number each returns is how many results it pushed, and
 * many push none when there is no current location. kLocationFunctions ties them to their script
 * names. In the other direction, CallMouseText and CallHudText push a global script function, then
 * its arguments, and call it only when it is defined.
 */
#include "bindings/LocationBindings.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/StepSounds.h"
#include "gameflow/GameManager.h"
#include "graphics/Background.h"
#include "location/Location.h"
#include "location/LocationFiles.h"
#include "lua4/Lua4.h"
#include "objects/GameObject.h"
#include "objects/GoList.h"
#include "script/DrawFunctions.h"
#include "script/ScriptArgs.h"

namespace {

// An optional argument: given when it is a number.
bool NumberAt(lua4::State* state, int index, int* out) {
    // The type test is strict, so a string holding digits does not count as given. On false, *out
    // stays untouched, and callers rely on that to keep the default they put there.
    if (index > lua4::GetTop(state) || lua4::GetType(state, index) != lua4::kTypeNumber) return false;
    *out = TruncateToInt(lua4::ToNumber(state, index));
    return true;
}

// Held to a byte so that a component shifted into a packed colour cannot spill into its neighbour:
// 300 becomes 255 and -5 becomes 0.
int ByteOf(int value) { return std::clamp(value, 0, 255); }

// Lua 4 has no boolean type and only nil is false there. Pushing 0 for false would read as true in
// a script's condition.
void PushTruth(lua4::State* state, bool value) {
    if (value)
        lua4::PushNumber(state, 1);
    else
        lua4::PushNil(state);
}

// Each given argument 1..3 replaces its component; true when any was given.
bool TakeRgb(lua4::State* state, int rgb[3]) {
    bool given = false;
    for (int i = 0; i < 3; ++i) {
        int v;
        // A skipped argument leaves what the caller put in rgb, so the caller must fill it with
        // the current colour first. For example, (nil, 128) changes green alone.
        if (!NumberAt(state, i + 1, &v)) continue;
        rgb[i] = ByteOf(v);
        given = true;
    }
    return given;
}

int PushRgb(lua4::State* state, const int rgb[3]) {
    for (int i = 0; i < 3; ++i) lua4::PushNumber(state, rgb[i]);
    return 3;
}

int Fog(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    // A reference, not a copy: the pushes below read the values as they stand after SetFog.
    const LocationFog& fog = CurrentLocation()->Look().fog;
    int start = fog.start, end = fog.end;
    // Both reads are done before the test. Written straight into the || below, the second would be
    // skipped whenever a start was given, and the end would be lost.
    const bool startGiven = NumberAt(state, 1, &start), endGiven = NumberAt(state, 2, &end);
    if (startGiven || endGiven) CurrentLocation()->Look().SetFog(start, end);
    lua4::PushNumber(state, fog.start);
    lua4::PushNumber(state, fog.end);
    lua4::PushNumber(state, fogMax);
    return 3;
}

int BkgColor(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    const uint32_t colour = CurrentLocation()->Look().bkgColor;
    // Unpacked into the scripts' argument order of red, green, blue, alpha: 0xFF102030 gives 16,
    // 32, 48, 255.
    int argb[4] = {static_cast<int>(colour >> 16 & 0xFF), static_cast<int>(colour >> 8 & 0xFF),
                   static_cast<int>(colour & 0xFF), static_cast<int>(colour >> 24)};
    for (int i = 0; i < 4; ++i) {
        int v;
        if (NumberAt(state, i + 1, &v)) argb[i] = ByteOf(v);
    }
    const uint32_t stored = static_cast<uint32_t>(argb[3]) << 24 | static_cast<uint32_t>(argb[0]) << 16 |
                            static_cast<uint32_t>(argb[1]) << 8 | static_cast<uint32_t>(argb[2]);
    // Stored and handed to the background even when no argument was given, so a plain query also
    // applies the location's colour again.
    CurrentLocation()->Look().bkgColor = stored;
    background.SetClearColor(stored);
    for (int v : argb) lua4::PushNumber(state, v);
    return 4;
}

int TerrainLightColor(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    const uint32_t light = CurrentLocation()->Look().lightArgb;
    int rgb[3] = {static_cast<int>(light >> 16 & 0xFF), static_cast<int>(light >> 8 & 0xFF),
                  static_cast<int>(light & 0xFF)};
    // Only a given component triggers the set. The alpha is then forced to 255, whatever the
    // stored light colour had.
    if (TakeRgb(state, rgb))
        CurrentLocation()->SetLightColor(0xFF000000u | static_cast<uint32_t>(rgb[0]) << 16 |
                                         static_cast<uint32_t>(rgb[1]) << 8 | static_cast<uint32_t>(rgb[2]));
    return PushRgb(state, rgb);
}

int WaterColor(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    int rgb[3];
    // Worked on as a copy, so the water takes all three components in one SetWaterColor call.
    std::copy_n(CurrentLocation()->Water().waterColor, 3, rgb);
    if (TakeRgb(state, rgb)) CurrentLocation()->Water().SetWaterColor(rgb[0], rgb[1], rgb[2]);
    return PushRgb(state, rgb);
}

// The stored components are scaled by 255 to bytes for the script: 0.5 gives 127.5, less 0.5 is
// 127, and ceil leaves it at 127. New values go to SetSmokeColor as bytes.
int SmokeColor(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    int rgb[3];
    // The nearest integer, halfway going down.
    for (int i = 0; i < 3; ++i)
        rgb[i] = ByteOf(static_cast<int>(std::ceil(CurrentLocation()->Look().smokeColor[i] * 255.0 - 0.5)));
    if (TakeRgb(state, rgb)) CurrentLocation()->Look().SetSmokeColor(rgb[0], rgb[1], rgb[2]);
    return PushRgb(state, rgb);
}

int TerrainEnableEditor(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    int on;
    if (NumberAt(state, 1, &on)) CurrentLocation()->EnableEditor(on != 0);
    PushTruth(state, locationEditorEnabled != 0);
    return 1;
}

// flag refers to the live global, so the value pushed at the end is the one in force after set has
// run.
int EnableSwitch(lua4::State* state, const uint8_t& flag, void (*set)(bool)) {
    if (!CurrentLocation()) return 0;
    int on;
    if (NumberAt(state, 1, &on)) {
        set(on != 0);
        // Raised whenever a number is given, even one that leaves the switch as it was.
        CurrentLocation()->Look().viewChanged = 1;
    }
    PushTruth(state, flag != 0);
    return 1;
}

int MapEnable(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    int on;
    if (NumberAt(state, 1, &on)) CurrentLocation()->Map().shown = on != 0;
    PushTruth(state, CurrentLocation()->Map().shown);
    return 1;
}

// A location flag of its file, get/set: any number other than 0 sets it.
int FileFlag(lua4::State* state, bool LocationFiles::*flag) {
    if (!CurrentLocation()) return 0;
    bool& value = CurrentLocation()->Files().*flag;
    // Compares the number itself instead of using NumberAt, whose truncation would turn 0.5 into 0
    // and clear the flag.
    if (1 <= lua4::GetTop(state) && lua4::GetType(state, 1) == lua4::kTypeNumber) value = lua4::ToNumber(state, 1) != 0;
    PushTruth(state, value);
    return 1;
}

// Kept loaded when the player leaves it.
int TrnPersistent(lua4::State* state) { return FileFlag(state, &LocationFiles::persistent); }
// Changes only the flag and leaves the travel list alone; TrnName reads the flag to decide whether
// that list needs the new name.
int TrnAvailable(lua4::State* state) { return FileFlag(state, &LocationFiles::available); }

int FogMax(lua4::State* state) {
    lua4::PushNumber(state, fogMax);
    return 1;
}

// (kind name): how many 3-D objects in play carry the kind's bit; 0 without a location or for an unknown kind.
int CountGameObjects(lua4::State* state) {
    if (!CurrentLocation() || !goList) {
        lua4::PushNumber(state, 0);
        return 1;
    }
    // Checked after the location test, so a bad argument raises no error while there is no
    // location.
    if (lua4::GetTop(state) < 1 || !lua4::IsString(state, 1)) ScriptArgError(state, 1, nullptr);
    const uint32_t bit = KindBitFromName(lua4::ToString(state, 1));
    int count = 0;
    // A bit of 0 can match no object, so the walk is skipped altogether.
    for (int i = 0; bit && i < goList->Count3D(); ++i) {
        const GameObject* object = goList->Entry3D(i);
        if (object && (object->kind & bit)) ++count;
    }
    lua4::PushNumber(state, count);
    return 1;
}

int MapBkgTexture(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    MapBackground& map = CurrentLocation()->Map();
    if (lua4::GetTop(state) >= 1 && lua4::IsString(state, 1)) map.SetTexture(lua4::ToString(state, 1));
    lua4::PushString(state, map.TextureName());
    return 1;
}

// The alpha is a byte of the quad's colour: a value outside 0..255 is held at the nearer end.
int MapBkgAlpha(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    MapBackground& map = CurrentLocation()->Map();
    int alpha;
    if (NumberAt(state, 1, &alpha)) map.SetAlpha(alpha);
    lua4::PushNumber(state, map.Alpha());
    return 1;
}

int MapBkgRot90(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    MapBackground& map = CurrentLocation()->Map();
    int turns;
    if (NumberAt(state, 1, &turns)) map.Rotate(turns);
    lua4::PushNumber(state, map.QuarterTurns());
    return 1;
}

int TerrainEnableUpdate(lua4::State* state) {
    return EnableSwitch(state, locationUpdateEnabled, SetLocationUpdateEnabled);
}
int TerrainEnableRender(lua4::State* state) {
    return EnableSwitch(state, locationRenderEnabled, SetLocationRenderEnabled);
}

// The effects' detail level, 1 (none) to 4 (all): a number sets it, any other level is ignored.
int FxType(lua4::State* state) {
    int level;
    if (NumberAt(state, 1, &level)) SetFxDetail(level);
    // Read back instead of echoing the argument, so a script can see that a level was refused.
    lua4::PushNumber(state, GetFxDetail());
    return 1;
}

int SetActGroupTxr(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    CurrentLocation()->SetActiveGroupTexture(GetIntArg(state, 1, lua4::GetTop(state)));
    return 0;
}

int GetGroupsTxr(lua4::State* state) {
    // Made before the location test, so a script gets an empty table, not nothing, when there is
    // no location.
    lua4::NewTable(state);
    if (!CurrentLocation()) return 1;
    int n = 0;
    for (const TextureGroup& group : CurrentLocation()->Tiles().textureGroups.groups) {
        lua4::NewTable(state);
        lua4::PushString(state, "id");
        lua4::PushNumber(state, group.group);
        // Takes the key and value off the stack; the group's table lies below them at -3.
        lua4::SetTable(state, -3);
        // An unnamed group gets no name field, so a script reads nil there.
        if (!group.name.empty()) {
            lua4::PushString(state, "name");
            lua4::PushString(state, group.name.c_str());
            lua4::SetTable(state, -3);
        }
        // Stores the group's table in the outer one, counting from 1, and pops it, which leaves
        // the outer table on top for the next round.
        lua4::RawSetI(state, -2, ++n);
    }
    return 1;
}

// A name and its localised text (nil for none) after an optional new name.
int NamePair(lua4::State* state, void (Location::*set)(const char*), const char* (Location::*name)() const,
             const char* (Location::*local)() const) {
    if (!CurrentLocation()) return 0;
    // Set before the two reads below, so both results belong to the new name. Lua's string test
    // accepts numbers too.
    if (lua4::GetTop(state) >= 1 && lua4::IsString(state, 1)) (CurrentLocation()->*set)(lua4::ToString(state, 1));
    lua4::PushString(state, (CurrentLocation()->*name)());
    lua4::PushString(state, (CurrentLocation()->*local)());
    return 2;
}

const char* NameOrNull(const Location* location) {
    // Null is pushed as nil, so a script sees an unnamed location as nil instead of an empty
    // string.
    return location->Name().empty() ? nullptr : location->Name().c_str();
}

int TrnName(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    if (lua4::GetTop(state) >= 1 && lua4::IsString(state, 1)) {
        // The lists know the location by its name: its entries follow the new one.
        const std::string old = CurrentLocation()->GetName();
        // The old name has to be copied before this call, because both lists are searched by it
        // afterwards.
        CurrentLocation()->SetLocalName(lua4::ToString(state, 1));
        const char* renamed = CurrentLocation()->GetName();
        const char* path = game.LoadedPath(CurrentLocation());
        // Uses the path the game loaded the location under, and the location's own path when there
        // is none.
        game.Progress().RenameVisited(old.c_str(), renamed, path ? path : CurrentLocation()->Path());
        if (CurrentLocation()->Files().available) game.Travel().RenameAvailable(old.c_str(), renamed);
    }
    lua4::PushString(state, NameOrNull(CurrentLocation()));
    lua4::PushString(state, CurrentLocation()->LocalName());
    return 2;
}

int TrnBioName(lua4::State* state) {
    return NamePair(state, &Location::SetBioName, &Location::BioName, &Location::LocalBioName);
}

int TrnMusic(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    if (lua4::GetTop(state) >= 1 && lua4::IsString(state, 1)) CurrentLocation()->SetMusic(lua4::ToString(state, 1));
    lua4::PushString(state, CurrentLocation()->Music());
    return 1;
}

int SetStepSound(lua4::State* state) {
    const int top = lua4::GetTop(state);
    if (top < 1 || !lua4::IsString(state, 1)) ScriptArgError(state, 1, nullptr);
    // Each surface has two neighbouring slots. A number as second argument is added to the first
    // of them: surface 3 with 1 gives slot 7.
    int slot = 2 * GroundTypeFromName(lua4::ToString(state, 1));
    if (top >= 2 && lua4::GetType(state, 2) == lua4::kTypeNumber) slot = TruncateToInt(lua4::ToNumber(state, 2) + slot);
    // Keeps the index inside stepSounds. An index outside is dropped silently, before the sound
    // name is even checked.
    if (slot < 0 || slot >= 2 * kNumStepSurfaces) return 0;
    if (top < 3 || !lua4::IsString(state, 3)) ScriptArgError(state, 3, nullptr);
    const int a = GetIntArg(state, 4, top);
    int b;
    // With two numbers, 10 and 20 are passed on as they are; with 10 alone, Set gets 0 and 10.
    if (NumberAt(state, 5, &b))
        stepSounds[slot].Set(lua4::ToString(state, 3), a, b);
    else
        stepSounds[slot].Set(lua4::ToString(state, 3), 0, a);
    return 0;
}

const ScriptFunctionDef kLocationFunctions[] = {
    {"Fog", Fog},
    {"BkgColor", BkgColor},
    {"TerrainLightColor", TerrainLightColor},
    {"WaterColor", WaterColor},
    {"SmokeColor", SmokeColor},
    {"TerrainEnableEditor", TerrainEnableEditor},
    {"TerrainEnableUpdate", TerrainEnableUpdate},
    {"TerrainEnableRender", TerrainEnableRender},
    {"FxType", FxType},
    {"SetActGroupTxr", SetActGroupTxr},
    {"GetGroupsTxr", GetGroupsTxr},
    {"TrnName", TrnName},
    {"TrnBioName", TrnBioName},
    {"TrnMusic", TrnMusic},
    {"SetStepSound", SetStepSound},
    {"MapEnable", MapEnable},
    {"MapBkgTexture", MapBkgTexture},
    {"MapBkgAlpha", MapBkgAlpha},
    {"MapBkgRot90", MapBkgRot90},
    {"TrnPersistent", TrnPersistent},
    {"TrnAvailable", TrnAvailable},
    {"FogMax", FogMax},
    {"CountGameObjects", CountGameObjects},
};

// Pushes the global function of that name and answers true; pops it and answers false when it is nil.
bool PushScriptFunction(const char* name) {
    // On true the function stays on the stack, and the caller must push its arguments and call it.
    // On false the stack is as it was before.
    lua4::GetGlobal(luaState, name);
    if (!lua4::IsNil(luaState, -1)) return true;
    lua4::SetTop(luaState, -2);
    return false;
}

// Expects the function with exactly numArgs values above it. No results are kept, and the call's
// status goes to LogScriptFailure under the given name.
void CallPushed(const char* name, int numArgs) { LogScriptFailure(name, lua4::Call(luaState, numArgs, 0)); }

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const ScriptFunctionDef> LocationBindingFunctions() { return kLocationFunctions; }

void CallMouseText(const char* text) {
    // The lookup comes last because it leaves the function on the stack; with no Lua state or no
    // text, nothing is pushed.
    if (!luaState || !text || !PushScriptFunction("MouseText")) return;
    lua4::PushString(luaState, text);
    CallPushed("MouseText", 1);
}

void CallHudText(const char* text, float time, uint32_t colour, bool flag, const char* key) {
    if (!luaState) return;
    // A null text means removal, and the other parameters are then ignored.
    if (!text) {
        if (PushScriptFunction("HudTextRemove")) CallPushed("HudTextRemove", 0);
        return;
    }
    if (!PushScriptFunction("HudText")) return;
    lua4::PushString(luaState, text);
    lua4::PushNumber(luaState, time);
    PushColor(luaState, colour);
    // A false flag is pushed as nil and still takes its place, so the key remains the fifth
    // argument.
    PushTruth(luaState, flag);
    lua4::PushString(luaState, key);
    CallPushed("HudText", 5);
}
