// The player's name on the start menu, played by replayed input alone over two runs of the program in one game
// folder: the first run makes the default profile (Continue with no save) and then the player's own, typed
// into the menu's edit, and starts a game with it; the next run's menu must show that name, not the first
// profile there is, and a click into the edit and a new name typed must give that name alone, not the shown
// one with the new one after it.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "PlayerSteps.h"
#include "ProgramRun.h"
#include "support/ScratchDirectory.h"

namespace {

constexpr const char* kPlayer = R"(
function Update()
    gameUpdate()
    RunSteps(90)
end
function ShownName()
    Say("name shown [" .. (GUIObjText("menu", "profile") or "") .. "]")
end
)";

// The first run: Continue with no save (the default profile is made for it), the note closed, then the
// player's name typed into the edit and a new game begun.
constexpr const char* kFirstRun = R"(
Step(Visible("menu"), function() Click(512, 436) end)
Step(Visible("note"), function() Input("0 key esc") end)
Step(Hidden("note"), function()
    Click(512, 321)
    Input("0.3 text rosa")
end)
Step(function() return GUIObjText("menu", "profile") == "rosa" end, function() Click(512, 384) end)
Step(function() return game.mode == "yard" end, function()
    Say("step: first run in the yard")
    Exit()
end)
)";

// The next run: the name the menu shows, then a click into the edit and another name typed, and a new game.
constexpr const char* kNextRun = R"(
Step(Visible("menu"), ShownName)
Step(Always, function()
    Click(512, 321)
    Input("0.3 text mila")
end)
Step(function() return currentTime >= at + 1.5 end, function()
    ShownName()
    Click(512, 384)
end)
Step(function() return game.mode == "yard" end, function()
    Say("step: next run in the yard")
    Exit()
end)
)";

std::string Play(const ScratchDirectory& game, const char* route) {
    player_steps::WriteGame(std::string(player_steps::kLua) + player_steps::kGame + kPlayer + route, "2.5 key enter\n");
    const ProgramRun run =
        RunProgramIn(VeltraneProgram(), {}, player_steps::PlayArgs(), player_steps::SilentEnvironment(game.Path()),
                     {SIGKILL}, player_steps::Never, std::chrono::seconds(120));
    EXPECT_EQ(FaultLines(run.output), std::vector<std::string>{}) << run.output;
    return run.output;
}

TEST(ForgeProfileTest, TheNameTypedIsShownAtTheNextStartAndANewOneTypedOverItReplacesIt) {
    ScratchDirectory game;
    const std::string first = Play(game, kFirstRun);
    ASSERT_NE(first.find("step: first run in the yard"), std::string::npos) << first;
    ASSERT_EQ(ScratchDirectory::Read("save/user_0/name"), "Apprentice");
    ASSERT_EQ(ScratchDirectory::Read("save/user_1/name"), "rosa");

    const std::string next = Play(game, kNextRun);
    ASSERT_NE(next.find("step: next run in the yard"), std::string::npos) << next;
    const size_t shown = next.find("name shown [");
    ASSERT_NE(shown, std::string::npos) << next;
    EXPECT_EQ(next.substr(shown, next.find('\n', shown) - shown), "name shown [rosa]") << "the name played last";
    EXPECT_NE(next.find("name shown [mila]\n"), std::string::npos) << "the name typed over the one shown: " << next;
    EXPECT_EQ(ScratchDirectory::Read("save/user_2/name"), "mila") << "the new name's profile";
}

}  // namespace
