/*
 * Gives scripts the calls that start, end, save and load games, handle the users and describe a
 * save. The functions read their arguments from the Lua stack, pass the work to the global game
 * object or to its Saves() and Session() parts, and return how many results they pushed. An
 * optional argument that is missing takes a default, while a missing required text goes to
 * ScriptArgError. Saving and loading answer failure with a false value, whereas CreateUser and
 * UserByDir push nothing.
 */
#include "bindings/SaveBindings.h"

#include <ctime>
#include <filesystem>

#include "bindings/BindingArgs.h"
#include "foundation/InputFrame.h"
#include "foundation/Local.h"
#include "foundation/Paths.h"
#include "gameflow/GameManager.h"
#include "gameflow/SavedGames.h"
#include "lua4/Lua4.h"
#include "platform/files/PathResolver.h"
#include "script/ScriptArgs.h"

namespace {

// A flag argument: a number other than 0 is true; anything else (or nothing) gives fallback.
bool SaveFlagArg(lua4::State* state, int index, bool fallback) {
    // The type itself is compared, so a string such as "1" is not taken as a number and gives
    // fallback, as nil does.
    if (lua4::GetTop(state) < index || lua4::GetType(state, index) != lua4::kTypeNumber) return fallback;
    return lua4::ToNumber(state, index) != 0;
}

// The text argument at index (a number as its text), or null when it is neither.
const char* SaveTextArg(lua4::State* state, int index) {
    return lua4::GetTop(state) >= index && lua4::IsString(state, index) ? lua4::ToString(state, index) : nullptr;
}

// Callers use the result without testing it for null, so a missing text is reported here.
const char* SaveRequiredText(lua4::State* state, int index) {
    const char* text = SaveTextArg(state, index);
    if (!text) ScriptArgError(state, index, nullptr);
    return text;
}

int SaveAnswer(lua4::State* state, bool done) {
    PushTruth(state, done);
    return 1;
}

int StartGame(lua4::State* state) {
    game.StartGame(InputFrame::Pass(), SaveRequiredText(state, 1));
    return 0;
}

// With a flag other than 0 the game is ended within this call; otherwise the session only receives
// a request.
int EndGame(lua4::State* state) {
    if (SaveFlagArg(state, 1, false))
        game.EndGame(InputFrame::Pass());
    else
        game.Session().RequestEndGame();
    return 0;
}

int SaveGame(lua4::State* state) {
    const char* title = SaveRequiredText(state, 1);
    std::string file;
    // A nil here still lets the third argument be given: SaveGame(title, nil, 1) takes the next
    // save name and passes the flag on as true.
    if (const char* given = SaveTextArg(state, 2)) {
        file = given;
    } else if (std::optional<std::string> next = game.Saves().NextSaveName()) {
        file = *next;
    } else {
        // With no name to save under, the answer is false and no save is tried.
        return SaveAnswer(state, false);
    }
    return SaveAnswer(state, game.SaveGame(file.c_str(), title, SaveFlagArg(state, 3, false)));
}

// With no file the newest save that loads, and then the file it was as a second answer.
int LoadGame(lua4::State* state) {
    if (const char* file = SaveTextArg(state, 1)) return SaveAnswer(state, game.LoadGame(file));
    std::string loaded;
    if (!game.LoadNewestGame(&loaded)) return SaveAnswer(state, false);
    PushTruth(state, true);
    lua4::PushString(state, loaded.c_str());
    return 2;
}

// The flag defaults to true here and in CreateUser, UserByDir and GetUsersList, so scripts that
// leave it out ask all four about the same place.
int GetSaveDir(lua4::State* state) {
    lua4::PushString(state, game.Saves().GetSaveDir(SaveFlagArg(state, 1, true)).c_str());
    return 1;
}

int CreateUser(lua4::State* state) {
    const char* name = SaveRequiredText(state, 1);
    std::optional<std::string> dir = game.Saves().CreateUser(name, SaveFlagArg(state, 2, true));
    if (!dir) return 0;
    lua4::PushString(state, dir->c_str());
    return 1;
}

int UserByDir(lua4::State* state) {
    const char* dir = SaveRequiredText(state, 1);
    std::optional<std::string> name = game.Saves().UserByDir(dir, SaveFlagArg(state, 2, true));
    if (!name) return 0;
    lua4::PushString(state, name->c_str());
    return 1;
}

// Both results are pushed in any case, so the name stays second; an empty one is passed as null,
// which Lua pushes as nil.
int ActUser(lua4::State* state) {
    const std::string& dir = game.Saves().UserDir();
    const std::string& name = game.Saves().UserName();
    lua4::PushString(state, dir.empty() ? nullptr : dir.c_str());
    lua4::PushString(state, name.empty() ? nullptr : name.c_str());
    return 2;
}

// Expects the table on top of the stack. Key and value go above it, which puts it at -3, and
// SetTable pops both, so calls can follow one another. A literal 0 as value would be ambiguous
// between the two overloads.
void SetField(lua4::State* state, const char* key, double value) {
    lua4::PushString(state, key);
    lua4::PushNumber(state, value);
    lua4::SetTable(state, -3);
}

void SetField(lua4::State* state, const char* key, const char* value) {
    lua4::PushString(state, key);
    lua4::PushString(state, value);
    lua4::SetTable(state, -3);
}

// Two users give {[1] = {name, dirName}, [2] = {name, dirName}} and the count 2 as second result.
int GetUsersList(lua4::State* state) {
    const std::vector<SaveFolders::UserEntry> users = game.Saves().ListUsers(SaveFlagArg(state, 1, true));
    lua4::NewTable(state);
    for (size_t i = 0; i < users.size(); ++i) {
        lua4::PushNumber(state, static_cast<double>(i + 1));
        lua4::NewTable(state);
        SetField(state, "name", users[i].name.c_str());
        SetField(state, "dirName", users[i].dir.c_str());
        lua4::SetTable(state, -3);
    }
    lua4::PushNumber(state, static_cast<double>(users.size()));
    return 2;
}

int GetGameInfo(lua4::State* state) {
    const std::string file = SaveRequiredText(state, 1);
    // The header that describes the save beside it (the save's own copy when the header is another save's).
    const SaveHeader header = ReadSaveHeader(file);
    const GameInfo& info = header.info;
    // Zero stands for "not known" and an empty name for "no title"; both are filled from the file
    // itself further down.
    std::time_t time = 0;
    std::string name;
    if (header.found) {
        time = static_cast<std::time_t>(info.time);
        if (info.title) {
            if (info.flags & GameInfo::kTitleIsKey) {
                // A key without a text leaves the name empty, so the file name takes its place
                // below.
                const char* text = localTable.Get(info.title->c_str(), false);
                name = text ? text : "";
            } else {
                name = info.title->substr(0, GameInfo::kMaxTitle);
            }
        }
    }
    FileFindRecord record;
    // The file's write time is fetched only when the header gave no time.
    if (time == 0 && TestFileAttribute(file, 0, &record) != 0) time = record.writeTime;
    if (name.empty()) name = FileNamePart(file, false);
    lua4::NewTable(state);
    // When neither source gave a time, the table has no time fields at all.
    if (time != 0) {
        std::tm local{};
        localtime_r(&time, &local);
        SetField(state, "time", static_cast<double>(time));
        SetField(state, "sec", local.tm_sec);
        SetField(state, "min", local.tm_min);
        SetField(state, "hour", local.tm_hour);
        SetField(state, "mday", local.tm_mday);
        // The C library counts months from 0 and years from 1900: March 2024 arrives as 2 and 124
        // and leaves as 3 and 2024.
        SetField(state, "mon", local.tm_mon + 1);
        SetField(state, "year", local.tm_year + 1900);
    }
    SetField(state, "name", name.c_str());
    // Whether the picture beside the save is its own: not when the save's header was another save's.
    if (header.found && header.pictureIsItsOwn) SetField(state, "picture", 1);
    return 1;
}

// Without a number this only asks. The answer is read after the switch is set, so it shows the new
// state.
int AutoSave(lua4::State* state) {
    if (lua4::GetTop(state) >= 1 && lua4::GetType(state, 1) == lua4::kTypeNumber)
        game.Session().SetAutoSave(lua4::ToNumber(state, 1) != 0);
    return SaveAnswer(state, game.Session().AutoSaveEnabled());
}

const ScriptFunctionDef kSaveFunctions[] = {
    {"StartGame", StartGame},       {"EndGame", EndGame},         {"SaveGame", SaveGame},   {"LoadGame", LoadGame},
    {"GetSaveDir", GetSaveDir},     {"CreateUser", CreateUser},   {"UserByDir", UserByDir}, {"ActUser", ActUser},
    {"GetUsersList", GetUsersList}, {"GetGameInfo", GetGameInfo}, {"AutoSave", AutoSave},
};

}  // namespace

std::span<const ScriptFunctionDef> SaveBindingFunctions() { return kSaveFunctions; }
