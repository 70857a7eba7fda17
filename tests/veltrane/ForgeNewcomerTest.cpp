// The sample game as a newcomer meets it, played by replayed input: the yard's map (the key M) lies flat on the
// screen with the apprentice's mark on it, at 1024 x 768 and 800 x 600, and closes by Esc without asking
// whether to leave; and the sample's pictures read upright, as their generators drew them (a picture whose
// header said its rows ran the other way showed the smith's face and the arrow cursor upside down).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "MenuChoice.h"
#include "PlayerSteps.h"
#include "ProgramRun.h"
#include "TitlePicture.h"
#include "foundation/Memory.h"
#include "graphics/BitmapFile.h"
#include "support/ImageFixtures.h"
#include "support/ScratchDirectory.h"

namespace {

using title::BitmapPtr;
using title::LoadRgb;

// ---- the pictures ----

struct UprightCase {
    const char* file;  // under data/
    int x, y;          // a point of the picture, row 0 its top
    uint32_t rgb;      // what the generator painted there; 0 with clear: the point is transparent
    bool clear;
};

// The arrow's tip is the cursor's hot spot, at its top left; below the arrow the picture is clear. The smith's
// eyebrows stand above his eyes, his beard below his mouth.
const UprightCase kUpright[] = {
    {"gui/cursors/normal.tga", 1, 2, 0, false},
    {"gui/cursors/normal.tga", 1, 29, 0, true},
    {"bitmap/faces/smith.tga", 32, 20, 0x403830, false},
    {"bitmap/faces/smith.tga", 32, 48, 0xB8B6AE, false},
};

TEST(ForgeNewcomerTest, TheSamplesPicturesReadUpright) {
    for (const UprightCase& c : kUpright) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        const std::string path = (title::GameData() / c.file).string();
        std::unique_ptr<Bitmap, void (*)(Bitmap*)> picture(LoadBitmapFile(path.c_str()),
                                                           [](Bitmap* p) { FreeMemory(p); });
        ASSERT_TRUE(picture);
        const uint32_t argb = fixtures::PixelAt(*picture, uint32_t(c.x), uint32_t(c.y));
        if (c.clear) {
            EXPECT_LT(argb >> 24, 0x20u);
        } else {
            EXPECT_GT(argb >> 24, 0xE0u);
            if (c.rgb) {
                EXPECT_TRUE(menu_choice::Near(argb, c.rgb, 8)) << std::hex << argb;
            }
        }
    }
}

// ---- the map ----

// A new game from the start menu (its first button, at the design screen's middle), the intro cut short, then
// M in the yard: a shot of the map; Esc, then a shot of what is left.
constexpr const char* kMapRoute = R"(
function Update()
    gameUpdate()
    RunSteps(90)
end
function D(x, y)
    Click(floor(x * ScreenWidth() / 1024), floor(y * ScreenHeight() / 768))
end
Step(function() return GUIVisible("menu") end, function() D(512, 384) end)
Step(function() return game.mode == "intro" end, function() Input("0.3 key space") end)
Step(function() return game.mode == "yard" end, function() Input("0 move 4 300") end)
Step(Always, function() Input("0 key m") end)
Step(function() return GUIVisible("map") end, function() Shoot("map.tga") end)
Step(Always, function() Input("0 key esc") end)
Step(function() return not GUIVisible("map") end, function() Shoot("closed.tga") end)
Step(Always, function()
    Say(GUIVisible("quit") and "asked to leave" or "still playing")
    Exit()
end)
)";

constexpr uint32_t kMapGrass = 0x4A7A34, kSmithsRing = 0xFFE080, kApprenticeMark = 0xD91A14;

uint32_t Pixel(const Bitmap& shot, int x, int y) { return fixtures::PixelAt(shot, uint32_t(x), uint32_t(y)); }

// The rows and columns where the map's flat grass covers more than a third of the shot's width or height: the
// picture's extent, whatever grass of the world's ground matches the colour here and there.
struct Extent {
    int left = -1, top = -1, right = -1, bottom = -1;
};
Extent GrassExtent(const Bitmap& shot) {
    const int w = int(shot.sx), h = int(shot.sy);
    std::vector<int> rows(size_t(h), 0), columns(size_t(w), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (menu_choice::Near(Pixel(shot, x, y), kMapGrass, 3)) ++rows[size_t(y)], ++columns[size_t(x)];
    Extent e;
    for (int y = 0; y < h; ++y)
        if (rows[size_t(y)] > w / 3) e.top = e.top < 0 ? y : e.top, e.bottom = y + 1;
    for (int x = 0; x < w; ++x)
        if (columns[size_t(x)] > h / 3) e.left = e.left < 0 ? x : e.left, e.right = x + 1;
    return e;
}

int Count(const Bitmap& shot, uint32_t rgb, const Extent& e, int tolerance) {
    int n = 0;
    for (int y = std::max(e.top, 0); y < e.bottom; ++y)
        for (int x = std::max(e.left, 0); x < e.right; ++x) n += menu_choice::Near(Pixel(shot, x, y), rgb, tolerance);
    return n;
}

struct ScreenSize {
    int width, height;
};

class ForgeMapTest : public ::testing::TestWithParam<ScreenSize> {};

TEST_P(ForgeMapTest, MLaysTheYardsMapFlatWithTheApprenticeOnItAndEscClosesIt) {
    const ScreenSize size = GetParam();
    ScratchDirectory game;
    player_steps::WriteGame(std::string(player_steps::kGame) + player_steps::kShots + player_steps::kLua + kMapRoute,
                            "2.5 key enter\n", size.width, size.height);
    const ProgramRun run = RunProgramIn(VeltraneProgram(), {}, player_steps::PlayArgs({}, size.width, size.height),
                                        player_steps::SilentEnvironment(std::filesystem::current_path()), {SIGTERM},
                                        player_steps::Never, std::chrono::seconds(120));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(FaultLines(run.output), std::vector<std::string>{}) << run.output;
    EXPECT_NE(run.output.find("still playing\n"), std::string::npos) << "Esc asked to leave:\n" << run.output;

    const BitmapPtr map = LoadRgb("map.tga"), closed = LoadRgb("closed.tga");
    ASSERT_TRUE(map && closed) << run.output;
    const Extent e = GrassExtent(*map);
    ASSERT_GE(e.left, 0) << "no map on the screen";
    const int w = e.right - e.left, h = e.bottom - e.top;
    // Flat and whole: a square well inside the screen, below the keys' band, grass to its corners (a picture
    // laid in the scene is a trapezoid running off the screen).
    EXPECT_NEAR(double(w) / h, 1.0, 0.04) << w << " x " << h;
    EXPECT_GT(w, size.height / 2);
    EXPECT_GE(e.left, 16);
    EXPECT_LE(e.right, size.width - 16);
    EXPECT_GE(e.top, size.height / 10);
    EXPECT_LE(e.bottom, size.height - 16);
    for (const int x : {e.left + 2, e.right - 3})
        for (const int y : {e.top + 2, e.bottom - 3})
            EXPECT_TRUE(menu_choice::Near(Pixel(*map, x, y), kMapGrass, 3)) << "corner " << x << "," << y;
    // The smith's ring and the apprentice's mark lie on it.
    EXPECT_GT(Count(*map, kSmithsRing, e, 24), 40) << "the smith's ring";
    EXPECT_GT(Count(*map, kApprenticeMark, e, 30), 20) << "the apprentice's mark";
    // Closed, none of it is left.
    EXPECT_LT(Count(*closed, kApprenticeMark, e, 30), 5);
    EXPECT_LT(GrassExtent(*closed).left, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ForgeMapTest, ::testing::Values(ScreenSize{1024, 768}, ScreenSize{800, 600}),
                         [](const ::testing::TestParamInfo<ScreenSize>& size) {
                             return std::to_string(size.param.width) + "x" + std::to_string(size.param.height);
                         });

}  // namespace
