#include "graphics/DebugDraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/Camera.h"
#include "graphics/GraphicsHooks.h"
#include "graphics/Material.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureCache.h"
#include "support/DrawFixture.h"
#include "support/RecordingDevice.h"

namespace {

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive; right -1: nothing found
    int count = 0;
};

class DebugDrawTest : public drawtest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        renderDevice->SetRenderState(kRsLighting, 0);
    }
    void TearDown() override {
        drawingHooks = DrawingHooks{};
        DrawTest::TearDown();
    }

    // The pixels of exactly this colour and their bounds.
    static Box Find(uint32_t rgb) {
        Box box;
        Bitmap b;
        if (!renderDevice->LockBackBuffer(&b, false)) return box;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                uint32_t v = 0;
                std::memcpy(&v, b.level[0].pPixels + static_cast<size_t>(y) * b.level[0].pitch + x * 4, 4);
                if ((v & 0xFFFFFF) != rgb) continue;
                ++box.count;
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        renderDevice->UnlockBackBuffer();
        return box;
    }

    // A texture whose texel (x, y) has red 4x and green 4y, 64 x 64.
    static uint32_t RampTexture() {
        std::vector<uint32_t> pixels(64 * 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) pixels[y * 64 + x] = 0xFF000000u | (x * 4) << 16 | (y * 4) << 8;
        return MakeTexture(pixels, 64, 64);
    }

    static void PointSampling() {
        renderDevice->SetTextureStageState(0, kTssMinFilter, kFilterPoint);
        renderDevice->SetTextureStageState(0, kTssMagFilter, kFilterPoint);
        renderDevice->SetTextureStageState(0, kTssMipFilter, kMipNone);
    }
};

TEST_F(DebugDrawTest, TheOverlayRunsUpFromTheLowerLeftOverEveryDepth) {
    // Depth 0 everywhere: the overlay neither tests nor writes depth.
    renderDevice->Clear(kClearZBuffer, 0, 0.0f, 0);
    Begin2D(0, 0);
    Vector3 origin{0, 0, 0}, corner{64, 64, 0}, s;
    WorldToScreen(&origin, &s);
    EXPECT_FLOAT_EQ(s.x, 0);
    EXPECT_FLOAT_EQ(s.y, 64);
    WorldToScreen(&corner, &s);
    EXPECT_FLOAT_EQ(s.x, 64);
    EXPECT_FLOAT_EQ(s.y, 0);
    // FillRectQuad (10, 20, 30, 40) spans x 10 to 31 and y 20 to 39 of the overlay.
    ScreenRect rect{10, 20, 30, 40};
    FillRectQuad(&rect, 0xFFFF0000, nullptr, 0);
    Box box = Find(0xFF0000);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.right, 30);
    EXPECT_EQ(box.top, kSize - 39);
    EXPECT_EQ(box.bottom, kSize - 20 - 1);
    EXPECT_EQ(box.count, 21 * 19);
    EXPECT_EQ(Depth(20, 30), 0u);

    // A half-size overlay doubles everything.
    Begin2D(32, 32);
    ScreenRect small{0, 0, 3, 5};
    FillRectQuad(&small, 0xFF00FF00, nullptr, 0);
    Box green = Find(0x00FF00);
    EXPECT_EQ(green.left, 0);
    EXPECT_EQ(green.right, 7);
    EXPECT_EQ(green.bottom, kSize - 1);
    EXPECT_EQ(green.top, kSize - 8);
}

TEST_F(DebugDrawTest, LeavingTheOverlayBringsBackTheSceneCamera) {
    Camera& cs = background.cs;
    cs.dir = {0, 0, -1};
    cs.zFar = 1000;
    cs.sx = cs.sy = kSize;
    Begin2D(0, 0);
    End2D();
    // The margins' camera: 45 degrees per screen height of width, so 45 on a square screen.
    EXPECT_FLOAT_EQ(cs.fov, 45);
    EXPECT_FLOAT_EQ(cs.aspect, 1);
    EXPECT_EQ(renderDevice->parallel, 0);
    // Depth is tested again: a wall nearer than the cleared depth shows, one beyond it does not.
    renderDevice->SetWorldMatrix(&identityMatrix);
    Vector3 nearWall{-100, -100, -10}, farWall{-100, -100, -900};
    renderDevice->Clear(kClearZBuffer, 0, 0.9f, 0);
    DrawQuad3D(&farWall, 200, 200, 0xFF0000FF, nullptr);
    EXPECT_EQ(Pixel(32, 32), 0u);
    DrawQuad3D(&nearWall, 200, 200, 0xFF00FF00, nullptr);
    EXPECT_EQ(Pixel(32, 32), 0x00FF00u);
}

TEST_F(DebugDrawTest, ScreenQuadsClipWithTheirTexture) {
    struct Case {
        float x0, y0, x1, y1, width;
        bool drawn;
        float uLeft, uRight;
    };
    const Case cases[] = {
        {-32, 10, 32, 74, 1024, true, 32.5f / 64, 1},
        {1000, 0, 1064, 64, 1024, true, 0, 24.5f / 64},
        {0, 0, 64, 64, 1024, true, 0, 1},
        {-10, 0, 0, 64, 1024, false, 0, 0},
        {1024, 0, 1100, 64, 1024, false, 0, 0},
    };
    for (const Case& c : cases) {
        Vertex2D v[4];
        ASSERT_EQ(ScreenQuadVertices(c.x0, c.y0, c.x1, c.y1, 0.5f, c.width, 768, v), c.drawn) << c.x0;
        if (!c.drawn) continue;
        EXPECT_FLOAT_EQ(v[0].x, std::max(c.x0, 0.0f));
        EXPECT_FLOAT_EQ(v[2].x, std::min(c.x1, c.width));
        EXPECT_FLOAT_EQ(v[0].u, c.uLeft);
        EXPECT_FLOAT_EQ(v[2].u, c.uRight);
        EXPECT_FLOAT_EQ(v[0].v, 0);
        EXPECT_FLOAT_EQ(v[1].v, 1);
        EXPECT_FLOAT_EQ(v[3].rhw, 1);
    }

    // On the device: the left half of the texture is cut off, the rest lands pixel for pixel.
    uint32_t ramp = RampTexture();
    renderDevice->SetTexture(0, ramp);
    PointSampling();
    renderDevice->SetRenderState(kRsZFunc, kCmpAlways);
    DrawScreenQuad(-32, 10, 32, 74, 0.5f);
    EXPECT_EQ(Pixel(0, 10), (32u * 4) << 16);
    EXPECT_EQ(Pixel(31, 10), (63u * 4) << 16);
    EXPECT_EQ(Pixel(5, 63), (37u * 4) << 16 | (53u * 4) << 8);
    EXPECT_EQ(Pixel(32, 20), 0u);
    EXPECT_EQ(Pixel(5, 9), 0u);
    renderDevice->ReleaseTexture(ramp);
}

TEST_F(DebugDrawTest, LinesMarkersAndBoxOutlinesDrawOnlyTheirEdges) {
    LookDownZ();
    Vector3 a{-20, 0, -10}, b{20, 0, -10};
    DrawLine3D(&a, &b, 0xFFFF0000);
    Box line = Find(0xFF0000);
    EXPECT_EQ(line.left, 0);
    EXPECT_EQ(line.right, kSize - 1);
    EXPECT_EQ(line.bottom - line.top, 0);
    EXPECT_EQ(line.count, kSize);

    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    Vector3 centre{0, 0, -10};
    DrawMarker3D(&centre, 0xFF00FF00, 2.5f);  // 8 pixels each way in x and y
    Box marker = Find(0x00FF00);
    EXPECT_NEAR(marker.left, 24, 1);
    EXPECT_NEAR(marker.right, 40, 1);
    EXPECT_NEAR(marker.top, 24, 1);
    EXPECT_NEAR(marker.bottom, 40, 1);
    EXPECT_EQ(Pixel(28, 28), 0u);

    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    Vector3 min{-5, -5, -10}, max{5, 5, -10};
    DrawBoxLines3D(&min, &max, 0xFF0000FF);
    Box outline = Find(0x0000FF);
    EXPECT_NEAR(outline.left, 16, 1);
    EXPECT_NEAR(outline.right, 48, 1);
    EXPECT_EQ(Pixel(32, 32), 0u);  // nothing inside
    EXPECT_EQ(Pixel(32, outline.top), 0x0000FFu);

    // A rectangle's outline in the overlay: its four edges and nothing inside.
    Begin2D(0, 0);
    renderDevice->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    ScreenRect rect{10, 20, 40, 50};
    DrawQuadOutline(&rect, 0xFFFFFF00);
    Box frame = Find(0xFFFF00);
    EXPECT_NEAR(frame.left, 10, 1);
    EXPECT_NEAR(frame.right, 40, 1);
    EXPECT_NEAR(frame.top, kSize - 50, 1);
    EXPECT_NEAR(frame.bottom, kSize - 20, 1);
    EXPECT_EQ(Pixel(25, kSize - 35), 0u);
    EXPECT_NEAR(frame.count, 4 * 30, 4);
}

TEST_F(DebugDrawTest, FilledShapesCoverTheirProjection) {
    LookDownZ();
    ApplyBlendState(nullptr, kDefaultRenderStateWord | kStateTwoSided, false, nullptr);
    // A 10 x 10 box 10 away covers 32 pixels; moved by a transform, it moves on the screen.
    Vector3 min{-5, -5, -11}, max{5, 5, -10};
    DrawBox(&min, &max, 0xFFFF0000, nullptr);
    Box box = Find(0xFF0000);
    EXPECT_EQ(box.left, 16);
    EXPECT_EQ(box.right, 47);
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    Matrix4x3 moved = Matrix4x3::Identity();
    moved.t = {2.5f, 0, 0};
    DrawBox(&min, &max, 0xFFFF0000, &moved);
    EXPECT_EQ(Find(0xFF0000).left, 24);

    // Vertex colours reach the corners.
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    Vector3 p0{-9, -9, -10}, p1{9, -9, -10}, p2{0, 9, -10};
    const uint32_t colours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    DrawTriangleColors3D(&p0, &p1, &p2, colours, nullptr);
    EXPECT_TRUE(devtest::SameRgb(Pixel(5, 60), 0xFF0000, 24));
    EXPECT_TRUE(devtest::SameRgb(Pixel(58, 60), 0x00FF00, 24));
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 6), 0x0000FF, 24));

    // A rectangle turned by 90 degrees about its centre.
    Begin2D(0, 0);
    renderDevice->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    Vector3 corner{20, 30, 0};
    DrawRotatedRect(&corner, 21, 11, 90, 0xFFFFFFFF, nullptr);
    Box turned = Find(0xFFFFFF);
    EXPECT_EQ(turned.right - turned.left + 1, 10);
    EXPECT_EQ(turned.bottom - turned.top + 1, 20);
}

TEST_F(DebugDrawTest, FlippedQuadsFaceTheOtherWay) {
    LookDownZ();
    renderDevice->SetRenderState(kRsCullMode, kCullClockwise);
    const Vector3 c0{-5, 5, -10}, c1{5, 5, -10}, c2{5, -5, -10}, c3{-5, -5, -10};
    const uint32_t colours[4] = {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000};
    const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    std::vector<int> shown;
    for (int i = 0; i < 4; ++i) {
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        if (i == 0) DrawQuadPlain(c0, c1, c2, c3, 0xFFFF0000);
        if (i == 1) DrawQuadPlainFlipped(c0, c1, c2, c3, 0xFFFF0000);
        if (i == 2) DrawQuadColorsUv(c0, c1, c2, c3, colours, uv);
        if (i == 3) DrawQuadColorsUvFlipped(c0, c1, c2, c3, colours, uv);
        shown.push_back(Find(0xFF0000).count);
    }
    EXPECT_EQ(shown[0], shown[2]);
    EXPECT_EQ(shown[1], shown[3]);
    EXPECT_TRUE((shown[0] == 0) != (shown[1] == 0)) << shown[0] << " " << shown[1];
    EXPECT_EQ(std::max(shown[0], shown[1]), 32 * 32);

    // Split in two triangles along the other diagonal, the quad still covers the same pixels.
    renderDevice->SetRenderState(kRsCullMode, kCullNone);
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    DrawQuadTriangles(c0, c1, c2, c3, colours, uv);
    EXPECT_EQ(Find(0xFF0000).count, 32 * 32);
}

TEST_F(DebugDrawTest, BillboardsFaceTheCameraAndBeamsCrossTheirAxis) {
    // Looking along +x from the origin: billboards at distance 10 still show as squares.
    Camera camera;
    camera.dir = {1, 0, 0};
    camera.zFar = 1000;
    camera.sx = camera.sy = kSize;
    ASSERT_TRUE(camera.Apply(renderDevice));
    renderDevice->SetWorldMatrix(&identityMatrix);
    Vector3 centre{10, 0, 0};
    DrawRotatedBillboard(&centre, 5, 5, 0, 0xFFFF0000, nullptr);
    Box square = Find(0xFF0000);
    EXPECT_EQ(square.left, 24);
    EXPECT_EQ(square.right, 39);
    EXPECT_EQ(square.top, 24);
    EXPECT_EQ(square.bottom, 39);
    // Turned by 45 degrees, its corner points straight up.
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    DrawRotatedBillboard(&centre, 5, 5, 3.14159265f / 4, 0xFFFF0000, nullptr);
    Box diamond = Find(0xFF0000);
    EXPECT_NEAR(diamond.top, 32 - 11, 1);
    EXPECT_EQ(Pixel(25, 25), 0u);
    // A standing billboard rises from its point.
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    DrawBillboardQuad(&centre, 5, 5, 0, 0xFF00FF00, nullptr);
    Box standing = Find(0x00FF00);
    EXPECT_EQ(standing.bottom, 31);
    EXPECT_EQ(standing.top, 16);
    EXPECT_FLOAT_EQ(renderDevice->world.t.x, 0);  // the world matrix is given back

    // A beam along the view's horizontal, seen from the side: a band through the middle.
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    Vector3 from{10, 0, -5}, to{10, 0, 5}, up{1, 0, 0};
    DrawCross3D(&from, &to, &up, 0xFF0000FF, 0.5f);
    Box beam = Find(0x0000FF);
    EXPECT_EQ(beam.left, 16);
    EXPECT_EQ(beam.right, 47);
    EXPECT_NEAR(beam.bottom - beam.top + 1, 3, 1);
}

TEST_F(DebugDrawTest, UprightQuadsNeedALocationAndTurnToTheGameCamera) {
    LookDownZ();
    renderDevice->SetRenderState(kRsCullMode, kCullClockwise);
    Vector3 base{0, -5, -10};
    DrawUprightQuadOneColor(&base, 10, 10, 0xFFFF0000, nullptr);
    Vector3 p0{0, 0, 0}, p1{0, 0, -20}, hit;
    EXPECT_FALSE(SegmentHitsUprightQuad(&p0, &p1, &base, 10, 10, &hit));
    EXPECT_EQ(Find(0xFF0000).count, 0);

    drawingHooks.gameCameraEye = [](Vector3* out) {
        *out = {0, 0, 0};
        return true;
    };
    DrawUprightQuadOneColor(&base, 10, 10, 0xFFFF0000, nullptr);
    Box quad = Find(0xFF0000);
    EXPECT_EQ(quad.count, 32 * 32);  // it faces the camera, so culling keeps it
    ASSERT_TRUE(SegmentHitsUprightQuad(&p0, &p1, &base, 10, 10, &hit));
    EXPECT_NEAR(hit.z, -10, 1e-4f);
    DrawUprightQuad(&base, 10, 10, nullptr, nullptr);
    EXPECT_EQ(Find(0xFFFFFF).count, 32 * 32);
}

TEST_F(DebugDrawTest, BlendStatesSendOnlyWhatChanged) {
    RenderDevice* pReal = renderDevice;
    devtest::RecordingDevice recorder(pReal);
    renderDevice = &recorder;
    ApplyBlendState(nullptr, 0, false, nullptr);  // no word, no material: nothing at all
    EXPECT_TRUE(recorder.calls.empty());
    ApplyBlendState(nullptr, kDefaultRenderStateWord | kStateTwoSided, false, nullptr);
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"rs 22=1"});
    recorder.calls.clear();
    ApplyBlendState(nullptr, kDefaultRenderStateWord | kStateTwoSided, false, nullptr);
    EXPECT_TRUE(recorder.calls.empty());
    // forceAlpha over a material without blending: source alpha, one minus source alpha, blending on.
    Material material;
    material.flags = 0x00210000;
    ApplyBlendState(&material, 0, true, nullptr);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"rs 19=5", "rs 20=6", "rs 27=1", "rs 22=2"}));
    renderDevice = pReal;

    // And the device blends by it: half-transparent green over red.
    Begin2D(0, 0);
    ApplyBlendState(nullptr, renderStateWord | kStateTwoSided, false, nullptr);
    ScreenRect all{0, 0, 64, 64};
    FillRectQuad(&all, 0xFFFF0000, nullptr, 0);
    FillRectQuad(&all, 0x8000FF00, nullptr, 0);
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0x7F8000, 2));
}

}  // namespace
