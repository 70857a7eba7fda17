// The script functions of saves and users, run as the game's menus call them, each case a line of a Lua 4.0
// table; and the engine's reads of the scripts' configuration globals.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "actors/ActorState.h"
#include "actors/Actors.h"
#include "bindings/GameBindings.h"
#include "foundation/InputFrame.h"
#include "foundation/Local.h"
#include "gameflow/SavedGames.h"
#include "script/ScriptCallOuts.h"
#include "script/ScriptHooks.h"
#include "support/TravelFixture.h"

namespace {

using namespace travel;

class SaveBindingsTest : public ::testing::Test, protected TravelWorld {
protected:
    ScratchDirectory scratch;
    std::string previousTz;

    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) previousTz = tz;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
        SetUpWorld();
        ASSERT_TRUE(game.Saves().SetSaveDir("save"));
    }
    void TearDown() override {
        game.ClearConfig();
        game.Session().RequestEndGame(false);
        game.Session().SetAutoSave(false);
        TearDownWorld();
        scriptHostHooks.functionGroups[kScriptGroupGame] = {};
        if (previousTz.empty())
            ::unsetenv("TZ");
        else
            ::setenv("TZ", previousTz.c_str(), 1);
        ::tzset();
    }

    // Runs the cases (a table of {name, value} pairs, the value true when the case holds) and reports each
    // case that failed by its name.
    static void RunCases(const std::string& cases) {
        const std::string script = "function pack(...) return arg end\ncases = {\n" + cases +
                                   "}\nfailed = \"\"\n"
                                   "for i = 1, getn(cases) do\n"
                                   "  if not cases[i][2] then failed = failed .. cases[i][1] .. \"; \" end\n"
                                   "end\n";
        ASSERT_EQ(lua4::DoString(luaState, script.c_str()), 0) << script;
        lua4::GetGlobal(luaState, "failed");
        EXPECT_STREQ(lua4::ToString(luaState, -1), "");
        lua4::SetTop(luaState, -2);
    }
};

TEST_F(SaveBindingsTest, SavesLoadsAndTheHeaderOfASave) {
    // A header saved at 1 January 2003, 13:05:09 (the test's zone is UTC).
    GameInfo info;
    info.time = 1041426309;
    info.SetTitle("Old game", false);
    ScratchDirectory::Write("save/old.inf", info.Bytes());
    const std::string key = localTable.Get("zor.autoSave", false);
    ASSERT_EQ(lua4::DoString(luaState, ("autoText = \"" + key + "\"\n").c_str()), 0);
    // A game to save: a location with its hero.
    RegisterActorClasses();
    RegisterObjectRecords();
    RegisterActorRecords();
    ScratchDirectory::Write("data/h.hero", "(model \"m\\\\post.mdl\") (hp 50)\n");
    game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
    GameObject* hero = game.Current()->Objects()->CreateObject("data\\h.hero", nullptr, true);
    ASSERT_NE(hero, nullptr);
    game.Current()->Camera().tracedId = hero->id.Value();
    // The newest save's load answers which file it was.
    ASSERT_EQ(lua4::DoString(luaState, "function NewestLoaded() local loaded, file = LoadGame() return file end\n"), 0);

    RunCases(
        "{\"no save to load\", LoadGame() == nil},\n"
        "{\"first free slot\", SaveGame(\"one\") == 1},\n"
        "{\"the next slot\", SaveGame(\"two\") == 1 and GetGameInfo(\"save\\\\save_0001.sav\").name == \"two\"},\n"
        "{\"a title that is a key\", SaveGame(\"zor.autoSave\", \"save\\\\auto_save.sav\", 1) == 1 and\n"
        "   GetGameInfo(\"save\\\\auto_save.sav\").name == autoText},\n"
        "{\"the date in local time\", GetGameInfo(\"save\\\\old.sav\").year == 2003 and\n"
        "   GetGameInfo(\"save\\\\old.sav\").mon == 1 and GetGameInfo(\"save\\\\old.sav\").mday == 1 and\n"
        "   GetGameInfo(\"save\\\\old.sav\").hour == 13 and GetGameInfo(\"save\\\\old.sav\").min == 5 and\n"
        "   GetGameInfo(\"save\\\\old.sav\").sec == 9 and GetGameInfo(\"save\\\\old.sav\").name == \"Old game\"},\n"
        "{\"no header, no save: the name only\", GetGameInfo(\"save\\\\gone.sav\").time == nil and\n"
        "   GetGameInfo(\"save\\\\gone.sav\").name == \"gone\"},\n"
        "{\"the newest save loads\", LoadGame() == 1},\n"
        "{\"the newest save is the last written\", NewestLoaded() == \"save\\\\auto_save.sav\"},\n"
        "{\"a named save loads\", LoadGame(\"save\\\\save_0000.sav\") == 1},\n"
        "{\"the save folder\", GetSaveDir() == \"save\\\\\" and GetSaveDir(0) == \"save\\\\\"},\n"
        "{\"autosave switch\", AutoSave() == nil and AutoSave(1) == 1 and AutoSave() == 1 and AutoSave(0) == nil},\n"
        "{\"a save beside its own header has its picture\", GetGameInfo(\"save\\\\save_0000.sav\").picture == 1},\n");
    EXPECT_FALSE(lua4::DoString(luaState, "SaveGame()") == 0) << "the title is required";
    // Beside another save's header: no picture of its own, and the name its own copy of its header gives.
    ScratchDirectory::Write("save/save_0000.inf", ScratchDirectory::Read("save/save_0001.inf"));
    RunCases(
        "{\"beside another save's header\", GetGameInfo(\"save\\\\save_0000.sav\").picture == nil and\n"
        "   GetGameInfo(\"save\\\\save_0000.sav\").name == \"one\"},\n");
}

TEST_F(SaveBindingsTest, UsersAndTheEndOfAGame) {
    RunCases(
        "{\"no user yet\", ActUser() == nil},\n"
        "{\"a user not made active\", CreateUser(\"Ann\", 0) == \"save\\\\user_0\"},\n"
        "{\"a user made active\", CreateUser(\"Bob\") == \"save\\\\user_1\"},\n"
        "{\"the others\", GetUsersList()[1].name == \"Ann\" and GetUsersList()[1].dirName == \"save\\\\user_0\" and\n"
        "   getn(GetUsersList()) == 1},\n"
        "{\"all users\", GetUsersList(0)[2].name == \"Bob\"},\n"
        "{\"the active user\", ActUser() == \"save\\\\user_1\"},\n"
        "{\"a user chosen by folder\", UserByDir(\"save\\\\user_0\") == \"Ann\" and ActUser() == \"save\\\\user_0\"},\n"
        "{\"no user there\", UserByDir(\"save\\\\nobody\") == nil},\n"
        "{\"the user's save folder\", GetSaveDir() == \"save\\\\user_0\\\\\" and GetSaveDir(0) == \"save\\\\\"},\n");
    ASSERT_EQ(lua4::DoString(luaState, "a, b = ActUser()\n"), 0);
    lua4::GetGlobal(luaState, "b");
    EXPECT_STREQ(lua4::ToString(luaState, -1), "Ann");
    lua4::SetTop(luaState, -2);

    // EndGame() waits for the next update, EndGame(1) ends at once: the location goes.
    game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
    ASSERT_EQ(lua4::DoString(luaState, "EndGame()\n"), 0);
    EXPECT_TRUE(game.Session().EndGameRequested());
    EXPECT_NE(game.Current(), nullptr);
    game.Update(InputFrame::Devices());
    EXPECT_EQ(game.Current(), nullptr);
    EXPECT_FALSE(game.Session().EndGameRequested());
    game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
    ASSERT_EQ(lua4::DoString(luaState, "EndGame(1)\n"), 0);
    EXPECT_EQ(game.Current(), nullptr);
}

// ActUser answers nil for each of the folder and the name that is not set, each on its own: a user chosen by a
// folder whose name file holds an empty first line has a folder and no name.
TEST_F(SaveBindingsTest, ActUserAnswersNilForEachPartNotSet) {
    ScratchDirectory::Write("save/user_5/name", "\nsecond line\n");
    RunCases(
        "{\"nothing chosen: no folder\", ActUser() == nil},\n"
        "{\"nothing chosen: no name\", pack(ActUser())[2] == nil and pack(ActUser()).n == 2},\n"
        "{\"chosen by its folder\", UserByDir(\"save\\\\user_5\") == \"\"},\n"
        "{\"its folder\", ActUser() == \"save\\\\user_5\"},\n"
        "{\"no name\", pack(ActUser())[2] == nil},\n"
        "{\"a named user\", CreateUser(\"Cy\") ~= nil and pack(ActUser())[2] == \"Cy\"},\n");
}

TEST_F(SaveBindingsTest, TheEngineReadsTheScriptsConfiguration) {
    struct Case {
        const char* script;
        bool noAvi;
    };
    for (const Case& c : {Case{"_config = nil", false}, Case{"_config = {noAvi = 1}", true},
                          Case{"_config = {noAvi = \"2\"}", true}, Case{"_config = {noAvi = \"yes\"}", false},
                          Case{"_config = {}", false}, Case{"_config = 5", false}, Case{"_config = \"x\"", false}}) {
        SCOPED_TRACE(c.script);
        ASSERT_EQ(lua4::DoString(luaState, c.script), 0);
        const int top = lua4::GetTop(luaState);
        EXPECT_EQ(ConfigNoAvi(), c.noAvi);
        EXPECT_EQ(lua4::GetTop(luaState), top);
    }
    ASSERT_EQ(lua4::DoString(luaState, "levelLoading = \"1\"\nqz_savedGamesDir = \"games\\\\\"\n"), 0);
    EXPECT_TRUE(ScriptGlobalIsTrue("levelLoading"));
    EXPECT_FALSE(ScriptGlobalIsTrue("notSet"));
    EXPECT_EQ(GetSavedGamesDir(), "games\\");

    // The name at the start of a file: up to its zero, at most 31 characters; nothing for a short file.
    ScratchDirectory::Write("short.sav", "name");
    ScratchDirectory::Write("long.sav", std::string("Hero's rest") + std::string(1, '\0') + std::string(40, 'x'));
    ScratchDirectory::Write("full.sav", std::string(40, 'n'));
    EXPECT_EQ(ReadSaveName("short.sav"), "");
    EXPECT_EQ(ReadSaveName("long.sav"), "Hero's rest");
    EXPECT_EQ(ReadSaveName("full.sav"), std::string(31, 'n'));
}

}  // namespace
