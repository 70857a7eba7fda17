// Developer objects drawn on the real device and read back: a light point's model is drawn in the light's
// colour in place of its own, a tint given by the caller (the editor's selection) winning over it; a dev
// object's name is drawn in the console font at its label point while Alt is held.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdint>

#include "graphics/Font.h"
#include "location_objects/DevLightPoint.h"
#include "location_objects/DevModel.h"
#include "support/DrawFixture.h"
#include "support/FontFixtures.h"
#include "support/Mdl2Writer.h"
#include "support/ScratchDirectory.h"
#include "support/SyntheticInput.h"

namespace {

class DevObjectDraw : public drawtest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        // A square 20..40 across and 20..40 up (model z), facing the screen after the turn below.
        ScratchDirectory::Write("m/sq.mdl", mdl2test::WriteMdl2({mdl2test::Rectangle("sq.tga", 20, 20, 40, 40, 0.5f)}));
    }
    static void FaceTheScreen(LocationModel& model) {
        model.part.SetModelByName("m\\sq.mdl");
        model.SetDirection({0, 0, 1});
        Begin2D(0, 0);
    }
    static uint32_t Centre() { return Pixel(30, kSize - 30); }

    ScratchDirectory scratch;
};

TEST_F(DevObjectDraw, ALightPointsModelIsDrawnInTheLightsColourUnlessTinted) {
    // The model drawn as it is: the reference the light's colour must change.
    LocationModel plain;
    FaceTheScreen(plain);
    plain.Render(0, 0);
    const uint32_t own = Centre();
    ASSERT_NE(own, 0u) << "the square is not drawn at all";

    struct Case {
        const char* name;
        uint32_t lightColour, tint, expected;
    };
    const Case cases[] = {
        {"the light's colour", 0xFFFF0000, 0, 0xFF0000},
        {"another light colour", 0xFF00FF00, 0, 0x00FF00},
        {"the caller's tint wins", 0xFFFF0000, 0xFF0000FF, 0x0000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        DevModel model;
        auto* light = new DevLightPoint;
        light->light.colour = c.lightColour;
        model.SetDevObject(light);
        FaceTheScreen(model);
        model.Render(0, c.tint);
        EXPECT_TRUE(devtest::SameRgb(Centre(), c.expected)) << std::hex << Centre() << " (own colour " << own << ")";
    }
}

TEST_F(DevObjectDraw, ANameIsDrawnAtItsLabelPointOnlyWhileAltIsHeld) {
    // The console font: "a" a 4 x 8 block of ink, "b" a 5 x 3 block.
    fontfix::TwoCells().Write("console.tga");
    Font font;
    font.Load("console.tga", "ab");
    Font* const consoleFont = cFont;
    cFont = &font;
    DevModel model;
    auto* point = new DevPoint;
    model.SetDevObject(point);
    point->SetName("ab");
    model.labelPoint = {20, 30, 0};  // screen pixels, y from the bottom

    struct Case {
        const char* name;
        bool alt, drawn;
    };
    for (const Case& c :
         {Case{"without Alt", false, false}, Case{"with Alt", true, true}, Case{"Alt let go", false, false}}) {
        SCOPED_TRACE(c.name);
        synthetic::Feed(synthetic::Key(c.alt, SDL_SCANCODE_LALT));
        keyboard.Update();
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        Begin2D(0, 0);
        EXPECT_EQ(point->DrawLabel(), c.drawn);
        // Pixels not black: the glyphs at 0.45 scale are filtered, so their ink need not come out pure white.
        const int everywhere = kSize * kSize - CountPixels(0);
        // The label's two glyphs stand just right of and above the label point.
        const int x0 = 18, y0 = kSize - 30 - 8, x1 = 28, y1 = kSize - 30 + 2;
        const int atLabel = (x1 - x0) * (y1 - y0) - CountPixels(0, x0, y0, x1, y1);
        if (c.drawn) {
            EXPECT_GT(atLabel, 0);
            EXPECT_EQ(atLabel, everywhere) << "ink away from the label point";
        } else {
            EXPECT_EQ(everywhere, 0);
        }
    }
    cFont = consoleFont;
}

}  // namespace
