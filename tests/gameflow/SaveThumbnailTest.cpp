// A save's thumbnail: one frame rendered on the real device in thumbnail mode (the game's frame leaves out the
// script render and the cursor), read back and written at 256 x 256 beside the save.

#include <gtest/gtest.h>

#include <string>

#include "gameflow/GameManager.h"
#include "gameflow/SavedGames.h"
#include "location/LocationHooks.h"
#include "support/SceneDeviceFixture.h"
#include "support/ScratchDirectory.h"

namespace {

bool thumbnailModeSeen = false;

class SaveThumbnailTest : public devtest::SceneDeviceTest {
protected:
    ScratchDirectory scratch;
    void SetUp() override {
        SceneDeviceTest::SetUp();
        thumbnailModeSeen = false;
        locationHooks.renderFrame = [] {
            thumbnailModeSeen = renderingThumbnail;
            renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF00FF00u, 1.0f, 0);
        };
    }
    void TearDown() override {
        locationHooks.renderFrame = nullptr;
        game.ClearConfig();
        SceneDeviceTest::TearDown();
    }
};

TEST_F(SaveThumbnailTest, TheSaveWritesA256By256PictureOfTheFrame) {
    ASSERT_TRUE(game.SetSaveDir("save"));
    ASSERT_TRUE(game.SaveGame("save\\save_0000.sav", "pictured", false));
    EXPECT_TRUE(thumbnailModeSeen);
    EXPECT_FALSE(renderingThumbnail);
    const std::string tga = ScratchDirectory::Read("save/save_0000_image.tga");
    ASSERT_GE(tga.size(), 18u);
    auto word = [&tga](size_t at) { return static_cast<uint8_t>(tga[at]) | static_cast<uint8_t>(tga[at + 1]) << 8; };
    EXPECT_EQ(word(12), 256);
    EXPECT_EQ(word(14), 256);
    const int bytesPerPixel = static_cast<uint8_t>(tga[16]) / 8;
    ASSERT_GE(bytesPerPixel, 3);
    ASSERT_EQ(tga.size(), 18u + static_cast<size_t>(tga[0]) + 256u * 256u * bytesPerPixel);
    const size_t middle = 18 + static_cast<size_t>(tga[0]) + (128u * 256u + 128u) * bytesPerPixel;
    EXPECT_LT(static_cast<uint8_t>(tga[middle]), 8);
    EXPECT_GT(static_cast<uint8_t>(tga[middle + 1]), 247);
    EXPECT_LT(static_cast<uint8_t>(tga[middle + 2]), 8);

    // The scripts' screenshot is the screen as the player sees it, at the size asked.
    thumbnailModeSeen = true;
    ASSERT_TRUE(SaveScreenImage("shot.tga", 32, 16, false));
    EXPECT_FALSE(thumbnailModeSeen);
    const std::string shot = ScratchDirectory::Read("shot.tga");
    ASSERT_GE(shot.size(), 18u);
    EXPECT_EQ(static_cast<uint8_t>(shot[12]), 32);
    EXPECT_EQ(static_cast<uint8_t>(shot[14]), 16);
}

}  // namespace
