// The sample game's generated assets as the repository makes them: each generator (or set of generators)
// writes, under a root of the test's own, exactly the bytes committed in data/. A generator that wrote
// nothing, or fewer files than it makes, fails on the count.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GeneratedData.h"
#include "support/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;

struct Generator {
    const char* interpreter;
    const char* script;  // under tools/
};

struct AssetSet {
    const char* name;
    std::vector<Generator> generators;
    int files;     // how many files the set writes
    bool atLeast;  // the count is a floor (the figures' folders grow with their animations)
};

class GeneratedAssetsBuildTest : public ::testing::TestWithParam<AssetSet> {};

TEST_P(GeneratedAssetsBuildTest, TheGeneratorsWriteTheCommittedBytes) {
    const AssetSet& set = GetParam();
    const fs::path source = std::getenv("VELT_SOURCE_DIR");
    ScratchDirectory scratch;
    const fs::path root = scratch.Path() / "root";
    for (const Generator& generator : set.generators)
        ASSERT_TRUE(RunGenerator(generator.interpreter, source / "tools" / generator.script, root));

    int compared = 0;
    ExpectCommittedBytes(root, source, &compared);
    if (set.atLeast)
        EXPECT_GT(compared, set.files);
    else
        EXPECT_EQ(compared, set.files);
    // Python's byte-code caches stay out of the source tree (the generators import the yard's module).
    EXPECT_FALSE(fs::exists(source / "tools" / "forge_yard" / "__pycache__"));
    for (const Generator& generator : set.generators)
        EXPECT_FALSE(fs::exists((source / "tools" / generator.script).parent_path() / "__pycache__"));
}

INSTANTIATE_TEST_SUITE_P(
    SampleGame, GeneratedAssetsBuildTest,
    ::testing::Values(
        // The three figure folders and the fight's pictures and sounds.
        AssetSet{"Fight",
                 {{"bash", "models/make_apprentice.sh"},
                  {"bash", "models/make_hound.sh"},
                  {"bash", "models/make_items.sh"},
                  {"python3", "fight/make_fight_assets.py"}},
                 60,
                 true},
        // Seven pictures of the windows, eight cursors, the load screen, the movie and two recordings.
        AssetSet{"Menu", {{"python3", "menu/make_menu_assets.py"}}, 19, false},
        // The smith's definition, face and figure (model, picture and boxes), the coal and its picture, the quest,
        // seven dialogs, nine texts and their recordings in each of two languages, six window files, four pictures of
        // the windows and the roar.
        AssetSet{"ForgeQuest", {{"python3", "forge_quest/make_forge_quest.py"}}, 62, false},
        // The quarry's lever and boulders, its two source texts, the chest's and the lever's definitions, the
        // load screen and the sluice's sound; the bridge's deck and definition, the three quarried blocks and
        // their extended model's definition, the spring's wave rings; the thrower, his sling and stones, the
        // blasting charge and its splinters, the glass decoy, the flare powder and the way-stone (each with its
        // definition, model, picture and boxes), the running-gadget panel and the town portal's arch; the
        // flume, its fall and foam, the torches and the brazier, the missiles' trails and the charge's blast.
        AssetSet{"ForgeQuarry", {{"python3", "forge_quarry/make_forge_quarry.py"}}, 69, false},
        // The old tongs' definition and picture, the worn-item warning and the talk alert with its two marks, the
        // carrier's letter (its dialog, its text and rustle in each of two languages) and his face, the smith's
        // jerkin and kite shield (definition and picture each).
        AssetSet{"ForgeServices", {{"python3", "forge_services/make_forge_services.py"}}, 16, false}),
    [](const ::testing::TestParamInfo<AssetSet>& param) { return std::string(param.param.name); });

}  // namespace
