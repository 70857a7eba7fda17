// The file and text functions of the scripts, as tables of cases run through the script host in a scratch game
// folder (local times in UTC).

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "bindings/GameBindings.h"
#include "foundation/Local.h"
#include "foundation/TextMode.h"
#include "gameflow/GameManager.h"
#include "platform/files/PathResolver.h"
#include "script/ScriptHooks.h"
#include "support/LuaCaseTable.h"
#include "support/ScriptTestFixture.h"

namespace {

namespace fs = std::filesystem;

// The case check, and a helper of these cases.
const std::string kCheck = std::string(kLuaCaseCheck) + "function pack(...) return arg end\n";

// These functions depend on process-wide state: the time zone, the text mode, the ident, the local
// texts and the save folder. The fixture pins the time zone before a test and puts all of them
// back afterwards, so the order of the tests does not matter.
class FileBindingsTest : public ScriptTest {
protected:
    void SetUp() override {
        // The text getenv points to may change with the next setenv, so it is copied before TZ is
        // overwritten.
        const char* tz = std::getenv("TZ");
        previousTz = tz ? tz : "";
        // An unset TZ and an empty one are different settings; the flag lets TearDown unset the
        // variable instead of leaving it empty.
        hadTz = tz != nullptr;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
        ScriptTest::SetUp();
    }
    void TearDown() override {
        ScriptTest::TearDown();
        scriptHostHooks.functionGroups[kScriptGroupGame] = {};
        // TextsLettersAndNumbers switches this to 1, which would change letter lengths in later
        // tests.
        utf8TextMode = 0;
        ident = Ident{};
        localTable.Clear();
        game.Saves().SetSaveDir(nullptr);
        if (hadTz)
            ::setenv("TZ", previousTz.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

    // Runs the cases with the checking functions; every failing case is reported.
    void RunCases(const std::string& cases) {
        // The checking functions are put before the cases in the same chunk. A failed ASSERT here
        // leaves only RunCases, so the calling test goes on to its own checks and its clean-up.
        ASSERT_EQ(Run(kCheck + cases), 0) << ErrorLog();
        // A chunk can end with status 0 and still have failing cases, since these are gathered in
        // a global text. It is empty when every case held.
        EXPECT_EQ(Global("failures"), "");
    }

    std::string previousTz;
    bool hadTz = false;
};

// Functions with two results are called into locals first, because Lua keeps just the first result
// of a call in the middle of a list. IntToShort(-1) splits into the halves 65535 and 65535, and
// ShortToInt(1, 2) joins them as 1 * 65536 + 2 = 65538. GetLetter answers an empty text of length
// 0 one place past the end, and nil further out.
TEST_F(FileBindingsTest, TextsLettersAndNumbers) {
    // Backslashes are doubled for C++ and then read by Lua: '\\226' reaches Lua as a decimal
    // escape for one byte, and four backslashes in a path become a single one.
    RunCases(
        "local e = '\\226\\130\\172'\n"  // the euro sign, three bytes
        "local up = CharUpper(strrep('a', 2000))\n"
        "local hi, lo = IntToShort(-1)\n"
        "local b, bn = GetLetter(e .. 'x', 1)\n"
        "local past, pastn = GetLetter('ab', 3)\n"
        "local missing = Str('no.key')\n"
        "SetIdent('abcdefghijkl', 7.9)\n"
        "local idn, idv = GetIdent()\n"
        "run({\n"
        "  {'strchr first', strchr('abc', 'a'), 1}, {'strchr third', strchr('xya', 'a'), 3},\n"
        "  {'strchr none', strchr('abc', 'z'), nil}, {'strchr empty', strchr('abc', ''), 4},\n"
        "  {'StrCmp <', StrCmp('a', 'b'), -1}, {'StrCmp >', StrCmp('b', 'a'), 1}, {'StrCmp =', StrCmp('a', 'a'), 0},\n"
        "  {'StrCmp unsigned', StrCmp('\\200', 'a'), 1},\n"
        "  {'CharUpper cut', strlen(up), 1023}, {'CharUpper text', up, strrep('A', 1023)},\n"
        "  {'CharUpper A-Z only', CharUpper('ab\\233z'), 'AB\\233Z'}, {'CharLower', CharLower('AbC\\201'), 'abc\\201'},\n"
        "  {'IntToShort high', hi, 65535}, {'IntToShort low', lo, 65535},\n"
        "  {'ShortToInt -1', ShortToInt(65535, 65535), -1}, {'ShortToInt', ShortToInt(1, 2), 65538},\n"
        "  {'byte letter', b, '\\226'}, {'byte length', bn, 1}, {'SLen bytes', SLen(e .. 'x'), 4},\n"
        "  {'past end', past, ''}, {'past end length', pastn, 0}, {'further out', GetLetter('ab', 4), nil},\n"
        "  {'index below 1', GetLetter('ab', -3), 'a'},\n"
        "  {'ident name', idn, 'abcdefghi'}, {'ident number', idv, 7},\n"
        "  {'Str missing', missing, '-- not found --: no.key'},\n"
        "  {'CutFileExt dir dot', CutFileExt('dir.v1\\\\file'), 'dir'}, {'CutFileExt none', CutFileExt('name'), 'name'},\n"
        "  {'ExtractFileExt', ExtractFileExt('a.b.c'), 'c'}, {'ExtractFileExt none', ExtractFileExt('abc'), ''},\n"
        "  {'ExtractFileName', ExtractFileName('a\\\\b\\\\c.txt'), 'c.txt'},\n"
        "  {'ExtractFileName 0', ExtractFileName('a\\\\b\\\\c.txt', 0), 'c'},\n"
        "  {'ExtractFileName plain', ExtractFileName('c.txt'), 'c.txt'},\n"
        "  {'StrCutSubStr first only', StrCutSubStr('abcabc', 'bc'), 'aabc'},\n"
        "  {'StrCutSubStr none', StrCutSubStr('abc', 'x'), nil}, {'StrCutSubStr empty', StrCutSubStr('abc', ''), 'abc'},\n"
        "})\n");
    // The mode changes while the same Lua state stays open, so the functions must look at it on
    // each call. The position given to GetLetter still counts bytes: the euro sign fills bytes 1
    // to 3, so 'x' is asked for at 4. SLen now counts letters, 2 instead of 4.
    utf8TextMode = 1;
    RunCases(
        "local e = '\\226\\130\\172'\n"
        "local l1, n1 = GetLetter(e .. 'x', 1)\n"
        "local l4, n4 = GetLetter(e .. 'x', 4)\n"
        "run({{'utf8 letter', l1, e}, {'utf8 length', n1, 3}, {'next letter', l4, 'x'}, {'next length', n4, 1},\n"
        "     {'SLen utf8', SLen(e .. 'x'), 2}})\n");
    // The argument at fault differs from call to call, so only the common start of the message is
    // compared.
    for (const char* bad : {"strchr('a')", "CharUpper({})", "IntToShort('x')", "ShortToInt(1)", "SetIdent('a')",
                            "CutFileExt()", "StrCutSubStr('a')"})
        ExpectScriptError(bad, "bad argument #");
    // These three report a missing or wrong name in words of their own, without an argument
    // number.
    ExpectScriptError("FDateTime({})", "(file name expected)");
    ExpectScriptError("FindDir()", "(dir name expected)");
    ExpectScriptError("NameSavedGame(nil)", "(file name expected)");
}

TEST_F(FileBindingsTest, FilesListsTimesAndTextFiles) {
    // The files are written in one case and asked for in another (saves\a.TXT), so the lookup has
    // to ignore case while the lists give the names as they stand on disk.
    ScratchDirectory::Write("Saves/A.txt", "a");
    ScratchDirectory::Write("Saves/Sub/deep.dat", "d");
    // With 20 bytes the file is too short to hold a saved game's name, so the answer is nil and
    // not a part of the text.
    ScratchDirectory::Write("Saves/short.sav", std::string(20, 'x'));
    // The length 9 is given because a plain literal would end at its zero byte. The name read back
    // stops at that zero, so "junk" must not appear in it.
    ScratchDirectory::Write("Saves/named.sav", std::string("Hero\0junk", 9) + std::string(31, 'y'));
    // Without a zero byte the name is cut at 31 letters, though the file has 40.
    ScratchDirectory::Write("Saves/full.sav", std::string(40, 'z'));
    ScratchDirectory::Write("Only/Dirs/file.bin", "b");
    // The names become lower-case keys, so "B.tga" and "b.TGA" are one entry and the later line
    // replaces the earlier. The quotes allow a name with a blank in it, and a line without a blank
    // gives no entry.
    ScratchDirectory::Write("Pics/descript.ion",
                            "\"My Pic.TGA\" a picture\r\nB.tga second\r\nnoblank\r\nb.TGA later\r\n");
    // FileToStr joins the lines with '|' and keeps each line's '\n' while the '\r' goes, so these
    // three lines come back as 'a\n|b\n|c\n'.
    ScratchDirectory::Write("three.txt", "a\r\nb\r\nc\r\n");
    ScratchDirectory::Write("cfg.txt", "(Title \"Hello World\" 5)\n(other x)\n");
    // The second 1000000000 after the start of 1970 is 2001-09-09 01:46:40 in UTC, the date the
    // cases expect. from_sys is needed because the file clock may count from another epoch than
    // the system clock.
    fs::last_write_time(
        "Saves/A.txt", fs::file_time_type::clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1000000000))));
    // The names of the first locals are one place off: s receives the year, y the month, mo the
    // day, d the hour, h the minute and mi the second. The four files counted are A.txt and the
    // three saves; the folder Sub shows up only when the second argument is 1.
    RunCases(
        "local t, s, y, mo, d, h, mi, se = FDateTime('saves\\\\a.TXT')\n"
        "local files, up = GetFilesList('SAVES\\\\*.*')\n"
        "local dirs, up2 = GetFilesList('saves\\\\*', 1)\n"
        "local top, up3 = GetFilesList('*.txt')\n"
        "local timed = GetFilesList('saves\\\\a.*', 0, 2)\n"
        "local desc = GetFilesDescription('pics')\n"
        "local desc2 = GetFilesDescription('pics\\\\')\n"
        "local desc3 = GetFilesDescription('PICS\\\\DESCRIPT.ION')\n"
        "run({\n"
        "  {'time', t, 1000000000}, {'year', s, 2001}, {'month', y, 9}, {'day', mo, 9}, {'hour', d, 1},\n"
        "  {'minute', h, 46}, {'second', mi, 40}, {'FDateTime none', FDateTime('nothing.*'), nil},\n"
        "  {'files', getn(files), 4}, {'first file', files[1], 'A.txt'}, {'parent met', up, 1},\n"
        "  {'dirs', getn(dirs), 1}, {'dir', dirs[1], 'Sub'}, {'parent met in dirs', up2, 1},\n"
        "  {'game folder', getn(top), 2}, {'no parent at the top', up3, nil},\n"
        "  {'detail name', timed[1].name, 'A.txt'}, {'detail time', timed[1].time, 1000000000},\n"
        "  {'detail year', timed[1].year, 2001}, {'detail sec', timed[1].sec, 40},\n"
        "  {'FindDir', FindDir('saves\\\\sub'), 1}, {'FindDir file', FindDir('saves\\\\a.txt'), nil},\n"
        "  {'IsFileInDir', IsFileInDir('saves\\\\*.txt'), 1}, {'IsFileInDir none', IsFileInDir('saves\\\\*.dat'), nil},\n"
        "  {'IsFileInDir below', IsFileInDir('saves\\\\*.dat', 1), 1},\n"
        "  {'none at the top', IsFileInDir('*.dat'), nil},\n"
        "  {'no folder: from the game folder down', IsFileInDir('*.dat', 1), 1},\n"
        "  {'only folders', IsFileInDir('only\\\\d*'), nil}, {'only folders below', IsFileInDir('only\\\\*.bin', 1), 1},\n"
        "  {'short save', NameSavedGame('saves\\\\short.sav'), nil}, {'named', NameSavedGame('saves\\\\named.sav'), 'Hero'},\n"
        "  {'no zero', NameSavedGame('saves\\\\full.sav'), strrep('z', 31)}, {'empty name', NameSavedGame(''), nil},\n"
        "  {'missing save', NameSavedGame('none.sav'), nil},\n"
        "  {'quoted', desc['my pic.tga'], 'a picture\\n'}, {'later wins', desc['b.tga'], 'later\\n'},\n"
        "  {'no blank', desc['noblank'], nil}, {'trailing backslash', desc2['my pic.tga'], 'a picture\\n'},\n"
        "  {'the list named', desc3['b.tga'], 'later\\n'}, {'no list', next(GetFilesDescription('none'), nil), nil},\n"
        "  {'FileToStr', FileToStr('THREE.txt'), 'a\\n|b\\n|c\\n'}, {'FileToStr none', FileToStr('none.txt'), nil},\n"
        "  {'StrInFile', StrInFile('cfg.txt', 'Title'), 'Hello World'}, {'key case', StrInFile('cfg.txt', 'title'), nil},\n"
        "})\n");
}

// Folders are made by the engine's writer, and removed where scripts may remove files: inside the game folder or
// the data home (never either itself), following no link.
TEST_F(FileBindingsTest, FoldersAreMadeAndRemovedOnlyWhereTheyMayBe) {
    // The save folder is set for the whole process, so TearDown clears it again.
    ASSERT_TRUE(game.Saves().SetSaveDir("save"));
    ScratchDirectory::Write("save/user1/game.sav", "s");
    ScratchDirectory::Write("save/user1/inner/x.bin", "x");
    ScratchDirectory::Write("save/full/y.bin", "y");
    ScratchDirectory::Write("keep/precious.txt", "p");
    ScratchDirectory::Write("old/notes/a.txt", "a");
    fs::create_directories("save/empty");
    // The target is made absolute because a relative one would be looked up from the folder the
    // link lies in. This link sits inside a tree that is removed, the next one is itself the
    // folder asked for.
    fs::create_symlink(fs::absolute("keep"), "save/user1/out");
    fs::create_symlink(fs::absolute("keep"), "save/link");
    // This folder is never made by the test. It is only a name CreateDirectory must refuse, and
    // its absence is checked afterwards.
    const fs::path outside = fs::current_path().parent_path() / (fs::current_path().filename().string() + "-out");
    // A folder beside the game folder, which no script may remove.
    const fs::path beside = fs::current_path().parent_path() / (fs::current_path().filename().string() + "-keep");
    fs::create_directories(beside);
    std::ofstream(beside / "kept.txt") << "k";
    const fs::path home = DataHomeFolder();
    // With an empty home the tree below would be a relative path inside the game folder, and the
    // data home cases would check the wrong place.
    ASSERT_FALSE(home.empty());
    // Named for this process: the data home is shared by the tests that run at once.
    const fs::path homeTree = home / ("removed_" + std::to_string(::getpid()));
    fs::create_directories(homeTree / "inner");
    // Without its second argument RemoveDirectory takes only an empty folder: save\full stays and
    // save\EMPTY goes. With 1 it removes a whole tree, yet a link, a path that climbs out and the
    // two root folders are still refused.
    RunCases(
        "run({\n"
        "  {'made', CreateDirectory('made\\\\Deep'), 1}, {'there', FindDir('made\\\\deep'), 1},\n"
        "  {'made before', CreateDirectory('MADE\\\\deep'), 1},\n"
        "  {'leading out', CreateDirectory('..\\\\" +
        outside.filename().string() +
        "'), nil},\n"
        "  {'without contents', RemoveDirectory('save\\\\full'), nil},\n"
        "  {'empty', RemoveDirectory('save\\\\EMPTY'), 1},\n"
        "  {'a tree with a link inside', RemoveDirectory('save\\\\user1', 1), 1},\n"
        "  {'a link', RemoveDirectory('save\\\\link', 1), nil},\n"
        "  {'elsewhere in the game folder', RemoveDirectory('old\\\\notes', 1), 1},\n"
        "  {'in the data home', RemoveDirectory('" +
        homeTree.string() +
        "', 1), 1},\n"
        "  {'climbing out', RemoveDirectory('..\\\\" +
        beside.filename().string() +
        "', 1), nil},\n"
        "  {'the game folder itself', RemoveDirectory('.', 1), nil},\n"
        "  {'the data home itself', RemoveDirectory('" +
        home.string() +
        "', 1), nil},\n"
        "})\n");
    // The disk is looked at as well as the answers, since a refusal could come after something was
    // already deleted. The folder keeps the case of the first call; the later MADE\deep found it
    // and made no second one.
    EXPECT_TRUE(fs::is_directory("made/Deep"));
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_TRUE(fs::exists("save/full/y.bin"));
    EXPECT_FALSE(fs::exists("save/empty"));
    EXPECT_FALSE(fs::exists("save/user1"));
    EXPECT_FALSE(fs::exists("old/notes"));
    // Only the folder named is removed; its parent stays although it is now empty.
    EXPECT_TRUE(fs::is_directory("old"));
    EXPECT_FALSE(fs::exists(homeTree));
    fs::remove_all(homeTree);  // when it was refused
    EXPECT_TRUE(fs::is_directory(home));
    EXPECT_TRUE(fs::exists(beside / "kept.txt"));
    // It lies beside the scratch folder and not in it, so the test has to remove it itself.
    fs::remove_all(beside);
    // Both links point at this folder. The file survives only if removing save/user1 deleted the
    // link inside it and not what the link leads to.
    EXPECT_TRUE(fs::exists("keep/precious.txt"));
    EXPECT_TRUE(fs::is_symlink("save/link"));
    EXPECT_TRUE(fs::is_directory("save"));
}

}  // namespace
