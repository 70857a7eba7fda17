/*
 * Checks how game paths, with backslashes and letters in any case, become the real names on disk,
 * and how the cached folder listings stay right as files change. The scratch directory serves as
 * the working directory, so relative names land in it. The last test goes through the file
 * functions and the global resolver they share.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/files/PathResolver.h"
#include "support/ScratchDirectory.h"

namespace {

TEST(PathResolverTest, GamePathsFindEntriesInAnyCase) {
    ScratchDirectory scratch;
    ScratchDirectory::Write("Data/Lua_Scripts/_Main.lua", "x");
    ScratchDirectory::Write("Data/config/random.bin", "x");
    PathResolver resolver;
    struct Case {
        const char* gamePath;
        const char* real;
    };
    // Backslashes become slashes and doubled ones collapse. Once a part is not found, the rest
    // keeps its given spelling: Config stays as it is below NOPE although a config folder exists
    // elsewhere.
    const Case cases[] = {
        {"data\\lua_scripts\\_main.lua", "Data/Lua_Scripts/_Main.lua"},
        {"DATA/LUA_SCRIPTS/_MAIN.LUA", "Data/Lua_Scripts/_Main.lua"},
        {"data\\\\config\\random.bin", "Data/config/random.bin"},
        {"data\\config\\new\\file.txt", "Data/config/new/file.txt"},  // missing tail kept as given
        {"data\\NOPE\\Config", "Data/NOPE/Config"},                   // nothing matched below a missing folder
        {"data\\", "Data/"},
        {".\\data\\config", "./Data/config"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(resolver.Resolve(c.gamePath), c.real) << c.gamePath;

    std::string absolute = scratch.Path().string() + "\\DATA\\CONFIG\\RANDOM.BIN";
    EXPECT_EQ(resolver.Resolve(absolute), scratch.Path().string() + "/Data/config/random.bin");
}

// Needs a file system that tells case apart. On another, both writes would hit one file.
TEST(PathResolverTest, ExactSpellingWinsAmongNamesDifferingInCase) {
    ScratchDirectory scratch;
    ScratchDirectory::Write("dir/File.txt", "1");
    ScratchDirectory::Write("dir/file.txt", "2");
    PathResolver resolver;
    EXPECT_EQ(resolver.Resolve("dir\\file.txt"), "dir/file.txt");
    EXPECT_EQ(resolver.Resolve("dir\\File.txt"), "dir/File.txt");
    EXPECT_EQ(resolver.Resolve("dir\\FILE.TXT"), "dir/File.txt");  // the same one every time
}

TEST(PathResolverTest, ListingsFollowChanges) {
    ScratchDirectory scratch;
    std::filesystem::create_directory("dir");
    PathResolver resolver;
    // A miss answers the given spelling, and it also leaves a listing of the still empty folder in
    // the cache.
    EXPECT_EQ(resolver.Resolve("dir\\late.TXT"), "dir/late.TXT");
    // Created behind the resolver's back: the changed directory is listed again on a miss.
    ScratchDirectory::Write("dir/Late.txt", "x");
    EXPECT_EQ(resolver.Resolve("dir\\late.TXT"), "dir/Late.txt");
    // Renamed: the cached name is gone once the engine says so.
    std::filesystem::rename("dir/Late.txt", "dir/LATE.txt");
    // Takes the path of the file, not of the folder, and drops the listing of the folder holding
    // it. Without this the old Late.txt would still match from the cache.
    resolver.ForgetParent("dir/Late.txt");
    EXPECT_EQ(resolver.Resolve("dir\\late.txt"), "dir/LATE.txt");

    // Another working directory has its own listings although its relative names are the same.
    std::filesystem::create_directories("other/dir");
    ScratchDirectory::Write("other/dir/LATE.TXT", "y");
    std::filesystem::current_path("other");
    EXPECT_EQ(resolver.Resolve("dir\\late.txt"), "dir/LATE.TXT");
    // Steps back out of other before the scratch directory ends, so the process is not left inside
    // a folder of this test.
    std::filesystem::current_path(scratch.Path());
}

}  // namespace

namespace {

TEST(GameFileTest, RuntimeCallsOnGamePathsKeepListingsRight) {
    ScratchDirectory scratch;
    std::filesystem::create_directory("Saves");
    EXPECT_EQ(pathResolver.Resolve("saves\\a.txt"), "Saves/a.txt");  // lists Saves while it is empty
    // The folder is matched to its real name Saves, while the new file keeps the spelling it is
    // created with. The listing cached above has to be renewed, or the rename below would not find
    // the file.
    std::FILE* file = OpenGameFile("saves\\A.txt", "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("x", file);
    std::fclose(file);
    EXPECT_TRUE(std::filesystem::exists("Saves/A.txt"));
    // The source is found in any case, and the target takes its spelling from the call.
    EXPECT_TRUE(RenameGameFile("SAVES\\a.TXT", "saves\\B.txt"));
    EXPECT_EQ(pathResolver.Resolve("saves\\b.txt"), "Saves/B.txt");
    EXPECT_EQ(OpenGameFile("saves\\a.txt", "rb"), nullptr);
    EXPECT_TRUE(RemoveGameFile("saves\\b.TXT"));
    EXPECT_FALSE(std::filesystem::exists("Saves/B.txt"));
    EXPECT_FALSE(RemoveGameFile("saves\\b.TXT"));
    // A null mode answers null like a failed open, so it must be caught before it reaches the C
    // library.
    EXPECT_EQ(OpenGameFile("saves\\b.txt", nullptr), nullptr);
}

}  // namespace
