#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/DeviceFixture.h"

namespace devtest {
namespace {

class TextureTest : public DeviceTest {
protected:
    struct TexVertex {
        float x, y, z, rhw;
        uint32_t color;
        float u, v;
    };

    void SetUp() override {
        DeviceTest::SetUp();
        texBuffer = pDevice->CreateVertexBuffer(kFvfXyzRhw | kFvfDiffuse | kFvfTex1, 64, sizeof(TexVertex));
        ASSERT_NE(texBuffer, 0u);
    }

    // The whole screen, texture coordinates from (0, 0) to (uMax, vMax), white diffuse.
    void TexturedScreen(float uMax, float vMax) {
        int32_t first = 0;
        auto* v = static_cast<TexVertex*>(pDevice->LockVertexBuffer(texBuffer, &first, 4));
        ASSERT_NE(v, nullptr);
        const float s = kWindowSize;
        v[0] = {0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0};
        v[1] = {s, 0, 0.5f, 1, 0xFFFFFFFF, uMax, 0};
        v[2] = {s, s, 0.5f, 1, 0xFFFFFFFF, uMax, vMax};
        v[3] = {0, s, 0.5f, 1, 0xFFFFFFFF, 0, vMax};
        pDevice->UnlockVertexBuffer(texBuffer);
        pDevice->DrawPrimitive(kPrimTriangleFan, texBuffer, static_cast<uint32_t>(first), 4);
    }

    // A square ARGB texture from its texels, one level.
    uint32_t MakeTexture(uint32_t size, const std::vector<uint32_t>& texels) {
        Bitmap b;
        b.format = kPixelFormatArgb32;
        b.sx = b.sy = size;
        b.numLevels = 1;
        b.level[0] = {reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(texels.data())), size * 4};
        return pDevice->CreateTexture(0, &b, 1, 0);
    }

    uint32_t texBuffer = 0;
};

TEST_F(TextureTest, AddressModesWrapOrClamp) {
    // Left column red, right column green.
    uint32_t texture = MakeTexture(2, {0xFFFF0000, 0xFF00FF00, 0xFFFF0000, 0xFF00FF00});
    ASSERT_NE(texture, 0u);
    pDevice->SetTexture(0, texture);
    pDevice->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    struct Case {
        uint32_t address;
        uint32_t at40;  // u = 2.5 at x = 40: wrapped 0.5 (green half starts), clamped: the last texel
        uint32_t at56;
    } cases[] = {{kAddressWrap, 0xFF0000, 0x00FF00}, {kAddressClamp, 0x00FF00, 0x00FF00}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        pDevice->SetTextureStageState(0, kTssAddress, c.address);
        TexturedScreen(4, 1);  // u runs 0..4 across 64 pixels: 16 pixels per repeat
        EXPECT_TRUE(SameRgb(Pixel(2, 8), 0xFF0000, 0));
        EXPECT_TRUE(SameRgb(Pixel(12, 8), 0x00FF00, 0));
        EXPECT_TRUE(SameRgb(Pixel(18, 8), c.address == kAddressWrap ? 0xFF0000 : 0x00FF00, 0));
        EXPECT_TRUE(SameRgb(Pixel(56, 8), c.at56, 0));
    }
}

TEST_F(TextureTest, MipLevelsAreSampledWhenMinified) {
    // Level 0 (4x4) red, level 1 (2x2) green, level 2 (1x1) blue: a 4x4 texture over 1x1 pixel per 4
    // texels uses level 2 with the point mip filter.
    std::vector<uint32_t> pixels(16 + 4 + 1);
    std::fill(pixels.begin(), pixels.begin() + 16, 0xFFFF0000);
    std::fill(pixels.begin() + 16, pixels.begin() + 20, 0xFF00FF00);
    pixels[20] = 0xFF0000FF;
    Bitmap b;
    b.format = kPixelFormatArgb32;
    b.sx = b.sy = 4;
    b.numLevels = 3;
    auto* base = reinterpret_cast<uint8_t*>(pixels.data());
    b.level[0] = {base, 16};
    b.level[1] = {base + 64, 8};
    b.level[2] = {base + 80, 4};
    uint32_t texture = pDevice->CreateTexture(0, &b, -1, 0);
    ASSERT_NE(texture, 0u);
    pDevice->SetTexture(0, texture);
    pDevice->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    struct Case {
        uint32_t mip;
        uint32_t expected;
    } cases[] = {{kMipNone, 0xFF0000}, {kMipPoint, 0x0000FF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mip);
        pDevice->SetTextureStageState(0, kTssMipFilter, c.mip);
        TexturedScreen(64, 64);  // the texture 16 times per pixel
        EXPECT_TRUE(SameRgb(Pixel(20, 20), c.expected, 0));
    }
}

TEST_F(TextureTest, LockedTextureWritesShowInLaterDrawing) {
    uint32_t texture = MakeTexture(2, {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000});
    ASSERT_NE(texture, 0u);
    Bitmap b;
    ASSERT_TRUE(pDevice->LockTexture(texture, &b, true));
    EXPECT_EQ(b.sx, 2u);
    ASSERT_EQ(b.format.bitsPerPixel, 32u);
    uint32_t texel;
    std::memcpy(&texel, b.level[0].pPixels, 4);
    EXPECT_EQ(texel & 0xFFFFFF, 0xFF0000u);  // what was uploaded reads back
    const uint32_t blue = 0xFF0000FF;
    std::memcpy(b.level[0].pPixels + b.level[0].pitch + 4, &blue, 4);  // bottom right
    EXPECT_FALSE(pDevice->LockTexture(texture, &b, false));            // already lent
    pDevice->UnlockTexture(texture);
    pDevice->SetTexture(0, texture);
    pDevice->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    TexturedScreen(1, 1);
    EXPECT_TRUE(SameRgb(Pixel(8, 8), 0xFF0000, 0));
    EXPECT_TRUE(SameRgb(Pixel(56, 56), 0x0000FF, 0));
}

TEST_F(TextureTest, BlockCompressedTexturesAreUploadedAsGiven) {
    // One 4x4 block of the 8-byte kind: colour 0 pure red (5-6-5), colour 1 pure blue, every index 0.
    // A second block, every index 1. Side by side: an 8x4 texture.
    const uint8_t blocks[16] = {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0, 0x00, 0xF8, 0x1F, 0x00, 0x55, 0x55, 0x55, 0x55};
    Bitmap b;
    b.format.format = kPixelBlock8;
    b.sx = 8;
    b.sy = 4;
    b.numLevels = 1;
    b.level[0] = {const_cast<uint8_t*>(blocks), sizeof blocks};
    uint32_t texture = pDevice->CreateTexture(0, &b, 1, 0);
    if (texture == 0) GTEST_SKIP() << "no block-compressed textures on this GL";
    pDevice->SetTexture(0, texture);
    pDevice->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    TexturedScreen(1, 1);
    EXPECT_TRUE(SameRgb(Pixel(8, 30), 0xFF0000, 4));
    EXPECT_TRUE(SameRgb(Pixel(56, 30), 0x0000FF, 4));
    // A level shorter than its blocks is refused rather than read past its end.
    b.level[0].pitch = 8;
    EXPECT_EQ(pDevice->CreateTexture(0, &b, 1, 0), 0u);
}

TEST_F(TextureTest, MalformedBitmapsAreRefused) {
    std::vector<uint32_t> pixels(16, 0xFFFFFFFF);
    Bitmap good;
    good.format = kPixelFormatArgb32;
    good.sx = good.sy = 4;
    good.numLevels = 1;
    good.level[0] = {reinterpret_cast<uint8_t*>(pixels.data()), 16};
    ASSERT_NE(pDevice->CreateTexture(0, &good, 1, 0), 0u);
    struct Case {
        const char* what;
        void (*spoil)(Bitmap*);
    } cases[] = {
        {"no pixels", [](Bitmap* b) { b->level[0].pPixels = nullptr; }},
        {"pitch shorter than a row", [](Bitmap* b) { b->level[0].pitch = 12; }},
        {"zero width", [](Bitmap* b) { b->sx = 0; }},
        {"no levels", [](Bitmap* b) { b->numLevels = 0; }},
        {"too many levels", [](Bitmap* b) { b->numLevels = 13; }},
        {"palette without its table", [](Bitmap* b) { b->format = kPixelFormatPalette8; }},
        {"unknown layout", [](Bitmap* b) { b->format.format = 7; }},
        {"second level missing", [](Bitmap* b) { b->numLevels = 2; }},
    };
    for (const Case& c : cases) {
        Bitmap b = good;
        c.spoil(&b);
        EXPECT_EQ(pDevice->CreateTexture(0, &b, -1, 0), 0u) << c.what;
    }
    EXPECT_EQ(pDevice->CreateTexture(0, nullptr, -1, 0), 0u);
}

// The engine's camera builds its own projection transform from the device's projection matrix and
// loads it with the view; drawing through it gives the same pixels and depths as the device's own.
TEST_F(DeviceTest, EngineBuiltProjectionAgreesWithTheDevice) {
    PerspectiveCamera();
    const Vector3 slanted[3] = {{-40, -40, -20}, {40, -40, -200}, {0, 40, -60}};
    auto drawAndSample = [&](uint32_t samples[3][2]) {
        pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0);
        WorldTriangle(slanted, 0xFFFFFFFF);
        const int points[3][2] = {{32, 32}, {20, 30}, {25, 35}};
        for (int i = 0; i < 3; ++i) {
            samples[i][0] = Pixel(points[i][0], points[i][1]);
            samples[i][1] = Depth(points[i][0], points[i][1]);
        }
    };
    uint32_t own[3][2], engine[3][2];
    drawAndSample(own);

    const Matrix4x3& p = pDevice->projection;
    Matrix4 m;
    for (int i = 0; i < 3; ++i) {
        m.m[i][0] = p.m[0][i];
        m.m[i][1] = p.m[1][i];
        m.m[i][2] = -p.m[2][i];
    }
    m.m[3][0] = p.t.x;
    m.m[3][1] = p.t.y;
    m.m[3][2] = -p.t.z;
    m.m[3][3] = 1;
    const float q = -1 / m.m[2][2], k = pDevice->nearValue;
    Matrix4 n;
    n.m[0][0] = q;
    n.m[1][1] = q;
    n.m[2][2] = q / (1 + k);
    n.m[2][3] = q;
    n.m[3][2] = q * k / (1 + k);
    Matrix4 projection;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int l = 0; l < 4; ++l) projection.m[i][j] += m.m[i][l] * n.m[l][j];

    DeviceTransforms* pTransforms = nullptr;
    ASSERT_TRUE(pDevice->GetInterface(kInterfaceTransforms, reinterpret_cast<void**>(&pTransforms)));
    pDevice->LoadTransform(kTransformView, &pDevice->view);
    ASSERT_TRUE(pTransforms->SetTransform(kTransformProjection, &projection));
    drawAndSample(engine);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(engine[i][0], own[i][0]);
        EXPECT_NE(own[i][0], 0u);
        EXPECT_NEAR(static_cast<double>(engine[i][1]), static_cast<double>(own[i][1]), 4294967295.0 * 1e-6);
    }
}

}  // namespace
}  // namespace devtest
