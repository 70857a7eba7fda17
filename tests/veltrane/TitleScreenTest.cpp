#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ProgramRun.h"
#include "TitlePicture.h"
#include "foundation/Memory.h"
#include "graphics/BitmapFile.h"
#include "graphics/BitmapOps.h"
#include "support/ImageFixtures.h"
#include "support/ScratchDirectory.h"

// Plays the sample game of the repository's data/ headless at 1024 x 768 from a script of the test's own,
// which runs the game's main script, lets the title sequence play, takes two screenshots, begins as a click
// would, takes another and ends the program. The pictures are checked against the background's own tile
// data (the apprentice standing idle at the forge's door among them), and the recorded sound for the
// hammer's ring after the click.

namespace {

using title::BitmapPtr;
using title::kHeight;
using title::kWidth;
using title::LoadRgb;
using title::TitlePicture;

const char* const kPlayer = R"(
dofile("data\\lua_scripts\\_main.lua")
gameRender = Render
function Render()
    gameRender()
    if not firstAt and currentTime >= 2.25 then
        SaveBitmap("first.tga", GetScreenBitmap())
        firstAt = currentTime
        print("shot one")
    elseif firstAt and not secondAt and currentTime >= firstAt + 0.6 then
        SaveBitmap("second.tga", GetScreenBitmap())
        secondAt = currentTime
        TitleBegin()
    elseif secondAt and not startedAt and currentTime >= secondAt + 0.6 then
        SaveBitmap("started.tga", GetScreenBitmap())
        startedAt = currentTime
    elseif startedAt and currentTime >= startedAt + 0.3 then
        Exit()
    end
end
)";

// The strength of one frequency in a stretch of the left channel (Goertzel).
double Power(const std::vector<int16_t>& stereo, size_t first, size_t count, double frequency, int rate) {
    const double k = 2 * std::cos(2 * M_PI * frequency / rate);
    double s1 = 0, s2 = 0;
    for (size_t i = first; i < first + count && 2 * i < stereo.size(); ++i) {
        const double s = stereo[2 * i] + k * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return (s1 * s1 + s2 * s2 - k * s1 * s2) / double(count) / double(count);
}

// The name of the game in the warm colour of its font, in its band (rows 100 to 160), where the picture
// itself has nothing of that colour: how many pixels, and the leftmost and rightmost.
struct Ink {
    int pixels = 0, left = kWidth, right = -1;
};
Ink TitleInk(const Bitmap& shot, const std::vector<uint32_t>& picture) {
    auto isTitleInk = [](uint32_t c) {
        const int r = int(c >> 16), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
        return r > 220 && g > 170 && g < 225 && b > 60 && b < 120;
    };
    Ink ink;
    for (int y = 100; y < 160; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (isTitleInk(picture[size_t(y) * kWidth + size_t(x)])) continue;
            if (!isTitleInk(fixtures::PixelAt(shot, uint32_t(x), uint32_t(y)) & 0xFFFFFF)) continue;
            ++ink.pixels;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
        }
    return ink;
}

// Runs the program in a fresh game folder whose data is the repository's, with the player script.
ProgramRun RunGame(const std::filesystem::path& data, const char* player, std::vector<std::string> args,
                   const std::vector<std::pair<std::string, std::string>>& environment) {
    std::filesystem::create_directory_symlink(data, "data");
    ScratchDirectory::Write("play.lua", player);
    const std::filesystem::path program = VeltraneProgram();
    std::vector<std::string> words = {"-window", "-size", "1024", "768", "-luamain", "play.lua"};
    words.insert(words.end(), args.begin(), args.end());
    return RunProgram(
        program, words, environment, SIGTERM, [](const std::string&, std::chrono::duration<double>) { return false; },
        std::chrono::seconds(30));
}

TEST(TitleScreenTest, TheSampleGamePlaysItsTitleScreen) {
    const std::vector<uint32_t> picture = TitlePicture(title::GameData() / "bkg" / "title.dat");
    ASSERT_EQ(picture.size(), size_t{kWidth} * kHeight);

    ScratchDirectory game;
    const std::string recording = (game.Path() / "recording.raw").string();
    ProgramRun run =
        RunGame(title::GameData(), kPlayer, {}, {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", recording}});
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_FALSE(std::filesystem::exists("script_error.log")) << ScratchDirectory::Read("script_error.log");
    EXPECT_EQ(run.output.find("Message:"), std::string::npos) << run.output;

    BitmapPtr first = LoadRgb("first.tga"), second = LoadRgb("second.tga");
    ASSERT_TRUE(first && second) << run.output;
    ASSERT_EQ(first->sx, uint32_t{kWidth});
    ASSERT_EQ(first->sy, uint32_t{kHeight});
    auto pixel = [](const Bitmap& b, int x, int y) {
        return fixtures::PixelAt(b, uint32_t(x), uint32_t(y)) & 0xFFFFFF;
    };
    auto background = [&](int x, int y) { return picture[size_t(y) * kWidth + size_t(x)]; };

    // The background: between the texts the screen is the picture, but for the ember and the fire.
    int same = 0, sampled = 0;
    for (int y = 240; y < 560; y += 8)
        for (int x = 0; x < kWidth; x += 8, ++sampled) same += pixel(*first, x, y) == background(x, y);
    EXPECT_GT(same, sampled * 97 / 100) << same << " of " << sampled;

    // The name of the game, centred.
    const Ink ink = TitleInk(*first, picture);
    EXPECT_GT(ink.pixels, 1500);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, kWidth / 2.0, 8) << ink.left << ".." << ink.right;
    EXPECT_GT(ink.right - ink.left, 340);  // "The Quiet Forge": 15 characters of 24 pixels

    // The apprentice stands at the forge's door, left of its fire: the pixels unlike the picture about the
    // threshold (650 pixels down) are his, whole from his head to his feet on the threshold, none below it
    // where the picture's ground lies nearer than he stands. His idle animation moves some of them between
    // the shots. The fire's sprite from x 698 on, the ember far above and the blinking prompt from row 668
    // down are left out.
    struct Figure {
        int pixels = 0, left = kWidth, right = -1, top = kHeight, bottom = -1;
    };
    auto figure = [&](const Bitmap& b) {
        Figure f;
        for (int y = 480; y < 664; ++y)
            for (int x = 600; x < 696; ++x) {
                if (pixel(b, x, y) == background(x, y)) continue;
                ++f.pixels;
                f.left = std::min(f.left, x);
                f.right = std::max(f.right, x);
                f.top = std::min(f.top, y);
                f.bottom = std::max(f.bottom, y);
            }
        return f;
    };
    for (const Bitmap* shot : {first.get(), second.get()}) {
        const Figure f = figure(*shot);
        EXPECT_GT(f.pixels, 800);
        EXPECT_GE(f.left, 630);
        EXPECT_LE(f.right, 695);
        EXPECT_NEAR(f.bottom, 648, 4) << "his feet on the threshold";
        EXPECT_GT(f.bottom - f.top, 60) << "standing, about as tall as the door";
        EXPECT_LT(f.bottom - f.top, 110);
    }
    int moved = 0;
    for (int y = 480; y < 664; ++y)
        for (int x = 600; x < 696; ++x) moved += pixel(*first, x, y) != pixel(*second, x, y);
    EXPECT_GT(moved, 30) << "the idle animation";

    // Beginning leaves the title for the forge yard: the picture is gone from the screen.
    BitmapPtr started = LoadRgb("started.tga");
    ASSERT_TRUE(started) << run.output;
    int still = 0;
    for (int y = 240; y < 560; y += 8)
        for (int x = 0; x < kWidth; x += 8) still += pixel(*started, x, y) == background(x, y);
    EXPECT_LT(still, sampled / 10) << still << " of " << sampled;

    // The key hint stands at the top right, in its grey-blue, clear of the menu's hint line at the foot of
    // the screen and of the console's lines at the bottom left.
    auto hintPixels = [&](const Bitmap& b, int x0, int x1) {
        int n = 0;
        for (int y = 0; y < 68; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint32_t c = pixel(b, x, y);
                const uint32_t r = c >> 16, g = (c >> 8) & 0xFF, bl = c & 0xFF;
                n += r > 130 && r < 170 && g > 130 && g < 170 && bl > r + 12 && bl < 200;
            }
        return n;
    };
    EXPECT_GT(hintPixels(*first, kWidth / 2, kWidth), 100);
    EXPECT_EQ(hintPixels(*first, 0, kWidth / 3), 0);

    // The ember flies the camera path: the centre of the bright pixels the picture does not have, above
    // the ground and away from the texts and the fire, moved between the shots.
    auto ember = [&](const Bitmap& b, double* cx, double* cy) {
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = 230; y < 560; ++y)
            for (int x = 0; x < kWidth; ++x) {
                if (x > 680 && x < 780 && y > 540) continue;
                const uint32_t c = pixel(b, x, y);
                if (c == background(x, y) || (c >> 16) < 200) continue;
                sx += x;
                sy += y;
                ++n;
            }
        if (n == 0) return false;
        *cx = sx / n;
        *cy = sy / n;
        return true;
    };
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_TRUE(ember(*first, &x1, &y1));
    ASSERT_TRUE(ember(*second, &x2, &y2));
    EXPECT_GT(std::hypot(x2 - x1, y2 - y1), 10) << x1 << "," << y1 << " -> " << x2 << "," << y2;

    // The sound: music from the start, and the hammer's ring (1320 Hz) only after the click.
    const std::string bytes = ScratchDirectory::Read(recording);
    std::vector<int16_t> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    const size_t window = 2205;  // 50 ms of the 44.1 kHz stereo output
    const size_t windows = out.size() / 2 / window;
    ASSERT_GT(windows, 30u) << run.output;
    double ringBefore = 0, ringAfter = 0;
    size_t loudWindows = 0;
    const size_t clickWindow = static_cast<size_t>(2.85 / 0.05);
    for (size_t w = 0; w < windows; ++w) {
        const double ring = Power(out, w * window, window, 1320, 44100);
        (w + 10 < clickWindow ? ringBefore : ringAfter) = std::max(w + 10 < clickWindow ? ringBefore : ringAfter, ring);
        std::vector<int16_t> part(out.begin() + long(2 * w * window), out.begin() + long(2 * (w + 1) * window));
        double sum = 0;
        for (int16_t s : part) sum += double(s) * s;
        loudWindows += std::sqrt(sum / double(part.size())) > 300;
    }
    EXPECT_GT(loudWindows, windows / 2) << windows;
    EXPECT_GT(ringAfter, 20 * ringBefore) << ringBefore << " " << ringAfter;
}

// With "-lang pl" the texts come from data\local\pl: the shorter Polish name stands centred.
TEST(TitleScreenTest, TheTextsAreThoseOfTheLanguageOfTheCommandLine) {
    const std::vector<uint32_t> picture = TitlePicture(title::GameData() / "bkg" / "title.dat");
    ASSERT_EQ(picture.size(), size_t{kWidth} * kHeight);
    ScratchDirectory game;
    ProgramRun run = RunGame(title::GameData(), R"(
dofile("data\\lua_scripts\\_main.lua")
gameRender = Render
function Render()
    gameRender()
    if currentTime >= 0.8 then
        SaveBitmap("pl.tga", GetScreenBitmap())
        Exit()
    end
end
)",
                             {"-lang", "pl"}, {{"SDL_AUDIODRIVER", "dummy"}});
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_FALSE(std::filesystem::exists("script_error.log")) << ScratchDirectory::Read("script_error.log");
    BitmapPtr shot = LoadRgb("pl.tga");
    ASSERT_TRUE(shot) << run.output;
    const Ink ink = TitleInk(*shot, picture);
    EXPECT_GT(ink.pixels, 1000);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, kWidth / 2.0, 8) << ink.left << ".." << ink.right;
    // "Cicha Kuźnia": 12 characters.
    EXPECT_GT(ink.right - ink.left, 260);
    EXPECT_LT(ink.right - ink.left, 300);
}

}  // namespace
