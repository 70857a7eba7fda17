// A game object lit by a light point of the location on the real device: the LIGHT_POINT dev object placed
// beside it registers its light with the location's light manager, and the location's object pass lights
// the half of the object that faces it; moved to the other side, the other half.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../models/ModelFixtures.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawGlobals.h"
#include "graphics/Lights.h"
#include "graphics/RenderStates.h"
#include "location_objects/DevLightPoint.h"
#include "location_objects/PlacedObjectTest.h"
#include "support/DeviceFixture.h"

namespace {

using modeltest::Brightness;

class LightPointDrawTest : public PlacedObjectTestOn<devtest::DeviceTest> {
protected:
    void SetUp() override {
        PlacedObjectTestOn::SetUp();
        renderDevice = pDevice;
        vertexBuffer3D = buffer3D;
        pDevice->SetRenderState(kRsAlphaBlendEnable, 0);
        pDevice->SetRenderState(kRsCullMode, kCullNone);
        renderStateWord = kDefaultRenderStateWord;
        vertexColor = 0xFFFFFFFF;
        savedEditor = locationEditorEnabled;
        locationEditorEnabled = 0;
        cache.Init();
        coreModelCache = &cache;
        PerspectiveCamera();
        lights.Reset();
        location.ObjectLighting().SetManager(&lights);
        modeltest::WritePanelObject();
        object = new Object3D();
        object->location = &location;
        ASSERT_TRUE(object->Load("data\\p.object3d", false));
        location.Objects()->Add(object, -1);
        object->Place(0, 0, -10);
    }
    void TearDown() override {
        location.Lists().renderList.clear();
        location.Free();
        location.ObjectLighting().SetManager(nullptr);
        lights.Clear();
        cache.Shutdown();
        coreModelCache = nullptr;
        locationEditorEnabled = savedEditor;
        renderDevice = nullptr;
        vertexBuffer3D = 0;
        PlacedObjectTestOn::TearDown();
    }
    // The object drawn by the location's opaque object pass; the brightness of its left and right halves.
    std::pair<int, int> Draw() {
        location.Lists().renderList = {object};
        pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        EXPECT_TRUE(pDevice->BeginScene());
        location.DrawObjectList(location.Lists().renderList, 0, false);
        pDevice->EndScene();
        const int y = devtest::kWindowSize / 2;
        return {Brightness(Pixel(devtest::kWindowSize / 2 - 5, y)), Brightness(Pixel(devtest::kWindowSize / 2 + 5, y))};
    }
    uint32_t Pixel(int x, int y) { return devtest::ReadSurfaceValue(pDevice, false, x, y) & 0xFFFFFF; }

    CoreModelCache cache;
    LightManager lights;
    Object3D* object = nullptr;
    int savedEditor = 1;
};

TEST_F(LightPointDrawTest, TheHalfFacingTheLightPointIsLitWhereverItStands) {
    ASSERT_NE(object->Model(), nullptr);
    // A white light point with a reach of 60, level with the object, first on its right.
    auto* lamp = new DevLightPoint;
    lamp->SetColor(0xFFFFFFFF);
    lamp->SetRange(60);
    DevModel* model = Dev(lamp, {20, 0, -10});
    ASSERT_NE(lamp->DynamicLight(), nullptr);
    int litLeft = 0;
    for (float side : {20.0f, -20.0f}) {
        SCOPED_TRACE(side);
        model->SetPosition({side, 0, -10});
        const auto [left, right] = Draw();
        const int lit = side > 0 ? right : left, away = side > 0 ? left : right;
        EXPECT_GT(lit, 3 * 0x60) << "the half facing the light point";
        EXPECT_LT(away, lit / 2) << "the half turned away from it";
        litLeft = left;
    }
    // Gone with its dev model, it lights nothing any more.
    location.Placed().RemoveById(model->locationId, true);
    EXPECT_LT(Draw().first, litLeft / 2);
}

}  // namespace
