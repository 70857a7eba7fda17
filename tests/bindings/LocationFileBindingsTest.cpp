// The location file functions of the scripts against generated locations on disk: TerrainLoad without a name
// loads the start location a new game stored, once.

#include <gtest/gtest.h>

#include "bindings/GameBindings.h"
#include "script/ScriptHooks.h"
#include "support/TravelFixture.h"

namespace {

using namespace travel;

class LocationFileBindingsTest : public ::testing::Test, protected TravelWorld {
protected:
    ScratchDirectory scratch;

    void SetUp() override {
        scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
        SetUpWorld();
    }
    void TearDown() override {
        TearDownWorld();
        scriptHostHooks.functionGroups[kScriptGroupGame] = {};
    }
};

TEST_F(LocationFileBindingsTest, TerrainLoadWithoutANameLoadsTheStoredStartLocationOnce) {
    ScratchDirectory::Write("data/lua_scripts/start.lua", "TerrainLoad()\n");
    auto terrainLoad = [] { ASSERT_EQ(RunScriptFile(luaState, "data\\lua_scripts\\start.lua"), 0); };
    // Nothing stored: nothing loads.
    terrainLoad();
    EXPECT_EQ(game.Current(), nullptr);
    game.SetStartLocation("loc\\c.trn");
    terrainLoad();
    ASSERT_NE(game.Current(), nullptr);
    EXPECT_EQ(game.Current(), game.FindLoaded("loc\\c.trn"));
    EXPECT_EQ(game.StartLocation(), "");
    // Forgotten once loaded: a second call changes nothing.
    terrainLoad();
    EXPECT_EQ(game.LoadedCount(), 1);
    // Stored and cleared again before the intro ends: nothing.
    game.SetStartLocation("loc\\a.trn");
    game.SetStartLocation(nullptr);
    terrainLoad();
    EXPECT_EQ(game.LoadedCount(), 1);
}

}  // namespace
