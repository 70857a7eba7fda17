// A save cut off at any moment never costs the slot its previous save. A child process saves and ends itself
// at a step of the writer (a counting probe in the writer: each write, sync and rename), or has its writes
// fail past a size (RLIMIT_FSIZE, SIGXFSZ ignored) or in a folder it may not write; afterwards the slot's ".sav" reads whole and is byte for
// byte the previous save or the new one, and nothing landed outside the save folder.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/GameFileWriter.h"
#include "gameflow/GameManager.h"
#include "gameflow/SavedGames.h"
#include "gameflow/WorldState.h"
#include "support/ChildWait.h"
#include "support/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;

// A slot's world text: its ".sav" without the copy of its header on the first line.
std::string SlotBytes(const fs::path& path) {
    const std::string bytes = ScratchDirectory::Read(path.string());
    if (bytes.rfind("(saveInfo ", 0) != 0) return bytes;
    const size_t end = bytes.find('\n');
    return end == std::string::npos ? bytes : bytes.substr(end + 1);
}

// The title the slot list shows for the slot, which must be that of the save whose text is in the ".sav".
std::string ShownTitle(const char* slot) {
    const SaveHeader header = ReadSaveHeader(std::string("save\\") + slot);
    return header.found ? header.info.title.value_or("?") : "";
}

// The game's state for save number n: its available locations say which save it is.
void SetGeneration(int n) {
    game.Travel().ClearAvailable();
    for (int i = 0; i <= n % 7; ++i) {
        const std::string name = "L" + std::to_string(n) + "_" + std::to_string(i);
        game.Travel().AddAvailable(name.c_str(), ("loc\\" + name + ".trn").c_str(), "bio");
    }
}

// The ".sav" text of save number n.
std::string SaveText(int n) {
    SetGeneration(n);
    WorldState world;
    return world.WriteText();
}

// Steps the writer has taken in this process; at stopAt it ends the process as a crash would.
int steps = 0;
int stopAt = 0;
void CountStep(const char*) {
    if (++steps == stopAt) ::_exit(9);
}

// Runs body in a child; its exit status (9: stopped at a step).
template <class Body>
int InChild(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    const int status = WaitOrKill(pid, std::chrono::seconds(20));
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class SaveCrashTest : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    void SetUp() override {
        ::setenv("XDG_DATA_HOME", fs::absolute("home").c_str(), 1);
        ASSERT_TRUE(game.Saves().SetSaveDir("save"));
    }
    void TearDown() override {
        game.Saves().SetSaveDir(nullptr);
        game.Travel().ClearAvailable();
        gameWriteProbe = nullptr;
    }

    // The slot reads whole in a fresh state and is one of the saves allowed; nothing is in the data home.
    static void ExpectWhole(const char* slot, const std::set<std::string>& allowed) {
        const std::string bytes = SlotBytes(fs::path("save") / slot);
        EXPECT_EQ(allowed.count(bytes), 1u) << bytes;
        WorldState read;
        EXPECT_TRUE(read.Read((std::string("save\\") + slot).c_str()));
        EXPECT_FALSE(fs::exists("home/veltrane/save"));
    }
};

TEST_F(SaveCrashTest, AChildStoppedAtEachWriteSyncAndRenameLeavesTheOldSaveOrTheNew) {
    SetGeneration(1);
    ASSERT_TRUE(game.SaveGame("save\\save_0000.sav", "one", false));
    const std::set<std::string> allowed = {SaveText(1), SaveText(2)};
    ASSERT_EQ(SlotBytes("save/save_0000.sav"), SaveText(1));
    int status = 9;
    int stop = 1;
    for (; status == 9 && stop < 100; ++stop) {
        SCOPED_TRACE(stop);
        status = InChild([stop] {
            SetGeneration(2);
            steps = 0;
            stopAt = stop;
            gameWriteProbe = CountStep;
            ::_exit(game.SaveGame("save\\save_0000.sav", "two", false) ? 0 : 1);
        });
        ExpectWhole("save_0000.sav", allowed);
        // The header shown is the ".sav"'s, whichever of the two saves that is.
        EXPECT_EQ(ShownTitle("save_0000.sav"), SlotBytes("save/save_0000.sav") == SaveText(1) ? "one" : "two");
        ASSERT_TRUE(status == 9 || status == 0) << status;
    }
    // Every step was cut once, and the save that ran through is the new one; the next save leaves no
    // temporaries of the interrupted ones behind.
    EXPECT_GT(stop, 5);
    EXPECT_EQ(SlotBytes("save/save_0000.sav"), SaveText(2));
    SetGeneration(3);
    ASSERT_TRUE(game.SaveGame("save\\save_0000.sav", "three", false));
    for (const fs::directory_entry& entry : fs::directory_iterator("save"))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

// The ".sav" is installed last: a save into a new slot stopped at any step leaves either no ".sav" or one whose
// header stands beside it with the new title, never a loadable save the slot list shows without its title.
TEST_F(SaveCrashTest, ANewSlotStoppedAtEachStepHasItsHeaderWheneverItHasItsSave) {
    int status = 9;
    int stop = 1;
    for (; status == 9 && stop < 100; ++stop) {
        SCOPED_TRACE(stop);
        fs::remove_all("save");
        fs::create_directory("save");
        status = InChild([stop] {
            SetGeneration(2);
            steps = 0;
            stopAt = stop;
            gameWriteProbe = CountStep;
            ::_exit(game.SaveGame("save\\new.sav", "new title", false) ? 0 : 1);
        });
        ASSERT_TRUE(status == 9 || status == 0) << status;
        if (!fs::exists("save/new.sav")) continue;
        GameInfo info;
        ASSERT_TRUE(info.Read("save\\new.inf"));
        EXPECT_EQ(info.title.value_or("?"), "new title");
        EXPECT_EQ(ShownTitle("new.sav"), "new title");
        EXPECT_EQ(SlotBytes("save/new.sav"), SaveText(2));
    }
    EXPECT_EQ(status, 0);
    EXPECT_GT(stop, 5);
}

TEST_F(SaveCrashTest, ASavingLoopStoppedAtRandomMomentsKeepsBothSlotsWhole) {
    std::mt19937 random(20261216);
    std::set<std::string> allowed;
    for (int n = 0; n < 64; ++n) allowed.insert(SaveText(n));
    SetGeneration(0);
    ASSERT_TRUE(game.SaveGame("save\\save_0001.sav", "slot", false));
    ASSERT_TRUE(game.SaveGame("save\\auto_save.sav", "zor.autoSave", true));
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const int stop = std::uniform_int_distribution<int>(1, 120)(random);
        const int first = 1 + round * 3 % 60;
        const int status = InChild([stop, first] {
            steps = 0;
            stopAt = stop;
            gameWriteProbe = CountStep;
            for (int n = first; n < first + 63; ++n) {
                SetGeneration(n % 64);
                game.SaveGame(n % 2 ? "save\\save_0001.sav" : "save\\auto_save.sav", "loop", n % 2 == 0);
            }
        });
        ASSERT_EQ(status, 9);
        ExpectWhole("save_0001.sav", allowed);
        ExpectWhole("auto_save.sav", allowed);
    }
}

TEST_F(SaveCrashTest, WritesFailingPastASizeOrInAReadOnlyFolderFailTheSaveAndKeepTheOldOne) {
    SetGeneration(4);
    ASSERT_TRUE(game.SaveGame("save\\save_0002.sav", "old", false));
    const std::string old = SlotBytes("save/save_0002.sav");
    const std::string header = ScratchDirectory::Read("save/save_0002.inf");
    for (const rlim_t limit : {rlim_t{0}, rlim_t{5}, rlim_t{12}, rlim_t{old.size() - 1}}) {
        SCOPED_TRACE(limit);
        const int status = InChild([limit] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit size{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &size);
            SetGeneration(5);  // a longer save than the old one
            ::_exit(game.SaveGame("save\\save_0002.sav", "new and longer", false) ? 0 : 1);
        });
        EXPECT_EQ(status, 1);
        EXPECT_EQ(SlotBytes("save/save_0002.sav"), old);
        EXPECT_EQ(ScratchDirectory::Read("save/save_0002.inf"), header);
        ExpectWhole("save_0002.sav", {old});
    }

    // A folder that may not be written (the child gives up the superuser's rights, which would pass over it).
    ASSERT_EQ(::chmod(scratch.Path().c_str(), 0755), 0);  // the unprivileged child reaches the folder
    ASSERT_EQ(::chmod("save", 0555), 0);
    const int status = InChild([] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        SetGeneration(5);
        ::_exit(game.SaveGame("save\\save_0002.sav", "new", false) ? 0 : 1);
    });
    ::chmod("save", 0755);
    if (status == 2) GTEST_SKIP() << "the child could not give up its rights";
    EXPECT_EQ(status, 1);
    ExpectWhole("save_0002.sav", {old});
}

}  // namespace
