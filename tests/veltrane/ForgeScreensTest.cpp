// The sample game's screens at 1024 x 768 and at 800 x 600, where the windows shrink with the screen and the
// letters keep their size, played by replayed input alone: the note that there is no save to continue, closed
// by Esc; the start menu with a button's hint, the options, the HUD in the yard and its word for a single
// medkit picked up, the smith's offers under the keys' band, and the new game's first hint, said while the
// smith talked, once his talk is over. From each shot: the hint apart from the title's key line, the options'
// caption inside its frame and the title's line not cut by it, the HUD's words inside their buttons, the
// offers' frame below the keys, and the first hint shown above the apprentice's head on a dark ground.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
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

constexpr const char* kPlayer = R"(
function Update()
    gameUpdate()
    RunSteps(150)
end
-- A point of the 1024 x 768 design screen on this one.
function D(x, y)
    return floor(x * ScreenWidth() / 1024), floor(y * ScreenHeight() / 768)
end
function MoveTo(x, y)
    local sx, sy = D(x, y)
    Input(format("0 move %d %d", sx, sy))
end
function ClickAt(x, y)
    local sx, sy = D(x, y)
    Click(sx, sy)
end
-- Continue with no save: the note says so, and Esc closes it (and asks nothing more).
Step(function() return GUIVisible("menu") end, function() ClickAt(512, 436) end)
Step(function() return GUIVisible("note") end, function() Input("0 key esc") end)
Step(function() return currentTime >= at + 1 end, function()
    Say(format("step: after esc the note %s, the quit question %s", GUIVisible("note") and "up" or "down",
               GUIVisible("quit") and "up" or "down"))
    MoveTo(512, 540)
end)
Step(Always, function() Shoot("menu.tga") end)
Step(Always, function() ClickAt(512, 540) end)
Step(function() return GUIVisible("options") end, function() Shoot("options.tga") end)
Step(Always, function() Input("0 key esc") end)
Step(function() return not GUIVisible("options") end, function() ClickAt(512, 384) end)
Step(function() return game.mode == "intro" end, function() Input("0 key space") end)
Step(function() return game.mode == "yard" end, function()
    enteredAt = currentTime
    MoveTo(4, 300)
end)
Step(Always, function() Shoot("hud.tga") end)
-- One medkit picked up from the ground on the way: the HUD's word beside its count.
errands = {{name = "medkit", at = {x = 160, y = 5, z = 120}}}
Step(Fetched, Always)
Step(function() return currentTime >= at + 1 end, function()
    Say(format("step: the HUD says %s %s", GUIObjText("hud", "medkits") or "?", GUIObjText("hud", "medkitsLabel") or "?"))
end)
-- Straight to the smith, whose talk stays up past the first hint's ten seconds (it comes four seconds in),
-- then read to his offers.
Step(TalkTo("smith", function() return GUIVisible("text_view") or GUIVisible("actor_list") end), Always)
Step(function() return currentTime >= enteredAt + 16 end, Always)
Step(ToTheServiceList, function() Shoot("offers.tga") end)
Step(Always, function() Input("0 key esc") end)
-- The talk over: the first hint, kept while the talk covered it, and where the top of the apprentice's
-- head stands on the screen then.
Step(function() return not GUIVisible("actor_list") and not GUIVisible("text_view") end, function()
    local h = Hero()
    local s = Screen({x = h.x, y = h.y + 180, z = h.z})
    Say(format("head at %d %d", s.x, s.y))
    Shoot("first.tga")
end)
Step(Always, function()
    Say("step: all shot")
    Exit()
end)
)";

using menu_choice::Ink;
using menu_choice::InkIn;
using menu_choice::Rect;
using menu_choice::Scaled;

bool Overlap(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The colours: the hint line's, the title's key line's and the line under its name, the windows' text, the
// start menu's panel's brass, the HUD's buttons, the words of the moment, the keys' band, the talk windows'
// frame.
constexpr uint32_t kHintInk = 0x8FE5F5;
constexpr uint32_t kTitleKeysInk = 0x9999B2;
constexpr uint32_t kTaglineInk = 0xD9D9FF;
constexpr uint32_t kWindowInk = 0xFFE6BF;
constexpr uint32_t kPanelBrass = 0xB47D39;
constexpr uint32_t kButton = 0x463729;
constexpr uint32_t kHudWords = 0xFFD980;
constexpr uint32_t kKeyInk = 0xF2EBD9;
constexpr uint32_t kTalkFrame = 0xB08040;

struct ScreenSize {
    int width, height;
};

class ForgeScreensTest : public ::testing::TestWithParam<ScreenSize> {};

TEST_P(ForgeScreensTest, EveryScreenKeepsItsTextWholeAndApart) {
    const ScreenSize size = GetParam();
    const int w = size.width, h = size.height;
    ScratchDirectory game;
    player_steps::WriteGame(
        std::string(player_steps::kLua) + player_steps::kGame + player_steps::kWorld + player_steps::kShots + kPlayer,
        "2.5 key enter\n", w, h);
    const ProgramRun run = RunProgramIn(VeltraneProgram(), {}, player_steps::PlayArgs({}, w, h),
                                        player_steps::SilentEnvironment(game.Path()), {SIGKILL}, player_steps::Never,
                                        std::chrono::seconds(200));
    EXPECT_EQ(FaultLines(run.output), std::vector<std::string>{}) << run.output;
    ASSERT_NE(run.output.find("step: all shot"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("step: after esc the note down, the quit question down"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("step: the HUD says 1 Medkit\n"), std::string::npos) << run.output;

    // The start menu: the hint of the button under the mouse at the foot, the key line of the title apart.
    const BitmapPtr menu = LoadRgb("menu.tga");
    ASSERT_TRUE(menu);
    const Ink hint = InkIn(*menu, kHintInk, {0, h / 2, w, h});
    const Ink keys = InkIn(*menu, kTitleKeysInk, {w / 2, 0, w, h}, 10);
    ASSERT_GT(hint.count, 40) << "the button's hint";
    ASSERT_GT(keys.count, 40) << "the title's keys";
    EXPECT_FALSE(Overlap(hint.box, keys.box)) << "the hint runs over the keys' line";

    // The options: the caption below the frame's brass (read down a column clear of the caption), and none of
    // the title's line left showing cut just above the window.
    const BitmapPtr options = LoadRgb("options.tga");
    ASSERT_TRUE(options);
    const Rect window = Scaled({262, 178, 762, 618}, w, h);
    const Ink brass =
        InkIn(*options, kPanelBrass, {window.left + 60, window.top - 4, window.left + 61, window.top + 40});
    const Ink caption = InkIn(*options, kWindowInk,
                              {window.left + 120, window.top - 10, window.right - 120, window.top + 60 * h / 768});
    ASSERT_GT(brass.count, 2) << "the frame's brass";
    ASSERT_GT(caption.count, 30) << "the caption";
    EXPECT_GE(caption.box.top, brass.box.bottom + 1) << "the caption on the frame";
    EXPECT_EQ(InkIn(*options, kTaglineInk, {0, window.top - 16, w, window.top + 4}, 8).count, 0)
        << "the title's line cut by the window";

    // The HUD's buttons at the bottom right: each word within its button's picture (the row of OPTIONS, the
    // longest).
    const BitmapPtr hud = LoadRgb("hud.tga");
    ASSERT_TRUE(hud);
    const Rect optionsRow = Scaled({560, 628, 1024, 650}, w, h);
    const Ink button = InkIn(*hud, kButton, optionsRow, 8);
    const Ink word = InkIn(*hud, kWindowInk, optionsRow);
    ASSERT_GT(button.count, 100) << "the button";
    ASSERT_GT(word.count, 30) << "its word";
    EXPECT_GE(word.box.left, button.box.left) << "the word out of its button at the left";
    EXPECT_LE(word.box.right, button.box.right) << "the word out of its button at the right";

    // The smith's offers: their frame wholly below the keys' band.
    const BitmapPtr offers = LoadRgb("offers.tga");
    ASSERT_TRUE(offers);
    const Ink keyLines = InkIn(*offers, kKeyInk, {0, 0, w, h / 4}, 12);
    const Ink frame = InkIn(*offers, kTalkFrame, Scaled({312, 0, 712, 400}, w, h), 16);
    ASSERT_GT(keyLines.count, 200) << "the keys";
    ASSERT_GT(frame.count, 500) << "the offers' frame";
    EXPECT_GT(frame.box.top, keyLines.box.bottom + 4) << "the offers over the keys";

    // The first hint, said while the smith's talk covered it, shown once the talk is over: its lines above the
    // apprentice's head.
    int headX = 0, headY = 0;
    const size_t head = run.output.find("head at ");
    ASSERT_NE(head, std::string::npos);
    ASSERT_EQ(std::sscanf(run.output.c_str() + head, "head at %d %d", &headX, &headY), 2);
    const BitmapPtr first = LoadRgb("first.tga");
    ASSERT_TRUE(first);
    const Ink words = InkIn(*first, kHudWords, {0, 0, w, h * 2 / 3}, 16);
    ASSERT_GT(words.count, 200) << "the first hint";
    EXPECT_LT(words.box.bottom, headY) << "the first hint over the apprentice at " << headX << ' ' << headY;
    // On a dark ground of their own, whatever lies behind: the rows just above the words, across them, dark.
    int dark = 0, all = 0;
    for (int y = std::max(words.box.top - 4, 0); y < words.box.top - 1; ++y)
        for (int x = words.box.left; x < words.box.right; ++x, ++all) {
            const uint32_t c = fixtures::PixelAt(*first, uint32_t(x), uint32_t(y));
            dark += std::max({c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF}) <= 0x40;
        }
    EXPECT_GT(dark, all * 9 / 10) << "the words' dark ground";
}

INSTANTIATE_TEST_SUITE_P(SampleGame, ForgeScreensTest, ::testing::Values(ScreenSize{1024, 768}, ScreenSize{800, 600}),
                         [](const ::testing::TestParamInfo<ScreenSize>& p) {
                             return std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
                         });

}  // namespace
