// A question's two answer keys struck in one frame, by replayed input: on the start menu Esc asks "leave the
// game?"; Esc and Enter then come together, in either order. The question takes one answer, Esc's (it stays
// in the game), and the keys are spent with it: neither the start menu below (Enter begins a new game, Esc asks
// again) nor the game hears them. The player's script only watches and reports; every key is replayed input.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "PlayerSteps.h"
#include "ProgramRun.h"
#include "support/ScratchDirectory.h"

namespace {

// The title's prompt shows two seconds in; enter brings the start menu.
constexpr const char* kReplayStart = "2.5 key enter\n";

// Each answer the question takes is said; each round strikes both keys in one replayed frame (both lines
// written at once, so the replay hands them over together), then says what shows once the question is gone.
constexpr const char* kPlayer = R"(
gameQuitClosed = QuitClosed
function QuitClosed(name, visible, result)
    if not visible then
        Say("answered " .. tostring(result))
    end
    gameQuitClosed(name, visible, result)
end
function Update()
    gameUpdate()
    RunSteps(90)
end
function Report(round)
    Say(format("after %s: question %s menu %s mode %s", round, GUIVisible("quit") and "up" or "gone",
               GUIVisible("menu") and "up" or "gone", tostring(game.mode)))
end
function Round(name, keys)
    Step(Visible("menu"), function() Input("0 key esc") end)
    Step(Visible("quit"), function()
        Say("round " .. %name)
        Input(%keys)
    end)
    Step(Hidden("quit"), Always)
    -- A second later: whatever the keys could still set off has shown.
    Step(Always, Always)
    Step(Always, function() Report(%name) end)
end
Round("esc enter", "0 key esc\n0 key enter")
Round("enter esc", "0 key enter\n0 key esc")
Step(Always, function()
    Say("still running")
    Exit()
end)
)";

TEST(ForgeQuestionTest, EscAndEnterInOneFrameGiveTheQuestionOneAnswerAndReachNothingElse) {
    ScratchDirectory game;
    player_steps::WriteGame(std::string(player_steps::kGame) + player_steps::kLua + kPlayer, kReplayStart);
    const ProgramRun run =
        RunProgramIn(VeltraneProgram(), {}, player_steps::PlayArgs(), player_steps::SilentEnvironment(game.Path()),
                     {SIGTERM}, player_steps::Never, std::chrono::seconds(120));
    const std::string& out = run.output;
    ASSERT_EQ(run.exitStatus, 0) << out;
    for (const char* round : {"esc enter", "enter esc"}) {
        SCOPED_TRACE(round);
        const size_t from = out.find(std::string("round ") + round + "\n");
        ASSERT_NE(from, std::string::npos) << out;
        const std::string report = std::string("after ") + round + ": ";
        const size_t to = out.find(report, from);
        ASSERT_NE(to, std::string::npos) << "the game ended on the keys" << out;
        // One answer, Esc's.
        std::vector<std::string> answers;
        for (size_t at = out.find("answered ", from); at < to; at = out.find("answered ", at + 1))
            answers.push_back(out.substr(at, out.find('\n', at) - at));
        EXPECT_EQ(answers, std::vector<std::string>{"answered cancel"}) << out;
        // The question gone and not asked again, the start menu up, no new game begun.
        EXPECT_EQ(out.substr(to + report.size(), out.find('\n', to) - to - report.size()),
                  "question gone menu up mode title")
            << out;
    }
    EXPECT_NE(out.find("still running\n"), std::string::npos) << out;
    EXPECT_TRUE(FaultLines(out).empty()) << out;
    EXPECT_FALSE(std::filesystem::exists("script_error.log")) << ScratchDirectory::Read("script_error.log");
}

}  // namespace
