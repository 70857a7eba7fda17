// Point lights: the light effect's file and defaults, its registration in the location's light manager,
// blinking and ending, the attached light's keys, and the ground lit by a light effect on the real device.

#include <gtest/gtest.h>

#include <memory>

#include "effects/EffectEntries.h"
#include "effects/FxLight.h"
#include "effects/FxList.h"
#include "foundation/FrameClock.h"
#include "foundation/Parcon.h"
#include "graphics/Lights.h"
#include "location/Location.h"
#include "objects/ObjectsHooks.h"
#include "support/DrawFixture.h"
#include "support/ScratchDirectory.h"

namespace {

// Checks that a point light's settings, read from an effect file or from a definition's keys,
// reach the light manager that SetUp gives the location. Start or Attach registers the light's
// record there, the tests look it up by that record's address, and Finish or Detach takes it out.
// In between, blinking, switching and moving must show in the manager's entry. The last test goes
// on to the device, reading back a triangle drawn under the selected lights.
class FxLightTest : public drawtest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        objectEffectHooks.newEffectList = NewEffectList;
        frameClock.actFrameTime = 0.033;
        manager.Reset();
        location.ObjectLighting().SetManager(&manager);
    }
    void TearDown() override {
        // The location is freed while its manager is still set, because a light deleted with the
        // effect list has to leave the manager.
        location.Free();
        location.ObjectLighting().SetManager(nullptr);
        manager.Clear();
        objectEffectHooks = ObjectEffectHooks{};
        DrawTest::TearDown();
    }
    // False keeps the new effect out of the location's list, so the caller owns it. An effect of
    // another kind comes back as null from the cast.
    FxLight* Load(const char* name) { return dynamic_cast<FxLight*>(EffectsOf(&location)->CreateFx(name, false)); }

    ScratchDirectory scratch;
    LightManager manager;
    Location location;
};

TEST_F(FxLightTest, AMissingFileKeepsTheDefaultsAndTheRangeScalesTheAttenuation) {
    std::unique_ptr<FxLight> light(Load("none.fxlight"));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->settings.color, 0xFFFFEE99u);
    EXPECT_FLOAT_EQ(light->settings.range, 120);
    EXPECT_FLOAT_EQ(light->settings.attenuation0, 0);
    EXPECT_FLOAT_EQ(light->settings.attenuation1, 1);
    EXPECT_FLOAT_EQ(light->settings.attenuation2, 0.85f);
    EXPECT_EQ(light->blink, 0);

    ScratchDirectory::Write("l.fxlight", "(color 1 0.5 0.5)(range 230)(attenuation0 0.5)(blink 1)\n");
    std::unique_ptr<FxLight> loaded(Load("l.fxlight"));
    // 0.5 * 255 = 127.5 is cut to 127 (7F); the alpha, not given, is full.
    EXPECT_EQ(loaded->settings.color, 0xFFFF7F7Fu);
    std::unique_ptr<FxLight> clone(loaded->Clone());
    clone->Start({1, 2, 3}, {0, 0, 1}, &location);
    const DeviceLight& record = clone->Record();
    EXPECT_FLOAT_EQ(record.range, 230);
    EXPECT_FLOAT_EQ(record.attenuation0, 0.5f);
    // At range 230 the linear term is scaled by 0.01 and the quadratic one by its square, 0.0001;
    // the constant term stays as written.
    EXPECT_NEAR(record.attenuation1, 0.01f, 1e-7);
    EXPECT_NEAR(record.attenuation2, 0.85f * 0.0001f, 1e-9);
    EXPECT_FLOAT_EQ(record.ambient.r, 0.7f);
    EXPECT_NE(manager.Find(&record), nullptr);
    EXPECT_TRUE(clone->IsRunning());
    EXPECT_EQ(clone->blink, 1);
}

TEST_F(FxLightTest, BlinkingSwitchesTheLightAndFinishTakesItAway) {
    ScratchDirectory::Write("b.fxlight", "(blink 1)\n");
    std::unique_ptr<FxLight> light(Load("b.fxlight"));
    light->Start({0, 0, 0}, {0, 0, 1}, &location);
    bool seenOn = false, seenOff = false;
    for (int i = 0; i < 200; ++i) {
        // Advance answers false though the light goes on blinking: its owner decides how long it
        // lives. Looking for both states over 200 rounds avoids fixing the frame of a switch.
        EXPECT_FALSE(light->Advance());
        const bool off = manager.Find(&light->Record())->flags & kLightFlagDisabled;
        (off ? seenOff : seenOn) = true;
    }
    EXPECT_TRUE(seenOn && seenOff);
    light->SetPosition({5, 0, 0});
    EXPECT_FLOAT_EQ(manager.Find(&light->Record())->pos.x, 5);
    EXPECT_TRUE(light->Finish());
    EXPECT_EQ(manager.Find(&light->Record()), nullptr);
    EXPECT_FALSE(light->IsRunning());
}

TEST_F(FxLightTest, ALightSpawnedToDeleteItselfLightsOneFrameAtMost) {
    ScratchDirectory::Write("s.fxlight", "(range 50)\n");
    FxList& list = *EffectsOf(&location);
    // True asks for auto-delete. Since a light's Advance answers false, the first update deletes
    // it, and its manager entry must go too.
    list.SpawnNamed({"s.fxlight"}, {0, 0, 0}, {0, 0, 1}, true, nullptr, &location);
    EXPECT_EQ(manager.NumLights(), 1);
    list.Update();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(manager.NumLights(), 0);
}

TEST_F(FxLightTest, TheAttachedLightReadsHexOrRgbColoursAndFollowsItsOwner) {
    std::map<std::string, std::string> files{
        {"def", "(light (color ff102030) (range 150))\n(light (color 1 0.5 0.5) (attenuation2 2))\n(other 1)\n"}};
    Parcon parcon(MemoryFileOpener(&files));
    ASSERT_TRUE(parcon.Parse("def", true));
    AttachedLight hex, rgb;
    // The text's three lists stand at indices 1 to 3 of the root.
    hex.Load((*parcon.root)[1].list);
    rgb.Load((*parcon.root)[2].list);
    EXPECT_EQ(hex.settings.color, 0xFF102030u);
    EXPECT_FLOAT_EQ(hex.settings.range, 150);
    EXPECT_EQ(rgb.settings.color, 0xFFFF7F7Fu);
    EXPECT_FLOAT_EQ(rgb.settings.attenuation2, 2);
    EXPECT_FALSE(rgb.LoadKey((*parcon.root)[3].list));

    hex.Attach(&location, {1, 0, 0});
    ASSERT_NE(manager.Find(&hex.Record()), nullptr);
    // Switching off flags the entry but keeps it registered; Detach is what removes it.
    hex.SwitchOff();
    EXPECT_TRUE(manager.Find(&hex.Record())->flags & kLightFlagDisabled);
    hex.SwitchOn();
    hex.SetPosition({2, 0, 0});
    EXPECT_FLOAT_EQ(manager.Find(&hex.Record())->pos.x, 2);
    AttachedLight copy;
    // The copy takes the settings but no location, so it adds nothing to the manager's count
    // below.
    copy.CopyFrom(hex);
    EXPECT_EQ(copy.GetLocation(), nullptr);
    EXPECT_EQ(copy.settings.color, 0xFF102030u);
    hex.Detach();
    EXPECT_EQ(manager.NumLights(), 0);
}

TEST_F(FxLightTest, TheGroundNearALightEffectIsLighter) {
    LookDownZ();
    renderDevice->SetRenderState(kRsLighting, 1);
    // Selects the lights anew at each call, so one started or finished in between shows in the
    // next picture.
    auto ground = [&] {
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        ASSERT_TRUE(renderDevice->BeginScene());
        manager.SelectNear({0, -4, -10}, 8, 8);
        int32_t first = 0;
        auto* v = static_cast<Vertex3D*>(renderDevice->LockVertexBuffer(vertexBuffer3D, &first, 3));
        ASSERT_NE(v, nullptr);
        const float corners[3][2] = {{-6, -4}, {6, -4}, {0, 4}};
        for (int i = 0; i < 3; ++i) v[i] = {corners[i][0], corners[i][1], -10, 0, 0, 1, 0xFFFFFFFF, 0, 0};
        renderDevice->UnlockVertexBuffer(vertexBuffer3D);
        renderDevice->DrawPrimitive(kPrimTriangleList, vertexBuffer3D, static_cast<uint32_t>(first), 3);
        renderDevice->EndScene();
    };
    ground();
    // With lighting on and no light, even white vertices come out black, so the colour read later
    // is the light's own.
    const uint32_t dark = Pixel(32, 36);
    ScratchDirectory::Write("g.fxlight", "(color 1 1 0)(range 40)\n");
    std::unique_ptr<FxLight> light(Load("g.fxlight"));
    light->Start({0, 0, -4}, {0, 0, 1}, &location);
    ground();
    const uint32_t lit = Pixel(32, 36);
    EXPECT_EQ(dark, 0u);
    EXPECT_GT(devtest::Channel(lit, 16), 100) << std::hex << lit;
    EXPECT_GT(devtest::Channel(lit, 8), 100) << std::hex << lit;
    EXPECT_EQ(lit & 0xFF, 0u) << std::hex << lit;  // a yellow light gives no blue
    light->Finish();
    ground();
    EXPECT_EQ(Pixel(32, 36), 0u);
}

}  // namespace
