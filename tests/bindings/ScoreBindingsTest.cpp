// The high-score files and the mini-game file, as tables of cases run through the script host in a scratch game
// folder; the files are checked byte by byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bindings/GameBindings.h"
#include "script/ScriptHooks.h"
#include "support/LuaCaseTable.h"
#include "support/ScriptTestFixture.h"

namespace {

namespace fs = std::filesystem;

// The case check, and a helper of these cases.
const std::string kCheck =
    std::string(kLuaCaseCheck) +
    "function list(t) local s = '' for i = 1, getn(t) do s = s .. t[i] .. ' ' end return s end\n";

// A file that cannot be opened gives an empty string, so a missing score file shows up as a failed
// comparison with the expected bytes.
std::string Bytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The game's functions go into the hook table before the base fixture's set-up runs and come out
// after its tear-down, so the script host has them for its whole life and no later test finds them
// there.
class ScoreBindingsTest : public ScriptTest {
protected:
    void SetUp() override {
        scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
        ScriptTest::SetUp();
    }
    void TearDown() override {
        ScriptTest::TearDown();
        scriptHostHooks.functionGroups[kScriptGroupGame] = {};
    }
    // Each script starts with kCheck, because the case tables call its "run" and "list". A script
    // error returns from this helper only, so the calling test still goes on to its byte checks.
    void RunCases(const std::string& cases) {
        ASSERT_EQ(Run(kCheck + cases), 0) << ErrorLog();
        EXPECT_EQ(Global("failures"), "");
    }
};

// The int -1 in four bytes, which marks a place without a score in the files of whole numbers.
const std::string kEmpty4("\xff\xff\xff\xff", 4);

TEST_F(ScoreBindingsTest, ScoresTakeTheirPlacesAndTheFilesStayTwelveBytes) {
    // One whole int, 7, and three bytes that do not make up another. The cases below list only the
    // 7, and entering 3 replaces the broken tail.
    ScratchDirectory::Write("hs/seven.bin", std::string("\x07\x00\x00\x00\xaa\xbb\xcc", 7));
    // Lua evaluates the table's entries in order, so each call finds the file as the calls before
    // it left it. In eq.bin 20.9 is cut to 20 and goes first, and 5 finds 20, 10, 10 and gets no
    // place. AddHighScore2 stores first * 65536 + second but ranks by the difference: 5 - 1 = 4
    // goes ahead of 6 - 3 = 3, although 327681 is less than 393219. The float -0.5 beats the -1 of
    // a free place, yet the list leaves it out.
    RunCases(
        "run({\n"
        "  {'missing, 0', AddHighScore('hs\\\\zero.bin', 0), 1}, {'missing, -1', AddHighScore('HS\\\\minus.bin', -1), nil},\n"
        "  {'first', AddHighScore('hs\\\\eq.bin', 10), 1}, {'equal stays ahead', AddHighScore('hs\\\\eq.bin', 10), 2},\n"
        "  {'better', AddHighScore('hs\\\\eq.bin', 20.9), 1}, {'no place', AddHighScore('hs\\\\eq.bin', 5), nil},\n"
        "  {'listed', list(GetHighScores('hs\\\\eq.bin')), '20 10 10 '},\n"
        "  {'nothing listed', list(GetHighScores('hs\\\\none.bin')), ''},\n"
        "  {'seven bytes', list(GetHighScores('hs\\\\seven.bin')), '7 '},\n"
        "  {'stored pair', AddHighScore2('hs\\\\p1.bin', 6, 3), 1}, {'greater difference', AddHighScore2('hs\\\\p1.bin', 5, 1), 1},\n"
        "  {'stored pair again', AddHighScore2('hs\\\\p2.bin', 6, 3), 1},\n"
        "  {'equal difference, smaller first', AddHighScore2('hs\\\\p2.bin', 5, 2), 2},\n"
        "  {'pairs', list(GetHighScores('hs\\\\p1.bin')), (5 * 65536 + 1) .. ' ' .. (6 * 65536 + 3) .. ' '},\n"
        "  {'float below 0', AddHighScoreFloat('hs\\\\f.bin', -0.5), 1},\n"
        "  {'not listed', list(GetHighScoresFloat('hs\\\\f.bin')), ''},\n"
        "  {'float', AddHighScoreFloat('hs\\\\f.bin', 2.5), 1}, {'float listed', list(GetHighScoresFloat('hs\\\\f.bin')), '2.5 '},\n"
        "  {'seven bytes entered', AddHighScore('hs\\\\seven.bin', 3), 2},\n"
        "  {'leading out', AddHighScore('..\\\\score.bin', 3), nil},\n"
        "})\n");
    EXPECT_EQ(Bytes("hs/zero.bin"), std::string(4, '\0') + kEmpty4 + kEmpty4);
    // A score of -1 does not beat a free place, which holds -1 too, but the call still creates the
    // file with its three free places. The script wrote the folder as "HS", and the file is found
    // under "hs".
    EXPECT_EQ(Bytes("hs/minus.bin"), kEmpty4 + kEmpty4 + kEmpty4);
    // The lengths are given because a zero byte would otherwise end the text: 0x14 is 20 and 0x0a
    // is 10.
    EXPECT_EQ(Bytes("hs/eq.bin"), std::string("\x14\0\0\0\x0a\0\0\0\x0a\0\0\0", 12));
    EXPECT_EQ(Bytes("hs/seven.bin"), std::string("\x07\0\0\0\x03\0\0\0", 8) + kEmpty4);
    EXPECT_EQ(Bytes("hs/f.bin"), std::string("\0\0\x20\x40\0\0\0\xbf\0\0\x80\xbf", 12));  // 2.5, -0.5, -1
    EXPECT_FALSE(fs::exists(fs::current_path().parent_path() / "score.bin"));
    for (const char* bad : {"AddHighScore({}, 1)", "AddHighScore('a')", "AddHighScore2('a', 1)",
                            "AddHighScoreFloat('a', 'x')", "GetHighScores()", "GetHighScoresFloat({})"})
        ExpectScriptError(bad, "bad argument #");
}

TEST_F(ScoreBindingsTest, MiniGamesAreMarkedInTheSavedGamesFolder) {
    // Each table is taken between two changes, so a, b and c show three states of the file. 300
    // keeps its low byte, 300 - 256 = 44, while games 6 and 0 lie outside the five entries and
    // change nothing. A nil given as the second argument clears the mark, unlike an argument left
    // out, which sets 1.
    RunCases(
        "qz_savedGamesDir = 'Saved'\n"
        "SetMiniGameAvailable(3)\n"
        "local a = GetMiniGamesAvailable()\n"
        "SetMiniGameAvailable(2, 300)\n"
        "SetMiniGameAvailable(6) SetMiniGameAvailable(0)\n"
        "local b = GetMiniGamesAvailable()\n"
        "SetMiniGameAvailable(3, nil)\n"
        "local c = GetMiniGamesAvailable()\n"
        "run({{'3', a[3], 1}, {'2 not', a[2], nil}, {'2 kept to a byte', b[2], 44}, {'3 still', b[3], 1},\n"
        "     {'3 cleared', c[3], nil}, {'2 stays', c[2], 44}})\n");
    // Game n has byte n - 1, so 0x2c, which is 44, stands second. A zero byte is answered as nil.
    EXPECT_EQ(Bytes("Saved/mg_av"), std::string("\0\x2c\0\0\0", 5));
    // A file of two bytes is still read, with the games past its end answered as nil. Marking game
    // 5 then fills the gap with zeros up to the full five bytes; the text 'other' counts as a
    // plain 1.
    ScratchDirectory::Write("Saved/mg_av", "\x01\x02");
    RunCases(
        "qz_savedGamesDir = 'saved'\n"
        "local d = GetMiniGamesAvailable()\n"
        "SetMiniGameAvailable(5, 'other')\n"
        "run({{'short file 1', d[1], 1}, {'short file 2', d[2], 2}, {'short file 3', d[3], nil}})\n");
    EXPECT_EQ(Bytes("Saved/mg_av"), std::string("\x01\x02\0\0\x01", 5));
    // A saved-games folder that is no text, or an empty one (the file would stand at the root): nothing is
    // written and nothing is answered.
    RunCases(
        "qz_savedGamesDir = 12\n"
        "SetMiniGameAvailable(1)\n"
        "local n = GetMiniGamesAvailable()\n"
        "qz_savedGamesDir = ''\n"
        "SetMiniGameAvailable(1)\n"
        "local e = GetMiniGamesAvailable()\n"
        "qz_savedGamesDir = nil\n"
        "SetMiniGameAvailable(1)\n"
        "run({{'number', n, nil}, {'empty', e, nil}, {'nil', GetMiniGamesAvailable(), nil}})\n");
    // Lua 4.0 accepts a number where a text is wanted, so a folder called "12" would mean that the
    // number had been converted.
    EXPECT_FALSE(fs::exists("12"));
    EXPECT_FALSE(fs::exists("mg_av"));
    EXPECT_EQ(Bytes("Saved/mg_av"), std::string("\x01\x02\0\0\x01", 5));
    ExpectScriptError("SetMiniGameAvailable('three')", "bad argument #1 to \"SetMiniGameAvailable\"");
}

}  // namespace
