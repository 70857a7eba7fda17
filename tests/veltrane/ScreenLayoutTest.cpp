// The sample game's screens as a player sees them at 1024 x 768 and at 800 x 600, each opened by the game's own
// keys and clicks (replayed input; the teleport's destination row found on the screen): the start menu, the
// options (their sound and keys tabs), the load menu, the HUD, the yard's map, the apprentice's
// characteristics, the save menu in the yard and on the rainy path, the pack on the rainy path, the smith's
// talk window and his shop (its first service, clicked).
// From each picture: the title's fire in its door and its lines above the menu, the speaker's face in the talk
// window, the windows' text stays within their frames, the HUD's texts do not overlap and stay on the screen,
// the pixels of a window do not change between two frames while the title's fire and ember or the rain move
// behind it, the options' "+" buttons show their glyph and the shop's service switches hold their words.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MenuChoice.h"
#include "PlayerSteps.h"
#include "ProgramRun.h"
#include "TitlePicture.h"
#include "support/ImageFixtures.h"
#include "support/ScratchDirectory.h"

namespace {

using title::BitmapPtr;
using title::LoadRgb;

// The player, over the game, its shots and the world's points (PlayerSteps.h): the walk to the gate by clicks
// on the ground, and a shot a second while the gate's destination menu may be up.
constexpr const char* kPlayer = R"(
function Render()
    gameRender()
    SaveShot()
    -- The gate from the way to it: a shot and where its lintel's middle stands on the screen this frame.
    if gateShot == 1 then
        gateShot = 2
        local s = MapWorldToScreen(gateLintel)
        SaveBitmap("gate.tga", GetScreenBitmap())
        Say(format("gate shot %d %d", s.x, s.y))
    end
    if choosing and TrnName() == choosing and currentTime >= (menuShotAt or 0) + 1 then
        menuShotAt = currentTime
        SaveBitmap("choice.tga", GetScreenBitmap())
        Say("menu shot choice.tga")
    end
end
function Update()
    gameUpdate()
    RunSteps(200)
end
-- A point of the 1024 x 768 design screen on this screen.
function D(x, y)
    Click(floor(x * ScreenWidth() / 1024), floor(y * ScreenHeight() / 768))
end
function Key(name)
    Input("0 key " .. name)
end
-- A left click on the ground toward the target, at most 320 units ahead: on that point when it shows, else
-- on the farthest fifth of the way that shows.
function ClickToward(target)
    local p = go("apprentice", "pos")
    local dx, dz = target.x - p.x, target.z - p.z
    local d = sqrt(dx * dx + dz * dz)
    if d > 320 then
        target = {x = p.x + dx * 320 / d, z = p.z + dz * 320 / d}
    end
    for k = 5, 1, -1 do
        local s = MapWorldToScreen({x = p.x + (target.x - p.x) * k / 5, y = 0, z = p.z + (target.z - p.z) * k / 5})
        if s.x > 24 and s.x < ScreenWidth() - 24 and s.y > 80 and s.y < ScreenHeight() - 200 then
            Input(format("0 click left %d %d", s.x, s.y))
            return
        end
    end
end
-- Toward the smith until he shows well inside the screen, then a click on him: the apprentice walks up and
-- talks. Answers 1 once he is clicked.
function TalkToSmith()
    local p = go("smith", "pos")
    local s = MapWorldToScreen({x = p.x, y = p.y + 80, z = p.z})
    if s.x > 200 and s.x < ScreenWidth() - 200 and s.y > 150 and s.y < ScreenHeight() - 150 then
        Input(format("0 click left %d %d", s.x, s.y))
        return 1
    end
    if currentTime >= (towardAt or 0) + 1 and not go("apprentice", "isMoving") then
        towardAt = currentTime
        local a = go("apprentice", "pos")
        local dx, dz = p.x - 160 - a.x, p.z - a.z
        local d = sqrt(dx * dx + dz * dz)
        local k = d > 320 and 320 / d or 1
        ClickToward({x = a.x + dx * k, z = a.z + dz * k})
    end
end
-- Enter on each of his texts, a second apart, until his list of services shows; its first row opens his shop.
function ToTheServices()
    if GUIVisible("actor_list") then
        return 1
    end
    if GUIVisible("text_view") and currentTime >= (closedAt or 0) + 1 then
        closedAt = currentTime
        Key("enter")
    end
end
-- Enter on each of his texts and Esc on his list of services, a second apart; answers 1 once none is up.
function CloseTheTalk()
    if currentTime < (closedAt or 0) + 1 then
        return
    end
    closedAt = currentTime
    if GUIVisible("text_view") then
        Key("enter")
    elseif GUIVisible("actor_list") then
        Key("esc")
    else
        return 1
    end
end
-- Back to where the game began, round the fence's south end and west to the gate, a click each time the
-- apprentice stands still while no window holds the game (the gate's menu); answers 1 once he is on the path.
gateLintel = {x = -1160, y = 320, z = 0}
legs = {{x = 0, z = 160}, {x = -100, z = -140}, {x = -450, z = -40}, {x = -800, z = 0}, {x = -1160, z = 0}}
leg = 1
function WalkToThePath()
    if TrnName() == "forge_path" then
        choosing = nil
        return 1
    end
    choosing = "forge_yard"
    local p = go("apprentice", "pos")
    if not gateShot and Near(p, legs[getn(legs)], 480) then
        local s = MapWorldToScreen(gateLintel)
        if s.x > 60 and s.x < ScreenWidth() - 60 and s.y > 60 and s.y < ScreenHeight() - 60 then
            gateShot = 1
        end
    end
    if leg < getn(legs) and Near(go("apprentice", "pos"), legs[leg], 60) then
        leg = leg + 1
        clickedAt = currentTime
        ClickToward(legs[leg])
    elseif currentTime >= (clickedAt or 0) + 1 and not go("apprentice", "isMoving") and not GUIIsModal() then
        clickedAt = currentTime
        ClickToward(legs[leg])
    end
end

Step(function() return GUIVisible("menu") end, function() Input("0 move 4 4") end)
Step(Always, function() Shoot("menu_a.tga") end)
Step(Always, function() Shoot("menu_b.tga") end)
Step(Always, function() D(512, 540) end)
Step(function() return GUIVisible("options") end, function() Shoot("options_a.tga") end)
Step(Always, function() Shoot("options_b.tga") end)
Step(Always, function() D(662, 246) end)
Step(Always, function() Input("0 move 4 4") end)
Step(Always, function() Shoot("keys_a.tga") end)
Step(Always, function() Shoot("keys_b.tga") end)
Step(Always, function() Key("esc") end)
Step(function() return not GUIVisible("options") end, function() D(512, 488) end)
Step(function() return GUIVisible("saves") end, function() Shoot("load_a.tga") end)
Step(Always, function() Shoot("load_b.tga") end)
Step(Always, function() Key("esc") end)
Step(function() return GUIVisible("menu") end, function() D(512, 384) end)
Step(function() return game.mode == "intro" end, function() Key("space") end)
Step(function() return game.mode == "yard" end, function() Input("0 move 4 300") end)
Step(Always, function() Shoot("hud.tga") end)
Step(Always, function() Key("m") end)
Step(function() return GUIVisible("map") end, function() Shoot("map.tga") end)
Step(Always, function() Key("m") end)
Step(function() return not GUIVisible("map") end, Always)
Step(Always, function() Key("c") end)
Step(function() return HeroGUIVis("char") end, function() Shoot("char_a.tga") end)
Step(Always, function() Shoot("char_b.tga") end)
Step(Always, function() Key("c") end)
Step(function() return not HeroGUIVis("char") end, function() Key("f5") end)
Step(function() return GUIVisible("saves") end, function() Shoot("save_a.tga") end)
Step(Always, function() Shoot("save_b.tga") end)
Step(Always, function() Key("esc") end)
Step(function() return not GUIVisible("saves") end, Always)
Step(TalkToSmith, Always)
Step(function() return GUIVisible("text_view") end, function() Input("0 move 4 300") end)
Step(Always, function() Shoot("talk_a.tga") end)
Step(Always, function() Shoot("talk_b.tga") end)
Step(ToTheServices, function() D(380, 204) end)
Step(function() return GUIVisible("shop") end, function() Input("0 move 4 300") end)
Step(Always, function() Shoot("shop_a.tga") end)
Step(Always, function() Shoot("shop_b.tga") end)
Step(Always, function() Key("esc") end)
Step(CloseTheTalk, Always)
Step(WalkToThePath, function() Say("on the path") end)
Step(Always, function() Key("f5") end)
Step(function() return GUIVisible("saves") end, function() Shoot("rain_a.tga") end)
Step(Always, function() Shoot("rain_b.tga") end)
Step(Always, function() Key("esc") end)
Step(function() return not GUIVisible("saves") end, function() Key("i") end)
Step(function() return HeroGUIVis("inv") end, function() Shoot("pack_a.tga") end)
Step(Always, function() Shoot("pack_b.tga") end)
Step(Always, function() Exit() end)
)";

using menu_choice::Ink;
using menu_choice::InkIn;
using menu_choice::Rect;
using menu_choice::Scaled;

using menu_choice::Near;

uint32_t Pixel(const Bitmap& shot, int x, int y) { return fixtures::PixelAt(shot, uint32_t(x), uint32_t(y)); }

// The window's ink in the ring of the given width round its rectangle: text that ran out of its frame. Ink
// at the same pixel of the other picture (the HUD's own words, shot without the window) is another window's.
int InkAround(const Bitmap& shot, uint32_t rgb, const Rect& r, int ring, const Bitmap* other = nullptr) {
    int n = 0;
    for (int y = std::max(r.top - ring, 0); y < std::min(r.bottom + ring, int(shot.sy)); ++y)
        for (int x = std::max(r.left - ring, 0); x < std::min(r.right + ring, int(shot.sx)); ++x) {
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) continue;
            n += Near(Pixel(shot, x, y), rgb, 24) && !(other && Near(Pixel(*other, x, y), rgb, 24));
        }
    return n;
}

int Differing(const Bitmap& a, const Bitmap& b, const Rect& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += (Pixel(a, x, y) & 0xFFFFFF) != (Pixel(b, x, y) & 0xFFFFFF);
    return n;
}

// The windows' text colour, the HUD's key hints and the HUD's line.
constexpr uint32_t kWindowInk = 0xFFE6BF;
constexpr uint32_t kKeyInk = 0xF2EBD9;
// The window's dark inside and its frame's brass (the talk panel's picture).
constexpr uint32_t kWindowInside = 0x281C14;
constexpr uint32_t kFrameBrass = 0xB08040;

struct WindowScreen {
    const char* shot;  // shot_a.tga and shot_b.tga: the same window two frames apart
    Rect window;       // its frame on the design screen
};

const WindowScreen kWindows[] = {
    {"menu", {332, 252, 692, 672}},  {"options", {262, 178, 762, 642}}, {"keys", {262, 178, 762, 642}},
    {"load", {120, 198, 540, 684}},  {"save", {120, 198, 540, 684}},    {"rain", {120, 198, 540, 684}},
    {"talk", {152, 120, 872, 520}},  {"char", {16, 128, 376, 548}},     {"shop", {380, 148, 680, 578}},
    {"pack", {700, 148, 1000, 468}},
};

struct ScreenSize {
    int width, height;
};

class ScreenLayoutTest : public ::testing::TestWithParam<ScreenSize> {};

TEST_P(ScreenLayoutTest, TextStaysInItsFrameAndWindowsStandOverTheScene) {
    const ScreenSize size = GetParam();
    ScratchDirectory game;
    player_steps::WriteGame(
        std::string(player_steps::kLua) + player_steps::kGame + player_steps::kShots + player_steps::kWorld + kPlayer,
        "2.5 key enter\n", size.width, size.height);
    const std::string samples = (game.Path() / "samples.raw").string();
    // The destination row of the gate's menu found on the screen and clicked, as a player's hand would.
    size_t read = 0;
    auto choose = [&](const std::string& output, std::chrono::duration<double>) {
        menu_choice::ForNewLines(output, "menu shot ", read, [&](const std::string& file) {
            const BitmapPtr shot = LoadRgb(file.c_str());
            int x = 0, y = 0;
            if (!shot || !menu_choice::FindRowIn(*shot, menu_choice::kDestinationRow, 0, 0, int(shot->sx),
                                                 int(shot->sy), &x, &y))
                return;
            std::ofstream("input.txt", std::ios::app) << "0 click left " << x << ' ' << y << '\n';
        });
        return false;
    };
    const ProgramRun run =
        RunProgramIn(VeltraneProgram(), {}, player_steps::PlayArgs({}, size.width, size.height),
                     RecordedGameEnvironment(game.Path(), samples), {SIGTERM}, choose, std::chrono::seconds(220));
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(FaultLines(run.output), std::vector<std::string>{}) << run.output;
    ASSERT_NE(run.output.find("shot pack_b.tga"), std::string::npos) << run.output;

    const BitmapPtr hud = LoadRgb("hud.tga");
    ASSERT_TRUE(hud);
    for (const WindowScreen& screen : kWindows) {
        SCOPED_TRACE(screen.shot);
        const BitmapPtr a = LoadRgb((std::string(screen.shot) + "_a.tga").c_str());
        const BitmapPtr b = LoadRgb((std::string(screen.shot) + "_b.tga").c_str());
        ASSERT_TRUE(a && b);
        ASSERT_EQ(int(a->sx), size.width);
        const Rect window = Scaled(screen.window, size.width, size.height);
        EXPECT_GT(InkIn(*a, kWindowInk, window).count, 100) << "the window's text";
        EXPECT_EQ(InkAround(*a, kWindowInk, window, 32, hud.get()), 0) << "text out of the window's frame";
        // Half a second apart the ember has flown on, the fire flickered and the rain fallen: none of it shows
        // through or over the window.
        const Rect inside{window.left + 2, window.top + 2, window.right - 2, window.bottom - 2};
        EXPECT_EQ(Differing(*a, *b, inside), 0) << "the scene drawn over the window";
    }

    // The shop's three service switches: every letter of their words on its button, two columns clear of the
    // button's ends (the words keep their size on a smaller screen, where the buttons shrink). Read across the
    // switches' row inside the shop's frame: a column of a button holds few pixels of the window's dark inside
    // and none of its frame's brass; a letter's pixel is light and a warm grey.
    {
        const BitmapPtr shop = LoadRgb("shop_a.tga");
        ASSERT_TRUE(shop);
        const Rect row = Scaled({384, 428, 676, 464}, size.width, size.height);
        const int rows = row.bottom - row.top;
        std::vector<bool> button(size_t(size.width), false);
        for (int x = row.left; x < row.right; ++x)
            button[size_t(x)] = 2 * InkIn(*shop, kWindowInside, {x, row.top, x + 1, row.bottom}, 3).count < rows &&
                                InkIn(*shop, kFrameBrass, {x, row.top, x + 1, row.bottom}, 24).count == 0;
        int letters = 0, outside = 0;
        for (int y = row.top; y < row.bottom; ++y)
            for (int x = row.left; x < row.right; ++x) {
                const uint32_t c = Pixel(*shop, x, y);
                const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
                if (r < 0x50 || 3 * (r - b) > r || g > r || b > g) continue;
                ++letters;
                bool inside = true;
                for (int d = -2; d <= 2; ++d)
                    inside = inside && button[size_t(std::clamp(x + d, row.left, row.right - 1))];
                outside += !inside;
            }
        ASSERT_GT(letters, 200) << "the switches' words";
        EXPECT_EQ(outside, 0) << "a switch's word out of its button";
    }

    // The title laid out from the screen's size: the fire in the door of the picture shown whole (the door
    // stands 698 to 762 across and 570 to 650 down the design screen), the name and the line under it above
    // the start menu's frame.
    const BitmapPtr menu = LoadRgb("menu_a.tga");
    ASSERT_TRUE(menu);
    const Rect door = Scaled({698, 570, 762, 650}, size.width, size.height);
    int flame = 0;
    for (int y = door.top; y < door.bottom; ++y)
        for (int x = door.left; x < door.right; ++x) {
            const uint32_t c = Pixel(*menu, x, y);
            flame += int(c >> 16 & 0xFF) > 230 && int(c >> 8 & 0xFF) > 150 && int(c & 0xFF) < 110;
        }
    EXPECT_GT(flame, (door.right - door.left) * (door.bottom - door.top) / 8) << "the fire in the door";
    const int frameTop = Scaled(kWindows[0].window, size.width, size.height).top;
    const Ink name = InkIn(*menu, 0xFFC759, {0, 0, size.width, frameTop + 32}, 16);
    ASSERT_GT(name.count, 300) << "the game's name";
    EXPECT_LT(name.box.bottom, frameTop - 4) << "the name over the menu's frame";
    EXPECT_GT(name.box.left, 0);
    EXPECT_LT(name.box.right, size.width);
    // The line under the name, told from the night's stars by its many pixels.
    EXPECT_GT(InkIn(*menu, 0xD9D9FF, {0, name.box.bottom, size.width, frameTop}, 8).count, 150) << "the tagline";

    // The key M showed the yard's map in its window: its pond's blue where the yard showed grass and walls.
    const BitmapPtr map = LoadRgb("map.tga");
    ASSERT_TRUE(map);
    const Rect mapWindow = Scaled({272, 120, 752, 680}, size.width, size.height);
    EXPECT_GT(InkIn(*map, 0x3A6A9A, mapWindow, 28).count, InkIn(*hud, 0x3A6A9A, mapWindow, 28).count + 2000)
        << "the map's pond";

    // The yard's gate on the way to it: grey stone where its lintel's middle stands on the screen, over the
    // grass, the beaten earth and the evening's sky that lie behind it.
    const size_t at = run.output.find("gate shot ");
    ASSERT_NE(at, std::string::npos) << run.output;
    int gateX = 0, gateY = 0;
    ASSERT_EQ(std::sscanf(run.output.c_str() + at, "gate shot %d %d", &gateX, &gateY), 2);
    const BitmapPtr gate = LoadRgb("gate.tga");
    ASSERT_TRUE(gate);
    int stone = 0;
    for (int y = std::max(gateY - 16, 0); y <= std::min(gateY + 16, size.height - 1); ++y)
        for (int x = std::max(gateX - 16, 0); x <= std::min(gateX + 16, size.width - 1); ++x) {
            const uint32_t c = Pixel(*gate, x, y);
            const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
            stone += std::max({r, g, b}) - std::min({r, g, b}) <= 14 && std::max({r, g, b}) >= 0x1C;
        }
    EXPECT_GT(stone, 33 * 33 / 4) << "the gate's stone at " << gateX << ' ' << gateY;

    // The smith's face beside the talk window's title: its skin and its grey hair at the caption's left.
    const BitmapPtr talk = LoadRgb("talk_a.tga");
    ASSERT_TRUE(talk);
    const Rect face = Scaled({196, 152, 260, 212}, size.width, size.height);
    EXPECT_GT(InkIn(*talk, 0xC89870, face, 16).count, 20) << "the face's skin";
    EXPECT_GT(InkIn(*talk, 0xB8B6AE, face, 16).count, 20) << "the face's hair";

    // The options' "+" buttons show their glyph.
    const BitmapPtr options = LoadRgb("options_a.tga");
    ASSERT_TRUE(options);
    EXPECT_GT(InkIn(*options, kWindowInk, Scaled({672, 298, 712, 328}, size.width, size.height)).count, 6);

    // The HUD: the key hints on the screen at its top, the counts and words at its foot, apart.
    const Ink keys = InkIn(*hud, kKeyInk, {0, 0, size.width, size.height / 4}, 12);
    const Ink counts = InkIn(*hud, kWindowInk, Scaled({0, 584, 280, 704}, size.width, size.height));
    ASSERT_GT(keys.count, 200) << "the key hints";
    ASSERT_GT(counts.count, 100) << "the HUD's words";
    EXPECT_GT(keys.box.left, 0);
    EXPECT_LT(keys.box.right, size.width) << "the key hints run off the screen";
    EXPECT_LT(keys.box.bottom, counts.box.top);
    EXPECT_EQ(InkAround(*hud, kWindowInk, Scaled({0, 584, 280, 704}, size.width, size.height), 24), 0)
        << "the HUD's words out of its window";
}

INSTANTIATE_TEST_SUITE_P(SampleGame, ScreenLayoutTest, ::testing::Values(ScreenSize{1024, 768}, ScreenSize{800, 600}),
                         [](const ::testing::TestParamInfo<ScreenSize>& p) {
                             return std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
                         });

}  // namespace
