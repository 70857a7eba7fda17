// The sample game's title stage is played, not edited: a user's click on the apprentice standing at the
// forge's door, and the mouse moved away after it, leave him where he stands.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "ProgramRun.h"
#include "TitlePicture.h"
#include "support/ScratchDirectory.h"
// Last: Xlib's macros would meet the engine's names.
#include "XServer.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

// The game's main script; once the stage stands, the editor's switch, the apprentice's place and the screen
// point of his middle are reported; a second after the click the place is reported again and the program ends.
const char* const kPlayer = R"(
dofile("data\\lua_scripts\\_main.lua")
gameUpdate = Update
function Update()
    gameUpdate()
    if not title.apprentice then
        return
    end
    local p = go(title.apprentice, "pos")
    if not reported and currentTime >= 1 then
        reported = currentTime
        local s = MapWorldToScreen({x = p.x, y = p.y + 40, z = p.z})
        write(_STDERR, format("editor %d\n", TerrainEnableEditor() and 1 or 0))
        write(_STDERR, format("before %.2f %.2f %.2f\n", p.x, p.y, p.z))
        write(_STDERR, format("figure at %d %d\n", s.x, s.y))
    end
    if reported and not clickedAt and MouseIs("lbutton") then
        clickedAt = currentTime
        write(_STDERR, "pressed\n")
    end
    if clickedAt and currentTime >= clickedAt + 1 then
        write(_STDERR, format("after %.2f %.2f %.2f\n", p.x, p.y, p.z))
        Exit()
    end
end
)";

constexpr const char* kSettings =
    "[Software\\Corvane\\Veltrane]\nScrWidth=dword:1024\nScrHeight=dword:768\nScrBitDepth=dword:32\n";

TEST(TitleStageTest, AClickOnTheApprenticeLeavesHimWhereHeStands) {
    XServer x(kWidth, kHeight);
    if (!x.Started()) GTEST_SKIP() << x.Error();
    ScratchDirectory game;
    std::filesystem::create_directory_symlink(title::GameData(), "data");
    ScratchDirectory::Write("play.lua", kPlayer);
    ScratchDirectory::Write("config/veltrane/settings", kSettings);

    // The button pressed on him once his screen point is known; once the program has seen it down, the mouse
    // drawn away across the stage, as one dragging him would, and the button let go.
    bool clicked = false, dragged = false;
    int fx = 0, fy = 0;
    auto play = [&](const std::string& output, std::chrono::duration<double>) {
        const size_t at = output.find("figure at ");
        if (!clicked && at != std::string::npos && output.find('\n', at) != std::string::npos &&
            std::sscanf(output.c_str() + at, "figure at %d %d", &fx, &fy) == 2) {
            clicked = true;
            x.Press(fx, fy);
        }
        if (clicked && !dragged && output.find("pressed\n") != std::string::npos) {
            dragged = true;
            for (int step = 1; step <= 10; ++step) x.Move(fx - 25 * step, fy + 8 * step);
            x.Release();
        }
        return false;  // the script ends the program
    };
    ProgramRun run = RunProgramIn(VeltraneProgram(), {}, {"-window", "-size", "1024", "768", "-luamain", "play.lua"},
                                  {{"DISPLAY", x.Name()},
                                   {"SDL_VIDEODRIVER", "x11"},
                                   {"SDL_AUDIODRIVER", "dummy"},
                                   {"XDG_CONFIG_HOME", (game.Path() / "config").string()},
                                   {"XDG_DATA_HOME", (game.Path() / "home").string()}},
                                  {SIGTERM}, play, std::chrono::seconds(60));
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_FALSE(std::filesystem::exists("script_error.log")) << ScratchDirectory::Read("script_error.log");
    ASSERT_TRUE(clicked) << run.output;
    EXPECT_NE(run.output.find("editor 0"), std::string::npos) << run.output;
    float before[3] = {}, after[3] = {};
    const size_t b = run.output.find("before "), a = run.output.find("after ");
    ASSERT_NE(b, std::string::npos) << run.output;
    ASSERT_NE(a, std::string::npos) << run.output;
    ASSERT_EQ(std::sscanf(run.output.c_str() + b, "before %f %f %f", &before[0], &before[1], &before[2]), 3);
    ASSERT_EQ(std::sscanf(run.output.c_str() + a, "after %f %f %f", &after[0], &after[1], &after[2]), 3);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(after[i], before[i], 0.01f) << "axis " << i << "\n" << run.output;
}

}  // namespace
