// The drawing script functions on the real device: scripts draw, the test reads the pixels back.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/CapturedLog.h"
#include "support/DeviceScriptFixture.h"
#include "support/FontFixtures.h"
#include "support/ImageFixtures.h"

namespace {

using DrawFunctionsTest = DeviceScriptTest;
// Runs small scripts through the fixture's Run and judges them by what they leave behind: pixels
// read back from the window, script globals compared as text, log lines, or the error message a
// bad call raises. Globals set by one Run stay for the next in the same test, so later snippets
// and the error tables reuse sprites and fonts made earlier. Overlay y runs upwards while pixel
// rows run downwards, so an overlay height y meets row kSize - y. Textures are read only when the
// queue is loaded, which is why the sprite scripts call ReloadAllTextures before they expect sizes
// or texels.
constexpr int kSize = devtest::kWindowSize;

// The shapes lie apart and have a colour each, so one pass can draw them all and a count over the
// whole window still belongs to a single shape.
TEST_F(DrawFunctionsTest, ColouredPrimitivesLandWhereOverlayCoordinatesPutThem) {
    ASSERT_EQ(Run("HUDBegin()\n"
                  "DrawRectangle({x = 8, y = 8, z = 0}, 16, 8, RGBA(1, 0, 0))\n"
                  "c = {} c[0] = RGBA(0, 1, 0) c[1] = RGBA(0, 1, 0) c[2] = RGBA(0, 1, 0)\n"
                  "DrawTriangle({x = 40, y = 40, z = 0}, {x = 60, y = 40, z = 0}, {x = 40, y = 60, z = 0}, c)\n"
                  "DrawLine({x = 0, y = 30.5, z = 0}, {x = 64, y = 30.5, z = 0}, RGBA({x = 0, y = 0, z = 1}))\n"
                  "DrawBillboard({x = 48, y = 12, z = 0}, 8, 4, 0, RGBA(1, 1, 0))\n"
                  "HUDEnd()\n"),
              0)
        << ErrorLog();
    // y up: the rectangle's rows 8..16 are screen rows 48..56.
    EXPECT_EQ(Pixel(16, 52), 0xFF0000u);
    // Two counts work together: 128 red pixels in the whole window and 128 inside the expected box
    // mean that none fell outside it. The box's right and bottom ends are exclusive, 8 to 24 being
    // 16 columns.
    EXPECT_EQ(CountPixels(0xFF0000), 16 * 8);
    EXPECT_EQ(CountPixels(0xFF0000, 8, 48, 24, 56), 16 * 8);
    // Row 20 is overlay y 43 to 44, so the pixel's centre is 4.5 right of and 3.5 above the corner
    // at 40, 40. The sum of 8 is below the leg length of 20, hence inside. For the next pixel the
    // offsets are 18.5 and 17.5, and 36 is outside.
    EXPECT_EQ(Pixel(44, 20), 0x00FF00u);
    EXPECT_EQ(Pixel(58, 6), 0u);  // beyond the hypotenuse
    // Overlay y 30.5 is the middle of pixel row 33. The band of three rows and the minimum of 60
    // out of 64 columns leave room for how the device rasterises a line and its ends.
    EXPECT_GE(CountPixels(0x0000FF, 0, 32, kSize, 35), 60);
    // The billboard is centred on its point: overlay x 44..52, y 10..14, screen rows 50..54.
    EXPECT_EQ(CountPixels(0xFFFF00), 8 * 4);
    EXPECT_EQ(CountPixels(0xFFFF00, 44, 50, 52, 54), 8 * 4);
}

// The sprite s stretched over the overlay's rectangle 0, 0 .. 32, 16, frame 0; the HUD pass left open.
constexpr const char* kDrawPairSprite =
    "HUDBegin()\n"
    "SetRenderState(\"tf0\")\n"
    "SprSetCurrentFrame(s, 0)\n"
    "uv = {} uv[0] = 0 uv[1] = 0 uv[2] = 0 uv[3] = 1 uv[4] = 1 uv[5] = 1 uv[6] = 1 uv[7] = 0\n"
    "DrawRectangle({x = 0, y = 0, z = 0}, 32, 16, RGBA(1, 1, 1), uv)\n"
    "SprSetCurrentFrame()\n";

// Sizes come from the loaded texture, not from the rectangle it is drawn into: the 2 x 1 image is
// stretched over 32 x 16 pixels and still reports width 2 and height 1.
TEST_F(DrawFunctionsTest, SpritesDrawTheirFramesAndRefuseFramesTheyLack) {
    // A 2 x 1 texture, left half yellow, right half cyan.
    ScratchDirectory::Write("data/tex/pair.bmp", fixtures::BmpFile(24, 2, 1, 0, {}, {{0, 255, 255, 255, 255, 0}}));
    ASSERT_EQ(Run("s = CreateSprite(\"data\\\\tex\\\\pair\")\n"
                  "ReloadAllTextures()\n"
                  "n = SprNumFrames(s) w = SprWidth(s) h = SprHeight(s, 0)\n" +
                  std::string(kDrawPairSprite) +
                  "DrawRectangle({x = 0, y = 32, z = 0}, 8, 8, RGBA(1, 0, 1))\n"
                  "HUDEnd()\n"),
              0)
        << ErrorLog();
    ExpectGlobals({{"n", "1"}, {"w", "2"}, {"h", "1"}});
    // The rectangle fills columns 0 to 32 of rows 48 to 64, so each texel covers 16 columns.
    // Columns 8 and 24 are sampled because they lie near the texels' middles, away from the seam
    // at 16.
    EXPECT_EQ(Pixel(8, 56), 0xFFFF00u);
    EXPECT_EQ(Pixel(24, 56), 0x00FFFFu);
    // The shared snippet ends with SprSetCurrentFrame without arguments, which drops the current
    // frame; otherwise this rectangle could still take the sprite's texture.
    EXPECT_EQ(Pixel(4, 28), 0xFF00FFu);  // drawn without the texture

    // The sprite has one frame, so 0 is its only valid index. A sprite made without a name has no
    // frames at all, so even the frame left out is out of range and is reported as argument 2,
    // though the script passed only one.
    const std::pair<const char*, const char*> errors[] = {
        {"SprWidth(s, 1)", "bad argument #2 to \"SprWidth\" (frame out of range)"},
        {"SprHeight(s, -1)", "bad argument #2 to \"SprHeight\" (frame out of range)"},
        {"SprSetCurrentFrame(s, 1)", "bad argument #2 to \"SprSetCurrentFrame\" (frame out of range)"},
        {"SprWidth(CreateSprite())", "bad argument #2 to \"SprWidth\" (frame out of range)"},
        {"SprSetCurrentFrame(s)", "bad argument #2 to \"SprSetCurrentFrame\""},
        {"SprNumFrames(RGBA(1, 1, 1))", "bad argument #1 to \"SprNumFrames\""},
        {"CreateSprite({})", "bad argument #1 to \"CreateSprite\""},
    };
    for (const auto& [snippet, error] : errors) ExpectScriptError(snippet, error);
}

// A sprite's frames are read with everything else queued, at the next load of the queue (ReloadAllTextures):
// until then it draws untextured. A texture looked for once and missing is not looked for again, even when its
// file has come since.
TEST_F(DrawFunctionsTest, ASpritesFramesWaitForTheNextLoadOfTheQueue) {
    // BMP rows hold blue, green, red: 0, 255, 255 is the yellow texel and 255, 255, 0 the cyan
    // one.
    ScratchDirectory::Write("data/tex/pair.bmp", fixtures::BmpFile(24, 2, 1, 0, {}, {{0, 255, 255, 255, 255, 0}}));
    ScratchDirectory::Write("data/tex/other.bmp", fixtures::BmpFile(24, 1, 1, 0, {}, {{255, 0, 0}}));
    TextureEntry* other = textureCache.Get(0, "data\\tex\\other");
    TextureEntry* late = textureCache.Get(0, "data\\tex\\late");
    // Settles both entries before the sprites exist: one ends with a texture, the other as a miss.
    // The file for the miss must be written only after this, or it would simply load.
    LoadPendingTextures();
    ASSERT_EQ(late->texture, 0u);
    ASSERT_NE(other->texture, 0u);
    // Kept to compare after the reload: an unchanged texture name shows that the entry was left
    // alone.
    const uint32_t otherTexture = other->texture;
    ScratchDirectory::Write("data/tex/late.bmp", fixtures::BmpFile(24, 1, 1, 0, {}, {{0, 0, 255}}));
    ASSERT_EQ(Run("s = CreateSprite(\"data\\\\tex\\\\pair\")\n"
                  "t = CreateSprite(\"data\\\\tex\\\\late\")\n"
                  "before = SprWidth(s)\n" +
                  std::string(kDrawPairSprite) + "HUDEnd()\n"),
              0)
        << ErrorLog();
    // The frame exists but has no size yet, so the width is 0 and no error is raised, unlike a
    // frame index that is out of range.
    ExpectGlobals({{"before", "0"}});
    EXPECT_EQ(Pixel(8, 56), 0xFFFFFFu) << "drawn untextured";
    // Draws over the same rectangle with the same sprite, so the change from white to the texels'
    // colours comes from the load alone.
    ASSERT_EQ(Run("ReloadAllTextures() after = SprWidth(s) lateWidth = SprWidth(t)\n" + std::string(kDrawPairSprite) +
                  "HUDEnd()\n"),
              0)
        << ErrorLog();
    ExpectGlobals({{"after", "2"}, {"lateWidth", "0"}});
    EXPECT_EQ(Pixel(8, 56), 0xFFFF00u);
    EXPECT_EQ(Pixel(24, 56), 0x00FFFFu);
    EXPECT_EQ(late->texture, 0u) << "a missing texture is not looked for again";
    EXPECT_EQ(other->texture, otherTexture) << "a loaded texture is not read again";
    // Gives back the two entries this test took from the shared cache with Get.
    textureCache.Release(other);
    textureCache.Release(late);
}

// Frames that do not load and a frame list cut short each tell the log, naming what was lost.
TEST_F(DrawFunctionsTest, SpriteFramesThatDoNotLoadAreLogged) {
    ScratchDirectory::Write("data/tex/pair.bmp", fixtures::BmpFile(24, 2, 1, 0, {}, {{0, 255, 255, 255, 255, 0}}));
    ScratchDirectory::Write("data/tex/lying.tga", fixtures::LyingImages().front().bytes);
    // Must be in place before the script runs, since the messages are written while it loads its
    // textures.
    CapturedLog log;
    // A comma and a semicolon both part frames here, which gives three. The second list is 14 +
    // 300 = 314 characters long, beyond the 259 named in the message.
    ASSERT_EQ(Run("s = CreateSprite(\"data\\\\tex\\\\pair,data\\\\tex\\\\gone;data\\\\tex\\\\lying\")\n"
                  "long = CreateSprite(\"data\\\\tex\\\\pair,\" .. strrep(\"x\", 300))\n"
                  "ReloadAllTextures()\n"
                  "n = SprNumFrames(s) w = SprWidth(s, 0) gone = SprWidth(s, 1)\n"),
              0)
        << ErrorLog();
    // Frames that failed to load keep their place in the list: the count stays 3, and the missing
    // one answers width 0.
    ExpectGlobals({{"n", "3"}, {"w", "2"}, {"gone", "0"}});
    for (const char* line :
         {"Texture \"data\\tex\\gone\" not loaded: no readable", "Texture \"data\\tex\\lying\" not loaded: no readable",
          "Frame list cut at 259 characters, after \"data\\tex\\pair,xxxx"})
        EXPECT_NE(log.written.find(line), std::string::npos) << line << "\n" << log.written;
    // The good frame must not be reported along with its failed neighbours.
    EXPECT_EQ(log.written.find("\"data\\tex\\pair\" not loaded"), std::string::npos) << log.written;
}

// A font given to CreateFont again gains the new pages beside its own: the characters it had still draw.
// A scaled text leaves its scaling as the world transform; the plain layout sets the identity again.
TEST_F(DrawFunctionsTest, AFontGivenAgainKeepsItsPagesAndScaledTextKeepsItsScaling) {
    fontfix::TwoCells().Write("two.tga");
    // The same image serves both pages, so "c" uses the cell in the second page that "a" uses in
    // the first. The HUD pass stays open for the cases further down.
    ASSERT_EQ(Run("f = CreateFont(\"two.tga\", \"ab\")\n"
                  "same = CreateFont(\"two.tga\", \"cd\", f) == f and 1\n"
                  "wa = GetTextWidth(f, 0, \"a\") wc = GetTextWidth(f, 0, \"c\")\n"
                  "HUDBegin() SetRenderState(\"tf0\")\n"
                  "DrawText(f, {x = 10, y = 20, z = 0}, RGBA(1, 0, 0), \"a\", \"c\")\n"),
              0)
        << ErrorLog();
    ExpectGlobals({{"same", "1"}});
    EXPECT_EQ(Global("wa"), Global("wc"));
    // Without this, equal widths would also pass if neither character were found.
    EXPECT_NE(Global("wa"), "0");
    // "a" (its ink 1 to 4 pixels into its cell) from x 10 on, "c" after it from x 17 on.
    EXPECT_GT(CountPixels(0xFF0000, 10, 0, 16, kSize), 0);
    EXPECT_GT(CountPixels(0xFF0000, 17, 0, 23, kSize), 0);

    // sx and sy are the scales expected in the world transform after the call. The order matters:
    // the plain layout comes last, so it meets a scaled transform and has to reset it.
    struct Case {
        const char* call;
        float sx, sy;
    } cases[] = {
        {"DrawText(f, {x = 10, y = 20, z = 0}, 2, 3, RGBA(0, 1, 0), \"a\")", 2, 3},
        {"DrawText(f, {x = 10, y = 20, z = 0}, 1.5, 0.5, 1, RGBA(0, 1, 0), \"a\")", 1.5f, 0.5f},
        {"DrawText(f, {x = 10, y = 20, z = 0}, RGBA(0, 1, 0), \"a\")", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        ASSERT_EQ(Run(c.call), 0) << ErrorLog();
        EXPECT_FLOAT_EQ(renderDevice->world.m[0][0], c.sx);
        EXPECT_FLOAT_EQ(renderDevice->world.m[1][1], c.sy);
        EXPECT_FLOAT_EQ(renderDevice->world.m[2][2], 1);
    }
    ASSERT_EQ(Run("HUDEnd()"), 0) << ErrorLog();
}

// Tells the layouts apart by colour: red for the plain one, green for the one with numbers before
// the colour.
TEST_F(DrawFunctionsTest, TextDrawsInEachLayout) {
    fontfix::TwoCells().Write("two.tga");
    ASSERT_EQ(Run("f = CreateFont(\"two.tga\", \"ab\", nil, 0.5)\n"
                  "w = GetTextWidth(f, 0.5, \"a\", \"b\") none = GetTextWidth(f, 0) o = GetFontOffset(f)\n"
                  "HUDBegin() SetRenderState(\"tf0\")\n"
                  "DrawText(f, {x = 10, y = 20, z = 0}, RGBA(1, 0, 0), \"a\", \"b\")\n"
                  "DrawText(f, {x = 10, y = 40, z = 0}, 1, 1, 0, RGBA(0, 1, 0), \"a\")\n"
                  "DrawText(nil, nil, RGBA(0, 1, 0), \"\")\n"  // nothing to draw: no checks
                  "HUDEnd()\n"
                  "same = CreateFont({\"two.tga\"}, {\"ab\", \"cd\"}, f) == f and 1\n"),
              0)
        << ErrorLog();
    ExpectGlobals({{"w", "17"}, {"none", "0"}, {"o", "0.5"}, {"same", "1"}});
    // "a" has 32 inked pixels and "b" has 15. The green count of 32 is one "a" at scale 1, so the
    // call with nil and an empty text added nothing.
    EXPECT_EQ(CountPixels(0xFF0000), 32 + 15);
    EXPECT_EQ(CountPixels(0x00FF00), 32);

    // The argument number shows which layout was picked: a number in third place selects the
    // scaled one, so the fourth must be a number too, and after three numbers the colour is the
    // sixth. GetTextWidth refuses "1", a string that reads as a number.
    const std::pair<const char*, const char*> errors[] = {
        {"DrawText(f, {x = 0, y = 0, z = 0}, 5, \"a\", RGBA(1, 1, 1), \"x\")", "bad argument #4 to \"DrawText\""},
        {"DrawText(1, {x = 0, y = 0, z = 0}, RGBA(1, 1, 1), \"x\")", "bad argument #1 to \"DrawText\""},
        {"DrawText(f, 1, RGBA(1, 1, 1), \"x\")", "bad argument #2 to \"DrawText\""},
        {"DrawText(f, {x = 0, y = 0, z = 0}, 1, 1, 0, 5, \"x\")", "bad argument #6 to \"DrawText\""},
        {"GetTextWidth(f, \"1\", \"x\")", "bad argument #2 to \"GetTextWidth\""},
        {"FontFilterPrefer(f, 1)", "bad argument #3 to \"FontFilterPrefer\""},
        {"CreateFont(1, \"ab\")", "bad argument #1 to \"CreateFont\""},
    };
    for (const auto& [snippet, error] : errors) ExpectScriptError(snippet, error);
}

TEST_F(DrawFunctionsTest, ColoursArePackedAndInterned) {
    // Components are clamped to 0..1 and cut, not rounded, to a byte: 0.5 * 255 = 127.5 becomes
    // 127, read back as 127 / 255 = 0.498039. Likewise 0.25 gives 63 / 255 = 0.247059. Two colours
    // with equal components compare equal in the script.
    const std::pair<const char*, const char*> cases[] = {
        {"t = RGBAToTab(RGBA(1, 0.5, 0)) r = format(\"%g %g %g %g\", t.r, t.g, t.b, t.a)", "1 0.498039 0 1"},
        {"t = RGBAToTab(RGBA(2, -1, 0.25, 0.5)) r = format(\"%g %g %g %g\", t.r, t.g, t.b, t.a)",
         "1 0 0.247059 0.498039"},
        {"t = RGBAToTab(RGBA({x = 1, y = 1, z = 1}, 2)) r = t.a", "1"},
        {"t = RGBAToTab(RGBA({x = 1, y = 1, z = 1}, -1)) r = t.a", "0"},
        {"r = RGBA(0.2, 0.4, 0.6) == RGBA(0.2, 0.4, 0.6) and 1", "1"},
        {"r = RGBA(0.2, 0.4, 0.6) == RGBA(0.2, 0.4, 0.7) and 1", "nil"},
        {"r = FontFilterPrefer(CreateFont(\"two.tga\", \"ab\"), 1, 1)", "nil"},
    };
    // The last case creates a font from this image, so it has to exist before the loop.
    fontfix::TwoCells().Write("two.tga");
    for (const auto& [snippet, expected] : cases) {
        ASSERT_EQ(Run(snippet), 0) << snippet << ErrorLog();
        EXPECT_EQ(Global("r"), expected) << snippet;
    }
    // Two numbers fit neither form of RGBA, so the first argument is blamed. The triangle's
    // colours are indexed from 0: a table filled from 1 to 3 lacks the first one and is refused.
    const std::pair<const char*, const char*> errors[] = {
        {"RGBA(1, 2)", "bad argument #1 to \"RGBA\""},
        {"RGBA({x = 1, y = 1, z = 1}, \"a\")", "bad argument #2 to \"RGBA\""},
        {"RGBAToTab({})", "bad argument #1 to \"RGBAToTab\""},
        {"c = {} c[1] = RGBA(1, 1, 1) c[2] = c[1] c[3] = c[1]\n"
         "DrawTriangle({x = 0, y = 0, z = 0}, {x = 1, y = 0, z = 0}, {x = 0, y = 1, z = 0}, c)",
         "bad argument #4 to \"DrawTriangle\""},
        {"DrawLine({x = 0, y = 0, z = 0}, 1, 2, 3, RGBA(1, 1, 1))", "bad argument #2 to \"DrawLine\""},
        {"DrawMarker({x = 0, y = 0, z = 0}, RGBA(1, 1, 1))", "bad argument #3 to \"DrawMarker\""},
        {"DrawRectangle({x = 0, y = 0, z = 0}, 1, 1, RGBA(1, 1, 1), 5)", "bad argument #5 to \"DrawRectangle\""},
        {"HUDBegin(\"w\")", "bad argument #1 to \"HUDBegin\""},
    };
    for (const auto& [snippet, error] : errors) ExpectScriptError(snippet, error);
}

}  // namespace
