#include "graphics/Font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Exception.h"
#include "foundation/FileStream.h"
#include "foundation/TextMode.h"
#include "graphics/DrawHelpers.h"
#include "support/DrawFixture.h"
#include "support/FontFixtures.h"
#include "support/FuzzSeeds.h"
#include "support/ImageFixtures.h"
#include "support/ScratchDirectory.h"

namespace {

using namespace fontfix;

// A 4 x 4 image of one 2-pixel cell whose first column is ink: a glyph that draws one pixel.
FontImage OnePixelCell(uint32_t ink = kInk) {
    FontImage image(4, 4);
    image.Ruler(1, 1).Separator(2, 1).Ink(1, 1, 1, 1, ink);
    return image;
}

std::string LoadError(Font* font, const char* images, const char* characters) {
    try {
        font->Load(images, characters);
    } catch (const Exception& e) {
        return e.message;
    }
    return "";
}

void ExpectGlyph(const Glyph& g, int page, int left, int top, int width, const char* label) {
    EXPECT_EQ(g.page, page) << label;
    EXPECT_EQ(g.left, left) << label;
    EXPECT_EQ(g.top, top) << label;
    EXPECT_EQ(g.width, width) << label;
}

class FontTest : public drawtest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        utf8TextMode = 0;
        renderDevice->SetRenderState(kRsLighting, 0);
    }
    void TearDown() override {
        utf8TextMode = 0;
        DrawTest::TearDown();
    }

    // Overlay drawing with texels landing one to one on pixels.
    static void OverlayPointSampled() {
        Begin2D(0, 0);
        renderDevice->SetTextureStageState(0, kTssMinFilter, kFilterPoint);
        renderDevice->SetTextureStageState(0, kTssMagFilter, kFilterPoint);
        renderDevice->SetTextureStageState(0, kTssMipFilter, kMipNone);
    }

    static uint32_t Texel(uint32_t texture, int x, int y) {
        Bitmap b;
        if (!renderDevice->LockTexture(texture, &b, false)) return 0xDEADBEEF;
        uint32_t value = 0;
        std::memcpy(&value, b.level[0].pPixels + static_cast<size_t>(y) * b.level[0].pitch + x * 4, 4);
        renderDevice->UnlockTexture(texture);
        return value;
    }

    ScratchDirectory scratch;
};

TEST_F(FontTest, CellsComeFromTheRulerAndSeparatorsWhichArePaintedOut) {
    TwoCells().Write("two.tga");
    Font font;
    font.Load("two.tga", "ab");
    EXPECT_EQ(font.lineHeight, 12);
    ExpectGlyph(font.glyphs['a'], 0, 1, 1, 7, "a");
    ExpectGlyph(font.glyphs['b'], 0, 8, 1, 8, "b");
    ASSERT_EQ(font.pages.size(), 1u);
    EXPECT_FLOAT_EQ(font.pages[0].invWidth, 1.0f / 32);
    EXPECT_FLOAT_EQ(font.pages[0].invHeight, 1.0f / 16);
    ASSERT_NE(font.pages[0].texture, 0u);
    for (int y = 1; y <= 12; ++y) {
        EXPECT_EQ(Texel(font.pages[0].texture, 0, y), kBackground) << y;
        EXPECT_EQ(Texel(font.pages[0].texture, 7, y), kBackground) << y;
        EXPECT_EQ(Texel(font.pages[0].texture, 15, y), kBackground) << y;
    }
    EXPECT_EQ(Texel(font.pages[0].texture, 2, 3), kInk);
    EXPECT_EQ(font.fileLists, std::vector<std::string>{"two.tga"});
    EXPECT_EQ(font.charLists, std::vector<std::string>{"ab"});
    // A font drawn in lower case serves upper case too, and the other way round.
    ExpectGlyph(font.glyphs['A'], 0, 1, 1, 7, "A");
    Font upper;
    upper.Load("two.tga", "AB");
    ExpectGlyph(upper.glyphs['b'], 0, 8, 1, 8, "b from B");
}

TEST_F(FontTest, DrawsEachGlyphAtItsPenPosition) {
    TwoCells().Write("two.tga");
    Font font;
    font.Load("two.tga", "ab");
    font.spacing = 0.5f;
    EXPECT_FLOAT_EQ(font.TextWidth(0.5f, "%s", "ab"), 17);  // 7 + 1 + 8 + 1
    OverlayPointSampled();
    Vector3 at{10, 20, 0};
    font.DrawText(&at, 0.5f, 0xFFFF0000, "a%c", 'b');
    // Ink only: 32 pixels of a and 15 of b, the separators drawn as background.
    EXPECT_EQ(CountPixels(0xFF0000), 32 + 15);
    // a's cell covers x 10..16 with its ink from the second column; overlay y 20..32 holds the 12 rows,
    // texel row 1 on screen row 64 - 32.
    const int top = kSize - 32;
    EXPECT_EQ(CountPixels(0xFF0000, 11, top + 2, 15, top + 10), 32);
    // b starts at pen 10 + 7 + 1.
    EXPECT_EQ(CountPixels(0xFF0000, 19, top + 1, 24, top + 4), 15);
    EXPECT_EQ(Pixel(16, top + 5), 0u);  // a's separator column, painted as background
}

TEST_F(FontTest, CodesDefinedTwiceAndUtf8Lists) {
    TwoCells().Write("two.tga");
    Font bytes;
    bytes.Load("two.tga", "aa");
    ExpectGlyph(bytes.glyphs['a'], 0, 8, 1, 8, "8-bit: the last cell");
    EXPECT_EQ(bytes.FindGlyph(300), nullptr);
    EXPECT_EQ(bytes.GlyphAdvance(300), 0);

    utf8TextMode = 1;
    Font utf;
    utf.Load("two.tga", "\xC3\xA9\xC3\xA9");  // é twice
    ASSERT_EQ(utf.unicodeGlyphs.size(), 1u);
    EXPECT_EQ(utf.unicodeGlyphs[0].code, 0xE9);
    ExpectGlyph(utf.unicodeGlyphs[0].glyph, 0, 1, 1, 7, "UTF-8: the first cell");
    EXPECT_EQ(utf.FindGlyph(0xE9), &utf.unicodeGlyphs[0].glyph);
    EXPECT_EQ(utf.FindGlyph(300), &utf.glyphs[0]);
    EXPECT_FLOAT_EQ(utf.GlyphAdvance(0xE9), 7);
    EXPECT_FLOAT_EQ(utf.TextWidth(1, "\xC3\xA9x\xC3\xA9"), 16);  // x has no glyph and adds nothing
    const uint16_t text[] = {0xE9, 0};
    EXPECT_FLOAT_EQ(utf.TextWidthUnicode(0, text), 7);
}

TEST_F(FontTest, LoadsAppendPagesAndFreeKeepsSpacingAndSize) {
    TwoCells().Write("two.tga");
    FontImage small(16, 8);
    small.Ruler(2, 4).Separator(5, 2);
    small.Write("small.tga");
    Font font;
    font.Load("two.tga", "ab");
    font.Load("small.tga", "c");
    ASSERT_EQ(font.pages.size(), 2u);
    ExpectGlyph(font.glyphs['c'], 1, 1, 2, 5, "c");
    EXPECT_EQ(font.lineHeight, 4);
    font.spacing = 2;
    font.refWidth = 640;
    font.Free();
    EXPECT_TRUE(font.pages.empty());
    EXPECT_EQ(font.glyphs['a'].width, 0);
    EXPECT_EQ(font.lineHeight, 0);
    font.Load("small.tga", "c");
    EXPECT_EQ(font.spacing, 2);
    EXPECT_EQ(font.refWidth, 640);
    ExpectGlyph(font.glyphs['c'], 0, 1, 2, 5, "c again");
}

TEST_F(FontTest, ImagesWithoutCellsAndUnreadableFiles) {
    FontImage blank(8, 8);
    blank.Write("blank.tga");
    FontImage ruledToTheBottom(8, 8);
    ruledToTheBottom.Ruler(3, 5);
    ruledToTheBottom.Write("bottom.tga");
    ScratchDirectory::Write("junk.tga", "not an image at all");
    Font font;
    font.Load("blank.tga", "ab");
    EXPECT_EQ(font.lineHeight, 0);
    EXPECT_EQ(font.pages.size(), 1u);
    EXPECT_EQ(font.glyphs['a'].width, 0);
    font.Load("bottom.tga", "ab");
    EXPECT_EQ(font.lineHeight, 5);
    EXPECT_EQ(font.glyphs['a'].width, 0);
    EXPECT_EQ(LoadError(&font, "blank.tga,none.tga", "x"), "Could not open \"none.tga\".");
    EXPECT_EQ(LoadError(&font, "junk.tga", "x"), "Unknown bitmap file format \"junk.tga\".");
    EXPECT_EQ(font.pages.size(), 3u);  // what came before the failure stays
    // Nothing to draw with: the pen moves, nothing is drawn, nothing breaks.
    Font empty;
    Vector3 at{0, 0, 0};
    empty.DrawText(&at, 0, 0xFFFFFFFF, "abc");
    utf8TextMode = 1;
    empty.DrawText(&at, 0, 0xFFFFFFFF, "abc");
    EXPECT_EQ(CountPixels(0xFFFFFF), 0);
}

TEST_F(FontTest, ScalesToTheScreenFromTheReferenceSize) {
    Font font;
    font.lineHeight = 12;
    EXPECT_FLOAT_EQ(font.ScaleX(1024), 1024);
    EXPECT_FALSE(font.NeedsFiltering(1.5f, 1));
    EXPECT_TRUE(font.NeedsFiltering(1.5f, 1.5f));
    font.refWidth = 128;
    font.refHeight = kSize;
    EXPECT_FLOAT_EQ(font.ScaleX(128), kSize);
    EXPECT_FLOAT_EQ(font.ScaleY(10), 10);
    EXPECT_FLOAT_EQ(font.Height(), 12);
    EXPECT_TRUE(font.NeedsFiltering(1, 1));
    font.refWidth = kSize;
    EXPECT_FALSE(font.NeedsFiltering(1, 1));
}

TEST_F(FontTest, GlyphsOfManyPagesDrawInOneStripPerPage) {
    // Glyphs on two pages, alternating in the text: each still lands at its pen position.
    OnePixelCell(0xFFFFFFFF).Write("white.tga");
    OnePixelCell(0xFF00FF00).Write("green.tga");
    Font font;
    font.Load("white.tga;green.tga", "ab");
    ASSERT_EQ(font.pages.size(), 2u);
    ExpectGlyph(font.glyphs['b'], 1, 1, 1, 2, "b");
    OverlayPointSampled();
    Vector3 at{4, 10, 0};
    font.DrawText(&at, 1, 0xFFFFFFFF, "abab");
    const int row = kSize - 11;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Pixel(4 + 3 * i, row), i % 2 ? 0x00FF00u : 0xFFFFFFu) << i;
    EXPECT_EQ(CountPixels(0xFFFFFF) + CountPixels(0x00FF00), 4);

    // Past twenty pages the batches grow: every glyph of 25 pages is drawn.
    std::string images, characters;
    for (int i = 0; i < 25; ++i) {
        images += i ? ",white.tga" : "white.tga";
        characters += static_cast<char>('a' + i);
    }
    Font many;
    many.Load(images.c_str(), characters.c_str());
    ASSERT_EQ(many.pages.size(), 25u);
    renderDevice->Clear(kClearTarget, 0xFF000000, 1, 0);
    Vector3 start{0, 10, 0};
    many.DrawText(&start, 0, 0xFFFF0000, "%s", characters.c_str());
    EXPECT_EQ(CountPixels(0xFF0000), 25);
    EXPECT_EQ(Pixel(48, row), 0xFF0000u);  // y, the 25th, at pen 24 * 2

    // UTF-16 text outside UTF-8 mode: units above 255 are skipped without moving the pen.
    renderDevice->Clear(kClearTarget, 0xFF000000, 1, 0);
    const uint16_t text[] = {'a', 0x263A, 'b', 0};
    font.DrawTextUnicode(&at, 1, 0xFFFFFFFF, text);
    EXPECT_EQ(Pixel(4, row), 0xFFFFFFu);
    EXPECT_EQ(Pixel(7, row), 0x00FF00u);
}

TEST_F(FontTest, ReloadGivesEachPageItsOwnPaintedImage) {
    OnePixelCell(0xFFFFFFFF).Write("white.tga");
    OnePixelCell(0xFF00FF00).Write("green.tga");
    Font font;
    font.Load("white.tga,green.tga", "ab");
    uint32_t before[2] = {font.pages[0].texture, font.pages[1].texture};
    font.ReloadTextures();
    ASSERT_EQ(font.pages.size(), 2u);
    EXPECT_NE(font.pages[0].texture, before[0]);
    EXPECT_EQ(Texel(font.pages[0].texture, 1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(Texel(font.pages[1].texture, 1, 1), 0xFF00FF00u);
    // The ruler and the separator are background again, as Load left them.
    for (int page = 0; page < 2; ++page) {
        EXPECT_EQ(Texel(font.pages[page].texture, 0, 1), kBackground);
        EXPECT_EQ(Texel(font.pages[page].texture, 2, 1), kBackground);
    }
    // The display-mode change reloads the global fonts.
    cFont = &font;
    ReloadGlobalFonts();
    cFont = nullptr;
    EXPECT_EQ(Texel(font.pages[1].texture, 1, 1), 0xFF00FF00u);
}

TEST_F(FontTest, ScriptTextIsScaledAndCut) {
    OnePixelCell().Write("white.tga");
    Font* font = NewFont("white.tga", "a");
    OverlayPointSampled();
    // Scaled twice in both directions: each glyph pixel becomes 2 x 2 at twice the position.
    DrawTextf(font, Vector3{8, 8, 0}, 2, 2, 0, 0xFFFFFFFF, "%s", "aa");
    EXPECT_EQ(CountPixels(0xFFFFFF), 8);
    EXPECT_EQ(Pixel(8, kSize - 10), 0xFFFFFFu);
    EXPECT_EQ(Pixel(12, kSize - 9), 0xFFFFFFu);
    EXPECT_FLOAT_EQ(renderDevice->world.m[0][0], 1);  // the world matrix is given back
    renderDevice->Clear(kClearTarget, 0xFF000000, 1, 0);
    const uint16_t wide[] = {'a', 'a', 0};
    DrawTextW(font, Vector3{0, 0, 0}, 1, 1, 0, 0xFFFFFFFF, wide);
    EXPECT_EQ(CountPixels(0xFFFFFF), 2);
    // A 600-character text draws its first 511 glyphs. On an overlay 32 units to the pixel across, glyph k
    // covers units 2k to 2k + 2 and lights the pixel whose centre falls in its ink: 511 glyphs end at unit
    // 1022, which lights 32 pixels; 600 would light 37.
    renderDevice->Clear(kClearTarget, 0xFF000000, 1, 0);
    Begin2D(kSize * 32, kSize);
    std::string longText(600, 'a');
    DrawTextf(font, Vector3{0, 0, 0}, 1, 1, 0, 0xFFFFFFFF, "%s", longText.c_str());
    int lit = 0;
    for (int x = 0; x < kSize; ++x) lit += Pixel(x, kSize - 1) != 0;
    EXPECT_EQ(lit, 32);
    delete font;
}

// Font images for the font fuzzer, each after its text-mode byte, checked to give glyphs.
TEST(FontFuzzSeeds, LoadAndAreWritten) {
    FontImage wide(64, 32);
    wide.Ruler(2, 9).Separator(5, 2).Separator(12, 2).Separator(20, 12).Separator(30, 12).Ink(1, 3, 4, 9);
    std::vector<std::string> seeds = {std::string(1, '\0') + TwoCells().File(),
                                      std::string(1, '\1') + OnePixelCell().File(), std::string(1, '\0') + wide.File()};
    const size_t numFonts = seeds.size();
    // Font images go through the image readers: headers that lie are no font.
    for (const fixtures::LyingImage& image : fixtures::LyingImages()) {
        seeds.push_back(std::string(1, '\0') + image.bytes);
        FileStream stream;
        stream.OpenMemory(image.bytes.data(), static_cast<int>(image.bytes.size()));
        Font font;
        EXPECT_THROW(font.LoadFrom(&stream, "seed.tga", "AB"), Exception) << image.name;
    }
    for (size_t i = 0; i < numFonts; ++i) {
        const std::string& seed = seeds[i];
        utf8TextMode = seed[0] & 1;
        FileStream stream;
        stream.OpenMemory(seed.data() + 1, static_cast<int>(seed.size() - 1));
        Font font;
        EXPECT_NO_THROW(font.LoadFrom(&stream, "seed.tga", "AB"));
        EXPECT_GT(font.GlyphAdvance('A'), 0);
    }
    utf8TextMode = 0;
    WriteFuzzSeeds("FontFuzz", seeds);
}

}  // namespace
