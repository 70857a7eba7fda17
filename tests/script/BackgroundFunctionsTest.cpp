// Screen queries, render states, bitmaps, screenshots, cameras and the background's viewport, through
// scripts on the real device.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/Memory.h"
#include "graphics/BitmapFile.h"
#include "graphics/BitmapOps.h"
#include "graphics/Camera.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Projection.h"
#include "graphics/RenderStates.h"
#include "platform/files/PathResolver.h"
#include "script/BackgroundFunctions.h"
#include "script/ScreenFunctions.h"
#include "support/CapturedLog.h"
#include "support/DeviceScriptFixture.h"
#include "support/ImageFixtures.h"

namespace {

using ScreenFunctionsTest = DeviceScriptTest;
using BitmapFunctionsTest = DeviceScriptTest;

// World and screen heights run in opposite directions here. In the 64 pixel window the world y of
// 20 becomes 64 - 20 = 44, and mapping that point back gives 20 again. The table form and the
// three-number form of MapWorldToScreen have to agree, and the fields are copied to plain globals
// because ExpectGlobals looks values up by global name.
TEST_F(ScreenFunctionsTest, QueriesMappingsAndStates) {
    ASSERT_EQ(Run("w = ScreenWidth() h = ScreenHeight() d = BitDepth() f = GetFPS()\n"
                  "HUDBegin()\n"
                  "a = MapWorldToScreen({x = 10, y = 20, z = 0}) b = MapWorldToScreen(10, 20, 0)\n"
                  "c = MapScreenToWorld(a)\n"
                  "HUDEnd()\n"
                  "ax = a.x ay = a.y bx = b.x by = b.y cx = c.x cy = c.y\n"),
              0)
        << ErrorLog();
    ExpectGlobals({{"w", "64"},
                   {"h", "64"},
                   {"f", "0"},
                   {"ax", "10"},
                   {"ay", "44"},
                   {"bx", "10"},
                   {"by", "44"},
                   {"cx", "10"},
                   {"cy", "20"}});
    // The depth is the device's own, so it is compared with the back buffer's format and not with
    // a fixed number.
    EXPECT_EQ(Global("d"), std::to_string(renderDevice->backBufferFormat.bitsPerPixel));

    // Starting from an empty word, the bits tested below can only come from the scripts. Empty and
    // blank strings are valid and must raise no error.
    renderStateWord = 0;
    ASSERT_EQ(Run("SetRenderState(\"\") SetRenderState(\"  \") SetRenderState(\"zw0 cm1\")\n"
                  "SetBlending(\"sa 1-sa\")\n"),
              0);
    // Comparing the masked word with the mask itself asks for all of the mask's bits, not just
    // one. "cm1" leaves the two-sided bit clear and "cm0" sets it, while the pair "1 0" switches
    // blending off again.
    EXPECT_EQ(renderStateWord & kStateBlend, kStateBlend);
    EXPECT_EQ(renderStateWord & kStateTwoSided, 0u);
    ASSERT_EQ(Run("SetBlending(\"1 0\") SetRenderState(\"cm0\")"), 0);
    EXPECT_EQ(renderStateWord & kStateBlend, 0u);
    EXPECT_EQ(renderStateWord & kStateTwoSided, kStateTwoSided);

    // Channels are clamped to 0..1, scaled by 255 and truncated. For the ambient light 0.5 gives
    // 127.5, stored as 7F, and 2 is held at FF. For the vertex colour 0.25 gives 63.75, stored as
    // 3F, and the alpha of -1 becomes 00.
    ASSERT_EQ(Run("SetAmbientLight(1, 0.5, 2) SetVertexColor(0, 0.25, 1, -1)"), 0);
    EXPECT_EQ(ambientColor, 0xFFFF7FFFu);
    EXPECT_EQ(vertexColor, 0x00003FFFu);

    // Pick truncates the pixel; the camera position is the device's.
    ASSERT_EQ(Run("p = Pick(10.7, 20, 1.5) px = p.x py = p.y pz = p.z\n"
                  "e = GetCamPos() ex = e.x ey = e.y ez = e.z\n"),
              0);
    // The expected point comes from calling the engine directly with the whole pixel 10. A script
    // that kept 10.7 would land elsewhere on the plane. The script's numbers come back as text,
    // hence the conversion and the tolerant float comparison.
    Vector3 pick, eye;
    PickPlanePoint(&pick, 10, 20, 1.5f);
    GetCameraWorldPos(&eye);
    EXPECT_FLOAT_EQ(std::stof(Global("px")), pick.x);
    EXPECT_FLOAT_EQ(std::stof(Global("pz")), pick.z);
    EXPECT_FLOAT_EQ(std::stof(Global("ez")), eye.z);

    // A missing argument or one of the wrong type gives the bare message; a string that is
    // accepted as a type but cannot be read adds the reason in parentheses. The order counts for
    // blending: it was switched off above, and "sa 1-sa 0" has its first two words applied before
    // the third is refused, which the check after the loop relies on.
    const std::pair<const char*, const char*> errors[] = {
        {"SetRenderState(\"zw2\")", "bad argument #1 to \"SetRenderState\" (syntax)"},
        {"SetRenderState(\"zw1 xx1\")", "bad argument #1 to \"SetRenderState\" (syntax)"},
        {"SetRenderState({})", "bad argument #1 to \"SetRenderState\""},
        {"SetBlending(\"sa\")", "bad argument #1 to \"SetBlending\" (syntax)"},
        {"SetBlending(\"qq 0\")", "bad argument #1 to \"SetBlending\" (sfactor)"},
        {"SetBlending(\"sa qq\")", "bad argument #1 to \"SetBlending\" (dfactor)"},
        {"SetBlending(\"sa 1-sa 0\")", "bad argument #1 to \"SetBlending\" (syntax)"},
        {"SetAmbientLight(1, 1)", "bad argument #3 to \"SetAmbientLight\""},
        {"MapWorldToBkg(1, 2)", "bad argument #1 to \"MapWorldToBkg\""},
        {"Pick(1, nil, 2)", "bad argument #2 to \"Pick\""},
    };
    for (const auto& [snippet, error] : errors) ExpectScriptError(snippet, error);
    EXPECT_EQ(renderStateWord & kStateBlend, kStateBlend);  // the pair before the extra word stays applied
}

// The caller owns the loaded bitmap, which has to go back through FreeMemory and not delete. A
// failed load gives an empty pointer, for which the deleter is not run, so callers test the result
// before using it.
std::unique_ptr<Bitmap, void (*)(Bitmap*)> LoadFile(const char* path) {
    return {LoadBitmapFile(path), [](Bitmap* p) { FreeMemory(p); }};
}

// Converts a copy to 32-bit RGB first, so that pixels compare alike whatever format the bitmap is
// kept in, and masks off the top byte, which holds no colour. If the conversion fails the result
// is 0xDEAD, a value that none of the colours expected here has, so the comparison fails instead
// of a null pointer being read.
uint32_t Rgb(const Bitmap& b, uint32_t x, uint32_t y) {
    std::unique_ptr<Bitmap, void (*)(Bitmap*)> rgb(ConvertBitmap(&b, kPixelFormatRgb32, 0, 0),
                                                   [](Bitmap* p) { FreeMemory(p); });
    return rgb ? fixtures::PixelAt(*rgb, x, y) & 0xFFFFFF : 0xDEADu;
}

// Follows one picture from a file through script values, a TGA copy and back. The bytes of a
// 24-bit BMP pixel are in the order blue, green, red, so {0, 0, 255} is the red one.
TEST_F(BitmapFunctionsTest, BitmapsLoadSaveAndShowTheScreen) {
    // 3 x 2, bottom row first in the file: top row red, green, blue; bottom row white, black, grey.
    ScratchDirectory::Write("data/pic.bmp", fixtures::BmpFile(24, 3, 2, 0, {},
                                                              {{255, 255, 255, 0, 0, 0, 128, 128, 128},
                                                               {0, 0, 255, 0, 255, 0, 255, 0, 0}}));
    // The file was written with a forward slash and is opened with a backslash, so the path has to
    // be resolved on the way. The doubled escapes leave "data\\pic.bmp" in the script source,
    // which the interpreter reads as a single backslash.
    ASSERT_EQ(Run("b = LoadBitmap(\"data\\\\pic.bmp\") w = BitmapWidth(b) h = BitmapHeight(b)\n"
                  "SaveBitmap(\"data\\\\copy.tga\", b)\n"
                  "c = LoadBitmap(\"data\\\\copy.tga\")\n"),
              0)
        << ErrorLog();
    ExpectGlobals({{"w", "3"}, {"h", "2"}});
    lua4::GetGlobal(luaState, "b");
    ScriptBitmap* loaded = GetScriptBitmapArg(luaState, -1);
    lua4::GetGlobal(luaState, "c");
    ScriptBitmap* copy = GetScriptBitmapArg(luaState, -1);
    // Drops the two values pushed above. The pointers stay usable because the script's globals b
    // and c still hold the bitmaps, and b is needed again by the snippets further down.
    lua4::SetTop(luaState, -3);
    ASSERT_TRUE(loaded && copy && loaded->pBitmap && copy->pBitmap);
    // The path is kept as the script spelled it, backslash included, not as it was resolved.
    EXPECT_EQ(loaded->path, "data\\pic.bmp");
    EXPECT_EQ(loaded->pBitmap->numLevels, 1u);
    EXPECT_EQ(loaded->pBitmap->format, renderDevice->backBufferFormat);  // kept in the back buffer's format
    const uint32_t expected[2][3] = {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x000000, 0x808080}};
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x) {
            EXPECT_EQ(Rgb(*loaded->pBitmap, x, y), expected[y][x]) << x << "," << y;
            EXPECT_EQ(Rgb(*copy->pBitmap, x, y), expected[y][x]) << x << "," << y;
        }

    // The screen as a bitmap: what was drawn, at full size or scaled.
    ASSERT_EQ(Run("HUDBegin() DrawRectangle({x = 0, y = 32, z = 0}, 32, 32, RGBA(0, 1, 0)) HUDEnd()\n"
                  "s = GetScreenBitmap() small = GetScreenBitmap(32, 16)\n"
                  "sw = BitmapWidth(small) sh = BitmapHeight(small)\n"
                  "SaveBitmap(\"shot.tga\", s)\n"),
              0)
        << ErrorLog();
    ExpectGlobals({{"sw", "32"}, {"sh", "16"}});
    // Reads the saved file from disk, so the check covers what SaveBitmap wrote and not merely the
    // bitmap the script still holds.
    auto shot = LoadFile("shot.tga");
    ASSERT_TRUE(shot);
    // In the HUD y points up, so a rectangle from y = 32 to 64 covers the top half of the screen,
    // here its left 32 columns. Pixel (10, 10) is inside, while (40, 10) to the right and (10, 40)
    // below must still be black.
    EXPECT_EQ(Rgb(*shot, 10, 10), 0x00FF00u);
    EXPECT_EQ(Rgb(*shot, 40, 10), 0u);
    EXPECT_EQ(Rgb(*shot, 10, 40), 0u);

    // The size of GetScreenBitmap is given whole or not at all: a width alone is reported as a
    // missing second argument. A colour in place of a bitmap is refused too, so the kind of value
    // is checked and not just its presence.
    const std::pair<const char*, const char*> errors[] = {
        {"GetScreenBitmap(5)", "bad argument #2 to \"GetScreenBitmap\""},
        {"SaveBitmap(\"x.tga\", RGBA(1, 1, 1))", "bad argument #2 to \"SaveBitmap\""},
        {"SaveBitmap({}, b)", "bad argument #1 to \"SaveBitmap\""},
        {"BitmapWidth()", "bad argument #1 to \"BitmapWidth\""},
        {"SetBkgBitmap(5)", "bad argument #1 to \"SetBkgBitmap\""},
        {"SetBkgOrigin(1)", "bad argument #2 to \"SetBkgOrigin\""},
    };
    for (const auto& [snippet, error] : errors) ExpectScriptError(snippet, error);
    // A path that leaves the game folder writes nothing; a refusal and a failure are one log line each.
    CapturedLog log;
    // Neither a refused path nor a failed write is a script error: Run returns 0 both times and
    // only the log tells.
    ASSERT_EQ(Run("SaveBitmap(\"../escaped.tga\", b)\n"), 0);
    EXPECT_FALSE(std::filesystem::exists("../escaped.tga"));
    EXPECT_EQ(log.written,
              "Not writing \"../escaped.tga\": the path leads out of the game folder; the engine writes only in the "
              "game folder and the data home\n");
    // Emptied so that the next comparison sees the second message alone.
    log.written.clear();
    // No folder "none" in the game folder, and a folder in the file's place in the data home.
    std::filesystem::create_directories(DataHomeFolder() + "/none/x.tga");
    ASSERT_EQ(Run("SaveBitmap(\"none\\\\x.tga\", b)\n"), 0);
    std::filesystem::remove_all(DataHomeFolder() + "/none");
    EXPECT_EQ(log.written, "SaveBitmap could not write \"none\\x.tga\"\n");
}

// The background shares ownership of the bitmap it shows. Each step forces a garbage collection
// and then counts the live bitmaps against the number at the start, which shows both a bitmap
// freed too early and one kept too long.
TEST_F(BitmapFunctionsTest, TheShownBitmapIsHeldUntilReplacedOrCleared) {
    ScratchDirectory::Write("pic.bmp", fixtures::BmpFile(24, 1, 1, 0, {}, {{1, 2, 3}}));
    int before = ScriptBitmapCount();
    ASSERT_EQ(Run("SetBkgBitmap(LoadBitmap(\"pic.bmp\")) SetBkgOrigin(3.9, -4)\n"), 0) << ErrorLog();
    CollectScriptGarbage();
    ASSERT_NE(fullscreenBitmap, nullptr);
    EXPECT_EQ(fullscreenBitmap->sx, 1u);  // still alive although the script holds no value of it
    EXPECT_EQ(ScriptBitmapCount(), before + 1);
    // The origin is truncated to whole pixels, 3.9 to 3.
    EXPECT_EQ(fullscreenBitmapX, 3);
    EXPECT_EQ(fullscreenBitmapY, -4);

    // Another bitmap replaces it and the first one may go.
    ASSERT_EQ(Run("SetBkgBitmap(LoadBitmap(\"pic.bmp\"))\n"), 0);
    CollectScriptGarbage();
    // Had the first bitmap stayed held, the count would be before + 2. A new bitmap also starts at
    // the origin 0, 0, not at the 3, -4 of the one it replaces.
    EXPECT_EQ(ScriptBitmapCount(), before + 1);
    EXPECT_EQ(fullscreenBitmapX, 0);
    // The origin is moved off zero first; otherwise the zeros checked below would not show that
    // clearing the bitmap resets it.
    ASSERT_EQ(Run("SetBkgOrigin(1, 1) SetBkgBitmap(nil)\n"), 0);
    CollectScriptGarbage();
    EXPECT_EQ(fullscreenBitmap, nullptr);
    EXPECT_EQ(ScriptBitmapCount(), before);
    EXPECT_EQ(fullscreenBitmapX, 0);
    EXPECT_EQ(fullscreenBitmapY, 0);

    // Closing the state lets the shell draw nothing more.
    ASSERT_EQ(Run("SetBkgBitmap(LoadBitmap(\"pic.bmp\"))\n"), 0);
    CloseScripting();
    // The pointer has to be cleared along with the state, or the shell would be left with a bitmap
    // whose script value is gone.
    EXPECT_EQ(fullscreenBitmap, nullptr);
    EXPECT_EQ(ScriptBitmapCount(), before);
}

// Covers the defaults of the camera and viewport functions: sizes come from the file unless the
// script gives its own, and far edges left out are the near edges plus the screen's size.
TEST_F(BitmapFunctionsTest, CamerasAndTheBackgroundViewport) {
    ScratchDirectory::Write("cam/one.cam", "sx 320\nsy 240\ncamera\npos 1 2 3\naim 0 0 0\nfov 45\nend\n");
    ASSERT_EQ(Run("c = LoadCamera(\"cam\\\\one.cam\") d = LoadCamera(\"cam\\\\one.cam\", 640.7, 480)\n"
                  "SetViewport(c, 10, 20) SetViewport(d, 1, 2, 3, 4) SetCamera(c)\n"
                  "BkgSetViewport(100, 50)\n"
                  "t = {} v = BkgGetViewport(t) same = v == t and 1\n"
                  "x0 = t.x0 y0 = t.y0 x1 = t.x1 y1 = t.y1\n"
                  "BkgSetClearColor(RGBA(1, 0, 0))\n"),
              0)
        << ErrorLog();
    // With only the near edges given, the far ones are 100 + 64 = 164 and 50 + 64 = 114.
    // BkgGetViewport fills the table it is handed and returns that same table, which "same" shows.
    ExpectGlobals({{"same", "1"}, {"x0", "100"}, {"y0", "50"}, {"x1", "164"}, {"y1", "114"}});
    // Edges at the ends of the int range: the far edges stay there, never wrap around.
    ASSERT_EQ(Run("BkgSetViewport(1/0, -1/0) t = {} BkgGetViewport(t) x1 = t.x1 y1 = t.y1\n"), 0) << ErrorLog();
    // Infinity is held at the largest int, and adding 64 leaves it there. Minus infinity becomes
    // -2147483648, whose far edge is 64 higher, -2147483584.
    ExpectGlobals({{"x1", "2147483647"}, {"y1", "-2147483584"}});
    EXPECT_EQ(background.ClearColor(), 0xFFFF0000u);
    lua4::GetGlobal(luaState, "c");
    Camera* c = GetCameraArg(luaState, -1);
    lua4::GetGlobal(luaState, "d");
    Camera* d = GetCameraArg(luaState, -1);
    lua4::SetTop(luaState, -3);
    ASSERT_TRUE(c && d);
    // Camera c has the size from its file. For d the script's 640.7 and 480 take precedence, the
    // width truncated to 640.
    EXPECT_EQ(c->sx, 320);
    EXPECT_EQ(d->sx, 640);
    EXPECT_EQ(d->sy, 480);
    EXPECT_EQ(c->viewLeft, 10);
    EXPECT_EQ(c->viewRight, 10 + kSize);
    EXPECT_EQ(c->viewBottom, 20 + kSize);
    // The last two arguments of SetViewport are edges, not a width and height: with 1, 2, 3, 4 the
    // right edge is 3 and not 1 + 3.
    EXPECT_EQ(d->viewRight, 3);
    EXPECT_EQ(d->viewBottom, 4);

    // Writing the size straight into the background lets the two queries be checked without
    // loading a description.
    background.cs.sx = 800;
    background.cs.sy = 600;
    ASSERT_EQ(Run("bw = BkgBitmapWidth() bh = BkgBitmapHeight() BkgDraw1() BkgDraw2() BkgFree()\n"), 0);
    ExpectGlobals({{"bw", "800"}, {"bh", "600"}});

    const std::pair<const char*, const char*> errors[] = {
        {"LoadCamera(\"cam\\\\one.cam\", 1)", "bad argument #3 to \"LoadCamera\""},
        {"LoadCamera({})", "bad argument #1 to \"LoadCamera\""},
        {"SetViewport(c, 1)", "bad argument #3 to \"SetViewport\""},
        {"SetCamera(RGBA(1, 1, 1))", "bad argument #1 to \"SetCamera\""},
        {"BkgGetViewport(1)", "bad argument #1 to \"BkgGetViewport\""},
        {"BkgSetViewport(1, \"y\")", "bad argument #2 to \"BkgSetViewport\""},
        {"BkgSetClearColor(0)", "bad argument #1 to \"BkgSetClearColor\""},
    };
    for (const auto& [snippet, error] : errors) ExpectScriptError(snippet, error);
}

// BkgLoad loads a description once (the same path again only invalidates the grid); animation frames come
// back as bitmap values and draw into the background.
TEST_F(BitmapFunctionsTest, TheBackgroundLoadsAndTakesAnimationFrames) {
    ScratchDirectory::Write("data/pic.bmp", fixtures::BmpFile(24, 3, 2, 0, {},
                                                              {{255, 255, 255, 0, 0, 0, 128, 128, 128},
                                                               {0, 0, 255, 0, 255, 0, 255, 0, 0}}));
    ScratchDirectory::Write("data/room.bkg", "bitmap data\\pic.bmp\n");
    ASSERT_EQ(Run("BkgLoad(\"data\\\\room.bkg\") w = BkgBitmapWidth() h = BkgBitmapHeight()\n"), 0) << ErrorLog();
    ExpectGlobals({{"w", "3"}, {"h", "2"}});
    EXPECT_STREQ(background.path, "data\\room.bkg");
    // The file now names a bitmap that does not exist. Reading it again could not give the width
    // 3, so that width proves the second BkgLoad kept what was there.
    ScratchDirectory::Write("data/room.bkg", "bitmap data\\missing.bmp\n");
    ASSERT_EQ(Run("BkgLoad(\"data\\\\room.bkg\") w = BkgBitmapWidth()\n"), 0) << ErrorLog();
    EXPECT_EQ(Global("w"), "3");  // the loaded path is not read again

    ASSERT_EQ(Run("f = BkgLoadAnimFrame(\"data\\\\pic.bmp\", 0, 0) BkgDrawAnimFrame(f, 0, 0) t = tag(f)\n"), 0)
        << ErrorLog();
    // An animation frame carries the same tag as any other script bitmap. The global f stays set
    // for the last snippet below, which needs a valid frame to get as far as its second argument.
    EXPECT_EQ(Global("t"), std::to_string(bitmapTag));
    const std::pair<const char*, const char*> errors[] = {
        {"BkgLoad({})", "bad argument #1 to \"BkgLoad\""},
        {"BkgLoadAnimFrame(\"data\\\\pic.bmp\", 0)", "bad argument #3 to \"BkgLoadAnimFrame\""},
        {"BkgDrawAnimFrame(5, 0, 0)", "bad argument #1 to \"BkgDrawAnimFrame\""},
        {"BkgDrawAnimFrame(f, \"x\", 0)", "bad argument #2 to \"BkgDrawAnimFrame\""},
    };
    for (const auto& [snippet, error] : errors) ExpectScriptError(snippet, error);
}

}  // namespace
