#pragma once
// A fresh directory under the build tree ($VELT_TEST_SCRATCH, set by the tests' main; else the system's
// temporary folder) made the working directory for one test, removed afterwards. Game paths are relative
// to the working directory, as in the game.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/files/PathResolver.h"

class ScratchDirectory {
public:
    ScratchDirectory() {
        previous = std::filesystem::current_path();
        const std::filesystem::path base = Base();
        std::filesystem::create_directories(base);
        std::string pattern = (base / "scratch-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
        path = pattern;
        std::filesystem::current_path(path);
        pathResolver.ForgetAll();  // "." is another directory now
    }
    ~ScratchDirectory() {
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
        pathResolver.ForgetAll();
    }

    const std::filesystem::path& Path() const { return path; }

    // Where scratch folders are made: never the folder the test program was started in.
    static std::filesystem::path Base() {
        const char* base = std::getenv("VELT_TEST_SCRATCH");
        return base && *base ? std::filesystem::path(base)
                             : std::filesystem::temp_directory_path() / "veltrane-test-scratch";
    }

    // Writes a file (real path with "/"), making its folders.
    static void Write(const std::string& file, const std::string& bytes) {
        std::filesystem::path target(file);
        if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    static std::string Read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path previous;
    std::filesystem::path path;
};
