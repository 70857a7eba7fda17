// The static lighting as the screen shows it: a placed model lit by ComputeLights' pass, drawn on the real
// device and read back, before and after a light point is put beside it, and with the light point's range
// reaching the model or not.

#include <gtest/gtest.h>

#include "graphics/Projection.h"
#include "location/Location.h"
#include "location_objects/DevLightPoint.h"
#include "location_objects/DevModel.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/LocationModel.h"
#include "support/DrawFixture.h"
#include "support/Mdl2Writer.h"
#include "support/PlacedObjectHooks.h"
#include "support/ScratchDirectory.h"

namespace {

class StaticLightingDraw : public drawtest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        InstallPlacedObjectHooks();
        // A square 20..40 across and 20..40 up (model z), facing the screen once turned toward +z.
        ScratchDirectory::Write("m/sq.mdl", mdl2test::WriteMdl2({mdl2test::Rectangle("sq.tga", 20, 20, 40, 40, 0.5f)}));
        location.CreateGrid(4, 4, 100, 100, 0.5f);
        SetCurrentLocation(&location);
    }
    void TearDown() override {
        location.Free();
        SetCurrentLocation(nullptr);
        DrawTest::TearDown();
    }
    uint32_t Drawn(LocationModel& model) {
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        Begin2D(0, 0);
        model.Render(0, 0);
        return Pixel(30, kSize - 30);
    }

    // The square model placed facing up, lit by the location's sun alone.
    LocationModel* SquareUnderTheSun() {
        auto* model = new LocationModel;
        model->part.SetModelByName("m\\sq.mdl");
        model->SetLocation(&location);
        model->SetDirection({0, 0, 1});
        AddPlacedObject(&location, model);
        model->Refresh(0);
        location.SetLightColor(0xFF604020);
        location.Lighting().Run(true);
        return model;
    }

    ScratchDirectory scratch;
    Location location;
};

TEST_F(StaticLightingDraw, ALightPointsColourReachesTheDrawnModel) {
    LocationModel* model = SquareUnderTheSun();
    const uint32_t sunOnly = Drawn(*model);
    ASSERT_NE(sunOnly, 0u);
    ASSERT_LT(devtest::Channel(sunOnly, 8), 0xC0);

    // A green light point reaching the whole square at full strength: green rises to the light's, red and
    // blue stay the sun's.
    auto* light = new DevLightPoint;
    auto* shown = new DevModel;
    shown->SetLocation(&location);
    shown->SetPosition({30, 30, 0});
    shown->SetDevObject(light);
    AddPlacedObject(&location, shown);
    location.DevObjects().Add(light);
    light->light = {0xFF00FF00, 1000, 1, 0, 0, {30, 30, 0}};
    location.Lighting().Run(true);
    const uint32_t lit = Drawn(*model);
    EXPECT_GE(devtest::Channel(lit, 8), 0xFC);
    EXPECT_NEAR(devtest::Channel(lit, 16), devtest::Channel(sunOnly, 16), 2);
    EXPECT_NEAR(devtest::Channel(lit, 0), devtest::Channel(sunOnly, 0), 2);
}

TEST_F(StaticLightingDraw, ALightPointLightsTheQuadOnlyWithinItsRange) {
    LocationModel* model = SquareUnderTheSun();
    const uint32_t sunOnly = Drawn(*model);
    ASSERT_NE(sunOnly, 0u);

    auto* light = new DevLightPoint;
    auto* shown = new DevModel;
    shown->SetLocation(&location);
    shown->SetDevObject(light);
    AddPlacedObject(&location, shown);
    location.DevObjects().Add(light);
    // The square's corners stand 14.1 from its centre; its pixel's colour is the corners' blend.
    struct Case {
        const char* name;
        Vector3 at;
        float range;
        bool dynamicDisable, lit;
    };
    const Case cases[] = {
        {"at the centre, the corners well in range", {30, 30, 0}, 1000, false, true},
        {"at the centre, the corners out of range", {30, 30, 0}, 10, false, false},
        {"far off, out of the default range", {30, 30, 600}, DevLightPoint::kDefaultRange, false, false},
        {"in range and left out of the light manager: the baker still has it", {30, 30, 0}, 1000, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        light->light = {0xFF00FF00, c.range, 1, 0, 0, c.at};
        light->SetDynamicDisable(c.dynamicDisable);
        location.Lighting().Run(true);
        const uint32_t drawn = Drawn(*model);
        if (c.lit) {
            EXPECT_GE(devtest::Channel(drawn, 8), 0xF0) << std::hex << drawn;
        } else {
            EXPECT_NEAR(devtest::Channel(drawn, 8), devtest::Channel(sunOnly, 8), 2) << std::hex << drawn;
        }
        EXPECT_NEAR(devtest::Channel(drawn, 16), devtest::Channel(sunOnly, 16), 2);
    }
}

}  // namespace
