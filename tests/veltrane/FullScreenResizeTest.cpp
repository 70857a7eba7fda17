#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "TitlePicture.h"
#include "support/ImageFixtures.h"
#include "support/ScratchDirectory.h"

// Last: Xlib's macros (None, True, Status, ...) would meet the engine's names.
#include "XServer.h"

// The program full screen in the display's own mode, whose window the system then makes 800 x 600 (as a
// window manager that forces a size does): the window shows the whole game frame scaled, not the 800 x 600
// corner of it that fits.

namespace {

// The game's main script; a line once the title stands, and a screenshot of the game's own a while after.
const char* const kPlayer = R"(
dofile("data\\lua_scripts\\_main.lua")
gameRender = Render
function Render()
    gameRender()
    if not ready and currentTime >= 1.5 then
        ready = 1
        write(_STDERR, "title up\n")
    end
    if not saved and currentTime >= 4 then
        SaveBitmap("frame.tga", GetScreenBitmap())
        saved = 1
        write(_STDERR, "frame saved\n")
    end
end
)";

constexpr const char* kSettings =
    "[Software\\Corvane\\Veltrane]\nScrWidth=dword:1024\nScrHeight=dword:768\nScrBitDepth=dword:32\n";

constexpr int kForcedWidth = 800, kForcedHeight = 600;

TEST(FullScreenResizeTest, AFullScreenWindowMadeSmallerShowsTheWholeFrameScaled) {
    XServer x(title::kWidth, title::kHeight);
    if (!x.Started()) GTEST_SKIP() << x.Error();
    ScratchDirectory game;
    std::filesystem::create_directory_symlink(title::GameData(), "data");
    ScratchDirectory::Write("play.lua", kPlayer);
    ScratchDirectory::Write("config/veltrane/settings", kSettings);

    std::vector<uint32_t> shown;
    int resized = 0;
    auto play = [&](const std::string& output, std::chrono::duration<double>) {
        if (!resized && output.find("title up") != std::string::npos)
            resized = x.ResizeTopWindows(kForcedWidth, kForcedHeight);
        if (shown.empty() && output.find("frame saved") != std::string::npos)
            shown = x.Screen(title::kWidth, title::kHeight);
        return !shown.empty();
    };
    const ProgramRun run = RunProgramIn(VeltraneProgram(), {}, {"-luamain", "play.lua"},
                                        {{"DISPLAY", x.Name()},
                                         {"SDL_VIDEODRIVER", "x11"},
                                         {"SDL_AUDIODRIVER", "dummy"},
                                         {"ALSOFT_DRIVERS", "null"},
                                         {"XDG_CONFIG_HOME", (game.Path() / "config").string()}},
                                        {SIGTERM}, play, std::chrono::seconds(30));
    EXPECT_EQ(FaultLines(run.output), std::vector<std::string>{}) << run.output;
    EXPECT_EQ(run.output.find("cannot be set"), std::string::npos) << "the display's own mode is set\n" << run.output;
    ASSERT_GT(resized, 0) << run.output;
    ASSERT_EQ(shown.size(), size_t{title::kWidth} * title::kHeight) << run.output;

    // The game drew its frame at the mode's size; the window's 800 x 600 show all of it, scaled (the smooth
    // scaling mixes neighbouring pixels, and the title's fire moved on a little).
    const title::BitmapPtr frame = title::LoadRgb("frame.tga");
    ASSERT_TRUE(frame) << run.output;
    ASSERT_EQ(frame->sx, uint32_t{title::kWidth});
    auto near = [](uint32_t a, uint32_t b) {
        for (int shift : {16, 8, 0})
            if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 40) return false;
        return true;
    };
    int matching = 0, compared = 0;
    for (int gy = 6; gy < title::kHeight; gy += 12)
        for (int gx = 6; gx < title::kWidth; gx += 12, ++compared) {
            const int sx = (2 * gx + 1) * kForcedWidth / (2 * title::kWidth);
            const int sy = (2 * gy + 1) * kForcedHeight / (2 * title::kHeight);
            const uint32_t drawn = fixtures::PixelAt(*frame, uint32_t(gx), uint32_t(gy)) & 0xFFFFFF;
            matching += near(shown[size_t(sy) * title::kWidth + size_t(sx)], drawn);
        }
    EXPECT_GT(matching, compared * 9 / 10) << matching << " of " << compared;
}

}  // namespace
