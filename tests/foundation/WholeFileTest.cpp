/*
 * Saves files into a scratch folder and reads them back, checking that the bytes survive, that
 * reading honours its size limit and that paths leading out of the folder are refused.
 */
#include "foundation/WholeFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/DataStream.h"
#include "support/ScratchDirectory.h"

namespace {

TEST(WholeFileTest, TextComesBackWholeAndOnlyWithinItsLimit) {
    ScratchDirectory scratch;
    // Joined from pieces because a std::string made from a literal ends at its first zero byte;
    // this one must carry the zero into the file.
    const std::string text = std::string("first line\n") + '\0' + "after a zero byte\r\n";
    ASSERT_TRUE(SaveTextFile("Saved\\Notes.txt", text));
    EXPECT_TRUE(std::filesystem::exists("Saved/Notes.txt"));
    EXPECT_FALSE(std::filesystem::exists("Saved/Notes.txt.tmp"));
    std::string read;
    ASSERT_TRUE(LoadTextFile("saved\\notes.txt", &read, text.size()));  // any letter case
    EXPECT_EQ(read, text);
    // The limit is inclusive: the exact size passed above, one byte less fails.
    EXPECT_FALSE(LoadTextFile("saved\\notes.txt", &read, text.size() - 1));
    EXPECT_FALSE(LoadTextFile("saved\\missing.txt", &read, 100));

    // A save over an existing file replaces it; an empty text makes an empty file.
    ASSERT_TRUE(SaveTextFile("Saved\\Notes.txt", ""));
    ASSERT_TRUE(LoadTextFile("saved\\notes.txt", &read, 100));
    EXPECT_EQ(read, "");
}

TEST(WholeFileTest, SavesStayInsideTheGameFolderAndTheDataHome) {
    ScratchDirectory scratch;
    std::string written;
    // The last path starts inside but climbs two levels after going down one, so looking at its
    // beginning is not enough.
    for (const char* outside : {"..\\escape.txt", "/tmp/escape.txt", "a\\..\\..\\escape.txt"}) {
        EXPECT_FALSE(SaveGameFile(
            outside, [](DataStream* stream) { stream->Write("x", 1); }, &written))
            << outside;
    }
    EXPECT_FALSE(std::filesystem::exists(scratch.Path().parent_path() / "escape.txt"));
    // The callback supplies the content, and written receives the path that file_size needs.
    ASSERT_TRUE(SaveGameFile(
        "inside.bin", [](DataStream* stream) { stream->Write("abc", 3); }, &written));
    EXPECT_EQ(std::filesystem::file_size(written), 3u);
}

}  // namespace
