/*
 * Builds pak archives in memory, opens them and checks what can be read back, from whole entries
 * to damaged directories. Most tests take the same path: AddEntry, Build, OpenMemory, then
 * ReadEntry by name. Where a defect is wanted, the built bytes are patched before they are opened,
 * at offsets taken from the writer's layout. Refusals are checked through return values and, for
 * damaged or skipped parts, through the captured log.
 */
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "foundation/PakArchive.h"
#include "foundation/PakArchiveWriter.h"
#include "support/CapturedLog.h"
#include "support/ScratchDirectory.h"

namespace {

// Low byte first, as zip headers hold their numbers: 0x1234 is written as 0x34, 0x12. Both at and
// at + 1 must lie inside the string.
void Put16(std::string* bytes, size_t at, uint16_t value) {
    (*bytes)[at] = static_cast<char>(value & 0xFF);
    (*bytes)[at + 1] = static_cast<char>(value >> 8);
}

// Opens the archive from memory and reads an entry whole; "<no entry>" or "<damaged>" otherwise.
std::string ReadEntry(PakArchive* archive, const char* name) {
    if (!archive->OpenEntry(name)) return "<no entry>";
    std::string data(archive->EntrySize(), '\0');
    int got = archive->Read(data.data(), static_cast<int>(data.size()));
    // Closed before the result is judged, so a short read does not leave the entry open, and a
    // failure reported by the close counts as damage too.
    int closed = archive->CloseEntry();
    if (got != static_cast<int>(data.size()) || closed != ZipFile::kOk) return "<damaged>";
    return data;
}

TEST(PakArchiveTest, NamesPlainOrScrambledFoundWithoutRegardToCase) {
    PakArchiveWriter writer;
    PakArchiveWriter::EntryOptions plainStored;
    plainStored.scrambleName = false;
    plainStored.deflate = false;
    writer.AddEntry("Textures/Wall.BMP", "wall", plainStored);
    writer.AddEntry("scripts/main.lua", "print(1)");
    std::string repeated(100000, 'r');
    writer.AddEntry("big.bin", repeated);
    std::string bytes = writer.Build();
    PakArchive archive;
    ASSERT_TRUE(archive.OpenMemory(bytes.data(), static_cast<int>(bytes.size()), "test.pak"));
    EXPECT_EQ(ReadEntry(&archive, "textures\\wall.bmp"), "wall");
    EXPECT_EQ(ReadEntry(&archive, "SCRIPTS\\MAIN.LUA"), "print(1)");
    EXPECT_EQ(ReadEntry(&archive, "big.bin"), repeated);
    EXPECT_EQ(ReadEntry(&archive, "scripts/main.lua"), "<no entry>");  // names hold "\" after reading
    EXPECT_EQ(ReadEntry(&archive, "scripts"), "<no entry>");

    // big.bin was added last and still stands first, so the entries are not in the order of
    // adding.
    const PakEntry& entry = *archive.GetEntries().at(0);
    EXPECT_EQ(entry.name, "big.bin");
    // Method 8 is deflate in the zip format; the entry was added with the default options.
    EXPECT_EQ(entry.info.method, 8u);
    EXPECT_EQ(entry.info.year, 2003);
    EXPECT_EQ(entry.info.month, 4);
    EXPECT_EQ(entry.info.day, 17);
    EXPECT_EQ(entry.info.hours, 12);
    EXPECT_EQ(entry.info.minutes, 30);
}

TEST(PakArchiveTest, ReadsInPiecesAcrossInputChunks) {
    // Text, then noise that does not deflate, so the compressed data spans more than one read piece.
    std::string data;
    // About 44,000 numbers fill the 300000 characters, so i * 7919 stays near 350 million, well
    // within an int.
    for (int i = 0; data.size() < 300000; ++i) data += std::to_string(i * 7919 % 1000003) + ",";
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(5);
    while (data.size() < 300000 + ZipFile::kReadChunk + ZipFile::kReadChunk / 2) data += static_cast<char>(random());
    PakArchiveWriter writer;
    writer.AddEntry("numbers.txt", data);
    std::string bytes = writer.Build();
    PakArchive archive;
    ASSERT_TRUE(archive.OpenMemory(bytes.data(), static_cast<int>(bytes.size()), "test.pak"));
    ASSERT_TRUE(archive.OpenEntry("numbers.txt"));
    std::string read;
    // Much smaller than the entry, which takes more than 386 calls to read, so the inflating has
    // to carry on correctly from one call to the next.
    char piece[777];
    while (int got = archive.Read(piece, sizeof piece)) {
        // A negative result would keep the loop going and turn into a huge length in the append
        // below.
        ASSERT_GT(got, 0);
        read.append(piece, static_cast<size_t>(got));
    }
    EXPECT_EQ(archive.CloseEntry(), ZipFile::kOk);
    EXPECT_EQ(read, data);
}

TEST(PakArchiveTest, MethodNumbersInDirectoryAndLocalHeader) {
    struct Case {
        const char* name;
        uint16_t directoryMethod;
        uint16_t localMethod;
        bool opens;
    };
    // A directory may give the method plain or shifted by ten, so 18 stands for 8; the local
    // header has to hold the plain number. By the same shift 10 means 0, which does not match the
    // local 8, and 19 means 9, which matches its local header but is still refused.
    const Case cases[] = {
        {"shifted directory, plain local", 18, 8, true},
        {"plain directory and local", 8, 8, true},
        {"shifted local header", 18, 18, false},
        {"mismatch", 10, 8, false},
        {"unknown method", 19, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PakArchiveWriter writer;
        writer.AddEntry("a.txt", "some text to deflate, some text to deflate");
        std::string bytes = writer.Build();
        // The method stands 10 bytes into a directory record and 8 bytes into a local header.
        Put16(&bytes, writer.GetLayout().directoryRecords[0] + 10, c.directoryMethod);
        Put16(&bytes, writer.GetLayout().localHeaders[0] + 8, c.localMethod);
        PakArchive archive;
        // The archive itself opens in each case; a bad method is refused when the entry is opened.
        ASSERT_TRUE(archive.OpenMemory(bytes.data(), static_cast<int>(bytes.size()), "test.pak"));
        EXPECT_EQ(archive.OpenEntry("a.txt"), c.opens);
    }
}

TEST(PakArchiveTest, EndRecordSearchAndPrefixedArchives) {
    struct Case {
        const char* name;
        size_t prefix;
        size_t comment;
        bool opens;
    };
    // An end record is 22 bytes without its comment. A comment of 65000 puts its start 65022 bytes
    // before the end of the data, which is still found; 65535 - 21 = 65514 puts it at 65536, which
    // is not.
    const Case cases[] = {
        {"comment of 65000 bytes", 0, 65000, true},
        {"end record beyond the search window", 0, 65535 - 21, false},
        {"archive after other data", 100000, 0, true},
        {"archive after other data with comment", 3, 17, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PakArchiveWriter writer;
        writer.AddEntry("a.txt", "alpha");
        writer.AddEntry("b.txt", "beta");
        std::string bytes = writer.Build(std::string(c.prefix, 'P'), std::string(c.comment, 'C'));
        PakArchive archive;
        bool opened = archive.OpenMemory(bytes.data(), static_cast<int>(bytes.size()), "test.pak");
        EXPECT_EQ(opened, c.opens);
        if (opened) {
            // Read against the order of adding, so each entry has to be found by its own offset.
            EXPECT_EQ(ReadEntry(&archive, "b.txt"), "beta");
            EXPECT_EQ(ReadEntry(&archive, "a.txt"), "alpha");
        }
    }
}

TEST(PakArchiveTest, OverLongNamesAreSkippedAndLogged) {
    PakArchiveWriter writer;
    // 255 characters is the longest name taken. One more and the entry is left out, but those
    // after it are still loaded.
    std::string longName(256, 'n');
    writer.AddEntry(longName, "too long");
    writer.AddEntry(std::string(255, 'm'), "fits");
    writer.AddEntry("short.txt", "short");
    std::string bytes = writer.Build();
    CapturedLog log;
    PakArchive archive;
    ASSERT_TRUE(archive.OpenMemory(bytes.data(), static_cast<int>(bytes.size()), "long.pak"));
    EXPECT_EQ(archive.GetEntries().size(), 2u);
    EXPECT_EQ(ReadEntry(&archive, longName.c_str()), "<no entry>");
    EXPECT_EQ(ReadEntry(&archive, std::string(255, 'M').c_str()), "fits");
    EXPECT_EQ(ReadEntry(&archive, "short.txt"), "short");
    EXPECT_NE(log.written.find("long.pak: skipped entry 0"), std::string::npos) << log.written;
}

TEST(PakArchiveTest, DamagedDirectoryKeepsTheEntriesReadBefore) {
    PakArchiveWriter writer;
    writer.AddEntry("a.txt", "alpha");
    writer.AddEntry("b.txt", "beta");
    writer.AddEntry("c.txt", "gamma");
    std::string bytes = writer.Build();
    // Copied before the signature is spoiled, so each half of the test has a single defect.
    std::string badName = bytes;
    bytes[writer.GetLayout().directoryRecords[1]] = 'X';  // signature of the second record
    CapturedLog log;
    PakArchive archive;
    ASSERT_TRUE(archive.OpenMemory(bytes.data(), static_cast<int>(bytes.size()), "test.pak"));
    EXPECT_EQ(archive.GetEntries().size(), 1u);
    EXPECT_EQ(ReadEntry(&archive, "a.txt"), "alpha");
    EXPECT_NE(log.written.find("test.pak: directory damaged after entry 0 of 3"), std::string::npos) << log.written;
    // A name length running past the directory.
    Put16(&badName, writer.GetLayout().directoryRecords[0] + 28, 0xFFFF);
    // Emptied so that the search below cannot match text from the first archive. The patched
    // field, 28 bytes into the record, is the name length. Entry 0 itself is bad this time, so the
    // log says "at" instead of "after" and no entry is left, not even those of the archive opened
    // before.
    log.written.clear();
    ASSERT_TRUE(archive.OpenMemory(badName.data(), static_cast<int>(badName.size()), "name.pak"));
    EXPECT_EQ(archive.GetEntries().size(), 0u);
    EXPECT_NE(log.written.find("name.pak: directory damaged at entry 0 of 3"), std::string::npos) << log.written;
}

TEST(PakArchiveTest, NotArchives) {
    PakArchiveWriter writer;
    writer.AddEntry("a.txt", "alpha");
    std::string truncated = writer.Build();
    // Cuts into the end record that closes the data.
    truncated.resize(truncated.size() - 10);
    // The fourth input is a whole end record, 4 + 18 = 22 bytes, that counts no entries: an
    // archive without entries is refused like a damaged one.
    const std::string inputs[] = {"", "PK", std::string(100, '\0'),
                                  std::string("PK\x05\x06", 4) + std::string(18, '\0'), truncated};
    for (const std::string& input : inputs) {
        PakArchive archive;
        CapturedLog log;
        EXPECT_FALSE(archive.OpenMemory(input.data(), static_cast<int>(input.size()), "bad.pak"));
        EXPECT_NE(log.written.find("Archive bad.pak is damaged or truncated"), std::string::npos);
        // After a failed open the object can still be asked: it finds no entry and gives size 0.
        EXPECT_FALSE(archive.OpenEntry("a"));
        EXPECT_EQ(archive.EntrySize(), 0u);
    }
}

// Writes the fuzz target's seed corpus when VELT_FUZZ_SEED_DIR names a folder (fuzz/PakArchiveFuzz.seed.sh);
// every seed is checked to be a readable archive either way.
TEST(PakArchiveTest, FuzzSeedsAreReadableArchives) {
    // The archives are collected first, so checking and writing share one loop below.
    std::vector<std::pair<std::string, std::string>> seeds;
    auto add = [&](const char* name, PakArchiveWriter* writer, std::string_view prefix = {}) {
        seeds.emplace_back(name, writer->Build(prefix, "comment"));
    };
    {
        PakArchiveWriter writer;
        writer.AddEntry("data/config/config.txt", "shortCutKeys { }\n");
        add("deflated", &writer);
    }
    {
        PakArchiveWriter writer;
        PakArchiveWriter::EntryOptions stored;
        stored.deflate = false;
        stored.scrambleName = false;
        writer.AddEntry("a.txt", "stored text", stored);
        writer.AddEntry("B/b.txt", "", stored);
        add("stored-plain-names", &writer);
    }
    {
        PakArchiveWriter writer;
        std::string text;
        for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i) + "\n";
        writer.AddEntry("models/x.txt", text);
        // Differs from the entry before it in case alone, so a lookup by name cannot tell the two
        // apart. The check below therefore asks just that neither reads as damaged, not which text
        // comes back.
        writer.AddEntry("models/X.TXT", "same name, other case");
        writer.AddEntry("models/y.bin", std::string(2000, '\x7f'));
        add("several-prefixed", &writer, "prefix data");
    }
    // Null when the variable is not set; the seeds are then checked but not written.
    const char* dir = std::getenv("VELT_FUZZ_SEED_DIR");
    if (dir) std::filesystem::create_directories(dir);
    for (const auto& [name, bytes] : seeds) {
        PakArchive archive;
        ASSERT_TRUE(archive.OpenMemory(bytes.data(), static_cast<int>(bytes.size()), name.c_str())) << name;
        for (const auto& entry : archive.GetEntries())
            EXPECT_NE(ReadEntry(&archive, entry->name.c_str()), "<damaged>") << name;
        if (dir) ScratchDirectory::Write(std::string(dir) + "/" + name + ".pak", bytes);
    }
}

}  // namespace
