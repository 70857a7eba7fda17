// The sample game with everything its locations place: from the title into the yard (the apprentice, the
// items, the embers and their crackle), through the gate onto the path (the hound on its round, the rain),
// and it reads every file its data names. A missing or misspelt file shows in the log, and so does a script
// error: the run fails on either.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>

#include "MenuChoice.h"
#include "PlayerSteps.h"
#include "ProgramRun.h"
#include "TitlePicture.h"
#include "support/ScratchDirectory.h"

namespace {

// Enters the yard, sends the apprentice through the gate's teleport (the yard's fifth developer object) a
// second later, the path chosen in its menu, and on the path prints the hound's place each frame until it has walked a little way, and the
// line a level-up shows a second after it came.
const char* const kPlayer = R"(
function Render()
    gameRender()
    if not ThroughTheGate(1) then
        return
    end
    if travelled and not onPathAt and TrnName() == "forge_path" then
        onPathAt = currentTime
        -- As the engine shows a level-up: for no time of its own.
        HudText(Text("msg.newLevel"), -1, RGBA(1, 0.9, 0.6), nil, "newLevel")
    elseif onPathAt then
        if not hudSeen and currentTime >= onPathAt + 1 then
            hudSeen = 1
            write(_STDERR, "hud [" .. (yard.hud or "") .. "]\n")
        end
        local p = go("hound", "pos")
        write(_STDERR, format("hound %.1f %.1f\n", p.x, p.z))
        startX, startZ = startX or p.x, startZ or p.z
        -- Until it has set off on its round (it waits a little at each point), on a busy machine too.
        if hudSeen and abs(p.x - startX) + abs(p.z - startZ) > 40 or currentTime >= onPathAt + 20 then
            write(_STDERR, "on the path, rain " .. (yard.onPath or 0) .. "\n")
            Exit()
        end
    end
end
)";

TEST(ForgeDataRunTest, TheGameReadsEveryFileOfTheYardAndThePath) {
    ScratchDirectory game;
    std::filesystem::create_directory_symlink(title::GameData(), "data");
    ScratchDirectory::Write("play.lua", std::string(player_steps::kGame) + player_steps::kGate + kPlayer);
    ScratchDirectory::Write("input.txt", "# the gate's menu: the test chooses\n");
    ProgramRun run =
        RunProgramIn(VeltraneProgram(), {}, player_steps::PlayArgs(), player_steps::SilentEnvironment(game.Path()),
                     {SIGTERM}, player_steps::Choosing(), std::chrono::seconds(90));
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.output.find("on the path, rain 1"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("hud [A new level"), std::string::npos) << "the level-up stays a while";
    EXPECT_FALSE(std::filesystem::exists("script_error.log")) << ScratchDirectory::Read("script_error.log");
    std::istringstream lines(run.output);
    std::string line;
    float west = 1e9f, east = -1e9f, south = 1e9f, north = -1e9f;
    while (std::getline(lines, line)) {
        // The configuration scripts the command line names by default are passed over when missing.
        if (line.find("config_local") != std::string::npos) continue;
        for (const char* fault : {"Could not open", "not loaded", "not found", "Message:", "Fatal", "rror"})
            EXPECT_EQ(line.find(fault), std::string::npos) << line;
        float x = 0, z = 0;
        if (std::sscanf(line.c_str(), "hound %f %f", &x, &z) != 2) continue;
        west = std::min(west, x);
        east = std::max(east, x);
        south = std::min(south, z);
        north = std::max(north, z);
    }
    EXPECT_LE(west, east) << "the hound was on the path";
    EXPECT_GT(east - west + north - south, 20) << "and walked its round";
}

}  // namespace
