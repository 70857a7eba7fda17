// A game object drawn through the location's lighting on the real device: lit by the light manager's
// nearest light point from the side that point stands on, and unlit without a light manager.

#include <gtest/gtest.h>

#include <string>

#include "../models/ModelFixtures.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawGlobals.h"
#include "graphics/Lights.h"
#include "graphics/Projection.h"
#include "graphics/RenderStates.h"
#include "location/Location.h"
#include "objects/Object3D.h"
#include "support/DeviceFixture.h"

namespace {

using modeltest::Brightness;

class ObjectLightingTest : public devtest::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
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
        lights.Reset();  // as the engine makes it for its device: as many lights as the device has
        modeltest::WritePanelObject();
        object = new Object3D();
        object->location = &location;
        ASSERT_TRUE(object->Load("data\\p.object3d", false));
        location.Objects()->Add(object, -1);
        object->Place(0, 0, -10);
    }
    void TearDown() override {
        location.ObjectLighting().SetManager(nullptr);
        location.Free();
        lights.Clear();
        cache.Shutdown();
        coreModelCache = nullptr;
        locationEditorEnabled = savedEditor;
        renderDevice = nullptr;
        vertexBuffer3D = 0;
        vertexColor = 0xFFFFFFFF;
    }

    // A white light point as the location's light points make theirs, level with the object.
    void LightAt(float x) {
        lights.Clear();
        FillPointLight(&light, {x, 0, -10}, 0xFFFFFFFF, 60, 1, 0, 0, 0.1f);
        lights.Add(&light, 0);
    }
    // The object drawn in the opaque pass; the brightness of its left and right halves.
    std::pair<int, int> Draw() {
        pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        EXPECT_TRUE(pDevice->BeginScene());
        object->Render(0, 0);
        pDevice->EndScene();
        const int y = devtest::kWindowSize / 2;
        return {Brightness(Pixel(devtest::kWindowSize / 2 - 5, y)), Brightness(Pixel(devtest::kWindowSize / 2 + 5, y))};
    }
    uint32_t Pixel(int x, int y) { return devtest::ReadSurfaceValue(pDevice, false, x, y) & 0xFFFFFF; }

    ScratchDirectory scratch;
    CoreModelCache cache;
    Location location;
    LightManager lights;
    DeviceLight light;
    Object3D* object = nullptr;
    int savedEditor = 1;
};

TEST_F(ObjectLightingTest, TheHalfFacingTheLightPointIsLitAndWithoutLightsTheObjectIsUnlit) {
    ASSERT_NE(object->Model(), nullptr);
    // No light manager: lighting is off and the model shows its own white.
    auto [left, right] = Draw();
    EXPECT_GT(left, 3 * 0xF0) << "unlit";
    EXPECT_GT(right, 3 * 0xF0) << "unlit";

    location.ObjectLighting().SetManager(&lights);
    for (float side : {20.0f, -20.0f}) {
        LightAt(side);
        const auto [l, r] = Draw();
        const int lit = side > 0 ? r : l, away = side > 0 ? l : r;
        EXPECT_GT(lit, 3 * 0x60) << "the half facing the light at x = " << side;
        EXPECT_LT(away, lit / 2) << "the half turned away from the light at x = " << side;
        EXPECT_GT(object->Visibility().LightDirection().Length(), 0.5f) << "the shadow direction follows the light";
        EXPECT_LT(object->Visibility().LightDirection().x * side, 0.0f) << "light from +x shines toward -x";
    }
}

// In the editor the location's model view flags (Ctrl + s cycles 1, 3, 2) decide what of a game object is drawn:
// bit 1 its model (white here), bit 2 its bone chains (red crosses at the bones); outside the editor the model.
TEST_F(ObjectLightingTest, TheEditorsModelViewFlagsChooseTheModelAndTheBones) {
    ASSERT_NE(object->Model(), nullptr);
    const struct {
        int editor;
        uint8_t flags;
        bool model, bones;
    } cases[] = {{1, 1, true, false}, {1, 3, true, true}, {1, 2, false, true}, {0, 2, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "editor " << c.editor << ", flags " << int{c.flags});
        locationEditorEnabled = c.editor;
        location.Editor().modelViewFlags = c.flags;
        Draw();
        int white = 0, red = 0;
        for (int y = 0; y < devtest::kWindowSize; ++y)
            for (int x = 0; x < devtest::kWindowSize; ++x) {
                const uint32_t p = Pixel(x, y);
                white += p == 0xFFFFFF ? 1 : 0;
                red += p == 0xFF0000 ? 1 : 0;
            }
        EXPECT_EQ(white > 20, c.model) << white;
        EXPECT_EQ(red > 0, c.bones) << red;
    }
}

}  // namespace
