/*
 * Opens and closes the script state and carries calls both ways between engine and scripts.
 * RegisterScriptFunctions builds a fresh state, then walks the group table, making each group's
 * tag before registering its functions; CloseScripting undoes this in a fixed order. Files and
 * dostring texts both pass through the loader, which expands macros, and then through RunText. The
 * state pointer, the macros and the tags are globals shared by all of this, and the engine's calls
 * by name do nothing while the pointer is null.
 */
#include "script/ScriptHost.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>

#include "foundation/Console.h"
#include "foundation/Exception.h"
#include "foundation/FileStream.h"
#include "foundation/Log.h"
#include "platform/files/PathResolver.h"
#include "script/BackgroundFunctions.h"
#include "script/CoreFunctions.h"
#include "script/DrawFunctions.h"
#include "script/EngineFonts.h"
#include "script/ScreenFunctions.h"
#include "script/ScriptArgs.h"
#include "script/ScriptErrorLog.h"
#include "script/ScriptHooks.h"
#include "script/ScriptLoader.h"
#include "script/ScriptTasks.h"
#include "script/SoundFunctions.h"
#include "script/VectorFunctions.h"

// Null whenever scripting is closed; the engine-side functions test it before they touch the
// stack.
lua4::State* luaState = nullptr;
// May be null even while scripting is open, when the macro file is missing or holds no macros; the
// loader then leaves texts unexpanded.
std::unique_ptr<MacroList> scriptMacros;
// Made anew for each state by RegisterGroup, so a tag must not be kept across a reopening.
int taskTag = 0, spriteTag = 0, colorTag = 0, fontTag = 0, bitmapTag = 0, cameraTag = 0, particleTag = 0, snowTag = 0,
    rainTag = 0;

namespace {

constexpr int kStateStackSize = 2048;
constexpr size_t kMaxAlertText = 1023;
constexpr size_t kMaxPrintText = 2047;
constexpr size_t kMaxChunkName = 259;
const char* const kMacroFile = "data\\lua_scripts\\def.lua";

[[noreturn]] void ThrowOutOfMemory() { ThrowError(kErrorOutOfMemory, "%s", "Not enough memory!"); }

// Cuts the message to 1023 bytes, leaving room for the terminator. The log is written before the
// trailing line end is removed, so the file keeps that line end and the console does not get it.
int Alert(lua4::State* state) {
    size_t length = 0;
    const char* text = lua4::CheckLString(state, 1, &length);
    char message[kMaxAlertText + 1];
    length = std::min(length, kMaxAlertText);
    std::memcpy(message, text, length);
    message[length] = '\0';
    AppendScriptErrorLog(message);
    if (length > 0 && message[length - 1] == '\n') message[length - 1] = '\0';
    console->Print(message);
    return 0;
}

int Print(lua4::State* state) {
    char line[kMaxPrintText + 1];
    JoinScriptArgs(state, 1, line, kMaxPrintText);
    console->Print(line);
    return 0;
}

// Gives the script no results, whether the file ran, failed or was missing.
int DoFile(lua4::State* state) {
    if (lua4::GetTop(state) < 1 || !lua4::IsString(state, 1)) ScriptArgError(state, 1, nullptr);
    RunScriptFile(state, lua4::ToString(state, 1));
    return 0;
}

// Runs a preprocessed text, emptied first: the chunk runs from the state's own copy. A task may give up
// control inside the chunk and be freed there, so nothing the engine owns waits on its stack. The chunk's
// results stay on the stack.
int RunText(lua4::State* state, std::string* text, const char* chunkName) {
    // The slot the text is about to take. The results land above it, so removing this slot
    // afterwards moves them down to where the caller's stack ended.
    int index = lua4::GetTop(state) + 1;
    lua4::PushLString(state, text->data(), text->size());
    // Swapping with an empty string frees the memory at once, which clear() need not do.
    std::string().swap(*text);
    int status = lua4::DoBuffer(state, lua4::ToString(state, index), lua4::StrLen(state, index), chunkName);
    lua4::Remove(state, index);
    return status;
}

// The stack height is taken before anything is pushed, so ReturnScriptResults can count the
// chunk's values from it. The inner block ends the copy and the stream before the chunk runs. The
// original text serves as the chunk name and stays valid because the argument remains on the
// stack.
int DoString(lua4::State* state) {
    int oldTop = lua4::GetTop(state);
    size_t length = 0;
    const char* text = lua4::CheckLString(state, 1, &length);
    std::string source;
    {
        // Each TAB counts as a line end, for the macros and for the line numbers of errors alike.
        std::string copy(text, length);
        for (char& c : copy)
            if (c == '\t') c = '\n';
        FileStream stream;
        stream.OpenMemory(copy.data(), static_cast<int>(copy.size()));
        source = LoadLuaFile(stream, scriptMacros.get(), nullptr);
    }
    int status = RunText(state, &source, text);
    return ReturnScriptResults(state, status, oldTop);
}

// Without a hook this simply returns to the interpreter.
void RequestExit(int status) {
    if (scriptHostHooks.requestExit) scriptHostHooks.requestExit(status);
}

void LogLine(const char* line) { appLog->Printf("%s\n", line); }

// The error code overload does not throw; on failure the folder is empty, which is enough for a
// log line.
std::string WorkingFolder() {
    std::error_code error;
    return std::filesystem::current_path(error).string();
}

const ScriptFunctionDef kBaseFunctions[] = {
    {"_ALERT", Alert},
    {"print", Print},
    {"dofile", DoFile},
    {"dostring", DoString},
};

// Slots left with empty functions here are either filled by RegisterScriptFunctions or get their
// functions from the hooks alone, as the particle, snow and rain groups do.
struct GroupSlot {
    int* pTag;  // the tag the group's values carry, made before its functions; null for none
    std::span<const ScriptFunctionDef> functions;
};

// One slot a group, in the order of ScriptGroup.
GroupSlot groups[] = {
    {nullptr, kBaseFunctions},
    {&taskTag, {}},
    {nullptr, {}},
    {nullptr, {}},
    {nullptr, {}},
    {&spriteTag, {}},
    {&colorTag, {}},
    {&fontTag, {}},
    {nullptr, {}},
    {&bitmapTag, {}},
    {&cameraTag, {}},
    {&particleTag, {}},
    {&snowTag, {}},
    {&rainTag, {}},
    {nullptr, {}},
    {nullptr, {}},
    {nullptr, {}},
    {nullptr, {}},
};
static_assert(std::size(groups) == kNumScriptGroups, "one slot for every ScriptGroup");

// Needs an open state. Each function is pushed and then taken off the stack in one of three ways:
// stored as a global, set as the tag's collection method, or popped when it has neither a name nor
// a tag.
void RegisterGroup(ScriptGroup group) {
    const GroupSlot& slot = groups[group];
    // The tag comes first because a nameless function in the list is attached to it.
    if (slot.pTag) *slot.pTag = lua4::NewTag(luaState);
    // The host's own functions of the group, then those the subsystems above it give.
    for (std::span<const ScriptFunctionDef> functions : {slot.functions, scriptHostHooks.functionGroups[group]}) {
        for (const ScriptFunctionDef& def : functions) {
            lua4::PushHostFunction(luaState, def.function, def.name);
            if (def.name) {
                lua4::SetGlobal(luaState, def.name);
            } else if (slot.pTag) {
                lua4::SetTagMethod(luaState, *slot.pTag, "gc");
            } else {
                lua4::SetTop(luaState, -2);
            }
        }
    }
    if (group == kScriptGroupCore) {
        // An empty table, so scripts can index "_profile" without creating it.
        lua4::NewTable(luaState);
        lua4::SetGlobal(luaState, "_profile");
    }
}

}  // namespace

// Where scripts may change files: the game folder and the data home, whatever path they give.
bool MayScriptWrite(const char* path) {
    if (IsScriptWritablePath(path)) return true;
    appLog->Printf("A script may not write \"%s\": only files in the game folder and the data home\n", path);
    return false;
}

const char* ScriptStatusName(int status) {
    static const char* const kNames[] = {"ok",           "run-time error", "file error",
                                         "syntax error", "memory error",   "error in error handling"};
    // Status 3 gives "syntax error"; -1 and 6 lie outside the table and give "unknown error".
    return status >= 0 && status <= 5 ? kNames[status] : "unknown error";
}

void RegisterScriptFunctions() {
    // A second call starts from nothing: globals, tasks and macros of the earlier state are gone.
    CloseScripting();
    luaState = lua4::Open(kStateStackSize);
    if (!luaState) ThrowOutOfMemory();
    taskList.Init(TaskList::kCapacity);
    scriptMacros = LoadMacros(kMacroFile);
    // Static, so the pointer put into the hooks stays valid after this function returns.
    static std::string tempFolder;
    // The test for an empty data home matters: appending to an empty name would give "/tmp", the
    // system's folder.
    tempFolder = DataHomeFolder().empty() ? std::string() : DataHomeFolder() + "/tmp";
    lua4::Hooks hooks;
    hooks.exit = RequestExit;
    hooks.mayWrite = MayScriptWrite;
    hooks.tempFolder = tempFolder.empty() ? nullptr : tempFolder.c_str();
    hooks.log = LogLine;
    lua4::SetHooks(luaState, hooks);
    lua4::OpenBaseLib(luaState);
    lua4::OpenMathLib(luaState);
    lua4::OpenStringLib(luaState);
    lua4::OpenIoLib(luaState);
    // The lists are set before the loop below, which reads them while registering.
    groups[kScriptGroupTasks].functions = TaskScriptFunctions();
    groups[kScriptGroupCore].functions = CoreScriptFunctions();
    groups[kScriptGroupVector].functions = VectorScriptFunctions();
    groups[kScriptGroupScreen].functions = ScreenScriptFunctions();
    groups[kScriptGroupSprite].functions = SpriteScriptFunctions();
    groups[kScriptGroupColor].functions = ColorScriptFunctions();
    groups[kScriptGroupFont].functions = FontScriptFunctions();
    groups[kScriptGroupBackground].functions = BackgroundScriptFunctions();
    groups[kScriptGroupBitmap].functions = BitmapScriptFunctions();
    groups[kScriptGroupCamera].functions = CameraScriptFunctions();
    groups[kScriptGroupSound].functions = SoundScriptFunctions();
    // The cloth functions come once the game has started (RegisterClothFunctions).
    for (int group = 0; group < kNumScriptGroups; ++group)
        if (group != kScriptGroupCloth) RegisterGroup(static_cast<ScriptGroup>(group));
    // A task's NextTask yields from the interpreter's own call: a pass over many tasks is mostly switches.
    lua4::PushYieldFunction(luaState);
    // Set after the groups, so it replaces a NextTask that one of them may have registered.
    lua4::SetGlobal(luaState, "NextTask");
}

// Each new state lacks these functions, so this is to be called again after a reopening.
void RegisterClothFunctions() {
    if (luaState) RegisterGroup(kScriptGroupCloth);
}

// Flushing the error log comes last, so that repeats counted while the tasks and the state go down
// are still written.
void CloseScripting() {
    if (!luaState) return;
    scriptMacros.reset();
    // Tasks hold threads of the state: they go first.
    taskList.Free();
    // The engine lets go of the fonts the scripts gave it before the state frees them.
    ReleaseEngineFonts();
    lua4::Close(luaState);
    luaState = nullptr;
    FlushScriptErrorLog();
}

int RunScriptFile(lua4::State* state, const char* path) {
    std::string text;
    if (!LoadLuaFileByName(path, scriptMacros.get(), &text)) {
        appLog->Printf(
            "Script file \"%s\" not found, unreadable or not a regular file (as \"%s\", working folder \"%s\")\n",
            path ? path : "", path ? pathResolver.Resolve(path).c_str() : "", WorkingFolder().c_str());
        return lua4::kOk;
    }
    char chunkName[kMaxChunkName + 1];
    // The "@" marks the chunk name as a file name for the interpreter. The buffer holds 259
    // characters with it, so a path beyond 258 is cut in messages only; the file is already
    // loaded.
    std::snprintf(chunkName, sizeof chunkName, "@%s", path);
    int top = lua4::GetTop(state);
    int status = RunText(state, &text, chunkName);
    // The stack is restored before the status is looked at, so it is level even when the next line
    // throws.
    lua4::SetTop(state, top);  // a file's results go nowhere
    if (status == lua4::kErrorMemory) ThrowOutOfMemory();
    if (status != lua4::kOk) console->SetScriptError();
    return status;
}

// With an old top of 1 and a top of 3 the script receives 2 values. A chunk without values still
// yields a userdata, so the script can tell success from the nil of a failure.
int ReturnScriptResults(lua4::State* state, int status, int oldTop) {
    if (status != lua4::kOk) {
        lua4::PushNil(state);
        lua4::PushString(state, ScriptStatusName(status));
        return 2;
    }
    int count = lua4::GetTop(state) - oldTop;
    if (count > 0) return count;
    lua4::PushUserdata(state, nullptr);
    return 1;
}

// Other statuses are passed over, since those errors have been reported already.
void LogScriptFailure(const char* what, int status) {
    if (status == lua4::kErrorMemory) appLog->Printf("Script %s ran out of memory\n", what);
}

// Without a state it answers kOk, so success does not prove that the function ran.
int CallScriptFunction(const char* name) {
    if (!luaState) return lua4::kOk;
    int status = lua4::CallGlobal(luaState, name, 0, 0);
    LogScriptFailure(name, status);
    return status;
}

// A null text calls the function with no argument at all, while an empty text is passed as an
// empty string.
int CallScriptFunction(const char* name, const char* textArg) {
    if (!luaState) return lua4::kOk;
    int numArgs = 0;
    if (textArg) {
        lua4::PushString(luaState, textArg);
        numArgs = 1;
    }
    int status = lua4::CallGlobal(luaState, name, numArgs, 0);
    LogScriptFailure(name, status);
    return status;
}

bool ScriptFunctionExists(const char* name) {
    if (!luaState) return false;
    lua4::GetGlobal(luaState, name);
    bool exists = lua4::IsFunction(luaState, -1);
    // Setting the top to -2 pops one value, the global just pushed; the queries below level the
    // stack in the same way.
    lua4::SetTop(luaState, -2);
    return exists;
}

bool ScriptGlobalIsSet(const char* name) {
    if (!luaState || !name) return false;
    lua4::GetGlobal(luaState, name);
    const bool set = !lua4::IsNil(luaState, -1);
    lua4::SetTop(luaState, -2);
    return set;
}

bool ScriptDefinedFunction(const char* name) {
    if (!luaState || !name || !*name) return false;
    lua4::GetGlobal(luaState, name);
    // Host functions count as C functions, so "print" answers false until a script defines its
    // own.
    const bool defined = lua4::IsFunction(luaState, -1) && !lua4::IsCFunction(luaState, -1);
    lua4::SetTop(luaState, -2);
    return defined;
}

void SetScriptNumber(const char* name, double value) {
    if (!luaState) return;
    lua4::PushNumber(luaState, value);
    lua4::SetGlobal(luaState, name);
}

// An unset global and one holding 0 look alike here; ScriptGlobalIsSet tells them apart.
double GetScriptNumber(const char* name) {
    if (!luaState) return 0;
    lua4::GetGlobal(luaState, name);
    double value = lua4::ToNumber(luaState, -1);
    lua4::SetTop(luaState, -2);
    return value;
}

void CollectScriptGarbage() {
    // A threshold of 0 is below the memory in use, so the collector runs at once.
    if (luaState) lua4::SetGCThreshold(luaState, 0);
}
