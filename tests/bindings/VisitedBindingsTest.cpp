// The script functions of the visited list: AddTrnVisited names a location by its file when given no name
// and counts only game locations; ClearTrnVisited starts the progress and the quests anew; a quest the
// scripts activate is watched in the game's location.

#include <gtest/gtest.h>

#include <string>

#include "bindings/GameBindings.h"
#include "gameflow/Quests.h"
#include "script/ScriptHooks.h"
#include "support/TravelFixture.h"

namespace {

using namespace travel;

class VisitedBindingsTest : public ::testing::Test, protected TravelWorld {
protected:
    ScratchDirectory scratch;

    void SetUp() override {
        scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
        SetUpWorld();
        ScratchDirectory::Write("data/config/config.txt", "(gameLocations a.trn b.trn c.trn)");
        game.ReadConfig("data\\config\\config.txt");
    }
    void TearDown() override {
        game.ClearVisited();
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
    const std::string script =
        "AddTrnVisited(nil, \"loc\\\\b.trn\")\n"
        "AddTrnVisited(\"Mill\", \"LOC\\\\C.TRN\")\n"
        "AddTrnVisited(nil, \"loc\\\\elsewhere.trn\")\n";
    ASSERT_EQ(lua4::DoString(luaState, script.c_str()), 0);
    ASSERT_EQ(game.Visited().size(), 2u);
    EXPECT_EQ(game.Visited()[0].name, "b") << "the file's name without folder and extension";
    EXPECT_EQ(game.Visited()[1].name, "Mill");
    EXPECT_FLOAT_EQ(game.VisitedFraction(), 1.0f);
    EXPECT_NE(lua4::DoString(luaState, "AddTrnVisited(\"loc\\\\a.trn\")\n"), 0) << "the file is the second argument";
    EXPECT_EQ(game.Visited().size(), 2u);

    ASSERT_EQ(lua4::DoString(luaState, "ClearTrnVisited()\n"), 0);
    EXPECT_TRUE(game.Visited().empty());
    EXPECT_FALSE(quests.At(0)->taken || quests.At(0)->glory || quests.At(0)->active) << "a new game";
}

TEST_F(VisitedBindingsTest, AQuestActivatedByTheScriptsIsWatchedInTheGamesLocation) {
    ScratchDirectory::Write("q/far.qst", "(from \"smith\") (whereActive \"far\") (task KILL_ANY ENEMY)\n");
    quests.Add("q\\far.qst");
    game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
    EXPECT_TRUE(game.WatchedQuests().empty()) << "active only in far";
    ASSERT_EQ(lua4::DoString(luaState, "ActivateQuest(\"Q\\\\FAR.QST\")\n"), 0);
    ASSERT_EQ(game.WatchedQuests().size(), 1u);
    EXPECT_EQ(game.WatchedQuests()[0], 0);
    ASSERT_EQ(game.Visited().size(), 1u);
    EXPECT_EQ(game.Visited()[0].name, "a") << "still the one visit";
}

}  // namespace
