/*
 * Tests the byte stream that reads from files or memory and writes to files through a buffer. The
 * read tests run twice, once for each source, and must give the same results. Errors stick to a
 * stream: after a failure, reads deliver zeros until the error is cleared, so the tests clear it
 * before they go on. The write tests close or destroy the stream before they compare the file on
 * disk, because written bytes may still be waiting in the buffer.
 */
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/FileStream.h"
#include "support/ScratchDirectory.h"

namespace {

// Reading behaves the same over a file and over memory; every read test runs on both.
class ReadStreamTest : public ::testing::TestWithParam<bool> {
protected:
    void OpenOver(const std::string& bytes) {
        content = bytes;
        // The test parameter picks the source: true reads from memory, false from a file with the
        // same bytes.
        if (GetParam()) {
            stream.OpenMemory(content.data(), static_cast<int>(content.size()));
        } else {
            ScratchDirectory::Write("input.bin", content);
            stream.Open("input.bin", 'r');
        }
        ASSERT_EQ(stream.GetError(), kStreamOk);
    }

    std::vector<std::string> AllLines(int max) {
        std::vector<std::string> lines;
        // The Z filling makes a missing terminator visible as extra letters in the line.
        std::vector<char> buf(static_cast<size_t>(max) + 1, 'Z');
        while (stream.ReadLine(buf.data(), max)) lines.emplace_back(buf.data());
        return lines;
    }

    ScratchDirectory scratch;
    std::string content;
    FileStream stream;
};

TEST_P(ReadStreamTest, ReadsPastTheEndFailWithZerosAndKeepThePosition) {
    OpenOver("0123456789");
    char buf[11];
    std::memset(buf, 'x', sizeof buf);
    // Eleven bytes are asked for and ten are there. The read fails as a whole: no partial data, a
    // buffer full of zeros, and a position that stays at 0.
    stream.Read(buf, 11);
    EXPECT_EQ(stream.GetError(), kStreamReadError);
    EXPECT_EQ(std::string(buf, 11), std::string(11, '\0'));
    EXPECT_EQ(stream.Tell(), 0);

    stream.Read(buf, 2);  // sticky: zeros until cleared
    EXPECT_EQ(std::string(buf, 2), std::string(2, '\0'));
    stream.ClearError();
    stream.Read(buf, 10);
    EXPECT_EQ(stream.GetError(), kStreamOk);
    EXPECT_EQ(std::string(buf, 10), "0123456789");

    // Positions past the end and before the start must both be reported by the time something is
    // read there.
    stream.Seek(20);
    stream.Read(buf, 1);
    EXPECT_EQ(stream.GetError(), kStreamReadError);
    stream.ClearError();
    stream.Seek(-1);
    stream.Read(buf, 1);
    EXPECT_EQ(stream.GetError(), kStreamReadError);
}

TEST_P(ReadStreamTest, NegativeCountsAndWritesAreRefused) {
    OpenOver("0123456789");
    char buf[4] = {1, 2, 3, 4};
    stream.Read(buf, -5);
    EXPECT_EQ(stream.GetError(), kStreamReadError);
    stream.ClearError();
    // A stream opened for reading refuses writes, whether it reads a file or memory.
    stream.Write("ab", 2);
    EXPECT_EQ(stream.GetError(), kStreamWriteError);
}

TEST_P(ReadStreamTest, LittleEndianFields) {
    // The length is given because the data contains zero bytes, at which a plain C string would
    // end. The fields are 01 02 03 04, then 05 06, then 00 00 80 3f, which is 0x3F800000 or 1.0f,
    // and a single byte is left over.
    OpenOver(std::string("\x01\x02\x03\x04\x05\x06\x00\x00\x80\x3f\xff", 11));
    EXPECT_EQ(stream.ReadU32(), 0x04030201u);
    EXPECT_EQ(stream.ReadU16(), 0x0605u);
    EXPECT_EQ(stream.ReadF32(), 1.0f);
    EXPECT_EQ(stream.ReadI16(), 0);  // only one byte left: zeros and an error
    EXPECT_EQ(stream.GetError(), kStreamReadError);
}

// max is the buffer size passed to ReadLine and includes the terminator, so at most max - 1
// characters come back. The expected lines keep their line feed where it fitted.
struct LineCase {
    const char* name;
    std::string input;
    int max;
    std::vector<std::string> lines;
};

TEST_P(ReadStreamTest, ReadLineCases) {
    std::string longLine(100, 'q');
    std::string crAtPieceEnd = std::string(59, 'p') + "\r\n" + "next";  // CR ends one 60-byte piece, LF starts the next
    // With max 4, "abcdef" gives "abc", and the rest is skipped up to and including its line feed,
    // so the next call starts at "xy". For "abc\nx" the line feed itself is what does not fit: it
    // is dropped and does not come back as an empty line.
    const LineCase cases[] = {
        {"crlf folds", "ab\r\ncd", 1024, {"ab\n", "cd"}},
        {"long line skipped after max-1", "abcdef\nxy\n", 4, {"abc", "xy\n"}},
        {"line feed that does not fit", "abc\nx", 4, {"abc", "x"}},
        {"empty lines", "\n\n", 8, {"\n", "\n"}},
        {"line across pieces", longLine + "\nz", 1024, {longLine + "\n", "z"}},
        {"crlf across pieces", crAtPieceEnd, 1024, {std::string(59, 'p') + "\n", "next"}},
        {"long line cut at piece edge", longLine + "\nz", 61, {std::string(60, 'q'), "z"}},
        {"exact fit keeps line feed", "abc\n", 5, {"abc\n"}},
        {"lone CR kept", "a\rb\n", 16, {"a\rb\n"}},
        // A cut line whose last kept character follows a carriage return ends there with a line feed.
        {"CR before the cut folds", "a\rb\nz", 3, {"a\n", "z"}},
        {"CR before the cut of a long line", "ab\rcdef\nz", 4, {"ab\n", "z"}},
        {"CR as the last kept character stays", "ab\rcd\nz", 3, {"ab", "z"}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The same stream is opened again for each case without a Close in between.
        OpenOver(c.input);
        EXPECT_EQ(AllLines(c.max), c.lines);
    }
}

TEST_P(ReadStreamTest, ReadLineWithNoRoomOrOnAFailedStream) {
    OpenOver("abc\n");
    char buf[4] = {'x', 'x', 'x', 'x'};
    // A size of 1 has room for the terminator alone: the result is null and the buffer holds an
    // empty string.
    EXPECT_EQ(stream.ReadLine(buf, 1), nullptr);
    EXPECT_EQ(buf[0], '\0');
    // A failed stream gives no lines (its position never moves, so a loader would loop for ever).
    char past[100];
    // Asking for 100 bytes of a 4-byte stream fails and leaves the error set for the ReadLine
    // below.
    stream.Read(past, sizeof past);
    EXPECT_EQ(stream.ReadLine(buf, 4), nullptr);
}

// The suffix names the source, so a failing test shows which of the two it ran on.
INSTANTIATE_TEST_SUITE_P(FileAndMemory, ReadStreamTest, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "Memory" : "File"; });

TEST(FileStreamTest, ClosedStreamReadsZerosAndStaysClosed) {
    FileStream stream;
    EXPECT_EQ(stream.GetError(), kStreamClosed);
    char buf[4] = {1, 2, 3, 4};
    stream.Read(buf, 4);
    EXPECT_EQ(std::string(buf, 4), std::string(4, '\0'));
    // Unlike a read error, the closed state cannot be cleared away; only a successful open ends
    // it.
    stream.ClearError();
    EXPECT_EQ(stream.GetError(), kStreamClosed);
    // Null memory is refused even with a positive size, and the stream stays closed.
    stream.OpenMemory(nullptr, 10);
    EXPECT_EQ(stream.GetError(), kStreamClosed);
}

TEST(FileStreamTest, OpenModes) {
    ScratchDirectory scratch;
    FileStream stream;
    stream.Open("missing.bin", 'r');
    EXPECT_EQ(stream.GetError(), kStreamOpenFailed);
    // Mode 'w' needs an existing file and does not create one; creating takes 'c' or 'C'.
    stream.Open("missing.bin", 'w');
    EXPECT_EQ(stream.GetError(), kStreamOpenFailed);
    EXPECT_FALSE(std::filesystem::exists("missing.bin"));
    stream.Open("Created.bin", 'C');
    EXPECT_EQ(stream.GetError(), kStreamOk);
    EXPECT_EQ(stream.Size(), 0);
    // After creation the stream reports plain write mode, not the letter it was opened with.
    EXPECT_EQ(stream.GetMode(), 'w');
    // Even a read of zero bytes counts as an error in write mode.
    stream.Read(nullptr, 0);
    EXPECT_EQ(stream.GetError(), kStreamReadError);  // no reading in write mode
    stream.Close();
    EXPECT_TRUE(std::filesystem::exists("Created.bin"));
    // The new file is found in any case right away, although the folder was listed before.
    stream.Open("CREATED.BIN", 'r');
    EXPECT_EQ(stream.GetError(), kStreamOk);

    std::filesystem::create_directory("folder");
    stream.Open("folder", 'r');
    EXPECT_EQ(stream.GetError(), kStreamOpenFailed);
}

TEST(FileStreamTest, WriteModeKeepsTheRestUnlessTruncated) {
    ScratchDirectory scratch;
    for (bool truncate : {false, true}) {
        ScratchDirectory::Write("ten.bin", "0123456789");
        FileStream stream;
        // The name differs in case from the file on disk, and the existing file must be the one
        // that is changed.
        stream.Open("TEN.bin", 'w');
        ASSERT_EQ(stream.GetError(), kStreamOk);
        EXPECT_EQ(stream.Size(), 10);
        stream.Write("abc", 3);
        // Truncate cuts at the current position, here 3. Without it only the first three bytes are
        // replaced and "3456789" stays behind them.
        if (truncate) stream.Truncate();
        stream.Close();
        EXPECT_EQ(ScratchDirectory::Read("ten.bin"), truncate ? "abc" : "abc3456789");
    }
}

TEST(FileStreamTest, WritesBeyondTheEndFail) {
    ScratchDirectory scratch;
    FileStream stream;
    stream.Open("out.bin", 'c');
    // The new file is empty, so position 5 would leave a gap. The write is refused instead of
    // filling the gap, and the file keeps its size of 0.
    stream.Seek(5);
    stream.Write("x", 1);
    EXPECT_EQ(stream.GetError(), kStreamWriteError);
    stream.Close();
    EXPECT_EQ(std::filesystem::file_size("out.bin"), 0u);
}

TEST(FileStreamTest, PendingRunIsWrittenBeforeANonContiguousOne) {
    ScratchDirectory scratch;
    ScratchDirectory::Write("file.bin", std::string(20, '.'));
    FileStream stream;
    stream.Open("file.bin", 'w');
    stream.Write("abc", 3);
    stream.Seek(10);
    // "abc" may still be in the buffer at this point. The new run starts at 10 and not at 3, so
    // the two cannot go out as one block, and the dots between them must survive.
    stream.Write("xyz", 3);
    stream.Close();
    EXPECT_EQ(ScratchDirectory::Read("file.bin"), "abc.......xyz.......");
}

TEST(FileStreamTest, WriteTextTurnsLineFeedsIntoCrLf) {
    ScratchDirectory scratch;
    FileStream stream;
    stream.Open("text.txt", 'c');
    stream.WriteText("a\n\nb");
    // Empty text adds nothing, not even a line end.
    stream.WriteText("");
    stream.Close();
    EXPECT_EQ(ScratchDirectory::Read("text.txt"), "a\r\n\r\nb");
}

TEST(FileStreamTest, CopyFromCopiesAcrossChunks) {
    ScratchDirectory scratch;
    std::string bytes(40000, '\0');
    // i * 7 alone would repeat every 256 bytes. The slow i / 251 term shifts the pattern, so a
    // block that is copied twice or to the wrong place shows up.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    FileStream source;
    source.OpenMemory(bytes.data(), static_cast<int>(bytes.size()));
    FileStream target;
    target.Open("copy.bin", 'c');
    target.CopyFrom(&source, 40000);
    EXPECT_EQ(target.GetError(), kStreamOk);
    EXPECT_EQ(source.Tell(), 40000);
    // A short source delivers zeros, which are copied too.
    source.Seek(39990);
    // Only 10 bytes are left where 20 are asked for. Such a read fails as a whole, so the target
    // gets 20 zeros and not 10 real bytes followed by 10 zeros.
    target.CopyFrom(&source, 20);
    target.Close();
    EXPECT_EQ(ScratchDirectory::Read("copy.bin"), bytes + std::string(20, '\0'));
}

// Random reads, writes and seeks of all sizes on a file stream against a plain byte array: the buffer
// must never serve stale bytes or lose pending ones.
TEST(FileStreamTest, BufferedTransfersMatchAPlainArray) {
    ScratchDirectory scratch;
    // The fixed seed repeats the same sequence of positions, sizes and data in each run.
    std::mt19937 random(1234);
    std::string model;
    {
        // The writer has a block of its own and is never closed by hand: its destruction must
        // write out what is pending before the file is read below.
        FileStream writer;
        writer.Open("model.bin", 'c');
        for (int step = 0; step < 400; ++step) {
            // The position may equal the size, which appends, but never lies beyond it, where a
            // write would fail. In the first step the model is empty and the position is 0.
            int pos = static_cast<int>(random() % (model.size() + 1));
            int sizes[] = {1, 3, 59, 4096, 16383, 16384, 20000};
            int n = sizes[random() % 7];
            std::string chunk(static_cast<size_t>(n), '\0');
            for (char& c : chunk) c = static_cast<char>(random());
            writer.Seek(pos);
            writer.Write(chunk.data(), n);
            ASSERT_EQ(writer.GetError(), kStreamOk);
            // The model grows first, so that the replace below swaps exactly n bytes.
            if (model.size() < static_cast<size_t>(pos + n)) model.resize(static_cast<size_t>(pos + n));
            model.replace(static_cast<size_t>(pos), static_cast<size_t>(n), chunk);
            // The size must count bytes that have not yet reached the disk.
            ASSERT_EQ(writer.Size(), static_cast<int>(model.size()));
        }
    }
    ASSERT_EQ(ScratchDirectory::Read("model.bin"), model);

    FileStream reader;
    reader.Open("model.bin", 'r');
    for (int step = 0; step < 2000; ++step) {
        // The model cannot be empty after 400 writes, so the division is valid, and the position
        // always has at least one byte after it.
        int pos = static_cast<int>(random() % model.size());
        int sizes[] = {1, 2, 60, 5000, 16383, 16384, 30000};
        // The count is cut to what is left: a read past the end would set the sticky error and
        // spoil the steps after it.
        int n = std::min(sizes[random() % 7], static_cast<int>(model.size()) - pos);
        std::string got(static_cast<size_t>(n), '\0');
        reader.Seek(pos);
        reader.Read(got.data(), n);
        ASSERT_EQ(reader.GetError(), kStreamOk);
        ASSERT_EQ(got, model.substr(static_cast<size_t>(pos), static_cast<size_t>(n))) << "step " << step;
        ASSERT_EQ(reader.Tell(), pos + n);
    }
}

}  // namespace
