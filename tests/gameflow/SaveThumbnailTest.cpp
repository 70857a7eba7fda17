// A save's thumbnail: one frame rendered on the real device in thumbnail mode (the game's frame leaves out the
// script render and the cursor), read back and written at 256 x 256 beside the save.

#include <gtest/gtest.h>

#include <string>

#include "gameflow/GameManager.h"
#include "gameflow/SavedGames.h"
#include "graphics/Background.h"
#include "location/Location.h"
#include "location/LocationHooks.h"
#include "location/LocationLook.h"
#include "support/ImageFixtures.h"
#include "support/SceneDeviceFixture.h"
#include "support/ScratchDirectory.h"

namespace {

bool thumbnailModeSeen = false;
uint32_t frameColour = 0xFF00FF00u;

class SaveThumbnailTest : public devtest::SceneDeviceTest {
protected:
    ScratchDirectory scratch;
    void SetUp() override {
        SceneDeviceTest::SetUp();
        thumbnailModeSeen = false;
        frameColour = 0xFF00FF00u;
        locationHooks.renderFrame = [] {
            thumbnailModeSeen = renderingThumbnail;
            renderDevice->Clear(kClearTarget | kClearZBuffer, frameColour, 1.0f, 0);
        };
    }
    void TearDown() override {
        locationHooks.renderFrame = nullptr;
        game.ClearConfig();
        SceneDeviceTest::TearDown();
    }
};

TEST_F(SaveThumbnailTest, TheSaveWritesA256By256PictureOfTheFrame) {
    ASSERT_TRUE(game.Saves().SetSaveDir("save"));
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

// A menu showing a slot's picture holds its texture; a save made over the slot reads that picture again, and
// the menu shows the new one.
TEST_F(SaveThumbnailTest, ASaveOverASlotReadsTheHeldPictureOfTheSlotAgain) {
    textureCache.pDevice = pDevice;
    ASSERT_TRUE(game.Saves().SetSaveDir("save"));
    ASSERT_TRUE(game.SaveGame("save\\save_0000.sav", "first", false));
    TextureEntry* picture = textureCache.Get(0, "save\\save_0000_image");
    TextureEntry* waiting = textureCache.Get(0, "save\\elsewhere");
    ASSERT_TRUE(LoadTextureNow(picture));
    auto middle = [this, picture] {
        Bitmap lent;
        if (!picture->texture || !pDevice->LockTexture(picture->texture, &lent, false)) return 0xDEADu;
        const uint32_t colour = fixtures::PixelAt(lent, 128, 128) & 0xFFFFFF;
        pDevice->UnlockTexture(picture->texture);
        return colour;
    };
    EXPECT_EQ(middle(), 0x00FF00u);

    frameColour = 0xFFFF0000u;
    ASSERT_TRUE(game.SaveGame("save\\save_0000.sav", "second", false));
    EXPECT_EQ(middle(), 0xFF0000u);
    bool stillWaits = false;
    for (int i = 0; i < textureCache.pending.count; ++i) stillWaits = stillWaits || textureCache.pending[i] == waiting;
    EXPECT_TRUE(stillWaits) << "nothing else is read";
    textureCache.Release(waiting);
    textureCache.Release(picture);
    textureCache.pDevice = nullptr;
}

// The middle pixel of a TGA picture (B, G, R in the file) as 0xRRGGBB.
uint32_t MiddlePixel(const std::string& tga) {
    if (tga.size() < 18) return 0xFFFFFFFFu;
    const int width = static_cast<uint8_t>(tga[12]) | static_cast<uint8_t>(tga[13]) << 8;
    const int height = static_cast<uint8_t>(tga[14]) | static_cast<uint8_t>(tga[15]) << 8;
    const size_t bytesPerPixel = static_cast<uint8_t>(tga[16]) / 8;
    const size_t at =
        18 + static_cast<uint8_t>(tga[0]) + (static_cast<size_t>(height / 2) * width + width / 2) * bytesPerPixel;
    if (bytesPerPixel < 3 || at + 2 >= tga.size()) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(static_cast<uint8_t>(tga[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(tga[at + 1])) << 8 | static_cast<uint8_t>(tga[at]);
}

// A green ground filling the view from above, drawn by the frame as the game draws it.
class LocationPictureTest : public devtest::EngineDrawingTest {
protected:
    ScratchDirectory scratch;
    Location location;
    TextureEntry* green = nullptr;

    void SetUp() override {
        EngineDrawingTest::SetUp();
        ScratchDirectory::Write("t/green.tga", fixtures::PlainTga(0xFF00FF00));
        location.CreateGrid(16, 16, 10, 10, 0.05f);
        green = textureCache.Get(0, "t\\green");
        LoadPendingTextures();
        for (auto& v : location.Grid().Vertices()) v->color = 0xFFFFFFFF;
        for (auto& rect : location.Grid().Rects()) rect->SetLayerTexture(0, green);
        location.Grid().TerrainTree()->SetCulled(1);
        TopDownCamera();
        devtest::ModulateByVertexColour(pDevice);
        pDevice->SetRenderState(kRsLighting, 0);
        background.cs.zFar = 100;
        location.Look().fog.startRatio = -0.5f;
        locationEditorEnabled = 0;
        view3DShown = 1;
        locationHooks.renderFrame = [] {
            renderDevice->Clear(kClearTarget | kClearZBuffer | kClearStencil, 0xFF000000, 1.0f, 0);
            CurrentLocation()->Render();
        };
        SetCurrentLocation(&location);
    }
    void TearDown() override {
        SetCurrentLocation(nullptr);
        locationHooks.renderFrame = nullptr;
        locationRenderEnabled = locationEditorEnabled = view3DShown = 1;
        textureCache.Release(green);
        location.Free();
        EngineDrawingTest::TearDown();
    }
};

// The thumbnail is drawn in the location's picture mode: the ground shows even while the scripts have the
// location's rendering switched off; the scripts' screenshot shows the screen as it is (no ground then).
TEST_F(LocationPictureTest, TheThumbnailDrawsTheLocationWhileItsRenderingIsOff) {
    locationRenderEnabled = 0;
    ASSERT_TRUE(SaveScreenImage("thumb.tga", 64, 64, true));
    EXPECT_EQ(location.Placed().mapImageMode, 0);
    EXPECT_TRUE(devtest::SameRgb(MiddlePixel(ScratchDirectory::Read("thumb.tga")), 0x00FF00, 8));
    ASSERT_TRUE(SaveScreenImage("shot.tga", 64, 64, false));
    EXPECT_TRUE(devtest::SameRgb(MiddlePixel(ScratchDirectory::Read("shot.tga")), 0x000000, 8));
}

}  // namespace
