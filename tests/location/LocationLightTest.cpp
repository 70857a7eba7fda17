// The location as the static models' light source: its defaults, the baker through the installed hook
// (angle factor, the light colour, the two sub-mesh switches) and the force-alpha levels.

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/FileStream.h"
#include "location/Location.h"
#include "models/BakedLight.h"
#include "models/ModelLocation.h"
#include "objects/Object3D.h"
#include "support/Mdl2Writer.h"

using namespace mdl2test;

namespace {

class LocationLight : public ::testing::Test {
protected:
    void SetUp() override {
        staticModelHooks.currentLocation = CurrentLocationForModels;
        staticModelHooks.fxDetailFlags = [] { return fxDetailFlags; };
        SetCurrentLocation(&location);
        // Mesh 0 faces the sun (its normals point up), mesh 1 faces away from it (normals down).
        MeshSpec up = Rectangle("up", 0, 0, 1, 1), down = Rectangle("down", 0, 0, 1, 1);
        up.normals = std::vector<Vector3>(4, Vector3{0, 1, 0});
        down.normals = std::vector<Vector3>(4, Vector3{0, -1, 0});
        std::string bytes = WriteMdl2({down, up});
        FileStream stream;
        stream.OpenMemory(bytes.data(), static_cast<int>(bytes.size()));
        ASSERT_TRUE(model.Read(&stream));
    }
    void TearDown() override {
        SetCurrentLocation(nullptr);
        staticModelHooks = StaticModelHooks{};
    }
    Location location;
    Mdl2Model model;
};

TEST_F(LocationLight, DefaultsOfANewLocation) {
    Vector3 light = location.LightDir();
    EXPECT_NEAR(light.Length(), 1, 1e-6);
    EXPECT_NEAR(light.x, 0.9f / std::sqrt(2.62f), 1e-6);
    EXPECT_LT(light.y, 0);
    EXPECT_FLOAT_EQ(static_cast<ModelLocation&>(location).ShadowLight(), 0.5f);
    EXPECT_EQ(location.ForceAlphaLevel("FORCE_ALPHA_LO"), 102);
    EXPECT_EQ(location.ForceAlphaLevel("FORCE_ALPHA_HI"), 34);
    EXPECT_EQ(location.ForceAlphaLevel("FORCE_ALPHA_VHI"), 17);
    EXPECT_EQ(location.ForceAlphaLevel("other"), 0);
    EXPECT_FALSE(static_cast<ModelLocation&>(location).RayToLight({0, -100, 0}));
    EXPECT_EQ(CurrentModelLocation(), &location);
}

TEST_F(LocationLight, TheSunLightsByAngleAndColour) {
    // The identity keeps model y as y: the normals stay as stored.
    location.SetLightDir({0, -1, 0});
    location.SetLightColor({1.0f, 0.5f, 0.0f});
    auto colours = BakeSunLight(model, Matrix4x3::Identity(), SunBakeArgs{});
    EXPECT_EQ((*colours)[0][0], 0xFFFF7F00u);  // facing the sun: 1.0 x the light colour
    EXPECT_EQ((*colours)[1][0], 0xFF4C2600u);  // facing away: 0.3 x the light colour

    const uint8_t noShadow[2] = {0, 1}, noTLight[2] = {1, 0};
    SunBakeArgs args;
    args.noShadow = noShadow;
    args.noTLight = noTLight;
    colours = BakeSunLight(model, Matrix4x3::Identity(), args);
    EXPECT_EQ((*colours)[0][0], 0xFFFFFFFFu);  // grey f, f, f with f = 1.0
    EXPECT_EQ((*colours)[1][0], 0xFFFF7F00u);  // no angle term: 1.0, tinted

    // With a rotation the normals turn with the model.
    Matrix4x3 flip = Matrix4x3::Identity();
    flip.m[1][1] = -1;
    flip.m[2][2] = -1;
    colours = BakeSunLight(model, flip, SunBakeArgs{});
    EXPECT_EQ((*colours)[1][0], 0xFFFF7F00u);
}

}  // namespace
