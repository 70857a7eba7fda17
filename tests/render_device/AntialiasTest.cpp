// Full-screen antialiasing through a multisampled frame, and how frames are presented.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "render_device/GlRenderDevice.h"
#include "support/DeviceFixture.h"

namespace {

// Checks that edges are smoothed only when the display mode includes kModeAntialias and render
// state kRsAntialias is 2, and that surface locks, depth tests, pictures and a resize still work
// on such a frame. Tests needing that frame call Antialiased() first, then set the render state,
// clear, draw and read pixels back. TearDown sets the mode again because the device outlives a
// single test.
class AntialiasTest : public devtest::DeviceTest {
protected:
    void TearDown() override {
        // Later tests expect the plain mode.
        pDevice->SetDisplayMode(window, pDevice->pAdapterList, -1, kModeStencil);
    }

    void Antialiased() {
        ASSERT_EQ(pDevice->SetDisplayMode(window, pDevice->pAdapterList, -1, kModeStencil | kModeAntialias), 0);
        // A mode set discards the vertex buffers and their handles, so the fixture's buffer has to
        // be created again before anything is drawn from it.
        colorBuffer = pDevice->CreateVertexBuffer(devtest::kFvfColorVertex2D, 256, sizeof(devtest::ColorVertex2D));
        pDevice->SetRenderState(kRsCullMode, kCullNone);
    }

    // Pixels along a slanted edge that are neither the background nor the triangle's colour.
    int SoftenedEdgePixels() {
        pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        // The left side is vertical; the other two sides slant across 60 columns each, which gives
        // many partly covered pixels when smoothing is on.
        const float corners[6] = {2, 2, 62, 20, 2, 62};
        ScreenTriangle(corners, 0xFFFFFFFF);
        Bitmap b;
        // A failed lock gives -1, which fails both the "equals 0" and the "more than 40"
        // expectations.
        if (!pDevice->LockBackBuffer(&b, false)) return -1;
        int softened = 0;
        for (int y = 0; y < devtest::kWindowSize; ++y)
            for (int x = 0; x < devtest::kWindowSize; ++x) {
                uint32_t value = 0;
                std::memcpy(&value, b.level[0].pPixels + static_cast<size_t>(y) * b.level[0].pitch + x * 4, 4);
                // The top byte is dropped so that only colour counts: 0x808080 is softened, while
                // 0x000000 and 0xFFFFFF are not.
                value &= 0xFFFFFF;
                softened += value != 0 && value != 0xFFFFFF;
            }
        // Only one surface can be lent at a time, so the lock must end before the next read.
        pDevice->UnlockBackBuffer();
        return softened;
    }
};

TEST_F(AntialiasTest, AModeAskingForItSoftensEdgesWhenRenderStateTwoIsOn) {
    EXPECT_EQ(pDevice->rasterCaps & kRasterCapsAntialiasSortIndependent, 0u);
    pDevice->SetRenderState(kRsAntialias, 2);  // nothing to turn on without the mode
    EXPECT_EQ(SoftenedEdgePixels(), 0);

    Antialiased();
    EXPECT_EQ(pDevice->rasterCaps & kRasterCapsAntialiasSortIndependent, kRasterCapsAntialiasSortIndependent);
    EXPECT_EQ(SoftenedEdgePixels(), 0);  // off until asked
    pDevice->SetRenderState(kRsAntialias, 2);
    EXPECT_GT(SoftenedEdgePixels(), 40);
    pDevice->SetRenderState(kRsAntialias, 0);
    EXPECT_EQ(SoftenedEdgePixels(), 0);
}

TEST_F(AntialiasTest, SurfacesStayReadableAndWritableWhileAntialiased) {
    Antialiased();
    pDevice->SetRenderState(kRsAntialias, 2);
    pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    ScreenRect(8, 8, 40, 40, 0xFF00FF00, 0.25f);
    EXPECT_EQ(Pixel(20, 20), 0x00FF00u);
    // Dividing by 2^32 turns the 32-bit depth into a fraction: 0x40000000 gives 0.25.
    EXPECT_NEAR(static_cast<double>(Depth(20, 20)) / 4294967296.0, 0.25, 1e-4);
    EXPECT_EQ(Depth(50, 50), 0xFFFFFFFFu);
    // A written pixel comes back, and the depth test sees written depths.
    Bitmap b;
    ASSERT_TRUE(pDevice->LockBackBuffer(&b, true));
    uint32_t red = 0xFFFF0000;
    // This pixel lies outside the rectangle, so its depth is still the cleared 1.0 and the later
    // blue at 0.5 replaces the red.
    std::memcpy(b.level[0].pPixels + 50 * b.level[0].pitch + 50 * 4, &red, 4);
    pDevice->UnlockBackBuffer();
    EXPECT_EQ(Pixel(50, 50), 0xFF0000u);
    ScreenRect(0, 0, 64, 64, 0xFF0000FF, 0.5f);  // behind the rectangle, in front of the rest
    EXPECT_EQ(Pixel(20, 20), 0x00FF00u);
    EXPECT_EQ(Pixel(50, 50), 0x0000FFu);
    pDevice->Present(false);
    // The window follows a resize; drawing goes on antialiased.
    pDevice->WindowResized(devtest::kWindowSize, devtest::kWindowSize);
    EXPECT_NE(pDevice->rasterCaps & kRasterCapsAntialiasSortIndependent, 0u);
    EXPECT_GT(SoftenedEdgePixels(), 40);
}

// Pictures drawn into the multisampled frame keep their colour and depth, and the depth hides what is behind.
TEST_F(AntialiasTest, PicturesLandInTheAntialiasedFrame) {
    Antialiased();
    pDevice->SetRenderState(kRsAntialias, 2);
    pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    DevicePictures* pPictures = nullptr;
    ASSERT_TRUE(pDevice->GetInterface(kInterfacePictures, reinterpret_cast<void**>(&pPictures)));
    // The depth is 24-bit 0x400000 widened to 32 bits: 0x400000 << 8 | 0x400000 >> 16 =
    // 0x40000040, about 0.25.
    std::vector<uint32_t> colours(64 * 64, 0xFFFF0000u), depths(64 * 64, 0x40000040u);
    Bitmap colour, depth;
    for (auto [pBitmap, pixels, format] :
         {std::tuple{&colour, &colours, kPixelFormatRgb32},
          std::tuple{&depth, &depths, PixelFormat{32, kPixelMasks, 0xFFFFFFFFu, 32}}}) {
        pBitmap->format = format;
        pBitmap->sx = pBitmap->sy = 64;
        pBitmap->numLevels = 1;
        // The bitmap only points into the vector, which must stay alive and unresized while the
        // bitmap is used.
        pBitmap->level[0].pPixels = reinterpret_cast<uint8_t*>(pixels->data());
        pBitmap->level[0].pitch = 64 * 4;
    }
    uint32_t colourPicture = pPictures->CreatePicture(&colour, kPictureColour);
    uint32_t depthPicture = pPictures->CreatePicture(&depth, kPictureDepth);
    // Only columns 0 to 31 are covered, so at (40, 10) the depth stays cleared and the blue drawn
    // at 0.5 shows.
    ASSERT_TRUE(pPictures->DrawPictures(colourPicture, depthPicture, {0, 0, 32, 64}, {0, 0, 32, 64}));
    EXPECT_EQ(Pixel(10, 10), 0xFF0000u);
    EXPECT_EQ(Depth(10, 10), 0x40000040u);
    ScreenRect(0, 0, 64, 64, 0xFF0000FF, 0.5f);
    EXPECT_EQ(Pixel(10, 10), 0xFF0000u);
    EXPECT_EQ(Pixel(40, 10), 0x0000FFu);
}

TEST_F(AntialiasTest, HeadlessRunsPresentUncapped) {
    if (!platform::IsHeadless()) GTEST_SKIP() << "a display: Present waits for its refresh where the driver can";
    auto* pGl = dynamic_cast<render_gl::GlRenderDevice*>(pDevice);
    ASSERT_NE(pGl, nullptr);
    EXPECT_EQ(pGl->PresentInterval(), 0);
}

}  // namespace
