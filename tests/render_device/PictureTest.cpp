// Pictures the device keeps and draws with their depth, read back through the surface locks.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "support/DeviceFixture.h"

namespace devtest {
namespace {

// The raw value a depth-buffer lock lends for a 24-bit depth: the value widened to 32 bits.
uint32_t RawDepth(uint32_t depth24) { return depth24 << 8 | depth24 >> 16; }

// 32-bit pixels of width x height from a function of (x, y), lent as a bitmap.
struct Pixels {
    Pixels(uint32_t width, uint32_t height, const PixelFormat& format, const std::function<uint32_t(int, int)>& f)
        : values(size_t{width} * height) {
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) values[y * width + x] = f(static_cast<int>(x), static_cast<int>(y));
        bitmap.format = format;
        bitmap.sx = width;
        bitmap.sy = height;
        bitmap.numLevels = 1;
        bitmap.level[0].pPixels = reinterpret_cast<uint8_t*>(values.data());
        bitmap.level[0].pitch = width * 4;
    }
    std::vector<uint32_t> values;
    Bitmap bitmap;
};

constexpr PixelFormat kDepth32{32, kPixelMasks, 0xFFFFFFFFu, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Every pixel of a picture tells where it came from: colour x, y and a mix; depth a distinct 24-bit value.
uint32_t ColourAt(int x, int y) {
    return 0xFF000000u | static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y) << 8 | ((x * 7 + y * 13) & 0xFF);
}
uint32_t DepthAt(int x, int y) {
    return RawDepth((static_cast<uint32_t>(x) * 40503u + static_cast<uint32_t>(y) * 2654435u) & 0xFFFFFF);
}

class PictureTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        ASSERT_TRUE(pDevice->GetInterface(kInterfacePictures, reinterpret_cast<void**>(&pPictures)));
        ASSERT_NE(pPictures, nullptr);
    }

    // Both buffers whole, pixels top row first.
    std::vector<uint32_t> Surface(bool depth) {
        Bitmap b;
        std::vector<uint32_t> out;
        if (!(depth ? pDevice->LockDepthBuffer(&b, false) : pDevice->LockBackBuffer(&b, false))) return out;
        for (uint32_t y = 0; y < b.sy; ++y)
            for (uint32_t x = 0; x < b.sx; ++x) {
                uint32_t v = 0;
                std::memcpy(&v, b.level[0].pPixels + y * b.level[0].pitch + x * 4, 4);
                out.push_back(depth ? v : v & 0xFFFFFF);
            }
        depth ? pDevice->UnlockDepthBuffer() : pDevice->UnlockBackBuffer();
        return out;
    }

    DevicePictures* pPictures = nullptr;
};

// Pictures drawn at their size and scaled: every target pixel shows the colour and depth of source pixel
// (i * floor(65536 * source / target)) >> 16 on each side; everything outside the target stays as cleared.
TEST_F(PictureTest, PicturesLandWithTheirDepthAsTheEnginesScalingPicksThePixels) {
    Pixels colour(50, 40, kPixelFormatRgb32, ColourAt);
    Pixels depth(50, 40, kDepth32, DepthAt);
    uint32_t colourPicture = pPictures->CreatePicture(&colour.bitmap, kPictureColour);
    uint32_t depthPicture = pPictures->CreatePicture(&depth.bitmap, kPictureDepth);
    ASSERT_NE(colourPicture, 0u);
    ASSERT_NE(depthPicture, 0u);
    struct Case {
        PictureRect source, target;
    };
    const Case cases[] = {
        {{0, 0, 50, 40}, {10, 20, 50, 40}},  // at its size
        {{3, 5, 40, 30}, {0, 0, 64, 64}},    // enlarged, by unequal factors
        {{0, 0, 50, 40}, {7, 2, 33, 17}},    // reduced
        {{49, 39, 1, 1}, {0, 0, 64, 3}},     // one pixel
        {{1, 1, 47, 37}, {5, 9, 59, 53}},    // steps with fractions in both bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.target.x << "," << c.target.y << " " << c.target.width << "x" << c.target.height);
        pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        ASSERT_TRUE(pPictures->DrawPictures(colourPicture, depthPicture, c.source, c.target));
        std::vector<uint32_t> shown = Surface(false), depths = Surface(true);
        ASSERT_EQ(shown.size(), size_t{kWindowSize * kWindowSize});
        ASSERT_EQ(depths.size(), shown.size());
        uint64_t stepX = (uint64_t(c.source.width) << 16) / uint64_t(c.target.width);
        uint64_t stepY = (uint64_t(c.source.height) << 16) / uint64_t(c.target.height);
        int wrong = 0;
        for (int y = 0; y < kWindowSize; ++y)
            for (int x = 0; x < kWindowSize; ++x) {
                int i = x - c.target.x, j = y - c.target.y;
                bool inside = i >= 0 && j >= 0 && i < c.target.width && j < c.target.height;
                int sx = c.source.x + static_cast<int>((uint64_t(i) * stepX) >> 16);
                int sy = c.source.y + static_cast<int>((uint64_t(j) * stepY) >> 16);
                uint32_t expectColour = inside ? ColourAt(sx, sy) & 0xFFFFFF : 0;
                uint32_t expectDepth = inside ? DepthAt(sx, sy) : 0xFFFFFFFFu;
                size_t at = static_cast<size_t>(y * kWindowSize + x);
                if ((shown[at] != expectColour || depths[at] != expectDepth) && ++wrong <= 3)
                    ADD_FAILURE() << "at " << x << "," << y << ": colour " << std::hex << shown[at] << " depth "
                                  << depths[at] << ", expected " << expectColour << " " << expectDepth;
            }
        EXPECT_EQ(wrong, 0);
    }
    // Colour alone leaves the depth, depth alone the colour.
    pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    ASSERT_TRUE(pPictures->DrawPictures(colourPicture, 0, {0, 0, 50, 40}, {0, 0, 50, 40}));
    EXPECT_EQ(Pixel(3, 4), ColourAt(3, 4) & 0xFFFFFF);
    EXPECT_EQ(Depth(3, 4), 0xFFFFFFFFu);
    pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    ASSERT_TRUE(pPictures->DrawPictures(0, depthPicture, {0, 0, 50, 40}, {0, 0, 50, 40}));
    EXPECT_EQ(Pixel(3, 4), 0u);
    EXPECT_EQ(Depth(3, 4), DepthAt(3, 4));
}

// The depth the picture leaves decides, with the ordinary depth test, what later drawing shows.
TEST_F(PictureTest, LaterDrawingIsHiddenWhereThePictureIsNearer) {
    Pixels colour(64, 64, kPixelFormatRgb32, [](int, int) { return 0xFF0000FFu; });
    Pixels depth(64, 64, kDepth32, [](int x, int) { return RawDepth(x < 32 ? 0x200000 : 0xE00000); });
    uint32_t colourPicture = pPictures->CreatePicture(&colour.bitmap, kPictureColour);
    uint32_t depthPicture = pPictures->CreatePicture(&depth.bitmap, kPictureDepth);
    ASSERT_TRUE(pPictures->DrawPictures(colourPicture, depthPicture, {0, 0, 64, 64}, {0, 0, 64, 64}));
    ScreenRect(0, 0, 64, 64, 0xFF00FF00, 0.5f);
    EXPECT_EQ(Pixel(10, 10), 0x0000FFu);
    EXPECT_EQ(Pixel(50, 10), 0x00FF00u);
}

TEST_F(PictureTest, ChangedRectanglesAreSentAgain) {
    Pixels colour(32, 32, kPixelFormatRgb32, ColourAt);
    Pixels depth(32, 32, kDepth32, DepthAt);
    uint32_t colourPicture = pPictures->CreatePicture(&colour.bitmap, kPictureColour);
    uint32_t depthPicture = pPictures->CreatePicture(&depth.bitmap, kPictureDepth);
    for (int y = 4; y < 8; ++y)
        for (int x = 10; x < 20; ++x) {
            colour.values[static_cast<size_t>(y * 32 + x)] = 0xFFABCDEF;
            depth.values[static_cast<size_t>(y * 32 + x)] = RawDepth(0x123456);
        }
    // Only the rectangle sent goes up: the changed pixel outside it keeps the picture's old value.
    colour.values[0] = 0xFF010203;
    ASSERT_TRUE(pPictures->UpdatePicture(colourPicture, &colour.bitmap, {10, 4, 10, 4}));
    ASSERT_TRUE(pPictures->UpdatePicture(depthPicture, &depth.bitmap, {10, 4, 10, 4}));
    ASSERT_TRUE(pPictures->DrawPictures(colourPicture, depthPicture, {0, 0, 32, 32}, {0, 0, 32, 32}));
    EXPECT_EQ(Pixel(10, 4), 0xABCDEFu);
    EXPECT_EQ(Pixel(19, 7), 0xABCDEFu);
    EXPECT_EQ(Depth(19, 7), RawDepth(0x123456));
    EXPECT_EQ(Pixel(20, 7), ColourAt(20, 7) & 0xFFFFFF);
    EXPECT_EQ(Depth(9, 4), DepthAt(9, 4));
    EXPECT_EQ(Pixel(0, 0), ColourAt(0, 0) & 0xFFFFFF);
    // A bitmap of another size or format than the picture's, or a rectangle outside it, is not sent.
    Pixels other(16, 16, kPixelFormatRgb32, ColourAt);
    EXPECT_FALSE(pPictures->UpdatePicture(colourPicture, &other.bitmap, {0, 0, 4, 4}));
    EXPECT_FALSE(pPictures->UpdatePicture(depthPicture, &colour.bitmap, {0, 0, 4, 4}));
    EXPECT_FALSE(pPictures->UpdatePicture(colourPicture, &colour.bitmap, {30, 0, 4, 4}));
}

// Pixel formats other than the back buffer's go up converted; pitches wider than a row are followed.
TEST_F(PictureTest, ColourPicturesOfOtherFormatsAndPitches) {
    std::vector<uint16_t> pixels(8 * 4, 0);
    for (int x = 0; x < 4; ++x) pixels[static_cast<size_t>(8 + x)] = 0x7C00;  // row 1: red in 1-5-5-5, 8 wide
    Bitmap b;
    b.format = kPixelFormatRgb555;
    b.sx = 4;
    b.sy = 3;
    b.numLevels = 1;
    b.level[0].pPixels = reinterpret_cast<uint8_t*>(pixels.data());
    b.level[0].pitch = 16;
    uint32_t picture = pPictures->CreatePicture(&b, kPictureColour);
    ASSERT_NE(picture, 0u);
    ASSERT_TRUE(pPictures->DrawPictures(picture, 0, {0, 0, 4, 3}, {0, 0, 4, 3}));
    EXPECT_EQ(Pixel(2, 1), 0xFF0000u);
    EXPECT_EQ(Pixel(2, 2), 0u);
}

TEST_F(PictureTest, WhatTheDeviceCannotKeepIsRefusedAndAModeSetReleasesEverything) {
    Pixels colour(8, 8, kPixelFormatRgb32, ColourAt);
    Pixels depth(8, 8, kDepth32, DepthAt);
    Pixels wide(65536, 1, kPixelFormatRgb32, ColourAt);
    Bitmap depth24 = depth.bitmap;
    depth24.format = PixelFormat{24, kPixelMasks, 0xFFFFFF, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Bitmap empty = colour.bitmap;
    empty.sx = 0;
    EXPECT_EQ(pPictures->CreatePicture(nullptr, kPictureColour), 0u);
    EXPECT_EQ(pPictures->CreatePicture(&empty, kPictureColour), 0u);
    EXPECT_EQ(pPictures->CreatePicture(&wide.bitmap, kPictureColour), 0u);  // wider than any texture
    EXPECT_EQ(pPictures->CreatePicture(&depth24, kPictureDepth), 0u);
    EXPECT_EQ(pPictures->CreatePicture(&colour.bitmap, 7), 0u);

    uint32_t colourPicture = pPictures->CreatePicture(&colour.bitmap, kPictureColour);
    uint32_t depthPicture = pPictures->CreatePicture(&depth.bitmap, kPictureDepth);
    ASSERT_NE(colourPicture, 0u);
    ASSERT_NE(depthPicture, 0u);
    const PictureRect all{0, 0, 8, 8};
    EXPECT_FALSE(pPictures->DrawPictures(0, 0, all, all));
    EXPECT_FALSE(pPictures->DrawPictures(depthPicture, colourPicture, all, all));  // each in the other's place
    EXPECT_FALSE(pPictures->DrawPictures(colourPicture, 0, {1, 0, 8, 8}, all));    // outside the picture
    EXPECT_FALSE(pPictures->DrawPictures(colourPicture, 0, all, {60, 0, 8, 8}));   // outside the screen
    EXPECT_FALSE(pPictures->DrawPictures(colourPicture, 0, all, {0, 0, 0, 8}));
    EXPECT_EQ(Pixel(0, 0), 0u);  // nothing refused was drawn
    EXPECT_TRUE(pPictures->DrawPictures(colourPicture, depthPicture, all, all));

    // A mode set takes the pictures with it; their handles are not given out again.
    ASSERT_EQ(pDevice->SetDisplayMode(window, pDevice->pAdapterList, -1, kModeStencil), 0);
    EXPECT_FALSE(pPictures->DrawPictures(colourPicture, depthPicture, all, all));
    EXPECT_FALSE(pPictures->UpdatePicture(colourPicture, &colour.bitmap, all));
    pPictures->ReleasePicture(colourPicture);  // unknown: nothing happens
    uint32_t again = pPictures->CreatePicture(&colour.bitmap, kPictureColour);
    EXPECT_NE(again, 0u);
    EXPECT_NE(again, colourPicture);
    EXPECT_NE(again, depthPicture);
    pPictures->ReleasePicture(again);
    EXPECT_FALSE(pPictures->DrawPictures(again, 0, all, all));
}

}  // namespace
}  // namespace devtest
