// Every reference script must print exactly what the 4.0 interpreter printed for it.

#include "lua4/Lua4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The reference scripts sit beside the source tree: ../shared/lua40 from the source root, which is
// VELT_SOURCE_DIR or, failing that, two levels above this program (build/bin).
std::filesystem::path ReferenceDir() {
    std::vector<std::filesystem::path> roots;
    if (const char* source = std::getenv("VELT_SOURCE_DIR")) roots.emplace_back(source);
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) roots.push_back(exe.parent_path().parent_path().parent_path());
    for (const auto& root : roots) {
        std::filesystem::path dir = root / ".." / "shared" / "lua40";
        if (std::filesystem::is_directory(dir)) return dir;
    }
    return roots.empty() ? std::filesystem::path("lua40") : roots.front() / ".." / "shared" / "lua40";
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the script as the standalone interpreter would, from its own folder, with standard output
// sent to a file.
std::string RunScript(const std::filesystem::path& script, int& status) {
    std::filesystem::path captured =
        std::filesystem::temp_directory_path() / ("lua4_reference_" + std::to_string(getpid()) + ".txt");
    std::filesystem::path oldDir = std::filesystem::current_path();
    std::filesystem::current_path(script.parent_path());
    std::fflush(stdout);
    int savedOut = dup(1);
    FILE* file = std::fopen(captured.c_str(), "wb");
    dup2(fileno(file), 1);
    lua4::State* state = lua4::Open();
    lua4::OpenBaseLib(state);
    lua4::OpenMathLib(state);
    lua4::OpenStringLib(state);
    lua4::OpenIoLib(state);
    status = lua4::DoFile(state, script.filename().c_str());
    lua4::Close(state);
    std::fflush(stdout);
    dup2(savedOut, 1);
    close(savedOut);
    std::fclose(file);
    std::filesystem::current_path(oldDir);
    std::string printed = ReadAll(captured);
    std::filesystem::remove(captured);
    return printed;
}

TEST(Lua4Reference, EveryScriptPrintsItsReferenceOutput) {
    std::vector<std::filesystem::path> scripts;
    for (const auto& entry : std::filesystem::directory_iterator(ReferenceDir())) {
        if (entry.path().extension() == ".lua") scripts.push_back(std::filesystem::canonical(entry.path()));
    }
    std::sort(scripts.begin(), scripts.end());
    ASSERT_FALSE(scripts.empty()) << "no reference scripts in " << ReferenceDir();
    for (const auto& script : scripts) {
        SCOPED_TRACE(script.filename().string());
        int status = -1;
        std::string printed = RunScript(script, status);
        std::filesystem::path expected = script;
        expected.replace_extension(".out");
        EXPECT_EQ(status, lua4::kOk);
        EXPECT_EQ(printed, ReadAll(expected));
    }
}

}  // namespace
