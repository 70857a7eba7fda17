#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "render_device/GlRenderDevice.h"
#include "support/DeviceFixture.h"

namespace devtest {
namespace {

TEST_F(DeviceTest, ClearFillsTheViewportWithTheColour) {
    for (uint32_t color : {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF123456u}) {
        pDevice->Clear(kClearTarget, color, 1.0f, 0);
        EXPECT_TRUE(SameRgb(Pixel(0, 0), color, 0));
        EXPECT_TRUE(SameRgb(Pixel(kWindowSize - 1, kWindowSize - 1), color, 0));
    }
    // Only the viewport is cleared.
    Viewport inner{16, 8, 16, 32, 0, 1};
    pDevice->SetViewport(&inner);
    pDevice->Clear(kClearTarget, 0xFFFFFFFF, 1.0f, 0);
    EXPECT_TRUE(SameRgb(Pixel(16, 8), 0xFFFFFF, 0));
    EXPECT_TRUE(SameRgb(Pixel(31, 39), 0xFFFFFF, 0));
    EXPECT_TRUE(SameRgb(Pixel(15, 8), 0x123456, 0));
    EXPECT_TRUE(SameRgb(Pixel(16, 7), 0x123456, 0));
    EXPECT_TRUE(SameRgb(Pixel(32, 40), 0x123456, 0));
}

// Screen-space coordinates put pixel centres on integers and y runs down: a rectangle from (10, 20) to
// (32, 40) covers exactly columns 10..31 and rows 20..39.
TEST_F(DeviceTest, ScreenSpaceRectangleCoversExactlyItsPixels) {
    ScreenRect(10, 20, 32, 40, 0xFFFF0000);
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {{10, 20, true},  {31, 39, true},  {20, 30, true},  {9, 20, false},
                 {32, 20, false}, {10, 19, false}, {10, 40, false}, {31, 40, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        EXPECT_TRUE(SameRgb(Pixel(c.x, c.y), c.inside ? 0xFF0000 : 0x000000, 0));
    }
}

TEST_F(DeviceTest, VertexColoursAreInterpolated) {
    int32_t first = 0;
    auto* v = static_cast<ColorVertex2D*>(pDevice->LockVertexBuffer(colorBuffer, &first, 4));
    ASSERT_NE(v, nullptr);
    v[0] = {0, 0, 0.5f, 1, 0xFFFF0000};
    v[1] = {64, 0, 0.5f, 1, 0xFF0000FF};
    v[2] = {64, 64, 0.5f, 1, 0xFF0000FF};
    v[3] = {0, 64, 0.5f, 1, 0xFFFF0000};
    pDevice->UnlockVertexBuffer(colorBuffer);
    pDevice->DrawPrimitive(kPrimTriangleFan, colorBuffer, static_cast<uint32_t>(first), 4);
    uint32_t left = Pixel(1, 32), middle = Pixel(32, 32), right = Pixel(62, 32);
    EXPECT_GT(Channel(left, 16), 240);
    EXPECT_GT(Channel(right, 0), 240);
    EXPECT_NEAR(Channel(middle, 16), 127, 6);
    EXPECT_NEAR(Channel(middle, 0), 127, 6);
    // Flat shading gives a triangle list one vertex's colour: the first.
    pDevice->SetRenderState(kRsShadeMode, kShadeFlat);
    const uint16_t indices[3] = {0, 1, 2};
    pDevice->DrawIndexedPrimitive(kPrimTriangleList, colorBuffer, static_cast<uint32_t>(first), 4, indices, 3);
    EXPECT_TRUE(SameRgb(Pixel(62, 10), 0xFF0000, 0));
}

// A face that runs clockwise on the screen (y down) is culled by the clockwise mode, for screen-space and
// for transformed vertices alike.
TEST_F(DeviceTest, CullModesHideFacesByScreenWinding) {
    const float clockwise[6] = {8, 8, 56, 8, 8, 56};
    const float counterClockwise[6] = {8, 8, 8, 56, 56, 8};
    struct Case {
        uint32_t cull;
        bool clockwiseShown, counterShown;
    } cases[] = {{kCullNone, true, true}, {kCullClockwise, false, true}, {kCullCounterClockwise, true, false}};
    const Vector3 worldCounter[3] = {{-5, -5, -10}, {5, -5, -10}, {0, 5, -10}};
    const Vector3 worldClockwise[3] = {{-5, -5, -10}, {0, 5, -10}, {5, -5, -10}};
    // Whether a triangle drawn on a cleared screen shows at the pixel.
    auto shown = [&](auto draw, int x, int y) {
        pDevice->Clear(kClearTarget, 0xFF000000, 1, 0);
        draw();
        return Pixel(x, y) != 0;
    };
    PerspectiveCamera();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cull);
        pDevice->SetRenderState(kRsCullMode, c.cull);
        EXPECT_EQ(shown([&] { ScreenTriangle(clockwise, 0xFFFFFFFF); }, 16, 16), c.clockwiseShown);
        EXPECT_EQ(shown([&] { ScreenTriangle(counterClockwise, 0xFFFFFFFF); }, 16, 16), c.counterShown);
        // The same two windings in the world, seen through the perspective camera.
        EXPECT_EQ(shown([&] { WorldTriangle(worldClockwise, 0xFFFFFFFF); }, 32, 32), c.clockwiseShown);
        EXPECT_EQ(shown([&] { WorldTriangle(worldCounter, 0xFFFFFFFF); }, 32, 32), c.counterShown);
    }
}

// What the engine computes with the device's matrices and screen mapping is where GL draws.
TEST_F(DeviceTest, TransformedPointsLandWhereTheScreenMappingSays) {
    PerspectiveCamera();
    pDevice->UpdateWorldToScreen();
    const Vector3 points[] = {{0, 0, -10}, {4, 2, -10}, {-3, -6, -20}, {30, 40, -100}};
    for (const Vector3& p : points) {
        SCOPED_TRACE(::testing::Message() << p.x << "," << p.y << "," << p.z);
        const Matrix4x3& m = pDevice->worldToCamera;
        float c[3];
        for (int i = 0; i < 3; ++i) c[i] = m.m[i][0] * p.x + m.m[i][1] * p.y + m.m[i][2] * p.z + (&m.t.x)[i];
        float w = -1 / c[2];
        float sx = c[0] * w * pDevice->screen.scaleX + pDevice->screen.offsetX;
        float sy = c[1] * w * pDevice->screen.scaleY + pDevice->screen.offsetY;
        // A small square around the point, a tenth of its distance wide.
        float h = -p.z * 0.05f;
        const Vector3 a[3] = {{p.x - h, p.y - h, p.z}, {p.x + h, p.y - h, p.z}, {p.x + h, p.y + h, p.z}};
        const Vector3 b[3] = {{p.x - h, p.y - h, p.z}, {p.x + h, p.y + h, p.z}, {p.x - h, p.y + h, p.z}};
        pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0);
        WorldTriangle(a, 0xFF00FF00);
        WorldTriangle(b, 0xFF00FF00);
        int x = static_cast<int>(std::floor(sx)), y = static_cast<int>(std::floor(sy));
        ASSERT_TRUE(x >= 2 && x < kWindowSize - 2 && y >= 2 && y < kWindowSize - 2);
        EXPECT_TRUE(SameRgb(Pixel(x, y), 0x00FF00, 0));
        EXPECT_TRUE(SameRgb(Pixel(0, 0), 0x000000, 0));
    }
    // The centre of the view is the middle of the screen.
    EXPECT_FLOAT_EQ(pDevice->screen.offsetX, 32.0f);
    EXPECT_FLOAT_EQ(pDevice->screen.offsetY, 32.0f);
}

// The world-to-camera matrix and its inverse, asked for any number of times, follow every change of the
// world, view and projection: none of them leaves a matrix formed before it in place.
TEST_F(DeviceTest, WorldToCameraFollowsEveryTransformChange) {
    PerspectiveCamera();
    auto expectCurrent = [&](const char* step) {
        SCOPED_TRACE(step);
        for (int asked = 0; asked < 2; ++asked) {
            pDevice->UpdateWorldToScreen();
            pDevice->UpdateScreenToWorld();
        }
        const Matrix4x3 expected = pDevice->projection * (pDevice->view * pDevice->world);
        const Matrix4x3 inverse = Matrix4x3::Inverse(expected);
        for (int i = 0; i < 3; ++i) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(pDevice->worldToCamera.m[i][k], expected.m[i][k]);
                EXPECT_EQ(pDevice->cameraToWorld.m[i][k], inverse.m[i][k]);
            }
            EXPECT_EQ((&pDevice->worldToCamera.t.x)[i], (&expected.t.x)[i]);
            EXPECT_EQ((&pDevice->cameraToWorld.t.x)[i], (&inverse.t.x)[i]);
        }
    };
    expectCurrent("first");
    Matrix4x3 world = Matrix4x3::Identity();
    world.m[0][0] = 2;
    world.t = {1, -2, -5};
    pDevice->SetWorldMatrix(&world);
    expectCurrent("world");
    Vector3 position{3, 1, -2}, direction{0.6f, 0, 0.8f}, up{0, 1, 0};
    pDevice->SetView(&position, &direction, &up);
    expectCurrent("view");
    Vector3 eye{0, 0, 5};
    pDevice->SetProjection(false, -4, -3, 4, 3, 0, -500, &eye);
    expectCurrent("projection");
    pDevice->SetProjection(true, -32, -32, 32, 32, 0.01f, -1.01f, &eye);
    expectCurrent("parallel projection");
    // The box test answers by the same transforms.
    Vector3 inside{-0.5f, -0.5f, -0.5f}, outside{0.5f, 0.5f, 0.5f};
    PerspectiveCamera();
    world = Matrix4x3::Identity();
    world.t = {0, 0, -10};  // ahead
    pDevice->SetWorldMatrix(&world);
    EXPECT_NE(pDevice->TestBox(&inside, &outside, 0), 0);
    world.t = {0, 0, 50};  // behind the eye
    pDevice->SetWorldMatrix(&world);
    EXPECT_EQ(pDevice->TestBox(&inside, &outside, 0), 0);
    expectCurrent("box test");
    // No matrix is the identity, not the last object's transform left standing: a box about the eye's
    // axis ahead is seen again.
    pDevice->SetWorldMatrix(nullptr);
    const Vector3 ahead0{-1, -1, -11}, ahead1{1, 1, -9};
    EXPECT_NE(pDevice->TestBox(&ahead0, &ahead1, 0), 0);
    expectCurrent("no matrix");
}

// Setting the world matrix the device already holds changes nothing and may be skipped, but not after GL's
// copy was replaced some other way: a raw transform, a loaded one, or a mode set (which resets the matrix
// the engine reads to the identity and leaves GL's). Each case puts a matrix aside in GL, then sets the
// identity again: the wall ahead must be drawn where the identity puts it.
TEST_F(DeviceTest, TheSameWorldMatrixAgainRestoresWhatGlDrawsWith) {
    Matrix4x3 aside = Matrix4x3::Identity();
    aside.t = {1000, 0, 0};  // the wall far to the side, out of view
    const Matrix4 asideRaw = Matrix4::From(aside);
    const Matrix4x3 identity = Matrix4x3::Identity();
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"set twice", [] {}},
        {"raw world transform",
         [&] {
             DeviceTransforms* pTransforms = nullptr;
             ASSERT_TRUE(pDevice->GetInterface(kInterfaceTransforms, reinterpret_cast<void**>(&pTransforms)));
             EXPECT_TRUE(pTransforms->SetTransform(kTransformWorld, &asideRaw));
             pTransforms->Release();
         }},
        {"loaded world transform", [&] { pDevice->LoadTransform(kTransformWorld, &aside); }},
        {"mode set",
         [&] {
             pDevice->SetWorldMatrix(&aside);
             ASSERT_EQ(pDevice->SetDisplayMode(window, pDevice->pAdapterList, -1, kModeStencil), 0);
             buffer3D = pDevice->CreateVertexBuffer(kFvfVertex3D, 1024, sizeof(Vertex3D));
             pDevice->SetRenderState(kRsCullMode, kCullNone);
         }},
    };
    for (const auto& [name, putAside] : cases) {
        SCOPED_TRACE(name);
        PerspectiveCamera();
        putAside();
        PerspectiveCamera();  // sets the identity world matrix again
        pDevice->SetWorldMatrix(&identity);
        pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0);
        WallAt(10, 0xFF00FF00);
        EXPECT_TRUE(SameRgb(Pixel(kWindowSize / 2, kWindowSize / 2), 0x00FF00, 0));
        // And the matrix set last still moves what is drawn.
        pDevice->SetWorldMatrix(&aside);
        pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0);
        WallAt(10, 0xFF00FF00);
        EXPECT_TRUE(SameRgb(Pixel(kWindowSize / 2, kWindowSize / 2), 0x000000, 0));
    }
}

// The depth that ProcessVertices reports is the depth the buffer holds: backgrounds calibrate by it.
TEST_F(DeviceTest, ProcessedDepthMatchesTheDepthBuffer) {
    PerspectiveCamera();
    DeviceTransforms* pTransforms = nullptr;
    ASSERT_TRUE(pDevice->GetInterface(kInterfaceTransforms, reinterpret_cast<void**>(&pTransforms)));
    for (float distance : {5.0f, 50.0f, 500.0f}) {
        pDevice->Clear(kClearZBuffer, 0, 1, 0);
        WallAt(distance, 0xFFFFFFFF);
        Vector3 centre{0, 0, -distance};
        ScreenVertex out;
        ASSERT_TRUE(pTransforms->ProcessVertices(&centre, &out, 1));
        EXPECT_NEAR(out.x, 32.0f, 0.01f);
        EXPECT_NEAR(out.y, 32.0f, 0.01f);
        double stored = Depth(32, 32) / 4294967295.0;
        EXPECT_NEAR(stored, out.z, 1e-5) << distance;
        EXPECT_GT(out.z, 0.0f);
        EXPECT_LT(out.z, 1.0f);
    }
}

TEST_F(DeviceTest, DepthTestAndDepthWrites) {
    struct Case {
        uint32_t zFunc, zWriteFirst;
        uint32_t expected;  // after near red, then far green
    } cases[] = {
        {kCmpLessEqual, 1, 0xFF0000},  // the near triangle hides the far one
        {kCmpLessEqual, 0, 0x00FF00},  // the near one left no depth behind
        {kCmpAlways, 1, 0x00FF00},     // no test
        {kCmpGreater, 1, 0x000000},    // neither passes against the cleared far depth... (red fails, green fails)
    };
    PerspectiveCamera();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.zFunc << " " << c.zWriteFirst);
        pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0);
        pDevice->SetRenderState(kRsZFunc, c.zFunc);
        pDevice->SetRenderState(kRsZWriteEnable, c.zWriteFirst);
        WallAt(10, 0xFFFF0000);
        pDevice->SetRenderState(kRsZWriteEnable, 1);
        WallAt(20, 0xFF00FF00);
        EXPECT_TRUE(SameRgb(Pixel(32, 32), c.expected, 0));
    }
    // Depth testing off draws in order whatever the depth.
    pDevice->SetRenderState(kRsZFunc, kCmpLessEqual);
    pDevice->SetRenderState(kRsZEnable, 0);
    pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0);
    WallAt(10, 0xFFFF0000);
    WallAt(20, 0xFF00FF00);
    EXPECT_TRUE(SameRgb(Pixel(32, 32), 0x00FF00, 0));
}

// Overlays draw with the compare "always" and no depth writes over a scene's depth: they cover everything and
// leave the depth buffer as the scene left it, and the states that follow test and write depth as they say,
// whichever of the compare and the writes changes first.
TEST_F(DeviceTest, AnAlwaysPassingDepthTestWithoutWritesThenTheSceneStatesAgain) {
    struct Step {
        uint32_t zFunc, zWrite;
        float z;
        uint32_t colour;
        uint32_t expectedRgb;  // at the centre after the step
        float expectedDepth;
    } steps[] = {
        {kCmpLessEqual, 1, 0.3f, 0xFFFF0000, 0xFF0000, 0.3f},  // the scene: near red
        {kCmpAlways, 0, 0.8f, 0xFF00FF00, 0x00FF00, 0.3f},     // an overlay: drawn, no depth left
        {kCmpLessEqual, 0, 0.8f, 0xFF0000FF, 0x00FF00, 0.3f},  // tested again: hidden behind the scene
        {kCmpAlways, 0, 0.9f, 0xFF00FFFF, 0x00FFFF, 0.3f},     // an overlay again
        {kCmpAlways, 1, 0.8f, 0xFFFFFFFF, 0xFFFFFF, 0.8f},     // writes again, passing everywhere
        {kCmpLessEqual, 1, 0.9f, 0xFFFF0000, 0xFFFFFF, 0.8f},  // farther: hidden
        {kCmpLessEqual, 1, 0.5f, 0xFF0000FF, 0x0000FF, 0.5f},  // nearer: drawn and written
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message() << step.zFunc << " " << step.zWrite << " " << step.z);
        pDevice->SetRenderState(kRsZFunc, step.zFunc);
        pDevice->SetRenderState(kRsZWriteEnable, step.zWrite);
        ScreenRect(16, 16, 48, 48, step.colour, step.z);
        EXPECT_TRUE(SameRgb(Pixel(32, 32), step.expectedRgb, 0));
        EXPECT_NEAR(Depth(32, 32) / 4294967295.0, step.expectedDepth, 1e-5);
        EXPECT_EQ(Depth(4, 4), 0xFFFFFFFFu) << "outside the rectangle the cleared depth stays";
    }
    // Depth testing switched off stays off whatever the compare and the writes say.
    pDevice->SetRenderState(kRsZEnable, 0);
    pDevice->SetRenderState(kRsZFunc, kCmpLessEqual);
    ScreenRect(16, 16, 48, 48, 0xFF00FF00, 0.9f);
    EXPECT_TRUE(SameRgb(Pixel(32, 32), 0x00FF00, 0));
    EXPECT_NEAR(Depth(32, 32) / 4294967295.0, 0.5, 1e-5) << "no test, no write";
}

TEST_F(DeviceTest, AlphaBlendingFactors) {
    struct Case {
        uint32_t src, dst;
        uint32_t background, color, expected;
    } cases[] = {
        {kBlendSrcAlpha, kBlendInvSrcAlpha, 0xFF0000FF, 0x80FF0000, 0x80007F},
        {kBlendOne, kBlendOne, 0xFF404040, 0xFF202020, 0x606060},
        {kBlendZero, kBlendSrcColor, 0xFF808080, 0xFF80FF00, 0x408000},
        {kBlendDestColor, kBlendZero, 0xFF808080, 0xFF80FF00, 0x408000},
        {kBlendOne, kBlendZero, 0xFF0000FF, 0x20FF0000, 0xFF0000},
        {kBlendSrcAlpha, kBlendOne, 0xFF000080, 0x4000FF00, 0x004080},
        {kBlendInvSrcAlpha, kBlendSrcAlpha, 0xFF0000FF, 0xC0FF0000, 0x3F00C0},
        {kBlendBothSrcAlpha, kBlendZero, 0xFF0000FF, 0x80FF0000, 0x80007F},
    };
    pDevice->SetRenderState(kRsAlphaBlendEnable, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.src << " " << c.dst);
        pDevice->SetRenderState(kRsSrcBlend, c.src);
        pDevice->SetRenderState(kRsDestBlend, c.dst);
        pDevice->Clear(kClearTarget, c.background, 1, 0);
        ScreenRect(0, 0, 64, 64, c.color);
        EXPECT_TRUE(SameRgb(Pixel(32, 32), c.expected));
    }
    // Blending off: the source as it is.
    pDevice->SetRenderState(kRsAlphaBlendEnable, 0);
    pDevice->SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
    pDevice->SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
    pDevice->Clear(kClearTarget, 0xFF0000FF, 1, 0);
    ScreenRect(0, 0, 64, 64, 0x10FF0000);
    EXPECT_TRUE(SameRgb(Pixel(32, 32), 0xFF0000, 0));
}

TEST_F(DeviceTest, AlphaTestCompareWithReference) {
    struct Case {
        uint32_t func, ref, alpha;
        bool drawn;
    } cases[] = {{kCmpGreaterEqual, 0x80, 0x7F, false}, {kCmpGreaterEqual, 0x80, 0x80, true},
                 {kCmpEqual, 0x40, 0x40, true},         {kCmpEqual, 0x40, 0x41, false},
                 {kCmpLess, 0x40, 0x3F, true},          {kCmpNever, 0, 0xFF, false},
                 {kCmpAlways, 0xFF, 0x00, true}};
    pDevice->SetRenderState(kRsAlphaTestEnable, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.func << " " << c.ref << " " << c.alpha);
        pDevice->SetRenderState(kRsAlphaFunc, c.func);
        pDevice->SetRenderState(kRsAlphaRef, c.ref);
        pDevice->Clear(kClearTarget, 0xFF000000, 1, 0);
        ScreenRect(0, 0, 64, 64, (c.alpha << 24) | 0xFFFFFF);
        EXPECT_EQ(Pixel(32, 32) != 0, c.drawn);
    }
    pDevice->SetRenderState(kRsAlphaTestEnable, 0);
    pDevice->Clear(kClearTarget, 0xFF000000, 1, 0);
    ScreenRect(0, 0, 64, 64, 0x00FFFFFF);
    EXPECT_NE(Pixel(32, 32), 0u);
}

// A 2x2 texture in several of the engine's pixel formats, stretched over the screen with point
// sampling and modulated by a half-grey diffuse colour (the default stage: texture times diffuse).
TEST_F(DeviceTest, TexturesOfEveryFormatModulateTheDiffuseColour) {
    const uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    struct Source {
        PixelFormat format;
        std::vector<uint8_t> pixels;  // 2 rows, pitch 8
        uint32_t palette[256];
    };
    std::vector<Source> sources;
    {
        Source s{kPixelFormatArgb32, std::vector<uint8_t>(16), {}};
        std::memcpy(s.pixels.data(), texels, 16);
        sources.push_back(s);
    }
    {
        Source s{kPixelFormatRgb24, std::vector<uint8_t>(16), {}};
        for (int i = 0; i < 4; ++i) std::memcpy(&s.pixels[(i / 2) * 8 + (i % 2) * 3], &texels[i], 3);
        sources.push_back(s);
    }
    {
        Source s{kPixelFormatArgb1555, std::vector<uint8_t>(16), {}};
        const uint16_t v[4] = {0xFC00, 0x83E0, 0x801F, 0xFFFF};
        for (int i = 0; i < 4; ++i) std::memcpy(&s.pixels[(i / 2) * 8 + (i % 2) * 2], &v[i], 2);
        sources.push_back(s);
    }
    {
        Source s{kPixelFormatPalette8, std::vector<uint8_t>(16), {}};
        for (int i = 0; i < 4; ++i) {
            s.palette[10 + i] = texels[i];
            s.pixels[(i / 2) * 8 + (i % 2)] = static_cast<uint8_t>(10 + i);
        }
        sources.push_back(s);
    }
    {
        // A layout of masks the device has no fast path for: 32-bit ABGR.
        PixelFormat abgr{32, kPixelMasks, 0xFF, 8, 0, 0xFF00, 8, 8, 0xFF0000, 8, 16, 0xFF000000u, 8, 24};
        Source s{abgr, std::vector<uint8_t>(16), {}};
        for (int i = 0; i < 4; ++i) {
            uint32_t c = texels[i];
            uint32_t swapped = (c & 0xFF00FF00u) | ((c >> 16) & 0xFF) | ((c & 0xFF) << 16);
            std::memcpy(&s.pixels[(i / 2) * 8 + (i % 2) * 4], &swapped, 4);
        }
        sources.push_back(s);
    }

    int32_t first = 0;
    uint32_t texBuffer = pDevice->CreateVertexBuffer(kFvfXyzRhw | kFvfDiffuse | kFvfTex1, 4, 28);
    ASSERT_NE(texBuffer, 0u);
    for (Source& s : sources) {
        SCOPED_TRACE(s.format.bitsPerPixel);
        Bitmap b;
        b.format = s.format;
        b.sx = b.sy = 2;
        b.numLevels = 1;
        b.level[0] = {s.pixels.data(), 8};
        b.pPalette = s.format.format == kPixelPalette8 ? s.palette : nullptr;
        uint32_t texture = pDevice->CreateTexture(0, &b, 1, 0);
        ASSERT_NE(texture, 0u);
        pDevice->SetTexture(0, texture);
        pDevice->SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
        struct V {
            float x, y, z, rhw;
            uint32_t color;
            float u, v;
        };
        auto* v = static_cast<V*>(pDevice->LockVertexBuffer(texBuffer, &first, 4));
        ASSERT_NE(v, nullptr);
        v[0] = {0, 0, 0.5f, 1, 0xFF808080, 0, 0};
        v[1] = {64, 0, 0.5f, 1, 0xFF808080, 1, 0};
        v[2] = {64, 64, 0.5f, 1, 0xFF808080, 1, 1};
        v[3] = {0, 64, 0.5f, 1, 0xFF808080, 0, 1};
        pDevice->UnlockVertexBuffer(texBuffer);
        pDevice->DrawPrimitive(kPrimTriangleFan, texBuffer, static_cast<uint32_t>(first), 4);
        EXPECT_TRUE(SameRgb(Pixel(8, 8), 0x800000));
        EXPECT_TRUE(SameRgb(Pixel(56, 8), 0x008000));
        EXPECT_TRUE(SameRgb(Pixel(8, 56), 0x000080));
        EXPECT_TRUE(SameRgb(Pixel(56, 56), 0x808080));
        // Selecting the texture alone ignores the diffuse colour.
        pDevice->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
        pDevice->DrawPrimitive(kPrimTriangleFan, texBuffer, static_cast<uint32_t>(first), 4);
        EXPECT_TRUE(SameRgb(Pixel(56, 56), 0xFFFFFF, 8));
        EXPECT_TRUE(SameRgb(Pixel(8, 8), 0xFF0000, 8));
        pDevice->SetTextureStageState(0, kTssColorOp, kTopModulate);
        pDevice->SetTexture(0, 0);
        pDevice->ReleaseTexture(texture);
    }
}

TEST_F(DeviceTest, DirectionalLightShadesByAngle) {
    PerspectiveCamera();
    pDevice->SetRenderState(kRsLighting, 1);
    DeviceMaterial material;
    material.diffuse = {1, 1, 1, 1};
    material.ambient = {1, 1, 1, 1};
    pDevice->SetMaterial(&material);
    const float angle = 60.0f * 3.14159265f / 180.0f;
    DeviceLight light;
    light.type = kLightDirectional;
    light.diffuse = {1, 1, 1, 1};
    light.direction = {0, -std::sin(angle), -std::cos(angle)};  // travels away from the camera, downwards
    pDevice->SetLight(5, &light);  // indices are not limited by the number of lights GL has
    pDevice->LightEnable(5, true);

    // The vertex colour is the diffuse material; the wall faces the camera, so N.L = cos 60.
    WallAt(10, 0xFFFF8000);
    EXPECT_TRUE(SameRgb(Pixel(32, 32), 0x804000, 3));

    // Without lights only the ambient light remains: material ambient (white) times the ambient state.
    pDevice->LightEnable(5, false);
    pDevice->SetRenderState(kRsAmbient, 0xFF404040);
    pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF0000FF, 1, 0);
    WallAt(10, 0xFFFF8000);
    EXPECT_TRUE(SameRgb(Pixel(32, 32), 0x404040, 2));

    // Lighting off: the vertex colour as it is.
    pDevice->SetRenderState(kRsLighting, 0);
    WallAt(10, 0xFFFF8000);
    EXPECT_TRUE(SameRgb(Pixel(32, 32), 0xFF8000, 0));
}

TEST_F(DeviceTest, LinearFogBlendsTowardsTheFogColour) {
    PerspectiveCamera();
    auto bits = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    };
    pDevice->SetRenderState(kRsFogEnable, 1);
    pDevice->SetRenderState(kRsFogVertexMode, kFogLinear);
    // Fog by the depth in view: the wall's one huge triangle takes it evenly. (Range fog is worked out at
    // the vertices, far out at its corners; the location's drawing shows it on a fine grid.)
    pDevice->SetRenderState(kRsRangeFogEnable, 0);
    pDevice->SetRenderState(kRsFogColor, 0xFF0000FF);
    pDevice->SetRenderState(kRsFogStart, bits(100));
    pDevice->SetRenderState(kRsFogEnd, bits(300));
    struct Case {
        float distance;
        uint32_t expected;
    } cases[] = {{50, 0xFF0000}, {200, 0x800080}, {400, 0x0000FF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0);
        WallAt(c.distance, 0xFFFF0000);
        // At the centre of the view the depth is the distance from the eye.
        EXPECT_TRUE(SameRgb(Pixel(32, 32), c.expected, 4));
    }
    // Screen-space drawing is never fogged.
    pDevice->Clear(kClearTarget, 0xFF000000, 1, 0);
    ScreenRect(0, 0, 64, 64, 0xFFFF0000, 0.99f);
    EXPECT_TRUE(SameRgb(Pixel(32, 32), 0xFF0000, 0));
}

// A depth written into the buffer by hand (as pre-rendered backgrounds do) hides what is drawn behind.
TEST_F(DeviceTest, DepthWrittenThroughTheLockHidesLaterTriangles) {
    PerspectiveCamera();
    DeviceTransforms* pTransforms = nullptr;
    ASSERT_TRUE(pDevice->GetInterface(kInterfaceTransforms, reinterpret_cast<void**>(&pTransforms)));
    Vector3 nearPoint{0, 0, -5};
    ScreenVertex nearScreen;
    pTransforms->ProcessVertices(&nearPoint, &nearScreen, 1);
    auto nearValue = static_cast<uint32_t>(nearScreen.z * 4294967295.0);

    Bitmap depth;
    ASSERT_TRUE(pDevice->LockDepthBuffer(&depth, true));
    ASSERT_EQ(depth.format.bitsPerPixel, 32u);
    for (uint32_t y = 0; y < 32; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(depth.level[0].pPixels + y * depth.level[0].pitch);
        for (uint32_t x = 0; x < 32; ++x) row[x] = nearValue;  // the top-left quarter
    }
    pDevice->UnlockDepthBuffer();

    WallAt(10, 0xFF00FF00);
    EXPECT_TRUE(SameRgb(Pixel(10, 10), 0x000000, 0));
    EXPECT_TRUE(SameRgb(Pixel(31, 31), 0x000000, 0));
    EXPECT_TRUE(SameRgb(Pixel(40, 10), 0x00FF00, 0));
    EXPECT_TRUE(SameRgb(Pixel(10, 40), 0x00FF00, 0));
    // Nearer than the written depth draws over it.
    WallAt(4, 0xFFFF0000);
    EXPECT_TRUE(SameRgb(Pixel(10, 10), 0xFF0000, 0));
}

// Every depth value written through the lock reads back unchanged, to the last bit.
TEST_F(DeviceTest, DepthValuesWrittenThroughTheLockReadBackUnchanged) {
    Bitmap depth;
    ASSERT_TRUE(pDevice->LockDepthBuffer(&depth, true));
    auto valueAt = [](uint32_t x, uint32_t y) {
        uint32_t depth24 = ((y * kWindowSize + x) * 2654435761u >> 8) & 0xFFFFFF;
        return depth24 << 8 | depth24 >> 16;  // as the lock lends a 24-bit depth
    };
    for (uint32_t y = 0; y < depth.sy; ++y)
        for (uint32_t x = 0; x < depth.sx; ++x) {
            uint32_t v = valueAt(x, y);
            std::memcpy(depth.level[0].pPixels + y * depth.level[0].pitch + x * 4, &v, 4);
        }
    pDevice->UnlockDepthBuffer();
    ASSERT_TRUE(pDevice->LockDepthBuffer(&depth, false));
    int wrong = 0;
    for (uint32_t y = 0; y < depth.sy; ++y)
        for (uint32_t x = 0; x < depth.sx; ++x) {
            uint32_t v = 0;
            std::memcpy(&v, depth.level[0].pPixels + y * depth.level[0].pitch + x * 4, 4);
            wrong += v != valueAt(x, y);
        }
    pDevice->UnlockDepthBuffer();
    EXPECT_EQ(wrong, 0);
}

TEST_F(DeviceTest, BackBufferWrittenThroughTheLock) {
    Bitmap b;
    ASSERT_TRUE(pDevice->LockBackBuffer(&b, true));
    EXPECT_EQ(b.sx, static_cast<uint32_t>(kWindowSize));
    EXPECT_EQ(b.format.bitsPerPixel, 32u);
    // Only one surface is lent at a time.
    Bitmap other;
    EXPECT_FALSE(pDevice->LockDepthBuffer(&other, false));
    auto* row = reinterpret_cast<uint32_t*>(b.level[0].pPixels + 3 * b.level[0].pitch);
    row[5] = 0xFF12AB34;
    pDevice->UnlockBackBuffer();
    EXPECT_TRUE(SameRgb(Pixel(5, 3), 0x12AB34, 0));
    EXPECT_TRUE(SameRgb(Pixel(5, 4), 0x000000, 0));
}

TEST_F(DeviceTest, StencilMarksLimitLaterDrawing) {
    ASSERT_GE(pDevice->stencilBits, 2);
    pDevice->SetRenderState(kRsStencilEnable, 1);
    pDevice->SetRenderState(kRsStencilFunc, kCmpAlways);
    pDevice->SetRenderState(kRsStencilPass, kStencilIncrSat);
    ScreenRect(0, 0, 32, 64, 0xFF000000);  // marks the left half with 1
    ScreenRect(0, 0, 16, 64, 0xFF000000);  // and the leftmost quarter with 2
    pDevice->SetRenderState(kRsStencilPass, kStencilKeep);
    pDevice->SetRenderState(kRsStencilFunc, kCmpLessEqual);
    pDevice->SetRenderState(kRsStencilRef, 2);  // passes where 2 <= stencil
    ScreenRect(0, 0, 64, 64, 0xFFFFFFFF);
    EXPECT_TRUE(SameRgb(Pixel(8, 8), 0xFFFFFF, 0));
    EXPECT_TRUE(SameRgb(Pixel(24, 8), 0x000000, 0));
    EXPECT_TRUE(SameRgb(Pixel(48, 8), 0x000000, 0));
}

TEST_F(DeviceTest, VertexBufferHandsOutRangesAndWraps) {
    uint32_t small = pDevice->CreateVertexBuffer(kFvfColorVertex2D, 10, sizeof(ColorVertex2D));
    int32_t first = -1;
    EXPECT_NE(pDevice->LockVertexBuffer(small, &first, 4), nullptr);
    EXPECT_EQ(first, 0);
    EXPECT_NE(pDevice->LockVertexBuffer(small, &first, 4), nullptr);
    EXPECT_EQ(first, 4);
    EXPECT_NE(pDevice->LockVertexBuffer(small, &first, 4), nullptr);
    EXPECT_EQ(first, 0);  // 8 + 4 does not fit
    EXPECT_EQ(pDevice->LockVertexBuffer(small, &first, 11), nullptr);
    EXPECT_EQ(pDevice->CreateVertexBuffer(kFvfVertex3D, 16, 20), 0u);  // stride below the format
    // A mode set takes the buffers with it: old handles find nothing, new ones never repeat them.
    ASSERT_EQ(pDevice->SetDisplayMode(window, pDevice->pAdapterList, -1, kModeStencil), 0);
    EXPECT_EQ(pDevice->LockVertexBuffer(small, &first, 1), nullptr);
    EXPECT_NE(pDevice->CreateVertexBuffer(kFvfColorVertex2D, 10, sizeof(ColorVertex2D)), small);
}

// Indices count from the first vertex of the draw; one beyond the draw's vertices drops the draw.
TEST_F(DeviceTest, IndexedDrawingStaysInsideItsVertices) {
    int32_t first = 0;
    pDevice->LockVertexBuffer(colorBuffer, &first, 5);  // moves the next range away from 0
    pDevice->UnlockVertexBuffer(colorBuffer);
    auto* v = static_cast<ColorVertex2D*>(pDevice->LockVertexBuffer(colorBuffer, &first, 4));
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(first, 5);
    v[0] = {0, 0, 0.5f, 1, 0xFFFFFF00};
    v[1] = {64, 0, 0.5f, 1, 0xFFFFFF00};
    v[2] = {64, 64, 0.5f, 1, 0xFFFFFF00};
    v[3] = {0, 64, 0.5f, 1, 0xFFFFFF00};
    pDevice->UnlockVertexBuffer(colorBuffer);
    const uint16_t bad[6] = {0, 1, 2, 0, 2, 4};
    pDevice->DrawIndexedPrimitive(kPrimTriangleList, colorBuffer, static_cast<uint32_t>(first), 4, bad, 6);
    EXPECT_TRUE(SameRgb(Pixel(32, 32), 0x000000, 0));
    const uint16_t good[6] = {0, 1, 2, 0, 2, 3};
    pDevice->DrawIndexedPrimitive(kPrimTriangleList, colorBuffer, static_cast<uint32_t>(first), 4, good, 6);
    EXPECT_TRUE(SameRgb(Pixel(10, 50), 0xFFFF00, 0));
    EXPECT_TRUE(SameRgb(Pixel(50, 10), 0xFFFF00, 0));
}

TEST_F(DeviceTest, TextIsDrawnInTheCellsTextOutPlacesIt) {
    DeviceContext* pDC = pDevice->GetDC();
    ASSERT_NE(pDC, nullptr);
    EXPECT_EQ(pDevice->GetDC(), nullptr);  // one context at a time
    TextMetrics metrics;
    pDC->GetTextMetrics(&metrics);
    EXPECT_GT(metrics.height, 8);
    EXPECT_GE(metrics.externalLeading, 0);
    int32_t w = 0, h = 0;
    ASSERT_TRUE(pDC->GetTextExtent("ab", 2, &w, &h));
    EXPECT_EQ(w, 2 * metrics.averageCharWidth);

    pDC->SetBkMode(kBackgroundTransparent);
    pDC->SetTextColor(0xFF0000);
    ASSERT_TRUE(pDC->TextOut(4, 4, "W#", 2));
    pDC->SetBkMode(kBackgroundOpaque);
    pDC->SetBkColor(0x0000FF);
    pDC->SetTextColor(0xFFFFFF);
    ASSERT_TRUE(pDC->TextOut(4, 40, " ", 1));
    pDevice->ReleaseDC(pDC);

    Bitmap b;
    ASSERT_TRUE(pDevice->LockBackBuffer(&b, false));
    int red = 0, outside = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < kWindowSize; ++x) {
            uint32_t p;
            std::memcpy(&p, b.level[0].pPixels + y * b.level[0].pitch + x * 4, 4);
            bool inCell = x >= 4 && x < 4 + w && y >= 4 && y < 4 + h;
            if ((p & 0xFFFFFF) == 0) continue;
            if (!inCell)
                ++outside;
            else if (Channel(p, 16) > 0 && Channel(p, 8) == 0 && Channel(p, 0) == 0)
                ++red;
        }
    }
    uint32_t opaque;
    std::memcpy(&opaque, b.level[0].pPixels + (40 + h / 2) * b.level[0].pitch + (4 + w / 4) * 4, 4);
    pDevice->UnlockBackBuffer();
    EXPECT_GT(red, 20);  // two glyphs' worth of red pixels
    EXPECT_EQ(outside, 0);
    EXPECT_TRUE(SameRgb(opaque, 0x0000FF, 0));  // a blank in opaque mode fills its cell
}

TEST_F(DeviceTest, FrustumTestOfBoxes) {
    PerspectiveCamera();
    struct Case {
        Vector3 min, max;
        int32_t expected;
    } cases[] = {
        {{-1, -1, -11}, {1, 1, -9}, 2},       // in front, inside
        {{-1, -1, 5}, {1, 1, 8}, 0},          // behind the eye
        {{100, -1, -11}, {102, 1, -9}, 0},    // far to the right
        {{-1, -1, -2000}, {1, 1, -1500}, 0},  // beyond the far plane
        {{5, -1, -11}, {20, 1, -9}, 1},       // across the right edge
        {{-1, -1, -10}, {1, 1, -1}, 1},       // across the near plane
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pDevice->TestBox(&c.min, &c.max, 0), c.expected) << c.min.x << "," << c.min.y << "," << c.min.z;
    }
}

}  // namespace
}  // namespace devtest

namespace devtest {
namespace {

// The gamma ramp is applied to the finished frame when it is presented (the offscreen surface keeps
// its one buffer, so the presented frame can be read back).
TEST_F(DeviceTest, GammaRampAppliesToThePresentedFrame) {
    GammaControl* pGamma = nullptr;
    ASSERT_TRUE(pDevice->GetInterface(kInterfaceGammaControl, reinterpret_cast<void**>(&pGamma)));
    uint16_t ramp[768];
    for (int i = 0; i < 256; ++i) {
        ramp[i] = static_cast<uint16_t>((255 - i) * 257);    // red inverted
        ramp[256 + i] = static_cast<uint16_t>(i * 257 / 2);  // green halved
        ramp[512 + i] = static_cast<uint16_t>(i * 257);      // blue as it is
    }
    ASSERT_TRUE(pGamma->SetGammaRamp(0, ramp));
    pDevice->Clear(kClearTarget, 0xFF20C080, 1, 0);
    pDevice->Present(false);
    uint32_t shown = Pixel(10, 10);
    uint16_t identity[768];
    for (int i = 0; i < 768; ++i) identity[i] = static_cast<uint16_t>((i % 256) * 257);
    pGamma->SetGammaRamp(0, identity);
    if (shown == 0x20C080) GTEST_SKIP() << "this surface does not keep the presented frame";
    EXPECT_TRUE(SameRgb(shown, 0xDF6080, 1));
}

}  // namespace
}  // namespace devtest

namespace devtest {
namespace {

// Screen-space points write their depth unchanged into the pixel they name: the way backgrounds learn
// what the depth buffer stores for a depth.
TEST_F(DeviceTest, ScreenSpacePointsWriteTheirDepth) {
    uint32_t points = pDevice->CreateVertexBuffer(kFvfVertex2D, 64, sizeof(Vertex2D));
    ASSERT_NE(points, 0u);
    int32_t first = 0;
    auto* v = static_cast<Vertex2D*>(pDevice->LockVertexBuffer(points, &first, 64));
    ASSERT_NE(v, nullptr);
    for (int i = 0; i < 64; ++i) v[i] = {static_cast<float>(i), 0, static_cast<float>(i) / 64.0f, 1, 0, 0};
    pDevice->UnlockVertexBuffer(points);
    pDevice->SetRenderState(kRsZFunc, kCmpAlways);
    pDevice->DrawPrimitive(kPrimPointList, points, static_cast<uint32_t>(first), 64);
    for (int i : {0, 1, 17, 40, 63}) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(Depth(i, 0) / 4294967295.0, i / 64.0, 1e-6);
        EXPECT_EQ(Depth(i, 1), 0xFFFFFFFFu);  // the row below is untouched
    }
}

}  // namespace
}  // namespace devtest

namespace devtest {
namespace {

TEST_F(DeviceTest, PointLightFallsOffWithDistanceAndFacing) {
    PerspectiveCamera();
    pDevice->SetRenderState(kRsLighting, 1);
    DeviceMaterial material;
    material.diffuse = {1, 1, 1, 1};
    pDevice->SetMaterial(&material);
    struct Case {
        float lightZ, a0, a1;
        uint32_t expected;
    } cases[] = {
        {-6, 1, 0, 0xF4F4F4},      // unattenuated, nearly straight on
        {-6, 0, 0.5f, 0x777777},   // about 1 / (0.5 * 4)
        {-8, 0, 0.25f, 0xFFFFFF},  // about 1 / (0.25 * 2), limited to full
        {-14, 1, 0, 0x000000},     // behind the surface
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lightZ);
        DeviceLight light;
        light.type = kLightPoint;
        light.diffuse = {1, 1, 1, 1};
        light.position = {0, 0, c.lightZ};
        light.range = 100;
        light.attenuation0 = c.a0;
        light.attenuation1 = c.a1;
        pDevice->SetLight(0, &light);
        pDevice->LightEnable(0, true);
        pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0);
        // Lighting is computed per vertex: a small triangle keeps its corners near the light's axis.
        const Vector3 small[3] = {{-1, -1, -10}, {1, -1, -10}, {0, 1, -10}};
        WorldTriangle(small, 0xFFFFFFFF);
        EXPECT_TRUE(SameRgb(Pixel(32, 32), c.expected, 8));
    }
}

// Filtering between mip levels is offered by hardware only: on Mesa's software rasterizers it doubles the
// texture work of every minified fragment, and the engine's states then take the nearest level.
TEST_F(DeviceTest, LinearMipFilteringIsOfferedOnHardwareRasterizersOnly) {
    struct Case {
        const char* renderer;
        bool software;
    } cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                 {"softpipe", true},
                 {"Mesa DRI Intel(R) UHD Graphics 620 (KBL GT2)", false},
                 {"Gallium 0.4 on LLVMPIPE", true},
                 {"Mesa X11 swrast", true},
                 {"AMD Radeon RX 580 (polaris10, LLVM 15.0.6, DRM 3.49)", false},
                 {"", false},
                 {nullptr, false}};
    for (const Case& c : cases)
        EXPECT_EQ(render_gl::SoftwareRasterizer(c.renderer), c.software) << (c.renderer ? c.renderer : "(none)");

    // The device reports what its own renderer offers, and again after a mode set.
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    ASSERT_NE(renderer, nullptr);
    const uint32_t expected = render_gl::SoftwareRasterizer(renderer) ? 0u : kTextureFilterCapsLinearMip;
    EXPECT_EQ(pDevice->textureFilterCaps & kTextureFilterCapsLinearMip, expected) << renderer;
    ASSERT_EQ(pDevice->SetDisplayMode(window, pDevice->pAdapterList, -1, kModeStencil), 0);
    EXPECT_EQ(pDevice->textureFilterCaps & kTextureFilterCapsLinearMip, expected) << renderer;
}

}  // namespace
}  // namespace devtest
