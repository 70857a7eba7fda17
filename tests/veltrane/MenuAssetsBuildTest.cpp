// The menus' and the frame's assets as the repository makes them: the generator (tools/menu) writes, under a
// root of the test's own, exactly the bytes committed in data/: the windows' pictures, the cursors, the load
// screen, the outro movie and its spoken words in both languages.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "GeneratedData.h"
#include "support/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;

TEST(MenuAssetsBuildTest, TheGeneratorWritesTheCommittedBytes) {
    const fs::path source = std::getenv("VELT_SOURCE_DIR");
    ScratchDirectory scratch;
    const fs::path root = scratch.Path() / "root";
    ASSERT_TRUE(RunGenerator("python3", source / "tools" / "menu" / "make_menu_assets.py", root));

    int compared = 0;
    ExpectCommittedBytes(root, source, &compared);
    // Seven pictures of the windows, eight cursors, the load screen, the movie and two recordings.
    EXPECT_EQ(compared, 19);
    EXPECT_FALSE(fs::exists(source / "tools" / "forge_yard" / "__pycache__"));
}

}  // namespace
