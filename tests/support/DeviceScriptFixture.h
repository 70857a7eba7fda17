#pragma once
// A script state over the real render device on the shared hidden window, with back-buffer read-back:
// scripts draw, tests read the pixels.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "graphics/Background.h"
#include "graphics/DisplayMode.h"
#include "graphics/GraphicsHooks.h"
#include "graphics/Projection.h"
#include "graphics/TextureCache.h"
#include "support/DeviceFixture.h"
#include "support/ScriptTestFixture.h"

class DeviceScriptTest : public ScriptTest {
protected:
    static constexpr int kSize = devtest::kWindowSize;

    void SetUp() override {
        ScriptTest::SetUp();
        void* window = devtest::SharedWindow();
        ASSERT_NE(window, nullptr);
        displayModeHooks = DisplayModeHooks{};
        SetDisplayMode(window, false);
        ASSERT_NE(renderDevice, nullptr);
        background = Background{};
        backgroundBottomMargin = 0;
        renderDevice->Clear(kClearTarget | kClearZBuffer | kClearStencil, 0xFF000000, 1.0f, 0);
    }
    void TearDown() override {
        CloseScripting();  // the script's sprites and fonts give their textures back while the device is up
        textureCache.Clear();
        ShutdownRenderDevice();
        ScriptTest::TearDown();
    }

    // Red, green and blue of a back-buffer pixel (x right, y down).
    static uint32_t Pixel(int x, int y) { return devtest::ReadSurfaceValue(renderDevice, false, x, y) & 0xFFFFFF; }
    static int CountPixels(uint32_t rgb, int x0 = 0, int y0 = 0, int x1 = kSize, int y1 = kSize) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) count += Pixel(x, y) == rgb;
        return count;
    }
};
