// The fight's assets as the repository makes them: the figure generators (tools/models) and the pictures'
// and sounds' generator (tools/fight) write, under a root of the test's own, exactly the bytes committed in
// data/.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "GeneratedData.h"
#include "support/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;

TEST(FightAssetsBuildTest, TheGeneratorsWriteTheCommittedBytes) {
    const fs::path source = std::getenv("VELT_SOURCE_DIR");
    ScratchDirectory scratch;
    const fs::path root = scratch.Path() / "root";
    const std::string quiet = " " + root.string() + " >/dev/null 2>&1";
    for (const char* script : {"make_apprentice.sh", "make_hound.sh", "make_items.sh"}) {
        const std::string command = "bash " + (source / "tools" / "models" / script).string() + quiet;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    const std::string command = "python3 " + (source / "tools" / "fight" / "make_fight_assets.py").string() + quiet;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    int compared = 0;
    ExpectCommittedBytes(root, source, &compared);
    // The three figure folders and the pictures and sounds: a generator that wrote nothing fails here.
    EXPECT_GT(compared, 60);
    EXPECT_FALSE(fs::exists(source / "tools" / "forge_yard" / "__pycache__"));
}

}  // namespace
