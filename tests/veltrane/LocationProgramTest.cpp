// The program loads a location a script asks for: a generated location with its terrain, a placed model and
// its light file, read through TerrainLoad before the script ends the program; the picture a script takes
// of the drawn location shows its ground and its placed model where the camera puts them; and the sample's
// flooded quarry, loaded, shows its water at the level its file gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "TitlePicture.h"
#include "support/GameTexts.h"
#include "support/ImageFixtures.h"
#include "support/Mdl2Writer.h"
#include "support/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;

TEST(LocationProgramTest, AScriptLoadsAGeneratedLocationWithTerrainLoad) {
    const fs::path program = VeltraneProgram();
    ScratchDirectory game;
    WriteGameTexts();
    ScratchDirectory::Write("data/models/post.mdl",
                            mdl2test::WriteMdl2({mdl2test::Rectangle("post.tga", -1, 0, 1, 20, -1)}));
    std::string trn = "(size 4 4 10 0.5)\n(name \"glade\")\n(txr \"grass\" 1 1 1 1)\n";
    for (int i = 0; i < 25; ++i) trn += "(vert " + std::to_string(i) + " 1 0 0 " + std::to_string(i % 3) + " 0)\n";
    trn += "(computeNormals)\n(obj MODEL (init \"data\\models\\post.mdl\") (_name \"post\") (_id 1) (pos 5 0 5))\n";
    trn += "(oVert 12 1 0 0 0 0 0 0 0)\n(rect 0 0 0 -1 0 -1 0 -1 0 -1 0 0 0 0 0)\n(vert 99 1 0 0 0 0)\n";
    ScratchDirectory::Write("data/locations/glade.trn", trn);
    // Vertex colours only: the model finds no block and lights itself.
    ScratchDirectory::Write("data/locations/glade.col", std::string(25 * 4, '\x7f'));
    ScratchDirectory::Write("data/lua_scripts/_main.lua",
                            "function Update() TerrainLoad('data\\\\locations\\\\glade.trn') exit(7) end\n"
                            "function Render() end\n");

    ProgramRun run = RunProgram(
        program, {"-window", "-size", "320", "240"}, {}, SIGTERM,
        [](const std::string&, std::chrono::duration<double> time) { return time > std::chrono::seconds(20); },
        std::chrono::seconds(30));
    EXPECT_FALSE(run.signalled) << run.output;
    EXPECT_EQ(run.exitStatus, 7) << run.output;
    // The one entry outside the grid was named as the load read past it.
    EXPECT_NE(run.output.find("data\\locations\\glade.trn: entry"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("the vertex index is outside the grid"), std::string::npos) << run.output;
    EXPECT_EQ(ScratchDirectory::Read("script_error.log"), "");
}

// Ground of one green texture, 160 units each way from the origin, and a red wall 30 across and 30 high
// standing at the origin facing the camera (the model lights itself: the location has no light file).
void WriteWallLocation() {
    ScratchDirectory::Write("data/bitmap/green.tga", fixtures::PlainTga(0xFF20C020));
    ScratchDirectory::Write("data/models/wall.tga", fixtures::PlainTga(0xFFE02020));
    mdl2test::MeshSpec wall = mdl2test::Rectangle("wall", -15, 0, 15, 30, 0);
    wall.indices = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
    ScratchDirectory::Write("data/models/wall.mdl", mdl2test::WriteMdl2({wall}));
    constexpr int kSide = 16;
    std::string trn = "(size 16 16 20 0.5)\n(name \"court\")\n(txr \"data\\bitmap\\green\" 1 1 1 1)\n";
    for (int i = 0; i < (kSide + 1) * (kSide + 1); ++i) trn += "(vert " + std::to_string(i) + " 1 0 0 0 0)\n";
    trn += "(computeNormals)\n";
    // Every square's first layer is the texture record 0.
    for (int i = 0; i < kSide * kSide; ++i) trn += "(rect " + std::to_string(i) + " 0 0 -1 0 -1 0 -1 0 -1 0 0 0 0 0)\n";
    trn += "(obj MODEL (init \"data\\models\\wall.mdl\") (_id 1) (pos 0 0 0) (dir 0 0 1) (scale 1 1 1))\n";
    ScratchDirectory::Write("data/locations/court.trn", trn);
}

// A script that loads the location, and a few frames later, where its spots are on the screen (its
// Report calls, one line each), saves the screen's picture and ends the program.
std::string ShotScript(const char* location, const char* reports, const char* picture) {
    return std::string(R"(
frames = 0
function Update()
    frames = frames + 1
    if frames == 1 then
        TerrainLoad("data\\locations\\)") +
           location + R"(")
        TerrainEnableEditor(0)
    end
end
function Report(name, x, y, z)
    local s = MapWorldToScreen({x = x, y = y, z = z})
    write(_STDERR, format("%s at %d %d\n", name, s.x, s.y))
end
function Render()
    if frames >= 10 and not taken then
        taken = 1
)" + reports +
           R"(
        SaveBitmap(")" +
           picture + R"(", GetScreenBitmap())
        Exit()
    end
end
)";
}

// The wall's middle and the ground beside it, and the screen's picture.
const std::string kShot = ShotScript("court.trn", R"(        Report("wall", 0, 15, 0)
        Report("ground", 80, 0, 0))",
                                     "court.tga");

TEST(LocationProgramTest, AScriptsPictureOfTheLocationShowsItsGroundAndItsPlacedModel) {
    ScratchDirectory game;
    WriteGameTexts();
    WriteWallLocation();
    ScratchDirectory::Write("shot.lua", kShot);
    ProgramRun run = RunProgram(
        VeltraneProgram(), {"-window", "-size", "640", "480", "-luamain", "shot.lua"}, {}, SIGTERM,
        [](const std::string&, std::chrono::duration<double> time) { return time > std::chrono::seconds(40); },
        std::chrono::seconds(50));
    EXPECT_FALSE(run.signalled) << run.output;
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(ScratchDirectory::Read("script_error.log"), "");

    title::BitmapPtr shot = title::LoadRgb("court.tga");
    ASSERT_TRUE(shot) << run.output;
    ASSERT_EQ(shot->sx, 640u);
    struct Spot {
        const char* name;
        bool (*looks)(int r, int g, int b);
    };
    const Spot spots[] = {{"wall", [](int r, int g, int b) { return r > 80 && r > 2 * g && r > 2 * b; }},
                          {"ground", [](int r, int g, int b) { return g > 80 && g > 2 * r && g > 2 * b; }}};
    for (const Spot& spot : spots) {
        const size_t at = run.output.find(std::string(spot.name) + " at ");
        int x = -1, y = -1;
        ASSERT_NE(at, std::string::npos) << run.output;
        ASSERT_EQ(std::sscanf(run.output.c_str() + at, "%*s at %d %d", &x, &y), 2);
        ASSERT_TRUE(x >= 0 && x < 640 && y >= 0 && y < 480) << spot.name << " at " << x << " " << y;
        const uint32_t c = fixtures::PixelAt(*shot, uint32_t(x), uint32_t(y));
        EXPECT_TRUE(spot.looks(int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)))
            << spot.name << " " << std::hex << c;
    }
}

// The sample's quarry seen through its own camera: a line per spot of the
// pool and the race south of it, and of the bank between them, where each shows on the screen. The bank's
// crest stands at height 0, the water 0.3 of a step (20) above its level -1: at -14, a strip of bank shows
// between them; water standing a step higher (at 6) would cover the crest.
const std::string kQuarryShot = ShotScript("forge_quarry.trn", R"(        for x = -60, 60, 20 do
            Report("pool", x, -14, 60)
            Report("crest", x, 0, 160)
            Report("race", x, -14, 250)
        end)",
                                           "quarry.tga");

TEST(LocationProgramTest, TheQuarrysWaterStandsAtItsLevelLeavingTheBankBetweenPoolAndRaceDry) {
    ScratchDirectory game;
    std::filesystem::create_directory_symlink(title::GameData(), "data");
    ScratchDirectory::Write("shot.lua", kQuarryShot);
    ProgramRun run = RunProgram(
        VeltraneProgram(), {"-window", "-size", "640", "480", "-luamain", "shot.lua"}, {}, SIGTERM,
        [](const std::string&, std::chrono::duration<double> time) { return time > std::chrono::seconds(60); },
        std::chrono::seconds(70));
    EXPECT_FALSE(run.signalled) << run.output;
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(ScratchDirectory::Read("script_error.log"), "");
    title::BitmapPtr shot = title::LoadRgb("quarry.tga");
    ASSERT_TRUE(shot) << run.output;
    ASSERT_EQ(shot->sx, 640u);

    // Each kind's colours at its spots, the spots on the screen.
    auto colours = [&](const std::string& name) {
        std::vector<uint32_t> found;
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);) {
            int x = -1, y = -1;
            if (line.rfind(name + " at ", 0) != 0 || std::sscanf(line.c_str() + name.size(), " at %d %d", &x, &y) != 2)
                continue;
            if (x >= 0 && x < 640 && y >= 0 && y < 480)
                found.push_back(fixtures::PixelAt(*shot, uint32_t(x), uint32_t(y)));
        }
        return found;
    };
    const auto channel = [](uint32_t c, int shift) { return int(c >> shift & 0xFF); };
    const auto bluish = [&](uint32_t c) { return channel(c, 0) > channel(c, 16) + 20; };
    const std::vector<uint32_t> pool = colours("pool"), crest = colours("crest"), race = colours("race");
    ASSERT_EQ(pool.size(), 7u) << run.output;
    ASSERT_EQ(crest.size(), 7u) << run.output;
    ASSERT_EQ(race.size(), 7u) << run.output;
    // The water is blue in the pool and in the race; on the crest the bank's own ground shows at most spots
    // (a ring of the waves may pass over one or two).
    EXPECT_GE(std::count_if(pool.begin(), pool.end(), bluish), 6);
    EXPECT_GE(std::count_if(race.begin(), race.end(), bluish), 6);
    EXPECT_LE(std::count_if(crest.begin(), crest.end(), bluish), 2);
}

}  // namespace
