// Developer objects drawn on the real device and read back: a light point's model is drawn in the light's
// colour in place of its own, a tint given by the caller (the editor's selection) winning over it.

#include <gtest/gtest.h>

#include <cstdint>

#include "location_objects/DevLightPoint.h"
#include "location_objects/DevModel.h"
#include "support/DrawFixture.h"
#include "support/Mdl2Writer.h"
#include "support/ScratchDirectory.h"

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

}  // namespace
