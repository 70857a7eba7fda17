// The program as a mod would meet it: links in the game folder that lead out of it must not carry the
// engine's own writes (the script error log, SaveBitmap) to files outside.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>

#include "ProgramRun.h"
#include "support/GameTexts.h"
#include "support/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;

// Saves the screen through a link, then fails: both writes meet links that lead out.
const char* const kLinkedGame = R"(
frames = 0
function Update() end
function Render()
    frames = frames + 1
    if frames == 3 then
        SaveBitmap("shot.tga", GetScreenBitmap())
        SaveBitmap("shots/new.tga", GetScreenBitmap())
        error("text the script chooses")
    end
end
)";

TEST(WritesProgramTest, LinksOutOfTheGameFolderAreNotWrittenThrough) {
    const fs::path program = VeltraneProgram();
    ScratchDirectory game;
    const fs::path outside = game.Path().string() + "-outside";
    fs::create_directories(outside);
    ScratchDirectory::Write((outside / "profile").string(), "export KEEP=1\n");
    ScratchDirectory::Write("data/lua_scripts/_main.lua", kLinkedGame);
    WriteGameTexts();
    fs::create_symlink(outside / "profile", "script_error.log");
    fs::create_symlink(outside / "profile", "shot.tga");
    fs::create_directory_symlink(outside, "shots");

    ProgramRun run = RunProgram(
        program, {"-window", "-size", "320", "240"}, {}, SIGTERM,
        [](const std::string& output, std::chrono::duration<double>) {
            return output.find("Not writing \"script_error.log\"") != std::string::npos;
        },
        std::chrono::seconds(20));
    EXPECT_TRUE(run.signalled) << run.output;
    EXPECT_EQ(run.exitStatus, 0) << run.output;

    EXPECT_EQ(ScratchDirectory::Read((outside / "profile").string()), "export KEEP=1\n");
    EXPECT_FALSE(fs::exists(outside / "new.tga"));
    EXPECT_TRUE(fs::is_symlink("script_error.log"));
    for (const char* refused : {"Not writing \"shot.tga\": it is a symbolic link",
                                "Not writing \"shots/new.tga\": a folder link leads out of its folder",
                                "Not writing \"script_error.log\": it is a symbolic link"})
        EXPECT_NE(run.output.find(refused), std::string::npos) << refused << "\n" << run.output;
    std::error_code ignored;
    fs::remove_all(outside, ignored);
}

}  // namespace
