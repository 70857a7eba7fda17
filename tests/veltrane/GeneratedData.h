#pragma once
// The check of an asset generator's output: every file it wrote under a root of the test's own is committed
// in data/ with exactly those bytes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/ScratchDirectory.h"

// Compares each file under written/data with source/data; compared counts the files (a generator that wrote
// nothing compares none).
inline void ExpectCommittedBytes(const std::filesystem::path& written, const std::filesystem::path& source,
                                 int* compared) {
    namespace fs = std::filesystem;
    *compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(written / "data")) {
        if (!entry.is_regular_file()) continue;
        const fs::path file = fs::relative(entry.path(), written / "data");
        const fs::path committed = source / "data" / file;
        ASSERT_TRUE(fs::exists(committed)) << file << " is written but not committed";
        EXPECT_EQ(ScratchDirectory::Read(entry.path().string()), ScratchDirectory::Read(committed.string()))
            << file << " differs from the committed file";
        ++*compared;
    }
}

// Runs a generator (interpreter and script) with the root it writes under, quietly; the command when it fails.
inline ::testing::AssertionResult RunGenerator(const std::string& interpreter, const std::filesystem::path& script,
                                               const std::filesystem::path& root) {
    const std::string command = interpreter + " " + script.string() + " " + root.string() + " >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << command;
}
