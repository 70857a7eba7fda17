// The sample game's menus and frame played headless through replayed input: the start menu over the title
// with a button's hint, a profile name typed into the menu's edit (the player's folder and its name file),
// the options' tabs, a new game whose intro a key skips, the HUD, a save from the save menu and its load from
// the load menu with the save's picture shown, and the end: the outro with its spoken words, the menu again,
// the time among the best. A second run in Polish shows the menu in that language. Every run's log must be
// free of files that could not be opened, fatal errors and script errors.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <sstream>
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
// and the route through the menus (PlayerSteps.h), one step a frame once the step before has had its effect.
// Screen points are those of the windows' files on the 1024 x 768 design screen.
constexpr const char* kPlayer = R"(
function Update()
    gameUpdate()
    RunSteps(150)
end
)";

// The English route.
constexpr const char* kRoute = R"(
Step(function() return GUIVisible("menu") end, function()
    Say("menu new [" .. (GUIObjText("menu", "new") or "") .. "]")
    Input("0 move 512 436")
end)
Step(Always, function() Shoot("menu.tga") end)
-- The options: each tab's page.
Step(Always, function() Click(512, 540) end)
Step(function() return GUIVisible("options") end, function() Shoot("sound.tga") end)
Step(Always, function() Click(512, 246) end)
Step(Always, function() Shoot("display.tga") end)
Step(Always, function() Click(662, 246) end)
Step(Always, function() Shoot("keys.tga") end)
Step(Always, function() Input("0 key esc") end)
-- The profile's name typed into the edit, then a new game; a key skips the intro.
Step(function() return not GUIVisible("options") end, function()
    Click(512, 321)
    Input("0.3 text rosa")
end)
Step(function() return GUIObjText("menu", "profile") end, function()
    Say("profile [" .. (GUIObjText("menu", "profile") or "") .. "]")
    Click(512, 384)
end)
Step(function() return game.mode == "intro" end, function() Input("0.3 key space") end)
Step(function() return game.mode == "yard" end, function() Say("in the yard") end)
Step(Always, function() Shoot("hud.tga") end)
-- A save into the first slot from the save menu.
Step(Always, function() Input("0 key f5") end)
Step(function() return GUIVisible("saves") end, function() Click(330, 306) end)
Step(function() return not GUIVisible("saves") end, function() Say("saved") end)
-- The apprentice elsewhere, then the slot loaded from the load menu, its picture shown beside it.
Step(Always, function()
    go("apprentice", "place", {x = -900, y = 0, z = 0})
    Input("0 key f8")
end)
Step(function() return GUIVisible("saves") end, function() Input("0 move 330 306") end)
Step(function() return menu.thumb end, function() Shoot("load.tga") end)
Step(Always, function() Click(330, 306) end)
Step(function() return not GUIVisible("saves") end, function()
    local p = go("apprentice", "pos")
    Say(format("loaded in %s at %.0f %.0f", TrnName() or "?", p.x, p.z))
end)
-- The end, as the forge's relighting brings it.
Step(Always, function()
    Say("the end begins")
    FinishGame()
end)
Step(function() return game.mode == "title" and GUIVisible("menu") end, function() Say("the menu again") end)
Step(Always, function()
    Say("menu best [" .. (GUIObjText("menu", "best") or "") .. "]")
    Shoot("again.tga")
end)
Step(Always, function() Exit() end)
)";

// The Polish run: the start menu only.
constexpr const char* kPolishRoute = R"(
Step(function() return GUIVisible("menu") end, function()
    Say("menu new [" .. (GUIObjText("menu", "new") or "") .. "]")
    Shoot("menu.tga")
end)
Step(Always, function() Exit() end)
)";

struct MenuRun {
    ProgramRun run;
    std::string samples;    // SDL's disk recording: 16-bit stereo at 44100 Hz
    uintmax_t endFrom = 0;  // the recording's length when the end began and when the menu came again
    uintmax_t endTo = 0;
};

MenuRun Play(const ScratchDirectory& game, const std::string& route, const std::vector<std::string>& extra) {
    player_steps::WriteGame(
        std::string(player_steps::kGame) + player_steps::kShots + kPlayer + player_steps::kLua + route, kReplayStart);
    const std::string samples = (game.Path() / "samples.raw").string();
    MenuRun result;
    auto watch = [&](const std::string& output, std::chrono::duration<double>) {
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(samples, error);
        if (!result.endFrom && output.find("the end begins\n") != std::string::npos) result.endFrom = size;
        if (!result.endTo && output.find("the menu again\n") != std::string::npos) result.endTo = size;
        return false;
    };
    result.run =
        RunProgramIn(VeltraneProgram(), {}, player_steps::PlayArgs(extra),
                     RecordedGameEnvironment(game.Path(), samples), {SIGTERM}, watch, std::chrono::seconds(170));
    result.samples = ScratchDirectory::Read(samples);
    return result;
}

void ExpectCleanRun(const MenuRun& menu) {
    EXPECT_EQ(menu.run.exitStatus, 0) << menu.run.output;
    EXPECT_EQ(FaultLines(menu.run.output), std::vector<std::string>{}) << menu.run.output;
    EXPECT_FALSE(std::filesystem::exists("script_error.log")) << ScratchDirectory::Read("script_error.log");
}

uint32_t PixelAt(const Bitmap& shot, int x, int y) {
    return fixtures::PixelAt(shot, uint32_t(x), uint32_t(y)) & 0xFFFFFF;
}

// How many pixels of the rectangle differ between two shots.
int Differing(const Bitmap& a, const Bitmap& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += PixelAt(a, x, y) != PixelAt(b, x, y);
    return n;
}

// Pixels of the rectangle for which the test holds.
template <typename Test>
int Count(const Bitmap& shot, int x0, int y0, int x1, int y1, Test test) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t c = PixelAt(shot, x, y);
            n += test(int(c >> 16), int(c >> 8 & 0xFF), int(c & 0xFF));
        }
    return n;
}

// The loudness of 16-bit little-endian samples between two byte offsets.
double Rms(const std::string& bytes, uintmax_t from, uintmax_t to) {
    double sum = 0;
    size_t n = 0;
    for (uintmax_t at = from; at + 1 < std::min<uintmax_t>(to, bytes.size()); at += 2, ++n) {
        const auto s = static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
        sum += double(s) * s;
    }
    return n ? std::sqrt(sum / double(n)) : 0;
}

TEST(ForgeMenuTest, TheMenusSaveLoadAndTheEndOfAGame) {
    ScratchDirectory game;
    const MenuRun menu = Play(game, kRoute, {});
    ExpectCleanRun(menu);
    const std::string& out = menu.run.output;
    ASSERT_NE(out.find("the menu again"), std::string::npos) << out;

    // The start menu over the title: its panel and buttons where its file puts them, and the hint of the
    // button under the mouse in the hint line at the foot of the screen.
    EXPECT_NE(out.find("menu new [New game]"), std::string::npos) << out;
    BitmapPtr start = LoadRgb("menu.tga");
    ASSERT_TRUE(start);
    const int bronze =
        Count(*start, 332, 252, 692, 672, [](int r, int g, int b) { return r > 150 && g > 90 && g < 150 && b < 90; });
    EXPECT_GT(bronze, 2000) << "the panel's frame";
    const int glowing =
        Count(*start, 392, 416, 632, 456, [](int r, int g, int b) { return r > 180 && g > 100 && b < 110; });
    EXPECT_GT(glowing, 3000) << "the button under the mouse glows";
    const int hint =
        Count(*start, 212, 696, 812, 744, [](int r, int g, int b) { return b > 180 && g > 160 && r < 170; });
    EXPECT_GT(hint, 100) << "the hint's text";

    // The options: each tab shows its own page.
    BitmapPtr sound = LoadRgb("sound.tga"), display = LoadRgb("display.tga"), keys = LoadRgb("keys.tga");
    ASSERT_TRUE(sound && display && keys);
    EXPECT_GT(Differing(*sound, *display, 292, 300, 732, 420), 500);
    EXPECT_GT(Differing(*display, *keys, 292, 300, 732, 540), 500);

    // The profile typed into the edit made the player's folder with its name file.
    EXPECT_NE(out.find("profile [rosa]"), std::string::npos) << out;
    EXPECT_EQ(ScratchDirectory::Read("save/user_0/name"), "rosa");

    // The HUD in the yard: the life bar red and the energy bar blue at the bottom left, each over its dark
    // trough.
    BitmapPtr hud = LoadRgb("hud.tga");
    ASSERT_TRUE(hud);
    const int life = Count(*hud, 20, 612, 40, 692, [](int r, int g, int b) { return r > g + 25 && r > b + 25; });
    const int energy = Count(*hud, 48, 612, 68, 692, [](int r, int g, int b) { return b > r + 10 && b > g; });
    EXPECT_GT(life, 20 * 40) << "the life bar";
    // At full life (nothing has hurt the apprentice yet) the bar is full: red up to the trough's top.
    const int lifeTop = Count(*hud, 20, 613, 40, 620, [](int r, int g, int b) { return r > g + 25 && r > b + 25; });
    EXPECT_GT(lifeTop, 20 * 7 * 9 / 10) << "full life fills the life bar to its top";
    EXPECT_GT(energy, 20 * 20) << "the energy bar";

    // The save: the world, its header with the title and the 256 x 256 picture.
    for (const char* file : {"save/user_0/save_0000.sav", "save/user_0/save_0000.inf"})
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
    const std::string header = ScratchDirectory::Read("save/user_0/save_0000.inf");
    EXPECT_GE(header.size(), 13u);
    EXPECT_NE(header.find("The Forge Yard"), std::string::npos);
    BitmapPtr thumb = LoadRgb("save/user_0/save_0000_image.tga");
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->sx, 256u);
    EXPECT_EQ(thumb->sy, 256u);

    // The load menu shows the save's picture beside itself, drawn as it was saved; the load brought the
    // apprentice back from where the script had put him.
    BitmapPtr load = LoadRgb("load.tga");
    ASSERT_TRUE(load);
    int same = 0;
    for (int y = 0; y < 256; y += 4)
        for (int x = 0; x < 256; x += 4) {
            const uint32_t a = PixelAt(*thumb, x, y), b = PixelAt(*load, 600 + x, 272 + y);
            same +=
                std::abs(int(a >> 16) - int(b >> 16)) < 24 && std::abs(int(a >> 8 & 0xFF) - int(b >> 8 & 0xFF)) < 24;
        }
    EXPECT_GT(same, 64 * 64 * 8 / 10) << "the picture beside the load menu";
    EXPECT_NE(out.find("loaded in forge_yard"), std::string::npos) << out;
    EXPECT_EQ(out.find("loaded in forge_yard at -900"), std::string::npos) << out;

    // The end: the outro with its narrator (seconds of sound between the end and the menu), the menu again,
    // the game's time first in the best-times file: the pair (30000, seconds).
    ASSERT_GT(menu.endTo, menu.endFrom);
    EXPECT_GT(menu.endTo - menu.endFrom, 44100u * 4 * 3) << "three seconds of outro or more";
    EXPECT_GT(Rms(menu.samples, menu.endFrom, menu.endTo), 300);
    const std::string times = ScratchDirectory::Read("save/best_times.hsc");
    ASSERT_EQ(times.size(), 12u);
    const uint32_t best = uint32_t(uint8_t(times[0])) | uint32_t(uint8_t(times[1])) << 8 |
                          uint32_t(uint8_t(times[2])) << 16 | uint32_t(uint8_t(times[3])) << 24;
    EXPECT_EQ(best >> 16, 30000u);
    EXPECT_GT(best & 0xFFFF, 0u);
    EXPECT_LT(best & 0xFFFF, 300u);
    EXPECT_EQ(times.substr(4), std::string(8, '\xFF')) << "one game, one time";
    EXPECT_NE(out.find("menu best [Best times: "), std::string::npos) << out;
}

TEST(ForgeMenuTest, ThePolishMenu) {
    ScratchDirectory game;
    const MenuRun menu = Play(game, kPolishRoute, {"-lang", "pl"});
    ExpectCleanRun(menu);
    EXPECT_NE(menu.run.output.find("menu new [Nowa gra]"), std::string::npos) << menu.run.output;
    BitmapPtr shot = LoadRgb("menu.tga");
    ASSERT_TRUE(shot);
    const int text =
        Count(*shot, 392, 364, 632, 404, [](int r, int g, int b) { return r > 200 && g > 180 && b > 140; });
    EXPECT_GT(text, 40) << "the first button's words";
}

}  // namespace
