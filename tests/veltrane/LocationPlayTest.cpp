// The program plays a location the test generates: the hero its game-object file traces, and a user's click
// on the ground beyond a wall walking the hero round the wall along a found path.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "location/Location.h"
#include "support/GameTexts.h"
#include "support/ScratchDirectory.h"
// Last: Xlib's macros would meet the engine's names.
#include "XServer.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kSide = 12;                      // squares each way, 20 across: x and z run from -120 to 120
constexpr int kWallColumn = 8;                 // the wall's vertices stand at x = 40 ...
constexpr int kWallFirst = 2, kWallLast = 10;  // ... from z = -80 to 80

// The location: flat ground with a high ridge of vertices (the wall, whose squares cannot be walked), the
// walk area with walking by mouse on, and the hero in its game-object file, traced by the camera.
void WriteLocation() {
    std::string trn = "(size " + std::to_string(kSide) + " " + std::to_string(kSide) + " 20 0.5)\n(name \"yard\")\n";
    for (int row = 0; row <= kSide; ++row)
        for (int column = 0; column <= kSide; ++column) {
            const bool wall = column == kWallColumn && row >= kWallFirst && row <= kWallLast;
            trn += "(vert " + std::to_string(row * (kSide + 1) + column) + " 1 0 " + (wall ? "150" : "0") + " 0 0)\n";
        }
    trn += "(computeNormals)\n";
    ScratchDirectory::Write("data/locations/yard.trn", trn);
    // The walk area as the program would build it, with clicks on the ground walking the hero.
    Location location;
    LocationFiles::Texts texts;
    texts.trn = trn;
    location.Files().LoadFromMemory("data\\locations\\yard.trn", texts, 0, 0);
    location.Files().walkByMouse = 1;
    ScratchDirectory::Write("data/locations/yard.area", location.Files().AreaFileBytes());
    ScratchDirectory::Write("data/objects/hero.actor", "(name \"hero\") (codeName \"hero\") (hp 100)\n");
    ScratchDirectory::Write("data/locations/yard.dyn",
                            "(obj \"data\\objects\\hero.actor\"\n (pos 0 0 0)\n (trace)\n)\n");
}

// Loads the location with its editor off, reports the hero's place every frame and the screen point of the
// click's target once the view has settled, and ends the program once the hero stands beyond the wall.
const char* const kPlay = R"(
frames = 0
function Update()
    frames = frames + 1
    if frames == 1 then
        TerrainLoad("data\\locations\\yard.trn")
        TerrainEnableEditor(0)
        return
    end
    local p = go("hero", "pos")
    write(_STDERR, format("hero %.2f %.2f\n", p.x, p.z))
    if frames == 30 then
        local t = MapWorldToScreen({x = 90, y = 0, z = 0})
        write(_STDERR, format("target at %d %d\n", t.x, t.y))
    end
    if p.x > 80 then
        write(_STDERR, "arrived\n")
        Exit()
    end
end
function Render()
end
)";

constexpr const char* kSettings =
    "[Software\\Corvane\\Veltrane]\nScrWidth=dword:640\nScrHeight=dword:480\nScrBitDepth=dword:32\n";

TEST(LocationPlayTest, TheTracedHeroWalksRoundAWallToWhereTheGroundWasClicked) {
    XServer x(kWidth, kHeight);
    if (!x.Started()) GTEST_SKIP() << x.Error();
    ScratchDirectory game;
    WriteGameTexts();
    WriteLocation();
    ScratchDirectory::Write("play.lua", kPlay);
    ScratchDirectory::Write("config/veltrane/settings", kSettings);

    // The button is held until the hero has set off, so a slow frame under load cannot miss a click
    // shorter than itself; a press the program has not acted on after a few dozen frames is made again.
    bool clicked = false, released = false;
    int tx = 0, ty = 0, presses = 0;
    size_t pressedAt = 0;
    auto play = [&](const std::string& output, std::chrono::duration<double>) {
        const size_t at = output.find("target at ");
        if (!clicked && at != std::string::npos && output.find('\n', at) != std::string::npos) {
            std::sscanf(output.c_str() + at, "target at %d %d", &tx, &ty);
            x.Press(tx, ty);
            clicked = true;
            ++presses;
            pressedAt = output.size();
        }
        if (clicked && !released) {
            int frames = 0;
            for (size_t from = pressedAt; (from = output.find("hero ", from)) != std::string::npos; ++from) {
                ++frames;
                float px = 0, pz = 0;
                if (std::sscanf(output.c_str() + from, "hero %f %f", &px, &pz) == 2 &&
                    std::fabs(px) + std::fabs(pz) > 1) {
                    x.Release();
                    released = true;
                    break;
                }
            }
            if (!released && frames > 40 && presses < 5) {
                x.Release();
                x.Press(tx, ty);
                ++presses;
                pressedAt = output.size();
            }
        }
        return false;  // the script ends the program
    };
    ProgramRun run = RunProgramIn(VeltraneProgram(), {}, {"-luamain", "play.lua"},
                                  {{"DISPLAY", x.Name()},
                                   {"SDL_VIDEODRIVER", "x11"},
                                   {"SDL_AUDIODRIVER", "dummy"},
                                   {"XDG_CONFIG_HOME", (game.Path() / "config").string()}},
                                  {SIGTERM}, play, std::chrono::seconds(40));
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_TRUE(clicked) << run.output;
    EXPECT_NE(run.output.find("arrived"), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists("script_error.log")) << ScratchDirectory::Read("script_error.log");

    // The hero's way: it never crossed the wall's squares (x 20 to 60, z -100 to 100) but went round an end.
    std::istringstream lines(run.output);
    std::string line;
    int steps = 0;
    float farthestOut = 0;
    while (std::getline(lines, line)) {
        float px = 0, pz = 0;
        if (std::sscanf(line.c_str(), "hero %f %f", &px, &pz) != 2) continue;
        ++steps;
        if (px > 20 && px < 60) {
            EXPECT_GT(std::fabs(pz), 95.0f) << line;
        }
        farthestOut = std::max(farthestOut, std::fabs(pz));
    }
    EXPECT_GT(steps, 30);
    EXPECT_GT(farthestOut, 95.0f);
}

}  // namespace
