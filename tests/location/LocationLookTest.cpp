// A location's light colour, fog, lights, switches, camera rectangle and texture brush group.

#include <gtest/gtest.h>

#include <string>

#include "graphics/Lights.h"
#include "location/Location.h"
#include "location/LocationHooks.h"
#include "location/PlacedObject.h"
#include "script/ScreenFunctions.h"

namespace {

// The kind goes in through kindFlags, set in the constructor's body, while name, position and
// light come from plain members that a test can change after handing the object over.
class PointDev : public DevObjectView {
public:
    PointDev(const char* text, uint32_t kind, Vector3 at) : label(text), at(at) { kindFlags = kind; }
    Vector3 GetPosition() const override { return at; }
    const char* GetName() const override { return label.c_str(); }
    // Hands out the address of its own member, so a test can look the light up in the manager by
    // that same address. Null stands for a light that is switched off.
    const DeviceLight* DynamicLight() const override { return dynamicOn ? &light : nullptr; }
    std::string label;
    Vector3 at;
    DeviceLight light;
    bool dynamicOn = true;
};

// Counts the calls the location makes on its placed objects.
class CountingObject : public PlacedObject {
public:
    bool CastsShadow() const override { return false; }
    bool RayTest(const Vector3&, const Vector3&, Vector3*, float*, const void*) override { return false; }
    void UpdateLight() override { ++lightUpdates; }
    void ApplyColours() override { ++colourUpdates; }
    // The field starts at -1, so a call with false (0) can be told apart from no call at all.
    void SetEditorMode(bool on) override { editor = on ? 1 : 0; }
    int lightUpdates = 0, colourUpdates = 0, editor = -1;
};

// Restores the switches the tests change.
class LocationLookTest : public ::testing::Test {
protected:
    // These switches and hooks are globals that outlive each test's Location, so a test that
    // leaves one changed would alter the tests after it.
    void TearDown() override {
        locationUpdateEnabled = locationRenderEnabled = locationEditorEnabled = 1;
        locationHooks = LocationHooks{};
    }
};

}  // namespace

// The ratio is the stored start over the distance, and the distance is the stored end without its
// sign: 300 / 2000 = 0.15 and -900 / 1250 = -0.72. The end's sign survives in endFactor, which is
// 1 for an end of 0.
TEST_F(LocationLookTest, FogKeepsSignsAndLimits) {
    struct Case {
        int start, end;
        int storedStart, storedEnd;
        float ratio, endFactor, distance;
        bool on;
    };
    // The INT32_MIN row guards the order of steps: its absolute value does not fit an int, so the
    // limit of -2000 has to apply before the sign is dropped.
    const Case cases[] = {
        {300, 5000, 300, 2000, 0.15f, 1, 2000, true},         // the end limited by fogMax
        {-900, -1250, -900, -1250, -0.72f, -1, 1250, false},  // a negative start: off, distances kept
        {1500, 1000, 1000, 1000, 1, 1, 1000, true},           // the start limited by the end
        {500, 0, 0, 0, 0, 1, 0, false},                       // an end of 0: no ratio, fog off
        {-500, 0, 0, 0, 0, 1, 0, false},
        {INT32_MIN, INT32_MIN, -2000, -2000, -1, -1, 2000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.end));
        Location location;
        // Cleared first, so that the check at the end of the loop shows SetFog itself raised it.
        location.Look().viewChanged = 0;
        location.Look().SetFog(c.start, c.end);
        const LocationFog& fog = location.Look().fog;
        EXPECT_EQ(fog.start, c.storedStart);
        EXPECT_EQ(fog.end, c.storedEnd);
        EXPECT_FLOAT_EQ(fog.startRatio, c.ratio);
        EXPECT_FLOAT_EQ(fog.endFactor, c.endFactor);
        EXPECT_FLOAT_EQ(fog.distance, c.distance);
        EXPECT_EQ(fog.On(), c.on);
        EXPECT_TRUE(location.Look().viewChanged);
    }
}

TEST_F(LocationLookTest, GreyLightGivesAmbientSeventyAndDarkerWater) {
    Location location;
    // The raw pointer is kept after Add so that the counters can be read through it later.
    auto* object = new CountingObject;
    location.Placed().Add(object);
    location.SetLightColor(0xFF808080u);
    EXPECT_EQ(ambientColor, 0xFF464646u);                    // 128 x 0.55 = 70
    EXPECT_EQ(location.Water().waterColorLow, 0xDD00114Cu);  // (0, 17, 76), alpha 221
    // The same darkened colour as the low one, with an alpha of 0x60 = 96 in place of 221.
    EXPECT_EQ(location.Water().waterColorHigh, 0x6000114Cu);
    EXPECT_EQ(object->colourUpdates, 1);
    const DeviceLight& sun = location.Look().sunLight;
    EXPECT_EQ(sun.type, kLightDirectional);
    // Each colour byte is divided by 255, so 0x80 gives 128 / 255, about 0.502, and the alpha byte
    // 0xFF gives 1.
    EXPECT_FLOAT_EQ(sun.diffuse.r, 128 / 255.0f);
    EXPECT_FLOAT_EQ(sun.diffuse.a, 1);
    EXPECT_FLOAT_EQ(sun.attenuation0, 1);
    EXPECT_GT(sun.range, 1e18f);
    // The static models see the light colour too.
    EXPECT_FLOAT_EQ(location.LightColor().x, 128 / 255.0f);

    // A white light and the default water: the highlight's alpha reaches 246.
    location.SetLightColor(0xFFFFFFFFu);
    EXPECT_EQ(location.Water().waterOverlayColor >> 24, 246u);
}

TEST_F(LocationLookTest, LightsAreRegisteredByAddressWhileCurrentAndReleased) {
    // Static, so the lambda can return its address without a capture and the manager outlives the
    // location registered with it.
    static LightManager lights;
    locationHooks.lightManager = [] { return &lights; };
    Location location;
    auto* lamp = new PointDev("lamp", kDevLightPoint, {});
    auto* dark = new PointDev("dark", kDevLightPoint, {});
    dark->dynamicOn = false;
    location.DevObjects().Add(lamp);
    location.DevObjects().Add(dark);
    location.DevObjects().Add(new PointDev("p", kDevPoint, {}));
    auto* object = new CountingObject;
    location.Placed().Add(object);

    location.SetupLights();
    EXPECT_EQ(location.ObjectLighting().Manager(), &lights);
    // The sun and the lamp. "dark" has the right kind but returns no light; "p" does return one,
    // but its kind is kDevPoint, so it is not counted.
    EXPECT_EQ(lights.NumLights(), 2);
    // The address of the light record is the key, so a record has to stay where it is for as long
    // as it is registered.
    ASSERT_NE(lights.Find(&location.Look().sunLight), nullptr);
    EXPECT_EQ(lights.Find(&location.Look().sunLight)->flags, kLightFlagDirectional);
    EXPECT_NE(lights.Find(&lamp->light), nullptr);
    EXPECT_EQ(lights.Find(&dark->light), nullptr);
    EXPECT_EQ(object->lightUpdates, 1);

    // A new light colour reaches the registered sun record.
    location.SetLightColor(0xFF102030u);
    EXPECT_EQ(lights.Find(&location.Look().sunLight)->color, 0xFF102030u);

    // Release drops the sun and the lamp together and also detaches the object lighting from the
    // manager.
    location.ReleaseLights();
    EXPECT_EQ(location.ObjectLighting().Manager(), nullptr);
    EXPECT_EQ(lights.NumLights(), 0);
}

TEST_F(LocationLookTest, TheCameraKeepsToTheEdgePointsOutsideTheEditor) {
    Location location;
    // The two points are not sorted: x rises from 100 to 400 while z falls from 900 to 200. The
    // rectangle therefore needs a minimum and maximum for each axis, and the heights 5 and 7 play
    // no part.
    location.DevObjects().Add(new PointDev("_edge_0", kDevPoint, {100, 5, 900}));
    location.DevObjects().Add(new PointDev("_edge_1", kDevPoint, {400, 7, 200}));
    auto* object = new CountingObject;
    location.Placed().Add(object);

    location.EnableEditor(false);
    EXPECT_FALSE(location.EditorEnabled());
    EXPECT_EQ(object->editor, 0);
    const CameraArea& area = location.Look().cameraArea;
    EXPECT_EQ(area.minX, 100);
    EXPECT_EQ(area.maxX, 400);
    EXPECT_EQ(area.minZ, 200);
    EXPECT_EQ(area.maxZ, 900);

    // Turning the editor on replaces the rectangle from the edge points with limits of 10,000,000
    // either way.
    location.EnableEditor(true);
    EXPECT_TRUE(location.EditorEnabled());
    EXPECT_EQ(object->editor, 1);
    EXPECT_EQ(location.Look().cameraArea.minX, -10000000.0f);
    EXPECT_EQ(location.Look().cameraArea.maxZ, 10000000.0f);

    // An edge that is not a POINT leaves the camera free.
    Location other;
    other.DevObjects().Add(new PointDev("_edge_0", kDevPoint, {100, 5, 900}));
    other.DevObjects().Add(new PointDev("_edge_1", kDevSoundPoint, {400, 7, 200}));
    // Set directly, because the editor is still on from the call above and would leave the camera
    // free whatever the edge points were. With it off, only the second point's kind can explain
    // the open limits.
    locationEditorEnabled = 0;
    static_cast<LocationFileSite&>(other).UpdateCameraLimits();
    EXPECT_EQ(other.Look().cameraArea.maxX, 10000000.0f);
}

TEST_F(LocationLookTest, EnableSwitchesUpdateAndDrawing) {
    Location location;
    // Cleared so that the later check shows Enable(false) raised it.
    location.Look().viewChanged = 0;
    location.Enable(false);
    EXPECT_EQ(locationUpdateEnabled, 0);
    EXPECT_EQ(locationRenderEnabled, 0);
    EXPECT_FALSE(location.Camera().inputEnabled) << "the camera stops with the location";
    EXPECT_TRUE(location.Look().viewChanged);
    location.Enable(true);
    EXPECT_EQ(locationUpdateEnabled, 1);
    EXPECT_EQ(locationRenderEnabled, 1);
    EXPECT_TRUE(location.Camera().inputEnabled);

    // Every switch of the editor, on or off, is counted: a walk the player steers with the held button ends
    // at one.
    for (bool editor : {false, true}) {
        // Only the difference is compared, so the switches made earlier in this test or elsewhere
        // do not matter.
        const uint32_t before = location.EditorSwitches();
        location.EnableEditor(editor);
        EXPECT_EQ(location.EditorSwitches(), before + 1);
    }
}

TEST_F(LocationLookTest, OnlyAGroupSomeTileUsesBecomesTheBrushGroup) {
    Location location;
    location.Tiles().AddTextureGroup("grass", 3, false);
    location.SetActiveGroupTexture(3);
    EXPECT_EQ(location.Look().activeTextureGroup, 3);
    // The base is the group times ten: 3 x 10 = 30.
    EXPECT_EQ(location.Look().activeTextureBase, 30);
    location.SetActiveGroupTexture(7);  // no such group
    EXPECT_EQ(location.Look().activeTextureGroup, 3);
    EXPECT_EQ(location.Look().activeTextureBase, 30);

    // The brush keeps its digit; 0 stands for 10.
    location.Look().brushValue = 34;
    // 34 is digit 4 of group 3, so moving to group 5 gives 5 x 10 + 4 = 54.
    location.Look().SetTextureBrushGroup(5);
    EXPECT_EQ(location.Look().brushValue, 54);
    location.Look().brushValue = 40;
    // 40 ends in 0 and so counts as the tenth of group 3, not as part of group 4. In group 2 that
    // becomes 20 + 10 = 30.
    location.Look().SetTextureBrushGroup(2);
    EXPECT_EQ(location.Look().brushValue, 30);
    // A negative value has no digit to carry over, so it stays as it is while the group base still
    // moves to 6 x 10 = 60.
    location.Look().brushValue = -1;
    location.Look().SetTextureBrushGroup(6);
    EXPECT_EQ(location.Look().brushValue, -1);
    EXPECT_EQ(location.Look().brushGroupBase, 60);
}
