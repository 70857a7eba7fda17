// The sample game as a newcomer meets it, played by replayed input: the yard's map (the key M) lies flat on the
// screen with the apprentice's mark on it, at 1024 x 768 and 800 x 600, and closes by Esc without asking
// whether to leave; and the sample's pictures read upright, as their generators drew them (a picture whose
// header said its rows ran the other way showed the smith's face and the arrow cursor upside down); Esc in
// play asks whether to leave for the start menu, says what is lost, and its Leave brings the start menu back;
// B asks before a battery's charge takes the whole stack, and a stack spent whole leaves no empty stack.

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

std::string SizeName(const ::testing::TestParamInfo<ScreenSize>& size) {
    return std::to_string(size.param.width) + "x" + std::to_string(size.param.height);
}

// The routes' click at a point of the 1024 x 768 design screen, on this screen.
constexpr const char* kDesignClick = R"(
function D(x, y)
    Click(floor(x * ScreenWidth() / 1024), floor(y * ScreenHeight() / 768))
end
)";

class ForgeMapTest : public ::testing::TestWithParam<ScreenSize> {};

TEST_P(ForgeMapTest, MLaysTheYardsMapFlatWithTheApprenticeOnItAndEscClosesIt) {
    const ScreenSize size = GetParam();
    ScratchDirectory game;
    player_steps::WriteGame(
        std::string(player_steps::kGame) + player_steps::kShots + player_steps::kLua + kDesignClick + kMapRoute,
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

INSTANTIATE_TEST_SUITE_P(Sizes, ForgeMapTest, ::testing::Values(ScreenSize{1024, 768}, ScreenSize{800, 600}), SizeName);

// ---- leaving a game ----

// A new game; Esc in the yard: a shot of the question and its words said; its Leave picked from the shot (the
// button's words in the window's lower left); at the start menu a new game again, left by Esc and Enter; then,
// at the start menu, Esc asks again and Enter leaves the program.
constexpr const char* kLeaveRoute = R"(
function Update()
    gameUpdate()
    RunSteps(90)
end
function S(v, size)
    return floor(v * size / 1024)
end
Step(function() return GUIVisible("menu") end, function() D(512, 384) end)
Step(function() return game.mode == "intro" end, function() Input("0.3 key space") end)
Step(function() return game.mode == "yard" end, function() Input("0 move 4 300") end)
Step(Always, function() Input("0 key esc") end)
Step(function() return GUIVisible("quit") end, function()
    Say("asked [" .. (GUIObjText("quit", "question") or "") .. "] [" .. (GUIObjText("quit", "warning") or "") .. "]")
    local w, h = ScreenWidth(), ScreenHeight()
    Shoot("leave.tga", format("FFE6BF %d %d %d %d", S(292, w), floor(405 * h / 768), S(502, w), floor(440 * h / 768)))
end)
Step(PickUntil(function() return game.mode == "title" and GUIVisible("menu") end, "leave.tga",
               format("FFE6BF %d %d %d %d", S(292, ScreenWidth()), floor(405 * ScreenHeight() / 768),
                      S(502, ScreenWidth()), floor(440 * ScreenHeight() / 768))), function()
    Say("back at the start menu, " .. (TrnName() == "forge_yard" and "the yard still loaded" or "the yard gone"))
    Shoot("menu.tga")
end)
Step(Always, function() D(512, 384) end)
Step(function() return game.mode == "intro" end, function() Input("0.3 key space") end)
Step(function() return game.mode == "yard" end, Always)
Step(Always, function()
    Say("a new game after leaving, in " .. (TrnName() or "?") .. (GUIVisible("hud") and ", the HUD up" or ""))
    Input("0 key esc")
end)
Step(function() return GUIVisible("quit") end, function() Input("0 key enter") end)
Step(function() return game.mode == "title" and GUIVisible("menu") end, function() Input("0 key esc") end)
Step(function() return GUIVisible("quit") end, function()
    Say("asked [" .. (GUIObjText("quit", "question") or "") .. "] [" .. (GUIObjText("quit", "warning") or "") .. "]")
    Input("0 key enter")
end)
)";

class ForgeLeaveTest : public ::testing::TestWithParam<ScreenSize> {};

TEST_P(ForgeLeaveTest, EscInPlayAsksWithAWordOnWhatIsLostAndLeaveBringsTheStartMenu) {
    const ScreenSize size = GetParam();
    ScratchDirectory game;
    player_steps::WriteGame(
        std::string(player_steps::kGame) + player_steps::kShots + player_steps::kLua + kDesignClick + kLeaveRoute,
        "2.5 key enter\n", size.width, size.height);
    const ProgramRun run = RunProgramIn(VeltraneProgram(), {}, player_steps::PlayArgs({}, size.width, size.height),
                                        player_steps::SilentEnvironment(std::filesystem::current_path()), {SIGTERM},
                                        player_steps::Picking(), std::chrono::seconds(120));
    const std::string& out = run.output;
    ASSERT_EQ(run.exitStatus, 0) << out;
    EXPECT_EQ(FaultLines(out), std::vector<std::string>{}) << out;
    EXPECT_EQ(out.find("stopped at step"), std::string::npos) << out;
    // In play the question names the start menu and what is lost; at the start menu, leaving the program.
    EXPECT_NE(out.find("asked [Leave for the start menu?] [What was not saved is lost.]"), std::string::npos) << out;
    EXPECT_NE(out.find("back at the start menu, the yard gone"), std::string::npos) << out;
    EXPECT_NE(out.find("a new game after leaving, in forge_yard, the HUD up"), std::string::npos) << out;
    EXPECT_NE(out.find("asked [Leave the game?] []"), std::string::npos) << out;

    // Both lines of the question are drawn inside its panel, the lower one too: ink in the upper and in the lower
    // half of the words' band (design rows 320..384 of the window at 300..450).
    const BitmapPtr leave = LoadRgb("leave.tga");
    ASSERT_TRUE(leave) << out;
    const auto ink = [&](int top, int bottom) {
        int n = 0;
        for (int y = top * size.height / 768; y < bottom * size.height / 768; ++y)
            for (int x = 182 * size.width / 1024; x < 842 * size.width / 1024; ++x)
                n += menu_choice::Near(Pixel(*leave, x, y), 0xFFE6BF, 40);
        return n;
    };
    EXPECT_GT(ink(318, 352), 40) << "the question";
    EXPECT_GT(ink(354, 386), 40) << "the word on what is lost";
    const BitmapPtr menu = LoadRgb("menu.tga");
    ASSERT_TRUE(menu) << out;
}

INSTANTIATE_TEST_SUITE_P(Sizes, ForgeLeaveTest, ::testing::Values(ScreenSize{1024, 768}, ScreenSize{800, 600}),
                         SizeName);

// ---- a battery's charge ----

// A new game: the yard's battery stack and charm picked up, the charm chosen (1) and run (a right click) until it has
// drawn some energy; B asks (a shot, its words said), Esc keeps the stack; B again and Enter spends it.
constexpr const char* kChargeRoute = R"(
function Update()
    gameUpdate()
    RunSteps(120)
end
errands = {{name = "battery", at = {x = 60, y = 0, z = 40}}, {name = "charm", at = {x = 200, y = 3, z = 200}}}
function Energy()
    return go("apprentice", "energy")
end
-- What a charge gave, said as it is given (the running charm draws on the energy meanwhile).
gameUseBattery = UseBattery
function UseBattery()
    local from = Energy()
    local used = gameUseBattery()
    Say(format("charged by %.1f", Energy() - from))
    return used
end
Step(function() return GUIVisible("menu") end, function() D(512, 384) end)
Step(function() return game.mode == "intro" end, function() Input("0.3 key space") end)
Step(function() return game.mode == "yard" end, Always)
Step(Fetched, function()
    Say("picked up: batteries " .. Batteries())
    Input("0 key 1")
    Input(format("0.05 click right %d %d", ScreenWidth() / 2, ScreenHeight() - 40))
end)
Step(function() return Energy() < go("apprentice", "actEnergyMax") - 3 end, function()
    Input("0 key 1")
    Input("0.1 key b")
end)
Step(Visible("quit"), function()
    Say("asked [" .. (GUIObjText("quit", "question") or "") .. "] [" .. (GUIObjText("quit", "warning") or "") .. "]")
    Shoot("charge.tga")
end)
Step(Always, function() Input("0 key esc") end)
Step(Hidden("quit"), function()
    Say("kept: batteries " .. Batteries())
    Input("0 key b")
end)
Step(Visible("quit"), function() Input("0 key enter") end)
Step(Hidden("quit"), Always)
Step(Always, function()
    Say(format("spent: batteries [%s], stack %s", Batteries(), go("apprentice", "isItem", "battery") and "left" or "gone"))
    Exit()
end)
)";

class ForgeChargeTest : public ::testing::TestWithParam<ScreenSize> {};

TEST_P(ForgeChargeTest, BAsksBeforeTheWholeStackGoesAndLeavesNoEmptyStack) {
    const ScreenSize size = GetParam();
    ScratchDirectory game;
    player_steps::WriteGame(std::string(player_steps::kGame) + player_steps::kShots + player_steps::kLua +
                                player_steps::kWorld + kDesignClick + kChargeRoute,
                            "2.5 key enter\n", size.width, size.height);
    const ProgramRun run = RunProgramIn(VeltraneProgram(), {}, player_steps::PlayArgs({}, size.width, size.height),
                                        player_steps::SilentEnvironment(std::filesystem::current_path()), {SIGTERM},
                                        player_steps::Never, std::chrono::seconds(150));
    const std::string& out = run.output;
    ASSERT_EQ(run.exitStatus, 0) << out;
    EXPECT_EQ(FaultLines(out), std::vector<std::string>{}) << out;
    EXPECT_EQ(out.find("stopped at step"), std::string::npos) << out;
    const size_t picked = out.find("picked up: batteries ");
    ASSERT_NE(picked, std::string::npos) << out;
    const std::string stack = out.substr(picked + 21, out.find('\n', picked) - picked - 21);
    // Asked with the price and what it gives; Esc kept the stack whole.
    EXPECT_NE(out.find("asked [Spend all " + stack + " batteries for "), std::string::npos) << out;
    EXPECT_NE(out.find("] [The smith takes them as his pay.]"), std::string::npos) << out;
    EXPECT_NE(out.find("kept: batteries " + stack + "\n"), std::string::npos) << out;
    // Spent once, only after the answer: the energy rose, and no empty stack stays in the pack.
    const size_t charged = out.find("charged by ");
    ASSERT_NE(charged, std::string::npos) << out;
    EXPECT_GT(charged, out.find("kept: batteries ")) << out;
    EXPECT_GT(std::stod(out.substr(charged + 11)), 1.0) << out;
    EXPECT_EQ(out.find("charged by ", charged + 1), std::string::npos) << out;
    EXPECT_NE(out.find(", stack gone\n"), std::string::npos) << out;

    // The question is drawn whole in its panel: ink in both lines' band and none left of the panel (the
    // letters keep their size on the smaller screen, where the window shrinks).
    const BitmapPtr charge = LoadRgb("charge.tga");
    ASSERT_TRUE(charge) << out;
    int words = 0, outside = 0;
    for (int y = 318 * size.height / 768; y < 386 * size.height / 768; ++y) {
        for (int x = 182 * size.width / 1024; x < 842 * size.width / 1024; ++x)
            words += menu_choice::Near(Pixel(*charge, x, y), 0xFFE6BF, 40);
        for (int x = 120 * size.width / 1024; x < 166 * size.width / 1024; ++x)
            outside += menu_choice::Near(Pixel(*charge, x, y), 0xFFE6BF, 20);
    }
    EXPECT_GT(words, 150);
    EXPECT_LT(outside, 5);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ForgeChargeTest, ::testing::Values(ScreenSize{1024, 768}, ScreenSize{800, 600}),
                         SizeName);

}  // namespace
