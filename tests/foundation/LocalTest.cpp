/*
 * Checks the table of localised text: reading lines of the form key = value, looking keys up
 * without regard to case, and loading a language folder. Text reaches the table through an
 * in-memory stream, and a malformed line ends the read with an Exception whose message the tests
 * compare. The text mode, the identity name and the language code are globals that change how the
 * table behaves, so the fixtures put them back after a test. The last test runs sample inputs
 * through the reader and hands them to the fuzz seed writer.
 */
#include "foundation/Local.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/Exception.h"
#include "foundation/FileStream.h"
#include "support/CapturedLog.h"
#include "support/FuzzSeeds.h"
#include "support/ScratchDirectory.h"

namespace {

// Reads text as a localised-text file named "strings.txt" into table.
void ReadText(Local& table, const std::string& text) {
    FileStream stream;
    stream.OpenMemory(text.data(), static_cast<int>(text.size()));
    table.Read(stream, "strings.txt");
}

// Returns the message of the Exception that stopped the read, or an empty string if the read went
// through; callers take empty to mean success. The error code is checked on the way.
std::string FatalText(Local& table, const std::string& text) {
    try {
        ReadText(table, text);
    } catch (const Exception& e) {
        EXPECT_EQ(e.code, kErrorPlain);
        return e.message;
    }
    return {};
}

class LocalTest : public ::testing::Test {
protected:
    // Both globals are cleared before as well as after a test, so a value left by some other suite
    // cannot change the lookups here.
    void SetUp() override {
        utf8TextMode = 0;
        std::memset(ident.name, 0, sizeof ident.name);
    }
    void TearDown() override {
        utf8TextMode = 0;
        std::memset(ident.name, 0, sizeof ident.name);
    }
    Local table;
};

TEST_F(LocalTest, ReadsKeysValuesAndVoiceReferences) {
    // Covers both line endings, a last line without one, and the quoting rule that a doubled quote
    // inside quotes stands for a single one. Whatever follows the value on its line is ignored.
    ReadText(table,
             "zor.gameTitle = \"The \"\"Game\"\"\"\r\n"
             "\n"
             "   // a comment line\n"
             "msg.hi = \"Hello <>\" ignored tokens // and a comment\n"
             "msg.two = \"<> and <>\"\n"
             "plain = word\n"
             "last = \"no line feed\"");
    // Seven lines give five pairs: the empty line and the comment line add none.
    EXPECT_EQ(table.Count(), 5u);
    EXPECT_STREQ(table.Get("zor.gameTitle", true), "The \"Game\"");
    EXPECT_STREQ(table.Get("msg.hi", true), "Hello <voices\\msg.hi.wav>");
    // The first <> becomes a voice file path built from the key, and a second one stays as
    // written.
    EXPECT_STREQ(table.Get("msg.two", true), "<voices\\msg.two.wav> and <>");
    EXPECT_STREQ(table.Get("PLAIN", true), "word");
    EXPECT_STREQ(table.Get("last", true), "no line feed");
    EXPECT_EQ(utf8TextMode, 0);
}

TEST_F(LocalTest, TakesTheUtf8SignatureOnce) {
    CapturedLog log;
    // The three signature bytes must be dropped before the first key is read, or a lookup of "key"
    // would miss.
    ReadText(table, "\xEF\xBB\xBFkey = \"\xC5\xBC\xC3\xB3\xC5\x82w\"\n");
    EXPECT_EQ(utf8TextMode, 1);
    EXPECT_STREQ(table.Get("key", true), "\xC5\xBC\xC3\xB3\xC5\x82w");
    ReadText(table, "other = \xB3\n");  // an 8-bit file later leaves the mode on
    EXPECT_EQ(utf8TextMode, 1);
    EXPECT_STREQ(table.Get("other", true), "\xB3");
    ReadText(table, "\xEF\xBB\xBFthird = 3\n");
    EXPECT_EQ(log.written, "UTF8 (Local.Add on loading file \"strings.txt\")\n");  // only the first time
}

TEST_F(LocalTest, StopsOnMalformedLines) {
    const std::string longKey(1024, 'k');
    const std::string longValue(7158, 'v');
    struct Case {
        std::string text;
        int line;
    };
    // The line number in the message counts empty and comment lines too, so the second case stops
    // at 4. In the last case the line has 8189 characters and fits, but the reference is 8 + 1023
    // + 5 = 1036 characters long and would make the value 7158 + 1036 = 8194.
    const Case cases[] = {
        {"key=\"x\"\n", 1},
        {"ok = 1\n\n// comment\nkey\n", 4},
        {"key =\n", 1},
        {"key = // nothing after\n", 1},
        {"key : value\n", 1},
        {longKey + " = v\n", 1},                                       // keys hold at most 1023 characters
        {std::string(1023, 'k') + " = \"" + longValue + "<>\"\n", 1},  // the voice reference overflows
    };
    for (const Case& c : cases) {
        Local fresh;
        const std::string message = FatalText(fresh, c.text);
        // Searching backwards from position 0 can match at the very start only, so this tests a
        // prefix; the quoted data after it is not compared.
        EXPECT_EQ(message.rfind("File format error!\n  File: \"strings.txt\"\n  Line number: " +
                                    std::to_string(c.line) + "\n  Data: \"",
                                0),
                  0u)
            << "got: " << message.substr(0, 120);
    }
}

TEST_F(LocalTest, AcceptsLinesUpToTheLimits) {
    const std::string key1023(1023, 'k');
    const std::string fullLine = "a = " + std::string(8186, 'x') + "\n";   // 8191 characters with the line feed
    const std::string noRoomForLineEnd = "b = " + std::string(8187, 'y');  // its line feed does not fit
    const std::string crLf = "c = " + std::string(8187, 'z') + "\r\n";
    // The b line fills all 8191 characters before its line feed, and the c line before its
    // carriage return and line feed. These leftovers must be consumed with their line; that d is
    // still found shows the reader picks up at the right place.
    ReadText(table, key1023 + " = v\n" + fullLine + noRoomForLineEnd + "\n" + crLf + "d = 1\n");
    EXPECT_STREQ(table.Get(key1023.c_str(), true), "v");
    EXPECT_EQ(std::strlen(table.Get("a", true)), 8186u);
    EXPECT_EQ(std::strlen(table.Get("b", true)), 8187u);
    EXPECT_EQ(std::strlen(table.Get("c", true)), 8187u);
    EXPECT_STREQ(table.Get("d", true), "1");
}

TEST_F(LocalTest, CutsOverLongLinesAtTheLimitAndLogsWhere) {
    CapturedLog log;
    const std::string cutLine = "key = " + std::string(8200, 'x') + "\n";
    const std::string cutQuoted = "quoted = \"" + std::string(9000, 'q') + " end\"\r\n";
    ReadText(table, "a = 1\r\n" + cutLine + "b = 2\n" + cutQuoted + "c = 3\n");
    // The cut counts from the start of the line. The 6 characters of "key = " leave 8185 for the
    // value. "quoted = " and its opening quote take 10 and leave 8181, and the value is accepted
    // although its closing quote was cut off.
    EXPECT_EQ(std::strlen(table.Get("key", true)), 8191u - 6u);  // the line holds 8191 characters
    EXPECT_EQ(std::string(table.Get("quoted", true)), std::string(8191 - 10, 'q'));
    EXPECT_STREQ(table.Get("b", true), "2");
    EXPECT_STREQ(table.Get("c", true), "3");
    EXPECT_EQ(log.written,
              "Line 2 of \"strings.txt\" is longer than 8191 characters: cut there\n"
              "Line 4 of \"strings.txt\" is longer than 8191 characters: cut there\n");
}

TEST_F(LocalTest, LooksUpWithoutCaseAndByIdentity) {
    table.Add("msg.hi", "hi");
    table.Add("msg.hi.bob", "hi bob");
    table.Add("zor.gameTitle", "title");
    table.Add("Zor.GameTitle", "replaced");  // same key in other letters: replaces, keeps the new spelling
    EXPECT_EQ(table.Count(), 3u);
    EXPECT_STREQ(table.Get("ZOR.GAMETITLE", true), "replaced");

    // With an identity name set, Get tries the key with a dot and that name appended, and falls
    // back to the plain key if there is no such entry, as with zor.gameTitle.
    std::strcpy(ident.name, "bob");
    EXPECT_STREQ(table.Get("msg.hi", false), "hi bob");
    EXPECT_STREQ(table.Get("zor.gameTitle", false), "replaced");
    // The identity probe uses the key's first 52 characters.
    const std::string longKey(60, 'q');
    table.Add((longKey.substr(0, 52) + ".bob").c_str(), "cut probe");
    // The 60-character key is not in the table itself. The probe made of its first 52 characters
    // and ".bob" is what finds the entry.
    EXPECT_STREQ(table.Get(longKey.c_str(), true), "cut probe");
    ident.name[0] = '\0';
    EXPECT_STREQ(table.Get("msg.hi", false), "hi");

    EXPECT_STREQ(table.Get("abc", false), "-- not found --: abc");
    // With true a missing key gives null, so a caller can tell it from real text; with false it
    // gets a printable message.
    EXPECT_EQ(table.Get("abc", true), nullptr);
    EXPECT_STREQ(table.Get(std::string(102, 'm').c_str(), false),
                 ("-- not found --: " + std::string(102, 'm')).c_str());
    // The message prefix has 17 characters, so a key of 102 makes 119 and is still shown. From 103
    // on the key is left out and the prefix stands alone.
    EXPECT_STREQ(table.Get(std::string(103, 'm').c_str(), false), "-- not found --: ");

    table.Clear();
    EXPECT_EQ(table.Count(), 0u);
    EXPECT_EQ(table.Get("msg.hi", true), nullptr);
}

// A file's pairs go in together; the table must be what adding them one by one gives: the last of a key
// (in any letters) wins, in its own spelling, over the file's earlier ones and the table's.
TEST_F(LocalTest, ReadingAFileEqualsAddingItsPairsInOrder) {
    // Winners by position: a is last given at 4, b at 8 and c.X at 7, so those values and
    // spellings must remain. The order of the rows is what the test is about.
    const char* keys[] = {"b", "A", "c.x", "B", "a", "C.X", "d", "c.X", "b", "e"};
    Local oneByOne;
    // Both tables start with the same two pairs: a, which the file replaces, and z, which it does
    // not mention.
    oneByOne.Add("a", "before");
    oneByOne.Add("z", "kept");
    table.Add("a", "before");
    table.Add("z", "kept");
    std::string text;
    for (size_t i = 0; i < std::size(keys); ++i) {
        text += std::string(keys[i]) + " = v" + std::to_string(i) + "\n";
        oneByOne.Add(keys[i], ("v" + std::to_string(i)).c_str());
    }
    ReadText(table, text);
    ASSERT_EQ(table.Count(), oneByOne.Count());
    for (size_t i = 0; i < table.Count(); ++i) {
        EXPECT_EQ(table.Pairs()[i].key, oneByOne.Pairs()[i].key);
        EXPECT_EQ(table.Pairs()[i].text, oneByOne.Pairs()[i].text);
    }
    EXPECT_STREQ(table.Get("c.x", true), "v7");
    EXPECT_EQ(table.Pairs()[2].key, "c.X");
}

// Local::Init reads data\local\<language>\ under the working directory.
class LocalFilesTest : public LocalTest {
protected:
    // The language code is global as well. The base TearDown has to be called explicitly because
    // this override hides it, and it clears the other globals.
    void TearDown() override {
        SetLanguageCode(nullptr);
        LocalTest::TearDown();
    }

    ScratchDirectory scratch;
};

TEST_F(LocalFilesTest, LoadsTheLanguageFolderAndSetsTheTitle) {
    // The folders and files are written with capitals, while the table asks for lower-case names,
    // so opening must ignore case.
    ScratchDirectory::Write("Data/Local/PL/Strings_Errors.txt", "err.x = \"from errors\"\nboth = errors\n");
    ScratchDirectory::Write("Data/Local/PL/strings.txt",
                            "\xEF\xBB\xBFzor.gameTitle = \"Gra \xC5\xBC\"\nboth = strings\n");
    SetLanguageCode("pl");
    table.Init();
    EXPECT_STREQ(table.Get("err.x", true), "from errors");
    // Both files define this key. The value from strings.txt wins because that file is read after
    // strings_errors.txt.
    EXPECT_STREQ(table.Get("both", true), "strings");
    EXPECT_EQ(table.WindowTitle(), "Gra \xC5\xBC");
    EXPECT_EQ(table.MakePath("quests.txt"), "data\\local\\pl\\quests.txt");
}

TEST_F(LocalFilesTest, ReadsDataLocalItselfWithoutALanguageAndStopsOnAMissingFile) {
    // The errors file is present, so the first file opens and the missing strings.txt is what
    // stops Init.
    ScratchDirectory::Write("data/local/strings_errors.txt", "zor.gameTitle = \"Gra \xBF\"\n");
    SetLanguageCode(nullptr);
    try {
        table.Init();
        // Reached only if Init returns without throwing.
        FAIL() << "a missing strings.txt must stop";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.message, "Could not open \"data\\local\\strings.txt\".");
    }
    // An empty file is enough for Init to finish; the title then comes from the errors file. The
    // table is used again after the failed attempt.
    ScratchDirectory::Write("data/local/strings.txt", "");
    table.Init();
    // The title comes out as UTF-8 whatever the source: the single byte BF turns into the pair C5
    // BC.
    EXPECT_EQ(table.WindowTitle(), "Gra \xC5\xBC");  // 8-bit text in the game's code page
    table.Clear();
    // Without the title key there is no title at all, rather than a not-found message.
    EXPECT_EQ(table.WindowTitle(), std::nullopt);
    EXPECT_EQ(table.MakePath("x"), "data\\local\\x");
}

}  // namespace

namespace {

// Inputs of fuzz/LocalFuzz.cpp: up to two strings files separated by a NUL byte, read in order.
TEST(LocalFuzzSeeds, ReadAsExpectedAndAreWritten) {
    struct Seed {
        std::string input;
        bool fatal;
    };
    // The last seed is given with an explicit length because it contains a NUL byte, where
    // construction from a plain C string would stop.
    const std::vector<Seed> seeds = {
        {"\xEF\xBB\xBFzor.gameTitle = \"Gra \xC5\xBC\"\r\nmsg.hi = \"Hello <>\" // voice\n\n   // comment\n", false},
        {"err.x = \"8-bit \xB3\xF3\"\nmsg.hi = a\nmsg.hi.id = b\nMSG.HI = c extra tokens\n", false},
        {"quoted = \"a \"\"b\"\" c\" {brace} \n\"spaced key\" = \"{\"\nlast = \"unclosed", false},
        {"key=\"x\"\n", true},
        {"key = \n", true},
        {std::string(1030, 'k') + " = v\n", true},
        {std::string("a = 1\nB = 2\nb = 3\0A = 4\nc = \"<>\"\nc = 5\n", 32), false},
    };
    std::vector<std::string> inputs;
    for (const Seed& seed : seeds) {
        Local table;
        const size_t split = seed.input.find('\0');
        std::string fatal = FatalText(table, seed.input.substr(0, split));
        // The second file is read into the same table, and only when the first one did not fail.
        if (fatal.empty() && split != std::string::npos) fatal = FatalText(table, seed.input.substr(split + 1));
        EXPECT_EQ(!fatal.empty(), seed.fatal) << seed.input.substr(0, 80);
        inputs.push_back(seed.input);
    }
    // Seeds with a UTF-8 signature switch this global on. No fixture is in use here to restore it,
    // so it is done by hand.
    utf8TextMode = 0;
    WriteFuzzSeeds("LocalFuzz", inputs);
}

}  // namespace
