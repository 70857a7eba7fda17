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

TEST_F(TextureTest, MadeMipChainsAverageLevelZero) {
    // A 4x2 texture, its left half red and its right half blue, given as one level with the whole chain
    // asked for: its last level (1x1) is their mean, in each way a bitmap's pixels are stored. A 4x2
    // texture drawn at 4 texels per pixel across samples that level with the point mip filter.
    const uint32_t red = 0xFFFF0000, blue = 0xFF0000FF;
    struct Case {
        const char* name;
        PixelFormat format;
    } cases[] = {{"argb32", kPixelFormatArgb32}, {"rgb24", kPixelFormatRgb24}, {"palette8", kPixelFormatPalette8}};
    std::vector<uint32_t> palette(256, 0xFF000000);
    palette[0] = red;
    palette[1] = blue;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t bytes = c.format.bitsPerPixel / 8;
        std::vector<uint8_t> pixels(8 * bytes);
        for (uint32_t i = 0; i < 8; ++i) {
            const bool right = i % 4 >= 2;
            const uint32_t value = c.format.format == kPixelPalette8 ? (right ? 1u : 0u) : (right ? blue : red);
            std::memcpy(pixels.data() + i * bytes, &value, bytes);
        }
        Bitmap b;
        b.format = c.format;
        b.sx = 4;
        b.sy = 2;
        b.numLevels = 1;
        b.level[0] = {pixels.data(), 4 * bytes};
        if (c.format.format == kPixelPalette8) b.pPalette = palette.data();
        uint32_t texture = pDevice->CreateTexture(0, &b, -1, 0);
        ASSERT_NE(texture, 0u);
        pDevice->SetTexture(0, texture);
        pDevice->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
        pDevice->SetTextureStageState(0, kTssMipFilter, kMipPoint);
        TexturedScreen(64, 64);
        EXPECT_TRUE(SameRgb(Pixel(20, 20), 0x800080));

        // A write through a lock remakes the chain: all green, the last level green too.
        Bitmap locked;
        ASSERT_TRUE(pDevice->LockTexture(texture, &locked, true));
        for (uint32_t y = 0; y < locked.sy; ++y)
            for (uint32_t x = 0; x < locked.sx; ++x) {
                const uint32_t green = 0xFF00FF00;
                std::memcpy(locked.level[0].pPixels + y * locked.level[0].pitch + x * 4, &green, 4);
            }
        pDevice->UnlockTexture(texture);
        TexturedScreen(64, 64);
        EXPECT_TRUE(SameRgb(Pixel(20, 20), 0x00FF00));
        pDevice->SetTexture(0, 0);
        pDevice->ReleaseTexture(texture);
    }
}

TEST_F(TextureTest, MadeMipLevelsAverageTheRowsTheyCover) {
    // Rows of four colours, top to bottom: red, green, blue, white. The level below averages rows 0 and 1
    // into yellow-grey, rows 2 and 3 into light blue; the last level is their mean, grey. Drawn at two
    // texels per pixel the point mip filter samples level 1 (pixel rows alternate between its rows), at
    // far more the last level.
    const uint32_t rowColours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    struct Case {
        uint32_t width;
    } cases[] = {{4}, {1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        std::vector<uint32_t> texels;
        for (uint32_t colour : rowColours) texels.insert(texels.end(), c.width, colour);
        Bitmap b;
        b.format = kPixelFormatArgb32;
        b.sx = c.width;
        b.sy = 4;
        b.numLevels = 1;
        b.level[0] = {reinterpret_cast<uint8_t*>(texels.data()), c.width * 4};
        const uint32_t texture = pDevice->CreateTexture(0, &b, -1, 0);
        ASSERT_NE(texture, 0u);
        pDevice->SetTexture(0, texture);
        pDevice->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
        pDevice->SetTextureStageState(0, kTssMipFilter, kMipPoint);
        // Level 1: two texels a pixel each way, the texture 32 times down the screen.
        TexturedScreen(128.0f / static_cast<float>(c.width), 32);
        EXPECT_TRUE(SameRgb(Pixel(20, 20), 0x808000)) << "level 1, its top row";
        EXPECT_TRUE(SameRgb(Pixel(20, 21), 0x8080FF)) << "level 1, its bottom row";
        TexturedScreen(64, 64);
        EXPECT_TRUE(SameRgb(Pixel(20, 20), 0x808080)) << "the last level";
        pDevice->SetTexture(0, 0);
        pDevice->ReleaseTexture(texture);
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

}  // namespace
}  // namespace devtest
