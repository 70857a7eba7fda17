// MouseOverObject on the real device: the game object under the mouse cursor, found along the ray through the
// cursor (synthetic SDL mouse motion), not the one straight ahead of the camera; the one whose pixels the
// cursor stands on.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../models/ModelFixtures.h"
#include "bindings/GoTestFixture.h"
#include "device_api/RenderDevice.h"
#include "foundation/Mouse.h"
#include "graphics/Background.h"
#include "graphics/DisplayMode.h"
#include "graphics/GraphicsHooks.h"
#include "graphics/TextureCache.h"
#include "location/Location.h"
#include "objects/Object3D.h"
#include "support/DeviceFixture.h"
#include "support/SyntheticInput.h"

namespace {

class MouseOverObjectTest : public GoTest {
protected:
    void SetUp() override {
        GoTest::SetUp();
        void* window = devtest::SharedWindow();
        ASSERT_NE(window, nullptr);
        displayModeHooks = DisplayModeHooks{};
        SetDisplayMode(window, false);
        ASSERT_NE(renderDevice, nullptr);
        background = Background{};
        background.cs.sx = devtest::kWindowSize;  // the image the cursor maps to is the screen
        background.cs.sy = devtest::kWindowSize;
        // Looking straight down on the origin from 50 up: the view spans 100 units at the ground, +z up.
        const float zNear = 3, w = 2 * zNear;
        Vector3 eye{0, 0, zNear};
        renderDevice->SetProjection(false, -w / 2, -w / 2, w / 2, w / 2, 0, zNear - 1000, &eye);
        Vector3 position{0, 50, 0}, direction{0, 1, 0}, up{0, 0, 1};
        renderDevice->SetView(&position, &direction, &up);
        cache.Init();
        coreModelCache = &cache;
        modeltest::WriteQuadObject();
    }
    void TearDown() override {
        location->Objects()->Clear();
        cache.Shutdown();
        coreModelCache = nullptr;
        textureCache.Clear();
        ShutdownRenderDevice();
        background = Background{};
        GoTest::TearDown();
    }
    // An object with a box 6 across standing at (x, 0, z), in view (file: the object's definition).
    Object3D* Stand(float x, float z, const char* file = "data\\q.object3d") {
        auto* object = new Object3D();
        object->location = location.get();
        EXPECT_TRUE(object->Load(file, false));
        location->Objects()->Add(object, -1);
        object->SetModelBox({{-3, -3, -3}, {3, 3, 3}});
        object->Place(x, 0, z);
        object->OnScreen().Update();
        return object;
    }
    // The cursor moved to a pixel of the screen as SDL reports it.
    static void MoveMouse(int x, int y) {
        synthetic::Feed(synthetic::Motion(x, y, 0));
        mouse.Update();
    }
    ScratchDirectory scratch;
    CoreModelCache cache;
};

TEST_F(MouseOverObjectTest, NamesTheObjectUnderTheCursorNotTheOneAhead) {
    Object3D* ahead = Stand(0, 0);
    Object3D* aside = Stand(20, 0);
    ASSERT_TRUE(ahead->IsOnScreen());
    ASSERT_TRUE(aside->IsOnScreen());
    // 64 pixels span 100 units, so the object aside stands 13 pixels from the middle, on the column the
    // engine projects it to; the ground's z = 0 is the middle row.
    const int middle = devtest::kWindowSize / 2, side = static_cast<int>(aside->OnScreen().Point().x + 0.5f);
    ASSERT_NEAR(std::abs(side - middle), 13, 1);
    const struct {
        int x, y;
        std::string expected;
    } cases[] = {
        {side, middle, std::to_string(aside->id.Value())},
        {middle, middle, std::to_string(ahead->id.Value())},
        {2 * middle - side, middle, "nil"},  // bare ground
        {side, middle + 20, "nil"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cursor at " << c.x << ", " << c.y);
        MoveMouse(c.x, c.y);
        ASSERT_EQ(Run("m = MouseOverObject()\n"), 0) << ErrorLog();
        ExpectGlobals({{"m", c.expected.c_str()}});
    }
    MoveMouse(0, 0);
}

// What the player sees under the cursor is what MouseOverObject names: the pixels read back where the cursor
// stands are those of the object it names (a plate lying as wide as its box, seen from above), or the cleared
// black where it names nothing.
TEST_F(MouseOverObjectTest, ThePixelsUnderTheCursorAreTheNamedObjectsDrawing) {
    std::string plate =
        "SubMeshCount 1\n(SubMesh id 0 VertexCount 4 FacesCount 2 Material TextureName plain.tga [twosided] "
        "TextureCoordinateCount 1\n";
    const float corners[4][2] = {{-3, -3}, {3, -3}, {3, 3}, {-3, 3}};
    for (int i = 0; i < 4; ++i)
        plate += " (vertex v " + std::to_string(i) + " OryginalId " + std::to_string(10 + i) + " position " +
                 std::to_string(corners[i][0]) + " 0 " + std::to_string(corners[i][1]) + " normal 0 1 0 uv 0 0)\n";
    plate += " (face vertices 0 1 2) (face vertices 0 2 3))\n";
    ScratchDirectory::Write("m/plate.raw.msh", plate);
    ScratchDirectory::Write("m/plate.mdl", "(skeleton q.raw.skl)\n(mesh plate.raw.msh)\n");
    ScratchDirectory::Write("data/plate.object3d", "(model \"m\\\\plate.mdl\")");
    Object3D* ahead = Stand(0, 0, "data\\plate.object3d");
    Object3D* aside = Stand(20, 0, "data\\plate.object3d");
    renderDevice->SetRenderState(kRsLighting, 0);
    renderDevice->SetRenderState(kRsCullMode, kCullNone);
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    ASSERT_TRUE(renderDevice->BeginScene());
    ahead->Render(0, 0);
    aside->Render(0, 0);
    renderDevice->EndScene();
    const int middle = devtest::kWindowSize / 2, side = static_cast<int>(aside->OnScreen().Point().x + 0.5f);
    const struct {
        int x, y;
        const Object3D* expected;
    } cases[] = {{side, middle, aside}, {middle, middle, ahead}, {2 * middle - side, middle, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cursor at " << c.x << ", " << c.y);
        const uint32_t pixel = devtest::ReadSurfaceValue(renderDevice, false, c.x, c.y) & 0xFFFFFF;
        if (c.expected)
            EXPECT_GT(pixel, 0x404040u) << std::hex << pixel << ": the object is drawn there";
        else
            EXPECT_EQ(pixel, 0u) << std::hex << pixel << ": bare";
        MoveMouse(c.x, c.y);
        ASSERT_EQ(Run("m = MouseOverObject()\n"), 0) << ErrorLog();
        ExpectGlobals({{"m", c.expected ? std::to_string(c.expected->id.Value()).c_str() : "nil"}});
    }
    MoveMouse(0, 0);
}

}  // namespace
