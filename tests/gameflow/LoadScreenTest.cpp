// The load screen and the progress bar over the location's picture, drawn on the real device and read back.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/AppState.h"
#include "gameflow/GameManager.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Font.h"
#include "graphics/TextureCache.h"
#include "support/DrawFixture.h"
#include "support/FontFixtures.h"
#include "support/ImageFixtures.h"
#include "support/ScratchDirectory.h"

namespace {

class LoadScreenTest : public drawtest::DrawTest {
protected:
    void SetUp() override {
        width = videoWidth;
        height = videoHeight;
        window = mainWindow;
        DrawTest::SetUp();
        textureCache.pDevice = renderDevice;
        // A picture of solid green, 4 x 4.
        std::vector<std::vector<uint8_t>> rows(4, std::vector<uint8_t>{0, 200, 0, 0, 200, 0, 0, 200, 0, 0, 200, 0});
        ScratchDirectory::Write("pics/vale.bmp", fixtures::BmpFile(24, 4, 4, 0, {}, rows));
    }
    void TearDown() override {
        // A test may change the display mode: the next draws into the window as it was made.
        ReleaseLoadPicture();
        videoWidth = width;
        videoHeight = height;
        mainWindow = window;
        platform::SetNativeWindowSize(devtest::SharedWindow(), kSize, kSize);
        textureCache.Clear();
        textureCache.pDevice = nullptr;
        DrawTest::TearDown();
    }
    ScratchDirectory scratch;
    int width = 0, height = 0;
    void* window = nullptr;
};

// Centred at (32, 32), 40 x 12: the frame, then the bar two pixels in, (40 - 4) x percent / 100 wide and
// 8 high, in the bar's colour (no health-bar picture is loaded here), labelled in the small console font.
TEST_F(LoadScreenTest, TheBarIsFilledToItsClampedPercentageAndLabelled) {
    // A font of one-pixel glyphs for the digits and the percent sign.
    const char* const characters = "0123456789%";
    const int count = static_cast<int>(std::strlen(characters));
    fontfix::FontImage digits(2 * count + 2, 4);
    digits.Ruler(1, 1);
    for (int k = 0; k < count; ++k) digits.Ink(1 + 2 * k, 1, 1 + 2 * k, 1).Separator(2 + 2 * k, 1);
    digits.Write("digits.tga");
    struct Case {
        float percent;
        int fill;
    } cases[] = {{-5, 0}, {50, 18}, {150, 36}};
    for (bool labelled : {false, true}) {
        std::unique_ptr<Font> font(labelled ? NewFont("digits.tga", characters) : nullptr);
        cFontSmall = font.get();
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.percent << (labelled ? " labelled" : ""));
            DrawProgressBar(c.percent, 32, 32, 40, 12, "pics\\vale");
            const int bar = CountPixels(0xCDC8AA);
            EXPECT_NEAR(bar, c.fill * 8, labelled ? 4 : 0);
            EXPECT_EQ(CountPixels(0x64645A), 2 * 40 + 2 * 10) << "the frame's outer line";
            if (c.fill < 36) {
                EXPECT_GT(CountPixels(0x282828), 0) << "the empty part";
            }
            EXPECT_TRUE(devtest::SameRgb(Pixel(4, 4), 0x00C800, 4)) << "the picture around it";
            EXPECT_EQ(CountPixels(0xFFFFFF, 12, 26, 52, 38) > 0, labelled) << "the label";
        }
        cFontSmall = nullptr;
    }
    // Without a picture the screen is black around the bar.
    DrawProgressBar(50, 32, 32, 40, 12, nullptr);
    EXPECT_TRUE(devtest::SameRgb(Pixel(4, 4), 0x000000, 4));
}

TEST_F(LoadScreenTest, TheLoadScreenFitsThePictureToTheWidthOrShowsBlack) {
    ShowLoadScreen("pics\\vale", 2);
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0x00C800, 4));
    // Twice as wide as high: the screen's width, half its height, centred.
    std::vector<std::vector<uint8_t>> rows(2, std::vector<uint8_t>{0, 0, 200, 0, 0, 200, 0, 0, 200, 0, 0, 200});
    ScratchDirectory::Write("pics/wide.bmp", fixtures::BmpFile(24, 4, 2, 0, {}, rows));
    ShowLoadScreen("pics\\wide", 1);
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0xC80000, 4));
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 4), 0x000000, 4));
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, kSize - 4), 0x000000, 4));
    EXPECT_EQ(CountPixels(0xC80000, 0, 0, kSize, 16), 0);
    ShowLoadScreen("pics\\missing", 1);
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0x000000, 4));
}

// A load holds its picture for the load screen and every frame of the bar over it: the picture is read and
// its texture made once, kept between the frames (a frame of its own would give it back and read it again),
// drawn as the picture of that name is, and given back with the hold.
TEST_F(LoadScreenTest, AHeldPictureIsKeptBetweenFramesAndGivenBackWithTheHold) {
    const int before = textureCache.entries.count;
    ShowLoadScreen("pics\\vale", 2);
    DrawProgressBar(50, 32, 32, 40, 12, "pics\\vale");
    EXPECT_EQ(textureCache.entries.count, before) << "a picture not held goes with its frame";

    HoldLoadPicture("pics\\vale");
    ASSERT_EQ(textureCache.entries.count, before + 1);
    const TextureEntry* held = nullptr;
    for (int i = 0; i < textureCache.entries.count; ++i) {
        const auto* entry = static_cast<const TextureEntry*>(textureCache.entries[i]);
        if (std::strstr(entry->name, "vale")) held = entry;
    }
    ASSERT_NE(held, nullptr);
    const uint32_t texture = held->texture;
    EXPECT_NE(texture, 0u);
    ShowLoadScreen("pics\\vale", 2);
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0x00C800, 4));
    for (float percent : {0.0f, 50.0f, 100.0f}) {
        SCOPED_TRACE(percent);
        DrawProgressBar(percent, 32, 32, 40, 12, "pics\\vale");
        EXPECT_EQ(textureCache.entries.count, before + 1);
        EXPECT_EQ(held->texture, texture) << "the picture is not made again";
        EXPECT_TRUE(devtest::SameRgb(Pixel(4, 4), 0x00C800, 4)) << "the picture around the bar";
        EXPECT_EQ(CountPixels(0x64645A), 2 * 40 + 2 * 10) << "the frame's outer line";
    }
    // Another picture is drawn as ever, the held one kept.
    ShowLoadScreen(nullptr, 1);
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0x000000, 4));
    EXPECT_EQ(textureCache.entries.count, before + 1);

    ReleaseLoadPicture();
    EXPECT_EQ(textureCache.entries.count, before);
    ShowLoadScreen("pics\\vale", 1);
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0x00C800, 4)) << "drawn without the hold";
}

// A load's progress frames go to the screen: the first (0 %) at once over whatever was there, one a moment
// later only once the first has been shown for a display frame (60 % called straight after leaves the empty
// bar on the screen), the full one (100 %) at once.
TEST_F(LoadScreenTest, ALoadsProgressFramesAreDrawnFromTheFirstToTheFull) {
    const auto seconds = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    ShowLoadScreen("pics\\vale", 1);
    ASSERT_EQ(CountPixels(0x64645A), 0) << "no bar before the load's first frame";

    const double before = seconds();
    DrawLoadProgress(0, 32, 32, 40, 12, "pics\\vale");
    EXPECT_EQ(CountPixels(0x64645A), 2 * 40 + 2 * 10) << "the first frame's bar";
    EXPECT_EQ(CountPixels(0xCDC8AA), 0) << "nothing done yet";
    EXPECT_GT(CountPixels(0x282828), 30 * 8);

    DrawLoadProgress(60, 32, 32, 40, 12, "pics\\vale");
    const int filled = CountPixels(0xCDC8AA);
    // Straight after the first frame the empty bar stays; on a machine slow enough to take a display frame
    // between the two calls the 60 % frame is due and drawn.
    if (seconds() - before < LoadProgressPacer::kFrameSeconds)
        EXPECT_EQ(filled, 0) << "60 % straight after the first frame is not drawn";
    else
        EXPECT_TRUE(filled == 0 || filled == 21 * 8) << filled;

    DrawLoadProgress(100, 32, 32, 40, 12, "pics\\vale");
    EXPECT_EQ(CountPixels(0xCDC8AA), 36 * 8) << "the full frame fills the bar";
    EXPECT_EQ(CountPixels(0x64645A), 2 * 40 + 2 * 10);
    EXPECT_TRUE(devtest::SameRgb(Pixel(4, 4), 0x00C800, 4)) << "over the picture";
}

// A picture held for a load and the display mode changed during the load: the load screen lays the held
// picture out for the new size, not the one it was held at.
TEST_F(LoadScreenTest, AHeldPictureIsLaidOutForTheScreenSizeItIsShownAt) {
    // Twice as wide as high, blue.
    std::vector<std::vector<uint8_t>> rows(2, std::vector<uint8_t>{0, 0, 200, 0, 0, 200, 0, 0, 200, 0, 0, 200});
    ScratchDirectory::Write("pics/wide.bmp", fixtures::BmpFile(24, 4, 2, 0, {}, rows));
    // The game full screen at 800 x 600, as a player's settings set it, its load picture held there.
    ShutdownRenderDevice();
    mainWindow = devtest::SharedWindow();
    videoWidth = 800;
    videoHeight = 600;
    SetDisplayMode(mainWindow, true);
    ASSERT_NE(renderDevice, nullptr);
    textureCache.pDevice = renderDevice;
    ASSERT_EQ(renderDevice->width, 800);

    HoldLoadPicture("pics\\wide");
    ShowLoadScreen("pics\\wide", 1);

    int32_t mode = -1;
    const AdapterInfo* adapter = renderDevice->pAdapter;
    for (uint32_t i = 0; i < adapter->numModes && mode < 0; ++i)
        if (adapter->modes[i].width == 640 && adapter->modes[i].height == 480 && adapter->modes[i].bitsPerPixel == 32)
            mode = static_cast<int32_t>(i);
    ASSERT_GE(mode, 0);
    ASSERT_TRUE(ChangeDisplayMode(mode, false, true, false));
    ASSERT_EQ(renderDevice->width, 640);
    for (bool progress : {false, true}) {
        SCOPED_TRACE(progress ? "a progress frame at 640 x 480" : "the load screen at 640 x 480");
        if (progress)
            DrawProgressBar(50, 320, 460, 200, 20, "pics\\wide");
        else
            ShowLoadScreen("pics\\wide", 1);
        // 640 x 320, centred: rows 80 to 400 (held at 800 x 600 it was 800 x 400 from row 100 on).
        EXPECT_TRUE(devtest::SameRgb(Pixel(320, 240), 0xC80000, 4)) << "the middle";
        EXPECT_TRUE(devtest::SameRgb(Pixel(636, 84), 0xC80000, 4)) << "the top right";
        EXPECT_TRUE(devtest::SameRgb(Pixel(4, 396), 0xC80000, 4)) << "the bottom left";
        EXPECT_TRUE(devtest::SameRgb(Pixel(320, 76), 0x000000, 4)) << "black above";
        EXPECT_TRUE(devtest::SameRgb(Pixel(320, 404), 0x000000, 4)) << "black below";
    }
}

// A bar's frames between its first and its full one are drawn only once the last frame drawn has been shown
// for a display frame; the first and the full one always are. Each step: the percent, when (seconds), and
// whether it is drawn.
TEST(LoadProgressPacerTest, FramesBetweenTheEndsWaitForADisplayFrame) {
    const double f = LoadProgressPacer::kFrameSeconds;
    struct Step {
        int percent;
        double at;
        bool drawn;
    } steps[] = {
        {0, 10.0, true},
        {1, 10.0 + f / 4, false},
        {2, 10.0 + f * 0.99, false},
        {3, 10.0 + f * 1.01, true},
        {4, 10.0 + f * 1.5, false},
        {100, 10.0 + f * 1.6, true},
        {0, 10.0 + f * 1.7, true},
        {50, 10.0 + f * 3, true},
        {51, 10.0 + f * 3.5, false},
        {100, 10.0 + f * 3.6, true},
    };
    LoadProgressPacer pacer;
    EXPECT_TRUE(pacer.Due(37, 0.0)) << "the first frame of all";
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.percent << "% at " << step.at);
        EXPECT_EQ(pacer.Due(step.percent, step.at), step.drawn);
        if (step.drawn) pacer.Shown(step.at);
    }
}

}  // namespace
