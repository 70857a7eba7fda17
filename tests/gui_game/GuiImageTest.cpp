// GUI pictures: the definition chosen for the screen size and its scale and filtering, the fade, the crop
// of SetScaleX, the alpha a picture starts with, and localised file names; drawn on the device and read back.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "foundation/Parcon.h"
#include "graphics/TextureCache.h"
#include "gui_kit/GuiImage.h"
#include "support/GuiFixture.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00;

class GuiImageTest : public GuiTest {
protected:
    // A picture read from the element lists of text (the part after "img").
    std::unique_ptr<GuiImage> Picture(const std::string& text) {
        ScratchDirectory::Write("picture.txt", "(img " + text + ")");
        Parcon parcon;
        parcon.Parse("picture.txt", true);
        ParconCursor top(parcon.root);
        EXPECT_TRUE(top.Next() && top.IsList());
        auto picture = std::make_unique<GuiImage>();
        picture->ParseList(ParconCursor(top.GetList()));
        return picture;
    }
};

TEST_F(GuiImageTest, TheDefinitionForTheScreenSizeGivesScaleAndFiltering) {
    WriteTexture("data/gui/small.tga", 8, 8, [](int, int) { return kRed; });
    WriteTexture("data/gui/big.tga", 16, 16, [](int, int) { return kGreen; });
    auto picture = Picture(
        "(size 100 50) (pos 10 60) (alpha 255)"
        "(def (fileName data\\gui\\big) (screenSize 1024 768))"
        "(def (fileName data\\gui\\small) (screenSize 800 600))");
    struct Case {
        int width, height;
        int defWidth;
        float scaleX, scaleY;
        bool filter;
    } cases[] = {
        {1280, 1024, 1024, 1.25f, 1024.0f / 768.0f, true},
        {800, 600, 800, 1.0f, 1.0f, false},
        {640, 480, 800, 0.8f, 0.8f, true},
        {1024, 768, 1024, 1.0f, 1.0f, false},
        {1600, 1200, 1024, 1600.0f / 1024, 1200.0f / 768, true},  // larger than any: the largest
    };
    for (const Case& c : cases) {
        picture->SelectDef(c.width, c.height, nullptr);
        ASSERT_NE(picture->CurrentDef(), nullptr);
        EXPECT_EQ(picture->CurrentDef()->screenWidth, c.defWidth) << c.width;
        EXPECT_FLOAT_EQ(picture->scale.x, c.scaleX) << c.width;
        EXPECT_FLOAT_EQ(picture->scale.y, c.scaleY) << c.width;
        EXPECT_EQ(picture->filter, c.filter) << c.width;
        EXPECT_FLOAT_EQ(picture->screenSize.x, 100 * c.scaleX) << c.width;
        EXPECT_FLOAT_EQ(picture->screenPos.y, 60 * c.scaleY) << c.width;
        ASSERT_NE(picture->Texture(), nullptr);
        EXPECT_EQ(picture->Texture()->width, c.defWidth == 1024 ? 16 : 8) << "the definition's own texture";
    }
    // Sizes whose sum leaves 32 bits still sort above the others.
    auto huge = Picture(
        "(def (fileName data\\gui\\small) (screenSize 800 600))"
        "(def (fileName data\\gui\\big) (screenSize 2147483647 848))");
    huge->SelectDef(1024, 768, nullptr);
    ASSERT_NE(huge->CurrentDef(), nullptr);
    EXPECT_EQ(huge->CurrentDef()->screenWidth, 2147483647);
    huge->SelectDef(640, 480, nullptr);
    EXPECT_EQ(huge->CurrentDef()->screenWidth, 800);
    // A definition without a screen size is drawn for the real one: no zero divisor.
    auto bare = Picture("(size 10 12) (def (fileName data\\gui\\small))");
    bare->SelectDef(1280, 1024, nullptr);
    EXPECT_FLOAT_EQ(bare->scale.x, 1);
    EXPECT_FLOAT_EQ(bare->screenSize.y, 12);
    EXPECT_FALSE(bare->filter);
    // noFilter keeps a scaled picture sharp.
    auto sharp = Picture("(noFilter 1) (def (fileName data\\gui\\small) (screenSize 800 600))");
    sharp->SelectDef(1280, 1024, nullptr);
    EXPECT_FALSE(sharp->filter);
}

TEST_F(GuiImageTest, AFadeReachesItsTargetExactlyInTwentyOrTwentyOneUpdates) {
    GuiImage picture;
    picture.SetAlpha(255, 1.0f);
    EXPECT_EQ(picture.alpha, 0);
    int updates = 0;
    int previous = 0;
    while (picture.alpha != 255 && updates < 100) {
        picture.Update();
        ++updates;
        EXPECT_LE(picture.alpha - previous, 13) << "about 12.75 a step";
        EXPECT_GE(picture.alpha, previous) << "never back, never past the target";
        previous = picture.alpha;
    }
    EXPECT_TRUE(updates == 20 || updates == 21) << updates;
    picture.Update();
    EXPECT_EQ(picture.alpha, 255);

    picture.SetAlpha(40, 0.04f);
    EXPECT_EQ(picture.alpha, 40) << "below one step: at once";
    picture.SetAlpha(240, 0.5f);
    for (int i = 0; i < 30; ++i) picture.Update();
    EXPECT_EQ(picture.alpha, 240);
}

TEST_F(GuiImageTest, APictureWithoutAlphaIsNotDrawnAndSetScaleXShowsTheHalfNextToX1) {
    // Left half red, right half green.
    WriteTexture("data/gui/halves.tga", 40, 8, [](int x, int) { return x < 20 ? kRed : kGreen; });
    const std::string def = "(def (fileName data\\gui\\halves) (screenSize 64 64))";
    Load(
        "(screenSize 64 64) (size 64 64)"
        "(img (name hidden) (size 40 8) (pos 0 8)" +
        def +
        ")"
        "(img (name shown) (size 40 8) (pos 0 30) (alpha 255)" +
        def + ")");
    Draw();
    // The shown picture covers rows 22..29 (8 pixels above y 30 from the window's top), 40 columns.
    EXPECT_EQ(CountPixels(0xFF0000), 20 * 8);
    EXPECT_EQ(CountPixels(0x00FF00), 20 * 8);
    EXPECT_EQ(CountPixels(0xFF0000, 0, 0, kSize, 10), 0) << "no alpha key: never drawn";

    window->Images().SetScaleX("shown", 0.5f);
    Draw();
    EXPECT_EQ(CountPixels(0x00FF00), 20 * 8) << "half the width, showing the half next to x1";
    EXPECT_EQ(CountPixels(0xFF0000), 0);
    EXPECT_EQ(CountPixels(0x00FF00, 0, 22, 20, 30), 20 * 8) << "drawn from the picture's own left edge";
}

// Point-sampled pictures show their own texels wherever they are drawn no smaller than the texture, and the
// texture's next mip level only where they are drawn at half its size or less: a picture's draw leaves the
// mip choice to the ones after it.
TEST_F(GuiImageTest, PointSampledPicturesShowTheirTexelsUnlessDrawnSmallEnoughForTheNextLevel) {
    // Texels alternating red and green: the level below is their mix.
    WriteTexture("data/gui/checks.tga", 16, 16, [](int x, int y) { return (x + y) % 2 ? kGreen : kRed; });
    const std::string def = "(alpha 255) (def (fileName data\\gui\\checks) (screenSize 64 64))";
    // Drawn by name: each larger picture before the small one.
    Load(
        "(screenSize 64 64) (size 64 64)"
        "(img (name a_same) (size 16 16) (pos 0 16) " +
        def +
        ")"
        "(img (name b_double) (size 32 32) (pos 20 32) " +
        def +
        ")"
        "(img (name c_half) (size 8 8) (pos 0 40) " +
        def + ")");
    Draw();
    struct Area {
        const char* name;
        int x0, y0, x1, y1;
        bool texels;  // the texture's own colours, else its next level's mix
    } areas[] = {
        {"the same size", 0, 0, 16, 16, true},
        {"twice the size", 20, 0, 52, 32, true},
        {"half the size", 0, 32, 8, 40, false},
    };
    for (const Area& a : areas) {
        SCOPED_TRACE(a.name);
        const int pixels = (a.x1 - a.x0) * (a.y1 - a.y0);
        const int red = CountPixels(0xFF0000, a.x0, a.y0, a.x1, a.y1);
        const int green = CountPixels(0x00FF00, a.x0, a.y0, a.x1, a.y1);
        if (a.texels) {
            EXPECT_EQ(red, pixels / 2);
            EXPECT_EQ(green, pixels / 2);
            continue;
        }
        EXPECT_EQ(red + green, 0);
        const uint32_t mix = Pixel(a.x0 + 3, a.y0 + 3);
        EXPECT_NEAR(static_cast<int>(mix >> 16), 0x80, 2);
        EXPECT_NEAR(static_cast<int>((mix >> 8) & 0xFF), 0x80, 2);
        EXPECT_EQ(CountPixels(mix, a.x0, a.y0, a.x1, a.y1), pixels);
    }
}

TEST_F(GuiImageTest, LocalFileNamesComeFromTheLanguageFolder) {
    SetLanguageCode("xx");
    ScratchDirectory::Write("data/local/xx/strings_errors.txt", "");
    ScratchDirectory::Write("data/local/xx/strings.txt", "");
    localTable.Init();
    WriteTexture("data/local/xx/flag.tga", 4, 4, [](int, int) { return kRed; });
    WriteTexture("flag.tga", 2, 2, [](int, int) { return kGreen; });

    auto first = Picture("(def (fileName LOCAL flag) (screenSize 64 64))");
    auto second = Picture("(def (fileName flag local) (screenSize 64 64))");
    auto alone = Picture("(def (fileName local) (screenSize 64 64))");
    first->SelectDef(kSize, kSize, nullptr);
    second->SelectDef(kSize, kSize, nullptr);
    ASSERT_NE(first->Texture(), nullptr);
    ASSERT_NE(second->Texture(), nullptr);
    EXPECT_EQ(first->Texture()->width, 4) << "the language folder's file";
    EXPECT_EQ(second->Texture()->width, 2) << "the name as it stands; the second word is ignored";
    EXPECT_EQ(alone->Defs().front()->fileName, "local") << "nothing follows: the word is the name";
    SetLanguageCode(nullptr);
}

}  // namespace
