/*
 * Checks the helpers of Paths.h against fixed tables of input and expected result: splitting
 * "\"-separated paths, converting numbers to and from text, and finding, making and deleting files
 * and folders. The disk tests first make a ScratchDirectory and then use relative paths, so the
 * scratch object has to live until the end of the test. The last two tests hold TextToDouble to
 * its decimal grammar, then compare its values with those of strtod on generated texts.
 */
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/Paths.h"
#include "support/ScratchDirectory.h"

namespace {

TEST(PathsTest, PathParts) {
    struct Case {
        const char* path;
        const char* directory;
        const char* name;
        const char* nameWithExtension;
        const char* stripped;
        const char* extension;
    };
    const Case cases[] = {
        {"a\\b\\c.txt", "a\\b", "c", "c.txt", "a\\b\\c", "txt"},
        {"c.txt", "", "c", "c.txt", "c", "txt"},
        {"a\\b\\c.tar.gz", "a\\b", "c.tar", "c.tar.gz", "a\\b\\c.tar", "gz"},
        {"a.dir\\file", "a.dir", "file", "file", "a", "dir\\file"},  // the last "." of the whole path
        {"a/b/c.txt", "", "a/b/c", "a/b/c.txt", "a/b/c", "txt"},     // only "\" separates
        {"", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DirectoryPart(c.path), c.directory);
        EXPECT_EQ(FileNamePart(c.path, false), c.name);
        EXPECT_EQ(FileNamePart(c.path, true), c.nameWithExtension);
        EXPECT_EQ(StripExtension(c.path), c.stripped);
        EXPECT_EQ(ExtensionPart(c.path), c.extension);
    }
    // The new extension is given without its point; a null one removes the point together with the
    // old extension.
    EXPECT_EQ(ChangeExtension("a\\b.txt", "tga"), "a\\b.tga");
    EXPECT_EQ(ChangeExtension("a\\b.txt", nullptr), "a\\b");
    // Only the first match is taken out: "abcabc" loses the "bc" at index 1 and keeps the later
    // one. No match gives nullopt rather than the text unchanged, and an empty pattern gives an
    // engaged but empty result, so callers must tell the two apart.
    EXPECT_EQ(RemoveSubstring("abcabc", "bc"), std::optional<std::string>("aabc"));
    EXPECT_EQ(RemoveSubstring("abcabc", "x"), std::nullopt);
    EXPECT_EQ(RemoveSubstring("abcabc", ""), std::optional<std::string>(""));
}

TEST(PathsTest, NumbersAndNames) {
    EXPECT_EQ(ParseNumberBase("1F", 16), 31);
    EXPECT_EQ(ParseNumberBase("1f", 16), 31);
    // A digit too large for the base is lowered to the base's highest digit, so this is 1 * 8 + 7
    // = 15.
    EXPECT_EQ(ParseNumberBase("19", 8), 15);     // 9 counts as 7
    EXPECT_EQ(ParseNumberBase("1-2", 10), 102);  // "-" counts as 0
    EXPECT_EQ(ParseNumberBase("zz", 36), 1295);
    EXPECT_EQ(ParseNumberBase("ffffffff", 16), -1);  // wraps in 32 bits
    // This is 2 to the power 32, whose low 32 bits are all zero.
    EXPECT_EQ(ParseNumberBase("100000000", 16), 0);
    EXPECT_EQ(ParseNumberBase(nullptr, 10), 0);

    // The width is a minimum and counts the sign: 123 is not cut to two places, and -5 gets its
    // zeros in front of the "-". In base 16 a negative value is written as its unsigned 32-bit
    // pattern.
    EXPECT_EQ(IntToPadded(42, 10, 5), "00042");
    EXPECT_EQ(IntToPadded(123, 10, 2), "123");
    EXPECT_EQ(IntToPadded(-5, 10, 4), "00-5");
    EXPECT_EQ(IntToPadded(255, 16, 0), "ff");
    EXPECT_EQ(IntToPadded(-1, 16, 0), "ffffffff");
    EXPECT_EQ(IntToPadded(35, 36, 3), "00z");

    // Each row holds the last name used, the stem to take when that name is empty, and the name
    // expected next. The number is what follows the last "_", so "a_b_" keeps "a_b"; a tail that
    // is not a number, as in "pic_x2", is dropped and counting starts at 1. Five digits is a
    // minimum, so 99999 goes on to 100000.
    const char* series[][3] = {
        {"shot_00007", "x", "shot_00008"}, {"", "clip", "clip_00001"},         {"pic", "x", "pic_00001"},
        {"pic_x2", "x", "pic_00001"},      {"shot_99999", "x", "shot_100000"}, {"a_b_", "x", "a_b_00001"},
        {"n_12345678", "x", "n_1234568"},  // at most seven digits are looked at
    };
    for (const auto& s : series) EXPECT_EQ(NextNumberedName(s[0], s[1]), s[2]) << s[0];

    EXPECT_TRUE(IsBlank(nullptr));
    EXPECT_TRUE(IsBlank(""));
    EXPECT_TRUE(IsBlank("\t \r\n"));
    EXPECT_TRUE(IsBlank("\xA0\xFF"));
    EXPECT_FALSE(IsBlank("  x "));

    EXPECT_DOUBLE_EQ(TextToDouble(" -2.25xyz"), -2.25);
    EXPECT_DOUBLE_EQ(TextToDouble("1.5e3"), 1500.0);
    EXPECT_DOUBLE_EQ(TextToDouble("junk"), 0.0);
    EXPECT_DOUBLE_EQ(TextToDouble(nullptr), 0.0);
    EXPECT_EQ(FormatText("%.3f|%d|%s", 0.5, 7, "s"), "0.500|7|s");
    EXPECT_EQ(FormatText("%s", ""), "");
}

TEST(PathsTest, FindingAndListingFiles) {
    ScratchDirectory scratch;
    ScratchDirectory::Write("Saves/slot1/Game.sav", "1");
    ScratchDirectory::Write("Saves/slot2/deep/other.sav", "2");
    ScratchDirectory::Write("Saves/readme.txt", "r");
    ScratchDirectory::Write("Saves/noext", "n");

    EXPECT_TRUE(FindFile("saves\\*.TXT", false));
    // The .sav files lie only in subfolders, so the pattern matches nothing until the search is
    // told to descend.
    EXPECT_FALSE(FindFile("saves\\*.sav", false));
    EXPECT_TRUE(FindFile("saves\\*.sav", true));
    EXPECT_FALSE(FindFile("saves\\other.sav", false));
    EXPECT_TRUE(FindFile("saves\\other.sav", true));  // two folders down
    EXPECT_FALSE(FindFile("saves\\slot1", false));    // a folder is not a file
    EXPECT_FALSE(FindFile("nowhere\\*.*", true));

    std::vector<std::string> list{"kept"};
    // The mask leaves out the two slot folders. "*.*" also matches "noext", which has no point,
    // and results are appended after "kept", so the return value counts the additions and not the
    // list's size. The folder part keeps the caller's spelling.
    EXPECT_EQ(ListFiles("SAVES\\*.*", ~uint32_t{kFileAttributeDirectory}, &list), 2);
    EXPECT_EQ(list, (std::vector<std::string>{"kept", "SAVES\\noext", "SAVES\\readme.txt"}));
    list.clear();
    EXPECT_EQ(ListFiles("saves\\slot?", kFileAttributeDirectory, &list), 2);
    EXPECT_EQ(list, (std::vector<std::string>{"saves\\slot1", "saves\\slot2"}));

    FileFindRecord record;
    record.name = "untouched";
    // The result has three values: 0 for a missing entry, with the record left alone, -1 for one
    // that exists without the attribute, and 1 for one that has it. The record is filled in the -1
    // case too, with the name as spelled on disk.
    EXPECT_EQ(TestFileAttribute("saves\\missing", ~0u, &record), 0);
    EXPECT_EQ(record.name, "untouched");
    EXPECT_EQ(TestFileAttribute("saves\\readme.TXT", kFileAttributeDirectory, &record), -1);
    EXPECT_EQ(record.name, "readme.txt");
    EXPECT_EQ(record.size, 1u);
    EXPECT_GT(record.writeTime, 0);
    EXPECT_EQ(TestFileAttribute("saves\\SLOT1", kFileAttributeDirectory, nullptr), 1);
}

TEST(PathsTest, CreatingAndDeletingDirectories) {
    ScratchDirectory scratch;
    EXPECT_TRUE(CreateDirectoryPath("x\\y\\z"));
    EXPECT_TRUE(std::filesystem::is_directory("x/y/z"));
    EXPECT_TRUE(CreateDirectoryPath("X\\Y\\z"));  // exists already, in another case
    // This check needs a case-sensitive file system, where a second tree named "X" would show up
    // beside "x".
    EXPECT_FALSE(std::filesystem::exists("X"));
    std::string absolute = scratch.Path().string() + "/abs\\sub";
    EXPECT_TRUE(CreateDirectoryPath(absolute));
    EXPECT_TRUE(std::filesystem::is_directory("abs/sub"));

    ScratchDirectory::Write("file", "f");
    // A file already bearing the name makes the call fail, both as the last part and as a parent.
    EXPECT_FALSE(CreateDirectoryPath("file"));
    EXPECT_FALSE(CreateDirectoryPath("file\\below"));

    ScratchDirectory::Write("x/y/a.txt", "a");
    ScratchDirectory::Write("x/y/z/b.txt", "b");
    EXPECT_FALSE(DeleteDirectory("x", false));  // not empty
    EXPECT_TRUE(DeleteDirectory("X", true));
    EXPECT_FALSE(std::filesystem::exists("x"));
    EXPECT_FALSE(DeleteDirectory("x", true));
    // The engine's own deletion leaves no stale listing: the folder can be made again at once.
    EXPECT_TRUE(CreateDirectoryPath("x\\y"));
}

}  // namespace

// Numbers in data files are plain decimals: the names and the hexadecimal form that the C library would
// also read are no number, and each reader stops where the decimal text ends.
TEST(TextToDoubleTest, ReadsOnlyPlainDecimalNumbers) {
    struct Case {
        const char* text;
        double value;
        int end;  // characters read
    };
    // The end counts leading blanks, so "\t\n 12" ends at 3 + 2 = 5, but it stays at 0 when no
    // number is found, even after a blank. An "e" without digits after it is left unread: "2e+"
    // ends at 1. "1e400" overflows to HUGE_VAL with its whole text read.
    const Case cases[] = {
        {"inf", 0, 0},           {"-INFINITY", 0, 0}, {"nan", 0, 0},          {" NaN(1)", 0, 0},
        {"0x10", 0, 1},          {"0x1p4", 0, 1},     {"-0X1.8", -0.0, 2},    {"1e", 1, 1},
        {"2e+", 2, 1},           {".5", 0.5, 2},      {"5.", 5, 2},           {"-.", 0, 0},
        {"+7.25e-1x", 0.725, 8}, {"\t\n 12", 12, 5},  {"1e400", HUGE_VAL, 5}, {"1.2.3", 1.2, 3},
        {"-12east", -12, 3},     {"0.000)", 0, 5},    {"90.000\n", 90, 6},
    };
    for (const Case& c : cases) {
        const char* end = nullptr;
        const double value = TextToDouble(c.text, &end);
        // Zero and negative zero compare equal, so the sign in the "-0X1.8" row is not checked
        // here.
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(end - c.text, c.end) << c.text;
        EXPECT_EQ(TextToDouble(c.text), c.value) << c.text;
    }
    const std::string longNumber = std::string(100, '1') + ".5";
    EXPECT_DOUBLE_EQ(TextToDouble(longNumber.c_str()), 1.1111111111111112e99);
}

// Every plain decimal reads as the C library reads it, to the last bit: short ones take a quicker road than
// long ones and those with exponents, and the roads must agree.
TEST(TextToDoubleTest, DecimalsOfEveryLengthReadAsTheCLibraryReadsThem) {
    uint64_t seed = 0x9E3779B97F4A7C15u;
    // The fixed seed gives the same texts on each run. The shift keeps the high bits, because the
    // low bits of such a generator repeat after short periods.
    auto next = [&seed] { return (seed = seed * 6364136223846793005u + 1442695040888963407u) >> 33; };
    for (int i = 0; i < 20000; ++i) {
        std::string text = next() % 2 ? "-" : "";
        const int digits = 1 + static_cast<int>(next() % 19);
        // Zero puts the point before the first digit; a value equal to digits is not reached by
        // the loop, which gives a whole number without a point.
        const int point = static_cast<int>(next() % (digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point) text += '.';
            text += static_cast<char>('0' + next() % 10);
        }
        if (next() % 8 == 0) text += "e" + std::to_string(static_cast<int>(next() % 40) - 20);
        // strtod takes its decimal point from the current locale, so this reference holds only
        // while LC_NUMERIC uses ".".
        const double expected = std::strtod(text.c_str(), nullptr);
        EXPECT_EQ(TextToDouble(text.c_str()), expected) << text;
    }
}
