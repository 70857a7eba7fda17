/*
 * Tests a camera from its description text through to drawn pixels. Text goes in through LoadText,
 * which turns a fatal load error into a string, so good and bad input are compared in the same
 * way. The device tests build a camera with Perspective and call Apply before they map, pick or
 * draw, because the mapping functions take neither camera nor device and work from the state Apply
 * leaves. The global backgroundBottomMargin affects both loading and Apply, so tests set it first.
 * The closing test compares the projection the engine builds with the device's own, by colour and
 * depth.
 */
#include "graphics/Camera.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "foundation/Exception.h"
#include "foundation/FileStream.h"
#include "graphics/DebugDraw.h"
#include "graphics/RenderStates.h"
#include "support/DecimalCommaLocale.h"
#include "support/DrawFixture.h"
#include "support/FuzzSeeds.h"
#include "support/ScratchDirectory.h"

namespace {

// Loads the text as the camera file "cam\\room.cam"; answers the fatal message ("" when none).
std::string LoadText(Camera* pCamera, const std::string& text, RenderDevice* pDevice = nullptr) {
    // The stream is opened on the caller's bytes with an explicit length, so no file on disk is
    // needed and the name passed to LoadFrom serves only as the camera's name and in messages.
    FileStream stream;
    stream.OpenMemory(text.data(), static_cast<int>(text.size()));
    try {
        pCamera->LoadFrom(&stream, "cam\\room.cam", pDevice);
    } catch (const Exception& e) {
        // Converting to std::string copies the message before the exception object goes away.
        return e.message;
    }
    return "";
}

// Compares each component by itself, not the distance between the points. A tolerance of 0 demands
// equal values, though 0 and -0 still count as equal.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance, const char* label = "") {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << label;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << label;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << label;
}

// A full description that loads without error. Origin and scale are chosen so that each leaves a
// visible trace in the results, and the word after the fov value shows that extra text there is
// tolerated. The fuzz seeds use it again.
const char kRoom[] =
    "// a room\n"
    "background \"pics\\room\" -h\n"
    "bitmap room.bmp\n"
    "sx 640\n"
    "sy 480\n"
    "origin 0 0 10\n"
    "scale 2\n"
    "camera\n"
    "  pos 0 10 20\n"
    "  aim 0 0 0\n"
    "  fov 60 whatever\n"
    "  aspect 0.75\n"
    "  p0 0 0 0\n"
    "  p1 0 0 1\n"
    "  p2 1 0 0\n"
    "  dist -7\n"
    "end\n";

TEST(CameraFile, ReadsTheCameraAndDerivesDistancesFromTheReferencePlane) {
    Camera camera;
    ASSERT_EQ(LoadText(&camera, kRoom), "");
    EXPECT_EQ(camera.fileName, "cam\\room.cam");
    EXPECT_EQ(camera.sx, 640);
    EXPECT_EQ(camera.sy, 480);
    EXPECT_FLOAT_EQ(camera.fov, 60);
    EXPECT_FLOAT_EQ(camera.aspect, 0.75f);
    // The aim only sets the direction, at the length of aim - pos, before origin and scale.
    ExpectNear(camera.dir, {0, -10, -20}, 0);
    // The origin is subtracted first and the scale applied after: (0, 10, 20) - (0, 0, 10) = (0,
    // 10, 10), times 2 gives (0, 20, 20). The other order would give z = 30.
    ExpectNear(camera.pos, {0, 20, 20}, 0);
    // The plane y = 0 lies 10 below the eye: far 10, near 10 - 7, both scaled by 2.
    EXPECT_FLOAT_EQ(camera.zNear, 6);
    // The negative dist moves only the near distance: (10 - 7) * 2 = 6, while far is 10 * 2 = 20.
    EXPECT_FLOAT_EQ(camera.zFar, 20);
    // Without a device the viewport is empty; the reference size stays as the file gave it.
    EXPECT_EQ(camera.viewRight, 0);
    EXPECT_EQ(camera.parallel, 0);
}

TEST(CameraFile, ArgumentsAndErrorsAsTheDescriptionFilesHaveThem) {
    // Each text is loaded alone, and the full message is compared, so the wording, the quoted
    // token and the line number are all fixed by the table.
    struct Case {
        const char* text;
        const char* error;  // "" when it loads
    };
    // Whole numbers and decimals follow different rules here: "sx 12ab" loads on its leading
    // digits, but "fov 60x" is refused. Zero is accepted as "0" and refused as "-0". Extra words
    // fail after sx, camera and end, yet pass after a fov inside a closed block.
    const Case cases[] = {
        {"sx abc\n", "Background::Load() : expected number, found \"abc\"\nfile \"cam\\room.cam\", line 1"},
        {"\n\nsx -0\n", "Background::Load() : expected number, found \"-0\"\nfile \"cam\\room.cam\", line 3"},
        {"sx 12ab\n", ""},
        {"sx 0\n", ""},
        {"sx 1 2\n", "Background::Load() : unknown parameter \"2\"\nfile \"cam\\room.cam\", line 1"},
        {"scale 1 // comment\n", ""},
        {"zoom 2\n", "Background::Load() : unknown keyword \"zoom\"\nfile \"cam\\room.cam\", line 1"},
        {"Camera\n", "Background::Load() : unknown keyword \"Camera\"\nfile \"cam\\room.cam\", line 1"},
        {"camera now\n", "Background::Load() : unknown parameter \"now\"\nfile \"cam\\room.cam\", line 1"},
        {"camera\npos 1 2\nend\n",
         "Background::Load() : missing parameter for \"pos\" keyword\nfile "
         "\"cam\\room.cam\", line 2"},
        {"camera\nfov 60x\nend\n",
         "Background::Load() : expected number, found \"60x\"\nfile \"cam\\room.cam\", line 2"},
        {"camera\nfov 60 1 2 3\nend\n", ""},
        {"camera\nsx 3\nend\n", "Background::Load() : unknown keyword \"sx\"\nfile \"cam\\room.cam\", line 2"},
        {"camera\nend 1\n", "Background::Load() : unknown parameter \"1\"\nfile \"cam\\room.cam\", line 2"},
        {"camera\nfov 50\n", ""},
        // A block the file leaves open ends as if "end" followed the last line's arguments.
        {"camera\nfov 50 x\n", "Background::Load() : unknown parameter \"x\"\nfile \"cam\\room.cam\", line 2"},
        {"origin 1 2\n",
         "Background::Load() : missing parameter for \"origin\" keyword\nfile \"cam\\room.cam\", line 1"},
        {"gradient a b c d\nbackground\nbitmap \"x y\"\n", ""},
    };
    // A new camera for each case keeps fields set before one error from leaking into the next
    // case.
    for (const Case& c : cases) {
        Camera camera;
        EXPECT_EQ(LoadText(&camera, c.text), c.error) << c.text;
        // The name is expected after failures too, so it must be stored no later than the first
        // error can be raised.
        EXPECT_EQ(camera.fileName, "cam\\room.cam") << c.text;
    }
    // The table shows only that such text loads. This load also checks the values: "12ab" gives
    // 12, and a block without "end" still keeps its fov.
    Camera camera;
    ASSERT_EQ(LoadText(&camera, "sx 12ab\nsy 0\ncamera\nfov 50\n"), "");
    EXPECT_EQ(camera.sx, 12);
    EXPECT_FLOAT_EQ(camera.fov, 50);
}

TEST(CameraFile, NumbersAreReadTheSameInAnyLocale) {
    // A locale with a decimal comma must not change how "0.75" reads.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because a later setlocale call may overwrite the string the earlier one
    // returned.
    std::string saved = previous ? previous : "C";
    if (!UseDecimalCommaLocale()) GTEST_SKIP() << "no locale with a decimal comma can be had here";
    Camera camera;
    std::string error = LoadText(&camera, "scale 0.5\ncamera\naspect 0.75\nend\n");
    float value = 0;
    bool parsed = ParseFloat("2.5", &value);
    bool commaRead = ParseFloat("2,5", &value);
    // The locale goes back before the first check. Results are gathered in variables until then,
    // so no failed assertion can leave the test early with the comma locale still set for later
    // tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(error, "");
    EXPECT_FLOAT_EQ(camera.aspect, 0.75f);
    EXPECT_TRUE(parsed);
    // "2,5" is refused even while the comma is the locale's own decimal sign, so the parser
    // follows the file format and not the locale.
    EXPECT_FALSE(commaRead);
}

TEST(CameraFile, ParseFloatTakesOnlyWholeNumbers) {
    // Covers a sign, an exponent and a missing leading digit; the whole token must be used up for
    // the parse to succeed.
    const std::pair<const char*, float> good[] = {{"1", 1}, {"-2.5", -2.5f}, {"1e2", 100}, {".5", 0.5f}};
    for (const auto& [token, expected] : good) {
        float value = -1;
        EXPECT_TRUE(ParseFloat(token, &value)) << token;
        EXPECT_FLOAT_EQ(value, expected) << token;
    }
    for (const char* token : {"", "x", "1x", "1.5.2", "- 1"}) {
        // Starting from -1 makes the 0 checked below prove that a failed parse writes the output
        // instead of leaving it alone.
        float value = -1;
        EXPECT_FALSE(ParseFloat(token, &value)) << token;
        EXPECT_EQ(value, 0) << token;
    }
}

TEST(CameraFile, PointsThatSpanNoPlaneKeepTheDistances) {
    // The default reference points all coincide: no normal, so no distances to derive.
    Camera camera;
    // The aim equals the position, so the direction comes out as zero. Loading accepts that; it is
    // Apply that refuses such a camera.
    ASSERT_EQ(LoadText(&camera, "scale 0\ncamera\npos 1 2 3\naim 1 2 3\nend\n"), "");
    EXPECT_FLOAT_EQ(camera.zNear, 3);
    EXPECT_FLOAT_EQ(camera.zFar, 1250);
    EXPECT_TRUE(std::isfinite(camera.zNear) && std::isfinite(camera.zFar));
    ExpectNear(camera.pos, {1, 2, 3}, 0);  // scale 0 counts as 1
    ExpectNear(camera.dir, {0, 0, 0}, 0);
}

TEST(CameraFile, AMissingFileIsFatalAndFieldsSetBeforeAnErrorStay) {
    ScratchDirectory scratch;
    Camera camera;
    try {
        camera.Load("cam\\none.cam", nullptr);
        // Reached only if Load returns normally. ADD_FAILURE records the failure, and without it a
        // missing exception would pass unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.message, "Could not open \"cam\\none.cam\".");
    }
    // Written with a forward slash and loaded with a backslash, so the load also depends on both
    // spellings reaching the same file.
    ScratchDirectory::Write("cam/one.cam", "sx 320\ncamera\npos 1 2 3\nfov 45\nbad\n");
    try {
        camera.Load("cam\\one.cam", nullptr);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.message, "Background::Load() : unknown keyword \"bad\"\nfile \"cam\\one.cam\", line 5");
    }
    EXPECT_EQ(camera.sx, 320);
    EXPECT_FLOAT_EQ(camera.fov, 45);
    EXPECT_EQ(camera.fileName, "cam\\one.cam");
}

TEST(CameraRecord, CopiesOwnTheirNameAndInitRestoresTheDefaults) {
    Camera camera;
    ASSERT_EQ(LoadText(&camera, "sx 5\n"), "");
    // The copy is made before Free and Init, so a name shared between the two cameras would show
    // up as a lost or changed name in the copy.
    Camera copy = camera;
    camera.Free();
    camera.Init();
    EXPECT_EQ(copy.fileName, "cam\\room.cam");
    EXPECT_EQ(copy.sx, 5);
    EXPECT_EQ(camera.fileName, "");
    EXPECT_EQ(camera.sx, 0);
    EXPECT_FLOAT_EQ(camera.fov, 90);
    EXPECT_FLOAT_EQ(camera.zFar, 1250);
    ExpectNear(camera.dir, {0, 0, -1}, 0);
    EXPECT_FLOAT_EQ(camera.worldMatrix.m[1][1], 1);
}

// ---- Apply, projections and picks on the real device -----------------------------------------------

class CameraDeviceTest : public drawtest::DrawTest {
protected:
    // A perspective camera over the whole 64 x 64 screen.
    static Camera Perspective(Vector3 pos, Vector3 dir, float fov = 90) {
        // The view rectangle stays at its default, which lets Apply fill it from sx and sy. The
        // direction need not have unit length. Several tests rely on the near distance of 3 when
        // they place points on the near plane.
        Camera c;
        c.pos = pos;
        c.dir = dir;
        c.fov = fov;
        c.zNear = 3;
        c.zFar = 1000;
        c.sx = c.sy = kSize;
        return c;
    }
};

TEST_F(CameraDeviceTest, LoadFillsTheReferenceScreenFromTheDevice) {
    // Must be set before the load, which takes the margin off the device height: 64 - 14 = 50. The
    // file gives sx as 0 and leaves sy out, and both are then filled from the device.
    backgroundBottomMargin = 14;
    Camera camera;
    ASSERT_EQ(LoadText(&camera, "sx 0\ncamera\nend\n", renderDevice), "");
    EXPECT_EQ(camera.sx, kSize);
    EXPECT_EQ(camera.sy, kSize - 14);
    EXPECT_EQ(camera.viewLeft, 0);
    EXPECT_EQ(camera.viewTop, 0);
    EXPECT_EQ(camera.viewRight, kSize);
    EXPECT_EQ(camera.viewBottom, kSize - 14);
}

TEST_F(CameraDeviceTest, EmptyViewRectanglesDefaultPerAxis) {
    Camera camera = Perspective({0, 0, 0}, {0, 0, -1});
    camera.sx = 640;
    camera.sy = 480;
    ASSERT_TRUE(camera.Apply(renderDevice));
    EXPECT_EQ(camera.viewRight, 640);
    EXPECT_EQ(camera.viewBottom, 480);
    // The first Apply stored 640 x 480 in the camera itself, so the x range has to be emptied
    // again to be filled a second time. The y range 10 to 20 is not empty and must survive.
    camera.viewLeft = camera.viewRight = 0;
    camera.viewTop = 10;
    camera.viewBottom = 20;
    ASSERT_TRUE(camera.Apply(renderDevice));
    EXPECT_EQ(camera.viewRight, 640);
    EXPECT_EQ(camera.viewBottom, 20);
}

TEST_F(CameraDeviceTest, WorldAndScreenPointsMapBothWays) {
    // Eye at the origin looking down -z with 90 degrees: a point at distance d and x offset o lies at
    // screen x 32 + 32 * o / d.
    Camera camera = Perspective({0, 0, 0}, {0, 0, -5});
    // The direction has length 5 here, which must not affect the mapping.
    ASSERT_TRUE(camera.Apply(renderDevice));
    // A perspective Apply leaves the device's world matrix alone, so the test sets it to identity
    // to make world points and the expected formula agree.
    renderDevice->SetWorldMatrix(&identityMatrix);
    struct Case {
        Vector3 world;
    };
    const Vector3 points[] = {{0, 0, -10}, {5, 0, -10}, {-10, 5, -20}, {3, -3, -6}, {1, 2, -500}};
    for (const Vector3& p : points) {
        Vector3 s, back;
        WorldToScreen(&p, &s);
        float d = -p.z;
        // For (-10, 5, -20) the distance is 20, giving x = 32 - 16 = 16 and y = 32 - 8 = 24.
        // Screen y grows downwards, hence the minus sign in the next check.
        EXPECT_NEAR(s.x, 32 + 32 * p.x / d, 1e-3f);
        EXPECT_NEAR(s.y, 32 - 32 * p.y / d, 1e-3f);
        EXPECT_GT(s.z, 0);
        EXPECT_LT(s.z, 1);
        ScreenToWorld(&s, &back);
        // The tolerance grows with distance because perspective depth is packed close to 1 far
        // from the eye, so a small rounding error in s.z becomes a larger step in the world.
        ExpectNear(back, p, 2e-3f * d);
    }
    // Depth grows with distance: the near plane (3 in front of the eye) at 0, the far plane at 1.
    Vector3 nearPoint{0, 0, -3}, farPoint{0, 0, -1000}, s;
    // WorldToScreen also returns the output pointer, which lets the depth be read in the same
    // expression.
    EXPECT_NEAR(WorldToScreen(&nearPoint, &s)->z, 0, 1e-5f);
    EXPECT_NEAR(WorldToScreen(&farPoint, &s)->z, 1, 1e-5f);
}

TEST_F(CameraDeviceTest, ScreenPointsPickGroundPoints) {
    // The eye 10 above the ground looking down at 45 degrees towards -z.
    const float fovs[] = {90, 60};
    for (float fov : fovs) {
        Camera camera = Perspective({0, 10, 10}, {0, -1, -1}, fov);
        ASSERT_TRUE(camera.Apply(renderDevice));
        // Half the field of view in radians: fov / 2 * pi / 180 is fov * pi / 360.
        float halfTan = std::tan(fov * 3.14159265f / 360);
        Vector3 forward{0, -0.70710678f, -0.70710678f}, right{1, 0, 0}, up{0, 0.70710678f, -0.70710678f};
        // The rows stay clear of the top edge. At 90 degrees row 0 would give b = 1 and a
        // horizontal ray that never meets the ground, while row 10 still looks downwards.
        const int pixels[][2] = {{32, 32}, {0, 32}, {63, 10}, {20, 60}, {45, 40}};
        for (const auto& px : pixels) {
            for (float height : {0.0f, 2.0f}) {
                Vector3 out;
                PickPlanePoint(&out, px[0], px[1], height);
                // The view ray through the pixel's position on the window, met with the plane.
                float a = (static_cast<float>(px[0]) - 32) / 32 * halfTan;
                float b = (32 - static_cast<float>(px[1])) / 32 * halfTan;
                Vector3 ray = forward + right * a + up * b;
                // The ray needs no normalising, since t scales with it. For the centre pixel at
                // height 0, t = -10 / -0.7071 = 14.14 and the hit is (0, 0, 0); at height 2 it is
                // (0, 2, 2).
                float t = (height - 10) / ray.y;
                Vector3 expected = Vector3{0, 10, 10} + ray * t;
                ExpectNear(out, expected, 0.02f, "pick");
            }
        }
    }
}

TEST_F(CameraDeviceTest, APickRayAlongThePlaneStaysFinite) {
    Camera camera = Perspective({0, 0, 0}, {0, 0, -1});
    ASSERT_TRUE(camera.Apply(renderDevice));
    Vector3 out;
    PickPlanePoint(&out, 32, 32, 0);  // the centre ray runs in the plane y = 0
    // Such a ray has no single crossing with the plane, so only finite x and z are required, not a
    // particular point. The height still has to come back exactly as asked.
    EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.z));
    EXPECT_EQ(out.y, 0);
}

TEST_F(CameraDeviceTest, BoxesMapToTheirScreenRectangle) {
    Camera camera = Perspective({0, 0, 0}, {0, 0, -1});
    ASSERT_TRUE(camera.Apply(renderDevice));
    renderDevice->SetWorldMatrix(&identityMatrix);
    // The box reaches from 9 to 11 in front of the eye. Its far face would span only 32 -+ 32/11,
    // about 29 to 35, so it lies inside the near face's outline.
    Vector3 min{-1, -1, -11}, max{1, 1, -9};
    ScreenRect rect;
    BoxScreenRect(&min, &max, &rect);
    // The near face decides: 32 -+ 32/9, truncated.
    EXPECT_EQ(rect.left, 28);
    EXPECT_EQ(rect.right, 35);
    EXPECT_EQ(rect.top, 28);
    EXPECT_EQ(rect.bottom, 35);
    Vector3 corners[8];
    BoxToScreenRect(&min, &max, &rect, corners, false);
    ExpectNear(corners[1], {-1, -1, -9}, 0);  // numbering B: (x, y, Z)
    ExpectNear(corners[7], {1, 1, -11}, 0);   // (X, Y, z)
}

TEST_F(CameraDeviceTest, TheWindowFollowsTheViewRectangleAndTheBottomMargin) {
    // Where the four window edges land on the screen, for sub-rectangles and a bottom margin. The eye looks
    // down -z; a point on the window plane (3 in front) at the edge (x, y) of the window maps to the
    // screen's edge.
    struct Case {
        int left, top, right, bottom, margin;
    };
    const Case cases[] = {
        {0, 0, 64, 64, 0}, {16, 0, 48, 64, 0}, {0, 8, 64, 40, 0}, {0, 0, 64, 64, 16}, {8, 16, 40, 48, 16}};
    for (const Case& c : cases) {
        backgroundBottomMargin = c.margin;
        Camera camera = Perspective({0, 0, 0}, {0, 0, -1});
        camera.viewLeft = c.left;
        camera.viewTop = c.top;
        camera.viewRight = c.right;
        camera.viewBottom = c.bottom;
        ASSERT_TRUE(camera.Apply(renderDevice));
        renderDevice->SetWorldMatrix(&identityMatrix);
        // Width of the window on the near plane: twice the distance 3 times the tangent of half of
        // 90 degrees, which is 6.
        float w = 2 * 3 * std::tan(3.14159265f / 4);
        float h = 64, t = static_cast<float>(c.top), b = static_cast<float>(c.bottom);
        if (c.margin) {
            // A margin of 16 on the 64 pixel screen gives k = 0.25 and shortens h to 48.
            float k = static_cast<float>(c.margin) / 64;
            h -= h * k;
            t -= t * k;
            b -= t * k;
        }
        // The edges swap sides: the rectangle's right sets the window's left. For 8 to 40, left =
        // (0.5 - 0.625) * 6 = -0.75 and right = (0.5 - 0.125) * 6 = 2.25, so a rectangle off to
        // one side shifts the window to the other.
        float left = (0.5f - static_cast<float>(c.right) / 64) * w,
              right = (0.5f - static_cast<float>(c.left) / 64) * w;
        float bottom = (t / h - 0.5f) * w, top = (b / h - 0.5f) * w;
        // Both corners lie on the near plane, where the window is measured. Whatever the
        // rectangle, they must land on the corners of the full 64 x 64 screen, lower left at (0,
        // 64) and upper right at (64, 0).
        Vector3 lowLeft{left, bottom, -3}, highRight{right, top, -3}, s;
        WorldToScreen(&lowLeft, &s);
        EXPECT_NEAR(s.x, 0, 1e-3f) << c.left << " " << c.top << " " << c.margin;
        EXPECT_NEAR(s.y, 64, 1e-3f) << c.left << " " << c.top << " " << c.margin;
        WorldToScreen(&highRight, &s);
        EXPECT_NEAR(s.x, 64, 1e-3f) << c.left << " " << c.top << " " << c.margin;
        EXPECT_NEAR(s.y, 0, 1e-3f) << c.left << " " << c.top << " " << c.margin;
    }
}

TEST_F(CameraDeviceTest, DrawingLandsWhereTheMappingSays) {
    // The raw transforms Apply loads draw exactly where WorldToScreen maps.
    Camera camera = Perspective({1, 2, 3}, {1, -0.5f, -2}, 70);
    ASSERT_TRUE(camera.Apply(renderDevice));
    renderDevice->SetWorldMatrix(&identityMatrix);
    // A point along the view direction, nudged sideways and up so that it misses the screen
    // centre. A mapping that merely returned the centre would then be caught.
    Vector3 target = camera.pos + Vector3{1, -0.5f, -2} * 6 + Vector3{0.5f, 0.3f, 0};
    Vector3 s;
    WorldToScreen(&target, &s);
    // Keeps the box centre away from the left and right screen edges, leaving room for the pixel
    // reads beside the box further down.
    ASSERT_GT(s.x, 8);
    ASSERT_LT(s.x, 56);
    // With lighting off the box shows its plain colour, which the pixel check needs.
    renderDevice->SetRenderState(kRsLighting, 0);
    ApplyBlendState(nullptr, kDefaultRenderStateWord | kStateTwoSided, false, nullptr);
    Vector3 min = target - Vector3{1, 1, 1}, max = target + Vector3{1, 1, 1};
    DrawBox(&min, &max, 0xFF00FF00, nullptr);
    int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
    EXPECT_EQ(Pixel(x, y), 0x00FF00u);
    ScreenRect rect;
    BoxScreenRect(&min, &max, &rect);
    // Two pixels of slack allow for the rectangle being truncated to whole pixels. The four reads
    // around the box must find untouched background.
    EXPECT_EQ(Pixel(rect.left - 2, y), 0u);
    EXPECT_EQ(Pixel(rect.right + 2, y), 0u);
    EXPECT_EQ(Pixel(x, rect.top - 2), 0u);
    EXPECT_EQ(Pixel(x, rect.bottom + 2), 0u);
}

TEST_F(CameraDeviceTest, PerspectiveKeepsTheWorldMatrixAndParallelReplacesIt) {
    Matrix4x3 moved = Matrix4x3::Identity();
    // A translation that no camera here would produce, so finding it after Apply shows that the
    // matrix was kept.
    moved.t = {5, 6, 7};
    renderDevice->SetWorldMatrix(&moved);
    Camera camera = Perspective({0, 0, 0}, {0, 0, -1});
    ASSERT_TRUE(camera.Apply(renderDevice));
    EXPECT_FLOAT_EQ(renderDevice->world.t.x, 5);

    Camera flat;
    flat.parallel = 1;
    flat.sx = flat.sy = kSize;
    // At 0.5 world units per pixel the 64 pixel screen covers 32 units.
    flat.scale = 0.5f;
    flat.rx = 60;
    flat.cf = 100;
    flat.cb = -100;
    flat.worldMatrix.t = {1, 2, 3};
    ASSERT_TRUE(flat.Apply(renderDevice));
    // The translation set in the camera's own worldMatrix reaches the device together with the
    // height factor, replacing the matrix set at the start of the test.
    EXPECT_FLOAT_EQ(renderDevice->world.m[1][1], 0.5f);  // heights shortened by cos 60
    EXPECT_FLOAT_EQ(renderDevice->world.t.z, 3);         // the translation stays
    EXPECT_EQ(renderDevice->parallel, 1);
    // Reference x runs along world x and reference y along world z, scale units per pixel.
    renderDevice->SetWorldMatrix(&identityMatrix);
    // With the tilt matrix out of the way, 32 units along x at 0.5 per pixel make 64 pixels and 16
    // units along z make 32.
    Vector3 corner{0, 0, 0}, far{32, 0, 16}, s;
    WorldToScreen(&corner, &s);
    EXPECT_NEAR(s.x, 0, 1e-3f);
    EXPECT_NEAR(s.y, 0, 1e-3f);
    WorldToScreen(&far, &s);
    EXPECT_NEAR(s.x, 64, 1e-3f);
    EXPECT_NEAR(s.y, 32, 1e-3f);
}

TEST_F(CameraDeviceTest, CamerasWithoutDirectionOrScreenAreRefused) {
    Camera good = Perspective({0, 0, 0}, {0, 0, -1});
    // A valid camera goes first so that the device holds known matrices. The copies taken next are
    // what a refused Apply must leave in place.
    ASSERT_TRUE(good.Apply(renderDevice));
    Matrix4x3 before = renderDevice->projection;
    Matrix4x3 viewBefore = renderDevice->view;

    Camera noDirection = Perspective({0, 0, 0}, {0, 0, 0});
    Camera noWidth = Perspective({0, 0, 0}, {0, 0, -1});
    noWidth.sx = 0;
    Camera noHeight = Perspective({0, 0, 0}, {0, 0, -1});
    noHeight.sy = 0;
    for (Camera* c : {&noDirection, &noWidth, &noHeight}) {
        EXPECT_FALSE(c->Apply(renderDevice));
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                // Compared for exact equality, because a refused camera must not write to the
                // device at all, not even values that come out nearly the same.
                EXPECT_EQ(renderDevice->projection.m[i][j], before.m[i][j]);
                EXPECT_EQ(renderDevice->view.m[i][j], viewBefore.m[i][j]);
            }
    }
    // A parallel camera without a front clip value keeps finite heights.
    Camera flat;
    flat.parallel = 1;
    flat.sx = flat.sy = kSize;
    flat.rx = 30;
    flat.cb = -50;
    EXPECT_TRUE(flat.Apply(renderDevice));
    // Apply writes the height factor into the camera's own matrix, so it can be read here without
    // the device. For 30 degrees it is about 0.866.
    EXPECT_NEAR(flat.worldMatrix.m[1][1], std::cos(30 * 3.14159265f / 180), 1e-6f);
}

// Camera files for the camera file fuzzer, each checked to load.
TEST(CameraFileFuzzSeeds, LoadAndAreWritten) {
    // The seeds differ in form on purpose: a complete file, one with an exponent and a positive
    // dist, and one with CRLF line ends, a quoted argument and a camera block left open.
    const std::vector<std::string> seeds = {
        kRoom,
        "sx 0\nsy 480\ncamera\npos 1.5 -2e1 3\naim 0 0 0\np0 0 0 0\np1 1 0 0\np2 0 1 0\ndist 2\n",
        "gradient \"a b\" -h\r\nscale 0\r\norigin 1 2 3\r\ncamera\r\nfov 45 extra\r\naspect 1\r\n",
    };
    for (const std::string& seed : seeds) {
        Camera camera;
        EXPECT_EQ(LoadText(&camera, seed), "") << seed;
    }
    WriteFuzzSeeds("CameraFileFuzz", seeds);
}

}  // namespace

namespace devtest {
namespace {

// The engine's camera builds its own projection transform from the device's projection matrix and
// loads it with the view; drawing through it gives the same pixels and depths as the device's own.
TEST_F(DeviceTest, EngineBuiltProjectionAgreesWithTheDevice) {
    // Has to come first: LoadCameraTransforms derives its projection from the one already on the
    // device.
    PerspectiveCamera();
    // The corners lie at depths from 20 to 200, so depth varies across the triangle and a wrong
    // depth mapping shows at the sampled points.
    const Vector3 slanted[3] = {{-40, -40, -20}, {40, -40, -200}, {0, 40, -60}};
    auto drawAndSample = [&](uint32_t samples[3][2]) {
        // Both buffers are cleared for each pass, otherwise the second triangle would be tested
        // against the depths of the first.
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

    LoadCameraTransforms(pDevice);
    drawAndSample(engine);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(engine[i][0], own[i][0]);
        // The background is black, so a non-zero colour proves the sample lies on the triangle.
        // Without this, two empty pictures would agree as well.
        EXPECT_NE(own[i][0], 0u);
        // The samples are unsigned, so they are widened to double before being compared. The
        // tolerance is a millionth of the full 32-bit range, about 4295 steps, since two
        // separately built projections may round differently.
        EXPECT_NEAR(static_cast<double>(engine[i][1]), static_cast<double>(own[i][1]), 4294967295.0 * 1e-6);
    }
}

}  // namespace
}  // namespace devtest
