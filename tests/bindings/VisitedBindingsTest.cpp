// The script functions of the visited list: AddTrnVisited names a location by its file when given no name
// and counts only game locations; ClearTrnVisited starts the progress and the quests anew; a quest the
// scripts activate is watched in the game's location.

#include <gtest/gtest.h>

#include <string>

#include "bindings/GameBindings.h"
#include "foundation/Local.h"
#include "gameflow/Quests.h"
#include "location/LocationFiles.h"
#include "script/ScriptHooks.h"
#include "support/TravelFixture.h"

namespace {

using namespace travel;

// Runs the script functions through the real Lua state and reads the results back from `game` and
// `quests`. Each test begins with the three game locations a, b and c configured and leaves the
// visits, configuration and quests empty for the next.
class VisitedBindingsTest : public ::testing::Test, protected TravelWorld {
protected:
    ScratchDirectory scratch;

    void SetUp() override {
        // The bindings go in before the world is set up and come out after it is torn down, so
        // they are there for its whole life.
        scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
        SetUpWorld();
        ScratchDirectory::Write("data/config/config.txt", "(gameLocations a.trn b.trn c.trn)");
        game.ReadConfig("data\\config\\config.txt");
    }
    void TearDown() override {
        game.Progress().ClearVisited();
        game.ClearConfig();
        quests.Clear();
        TearDownWorld();
        scriptHostHooks.functionGroups[kScriptGroupGame] = {};
    }
};

TEST_F(VisitedBindingsTest, TheScriptsAddVisitedLocationsAndClearThemWithTheQuests) {
    ScratchDirectory::Write("q/a.qst", "(from \"smith\") (active 1) (task BRING \"key\")\n");
    quests.Add("q\\a.qst");
    quests.At(0)->taken = quests.At(0)->glory = true;
    // Escaped twice: four backslashes here are two in the Lua source and one in the path. The
    // third file is not among the configured locations, so three calls leave two visits.
    const std::string script =
        "AddTrnVisited(nil, \"loc\\\\b.trn\")\n"
        "AddTrnVisited(\"Mill\", \"LOC\\\\C.TRN\")\n"
        "AddTrnVisited(nil, \"loc\\\\elsewhere.trn\")\n";
    ASSERT_EQ(lua4::DoString(luaState, script.c_str()), 0);
    ASSERT_EQ(game.Progress().Visited().size(), 2u);
    EXPECT_EQ(game.Progress().Visited()[0].name, "b") << "the file's name without folder and extension";
    EXPECT_EQ(game.Progress().Visited()[1].name, "Mill");
    // Two of the three configured locations already give 1.0, so this is not plain visited over
    // configured, which would be 0.67.
    EXPECT_FLOAT_EQ(game.Progress().VisitedFraction(), 1.0f);
    // A lone argument is taken as the name and leaves the file missing: the call raises a script
    // error and the list stays at two.
    EXPECT_NE(lua4::DoString(luaState, "AddTrnVisited(\"loc\\\\a.trn\")\n"), 0) << "the file is the second argument";
    EXPECT_EQ(game.Progress().Visited().size(), 2u);

    ASSERT_EQ(lua4::DoString(luaState, "ClearTrnVisited()\n"), 0);
    EXPECT_TRUE(game.Progress().Visited().empty());
    // The quest stays in the list and only its states are reset; active came from the quest file,
    // the other two were set above.
    EXPECT_FALSE(quests.At(0)->taken || quests.At(0)->glory || quests.At(0)->active) << "a new game";
}

TEST_F(VisitedBindingsTest, AQuestActivatedByTheScriptsIsWatchedInTheGamesLocation) {
    ScratchDirectory::Write("q/far.qst", "(from \"smith\") (whereActive \"far\") (task KILL_ANY ENEMY)\n");
    quests.Add("q\\far.qst");
    game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
    EXPECT_TRUE(game.Progress().WatchedQuests().empty()) << "active only in far";
    // The path differs in case from the one added, and still finds the quest. Activating it this
    // way gets it watched in a.trn although its whereActive names far.
    ASSERT_EQ(lua4::DoString(luaState, "ActivateQuest(\"Q\\\\FAR.QST\")\n"), 0);
    ASSERT_EQ(game.Progress().WatchedQuests().size(), 1u);
    // The watched list holds indices into `quests`, not names.
    EXPECT_EQ(game.Progress().WatchedQuests()[0], 0);
    ASSERT_EQ(game.Progress().Visited().size(), 1u);
    EXPECT_EQ(game.Progress().Visited()[0].name, "a") << "still the one visit";
}

// QuestState answers the states that are set, as the quest moves; nothing for a quest the list lacks.
TEST_F(VisitedBindingsTest, TheScriptsReadAQuestsStates) {
    ScratchDirectory::Write("q/coal.qst", "(from \"smith\") (task BRING \"coal\")\n");
    quests.Add("q\\coal.qst");
    struct Case {
        const char* change;
        const char* states;
    };
    // The rows build on each other, as the quest is not reset between them: glory joins active,
    // then failing removes glory but keeps active. Reordering them changes the expected states.
    const Case cases[] = {
        {"", ""},
        {"ActivateQuest(\"q\\\\coal.qst\")", "active"},
        {"GloryQuest(\"Q\\\\COAL.QST\")", "active glory"},
        {"FailQuest(\"q\\\\coal.qst\")", "active failed"},
    };
    for (const Case& c : cases) {
        // Joins the names of the set states in the fixed order of the list, with a space between,
        // so that one string comparison covers all five. Lua 4 walks a table in `for` without an
        // iterator function.
        const std::string script = std::string(c.change) +
                                   "\ns = QuestState(\"q\\\\coal.qst\") t = ''\n"
                                   "for i, k in {'active', 'taken', 'glory', 'failed', 'complete'} do\n"
                                   "  if s[k] then t = t .. (t == '' and '' or ' ') .. k end\n"
                                   "end\n";
        ASSERT_EQ(lua4::DoString(luaState, script.c_str()), 0) << c.change;
        lua4::GetGlobal(luaState, "t");
        EXPECT_STREQ(lua4::ToString(luaState, -1), c.states) << c.change;
        // Pops the value only after the comparison, since the text belongs to Lua and is sure to
        // last only while it is on the stack.
        lua4::SetTop(luaState, -2);
    }
    quests.At(0)->SetTaken(true, false);
    quests.At(0)->SetComplete(true, false);
    // Lua 4 has no booleans, so the `and 1 or 0` turns the two states into a number to compare.
    ASSERT_EQ(lua4::DoString(luaState,
                             "s = QuestState('q\\\\coal.qst') none = QuestState('q\\\\other.qst')\n"
                             "done = s.taken and s.complete and 1 or 0\n"),
              0);
    lua4::GetGlobal(luaState, "done");
    EXPECT_EQ(lua4::ToNumber(luaState, -1), 1);
    lua4::GetGlobal(luaState, "none");
    EXPECT_TRUE(lua4::IsNil(luaState, -1));
    // Pops both globals, `done` and `none`.
    lua4::SetTop(luaState, -3);
    EXPECT_NE(lua4::DoString(luaState, "QuestState()\n"), 0) << "the name is required";
}

}  // namespace

namespace {

// Copies the text before popping it and leaves the stack as it was. A nil global reads as "nil",
// which keeps it apart from an empty string.
std::string GlobalText(const char* name) {
    lua4::GetGlobal(luaState, name);
    const char* text = lua4::ToString(luaState, -1);
    std::string value = text ? text : "nil";
    lua4::SetTop(luaState, -2);
    return value;
}

TEST_F(VisitedBindingsTest, TheLocationListsAsTablesAndTrnNameRenamingTheirEntries) {
    // Shown names are looked up under "trnName." plus the name; b and ZONE_X get no text here, so
    // their nameVis stays nil.
    localTable.Add("trnName.cave", "Cave");
    localTable.Add("trnName.Mill", "The mill");
    // Show walks the table from 1 to the first gap and writes "name=nameVis;" for each entry;
    // tostring is needed because joining a nil is an error in Lua.
    const char* script =
        "function Show(t) local s = '' local i = 1 while t[i] do s = s .. t[i].name .. '=' .. tostring(t[i].nameVis)"
        " .. ';' i = i + 1 end return s end\n"
        "AddTrnAvailable(nil, 'loc\\\\zone_x.trn')\n"
        "AddTrnAvailable('cave', 'loc\\\\c.trn')\n"
        "AddTrnAvailable('ZONE_X', 'loc\\\\a.trn')\n"
        "AddTrnAvailable('b', 'loc\\\\b.trn')\n"
        "AddTrnVisited(nil, 'loc\\\\b.trn')\n"
        "avail = Show(ListTrnAvailable())\n"
        "vis = Show(ListTrnVisited())\n";
    ASSERT_EQ(lua4::DoString(luaState, script), 0);
    // Case is ignored both in matching and in sorting: ZONE_X replaces zone_x, taking over the new
    // spelling and file, and comes after cave, where byte order would put its capital Z first.
    EXPECT_EQ(GlobalText("avail"), "b=nil;cave=Cave;ZONE_X=nil;") << "sorted by name; a second add updates";
    EXPECT_EQ(GlobalText("vis"), "b=nil;");
    ASSERT_EQ(game.Travel().Available().size(), 3u);
    EXPECT_EQ(game.Travel().Available()[2].file, "loc\\a.trn");
    EXPECT_EQ(game.Travel().Available()[2].bio, "ZONE") << "the name's text before its first underscore";
    EXPECT_EQ(game.Travel().Available()[1].bio, "") << "no underscore, no bio";

    // The location renamed by the scripts: its entries in both lists follow, under the new name.
    Location* b = game.LoadLocation("loc\\b.trn", 0, 0, nullptr, false);
    ASSERT_NE(b, nullptr);
    b->Files().available = true;
    // TrnName returns the new name and its shown text. The renamed entry also moves to its sorted
    // place: b stood first, Mill stands between cave and ZONE_X.
    ASSERT_EQ(lua4::DoString(luaState,
                             "n, shown = TrnName('Mill')\n"
                             "avail = Show(ListTrnAvailable()) vis = Show(ListTrnVisited())\n"),
              0);
    EXPECT_EQ(GlobalText("n"), "Mill");
    EXPECT_EQ(GlobalText("shown"), "The mill");
    EXPECT_EQ(GlobalText("avail"), "cave=Cave;Mill=The mill;ZONE_X=nil;");
    EXPECT_EQ(GlobalText("vis"), "Mill=The mill;");
    ASSERT_EQ(lua4::DoString(luaState, "ClearTrnAvailable() avail = Show(ListTrnAvailable())\n"), 0);
    EXPECT_EQ(GlobalText("avail"), "");

    // Renames of names the lists do not hold change nothing; a visited rename without an old name adds.
    game.Travel().RenameAvailable("nowhere", "x");
    // The file is a game location, yet an old name that is not found adds no entry; the one visit
    // left is Mill.
    game.Progress().RenameVisited("nowhere", "x", "loc\\a.trn");
    EXPECT_TRUE(game.Travel().Available().empty());
    ASSERT_EQ(game.Progress().Visited().size(), 1u);
    game.Progress().RenameVisited(nullptr, "a", "loc\\a.trn");
    EXPECT_EQ(game.Progress().Visited().size(), 2u);
    // TearDown does not empty `localTable`, so the test removes its own texts.
    localTable.Clear();
}

}  // namespace
