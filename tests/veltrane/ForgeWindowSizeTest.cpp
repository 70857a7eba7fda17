// The window's size chosen in the sample game's options, played by replayed input alone over two runs of the
// program in one game folder: the start menu's Options, the Picture tab, then the size's "-" or "+". The new size
// must hold at once, with the options laid out again for it (their frame where the new screen puts it, every word
// inside it, the note that the size is kept, the title's night over the whole screen), and the next run,
// started with no size on its command line, must open at that size. Both runs then start a new game: the yard
// entered after the change must be seen as the next run, started at the new size, sees it.
//
// The "+" runs on an X server of the test's own: SDL's offscreen driver draws into a surface made once with its
// window, at the window's first size, so a window made larger there keeps its first size's pixels only.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "MenuChoice.h"
#include "PlayerSteps.h"
#include "ProgramRun.h"
#include "TitlePicture.h"
#include "support/ImageFixtures.h"
#include "support/ScratchDirectory.h"

// Last: Xlib's macros (None, True, Status, ...) would meet the engine's names.
#include "XServer.h"

namespace {

using menu_choice::Ink;
using menu_choice::InkIn;
using menu_choice::Rect;
using menu_choice::Scaled;
using title::BitmapPtr;
using title::LoadRgb;

constexpr const char* kPlayer = R"(
function Update()
    gameUpdate()
    RunSteps(60)
end
-- A point of the 1024 x 768 design screen on the screen as it is now.
function ClickAt(x, y)
    Click(floor(x * ScreenWidth() / 1024), floor(y * ScreenHeight() / 768))
end
function SaySize(what)
    Say(format("step: %s %d %d", what, ScreenWidth(), ScreenHeight()))
end
)";

// From the start menu a new game, the intro cut short, and a shot of the yard once its camera stands still, at
// the same time of the game in every run.
constexpr const char* kToTheYard = R"(
function ToTheYard()
    Step(Always, function() ClickAt(512, 384) end)
    Step(function() return game.mode == "intro" end, function() Input("0 key space") end)
    Step(function() return game.mode == "yard" and CameraStill() and currentTime >= menu.startedAt + 1.5 end,
         function() Shoot("yard.tga") end)
    Step(Always, function() Exit() end)
end
)";

// The first run: Options, the Picture tab, the size's button (sizeButton, on the design screen), and a shot of
// the options a second and a half later; Esc closes them, and the game starts.
constexpr const char* kChooseRun = R"(
Step(Visible("menu"), function() ClickAt(512, 540) end)
Step(Visible("options"), function() ClickAt(512, 246) end)
Step(Always, function() ClickAt(sizeButton, 413) end)
Step(function() return currentTime >= at + 1.5 end, function()
    SaySize("chosen")
    Shoot("chosen.tga")
end)
Step(Always, function() Input("0 key esc") end)
Step(Visible("menu"), Always)
ToTheYard()
)";

// The next run: the size the start menu stands at, and the game started.
constexpr const char* kNextRun = R"(
Step(Visible("menu"), function()
    SaySize("started")
end)
ToTheYard()
)";

// The windows' text colour and the options panel's brass.
constexpr uint32_t kWindowInk = 0xFFE6BF;
constexpr uint32_t kPanelBrass = 0xB47D39;

// The options window on the design screen.
constexpr Rect kOptions{262, 178, 762, 642};

struct SizeChoice {
    int width, height;        // the size the game starts at
    int button;               // the x of the size's "-" or "+" on the design screen
    int newWidth, newHeight;  // the size it must then have
    bool xServer;             // run on an X server whose one mode is the new size, not on the offscreen driver
};

class ForgeWindowSizeTest : public ::testing::TestWithParam<SizeChoice> {};

ProgramRun RunGame(const std::vector<std::string>& args, const ScratchDirectory& game, const XServer* pX) {
    std::vector<std::pair<std::string, std::string>> environment = player_steps::SilentEnvironment(game.Path());
    if (pX) {
        environment.push_back({"DISPLAY", pX->Name()});
        environment.push_back({"SDL_VIDEODRIVER", "x11"});
    }
    return RunProgramIn(VeltraneProgram(), {}, args, environment, {SIGKILL}, player_steps::Never,
                        std::chrono::seconds(90));
}

// The ink of a colour in the ring of the given width round the rectangle.
int InkAround(const Bitmap& shot, uint32_t rgb, const Rect& r, int ring) {
    return InkIn(shot, rgb, {r.left - ring, r.top - ring, r.right + ring, r.bottom + ring}).count -
           InkIn(shot, rgb, r).count;
}

TEST_P(ForgeWindowSizeTest, TheSizeChosenInTheOptionsHoldsAtOnceAndAtTheNextStart) {
    const SizeChoice choice = GetParam();
    std::optional<XServer> server;
    if (choice.xServer) {
        server.emplace(choice.newWidth, choice.newHeight);
        if (!server->Started()) GTEST_SKIP() << server->Error();
    }
    const XServer* pX = server ? &*server : nullptr;
    ScratchDirectory game;
    const std::string lua = std::string(player_steps::kLua) + player_steps::kGame + player_steps::kCamera +
                            player_steps::kShots + kPlayer + kToTheYard;
    player_steps::WriteGame(lua + "sizeButton = " + std::to_string(choice.button) + "\n" + kChooseRun,
                            "2.5 key enter\n", choice.width, choice.height);
    const ProgramRun first = RunGame(player_steps::PlayArgs({}, choice.width, choice.height), game, pX);
    EXPECT_EQ(FaultLines(first.output), std::vector<std::string>{}) << first.output;
    const std::string chosen =
        "step: chosen " + std::to_string(choice.newWidth) + " " + std::to_string(choice.newHeight) + "\n";
    EXPECT_NE(first.output.find(chosen), std::string::npos) << "the size did not change at once: " << first.output;

    // The options laid out again for the new screen: the frame's brass where the new screen puts the window's
    // top (read down a column clear of the caption), the words inside the frame, the note among them.
    const BitmapPtr shot = LoadRgb("chosen.tga");
    ASSERT_TRUE(shot);
    ASSERT_EQ(int(shot->sx), choice.newWidth);
    ASSERT_EQ(int(shot->sy), choice.newHeight);
    const Rect window = Scaled(kOptions, choice.newWidth, choice.newHeight);
    EXPECT_GT(InkIn(*shot, kPanelBrass, {window.left + 60, window.top - 4, window.left + 61, window.top + 40}).count, 2)
        << "the frame's top where the window stands on the new screen";
    EXPECT_GT(InkIn(*shot, kWindowInk, window).count, 300) << "the options' words";
    EXPECT_EQ(InkAround(*shot, kWindowInk, window, 32), 0) << "words out of the options' frame";
    const Rect note = Scaled({302, 432, 722, 478}, choice.newWidth, choice.newHeight);
    EXPECT_GT(InkIn(*shot, kWindowInk, note).count, 60) << "the note that the size is kept";
    // The title's night drawn over the whole new screen: no blank of the old size's leftovers (a star is a few
    // pixels).
    EXPECT_LT(InkIn(*shot, 0xFFFFFF, {0, 0, choice.newWidth, choice.newHeight}, 16).count,
              choice.newWidth * choice.newHeight / 200)
        << "part of the screen left blank";

    // The yard entered after the change: kept to be seen beside the next run's.
    std::error_code unread;
    std::filesystem::rename("yard.tga", "changed_yard.tga", unread);

    // The next start, with no size on the command line: the size chosen.
    // The game's own settings kept as the first run left them.
    const std::string settings = ScratchDirectory::Read("config/veltrane/settings");
    player_steps::WriteGame(lua + kNextRun, "2.5 key enter\n", choice.width, choice.height);
    ScratchDirectory::Write("config/veltrane/settings", settings);
    const ProgramRun next = RunGame({"-window", "-luamain", "play.lua", "-replay", "input.txt"}, game, pX);
    EXPECT_EQ(FaultLines(next.output), std::vector<std::string>{}) << next.output;
    const std::string started =
        "step: started " + std::to_string(choice.newWidth) + " " + std::to_string(choice.newHeight) + "\n";
    EXPECT_NE(next.output.find(started), std::string::npos) << "the size was not kept: " << next.output;

    // The yard after the change is the one a start at that size shows: the same ground, walls and figures at
    // the same places (compared below the location's title and the hints, where a view shifted or scaled
    // leaves one pixel in six or more apart, the villagers' walks a few), and the apprentice lit as then (his
    // figure, where the lights the game's configuration leaves off would light him).
    const BitmapPtr changedYard = LoadRgb("changed_yard.tga");
    const BitmapPtr startedYard = LoadRgb("yard.tga");
    ASSERT_TRUE(changedYard && startedYard) << first.output << next.output;
    ASSERT_EQ(int(changedYard->sx), choice.newWidth);
    ASSERT_EQ(int(startedYard->sx), choice.newWidth);
    ASSERT_EQ(int(changedYard->sy), choice.newHeight);
    ASSERT_EQ(int(startedYard->sy), choice.newHeight);
    const auto differing = [&](const Rect& r) {
        int count = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                count += !menu_choice::Near(fixtures::PixelAt(*changedYard, uint32_t(x), uint32_t(y)),
                                            fixtures::PixelAt(*startedYard, uint32_t(x), uint32_t(y)), 40);
        return count;
    };
    const Rect view{0, choice.newHeight / 4, choice.newWidth, choice.newHeight};
    const int viewApart = differing(view);
    EXPECT_LT(viewApart, (view.right - view.left) * (view.bottom - view.top) / 20)
        << "the yard seen after the change differs from the yard at that size: " << viewApart << " pixels";
    const Rect apprentice = Scaled({460, 290, 545, 422}, choice.newWidth, choice.newHeight);
    const int apprenticeApart = differing(apprentice);
    EXPECT_LT(apprenticeApart, (apprentice.right - apprentice.left) * (apprentice.bottom - apprentice.top) / 20)
        << "the apprentice lit otherwise than at that size: " << apprenticeApart << " pixels";
}

// From 1024 x 768 the "-": one size down, to 800 x 600; from 800 x 600 the "+", to the X server's 1024 x 768.
INSTANTIATE_TEST_SUITE_P(SampleGame, ForgeWindowSizeTest,
                         ::testing::Values(SizeChoice{1024, 768, 642, 800, 600, false},
                                           SizeChoice{800, 600, 692, 1024, 768, true}),
                         [](const ::testing::TestParamInfo<SizeChoice>& p) {
                             return std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
                         });

}  // namespace
