// Placed models drawn on the real device and read back: colours from the light file, the sway of the top
// (or the bottom), and the flat shadow lying on the ground under the model, also where the ground slopes.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "foundation/FileStream.h"
#include "foundation/FrameClock.h"
#include "graphics/Camera.h"
#include "graphics/Projection.h"
#include "location/Location.h"
#include "location_objects/LocationModel.h"
#include "models/BakedLight.h"
#include "models/ModelCache.h"
#include "models/ModelsHooks.h"
#include "support/DrawFixture.h"
#include "support/Mdl2Writer.h"
#include "support/ScratchDirectory.h"

using namespace mdl2test;

namespace {

class LocationModelDraw : public drawtest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        // A square 20..40 across and 20..40 up (model z), facing the screen after the turn below.
        ScratchDirectory::Write("m/sq.mdl", WriteMdl2({Rectangle("sq.tga", 20, 20, 40, 40, 0.5f)}));
        // A wall 10 wide and 10 high standing on the model's origin.
        ScratchDirectory::Write("m/wall.mdl", WriteMdl2({Rectangle("wall.tga", -5, 0, 5, 10, 0)}));
    }
    void TearDown() override {
        frameClock = FrameClock{};
        DrawTest::TearDown();
    }

    // The square on the 2D screen: model x along screen x, model z up the screen.
    static void FaceTheScreen(LocationModel& model) {
        model.part.SetModelByName("m\\sq.mdl");
        model.SetDirection({0, 0, 1});
        Begin2D(0, 0);
    }
    // The first column of the row that is not black, or -1.
    static int LeftEdge(int y) {
        for (int x = 0; x < kSize; ++x)
            if (Pixel(x, y) != 0) return x;
        return -1;
    }

    ScratchDirectory scratch;
};

TEST_F(LocationModelDraw, ColoursOfTheLightFileAreDrawn) {
    LocationModel model;
    FaceTheScreen(model);
    model.part.GetWorldMatrix();
    ASSERT_NE(model.part.bakedColours, nullptr);
    for (uint32_t& colour : (*model.part.bakedColours)[0]) colour = 0xFF3060A0;
    {
        FileStream out;
        out.Open("light.bin", 'c');
        model.SaveLighting(&out);
        out.Close();
    }
    LocationModel read;
    FaceTheScreen(read);
    FileStream in;
    in.Open("light.bin", 'r');
    ASSERT_TRUE(read.LoadLighting(&in));
    read.Render(0, 0);
    EXPECT_TRUE(devtest::SameRgb(Pixel(30, kSize - 30), 0x3060A0));
}

TEST_F(LocationModelDraw, SwayMovesTheTopOrTheBottomBySpeedAndDistance) {
    struct Case {
        const char* name;
        float speed, distance;
        int fromTop;
        int topShift, bottomShift;  // pixels, on the rows just inside the square's top and bottom
    };
    // Game time 1 with a speed of pi / 2: the sine is 1 and the whole distance is reached.
    const float quarter = kPi / 2;
    const Case cases[] = {
        {"no speed: no sway, whatever the distance", 0, 6, 0, 0, 0},
        {"growing from the bottom", quarter, 6, 0, 6, 0},
        {"growing from the top", quarter, 6, 1, 0, 6},
        {"half a turn on: back in place", 2 * quarter, 6, 0, 0, 0},
    };
    frameClock.gameTime = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocationModel model;
        FaceTheScreen(model);
        model.vMoveRate = c.speed;
        model.vMoveDistance = c.distance;
        model.vMoveType = c.fromTop;
        model.TickVisible();
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        model.Render(0, 0);
        const int top = LeftEdge(kSize - 39), bottom = LeftEdge(kSize - 21);
        EXPECT_NEAR(std::abs(top - 20), c.topShift, 1) << "top " << top;
        EXPECT_NEAR(std::abs(bottom - 20), c.bottomShift, 1) << "bottom " << bottom;
    }
}

// A model is drawn with its current alpha, which the location's fade pass moves toward its fade alpha only
// while it hides the hero: faded, it leaves the opaque pass and blends over what lies behind; at full alpha
// it is opaque whatever its fade alpha (a bridge's roof away from the hero).
TEST_F(LocationModelDraw, AModelIsDrawnWithItsCurrentAlphaNotItsFadeAlpha) {
    struct Case {
        const char* name;
        uint8_t alpha, fadeAlpha;
        int pass;
        int expected;  // the red channel over black
    };
    const Case cases[] = {
        {"opaque, in the opaque pass", 255, 34, 0, 255},
        {"opaque, not again in the transparent pass", 255, 34, 2, 0},
        {"faded to 34, not in the opaque pass", 34, 34, 0, 0},
        {"faded to 34, blended in the transparent pass", 34, 34, 2, 34},
        {"half way back", 154, 34, 2, 154},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocationModel model;
        FaceTheScreen(model);
        model.part.GetWorldMatrix();
        ASSERT_NE(model.part.bakedColours, nullptr);
        for (uint32_t& colour : (*model.part.bakedColours)[0]) colour = 0xFFFFFFFF;
        model.alpha = c.alpha;
        model.fadeAlpha = c.fadeAlpha;
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        model.Render(c.pass, 0);
        EXPECT_NEAR(devtest::Channel(Pixel(30, kSize - 30), 16), c.expected, 3);
    }
}

// The wall seen from above with the sun slanting toward -z: its flat shadow lies half a unit over the
// ground under the model, so a raised ground there moves the shadow along z.
TEST_F(LocationModelDraw, TheFlatShadowLiesOnTheGroundUnderTheModel) {
    Location location;
    location.CreateGrid(2, 2, 10, 10, 1);
    Vector3 light{0, -1, -1};
    light.Normalize();
    location.SetLightDir(light);

    Camera camera;
    camera.pos = {5, 25, 5};
    camera.dir = {0, -1, 0};
    camera.up = {0, 0, -1};
    camera.zFar = 1000;
    camera.sx = camera.sy = kSize;

    // The shadow's pixels: their count and mean row.
    auto shadowWith = [&](float cornerHeight) {
        location.Grid().VertexAt(2, 2)->position.y = cornerHeight;
        LocationModel model;
        model.SetLocation(&location);
        model.part.SetModelByName("m\\wall.mdl");
        model.dynamicShadow = true;
        model.SetPosition({5, 0, 5});
        EXPECT_TRUE(camera.Apply(renderDevice));
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFFFFFFFF, 1.0f, 0);
        model.Render(1, 0);
        // Every vertex of the shadow on the level above the ground under the model.
        const float level = location.Queries().SurfaceHeightAt(5, 5) + 0.5f;
        EXPECT_NE(model.part.shadowBuffer, nullptr);
        if (model.part.shadowBuffer) {
            for (const Vector3& p : model.part.shadowBuffer->positions) {
                EXPECT_NEAR(p.y, level, 1e-4);
            }
        }
        int count = 0;
        double rows = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (devtest::SameRgb(Pixel(x, y), 0xB0B0B0, 3)) ++count, rows += y;
        return std::make_pair(count, count ? rows / count : 0.0);
    };
    const auto flat = shadowWith(0);
    // A corner raised by 32: the corners' blend at the middle of the square is a quarter of that.
    const auto raised = shadowWith(32);
    ASSERT_NEAR(location.Queries().SurfaceHeightAt(5, 5), 8, 1e-3);
    EXPECT_GT(flat.first, 100);
    EXPECT_GT(raised.first, 100);
    // Eight units of ground move the shadow over ten pixels along the screen's z.
    EXPECT_GT(std::abs(raised.second - flat.second), 6);
}

}  // namespace
