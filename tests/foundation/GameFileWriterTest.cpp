#include "foundation/GameFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/DataStream.h"
#include "support/CapturedLog.h"
#include "support/ScratchDirectory.h"
#include "support/TestMounts.h"

namespace {

namespace fs = std::filesystem;

// A game folder (the scratch directory) with a data home of its own inside it, and a folder beside the game
// folder where nothing may ever be written.
class GameFileWriterTest : public testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_DATA_HOME");
        previousHome = old ? old : "";
        outside = scratch.Path().string() + "-outside";
        fs::create_directories(outside);
        ::setenv("XDG_DATA_HOME", fs::absolute("home").c_str(), 1);
        dataHome = fs::absolute("home/veltrane");
    }
    void TearDown() override {
        ::setenv("XDG_DATA_HOME", previousHome.c_str(), 1);
        std::error_code ignored;
        fs::remove_all(outside, ignored);
    }
    static std::string Read(const fs::path& file) { return ScratchDirectory::Read(file.string()); }

    static GameWrite Replace(const char* path, const std::string& text, std::string* written = nullptr) {
        return ReplaceGameFile(
            path,
            [&text](DataStream* stream) {
                stream->Write(text.data(), static_cast<int>(text.size()));
                return true;
            },
            written);
    }

    ScratchDirectory scratch;
    std::string previousHome;
    fs::path outside;
    fs::path dataHome;
    CapturedLog log;
};

TEST_F(GameFileWriterTest, WritesInsideTheGameFolderThroughItsOwnFolderLinks) {
    std::string written;
    ASSERT_EQ(Replace("Shots\\First.tga", "one", &written), GameWrite::kWritten);
    EXPECT_EQ(ScratchDirectory::Read("Shots/First.tga"), "one");
    EXPECT_EQ(written, "Shots/First.tga");
    // Replaced whole, found in any letter case, nothing left beside it.
    ASSERT_EQ(Replace("shots\\first.tga", "two"), GameWrite::kWritten);
    EXPECT_EQ(ScratchDirectory::Read("Shots/First.tga"), "two");
    EXPECT_FALSE(fs::exists("Shots/First.tga.tmp"));

    // A folder link that stays in the game folder is the modder's own business.
    fs::create_directory_symlink("Shots", "alias");
    ASSERT_EQ(Replace("alias/second.tga", "three"), GameWrite::kWritten);
    EXPECT_EQ(ScratchDirectory::Read("Shots/second.tga"), "three");

    // A write that fails leaves the old file whole.
    auto failing = [](DataStream* stream) {
        stream->Write("partial", 7);
        return false;
    };
    EXPECT_EQ(ReplaceGameFile("Shots/First.tga", failing), GameWrite::kFailed);
    EXPECT_EQ(ScratchDirectory::Read("Shots/First.tga"), "two");
    EXPECT_EQ(log.written, "");
}

// Whatever the path or the links in the game folder, nothing outside changes and the refusal names the path.
TEST_F(GameFileWriterTest, RefusesEveryPathThatLeadsOut) {
    ScratchDirectory::Write((outside / "target.txt").string(), "keep");
    fs::create_symlink(outside / "target.txt", "file-link.log");
    fs::create_symlink(outside / "new.txt", "dangling.log");
    fs::create_directory_symlink(outside, "folder-link");
    fs::create_directories("data");
    fs::create_directory_symlink(outside / "gone", "data/dangling-folder");
    const struct {
        const char* path;
        const char* logged;
    } cases[] = {
        {"file-link.log", "\"file-link.log\": it is a symbolic link"},
        {"dangling.log", "\"dangling.log\": it is a symbolic link"},
        {"folder-link/target.txt", "\"folder-link/target.txt\": a folder link leads out"},
        {"folder-link/new.txt", "\"folder-link/new.txt\": a folder link leads out"},
        {"data/dangling-folder/new.txt", "\"data/dangling-folder/new.txt\": a folder of the path is a symbolic link"},
        {"..\\target.txt", "\"../target.txt\": the path leads out of the game folder"},
        {"data/../../new.txt", "the path leads out of the game folder"},
    };
    const std::string absolute = (outside / "target.txt").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        log.written.clear();
        EXPECT_EQ(Replace(c.path, "changed"), GameWrite::kRefused);
        EXPECT_EQ(AppendGameFile(c.path), -1);
        EXPECT_NE(log.written.find(c.logged), std::string::npos) << log.written;
    }
    EXPECT_EQ(Replace(absolute.c_str(), "changed"), GameWrite::kRefused);
    EXPECT_NE(log.written.find("\"" + absolute + "\": the path leads out"), std::string::npos) << log.written;

    EXPECT_EQ(Read(outside / "target.txt"), "keep");
    EXPECT_FALSE(fs::exists(outside / "new.txt"));
    EXPECT_FALSE(fs::exists(outside / "gone"));
    // The refused file went nowhere else either.
    EXPECT_FALSE(fs::exists(dataHome / "file-link.log"));
}

TEST_F(GameFileWriterTest, AppendsToPlainFilesOnly) {
    std::string opened;
    int handle = AppendGameFile("logs/errors.log", &opened);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(::write(handle, "a\n", 2), 2);
    ::close(handle);
    handle = AppendGameFile("LOGS/ERRORS.LOG");
    ASSERT_GE(handle, 0);
    EXPECT_EQ(::write(handle, "b\n", 2), 2);
    ::close(handle);
    EXPECT_EQ(opened, "logs/errors.log");
    EXPECT_EQ(ScratchDirectory::Read("logs/errors.log"), "a\nb\n");

    // A FIFO in the file's place would block: the data home takes the file instead.
    ASSERT_EQ(::mkfifo("pipe.log", 0600), 0);
    handle = AppendGameFile("pipe.log", &opened);
    ASSERT_GE(handle, 0);
    ::close(handle);
    EXPECT_EQ(opened, (dataHome / "pipe.log").string());
}

// Where the game folder cannot take the file the data home does, under the same rule.
TEST_F(GameFileWriterTest, FallsBackToTheDataHomeWhereTheGameFolderCannotTakeTheFile) {
    // A folder in the file's place cannot be replaced, whoever runs the test.
    fs::create_directories("saved.dat");
    std::string written;
    ASSERT_EQ(Replace("saved.dat", "data", &written), GameWrite::kWritten);
    EXPECT_EQ(written, (dataHome / "saved.dat").string());
    EXPECT_EQ(ScratchDirectory::Read(written), "data");

    // Missing folders of the game folder are made only when asked.
    GameWriteOptions options;
    options.makeGameFolders = false;
    auto write = [](DataStream* stream) {
        stream->Write("x", 1);
        return true;
    };
    ASSERT_EQ(ReplaceGameFile("new/shot.tga", write, &written, options), GameWrite::kWritten);
    EXPECT_EQ(written, (dataHome / "new/shot.tga").string());
    EXPECT_FALSE(fs::exists("new"));

    // Links in the data home are held to it as the game folder's are to the game folder.
    fs::create_directories(dataHome);
    fs::create_symlink(outside / "home.txt", dataHome / "linked.dat");
    fs::create_directories("linked.dat");
    EXPECT_EQ(Replace("linked.dat", "data"), GameWrite::kRefused);
    EXPECT_FALSE(fs::exists(outside / "home.txt"));
}

TEST_F(GameFileWriterTest, FoldersAreMadeByTheSameRules) {
    EXPECT_EQ(MakeGameFolder("games\\saved\\"), GameWrite::kWritten);
    EXPECT_TRUE(fs::is_directory("games/saved")) << "with its missing parents";
    EXPECT_EQ(MakeGameFolder("GAMES\\saved"), GameWrite::kWritten) << "there already, in any letter case";
    // A file in the folder's place: the folder goes to the data home.
    ScratchDirectory::Write("taken", "file");
    EXPECT_EQ(MakeGameFolder("taken"), GameWrite::kWritten);
    EXPECT_TRUE(fs::is_directory(dataHome / "taken"));
    EXPECT_EQ(ScratchDirectory::Read("taken"), "file");
    // Nothing leading out is made.
    fs::create_directory_symlink(outside, "folder-link");
    for (const char* path : {"..\\beside", "folder-link\\made", "folder-link"}) {
        log.written.clear();
        EXPECT_EQ(MakeGameFolder(path), GameWrite::kRefused) << path;
        EXPECT_NE(log.written.find("Not writing"), std::string::npos) << path;
    }
    EXPECT_EQ(MakeGameFolder((outside / "made").c_str()), GameWrite::kRefused);
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_EQ(MakeGameFolder(""), GameWrite::kFailed);
}

TEST_F(GameFileWriterTest, AFolderThatMayNotBeWrittenFallsBackToTheDataHome) {
    // Root may write anyway: then there is nothing to show.
    fs::create_directories("readonly");
    ::chmod("readonly", 0555);
    if (::access("readonly", W_OK) == 0) {
        ::chmod("readonly", 0755);
        GTEST_SKIP() << "this user writes into read-only folders";
    }
    std::string written;
    EXPECT_EQ(Replace("readonly/notes.txt", "n", &written), GameWrite::kWritten);
    ::chmod("readonly", 0755);
    EXPECT_EQ(written, (dataHome / "readonly/notes.txt").string());
    EXPECT_FALSE(fs::exists("readonly/notes.txt"));
}

// The files of one set are written aside, each under a name of its own, and installed together in the order
// staged; until then, and whenever anything fails, the old files stand as they were and no temporary is left.
std::function<bool(DataStream*)> Text(const std::string& text) {
    return [text](DataStream* stream) {
        stream->Write(text.data(), static_cast<int>(text.size()));
        return true;
    };
}

std::vector<std::string> FolderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(GameFileWriterTest, AFileSetIsInstalledWholeOrNotAtAll) {
    ScratchDirectory::Write("set/Place.trn", "old text");
    ScratchDirectory::Write("set/place.col", "old light");
    {
        GameFileSet files("set\\place.trn");
        ASSERT_EQ(files.Folder(), GameWrite::kWritten);
        std::string old;
        ASSERT_EQ(files.ReadExisting("PLACE.TRN", &old, 100), GameFileSet::Existing::kRead);
        EXPECT_EQ(old, "old text");
        EXPECT_EQ(files.ReadExisting("place.area", &old, 100), GameFileSet::Existing::kNone);
        EXPECT_EQ(files.ReadExisting("place.col", &old, 4), GameFileSet::Existing::kUnreadable);  // too long
        ASSERT_TRUE(files.Stage("_old.trn", Text("old text")));
        ASSERT_TRUE(files.Stage("place.trn", Text("new text")));
        ASSERT_TRUE(files.Stage("place.area", Text("new walk")));
        // Staged is not installed, and a second set staging the same names at once takes names of its own.
        GameFileSet other("set\\place.trn");
        ASSERT_TRUE(other.Stage("place.trn", Text("other")));
        EXPECT_EQ(ScratchDirectory::Read("set/Place.trn"), "old text");
        EXPECT_EQ(FolderEntries("set").size(), 2u + 4u);
        ASSERT_TRUE(files.Commit());
    }  // the other set goes without a commit: its temporary goes with it
    EXPECT_EQ(FolderEntries("set"), (std::vector<std::string>{"Place.trn", "_old.trn", "place.area", "place.col"}));
    EXPECT_EQ(ScratchDirectory::Read("set/Place.trn"), "new text");  // the file in its own letter case
    EXPECT_EQ(ScratchDirectory::Read("set/place.area"), "new walk");

    // A write that fails, and a link in the place of a file, leave everything as it was.
    fs::create_symlink(outside / "elsewhere", "set/_old.col");
    {
        GameFileSet files("set/place.trn");
        ASSERT_TRUE(files.Stage("place.trn", Text("third")));
        EXPECT_FALSE(files.Stage("place.col", [](DataStream* stream) {
            stream->Write("half", 4);
            return false;
        }));
        EXPECT_FALSE(files.Stage("_old.col", Text("old light")));
        EXPECT_NE(log.written.find("set/_old.col\": it is a symbolic link"), std::string::npos) << log.written;
    }
    EXPECT_EQ(ScratchDirectory::Read("set/Place.trn"), "new text");
    EXPECT_FALSE(fs::exists(outside / "elsewhere"));
    fs::remove("set/_old.col");

    // A file that cannot be installed (its temporary is gone) puts back those installed before it: the one
    // replaced holds its old text again, the one made anew is gone.
    {
        GameFileSet files("set/place.trn");
        ASSERT_TRUE(files.Stage("place.trn", Text("fourth")));
        ASSERT_TRUE(files.Stage("place.dyn", Text("objects")));
        ASSERT_TRUE(files.Stage("place.col", Text("new light")));
        for (const std::string& name : FolderEntries("set"))
            if (name.rfind("place.col.", 0) == 0) fs::remove("set/" + name);
        EXPECT_FALSE(files.Commit());
    }
    EXPECT_EQ(FolderEntries("set"), (std::vector<std::string>{"Place.trn", "_old.trn", "place.area", "place.col"}));
    EXPECT_EQ(ScratchDirectory::Read("set/Place.trn"), "new text");
    EXPECT_EQ(ScratchDirectory::Read("set/place.col"), "old light");
}

// A set that must be where the game reads it is never put in the data home.
TEST_F(GameFileWriterTest, ASetWithoutTheDataHomeFailsWhereTheGameFolderCannotTakeIt) {
    fs::create_directories("locked");
    // A read-only view of the folder where the user may mount one, else a folder without write rights.
    TestMount view;
    if (!view.Mount("locked", TestMount::kReadOnlyView)) ::chmod("locked", 0555);
    const bool userWritesAnyway = ::access("locked", W_OK) == 0;
    GameWriteOptions options;
    options.dataHome = false;
    GameFileSet files("locked/place.trn", options);
    GameFileSet anywhere("locked/place.trn");
    view.Unmount();
    ::chmod("locked", 0755);
    if (userWritesAnyway) GTEST_SKIP() << "this user writes into read-only folders and may not mount";
    EXPECT_EQ(files.Folder(), GameWrite::kFailed);
    EXPECT_FALSE(files.Stage("place.trn", Text("x")));
    EXPECT_EQ(anywhere.Folder(), GameWrite::kWritten);
    EXPECT_EQ(anywhere.RealFolder(), (dataHome / "locked").string());
}

}  // namespace
