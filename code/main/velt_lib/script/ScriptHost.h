#pragma once
// The script host: the one interpreter state, the engine's script functions registered in it, the
// userdata tags, running script files, and the engine's calls of script functions by name.

#include <cstddef>
#include <memory>
#include <span>

#include "lua4/Lua4.h"

class MacroList;

// One registration: a global name and its host function. A null name sets the function as the
// garbage-collection method of the group's tag, at that point of the order.
struct ScriptFunctionDef {
    const char* name;
    lua4::HostFunction function;
};

// The registration groups, in registration order. A group holds the script host's own functions and those
// that the libraries above it give through scriptHostHooks; the tags are made in any case.
enum ScriptGroup : int {
    kScriptGroupBase,        // _ALERT, print, dofile, dostring
    kScriptGroupTasks,       // taskTag; CreateTask ... EnableTasks
    kScriptGroupCore,        // MsgBox ... ProfLeave; then the table "_profile"
    kScriptGroupVector,      // Vector ... Distance
    kScriptGroupScreen,      // GetFPS ... SetVertexColor
    kScriptGroupSprite,      // spriteTag; CreateSprite, SpriteGc ... SprSetCurrentFrame
    kScriptGroupColor,       // colorTag; RGBA ... DrawCross
    kScriptGroupFont,        // fontTag; CreateFont, FontGc ... FontFilterPrefer
    kScriptGroupBackground,  // BkgLoad ... BkgSetClearColor
    kScriptGroupBitmap,      // bitmapTag; LoadBitmap, SaveBitmap, BitmapGc ... GetScreenBitmap
    kScriptGroupCamera,      // cameraTag; LoadCamera, CameraGc, SetViewport, SetCamera
    kScriptGroupParticle,    // particleTag; CreateParticle, ParticleGc ... RemovePartEffect
    kScriptGroupSnow,        // snowTag; CreateSnow, SnowGc ... SnowRender
    kScriptGroupRain,        // rainTag; CreateRain, RainGc ... RainRender
    kScriptGroupSound,       // CHECK, Cutscene, Choice, PlayMusic ... Clear
    kScriptGroupGame,        // the game API: go, CreateObject, NewObject, CodeName, MouseOverObject ...
    kScriptGroupCollision,   // the collision objects: CDOLoad ... CDOGetState
    kScriptGroupCloth,       // the cloth functions
    kNumScriptGroups
};

// A failed engine-to-script call the scripts did not report (they were out of memory): a log line.
void LogScriptFailure(const char* what, int status);

extern lua4::State* luaState;
extern std::unique_ptr<MacroList> scriptMacros;
extern int taskTag, spriteTag, colorTag, fontTag, bitmapTag, cameraTag, particleTag, snowTag, rainTag;

// Opens the state (closing an earlier one), the libraries, the macros, the task list, the tags and
// every registered group but the cloth functions. Out of memory throws the engine exception (code 3).
void RegisterScriptFunctions();
// The cloth functions, registered once the game has started: the main script's load does not see them.
void RegisterClothFunctions();
// Frees the macros, the tasks and the state; nothing without a state.
void CloseScripting();

// Runs a script file through the loader. A missing file (or one that is no regular file) does nothing
// but a log line naming it (status 0); a failing one has been reported and puts the console into its
// script-error state; out of memory throws. Answers the status.
int RunScriptFile(lua4::State* state, const char* path);
// dostring's results: nil and the status name on failure; else the chunk's values, or one null userdata.
int ReturnScriptResults(lua4::State* state, int status, int oldTop);
const char* ScriptStatusName(int status);

// Engine-to-script calls by global name, protected. Non-zero: the error has been reported; the caller
// decides whether it stops the game's scripts (console->SetScriptError()).
int CallScriptFunction(const char* name);
int CallScriptFunction(const char* name, const char* textArg);
bool ScriptFunctionExists(const char* name);
// The global of that name holds anything but nil.
bool ScriptGlobalIsSet(const char* name);
// A function the game's scripts defined under that global name: not the host's nor a library's.
bool ScriptDefinedFunction(const char* name);

void SetScriptNumber(const char* name, double value);
// The value of a number global; 0 when it is not set.
double GetScriptNumber(const char* name);
// A full garbage collection of the script state.
void CollectScriptGarbage();

// Where scripts may create or change files: inside the game folder or the data home; any other path is
// refused with a log line.
bool MayScriptWrite(const char* path);
