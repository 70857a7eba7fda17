// The ".sav" of a fixed game, byte for byte: two generated locations loaded (the current one with a hero and
// a barrel, the other with its state stored as when it was left), locations made available and visited, a
// kept set of enemy properties, quests and dialogs in each of their states. The file must stay what the game
// wrote when the saved file's layout was settled (tests/gameflow/save_bytes.sav): every owner of a section
// writes it the same way however the writing is arranged, or old saves and new ones part ways.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "actors/ActorState.h"
#include "actors/Actors.h"
#include "foundation/Random.h"
#include "gameflow/Dialogs.h"
#include "gameflow/EnemyScaling.h"
#include "gameflow/Quests.h"
#include "gameflow/WorldState.h"
#include "items/Items.h"
#include "objects/ToDestroy.h"
#include "support/ScratchDirectory.h"
#include "support/TravelFixture.h"

namespace {

namespace fs = std::filesystem;

// A save opens with a copy of its slot's header: a stamp drawn anew for every save and the time it was made,
// so that line is checked for its shape and the bytes are compared from the line after it.
std::string WithoutHeaderCopy(const std::string& written) {
    const size_t end = written.find('\n');
    EXPECT_NE(end, std::string::npos);
    const std::string first = written.substr(0, end);
    unsigned long stamp = 0, time = 0;
    unsigned flags = 0;
    char title[32] = {};
    int lists = -1;
    EXPECT_EQ(std::sscanf(first.c_str(), "(saveInfo %lu %lu %u %31s (lists %d))", &stamp, &time, &flags, title, &lists),
              5)
        << first;
    EXPECT_NE(stamp, 0u) << first;
    EXPECT_STREQ(title, "fixed");
    // The count of the top-level lists that follow: each opens a line of its own, unindented.
    const std::string rest = end == std::string::npos ? written : written.substr(end + 1);
    int opened = 0;
    for (size_t at = 0; at < rest.size();) {
        if (rest[at] == '(') ++opened;
        const size_t next = rest.find('\n', at);
        if (next == std::string::npos) break;
        at = next + 1;
    }
    EXPECT_EQ(lists, opened) << first;
    return rest;
}

fs::path ExpectedFile() {
    const char* source = std::getenv("VELT_SOURCE_DIR");
    return fs::path(source ? source : ".") / "tests" / "gameflow" / "save_bytes.sav";
}

class SaveBytesTest : public ::testing::Test, protected travel::TravelWorld {
protected:
    ScratchDirectory scratch;

    void SetUp() override {
        SetUpWorld();
        ScratchDirectory::Write("data/config/config.txt", "(gameLocations a.trn b.trn)\n");
        game.ReadConfig("data\\config\\config.txt");
        ASSERT_TRUE(game.Saves().SetSaveDir("save"));
        RegisterActorClasses();
        RegisterObjectRecords();
        RegisterActorRecords();
        ScratchDirectory::Write("data/h.hero", "(model \"m\\\\post.mdl\") (hp 50)\n");
        ScratchDirectory::Write("data/barrel.object3d", "(model \"m\\\\post.mdl\") (hp 20)\n");
    }
    void TearDown() override {
        quests.Clear();
        dialogs.Clear();
        enemyScaling.ClearKept();
        enemyScaling.ClearWorking();
        game.Travel().ClearAvailable();
        game.Progress().ClearVisited();
        game.ClearConfig();
        TearDownWorld();
    }
};

TEST_F(SaveBytesTest, AFixedGameSavesTheSameBytes) {
    // The actors draw their idle timers from the game's random numbers: the same draws each run.
    SeedRand(1);
    // b is left behind with its state stored; a is where the hero stands.
    Location* b = game.LoadLocation("loc\\b.trn", 0, 0, nullptr, false);
    ASSERT_NE(b, nullptr);
    game.World().StoreLocation(*b, "loc\\b.trn");
    Location* a = game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
    ASSERT_NE(a, nullptr);
    auto* hero = static_cast<Object3D*>(a->Objects()->CreateObject("data\\h.hero", nullptr, true));
    ASSERT_NE(hero, nullptr);
    hero->Place(15, 0, 5);
    a->Camera().tracedId = hero->id.Value();
    auto* barrel = static_cast<Object3D*>(a->Objects()->CreateObject("data\\barrel.object3d", nullptr, true));
    ASSERT_NE(barrel, nullptr);
    barrel->Place(35, 0, 45);

    game.Travel().AddAvailable("Yard", "loc\\a.trn", "forest");
    game.Travel().AddAvailable("Mine \"deep\"", "loc\\b.trn", "");
    game.Progress().AddVisited("Yard", "loc\\a.trn", 120);
    game.Progress().AddVisited("Mine \"deep\"", "loc\\b.trn", 0);

    auto props = std::make_unique<EnemyProps>();
    props->file = "act\\wolf.enemy";
    props->once = true;
    props->hp = 12.34f;
    props->damMin = 1.25f;
    props->damMax = 3;
    props->fight = 7.4f;
    props->energy = EnergyTypeFromName("en2");
    props->enDamInc = 1.5f;
    enemyScaling.Add(std::move(props));
    enemyScaling.Commit();

    const char* questNames[] = {"q\\a.qst", "q\\b.qst", "q\\c.qst"};
    for (const char* name : questNames) {
        std::string path = name;
        path[1] = '/';
        ScratchDirectory::Write(path, "(title \"q\")\n");
        quests.Add(name);
    }
    quests.At(0)->active = quests.At(0)->taken = true;
    quests.At(1)->complete = quests.At(1)->glory = true;
    quests.At(2)->failed = true;
    const char* dialogNames[] = {"d\\a.dlg", "d\\b.dlg"};
    for (const char* name : dialogNames) {
        std::string path = name;
        path[1] = '/';
        ScratchDirectory::Write(path, "(title \"d\")\n");
        dialogs.Load(name, false);
    }
    dialogs.Find("d\\a.dlg")->active = dialogs.Find("d\\a.dlg")->read = true;
    dialogs.Find("d\\b.dlg")->deactivated = true;

    ASSERT_TRUE(game.SaveGame("save\\fixed.sav", "fixed", false));
    const std::string written = WithoutHeaderCopy(ScratchDirectory::Read("save/fixed.sav"));
    ASSERT_FALSE(written.empty());
    const std::string expected = ScratchDirectory::Read(ExpectedFile().string());
    ASSERT_FALSE(expected.empty()) << ExpectedFile();
    EXPECT_EQ(written, expected);
}

}  // namespace
