// The menus' and the frame's assets as the repository makes them: the generator (tools/menu) writes, under a
// root of the test's own, exactly the bytes committed in data/: the windows' pictures, the cursors, the load
// screen, the outro movie and its spoken words in both languages.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;

TEST(MenuAssetsBuildTest, TheGeneratorWritesTheCommittedBytes) {
    const fs::path source = std::getenv("VELT_SOURCE_DIR");
    ScratchDirectory scratch;
    const fs::path root = scratch.Path() / "root";
    const std::string command = "python3 " + (source / "tools" / "menu" / "make_menu_assets.py").string() + " " +
                                root.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root / "data")) {
        if (!entry.is_regular_file()) continue;
        const fs::path file = fs::relative(entry.path(), root / "data");
        const fs::path committed = source / "data" / file;
        ASSERT_TRUE(fs::exists(committed)) << file << " is written but not committed";
        EXPECT_EQ(ScratchDirectory::Read(entry.path().string()), ScratchDirectory::Read(committed.string()))
            << file << " differs from the committed file";
        ++compared;
    }
    // Seven pictures of the windows, eight cursors, the load screen, the movie and two recordings.
    EXPECT_EQ(compared, 19);
    EXPECT_FALSE(fs::exists(source / "tools" / "forge_yard" / "__pycache__"));
}

}  // namespace
