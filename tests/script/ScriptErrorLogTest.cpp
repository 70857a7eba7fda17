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
