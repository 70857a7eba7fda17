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

// The source root: VELT_SOURCE_DIR or, failing that, two levels above this program (build/bin).
std::filesystem::path SourceRoot() {
    if (const char* source = std::getenv("VELT_SOURCE_DIR")) return source;
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : exe.parent_path().parent_path().parent_path();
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

std::vector<std::filesystem::path> ScriptsIn(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> scripts;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        if (entry.path().extension() == ".lua") scripts.push_back(std::filesystem::canonical(entry.path()));
    }
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

// The repository's own cases (tests/lua4/cases) always run; where the shared folder of reference scripts
// sits beside the checkout (../shared/lua40), its scripts run too, but for those the cases already hold.
TEST(Lua4Reference, EveryScriptPrintsItsReferenceOutput) {
    const std::filesystem::path cases = SourceRoot() / "tests" / "lua4" / "cases";
    std::vector<std::filesystem::path> scripts = ScriptsIn(cases);
    ASSERT_FALSE(scripts.empty()) << "no reference scripts in " << cases;
    for (const auto& shared : ScriptsIn(SourceRoot() / ".." / "shared" / "lua40")) {
        std::filesystem::path own = cases / shared.filename();
        bool held = std::filesystem::exists(own) && ReadAll(own) == ReadAll(shared);
        std::filesystem::path sharedOut = shared, ownOut = own;
        sharedOut.replace_extension(".out");
        ownOut.replace_extension(".out");
        if (!held || ReadAll(ownOut) != ReadAll(sharedOut)) scripts.push_back(shared);
    }
    for (const auto& script : scripts) {
        SCOPED_TRACE(script.string());
        int status = -1;
        std::string printed = RunScript(script, status);
        std::filesystem::path expected = script;
        expected.replace_extension(".out");
        EXPECT_EQ(status, lua4::kOk);
        EXPECT_EQ(printed, ReadAll(expected));
    }
}

}  // namespace
