#pragma once
// A hidden window with the real render device on it, and small drawing and read-back helpers.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "device_api/RenderDevice.h"
#include "platform/window/Window.h"

namespace devtest {

inline constexpr int kWindowSize = 64;

// One window for a whole test program: GL contexts are costly to make and the device reuses its own.
inline void* SharedWindow() {
    static void* window = [] {
        std::string error;
        if (!platform::InitVideo(&error)) return static_cast<void*>(nullptr);
        PrepareDeviceWindow();
        return platform::CreateNativeWindow("test", false, 0, 0, kWindowSize, kWindowSize);
    }();
    return window;
}

// Screen-space vertex with a colour.
struct ColorVertex2D {
    float x, y, z, rhw;
    uint32_t color;
};
inline constexpr uint32_t kFvfColorVertex2D = kFvfXyzRhw | kFvfDiffuse;

inline int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

// Colours match when each of red, green and blue is within the tolerance (the back buffer has no alpha).
inline ::testing::AssertionResult SameRgb(uint32_t actual, uint32_t expected, int tolerance = 2) {
    for (int shift : {16, 8, 0}) {
        if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance) {
            char text[80];
            std::snprintf(text, sizeof text, "pixel %06X, expected %06X", actual & 0xFFFFFF, expected & 0xFFFFFF);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

// The raw 32-bit value of the back buffer (depth false) or the depth buffer at x, y (y down).
inline uint32_t ReadSurfaceValue(RenderDevice* pDevice, bool depth, int x, int y) {
    Bitmap b;
    if (!(depth ? pDevice->LockDepthBuffer(&b, false) : pDevice->LockBackBuffer(&b, false))) {
        ADD_FAILURE() << "surface not lent";
        return 0;
    }
    uint32_t value = 0;
    std::memcpy(&value, b.level[0].pPixels + static_cast<size_t>(y) * b.level[0].pitch + x * 4, 4);
    if (depth)
        pDevice->UnlockDepthBuffer();
    else
        pDevice->UnlockBackBuffer();
    return value;
}

// The whole back buffer, row by row from the top, each pixel's red, green and blue (alpha cleared).
inline std::vector<uint32_t> ReadBackBufferRgb(RenderDevice* pDevice) {
    std::vector<uint32_t> pixels;
    Bitmap b;
    if (!pDevice->LockBackBuffer(&b, false)) {
        ADD_FAILURE() << "back buffer not lent";
        return pixels;
    }
    for (uint32_t y = 0; y < b.sy; ++y)
        for (uint32_t x = 0; x < b.sx; ++x) {
            uint32_t value = 0;
            std::memcpy(&value, b.level[0].pPixels + static_cast<size_t>(y) * b.level[0].pitch + x * 4, 4);
            pixels.push_back(value & 0xFFFFFF);
        }
    pDevice->UnlockBackBuffer();
    return pixels;
}

class DeviceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        window = SharedWindow();
        ASSERT_NE(window, nullptr);
        CreateRenderDevice(&pDevice);
        ASSERT_NE(pDevice, nullptr);
        ASSERT_TRUE(pDevice->Init());
    }
    static void TearDownTestSuite() {
        if (pDevice) pDevice->Release();
        pDevice = nullptr;
    }

    // Every test starts from a fresh mode set: default states, no resources.
    void SetUp() override {
        ASSERT_NE(pDevice, nullptr);
        ASSERT_EQ(pDevice->SetDisplayMode(window, pDevice->pAdapterList, -1, kModeStencil), 0);
        colorBuffer = pDevice->CreateVertexBuffer(kFvfColorVertex2D, 256, sizeof(ColorVertex2D));
        buffer3D = pDevice->CreateVertexBuffer(kFvfVertex3D, 1024, sizeof(Vertex3D));
        ASSERT_NE(colorBuffer, 0u);
        ASSERT_NE(buffer3D, 0u);
        pDevice->SetRenderState(kRsCullMode, kCullNone);
        pDevice->Clear(kClearTarget | kClearZBuffer | kClearStencil, 0xFF000000, 1.0f, 0);
    }

    uint32_t Pixel(int x, int y) { return SurfaceValue(false, x, y) & 0xFFFFFF; }
    uint32_t Depth(int x, int y) { return SurfaceValue(true, x, y); }

    uint32_t SurfaceValue(bool depth, int x, int y) { return ReadSurfaceValue(pDevice, depth, x, y); }

    // A screen-space rectangle from (x0, y0) to (x1, y1) at depth z, as a fan.
    void ScreenRect(float x0, float y0, float x1, float y1, uint32_t color, float z = 0.5f) {
        int32_t first = 0;
        auto* v = static_cast<ColorVertex2D*>(pDevice->LockVertexBuffer(colorBuffer, &first, 4));
        ASSERT_NE(v, nullptr);
        v[0] = {x0, y0, z, 1, color};
        v[1] = {x1, y0, z, 1, color};
        v[2] = {x1, y1, z, 1, color};
        v[3] = {x0, y1, z, 1, color};
        pDevice->UnlockVertexBuffer(colorBuffer);
        pDevice->DrawPrimitive(kPrimTriangleFan, colorBuffer, static_cast<uint32_t>(first), 4);
    }

    void ScreenTriangle(const float xy[6], uint32_t color, float z = 0.5f) {
        int32_t first = 0;
        auto* v = static_cast<ColorVertex2D*>(pDevice->LockVertexBuffer(colorBuffer, &first, 3));
        ASSERT_NE(v, nullptr);
        for (int i = 0; i < 3; ++i) v[i] = {xy[2 * i], xy[2 * i + 1], z, 1, color};
        pDevice->UnlockVertexBuffer(colorBuffer);
        pDevice->DrawPrimitive(kPrimTriangleList, colorBuffer, static_cast<uint32_t>(first), 3);
    }

    // The camera the engine sets up: eye at the origin looking down -z, 90 degrees, near 3, far 1000.
    void PerspectiveCamera() {
        const float zNear = 3, zFar = 1000, w = 2 * zNear;  // tan(45 degrees) = 1
        Vector3 eye{0, 0, zNear};
        pDevice->SetProjection(false, -w / 2, -w / 2, w / 2, w / 2, 0, zNear - zFar, &eye);
        Vector3 position{0, 0, -zNear}, direction{0, 0, 1}, up{0, 1, 0};
        pDevice->SetView(&position, &direction, &up);
        Matrix4x3 identity;
        identity.m[0][0] = identity.m[1][1] = identity.m[2][2] = 1;
        pDevice->SetWorldMatrix(&identity);
    }

    // Looking straight down on the origin from height, 90 degrees wide (the view spans 2 x height at ground
    // level); the world matrix is the identity.
    void TopDownCamera(float height = 50) {
        const float zNear = 3, zFar = 1000, w = 2 * zNear;
        Vector3 eye{0, 0, zNear};
        pDevice->SetProjection(false, -w / 2, -w / 2, w / 2, w / 2, 0, zNear - zFar, &eye);
        Vector3 position{0, height, 0}, direction{0, 1, 0}, up{0, 0, 1};
        pDevice->SetView(&position, &direction, &up);
        Matrix4x3 identity = Matrix4x3::Identity();
        pDevice->SetWorldMatrix(&identity);
    }

    // A world-space triangle facing +z (towards the camera), counter-clockwise seen from the camera.
    void WorldTriangle(const Vector3 corners[3], uint32_t color, Vector3 normal = {0, 0, 1}) {
        int32_t first = 0;
        auto* v = static_cast<Vertex3D*>(pDevice->LockVertexBuffer(buffer3D, &first, 3));
        ASSERT_NE(v, nullptr);
        for (int i = 0; i < 3; ++i)
            v[i] = {corners[i].x, corners[i].y, corners[i].z, normal.x, normal.y, normal.z, color, 0, 0};
        pDevice->UnlockVertexBuffer(buffer3D);
        pDevice->DrawPrimitive(kPrimTriangleList, buffer3D, static_cast<uint32_t>(first), 3);
    }

    // A big triangle covering the whole view at distance d.
    void WallAt(float distance, uint32_t color) {
        const float s = distance * 4;
        const Vector3 corners[3] = {{-s, -s, -distance}, {s, -s, -distance}, {0, s, -distance}};
        WorldTriangle(corners, color);
    }

    static inline void* window = nullptr;
    static inline RenderDevice* pDevice = nullptr;
    uint32_t colorBuffer = 0, buffer3D = 0;
};

}  // namespace devtest
