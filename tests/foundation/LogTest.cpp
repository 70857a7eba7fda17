/*
 * Checks the file log by writing real files in a temporary directory and reading them back. It
 * covers the open modes, keeping the file open or reopening it per write, writing without a usable
 * file, and the length limit of formatted text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "foundation/Log.h"

namespace {

namespace fs = std::filesystem;

// A missing file and an empty one both give an empty string, so a test that cares must ask for
// existence separately.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes running at the same time out of each
        // other's files.
        dir = fs::temp_directory_path() / ("veltrane-log-" + std::to_string(getpid()));
        fs::create_directories(dir);
        log.SetDebugOutput(nullptr);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
    FileLog log;
};

TEST_F(LogTest, CreateKeepOpenAndReopenPerWrite) {
    fs::path file = dir / "a.log";
    log.Open(file.c_str(), 'c', true);
    log.Printf("one %d\n", 1);
    log.Close();
    EXPECT_EQ(ReadAll(file), "one 1\n");

    // Not kept open: each line reaches the disk before Write returns, appended.
    log.Open(file.c_str(), 'c', false);
    log.Write("two\n");
    EXPECT_EQ(ReadAll(file), "two\n");
    log.Write("three\n");
    EXPECT_EQ(ReadAll(file), "two\nthree\n");

    // Mode 'a' keeps what is there.
    log.Open(file.c_str(), 'a', true);
    log.Write("four\n");
    // The file is still open here, so Flush is what brings the text to disk before it is read.
    log.Flush();
    EXPECT_EQ(ReadAll(file), "two\nthree\nfour\n");
    log.Close();
}

TEST_F(LogTest, AppendToMissingFileAndWriteAfterClose) {
    fs::path missing = dir / "missing.log";
    log.Open(missing.c_str(), 'a', true);
    // Mode 'a' does not create the file. The log still counts as enabled, but what is written goes
    // nowhere.
    EXPECT_TRUE(log.IsEnabled());
    log.Write("lost\n");
    EXPECT_FALSE(fs::exists(missing));

    fs::path file = dir / "b.log";
    log.Open(file.c_str(), 'c', true);
    log.Close();
    log.Write("after close\n");
    EXPECT_FALSE(log.IsEnabled());
    EXPECT_EQ(ReadAll(file), "");
}

TEST_F(LogTest, PrintfCutsAt1023Characters) {
    fs::path file = dir / "c.log";
    log.Open(file.c_str(), 'c', true);
    std::string text(3000, 'q');
    log.Printf("%s", text.c_str());
    log.Close();
    // Of 3000 formatted characters the first 1023 are written and the rest dropped.
    EXPECT_EQ(ReadAll(file).size(), 1023u);
}

}  // namespace
