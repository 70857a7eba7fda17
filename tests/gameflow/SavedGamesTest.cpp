// Saved games and users over generated locations: the header's bytes, the user folders and their name files,
// the numbered slots, a save refused while the hero is dead, and a load that rebuilds the loaded locations
// from the save (the current one entered with its state, the unlisted ones dropped).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "actors/Actor.h"
#include "actors/ActorState.h"
#include "actors/Actors.h"
#include "audio/SoundSystem.h"
#include "foundation/InputFrame.h"
#include "gameflow/Dialogs.h"
#include "gameflow/Quests.h"
#include "gameflow/SavedGames.h"
#include "gameflow/WorldState.h"
#include "gui/GuiManager.h"
#include "gui_game/GuiGameKinds.h"
#include "gui_game/GuiQuestLists.h"
#include "items/Items.h"
#include "objects/ToDestroy.h"
#include "support/CapturedLog.h"
#include "support/TravelFixture.h"

namespace {

using namespace travel;
namespace fs = std::filesystem;

std::string FileBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class SavedGamesTest : public ::testing::Test, protected TravelWorld {
protected:
    ScratchDirectory scratch;

    void SetUp() override {
        SetUpWorld();
        ASSERT_TRUE(game.Saves().SetSaveDir("save"));
        // As the program registers them at start-up: the hero's class, the game's GUI kinds and the records of
        // saved objects.
        RegisterActorClasses();
        RegisterGuiGameKinds();
        RegisterObjectRecords();
        RegisterActorRecords();
        ScratchDirectory::Write("data/h.hero", "(model \"m\\\\post.mdl\") (hp 50)\n");
    }
    // A hero of the class file "data\h.hero" in the current location, traced by its camera.
    static Object3D* PlayedHero(Vector3 at) {
        auto* hero = static_cast<Object3D*>(game.Current()->Objects()->CreateObject("data\\h.hero", nullptr, true));
        hero->Place(at.x, at.y, at.z);
        game.Current()->Camera().tracedId = hero->id.Value();
        return hero;
    }
    void TearDown() override {
        game.ClearConfig();  // the save folder and the active user
        TearDownWorld();
    }
};

// The copy of its header a ".sav" begins with reads back whole; a line that is not one gives none.
TEST(SaveInfoLine, TheCopyOfTheHeaderReadsBackAndABrokenOneIsNone) {
    GameInfo info;
    info.time = 0xFFFFFFF0u;
    info.stamp = -5;
    info.SetTitle("The \"old\" forge (day 2)", true);
    const std::optional<GameInfo> read = ParseSaveInfo(SaveInfoLine(info) + "(trn a\n)\n");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->time, info.time);
    EXPECT_EQ(read->stamp, info.stamp);
    EXPECT_EQ(read->flags, info.flags);
    EXPECT_EQ(read->title.value_or("?"), *info.title);
    info.title.reset();
    ASSERT_TRUE(ParseSaveInfo(SaveInfoLine(info)));
    EXPECT_FALSE(ParseSaveInfo(SaveInfoLine(info))->title);
    for (const char* broken : {"", "(trn a\n)\n", "(saveInfo 1 2 3", "(saveInfo 1 2)\n", "(saveInfo 1 x 3)\n",
                               "(saveInfo 1 2 99999999999)\n", "(saveInfo 1 2 3 \"open)\n"})
        EXPECT_FALSE(ParseSaveInfo(broken)) << broken;
}

// The slot list's header: the ".inf" when its ".sav" carries the same stamp or none (an older save); the
// ".sav"'s own copy, without the picture, when the ".inf" is another save's or missing.
TEST(SaveInfoLine, TheHeaderShownIsTheSavesOwn) {
    ScratchDirectory scratch;
    GameInfo mine, other;
    mine.time = 1000;
    mine.stamp = 7;
    mine.SetTitle("mine", false);
    other.time = 2000;
    other.stamp = 8;
    other.SetTitle("cut off", false);
    struct Case {
        const char* what;
        std::optional<GameInfo> header;
        bool copy;
        bool found;
        const char* title;
        bool picture;
    } cases[] = {
        {"the same stamp", mine, true, true, "mine", true},
        {"another save's header", other, true, true, "mine", false},
        {"no header", std::nullopt, true, true, "mine", false},
        {"an older save: no copy", other, false, true, "cut off", true},
        {"neither", std::nullopt, false, false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("save");
        ScratchDirectory::Write("save/s.sav", (c.copy ? SaveInfoLine(mine) : "") + "(loaded\n (+ a.trn)\n)\n");
        if (c.header) ScratchDirectory::Write("save/s.inf", c.header->Bytes());
        const SaveHeader shown = ReadSaveHeader("save\\s.sav");
        EXPECT_EQ(shown.found, c.found);
        if (c.found) {
            EXPECT_EQ(shown.info.title.value_or("?"), c.title);
        }
        EXPECT_EQ(shown.pictureIsItsOwn, c.picture);
    }
}

TEST(GameInfoBytes, TheHeaderIsThreeWordsAndTheTitleWithItsZero) {
    GameInfo info;
    info.time = 0x01020304;
    EXPECT_EQ(info.Bytes(), std::string("\x04\x03\x02\x01\0\0\0\0\0\0\0\0", 12));
    info.SetTitle("", true);
    EXPECT_EQ(info.Bytes(), std::string("\x04\x03\x02\x01\x01\0\0\0\0\0\0\0\0", 13));
    info.SetTitle("Day 3", false);
    GameInfo read;
    ASSERT_TRUE(read.Parse(info.Bytes()));
    EXPECT_EQ(read.time, 0x01020304u);
    EXPECT_EQ(read.flags, 0);
    EXPECT_EQ(read.title.value_or("?"), "Day 3");
    // A time past 2038 reads back unsigned; a long title is cut at 255 bytes; fewer than 12 bytes is no header.
    ASSERT_TRUE(read.Parse(std::string("\xFF\xFF\xFF\xFF\0\0\0\0\0\0\0\0", 12) + std::string(300, 'x')));
    EXPECT_EQ(read.time, 0xFFFFFFFFu);
    EXPECT_EQ(read.title->size(), 255u);
    EXPECT_FALSE(read.Parse(std::string(11, '\0')));
}

TEST(UserNameFile, TheNameIsTheFirstLineOfTheFirst255Bytes) {
    EXPECT_EQ(ParseUserName("Ann %s %n\nsecond\n").value_or("?"), "Ann %s %n");
    EXPECT_EQ(ParseUserName("Bob\r\n").value_or("?"), "Bob");
    EXPECT_EQ(ParseUserName(std::string(300, 'n'))->size(), 255u);
    EXPECT_FALSE(ParseUserName("").has_value());
}

TEST_F(SavedGamesTest, UsersAreNumberedFoldersWithTheirNamesAndTheActiveOneCanBeLeftOut) {
    const std::optional<std::string> first = game.Saves().CreateUser("Ann %d%%", false);
    const std::optional<std::string> second = game.Saves().CreateUser("Bob", true);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, "save\\user_0");
    EXPECT_EQ(*second, "save\\user_1");
    EXPECT_EQ(FileBytes("save/user_0/name"), "Ann %d%%");
    EXPECT_EQ(game.Saves().UserName(), "Bob");
    EXPECT_EQ(game.Saves().GetSaveDir(true), "save\\user_1\\");
    EXPECT_EQ(game.Saves().GetSaveDir(false), "save\\");
    fs::create_directory("save/stray");  // a folder without a name file is no user
    // A name that would read back as nothing makes no user folder: it could never be chosen or listed.
    for (const char* blank : {"", "  \t", "\nBob"}) {
        EXPECT_FALSE(game.Saves().CreateUser(blank, true).has_value()) << blank;
        EXPECT_FALSE(fs::exists("save/user_2")) << blank;
        EXPECT_EQ(game.Saves().UserName(), "Bob");
    }

    std::vector<SaveFolders::UserEntry> others = game.Saves().ListUsers(true);
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others[0].name, "Ann %d%%");
    EXPECT_EQ(others[0].dir, "save\\user_0");
    EXPECT_EQ(game.Saves().ListUsers(false).size(), 2u);
    EXPECT_EQ(game.Saves().UserByDir("save\\user_0", true).value_or("?"), "Ann %d%%");
    EXPECT_EQ(game.Saves().UserDir(), "save\\user_0");
    EXPECT_FALSE(game.Saves().UserByDir("save\\stray", false).has_value());
    EXPECT_FALSE(game.Saves().UserByDir("save\\none", false).has_value());
}

TEST_F(SavedGamesTest, SlotsTakeTheFirstFreeNumberAndTheSaveIsItsThreeFiles) {
    ASSERT_EQ(game.Saves().NextSaveName().value_or("?"), "save\\save_0000.sav");
    ASSERT_TRUE(game.SaveGame("save\\save_0000.sav", "First", false));
    EXPECT_EQ(game.Saves().NextSaveName().value_or("?"), "save\\save_0001.sav");
    ASSERT_TRUE(game.SaveGame("save\\save_0001.sav", "zor.autoSave", true));
    GameInfo info;
    ASSERT_TRUE(info.Read("save\\save_0001.inf"));
    EXPECT_EQ(info.flags, 1);
    EXPECT_EQ(info.title.value_or("?"), "zor.autoSave");
    fs::remove("save/save_0000.sav");
    EXPECT_EQ(game.Saves().NextSaveName().value_or("?"), "save\\save_0000.sav");
    // Nothing is left beside the files but the files.
    for (const fs::directory_entry& entry : fs::directory_iterator("save"))
        EXPECT_EQ(entry.path().extension() == ".tmp", false) << entry.path();
}

TEST_F(SavedGamesTest, ASaveIsRefusedWhileTheHeroIsDead) {
    game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
    auto* hero = new ToDestroy;
    Hero({0, 0, 0}, hero);
    hero->state |= ToDestroy::kStateDead;
    CapturedLog log;
    EXPECT_FALSE(game.SaveGame("save\\dead.sav", "x", false));
    EXPECT_FALSE(fs::exists("save/dead.sav"));
    EXPECT_NE(log.written.find("hero is dead"), std::string::npos);
}

TEST_F(SavedGamesTest, ALoadEntersTheSavedLocationWithItsStateAndDropsTheUnlistedOnes) {
    // The program registers the record classes at start-up; without them a 3D object's record reads as a bare
    // one and nothing of the object comes back.
    RegisterObjectRecords();
    ScratchDirectory::Write("data/marker.object3d", "");
    Location* a = game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
    PlayedHero({15, 0, 0});
    auto* marker = static_cast<Object3D*>(a->Objects()->CreateObject("data\\marker.object3d", nullptr, true));
    ASSERT_NE(marker, nullptr);
    marker->Place(30, 0, 40);
    ASSERT_TRUE(game.SaveGame("save\\a.sav", "at a", false));

    // The save's location is gone, another is loaded: the load brings a back and drops c.
    game.FreeLocations();
    game.LoadLocation("loc\\c.trn", 0, 0, nullptr, false);
    ASSERT_TRUE(game.LoadGame("save\\a.sav"));
    EXPECT_EQ(game.FindLoaded("loc\\c.trn"), nullptr);
    ASSERT_NE(game.Current(), nullptr);
    EXPECT_EQ(game.Current(), game.FindLoaded("loc\\a.trn"));
    // Both objects are back, made from their records, and the camera traces the hero's new self.
    GoList* objects = game.Current()->Objects();
    ASSERT_EQ(objects->Count3D(), 2);
    const GameObject* traced = objects->Get(GameObjectId(game.Current()->Camera().tracedId));
    ASSERT_NE(traced, nullptr);
    // The hero stands on the loaded ground where it was saved.
    EXPECT_EQ(traced, game.GetHero());
    const auto* hero = dynamic_cast<const Object3D*>(traced);
    ASSERT_NE(hero, nullptr);
    EXPECT_NEAR(hero->GetPosition().x, 15, 0.01);
    // On a square's edge the drop takes it just inside the square.
    EXPECT_NEAR(hero->GetPosition().z, 0, 0.15);

    // The newest save of the folder; with none, nothing changes.
    ASSERT_TRUE(game.SaveGame("save\\b.sav", "later", false));
    fs::last_write_time("save/a.sav", fs::file_time_type::clock::now() - std::chrono::hours(1));
    game.FreeLocations();
    EXPECT_TRUE(game.LoadNewestGame());
    EXPECT_EQ(game.World().LastFile(), "save\\b.sav");
    // A damaged newest save gives way to the one before it.
    const std::string newest = FileBytes("save/b.sav");
    ScratchDirectory::Write("save/b.sav", newest.substr(0, newest.size() / 2));
    game.FreeLocations();
    std::string loaded;
    EXPECT_TRUE(game.LoadNewestGame(&loaded));
    EXPECT_EQ(game.World().LastFile(), "save\\a.sav");
    EXPECT_EQ(loaded, "save\\a.sav") << "the file loaded, not the newest";
    ASSERT_NE(game.Current(), nullptr);
    // The save just loaded, deleted: the copy the game keeps of it is no save to load.
    fs::remove("save/a.sav");
    EXPECT_FALSE(game.LoadGame("save\\a.sav"));
    game.Saves().SetSaveDir("empty");
    EXPECT_FALSE(game.LoadNewestGame());
}

// What a refused load must leave as it was: the current location, the hero (the same object where it stood),
// the quests' marks and the world state the next save starts from.
std::string RunningGame() {
    std::string digest = game.Current() ? game.LoadedPath(game.Current()) : "(none)";
    if (const auto* hero = dynamic_cast<const Object3D*>(game.GetHero()))
        digest += " hero " + std::to_string(hero->id.Value()) + " at " + std::to_string(hero->GetPosition().x) + "," +
                  std::to_string(hero->GetPosition().z);
    for (int i = 0; i < quests.Count(); ++i)
        digest += " quest " + std::to_string(quests.At(i)->taken) + std::to_string(quests.At(i)->complete);
    return digest + "\n" + game.World().WriteText();
}

TEST_F(SavedGamesTest, ASaveCutShortOrMangledIsRefusedWholeAndTheRunningGameGoesOn) {
    ScratchDirectory::Write("q/a.qst", "(from \"smith\") (active 1)\n");
    quests.Add("q\\a.qst");
    game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
    Object3D* hero = PlayedHero({15, 0, 0});
    ASSERT_TRUE(game.SaveGame("save\\whole.sav", "whole", false));
    const std::string whole = FileBytes("save/whole.sav");
    ASSERT_NE(whole.find("(loaded"), std::string::npos);
    // The game goes on from the save.
    hero->Place(35, 0, 45);
    quests.At(0)->SetTaken(true, false);
    const std::string running = RunningGame();

    struct Case {
        std::string text;
        std::string why;
    };
    std::vector<Case> cases;
    for (int tenth = 0; tenth < 10; ++tenth)
        cases.push_back({whole.substr(0, whole.size() * tenth / 10), "cut at " + std::to_string(tenth) + "/10"});
    std::string noise;
    uint32_t seed = 2024;
    for (int i = 0; i < 600; ++i) noise += static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    cases.push_back({noise, "random bytes"});
    std::string unclosed = whole;
    const size_t record = unclosed.find("(obj");
    ASSERT_NE(record, std::string::npos);
    unclosed.erase(unclosed.find(")\n)", record), 1);
    cases.push_back({unclosed, "a record missing its bracket"});
    const size_t loaded = whole.find("(loaded");
    cases.push_back({whole.substr(0, loaded) + whole.substr(whole.find(")\n)\n", loaded) + 4), "no loaded location"});
    // Cut where one top-level list ends and the next would begin: the quests' list after the loaded ones is gone.
    const size_t afterLoaded = whole.find(")\n)\n", loaded) + 4;
    ASSERT_EQ(whole.compare(afterLoaded, 7, "(quests"), 0) << whole.substr(afterLoaded);
    cases.push_back({whole.substr(0, afterLoaded), "cut between its lists after the loaded ones"});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ScratchDirectory::Write("save/bad.sav", c.text);
        CapturedLog log;
        EXPECT_FALSE(game.LoadGame("save\\bad.sav"));
        EXPECT_NE(log.written.find("\"save\\bad.sav\""), std::string::npos) << log.written;
        EXPECT_EQ(RunningGame(), running);
    }
    // The next save is the running game's, and it loads.
    ASSERT_TRUE(game.SaveGame("save\\after.sav", "after", false));
    game.World().SetLastFile(nullptr);
    ASSERT_TRUE(game.LoadGame("save\\after.sav"));
    ASSERT_NE(dynamic_cast<const Actor*>(game.GetHero()), nullptr);
    EXPECT_NEAR(dynamic_cast<const Object3D*>(game.GetHero())->GetPosition().x, 35, 0.1);
    EXPECT_TRUE(quests.At(0)->taken);
    quests.Clear();
}

// A file the save names that is not there would stop the program halfway through the load: the save is
// refused before the running game is touched.
TEST_F(SavedGamesTest, ASaveNamingAFileThatIsNotThereIsRefusedAndTheRunningGameGoesOn) {
    RegisterItemClasses();
    game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
    PlayedHero({15, 0, 15});
    ASSERT_TRUE(game.SaveGame("save\\whole.sav", "whole", false));
    const std::string whole = FileBytes("save/whole.sav");
    const std::string heroFile = "(file data\\h.hero)\n";
    ASSERT_NE(whole.find(heroFile), std::string::npos) << whole;
    const std::string running = RunningGame();

    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = whole;
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    struct Case {
        std::string text;
        const char* missing;
    };
    for (const Case& c : {Case{replaced("loc\\a.trn", "loc\\gone.trn"), "loc\\gone.trn"},
                          Case{replaced("data\\h.hero", "data\\gone.hero"), "data\\gone.hero"},
                          // A file that is there but no location: the hero's class file.
                          Case{replaced("loc\\a.trn", "data\\h.hero"), "is not a location"},
                          Case{replaced(heroFile, heroFile + "  (invItems (obj MONEY (file data\\gone.item)))\n"),
                               "data\\gone.item"}}) {
        SCOPED_TRACE(c.missing);
        ScratchDirectory::Write("save/bad.sav", c.text);
        CapturedLog log;
        EXPECT_FALSE(game.LoadGame("save\\bad.sav"));
        EXPECT_NE(log.written.find("\"save\\bad.sav\""), std::string::npos) << log.written;
        EXPECT_NE(log.written.find(c.missing), std::string::npos) << log.written;
        EXPECT_EQ(RunningGame(), running);
    }
}

// A save whose location keeps no hero is no game to go on with; an object whose file makes no object is left
// out of a load that goes on, and the log says so.
TEST_F(SavedGamesTest, ASaveWithoutItsHeroIsRefusedAndObjectsOfNoClassAreLeftOutAloud) {
    ScratchDirectory::Write("data/marker.object3d", "");
    Location* a = game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
    PlayedHero({15, 0, 15});
    auto* marker = static_cast<Object3D*>(a->Objects()->CreateObject("data\\marker.object3d", nullptr, true));
    marker->Place(30, 0, 40);
    ASSERT_TRUE(game.SaveGame("save\\whole.sav", "whole", false));
    const std::string whole = FileBytes("save/whole.sav");
    const std::string traced = "(traceObj 1)";
    ASSERT_NE(whole.find(traced), std::string::npos) << whole;
    ASSERT_NE(whole.find("(id 2)\n   (file data\\marker.object3d)"), std::string::npos) << whole;
    const std::string running = RunningGame();
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = whole;
        return text.replace(text.find(from), from.size(), to);
    };
    for (const auto& [text, why] : {std::pair{replaced(traced, ""), "no traced object"},
                                    std::pair{replaced(traced, "(traceObj 2)"), "a traced object that is no actor"},
                                    std::pair{replaced(traced, "(traceObj 9)"), "a traced object that is not saved"},
                                    std::pair{replaced("(file data\\h.hero)", ""), "a hero's record naming no file"},
                                    std::pair{replaced("(file data\\h.hero)", "(file data\\marker.object3d)"),
                                              "a hero's record naming a class of no actor"}}) {
        SCOPED_TRACE(why);
        ScratchDirectory::Write("save/bad.sav", text);
        CapturedLog log;
        EXPECT_FALSE(game.LoadGame("save\\bad.sav"));
        EXPECT_NE(log.written.find("keeps no hero"), std::string::npos) << log.written;
        EXPECT_EQ(RunningGame(), running);
    }
    for (const char* file : {"/dev/zero", "loc\\a.trn", "data"}) {
        SCOPED_TRACE(file);
        ScratchDirectory::Write("save/odd.sav",
                                replaced("(file data\\marker.object3d)", std::string("(file ") + file + ")"));
        game.World().SetLastFile(nullptr);
        CapturedLog log;
        ASSERT_TRUE(game.LoadGame("save\\odd.sav"));
        EXPECT_NE(log.written.find(std::string("left out: \"") + file + "\""), std::string::npos) << log.written;
        EXPECT_EQ(game.Current()->Objects()->Count3D(), 1);
        EXPECT_NE(game.GetHero(), nullptr);
    }
}

TEST_F(SavedGamesTest, ASaveFolderTheGameFolderCannotTakeIsSettledInTheDataHomeAndUsedThere) {
    const char* previous = std::getenv("XDG_DATA_HOME");
    const std::string previousHome = previous ? previous : "";
    ::setenv("XDG_DATA_HOME", fs::absolute("home").c_str(), 1);
    ScratchDirectory::Write("saves", "a file stands where the folder would");
    CapturedLog log;
    ASSERT_TRUE(game.Saves().SetSaveDir("saves"));
    EXPECT_EQ(game.Saves().SaveDir(), fs::absolute("home").string() + "/veltrane/saves");
    EXPECT_NE(log.written.find("they go to"), std::string::npos) << log.written;
    const std::string dir = game.Saves().GetSaveDir(true);
    game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
    PlayedHero({15, 0, 15});
    ASSERT_TRUE(game.SaveGame((dir + "save_0000.sav").c_str(), "at home", false));
    EXPECT_TRUE(fs::exists("home/veltrane/saves/save_0000.sav"));
    EXPECT_TRUE(fs::exists("home/veltrane/saves/save_0000.inf"));
    EXPECT_EQ(game.Saves().NextSaveName().value_or("?"), dir + "save_0001.sav");
    game.World().SetLastFile(nullptr);
    EXPECT_TRUE(game.LoadGame((dir + "save_0000.sav").c_str()));
    // A save named in the game folder is written there or not at all.
    EXPECT_FALSE(game.SaveGame("saves\\other.sav", "x", false));
    EXPECT_FALSE(fs::exists("home/veltrane/saves/other.sav"));
    if (previousHome.empty())
        ::unsetenv("XDG_DATA_HOME");
    else
        ::setenv("XDG_DATA_HOME", previousHome.c_str(), 1);
}

TEST_F(SavedGamesTest, AFolderThatCannotBeWrittenKeepsTheOldSaveAndNothingGoesElsewhere) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    ASSERT_TRUE(game.SaveGame("save\\s.sav", "old", false));
    const std::string old = FileBytes("save/s.sav");
    game.Travel().AddAvailable("Mine", "loc\\m.trn", "");
    ::chmod("save", 0555);
    CapturedLog log;
    EXPECT_FALSE(game.SaveGame("save\\s.sav", "new", false));
    ::chmod("save", 0755);
    EXPECT_EQ(FileBytes("save/s.sav"), old);
    EXPECT_NE(log.written.find("could not be saved"), std::string::npos) << log.written;
    const char* home = std::getenv("XDG_DATA_HOME");
    if (home) {
        EXPECT_FALSE(fs::exists(fs::path(home) / "veltrane" / "save" / "s.sav"));
    }
}

// A load leaves no positional sound set heard that the location it enters did not bring: a load detaches
// the one playing; a load that fails keeps it.
TEST_F(SavedGamesTest, ALoadDetachesTheSoundSetHeardBefore) {
    game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
    PlayedHero({15, 0, 15});
    ASSERT_TRUE(game.SaveGame("save\\here.sav", "in a", false));
    game.World().SetLastFile(nullptr);
    SoundSet playing;
    soundSystem.currentSet = &playing;
    EXPECT_FALSE(game.LoadGame("save\\missing.sav"));
    EXPECT_EQ(soundSystem.currentSet, &playing);
    EXPECT_TRUE(game.LoadGame("save\\here.sav"));
    EXPECT_NE(soundSystem.currentSet, &playing);
    soundSystem.currentSet = nullptr;
}

TEST_F(SavedGamesTest, ALoadAndANewGameEmptyTheTaskWindowsListsBeforeTheirQuestsAndSpeakersReturn) {
    ScratchDirectory::Write("data/gui/tasks.gui",
                            "(name tasks) (screenSize 64 64) (size 64 64)\n"
                            "(field TASK_LIST (name tasks) (pos 0 30) (size 64 30) (memoTmp (size 60 10)))\n"
                            "(field DIALOG_FROM_LIST (name dialogs) (pos 0 64) (size 64 30) (memoTmp (size 60 10)))\n");
    GuiWindow* window = gui.CreateWindow("data\\gui\\tasks.gui", nullptr, false);
    ASSERT_NE(window, nullptr);
    auto* tasks = dynamic_cast<GuiTaskList*>(window->FindObject("tasks", kGuiKindTaskList));
    auto* heard = dynamic_cast<GuiDialogFromList*>(window->FindObject("dialogs", kGuiKindDialogFromList));
    ASSERT_TRUE(tasks && heard);
    ScratchDirectory::Write("q/a.qst", "(from \"smith\") (active 1)\n");
    ScratchDirectory::Write("q/b.qst", "(from \"miller\") (active 1)\n");
    ScratchDirectory::Write("d/a.dlg", "(from \"smith\") (active 1)\n");
    quests.Add("q\\a.qst");
    quests.Add("q\\b.qst");
    dialogs.Load("d\\a.dlg", false);
    quests.At(0)->SetTaken(true, false);
    dialogs.At(0)->SetRead(true);
    ASSERT_EQ(tasks->Count(), 1);
    ASSERT_EQ(heard->Count(), 1);
    game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
    PlayedHero({15, 0, 15});
    ASSERT_TRUE(game.SaveGame("save\\tasks.sav", "tasks", false));

    // Lines the saved game does not have: they go at the load, the saved ones come back once.
    quests.At(1)->SetTaken(true, false);
    heard->AddSpeakerOnce("stranger");
    ASSERT_TRUE(game.LoadGame("save\\tasks.sav"));
    ASSERT_EQ(tasks->Count(), 1);
    EXPECT_EQ(tasks->FindQuest(quests.At(0)), tasks->Entry(0));
    ASSERT_EQ(heard->Count(), 1);
    EXPECT_NE(heard->FindSpeaker("smith"), nullptr);

    // A new game: both lists empty, the quests and dialogs as their files have them.
    game.StartGame(InputFrame::Devices(), "loc\\a.trn");
    EXPECT_EQ(tasks->Count(), 0);
    EXPECT_EQ(heard->Count(), 0);
    quests.Clear();
    dialogs.Clear();
    gui.Clear();
}

}  // namespace
