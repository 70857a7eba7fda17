// The game configuration's balance keys read from "data\config\config.txt" (every key, then values that are
// no number or out of range: the settings keep what they had), the enemies' increases and the game
// locations, and the cheat words.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "actors/GameSettings.h"
#include "actors/Hero.h"
#include "actors/KillSpeak.h"
#include "foundation/AppState.h"
#include "foundation/Console.h"
#include "foundation/Local.h"
#include "gameflow/Cheats.h"
#include "gameflow/EnemyScaling.h"
#include "gameflow/GameManager.h"
#include "graphics/Lights.h"
#include "support/CapturedLog.h"
#include "support/ScratchDirectory.h"

namespace {

// Gives each test a scratch folder and a console of its own. The configuration is read into
// process-wide objects that outlive a test, so TearDown puts them back to their defaults.
class GameConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousConsole = console;
        console = &testConsole;
        console->Init(64, 4096);
    }
    void TearDown() override {
        gameSettings = GameSettings();
        killSpeak.Clear();
        game.ClearConfig();
        lightManager.Reset();
        cheatAiOff = cheatImmortal = cheatSuperItems = cheatSuperDamage = 0;
        // The pointer is put back before the fixture goes: testConsole is a member, and a global
        // still pointing at it would dangle after the test.
        testConsole.Free();
        console = previousConsole;
    }
    // Replaces the whole file, then reads only that one, without the light reset and the localised
    // file that LoadConfig brings in. Nothing is cleared first, so values from an earlier call
    // stay unless the new text sets them.
    static void ReadConfigText(const std::string& text) {
        ScratchDirectory::Write("data/config/config.txt", text);
        game.ReadConfig("data\\config\\config.txt");
    }

    ScratchDirectory scratch;
    Console testConsole;
    Console* previousConsole = nullptr;
};

TEST_F(GameConfigTest, EveryKeyIsRead) {
    // The difficulty is the scripts' to set: a "difficulty" line is no key of the file.
    gameSettings.difficulty = 1;
    ReadConfigText(
        "(expLevel1 2500) (qExp 1.5) (pointsOnNewLevel 4) (pointsOnLevel1 10 11 12 13) (maxResist 60)\n"
        "(killSpeak \"sfx\\kill_%d.wav\" 1 4 2 6 1.5) (difficulty 3) (village \"loc\\v.trn\")\n");
    EXPECT_FLOAT_EQ(gameSettings.expLevel1, 2500);
    EXPECT_FLOAT_EQ(gameSettings.qExp, 1.5f);
    EXPECT_EQ(gameSettings.pointsOnNewLevel, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(gameSettings.pointsOnLevel1[i], 10 + i) << i;
    EXPECT_FLOAT_EQ(gameSettings.maxResist, 60);
    EXPECT_EQ(gameSettings.difficulty, 1);
    gameSettings.difficulty = GameSettings{}.difficulty;
    EXPECT_EQ(killSpeak.format, "sfx\\kill_%d.wav");
    // The numbers after the format are two ranges and a ratio: 1 to 4, 2 to 6, then 1.5. The upper
    // ends are checked here.
    EXPECT_EQ(killSpeak.sampleMax, 4);
    EXPECT_EQ(killSpeak.delayMax, 6);
    EXPECT_FLOAT_EQ(killSpeak.ratio, 1.5f);
    EXPECT_EQ(game.Travel().Village(), "loc\\v.trn");
    // The next level follows the configured step and ratio: 2500, then 2500 x 1.5 more.
    EXPECT_EQ(ExperienceForLevel(1), 2500);
    // The second step is 2500 x 1.5 = 3750, and 2500 + 3750 = 6250.
    EXPECT_EQ(ExperienceForLevel(2), 6250);
}

TEST_F(GameConfigTest, BadValuesKeepTheDefaults) {
    const GameSettings defaults;
    // The texts mix numbers out of range, words, lists, missing values, overflow such as 1e40,
    // infinity and empty strings. The bare expLevel1 in the last one stands outside any
    // parentheses and must not count as a key.
    const struct {
        const char* text;
    } cases[] = {
        {"(expLevel1 0) (qExp 0.5) (pointsOnNewLevel -3) (maxResist 250) (difficulty 9)"},
        {"(expLevel1 abc) (qExp 1.2.3) (pointsOnNewLevel 5x) (maxResist nan) (difficulty)"},
        {"(expLevel1 (2000)) (qExp) (pointsOnLevel1 x y) (maxResist -1) (difficulty 0)"},
        {"(expLevel1 1e40) (qExp inf) (pointsOnLevel1 99999 -1 \"\") (killSpeak \"%s\" 1 2)"},
        {"(expLevel1 \"\") expLevel1 (qExp) (pointsOnNewLevel \"\")"},
    };
    for (const auto& c : cases) {
        // No clearing is needed between the rows, since each must leave the defaults as they are;
        // a value that slipped through would fail the later rows as well.
        ReadConfigText(c.text);
        EXPECT_FLOAT_EQ(gameSettings.expLevel1, defaults.expLevel1) << c.text;
        EXPECT_FLOAT_EQ(gameSettings.qExp, defaults.qExp) << c.text;
        EXPECT_EQ(gameSettings.pointsOnNewLevel, defaults.pointsOnNewLevel) << c.text;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(gameSettings.pointsOnLevel1[i], defaults.pointsOnLevel1[i]) << c.text;
        EXPECT_FLOAT_EQ(gameSettings.maxResist, defaults.maxResist) << c.text;
        EXPECT_EQ(gameSettings.difficulty, defaults.difficulty) << c.text;
        // A format followed by two numbers instead of five does not switch the kill speech on.
        EXPECT_FALSE(killSpeak.Enabled()) << c.text;
        // The levels stay reachable: a zero step or a ratio below 1 would put every hero at the top at once.
        EXPECT_EQ(LevelReachedBy(5000), 3) << c.text;
    }
    // The four values are judged one by one and by position: the bad second keeps its default, and
    // the third still lands in its own place.
    ReadConfigText("(pointsOnLevel1 20 x 22)");
    EXPECT_EQ(gameSettings.pointsOnLevel1[0], 20);
    EXPECT_EQ(gameSettings.pointsOnLevel1[1], defaults.pointsOnLevel1[1]) << "one bad value leaves its own";
    EXPECT_EQ(gameSettings.pointsOnLevel1[2], 22);
    EXPECT_EQ(gameSettings.pointsOnLevel1[3], defaults.pointsOnLevel1[3]) << "a missing one too";
}

TEST_F(GameConfigTest, TheEnemiesIncreasesTakeOneOrTwoValues) {
    // One value is the maximum, with the minimum set to 0; two are minimum and maximum. A later
    // line replaces both: after 0.2 and 0.5, a single 0.3 gives 0 and 0.3, not 0.2 and 0.3. A word
    // as the second value makes the whole line void, unlike a list.
    const struct {
        const char* text;
        float min, max, energy;
    } cases[] = {
        {"(enemyCharIncr 0.5) (energyDamIncr 0.75)", 0, 0.5f, 0.75f},
        {"(enemyCharIncr 0.2 0.5)", 0.2f, 0.5f, 0},
        // A second element that is a list counts as 0.
        {"(enemyCharIncr 0.2 (0.5))", 0.2f, 0, 0},
        {"(enemyCharIncr 0.2 0.5) (enemyCharIncr 0.3)", 0, 0.3f, 0},
        // No number in range: the line leaves what was set before it.
        {"(enemyCharIncr 0.2 0.5) (enemyCharIncr x) (enemyCharIncr 0.1 y) (enemyCharIncr -1)", 0.2f, 0.5f, 0},
        {"(enemyCharIncr 0.4) (enemyCharIncr 11) (enemyCharIncr) (energyDamIncr 0.5) (energyDamIncr nan)", 0, 0.4f,
         0.5f},
        {"(energyDamIncr -2) (energyDamIncr 1e9) (energyDamIncr \"\")", 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Refused lines keep what was set before them, so the increases of the previous row would
        // show up here without this.
        game.ClearConfig();
        ReadConfigText(c.text);
        EXPECT_FLOAT_EQ(enemyScaling.charIncrMin, c.min) << c.text;
        EXPECT_FLOAT_EQ(enemyScaling.charIncrMax, c.max) << c.text;
        EXPECT_FLOAT_EQ(enemyScaling.energyDamIncr, c.energy) << c.text;
    }
}

TEST_F(GameConfigTest, GameLocationsAreKeptOnceEachFromBothFiles) {
    ScratchDirectory::Write("data/config/config.txt", "(gameLocations forge_yard.trn Forge_Path.trn)\n");
    std::string local = localTable.MakePath("config.txt");
    // MakePath answers in the game's form with backslashes, which a POSIX file system takes as
    // ordinary characters of a name, so they become slashes before the file is written.
    std::replace(local.begin(), local.end(), '\\', '/');
    ScratchDirectory::Write(local, "(gameLocations FORGE_YARD.TRN mill.trn) (gameLocations forge_path.trn)\n");
    game.LoadConfig();
    // Five names in two files leave three entries. The main file is read first, so its
    // "forge_yard.trn" stays and the capitals in the localised file are only a repeat.
    const std::vector<std::string> expected = {"Forge_Path.trn", "forge_yard.trn", "mill.trn"};
    EXPECT_EQ(game.Progress().GameLocations(), expected) << "sorted, any case, the first spelling kept";
    // Only the part after the last backslash is compared, in any letter case, so the folder does
    // not matter but the extension does. A trailing backslash leaves no name to compare, and null
    // is no location.
    const struct {
        const char* file;
        bool game;
    } files[] = {
        {"data\\locations\\forge_yard.trn", true}, {"FORGE_PATH.TRN", true},    {"x\\mill.trn", true},
        {"data\\locations\\forge_yard", false},    {"forge_yard.trn\\", false}, {nullptr, false},
    };
    for (const auto& f : files) EXPECT_EQ(game.Progress().IsGameLocation(f.file), f.game) << (f.file ? f.file : "null");
}

TEST_F(GameConfigTest, MaxLightsSetsTheCapsWithAndWithoutDynamicLights) {
    // A single number sets both caps; two set the one with dynamic lights and the one without. In
    // the last row 12 comes down to 8 and -4 comes up to 0.
    const struct {
        const char* text;
        int withDynamic, withoutDynamic;
    } cases[] = {
        {"(maxLights 4)", 4, 4},
        {"(maxLights 6 2)", 6, 2},
        {"(maxLights 3 (2))", 3, 0},  // an element that is no number counts as 0
        {"(maxLights 5) (maxLights 7 1)", 7, 1},
        {"(maxLights 12 -4)", 8, 0},  // within what the device can do
    };
    for (const auto& c : cases) {
        lightManager.Reset();
        ReadConfigText(c.text);
        // MaxActive answers for the current state of the switch, so each cap can be read only
        // after switching to its side.
        lightManager.EnableDynamic(true);
        EXPECT_EQ(lightManager.MaxActive(), c.withDynamic) << c.text;
        lightManager.EnableDynamic(false);
        EXPECT_EQ(lightManager.MaxActive(), c.withoutDynamic) << c.text;
    }
}

// Each load of the configuration starts from what the device can do: caps a previous game's file set do not
// stay behind when the next file has no "maxLights", and a file that has one still sets them.
TEST_F(GameConfigTest, LoadingTheConfigurationResetsTheLightCapsFirst) {
    ScratchDirectory::Write("data/config/config.txt", "(difficulty 2)\n");
    // Stands for an earlier game's caps. Both differ from the full number, so a reset that missed
    // either side would show.
    lightManager.SetMaxLights(2, 1);
    game.LoadConfig();
    lightManager.EnableDynamic(true);
    EXPECT_EQ(lightManager.MaxActive(), LightManager::kMaxActive);
    lightManager.EnableDynamic(false);
    EXPECT_EQ(lightManager.MaxActive(), LightManager::kMaxActive);

    // Zero is a valid cap and not a missing value: it leaves no active light at all.
    ScratchDirectory::Write("data/config/config.txt", "(maxLights 0)\n");
    game.LoadConfig();
    lightManager.EnableDynamic(true);
    EXPECT_EQ(lightManager.MaxActive(), 0);
}

TEST_F(GameConfigTest, MoviesSoundsAndThemeTakeTheLocalForm) {
    // An empty name gives the bare folder, which the expected values put in front of the file
    // name.
    const std::string localDir = localTable.MakePath("");
    // "local" in any letter case, quoted or not, places the name after it in the localised folder.
    // Alone it is an ordinary file name, as the second row shows. A key without a value sets
    // nothing, and the last of several lines wins.
    const struct {
        const char* text;
        std::string introAvi, outroAvi;
    } cases[] = {
        {"(introAvi \"local\" \"intro.avi\") (outroAvi LOCAL outro.avi)", localDir + "intro.avi",
         localDir + "outro.avi"},
        {"(introAvi local) (outroAvi \"movies\\end.avi\")", "local", "movies\\end.avi"},
        {"(introAvi) (outroAvi a.avi) (outroAvi b.avi)", "", "b.avi"},
    };
    for (const auto& c : cases) {
        game.ClearConfig();
        ReadConfigText(c.text);
        EXPECT_EQ(game.Session().Media().introAvi, c.introAvi) << c.text;
        EXPECT_EQ(game.Session().Media().outroAvi, c.outroAvi) << c.text;
    }
    ReadConfigText("(introSound \"intro.wav\") (outroSound outro.wav) (mainTheme theme_1) (mainTheme theme_2)");
    EXPECT_EQ(game.Session().Media().introSound, "intro.wav");
    EXPECT_EQ(game.Session().Media().outroSound, "outro.wav");
    EXPECT_EQ(game.Session().Media().mainTheme, "theme_2");
}

TEST_F(GameConfigTest, TheSaveFolderIsMadeAndTheLocalisedFileMayMoveIt) {
    ScratchDirectory::Write("data/config/config.txt", "(village v)\n");
    std::string local = localTable.MakePath("config.txt");
    std::replace(local.begin(), local.end(), '\\', '/');
    ScratchDirectory::Write(local, "(saveDir \"games\\saved\")\n");
    game.LoadConfig();
    // The localised file is read second, so its folder replaces the default, which had already
    // been made by then.
    EXPECT_EQ(game.Saves().SaveDir(), "games\\saved");
    EXPECT_TRUE(std::filesystem::is_directory("save")) << "the default was made after the first file";
    EXPECT_TRUE(std::filesystem::is_directory("games/saved")) << "with its missing parents";

    // An unreadable file sets nothing, not even the default folder.
    game.ClearConfig();
    game.ReadConfig("data\\config\\missing.txt");
    EXPECT_EQ(game.Saves().SaveDir(), "");
}

TEST_F(GameConfigTest, ASaveFolderLeadingOutOrImpossibleIsRefusedAndTheDefaultStays) {
    std::filesystem::create_directory_symlink(std::filesystem::temp_directory_path(), "outside");
    const char* const leadingOut[] = {"../elsewhere", "/tmp/veltrane-saves", "save\\..\\..\\up", "outside\\saves"};
    for (const char* dir : leadingOut) {
        game.ClearConfig();
        CapturedLog log;
        ReadConfigText(std::string("(saveDir \"") + dir + "\")");
        // Nothing was set before, so the refusal falls back to the default folder.
        EXPECT_EQ(game.Saves().SaveDir(), "save") << dir;
        EXPECT_NE(log.written.find("Not writing"), std::string::npos) << dir;
        // Set before, a refused folder leaves it as it was.
        ReadConfigText("(saveDir mine)");
        ReadConfigText(std::string("(saveDir \"") + dir + "\")");
        EXPECT_EQ(game.Saves().SaveDir(), "mine") << dir;
    }
    // A folder that cannot be made anywhere (a name longer than the file system takes) is not taken either.
    game.ClearConfig();
    CapturedLog log;
    // 300 letters are more than the 255 bytes that common file systems allow for one name, so this
    // folder fails when it is made and not for where it leads.
    ReadConfigText("(saveDir \"" + std::string(300, 'n') + "\")");
    EXPECT_EQ(game.Saves().SaveDir(), "save");
    EXPECT_NE(log.written.find("cannot be made"), std::string::npos);
    // Refusing is not enough: a folder made before its path was judged would still be on the disk
    // here.
    EXPECT_FALSE(std::filesystem::exists("../elsewhere"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/veltrane-saves"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::temp_directory_path() / "saves"));
}

TEST_F(GameConfigTest, ASecondStartReadsTheFilesAfresh) {
    ScratchDirectory::Write(
        "data/config/config.txt",
        "(expLevel1 3000) (maxResist 50) (killSpeak \"k%d.wav\" 1 2 3 4 2) (saveDir s2)\n"
        "(gameLocations a.trn) (village v) (enemyCharIncr 0.1 0.3) (introAvi i.avi) (maxLights 3)\n");
    game.LoadConfig();
    // These are copies, taken before ClearConfig empties the originals; references would compare
    // the second load with itself.
    const std::string saveDir = game.Saves().SaveDir(), intro = game.Session().Media().introAvi;
    const auto locations = game.Progress().GameLocations();
    const float exp = gameSettings.expLevel1, resist = gameSettings.maxResist, incr = enemyScaling.charIncrMax;
    game.ClearConfig();
    // The state between the two loads is checked as well, or values merely left over from the
    // first would pass for freshly read ones.
    EXPECT_FLOAT_EQ(gameSettings.expLevel1, GameSettings().expLevel1);
    EXPECT_FALSE(killSpeak.Enabled());
    EXPECT_TRUE(game.Saves().SaveDir().empty());
    EXPECT_TRUE(game.Session().Media().introAvi.empty());
    game.LoadConfig();
    EXPECT_EQ(game.Saves().SaveDir(), saveDir);
    EXPECT_EQ(game.Session().Media().introAvi, intro);
    EXPECT_EQ(game.Progress().GameLocations(), locations);
    EXPECT_FLOAT_EQ(gameSettings.expLevel1, exp);
    EXPECT_FLOAT_EQ(gameSettings.maxResist, resist);
    EXPECT_FLOAT_EQ(enemyScaling.charIncrMax, incr);
    EXPECT_TRUE(killSpeak.Enabled());
    lightManager.EnableDynamic(true);
    EXPECT_EQ(lightManager.MaxActive(), 3);
}

TEST_F(GameConfigTest, CheatWordsSetAndClearTheSwitches) {
    // The rows run in order on one set of switches, so each expects what the earlier ones left:
    // "ai off" gives 1 0 0 0, "IMMORTAL" then 1 1 0 0. An empty word changes nothing. Moving or
    // adding a row changes what the rows after it must expect.
    const struct {
        const char* word;
        uint8_t aiOff, immortal, superItems, superDamage;
    } cases[] = {
        {"ai off", 1, 0, 0, 0},       {"IMMORTAL", 1, 1, 0, 0},      {"Super Items", 1, 1, 1, 0},
        {"super damage", 1, 1, 1, 1}, {"super  damage", 1, 1, 1, 1}, {"", 1, 1, 1, 1},
        {"normal items", 1, 1, 0, 1}, {"mortal", 1, 0, 0, 1},        {"ai on", 0, 0, 0, 1},
        {"off", 0, 0, 0, 0},          {"immortal", 0, 1, 0, 0},      {"normal damage", 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        ApplyCheat(c.word);
        EXPECT_EQ(cheatAiOff, c.aiOff) << c.word;
        EXPECT_EQ(cheatImmortal, c.immortal) << c.word;
        EXPECT_EQ(cheatSuperItems, c.superItems) << c.word;
        EXPECT_EQ(cheatSuperDamage, c.superDamage) << c.word;
    }
    ApplyCheat(nullptr);
    ApplyCheat("resurrect");  // no location: nothing
    // The last rows left this switch on, and neither null nor "resurrect" may touch it.
    EXPECT_EQ(cheatImmortal, 1);
}

}  // namespace
