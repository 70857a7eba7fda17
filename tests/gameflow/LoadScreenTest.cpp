// The load screen and the progress bar over the location's picture, drawn on the real device and read back.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "gameflow/GameManager.h"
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
        DrawTest::SetUp();
        textureCache.pDevice = renderDevice;
        // A picture of solid green, 4 x 4.
        std::vector<std::vector<uint8_t>> rows(4, std::vector<uint8_t>{0, 200, 0, 0, 200, 0, 0, 200, 0, 0, 200, 0});
        ScratchDirectory::Write("pics/vale.bmp", fixtures::BmpFile(24, 4, 4, 0, {}, rows));
    }
    void TearDown() override {
        textureCache.Clear();
        textureCache.pDevice = nullptr;
        DrawTest::TearDown();
    }
    ScratchDirectory scratch;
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

}  // namespace
