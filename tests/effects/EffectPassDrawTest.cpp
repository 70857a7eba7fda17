// The location's effects on the real device: the visible ones take their place in the frame's lists and draw
// in their own colours after lit game objects, whose lights (none reach here, so a lit quad would come out
// black) must not shade them; transparent ones are sorted among the transparent objects; what the effect list
// deletes leaves the lists; a restored location runs none of the effects it had.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "effects/EffectEntries.h"
#include "effects/FxAnim.h"
#include "effects/FxList.h"
#include "foundation/FrameClock.h"
#include "graphics/Lights.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureCache.h"
#include "location/Location.h"
#include "location/PlacedObject.h"
#include "objects/LocationState.h"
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
        for (auto& v : location.Grid().Vertices()) v->color = 0xFFFFFFFF;
        for (auto& rect : location.Grid().Rects()) rect->SetLayerTexture(0, ground);
        location.Grid().TerrainTree()->SetCulled(1);
        TopDownCamera();
        devtest::ModulateByVertexColour(pDevice);
        location.Look().fog.startRatio = -0.5f;
        lights.Reset();
        location.ObjectLighting().SetManager(&lights);
        objectEffectHooks.newEffectList = NewEffectList;
        savedEditor = locationEditorEnabled;
        locationEditorEnabled = 0;
    }
    void TearDown() override {
        location.Lists().renderList.clear();
        location.ObjectLighting().SetManager(nullptr);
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
        location.BuildRenderLists();
        ASSERT_EQ(location.Lists().renderList, std::vector<SceneObject*>{glow});
        if (withObject) location.Lists().renderList.insert(location.Lists().renderList.begin(), &object);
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

// A see-through object at a camera distance, drawing nothing itself.
class SeeThrough : public PlacedObject {
public:
    explicit SeeThrough(float distance) {
        cameraDistance = distance;
        transparent = true;
    }
    bool CastsShadow() const override { return false; }
    bool RayTest(const Vector3&, const Vector3&, Vector3*, float*, const void*) override { return false; }
};

TEST_F(EffectPassDrawTest, VisibleEffectsJoinTheFrameListsAndTransparentOnesSortAmongTheObjects) {
    auto* list = dynamic_cast<FxList*>(location.Effects());
    ASSERT_NE(list, nullptr);
    // A glow 10 up over the origin and another 200 away; the eye 60 over the origin.
    Fx* near = list->CreateFx("t\\glow.fxanim", true);
    Fx* far = list->CreateFx("t\\glow.fxanim", true);
    ASSERT_TRUE(near && far);
    near->Start({0, 10, 0}, {0, 0, 1}, &location);
    far->Start({200, 10, 0}, {0, 0, 1}, &location);
    location.Camera().Position() = {0, 60, 0};
    frameClock.actFrameTime = 0.01;
    list->Update();
    near->visible = far->visible = 1;
    // Transparent placed objects 300, 120 and 30 away, farthest first as the fade pass leaves them.
    SeeThrough o300(300), o120(120), o30(30);
    location.Lists().fadingObjects = {&o300, &o120, &o30};
    location.BuildRenderLists();
    EXPECT_EQ(location.Lists().renderList, (std::vector<SceneObject*>{near, far}));
    // The near glow is 65 from the eye (its height taken as -5), the far one some 210.
    EXPECT_NEAR(near->cameraDistance, 65, 1e-3f);
    EXPECT_EQ(location.Lists().transparentList, (std::vector<SceneObject*>{&o300, far, &o120, near, &o30}));

    // An effect the list deletes leaves the frame's lists at once.
    near->SetKill(true);
    list->Update();
    EXPECT_EQ(location.Lists().renderList, std::vector<SceneObject*>{far});
    EXPECT_EQ(std::count(location.Lists().transparentList.begin(), location.Lists().transparentList.end(), near), 0);
    location.Lists().fadingObjects.clear();
    location.Lists().transparentList.clear();
}

TEST_F(EffectPassDrawTest, ARestoredLocationRunsNoneOfTheEffectsItHad) {
    auto* list = dynamic_cast<FxList*>(location.Effects());
    ASSERT_NE(list, nullptr);
    Fx* glow = list->CreateFx("t\\glow.fxanim", true);
    ASSERT_NE(glow, nullptr);
    glow->Start({0, 10, 0}, {0, 0, 1}, &location);
    frameClock.actFrameTime = 0.01;
    list->Update();
    glow->visible = 1;
    location.BuildRenderLists();
    ASSERT_EQ(location.Lists().renderList.size(), 1u);
    location.Files().RestoreState(LocationState{});
    EXPECT_EQ(list->Count(), 0);
    EXPECT_TRUE(location.Lists().renderList.empty());
    list->Update();
    location.BuildRenderLists();
    EXPECT_TRUE(location.Lists().renderList.empty());
}

}  // namespace
