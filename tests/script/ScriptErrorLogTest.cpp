#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "script/ScriptErrorLog.h"
#include "support/ScratchDirectory.h"

namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

const std::string kDashes(64, '-');

}  // namespace

TEST(ScriptErrorLog, EachErrorAppendsItsOwnEntry) {
    ScratchDirectory scratch;
    ASSERT_TRUE(AppendScriptErrorLog("error: first\nstack traceback:\n"));
    ASSERT_TRUE(AppendScriptErrorLog("error: second"));
    std::string text = ReadAll("script_error.log");
    std::regex entry(kDashes + "\nDate: \\d\\d/\\d\\d/\\d\\d Time: \\d\\d:\\d\\d:\\d\\d\n");
    std::string rest = std::regex_replace(text, entry, "#");
    EXPECT_EQ(rest, "#error: first\nstack traceback:\n#error: second") << text;
}

TEST(ScriptErrorLog, GameFolderThatCannotTakeTheFileFallsBackToTheDataHome) {
    ScratchDirectory scratch;
    // A folder in the file's place cannot be opened for appending, whoever runs the test.
    std::filesystem::create_directory("script_error.log");
    std::string home = (scratch.Path() / "home").string();
    std::string previous = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    bool written = AppendScriptErrorLog("error: x");
    ::setenv("XDG_DATA_HOME", previous.c_str(), 1);
    EXPECT_TRUE(written);
    EXPECT_NE(ReadAll(home + "/veltrane/script_error.log").find("error: x"), std::string::npos);
}

// The text of every script error is the script's to choose: a link in the log's place must not carry it
// into a file outside the game folder.
TEST(ScriptErrorLog, ALinkInTheLogsPlaceIsNotWrittenThrough) {
    ScratchDirectory scratch;
    const std::filesystem::path outside = scratch.Path().string() + "-outside";
    ScratchDirectory::Write(outside.string(), "keep\n");
    std::filesystem::create_symlink(outside, "script_error.log");
    EXPECT_FALSE(AppendScriptErrorLog("error: echo evil >> ~/.profile\n"));
    FlushScriptErrorLog();
    EXPECT_EQ(ReadAll(outside), "keep\n");
    std::filesystem::remove(outside);
}

// A failing method errs on every access, a failing task every frame: the same error is counted, not
// written again, and the file keeps its last part once it reaches its limit.
TEST(ScriptErrorLog, RepeatsAreCountedAndTheFileStaysBounded) {
    ScratchDirectory scratch;
    FlushScriptErrorLog();
    for (int i = 0; i < 10000; ++i) ASSERT_TRUE(AppendScriptErrorLog("error: again\n"));
    ASSERT_TRUE(AppendScriptErrorLog("error: other\n"));
    ASSERT_TRUE(AppendScriptErrorLog("error: other\n"));
    FlushScriptErrorLog();
    std::regex entry(kDashes + "\nDate: \\d\\d/\\d\\d/\\d\\d Time: \\d\\d:\\d\\d:\\d\\d\n");
    EXPECT_EQ(std::regex_replace(ReadAll("script_error.log"), entry, "#"),
              "#error: again\n(repeated 9999 more times)\n#error: other\n(repeated 1 more times)\n");

    std::filesystem::remove("script_error.log");
    std::string filler(1000, 'x');
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(AppendScriptErrorLog(("error: " + std::to_string(i) + filler + "\n").c_str()));
    FlushScriptErrorLog();
    std::string text = ReadAll("script_error.log");
    EXPECT_LE(text.size(), kMaxScriptErrorLog + 1100);
    EXPECT_EQ(text.rfind("(older entries removed)\n" + kDashes, 0), 0u) << text.substr(0, 100);
    EXPECT_NE(text.find("error: 2999x"), std::string::npos);
    EXPECT_EQ(text.find("error: 0x"), std::string::npos);
}
