// The sample game's keys played headless through replayed input: keys mashed while the intro and the yard's
// load screen run leave the game running, Esc while playing asks whether to leave (Esc answers stay, Enter
// leave), and the location editor's key does nothing for a player, only with the developer switch. Every
// run's log must be free of files that could not be opened, fatal errors and script errors.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "PlayerSteps.h"
#include "ProgramRun.h"
#include "TitlePicture.h"
#include "support/ImageFixtures.h"
#include "support/ScratchDirectory.h"

namespace {

using title::BitmapPtr;
using title::LoadRgb;

// The title's prompt shows two seconds in; enter brings the start menu.
constexpr const char* kReplayStart = "2.5 key enter\n";

// The player: the game's main script, a way to append input to the replay, a picture of each chosen frame,
// and the route (PlayerSteps.h). Mash() strikes the keys of a hand hitting the keyboard, all in one pass.
// CloseQuestions() answers every question up with Esc, one press at a time, and holds once none is up.
constexpr const char* kPlayer = R"(
function Update()
    gameUpdate()
    RunSteps(120)
end
function Mash(delay)
    Input(delay .. " key space")
    local keys = {"esc", "enter", "i", "t", "f5", "enter", "esc"}
    local i = 1
    while keys[i] do
        Input("0 key " .. keys[i])
        i = i + 1
    end
end
escAt = 0
function CloseQuestions()
    if not GUIIsModal() then
        return 1
    end
    if currentTime > escAt + 0.6 then
        escAt = currentTime
        Input("0 key esc")
    end
end
)";

// A new game; keys mashed as the intro begins (its skip takes the first of them, the rest come while the yard
// loads) and again in the yard, once no question is up; then Esc asks, Esc stays, F9 (the editor's key) is
// struck, Esc asks again and Enter leaves for the start menu, where Esc and Enter leave the program.
constexpr const char* kRoute = R"(
Step(function() return GUIVisible("menu") end, function() Click(512, 384) end)
Step(function() return game.mode == "intro" end, function()
    Mash("0.25")
    Mash("0.05")
end)
Step(function() return game.mode == "yard" end, function() Say("in the yard") end)
Step(CloseQuestions, function() Mash("0.3") end)
Step(CloseQuestions, function() Say("still running") end)
Step(Always, function() Shoot("before.tga") end)
Step(Always, function() Input("0 key esc") end)
Step(function() return GUIVisible("quit") end, function() Shoot("quit.tga") end)
Step(Always, function() Input("0 key esc") end)
Step(function() return not GUIVisible("quit") end, function() Say("stayed") end)
Step(Always, function() Input("0 key f9") end)
Step(Always, function() Say("editor " .. (TerrainEnableEditor() and "on" or "off")) end)
Step(Always, function() Input("0 key esc") end)
Step(function() return GUIVisible("quit") end, function()
    Say("leaving")
    Input("0 key enter")
end)
Step(function() return game.mode == "title" and GUIVisible("menu") end, function()
    Say("at the start menu")
    Input("0 key esc")
end)
Step(function() return GUIVisible("quit") end, function() Input("0 key enter") end)
)";

ProgramRun Play(const ScratchDirectory& game, const std::string& route) {
    player_steps::WriteGame(
        std::string(player_steps::kGame) + player_steps::kShots + kPlayer + player_steps::kLua + route, kReplayStart);
    const std::string samples = (game.Path() / "samples.raw").string();
    return RunProgramIn(VeltraneProgram(), {}, player_steps::PlayArgs(), RecordedGameEnvironment(game.Path(), samples),
                        {SIGTERM}, player_steps::Never, std::chrono::seconds(170));
}

uint32_t PixelAt(const Bitmap& shot, int x, int y) {
    return fixtures::PixelAt(shot, uint32_t(x), uint32_t(y)) & 0xFFFFFF;
}

TEST(ForgeKeysTest, MashedKeysLeaveTheGameRunningAndEscAsksBeforeLeaving) {
    ScratchDirectory game;
    const ProgramRun run = Play(game, kRoute);
    const std::string& out = run.output;
    EXPECT_EQ(run.exitStatus, 0) << out;
    EXPECT_EQ(FaultLines(out), std::vector<std::string>{}) << out;
    EXPECT_EQ(out.find("stopped at step"), std::string::npos) << out;
    // The program ended by the question's answer, after each step in its turn.
    size_t at = 0;
    for (const char* line : {"in the yard\n", "still running\n", "shot quit.tga\n", "stayed\n", "editor off\n",
                             "leaving\n", "at the start menu\n"}) {
        at = out.find(line, at);
        ASSERT_NE(at, std::string::npos) << "no \"" << line << "\" in its turn:\n" << out;
    }

    // The question over the yard: its panel where its file puts it, the scene round it as before.
    BitmapPtr before = LoadRgb("before.tga"), quit = LoadRgb("quit.tga");
    ASSERT_TRUE(before && quit);
    int changed = 0, panel = 0;
    for (int y = 320; y < 450; y += 2)
        for (int x = 364; x < 660; x += 2) {
            const uint32_t a = PixelAt(*before, x, y), b = PixelAt(*quit, x, y);
            changed += a != b;
            panel += 1;
        }
    EXPECT_GT(changed, panel * 3 / 4) << "the question's window";
}

// With the developer switch on, as a developer's config_local.lua sets it, F9 switches the editor on.
constexpr const char* kDeveloperRoute = R"(
locationEditor = 1
Step(function() return GUIVisible("menu") end, function() Click(512, 384) end)
Step(function() return game.mode == "intro" end, function() Input("0.3 key space") end)
Step(function() return game.mode == "yard" end, function() Input("0 key f9") end)
Step(Always, function()
    Say("editor " .. (TerrainEnableEditor() and "on" or "off"))
    Exit()
end)
)";

TEST(ForgeKeysTest, TheEditorsKeyNeedsTheDeveloperSwitch) {
    ScratchDirectory game;
    const ProgramRun run = Play(game, kDeveloperRoute);
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(FaultLines(run.output), std::vector<std::string>{}) << run.output;
    EXPECT_NE(run.output.find("editor on\n"), std::string::npos) << run.output;
}

}  // namespace
