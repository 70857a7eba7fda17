// The smith's and his quest's files as the repository makes them: the generator (tools/forge_quest) writes,
// under a root of the test's own, exactly the bytes committed in data/: the smith and his face, the coal, the
// quest and dialogs with their texts and spoken lines in both languages, the talk windows and the roar.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "GeneratedData.h"
#include "support/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;

TEST(ForgeQuestAssetsBuildTest, TheGeneratorWritesTheCommittedBytes) {
    const fs::path source = std::getenv("VELT_SOURCE_DIR");
    ScratchDirectory scratch;
    const fs::path root = scratch.Path() / "root";
    ASSERT_TRUE(RunGenerator("python3", source / "tools" / "forge_quest" / "make_forge_quest.py", root));

    int compared = 0;
    ExpectCommittedBytes(root, source, &compared);
    // The smith's definition and face, the coal and its picture, the quest, three dialogs, five texts and their
    // recordings in each of two languages, six window files, four pictures of the windows and the roar.
    EXPECT_EQ(compared, 39);
}

}  // namespace
