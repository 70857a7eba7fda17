// The forge yard's chain as the repository makes it: the generator writes the same bytes as are committed,
// and the engine, running the generator's build script, bakes and saves the same location files; both
// under a decimal-comma locale, whose numbers must not leak into any file.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "support/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;

fs::path Source() { return fs::path(std::getenv("VELT_SOURCE_DIR")); }

// A decimal-comma locale for the children: the system's, else one compiled under the scratch folder. Empty
// when neither is possible.
std::vector<std::pair<std::string, std::string>> DecimalCommaEnvironment(const fs::path& scratch) {
    const fs::path dir = scratch / "locale";
    const std::string command =
        "mkdir -p " + dir.string() + " && localedef -i de_DE -f UTF-8 " + dir.string() + "/de_DE.UTF-8 >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    return {{"LOCPATH", dir.string()}, {"LC_ALL", "de_DE.UTF-8"}, {"LANG", "de_DE.UTF-8"}};
}

std::string EnvPrefix(const std::vector<std::pair<std::string, std::string>>& environment) {
    std::string prefix = "env";
    for (const auto& [name, value] : environment) prefix += " " + name + "='" + value + "'";
    return prefix + " ";
}

// The files of a folder, relative to it, sorted.
std::vector<fs::path> FilesUnder(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), folder));
    std::sort(files.begin(), files.end());
    return files;
}

TEST(ForgeYardBuildTest, TheGeneratorWritesTheCommittedBytesUnderADecimalCommaLocale) {
    ScratchDirectory scratch;
    const auto environment = DecimalCommaEnvironment(scratch.Path());
    if (environment.empty()) GTEST_SKIP() << "no decimal-comma locale can be made here";
    const fs::path out = scratch.Path() / "root";
    const std::string command = EnvPrefix(environment) + "python3 " +
                                (Source() / "tools" / "forge_yard" / "make_forge_yard.py").string() + " " +
                                out.string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const std::vector<fs::path> written = FilesUnder(out / "data");
    ASSERT_GT(written.size(), 40u);
    for (const fs::path& file : written) {
        const fs::path committed = Source() / "data" / file;
        ASSERT_TRUE(fs::exists(committed)) << file << " is written but not committed";
        EXPECT_EQ(ScratchDirectory::Read((out / "data" / file).string()), ScratchDirectory::Read(committed.string()))
            << file << " differs from the committed file";
    }
    // Nothing of the generator's own lands beside what it writes.
    EXPECT_FALSE(fs::exists(Source() / "tools" / "__pycache__"));
}

// The engine's build of locations in a game folder of its own, by the build script of the tool's folder: the
// sources and the assets are the repository's, the saved files land in the scratch folder and equal the
// committed ones.
// The first location's text gives its size in the C locale's numbers: the line is looked for in it.
void ExpectBakedAsCommitted(const std::string& tool, const std::vector<const char*>& names, const std::string& size) {
    ScratchDirectory scratch;
    const auto comma = DecimalCommaEnvironment(scratch.Path());
    fs::create_directories("data/locations");
    for (const auto& entry : fs::directory_iterator(Source() / "data"))
        if (entry.path().filename() != "locations")
            fs::create_directory_symlink(entry.path(), "data" / entry.path().filename());
    fs::create_directory_symlink(Source() / "data" / "locations" / "src", "data/locations/src");
    fs::create_directories("tools/" + tool);
    fs::copy_file(Source() / "tools" / tool / "build.lua", "tools/" + tool + "/build.lua");

    std::vector<std::pair<std::string, std::string>> environment = {
        {"SDL_AUDIODRIVER", "dummy"},
        {"XDG_CONFIG_HOME", (scratch.Path() / "home").string()},
        {"XDG_DATA_HOME", (scratch.Path() / "home").string()}};
    environment.insert(environment.end(), comma.begin(), comma.end());
    ProgramRun run = RunProgramIn(
        VeltraneProgram(), {}, {"-window", "-size", "1024", "768", "-luamain", "tools\\" + tool + "\\build.lua"},
        environment, {SIGTERM}, [](const std::string&, std::chrono::duration<double>) { return false; },
        std::chrono::seconds(120));
    // The script ends the program with status 0 only after its last save.
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_FALSE(fs::exists("script_error.log")) << ScratchDirectory::Read("script_error.log");

    for (const char* name : names) {
        for (const char* extension : {".trn", ".col", ".dyn"}) {
            const std::string file = std::string(name) + extension;
            EXPECT_EQ(ScratchDirectory::Read("data/locations/" + file),
                      ScratchDirectory::Read((Source() / "data" / "locations" / file).string()))
                << file << " differs from the committed file";
        }
        // The walk area: the same but for its last byte, the walk-by-click switch the build's shell script
        // sets afterwards.
        const std::string area = ScratchDirectory::Read("data/locations/" + std::string(name) + ".area");
        const std::string committed =
            ScratchDirectory::Read((Source() / "data" / "locations" / name).string() + ".area");
        ASSERT_FALSE(area.empty());
        ASSERT_EQ(area.size(), committed.size()) << name;
        EXPECT_EQ(area.substr(0, area.size() - 1), committed.substr(0, committed.size() - 1)) << name;
        EXPECT_EQ(committed.back(), '\x01') << name;
        EXPECT_TRUE(fs::exists("data/locations/" + std::string(name) + "_image.tga")) << name;
        // A save makes no backup where nothing was replaced.
        EXPECT_FALSE(fs::exists("data/locations/_old.trn"));
    }
    const std::string first = ScratchDirectory::Read("data/locations/" + std::string(names.front()) + ".trn");
    EXPECT_NE(first.find(size), std::string::npos) << first.substr(0, 200);
}

TEST(ForgeYardBuildTest, TheEngineBakesAndSavesTheCommittedLocations) {
    ExpectBakedAsCommitted("forge_yard", {"forge_yard", "forge_path"}, "(size 64 64 40.00 0.50)");
}

TEST(ForgeYardBuildTest, TheEngineBakesAndSavesTheCommittedQuarry) {
    ExpectBakedAsCommitted("forge_quarry", {"forge_quarry"}, "(size 32 32 40.00 0.50)");
}

}  // namespace
