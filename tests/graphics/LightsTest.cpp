#include "graphics/Lights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <set>

#include "graphics/DisplayMode.h"
#include "support/DeviceFixture.h"
#include "support/DrawFixture.h"
#include "support/RecordingDevice.h"

namespace {

TEST(PointLightFactorTest, FallsFromFullToNothingAtTheRange) {
    struct Case {
        float a0, a1, a2, range, distance, expected;
    };
    const Case cases[] = {
        {0, 1, 0.75f, 250, 0, 1},                       // 1.75 limited to 1
        {0, 1, 0.75f, 250, 250.0f / 3, 1},              // f = 2/3: exactly 1
        {0, 1, 0.75f, 250, 125, 0.5f + 0.75f * 0.25f},  // f = 0.5
        {0, 1, 0.75f, 250, 250, 0},                     // at the range
        {0.25f, 1, 1, 100, 100, 0.25f},                 // exactly at the range: the constant term still
        {0.25f, 1, 1, 100, 100.01f, 0},                 // only beyond it, nothing
        {0, 1, 0.75f, 250, 251, 0},                     // beyond it
        {-1, 0.5f, 0, 100, 10, 0},                      // below 0 gives 0
        {0.5f, 0, 0, 100, 99, 0.5f},                    // constant inside the range
        {1, 1, 1, 0, 0, 0},                             // no range: no light, and no 0 / 0
        {1, 1, 1, -5, -10, 0},                          // a negative range lights nothing either
    };
    for (const Case& c : cases) {
        float v = PointLightFactor(c.a0, c.a1, c.a2, c.range, c.distance);
        EXPECT_NEAR(v, c.expected, 1e-5f) << c.a0 << " " << c.a1 << " " << c.a2 << " " << c.range << " " << c.distance;
    }
}

TEST(PointLightFactorTest, FillPointLightScalesTheCoefficientsByTheRange) {
    DeviceLight light;
    FillPointLight(&light, {1, 2, 3}, 0x80FF4000, 250, 0, 1, 0.75f, 0.4f);
    EXPECT_EQ(light.type, kLightPoint);
    EXPECT_FLOAT_EQ(light.diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(light.diffuse.g, 64 / 255.0f);
    EXPECT_FLOAT_EQ(light.diffuse.b, 0.0f);
    EXPECT_FLOAT_EQ(light.diffuse.a, 128 / 255.0f);
    EXPECT_FLOAT_EQ(light.ambient.r, 0.4f);
    EXPECT_FLOAT_EQ(light.specular.r, 0.0f);
    EXPECT_FLOAT_EQ(light.position.z, 3.0f);
    EXPECT_NEAR(light.attenuation1, 0.0092f, 1e-7f);
    EXPECT_NEAR(light.attenuation2, 0.00006348f, 1e-9f);
}

// The manager over the real device, with a wrapper that remembers which device lights are on.
class LightManagerTest : public devtest::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        recorder = new devtest::RecordingDevice(pDevice);
        renderDevice = recorder;
        manager.Reset();
    }
    void TearDown() override {
        manager.Clear();
        renderDevice = nullptr;
        delete recorder;
    }

    // A white point light at the position; records stay at one address for the whole test.
    DeviceLight* Light(Vector3 position, float range = 100, uint32_t argb = 0xFFFFFFFF) {
        DeviceLight& light = store.emplace_back();
        FillPointLight(&light, position, argb, range, 0, 1, 0.75f, 0.4f);
        return &light;
    }
    std::set<uint32_t> ActiveIndices() const {
        std::set<uint32_t> result;
        for (int i = 0; i < manager.NumActive(); ++i) result.insert(static_cast<uint32_t>(manager.Active(i)->index));
        return result;
    }

    devtest::RecordingDevice* recorder = nullptr;
    LightManager manager;
    std::deque<DeviceLight> store;
};

TEST_F(LightManagerTest, HardwareIndicesReuseTheLowestFreeOne) {
    DeviceLight* a = Light({0, 0, 0});
    DeviceLight* b = Light({1, 0, 0});
    DeviceLight* c = Light({2, 0, 0});
    EXPECT_EQ(manager.Add(a, 0)->index, 0);
    EXPECT_EQ(manager.Add(b, 0)->index, 1);
    EXPECT_EQ(manager.Add(c, 0)->index, 2);
    EXPECT_EQ(manager.Add(b, 0), nullptr);  // already registered
    EXPECT_EQ(manager.NumLights(), 3);

    manager.Remove(b);
    DeviceLight* d = Light({3, 0, 0});
    EXPECT_EQ(manager.Add(d, 0)->index, 1);
    manager.Remove(a);
    DeviceLight* e = Light({4, 0, 0});
    EXPECT_EQ(manager.Add(e, 2)->index, 0);
    EXPECT_EQ(manager.NumLights(), 3);
    manager.Remove(a);  // no longer registered: ignored
    EXPECT_EQ(manager.NumLights(), 3);

    // Every registration reached the device under its index; none is on before a selection.
    EXPECT_FLOAT_EQ(recorder->lightsSent.at(1).position.x, 3.0f);
    EXPECT_FLOAT_EQ(recorder->lightsSent.at(0).position.x, 4.0f);
    EXPECT_TRUE(recorder->lightsOn.empty());
}

TEST_F(LightManagerTest, AddTakesTheScaledAttenuationAndUpdateKeepsIt) {
    DeviceLight* light = Light({5, 0, 0}, 230, 0xFF336699);
    const LightRecord* r = manager.Add(light, 2);
    ASSERT_NE(r, nullptr);
    // Filled for range 230 and taken back by the same range: the light point's own coefficients.
    EXPECT_NEAR(r->att1, 1.0f, 1e-5f);
    EXPECT_NEAR(r->att2, 0.75f, 1e-5f);
    EXPECT_EQ(r->color, 0xFF336699u);
    EXPECT_EQ(manager.NearSoftLights().size(), 0u);

    light->position = {7, 0, 0};
    light->diffuse = {1, 0, 0, 1};
    light->range = 10;
    manager.Update(light);
    EXPECT_FLOAT_EQ(r->pos.x, 7.0f);
    EXPECT_EQ(r->color, 0xFFFF0000u);
    EXPECT_NEAR(r->att1, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(recorder->lightsSent.at(static_cast<uint32_t>(r->index)).position.x, 7.0f);
}

TEST_F(LightManagerTest, SelectionEnablesTheNearestOfTheFirst24) {
    ASSERT_EQ(manager.MaxActive(), static_cast<int>(std::min<uint32_t>(pDevice->maxActiveLights, 8)));
    manager.SetMaxLights(8, 8);
    // 30 lights in range, the later ones nearer: only the first 24 by index are candidates.
    std::vector<DeviceLight*> lights;
    for (int i = 0; i < 30; ++i) {
        lights.push_back(Light({static_cast<float>(100 - i), 0, 0}, 500));
        manager.Add(lights.back(), 0);
    }
    int n = manager.SelectNear({0, 0, 0}, 10, 8);
    ASSERT_EQ(n, manager.MaxActive());
    std::set<uint32_t> expected;
    for (int i = 0; i < n; ++i) expected.insert(static_cast<uint32_t>(23 - i));
    EXPECT_EQ(ActiveIndices(), expected);
    EXPECT_EQ(recorder->lightsOn, expected);
    for (int i = 1; i < n; ++i) EXPECT_LE(manager.Active(i - 1)->distance, manager.Active(i)->distance);

    // Fewer wanted than the cap.
    EXPECT_EQ(manager.SelectNear({0, 0, 0}, 10, 2), 2);
    EXPECT_EQ(recorder->lightsOn, (std::set<uint32_t>{23, 22}));

    // Removing any light switches every device light off until the next selection.
    manager.Remove(lights[0]);
    EXPECT_TRUE(recorder->lightsOn.empty());
    EXPECT_EQ(manager.NumActive(), 0);
}

TEST_F(LightManagerTest, SelectionSkipsBlackDisabledAndOutOfRangeLights) {
    DeviceLight* black = Light({1, 0, 0}, 100, 0xFF000000);
    DeviceLight* far = Light({300, 0, 0}, 100);   // 300 - 100 - 10 > 0
    DeviceLight* edge = Light({110, 0, 0}, 100);  // 110 - 100 - 10 = 0: reaches
    DeviceLight* near = Light({50, 0, 0}, 100);
    DeviceLight sun;
    sun.type = kLightDirectional;
    sun.diffuse = {0.5f, 0.5f, 0.5f, 1};
    sun.direction = {0, -1, 0};
    sun.position = {100000, 0, 0};
    for (DeviceLight* l : {black, far, edge, near}) manager.Add(l, 0);
    const LightRecord* sunRecord = manager.Add(&sun, kLightFlagDirectional);

    ASSERT_EQ(manager.SelectNear({0, 0, 0}, 10, 8), 3);
    EXPECT_EQ(manager.Active(0), sunRecord);  // the directional light counts as distance 0
    EXPECT_EQ(manager.Active(1)->pLight, near);
    EXPECT_EQ(manager.Active(2)->pLight, edge);

    // Switching a light off shows at the next selection only.
    manager.SetEnabled(near, false);
    EXPECT_EQ(manager.NumActive(), 3);
    EXPECT_EQ(manager.SelectNear({0, 0, 0}, 10, 8), 2);
    manager.SetEnabled(near, true);
    EXPECT_EQ(manager.SelectNear({0, 0, 0}, 10, 8), 3);
}

TEST_F(LightManagerTest, ADeviceWithFewerLightsCapsTheSelection) {
    recorder->maxActiveLights = 4;
    manager.Reset();
    EXPECT_EQ(manager.MaxActive(), 4);
    manager.SetMaxLights(8, 2);
    EXPECT_EQ(manager.MaxActive(), 4);
    manager.EnableDynamic(false);
    EXPECT_EQ(manager.MaxActive(), 2);
    manager.EnableDynamic(true);
    for (int i = 0; i < 6; ++i) manager.Add(Light({static_cast<float>(i), 0, 0}), 0);
    EXPECT_EQ(manager.SelectNear({0, 0, 0}, 1, 8), 4);
    EXPECT_EQ(recorder->lightsOn.size(), 4u);
}

TEST_F(LightManagerTest, DynamicLightsTintVertexColoursAndObeyTheSwitch) {
    // Constant factor 0.5 inside the range.
    DeviceLight* red = Light({0, 0, 0}, 100);
    red->diffuse = {1, 0, 0, 0.503f};
    red->attenuation0 = 0.5f;
    red->attenuation1 = red->attenuation2 = 0;
    DeviceLight* staticLight = Light({1, 0, 0}, 100);
    manager.Add(red, kLightFlagDynamic);
    manager.Add(staticLight, 0);  // never used in software

    ASSERT_EQ(manager.CollectSoftwareLights({10, 0, 0}, 0, 8), 1);
    EXPECT_EQ(manager.TintColor({10, 0, 0}, 0x00000000), 0x407F0000u);
    EXPECT_EQ(manager.TintColor({10, 0, 0}, 0xFFFFFFFF), 0xFFFFFFFFu);   // never darkened
    EXPECT_EQ(manager.TintColor({10, 0, 0}, 0xA0000040), 0xA07F0040u);   // alpha above the light's stays
    EXPECT_EQ(manager.TintColor({150, 0, 0}, 0x00000000), 0x00000000u);  // out of range: factor 0

    // Disabled: dropped at the next collection.
    manager.SetEnabled(red, false);
    EXPECT_EQ(manager.NearSoftLights().size(), 1u);
    EXPECT_EQ(manager.CollectSoftwareLights({10, 0, 0}, 0, 8), 0);
    manager.SetEnabled(red, true);

    manager.EnableDynamic(false);
    EXPECT_EQ(manager.CollectSoftwareLights({10, 0, 0}, 0, 8), 0);
    EXPECT_EQ(manager.TintColor({10, 0, 0}, 0x00000000), 0x00000000u);
    EXPECT_EQ(manager.SelectNear({0, 0, 0}, 1, 8), 1);  // the static light only
    EXPECT_EQ(manager.Active(0)->pLight, staticLight);

    manager.EnableDynamic(true);
    EXPECT_EQ(manager.CollectSoftwareLights({10, 0, 0}, 0, 8), 1);
    manager.Remove(red);
    EXPECT_TRUE(manager.NearSoftLights().empty());
}

TEST_F(LightManagerTest, ObjectLightDirectionBlendsTheActiveLights) {
    Vector3 out{9, 9, 9};
    EXPECT_EQ(manager.ComputeObjectLight({0, 0, 0}, &out).Length(), 0.0f);  // no active light
    EXPECT_EQ(out.Length(), 0.0f);

    // A light below the object still shines downwards on it.
    DeviceLight* below = Light({0, -30, 0}, 200);
    manager.Add(below, 0);
    manager.SelectNear({0, 0, 0}, 1, 8);
    Vector3 d = manager.ComputeObjectLight({0, 0, 0}, &out);
    EXPECT_LT(d.y, 0);
    EXPECT_NEAR(d.Length(), 1.0f, 1e-5f);

    // A directional light pointing along +x, far brighter: the blend leans to it.
    DeviceLight sun;
    sun.type = kLightDirectional;
    sun.diffuse = {30, 30, 30, 1};
    sun.direction = {1, 0, 0};
    manager.Add(&sun, kLightFlagDirectional);
    manager.SelectNear({0, 0, 0}, 1, 8);
    d = manager.ComputeObjectLight({0, 0, 0}, &out);
    EXPECT_GT(d.x, 0.9f);
    EXPECT_NEAR(d.Length(), 1.0f, 1e-5f);
}

TEST_F(LightManagerTest, ObjectLightWithEveryWeightZeroIsStillADirection) {
    // Selected (the radius reaches them) yet beyond their range: every light factor is 0.
    manager.Add(Light({500, 0, 0}, 100), 0);
    manager.Add(Light({0, 0, 500}, 100), 0);
    ASSERT_EQ(manager.SelectNear({0, 0, 0}, 1000, 8), 2);
    Vector3 d = manager.ComputeObjectLight({0, 0, 0}, nullptr);
    ASSERT_TRUE(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z));
    EXPECT_NEAR(d.Length(), 1.0f, 1e-5f);
}

// The device lights what the manager selects: a lit and an unlit triangle side by side.
class LightPixelTest : public drawtest::DrawTest {};

TEST_F(LightPixelTest, TheSelectedLightLightsOneTriangleAndNotTheOther) {
    LightManager manager;
    manager.Reset();
    LookDownZ();
    renderDevice->SetRenderState(kRsLighting, 1);

    // A red light in front of the left triangle, out of reach of the right one.
    DeviceLight light;
    FillPointLight(&light, {-5, 0, -4}, 0xFFFF0000, 9, 1, 0, 0, 0);
    light.attenuation0 = 1;
    light.attenuation1 = light.attenuation2 = 0;
    manager.Add(&light, 0);

    auto triangle = [](float x) {
        int32_t first = 0;
        auto* v = static_cast<Vertex3D*>(renderDevice->LockVertexBuffer(vertexBuffer3D, &first, 3));
        ASSERT_NE(v, nullptr);
        const float corners[3][2] = {{x - 4, -4}, {x + 4, -4}, {x, 4}};
        for (int i = 0; i < 3; ++i) v[i] = {corners[i][0], corners[i][1], -10, 0, 0, 1, 0xFFFFFFFF, 0, 0};
        renderDevice->UnlockVertexBuffer(vertexBuffer3D);
        renderDevice->DrawPrimitive(kPrimTriangleList, vertexBuffer3D, static_cast<uint32_t>(first), 3);
    };
    ASSERT_TRUE(renderDevice->BeginScene());
    EXPECT_EQ(manager.SelectNear({-5, 0, -10}, 1, 8), 1);
    triangle(-5);
    EXPECT_EQ(manager.SelectNear({5, 0, -10}, 1, 8), 0);
    triangle(5);
    renderDevice->EndScene();

    // Eye at the origin, 90 degrees: x = -5 at distance 10 lands at 16, x = 5 at 48.
    uint32_t lit = Pixel(16, 36), unlit = Pixel(48, 36);
    EXPECT_GT(devtest::Channel(lit, 16), 150) << std::hex << lit;  // lit per vertex: a little under full
    EXPECT_EQ(lit & 0xFFFF, 0u) << std::hex << lit;
    EXPECT_EQ(unlit, 0u) << std::hex << unlit;  // white, but with no light and no ambient: black
    EXPECT_EQ(Pixel(32, 4), 0u);                // background
    manager.Clear();
}

TEST_F(LightPixelTest, AResetEmptiesTheGamesLightsAndTakesTheDevicesCap) {
    DeviceLight light;
    FillPointLight(&light, {0, 0, 0}, 0xFFFFFFFF, 100, 0, 1, 0.75f, 0.4f);
    lightManager.Add(&light, 0);
    ASSERT_EQ(lightManager.NumLights(), 1);
    lightManager.Reset();  // what a mode change with reload calls (DisplayModeTest shows it does)
    EXPECT_EQ(lightManager.NumLights(), 0);
    EXPECT_EQ(lightManager.MaxActive(), static_cast<int>(std::min<uint32_t>(renderDevice->maxActiveLights, 8)));
}

}  // namespace
