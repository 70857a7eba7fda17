#pragma once
// The engine's own render device brought up on the shared hidden window, as the program does it, with the
// drawing globals reset for every test, and pixel read-back.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/Background.h"
#include "graphics/Camera.h"
#include "graphics/DisplayMode.h"
#include "graphics/GraphicsHooks.h"
#include "graphics/Projection.h"
#include "support/DeviceFixture.h"

namespace drawtest {

class DrawTest : public ::testing::Test {
protected:
    static constexpr int kSize = devtest::kWindowSize;

    void SetUp() override {
        void* window = devtest::SharedWindow();
        ASSERT_NE(window, nullptr);
        displayModeHooks = DisplayModeHooks{};
        SetDisplayMode(window, false);
        ASSERT_NE(renderDevice, nullptr);
        ASSERT_EQ(renderDevice->width, kSize);
        background = Background{};
        backgroundBottomMargin = 0;
        identityMatrix = Matrix4x3::Identity();
        renderDevice->SetRenderState(kRsCullMode, kCullNone);
        renderDevice->Clear(kClearTarget | kClearZBuffer | kClearStencil, 0xFF000000, 1.0f, 0);
    }
    void TearDown() override { ShutdownRenderDevice(); }

    // Red, green and blue of a pixel of the back buffer (x right, y down), and the raw depth there.
    static uint32_t Pixel(int x, int y) { return SurfaceValue(false, x, y) & 0xFFFFFF; }
    static uint32_t Depth(int x, int y) { return SurfaceValue(true, x, y); }
    static uint32_t SurfaceValue(bool depth, int x, int y) {
        return devtest::ReadSurfaceValue(renderDevice, depth, x, y);
    }

    // Eye at the origin looking down -z, 90 degrees, near 3: a point at distance d and offset o lands at
    // 32 + 32 * o / d.
    static void LookDownZ() {
        Camera camera;
        camera.dir = {0, 0, -1};
        camera.zFar = 1000;
        camera.sx = camera.sy = kSize;
        ASSERT_TRUE(camera.Apply(renderDevice));
        renderDevice->SetWorldMatrix(&identityMatrix);
    }

    // A texture of one level from ARGB pixels, rows top first.
    static uint32_t MakeTexture(std::vector<uint32_t> pixels, uint32_t width, uint32_t height) {
        Bitmap b;
        b.format = kPixelFormatArgb32;
        b.sx = width;
        b.sy = height;
        b.numLevels = 1;
        b.level[0].pPixels = reinterpret_cast<uint8_t*>(pixels.data());
        b.level[0].pitch = width * 4;
        return renderDevice->CreateTexture(0, &b, 1, 0);
    }

    // The number of pixels of exactly this colour in the rectangle [x0, x1) x [y0, y1).
    static int CountPixels(uint32_t rgb, int x0 = 0, int y0 = 0, int x1 = kSize, int y1 = kSize) {
        Bitmap b;
        if (!renderDevice->LockBackBuffer(&b, false)) return -1;
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                uint32_t value = 0;
                std::memcpy(&value, b.level[0].pPixels + static_cast<size_t>(y) * b.level[0].pitch + x * 4, 4);
                count += (value & 0xFFFFFF) == rgb;
            }
        renderDevice->UnlockBackBuffer();
        return count;
    }
};

}  // namespace drawtest
