/*
 * Checks how nested RIFF chunks are walked, in an image in memory and in a file on disk. A descent
 * fills a ChunkInfo, which then bounds the next descent as its parent or tells an ascent which
 * chunk to leave. One file position is shared by the whole walk, so the order of calls matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/mmio/RiffFile.h"
#include "support/ScratchDirectory.h"
#include "support/SoundFixtures.h"

namespace {

using platform::ChunkInfo;
using platform::MakeFourCC;
using platform::RiffFile;
using soundfix::Chunk;

// RIFF "TEST": an odd-sized "odd " chunk (padded), LIST "INFO" with one chunk, then "last".
std::string Sample() {
    std::string body =
        "TEST" + Chunk("odd ", "abc") + Chunk("LIST", "INFO" + Chunk("INAM", "name")) + Chunk("last", "1234");
    return Chunk("RIFF", body);
}

TEST(RiffFileTest, DescendsByIdAndFormTypeAndAscendsPastPadding) {
    std::string bytes = Sample();
    RiffFile file;
    ASSERT_TRUE(file.OpenImage(bytes.data(), bytes.size()));
    ChunkInfo riff;
    riff.formType = MakeFourCC('T', 'E', 'S', 'T');
    ASSERT_TRUE(file.Descend(&riff, nullptr, RiffFile::Find::kRiff));
    EXPECT_EQ(riff.size, bytes.size() - 8);
    // 4 bytes of id, 4 of size and 4 of form type: the descent stops at the first inner chunk.
    EXPECT_EQ(file.Tell(), 12u);

    ChunkInfo odd;
    ASSERT_TRUE(file.Descend(&odd, &riff, RiffFile::Find::kNext));
    EXPECT_EQ(odd.id, MakeFourCC('o', 'd', 'd', ' '));
    EXPECT_EQ(odd.size, 3u);
    ASSERT_TRUE(file.Ascend(odd));
    EXPECT_EQ(file.Tell(), 12u + 8 + 4);  // the pad byte is skipped

    ChunkInfo list;
    list.formType = MakeFourCC('I', 'N', 'F', 'O');
    ASSERT_TRUE(file.Descend(&list, &riff, RiffFile::Find::kList));
    ChunkInfo name;
    name.id = MakeFourCC('I', 'N', 'A', 'M');
    ASSERT_TRUE(file.Descend(&name, &list, RiffFile::Find::kChunk));
    char text[16] = {};
    // After the 4 bytes of the name come 6 of the header of "last", so the ascent below has to
    // move back to the list's end, or the next search would start inside that header.
    EXPECT_EQ(file.Read(text, 10), 10u);  // reads are not held to the chunk
    EXPECT_EQ(std::string(text, 4), "name");
    ASSERT_TRUE(file.Ascend(list));

    ChunkInfo last;
    last.id = MakeFourCC('l', 'a', 's', 't');
    ASSERT_TRUE(file.Descend(&last, &riff, RiffFile::Find::kChunk));
    ChunkInfo missing;
    missing.id = MakeFourCC('n', 'o', 'n', 'e');
    // Back to the first inner chunk, so the search has them all to pass over before it fails.
    ASSERT_TRUE(file.Seek(12));
    EXPECT_FALSE(file.Descend(&missing, &riff, RiffFile::Find::kChunk));
}

TEST(RiffFileTest, SizesBeyondTheFileEndWithTheFile) {
    // The data starts at byte 20, and 20 + 0x7FFFFFF0 is 0x80000004, more than a signed 32-bit
    // offset holds. Both ends have to be cut to the 22 bytes there are.
    std::string bytes = Chunk("RIFF", "WAVE" + Chunk("data", "xy", 0x7FFFFFF0), 0xFFFFFFF0);
    RiffFile file;
    ASSERT_TRUE(file.OpenImage(bytes.data(), bytes.size()));
    ChunkInfo riff;
    ASSERT_TRUE(file.Descend(&riff, nullptr, RiffFile::Find::kNext));
    ChunkInfo data;
    ASSERT_TRUE(file.Descend(&data, &riff, RiffFile::Find::kNext));
    char buffer[16];
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 2u);
    EXPECT_TRUE(file.Ascend(data));
    EXPECT_EQ(file.Tell(), bytes.size());
    ChunkInfo next;
    EXPECT_FALSE(file.Descend(&next, &riff, RiffFile::Find::kNext));
}

TEST(RiffFileTest, OpensGamePathsWithoutRegardToCase) {
    ScratchDirectory scratch;
    ScratchDirectory::Write("Data/Sounds/Click.WAV", Sample());
    RiffFile file;
    ASSERT_TRUE(file.Open("data\\sounds\\click.wav"));
    EXPECT_EQ(file.Size(), Sample().size());
    ChunkInfo riff;
    EXPECT_TRUE(file.Descend(&riff, nullptr, RiffFile::Find::kNext));
    EXPECT_FALSE(RiffFile().Open("data\\sounds\\none.wav"));
}

}  // namespace
