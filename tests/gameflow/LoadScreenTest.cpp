// The load screen and the progress bar over the location's picture, drawn on the real device and read back.

#include <gtest/gtest.h>

#include <vector>

#include "gameflow/GameManager.h"
#include "graphics/TextureCache.h"
#include "support/DrawFixture.h"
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

TEST_F(LoadScreenTest, TheBarIsDrawnOverThePictureFilledToItsPercentage) {
    // Centred at (32, 40), 40 x 10, half filled: x 12..32 drawn, 32..52 shows the picture.
    DrawProgressBar(50, 32, 40, 40, 10, "pics\\vale");
    EXPECT_TRUE(devtest::SameRgb(Pixel(4, 4), 0x00C800, 4));
    EXPECT_TRUE(devtest::SameRgb(Pixel(45, 40), 0x00C800, 4));
    EXPECT_FALSE(devtest::SameRgb(Pixel(20, 40), 0x00C800, 40));
    // Without a picture the screen is black around the bar.
    DrawProgressBar(50, 32, 40, 40, 10, nullptr);
    EXPECT_TRUE(devtest::SameRgb(Pixel(4, 4), 0x000000, 4));
}

TEST_F(LoadScreenTest, TheLoadScreenShowsThePictureOrBlackWhenItIsMissing) {
    ShowLoadScreen("pics\\vale", 2);
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0x00C800, 4));
    ShowLoadScreen("pics\\missing", 1);
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0x000000, 4));
}

}  // namespace
