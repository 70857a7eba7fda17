// The location file functions of the scripts against generated locations on disk: TerrainLoad without a name
// loads the start location a new game stored, once; the loaded locations counted, flagged and freed.

#include <gtest/gtest.h>

#include <string>

#include "bindings/GameBindings.h"
#include "location/LocationLook.h"
#include "script/ScriptHooks.h"
#include "support/LuaCaseTable.h"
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
    // Runs a Lua 4.0 table of cases from a script file; every case that differs is reported.
    static void RunCases(const std::string& cases) {
        ScratchDirectory::Write("data/lua_scripts/cases.lua", std::string(kLuaCaseCheck) + cases);
        ASSERT_EQ(RunScriptFile(luaState, "data\\lua_scripts\\cases.lua"), 0);
        lua4::GetGlobal(luaState, "failures");
        const std::string failures = lua4::IsString(luaState, -1) ? lua4::ToString(luaState, -1) : "(none run)";
        lua4::SetTop(luaState, -2);
        EXPECT_EQ(failures, "");
    }
};

TEST_F(LocationFileBindingsTest, TerrainLoadWithoutANameLoadsTheStoredStartLocationOnce) {
    ScratchDirectory::Write("data/lua_scripts/start.lua", "TerrainLoad()\n");
    auto terrainLoad = [] { ASSERT_EQ(RunScriptFile(luaState, "data\\lua_scripts\\start.lua"), 0); };
    // Nothing stored: nothing loads.
    terrainLoad();
    EXPECT_EQ(game.Current(), nullptr);
    game.Session().SetStartLocation("loc\\c.trn");
    terrainLoad();
    ASSERT_NE(game.Current(), nullptr);
    EXPECT_EQ(game.Current(), game.FindLoaded("loc\\c.trn"));
    EXPECT_EQ(game.Session().StartLocation(), "");
    // Forgotten once loaded: a second call changes nothing.
    terrainLoad();
    EXPECT_EQ(game.LoadedCount(), 1);
    // Stored and cleared again before the intro ends: nothing.
    game.Session().SetStartLocation("loc\\a.trn");
    game.Session().SetStartLocation(nullptr);
    terrainLoad();
    EXPECT_EQ(game.LoadedCount(), 1);
}

// Three loaded and the second by path current: its place and the count. The file's flags read and set, the
// fog's limit read with or without a location, the 3-D objects counted by kind, and all of it freed at once.
TEST_F(LocationFileBindingsTest, LoadedLocationsAreCountedFlaggedAndFreedAtOnce) {
    RunCases(
        "local i0, n0 = GetTrnId()\n"
        "local none = TerrainLoaded()\n"
        "local noCount = CountGameObjects()\n"
        "TerrainLoad('loc\\\\a.trn') TerrainLoad('loc\\\\c.trn') TerrainLoad('LOC\\\\B.TRN')\n"
        "local i, n = GetTrnId()\n"
        "run({{'index before', i0, 0}, {'count before', n0, 0}, {'nothing loaded', none, nil},\n"
        "     {'nothing counted', noCount, 0}, {'fog limit', FogMax(), " +
        std::to_string(fogMax) +
        "},\n"
        "     {'second of three', i, 2}, {'three', n, 3}, {'loaded', TerrainLoaded(), 1},\n"
        "     {'persistent', TrnPersistent(), nil}, {'persistent set', TrnPersistent(0.5), 1},\n"
        "     {'persistent kept', TrnPersistent('0'), 1}, {'available', TrnAvailable(), nil},\n"
        "     {'available set', TrnAvailable(7), 1}})\n");
    Location* b = game.Current();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b, game.FindLoaded("loc\\b.trn"));
    EXPECT_TRUE(b->Files().persistent);
    EXPECT_TRUE(b->Files().available);
    RunCases("run({{'persistent cleared', TrnPersistent(0), nil}, {'available cleared', TrnAvailable(0), nil}})\n");
    EXPECT_FALSE(b->Files().persistent);
    EXPECT_FALSE(b->Files().available);

    // The 3-D objects in play by the bits of a kind's name, in any case; an unknown name counts nothing.
    Hero({0, 0, 0});
    b->Objects()->Add(new Object3D, -1);
    RunCases(
        "run({{'heroes', CountGameObjects('hero'), 1}, {'actors', CountGameObjects('ACTOR'), 1},\n"
        "     {'3-D objects', CountGameObjects('Object3D'), 2}, {'unknown', CountGameObjects('dragon'), 0}})\n");
    ScratchDirectory::Write("data/lua_scripts/bad.lua", "CountGameObjects({})\n");
    EXPECT_NE(RunScriptFile(luaState, "data\\lua_scripts\\bad.lua"), 0);

    RunCases(
        "TrnMngrFree()\n"
        "local i, n = GetTrnId()\n"
        "run({{'index after', i, 0}, {'count after', n, 0}, {'none left', TerrainLoaded(), nil},\n"
        "     {'no flag', TrnPersistent(1), nil}, {'limit stays', FogMax(), " +
        std::to_string(fogMax) + "}})\n");
    EXPECT_EQ(game.LoadedCount(), 0);
    EXPECT_EQ(game.Current(), nullptr);
    EXPECT_EQ(CurrentLocation(), nullptr);
}

}  // namespace
