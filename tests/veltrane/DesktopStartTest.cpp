#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <ostream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ProgramRun.h"
#include "TitlePicture.h"
#include "support/ImageFixtures.h"
#include "support/ScratchDirectory.h"

// Last: Xlib's macros (None, True, Status, ...) would meet the engine's names.
#include "XServer.h"

// The program started as a new user starts it, full screen, on an X server whose one mode is not the
// game's 1024 x 768 (Xvfb with a screen larger and one smaller than that): the sample game's title screen
// fills the screen scaled, its aspect kept between black bars, and a click at a point of the game's
// screen reaches the script as that point.

namespace {

// The game's main script, a screenshot of the game's own once the title stands, and every click written
// out with the position the script sees; the second click ends the program.
const char* const kPlayer = R"(
dofile("data\\lua_scripts\\_main.lua")
gameUpdate = Update
clicks = 0
function Update()
    gameUpdate()
    if MouseStruck("lbutton") then
        local x, y = MouseGetXY()
        write(_STDERR, "click at " .. x .. " " .. y .. "\n")
        clicks = clicks + 1
        if clicks == 2 then Exit() end
    end
end
gameRender = Render
function Render()
    gameRender()
    if not saved and currentTime >= 1.0 then
        SaveBitmap("frame.tga", GetScreenBitmap())
        saved = 1
        write(_STDERR, "frame saved\n")
    end
end
)";

constexpr const char* kSettings =
    "[Software\\Corvane\\Veltrane]\nScrWidth=dword:1024\nScrHeight=dword:768\n"
    "ScrBitDepth=dword:32\n";

struct Screen {
    const char* name;
    int width, height;
    int barX, barY;            // where the game's screen starts: the bars' width or height
    int num, den;              // its scale
    int barClickX, barClickY;  // a click on a bar, and the game point it reaches: the nearest edge
    int barGameX, barGameY;
};

// Test names stay the same from run to run.
void PrintTo(const Screen& screen, std::ostream* out) { *out << screen.width << "x" << screen.height; }

class DesktopStartTest : public ::testing::TestWithParam<Screen> {};

TEST_P(DesktopStartTest, TheTitleScreenFillsTheScreenAndAClickReachesTheScriptAtItsPoint) {
    const Screen screen = GetParam();
    XServer x(screen.width, screen.height);
    if (!x.Started()) GTEST_SKIP() << x.Error();
    const std::vector<uint32_t> picture = title::TitlePicture(title::GameData() / "bkg" / "title.dat");
    ASSERT_EQ(picture.size(), size_t{title::kWidth} * title::kHeight);

    ScratchDirectory game;
    std::filesystem::create_directory_symlink(title::GameData(), "data");
    ScratchDirectory::Write("play.lua", kPlayer);
    ScratchDirectory::Write("config/veltrane/settings", kSettings);

    // A screen point of the game's pixel (gx, gy): its centre, scaled and moved past the bars.
    auto onScreen = [&](int gx, int gy) {
        return std::make_pair(screen.barX + (2 * gx + 1) * screen.num / (2 * screen.den),
                              screen.barY + (2 * gy + 1) * screen.num / (2 * screen.den));
    };
    std::vector<uint32_t> shown;
    int stage = 0;
    auto play = [&](const std::string& output, std::chrono::duration<double>) {
        if (stage == 0 && output.find("frame saved") != std::string::npos) {
            shown = x.Screen(screen.width, screen.height);
            const auto [cx, cy] = onScreen(400, 240);
            x.Click(cx, cy);
            stage = 1;
        } else if (stage == 1 && output.find("click at") != std::string::npos) {
            x.Click(screen.barClickX, screen.barClickY);
            stage = 2;
        }
        return false;  // the script ends the program
    };
    const std::filesystem::path program = VeltraneProgram();
    ProgramRun run = RunProgramIn(program, {}, {"-luamain", "play.lua"},
                                  {{"DISPLAY", x.Name()},
                                   {"SDL_VIDEODRIVER", "x11"},
                                   {"SDL_AUDIODRIVER", "dummy"},
                                   {"XDG_CONFIG_HOME", (game.Path() / "config").string()}},
                                  {SIGTERM}, play, std::chrono::seconds(20));
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.output.find("cannot be set (the display offers no such mode): shown scaled on the desktop's full "
                              "screen, " +
                              std::to_string(screen.width) + "x" + std::to_string(screen.height)),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("Message:"), std::string::npos) << run.output;

    // The clicks, in the game's pixels.
    EXPECT_NE(run.output.find("click at 400 240\n"), std::string::npos) << run.output;
    EXPECT_NE(
        run.output.find("click at " + std::to_string(screen.barGameX) + " " + std::to_string(screen.barGameY) + "\n"),
        std::string::npos)
        << run.output;
    // The player's choice stands (the start adds the install path's empty section after it).
    EXPECT_EQ(ScratchDirectory::Read("config/veltrane/settings").rfind(kSettings, 0), 0u)
        << ScratchDirectory::Read("config/veltrane/settings");

    // The game drew its title screen at its own size: the picture, but for the texts, the ember and the fire.
    const title::BitmapPtr frame = title::LoadRgb("frame.tga");
    ASSERT_TRUE(frame) << run.output;
    ASSERT_EQ(frame->sx, uint32_t{title::kWidth});
    ASSERT_EQ(frame->sy, uint32_t{title::kHeight});
    auto framePixel = [&](int fx, int fy) {
        return fixtures::PixelAt(*frame, static_cast<uint32_t>(fx), static_cast<uint32_t>(fy)) & 0xFFFFFF;
    };
    int same = 0, sampled = 0;
    for (int y = 240; y < 560; y += 8)
        for (int fx = 0; fx < title::kWidth; fx += 8, ++sampled)
            same += framePixel(fx, y) == picture[size_t(y) * title::kWidth + size_t(fx)];
    EXPECT_GT(same, sampled * 97 / 100) << same << " of " << sampled;

    // The screen shows that frame scaled, between black bars.
    ASSERT_EQ(shown.size(), size_t(screen.width) * screen.height) << "no picture of the screen";
    auto screenPixel = [&](int sx, int sy) { return shown[size_t(sy) * screen.width + size_t(sx)]; };
    const int gameWidth = title::kWidth * screen.num / screen.den,
              gameHeight = title::kHeight * screen.num / screen.den;
    int barPixels = 0, blackBarPixels = 0;
    for (int sy = 0; sy < screen.height; sy += 2)
        for (int sx = 0; sx < screen.width; sx += 2) {
            if (sx >= screen.barX && sx < screen.barX + gameWidth && sy >= screen.barY && sy < screen.barY + gameHeight)
                continue;
            ++barPixels;
            blackBarPixels += screenPixel(sx, sy) == 0;
        }
    EXPECT_GT(barPixels, 1000);
    EXPECT_EQ(blackBarPixels, barPixels);
    // The smooth scaling mixes neighbouring pixels (and the animation moved on a little): most points of the
    // game's screen match their frame pixel closely.
    auto near = [](uint32_t a, uint32_t b) {
        for (int shift : {16, 8, 0})
            if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 40) return false;
        return true;
    };
    int matching = 0, compared = 0;
    for (int gy = 4; gy < title::kHeight; gy += 12)
        for (int gx = 4; gx < title::kWidth; gx += 12, ++compared) {
            const auto [sx, sy] = onScreen(gx, gy);
            matching += near(screenPixel(sx, sy), framePixel(gx, gy));
        }
    EXPECT_GT(matching, compared * 95 / 100) << matching << " of " << compared;
    // The game's screen reaches the bars: its first and last rows and columns are not black.
    const auto [left, top] = onScreen(0, 0);
    const auto [right, bottom] = onScreen(title::kWidth - 1, title::kHeight - 1);
    EXPECT_NE(screenPixel(left, top), 0u);
    EXPECT_NE(screenPixel(right, bottom), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, DesktopStartTest,
    ::testing::Values(Screen{"larger", 1280, 1024, 0, 32, 5, 4, 640, 5, 512, 0},   // 1280 x 960, bars above and below
                      Screen{"smaller", 800, 480, 80, 0, 5, 8, 20, 240, 0, 384}),  // 640 x 480, bars left and right
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
