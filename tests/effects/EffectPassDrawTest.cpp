// The location's effect pass on the real device: an effect draws in its own colours after lit game objects,
// whose lights (none reach here, so a lit quad would come out black) must not shade it.

#include <gtest/gtest.h>

#include <memory>

#include "effects/EffectEntries.h"
#include "effects/FxAnim.h"
#include "effects/FxList.h"
#include "foundation/FrameClock.h"
#include "graphics/Lights.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureCache.h"
#include "location/Location.h"
#include "objects/ObjectsHooks.h"
#include "objects/SceneObject.h"
#include "support/ImageFixtures.h"
#include "support/SceneDeviceFixture.h"
#include "support/ScratchDirectory.h"

namespace {

// A game object: the location turns lighting on for it and chooses its lights; it draws nothing itself.
class LitObject : public SceneObject {
public:
    LitObject() { familyFlags = kFamilyGameObject; }
    void Render(int, uint32_t) override {}
};

class EffectPassDrawTest : public devtest::EngineDrawingTest {
protected:
    void SetUp() override {
        EngineDrawingTest::SetUp();
        ScratchDirectory::Write("t/dark.tga", fixtures::PlainTga(0xFF202020));
        ScratchDirectory::Write("t/glow0.tga", fixtures::PlainTga(0xFFFFFFFF));
        ScratchDirectory::Write("t/glow.fxanim",
                                "(fileNameMask \"t\\glow%d\" 1)\n(frameRate 10)\n(lifeTime 10)\n"
                                "(width 40)\n(height 40)\n(billboard 1)\n");
        location.CreateGrid(16, 16, 10, 10, 0.05f);
        ground = textureCache.Get(0, "t\\dark");
        for (auto& v : location.Grid().vertices) v->color = 0xFFFFFFFF;
        for (auto& rect : location.Grid().rects) rect->layers[0] = ground;
        location.Grid().terrainTree->SetCulled(1);
        TopDownCamera();
        devtest::ModulateByVertexColour(pDevice);
        location.Look().fog.startRatio = -0.5f;
        lights.Reset();
        location.SetLights(&lights);
        objectEffectHooks.newEffectList = NewEffectList;
        savedEditor = locationEditorEnabled;
        locationEditorEnabled = 0;
    }
    void TearDown() override {
        location.renderList.clear();
        location.SetLights(nullptr);
        location.Free();
        lights.Clear();
        objectEffectHooks.newEffectList = nullptr;
        locationEditorEnabled = savedEditor;
        textureCache.Release(ground);
        EngineDrawingTest::TearDown();
    }

    ScratchDirectory scratch;
    Location location;
    LightManager lights;
    TextureEntry* ground = nullptr;
    uint8_t savedEditor = 1;
};

TEST_F(EffectPassDrawTest, AnEffectAfterALitObjectShowsItsOwnColour) {
    auto* list = dynamic_cast<FxList*>(location.Effects());
    ASSERT_NE(list, nullptr);
    Fx* glow = list->CreateFx("t\\glow.fxanim", true);
    ASSERT_NE(glow, nullptr);
    glow->Start({0, 10, 0}, {0, 0, 1}, &location);
    glow->visible = 1;
    frameClock.actFrameTime = 0.01;
    ASSERT_TRUE(glow->Advance());
    LoadPendingTextures();
    LitObject object;

    // With and without a lit object drawn before it, the same white quad over the dark ground.
    for (bool withObject : {false, true}) {
        location.renderList.clear();
        if (withObject) location.renderList.push_back(&object);
        pDevice->Clear(kClearTarget | kClearZBuffer | kClearStencil, 0xFF000000, 1.0f, 0);
        ASSERT_TRUE(pDevice->BeginScene());
        location.Render();
        pDevice->EndScene();
        const uint32_t centre = Pixel(devtest::kWindowSize / 2, devtest::kWindowSize / 2);
        const uint32_t edge = Pixel(2, 2);
        for (int shift : {16, 8, 0}) {
            EXPECT_GT(centre >> shift & 0xFF, 0xE0u) << std::hex << centre << " after a lit object: " << withObject;
            EXPECT_LT(edge >> shift & 0xFF, 0x40u) << std::hex << edge << " the ground shows round it";
        }
    }
}

}  // namespace
