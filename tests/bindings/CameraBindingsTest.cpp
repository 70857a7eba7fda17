// The scripts' functions for the current location's standard camera, from Lua 4.0.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "bindings/GameBindings.h"
#include "graphics/GraphicsHooks.h"
#include "location/Location.h"
#include "script/ScriptHooks.h"
#include "support/ScriptTestFixture.h"

namespace {

// Connects the game's script functions and the camera hook for the length of one test. The
// functions reach the camera through whichever location is current, so a test picks its camera
// with SetCurrentLocation.
class CameraBindingsTest : public ScriptTest {
protected:
    void SetUp() override {
        scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
        // Looks the location up at each call, so a change of location takes effect at once, and
        // answers null when there is none.
        standardCameraHooks.currentLocation = []() -> CameraLocation* {
            return CurrentLocation() ? &CurrentLocation()->CameraView() : nullptr;
        };
        ScriptTest::SetUp();
    }
    void TearDown() override {
        // The location a test made current is local to its body, so the global pointer must not
        // outlast the test.
        SetCurrentLocation(nullptr);
        scriptHostHooks.functionGroups[kScriptGroupGame] = {};
        standardCameraHooks.currentLocation = nullptr;
        ScriptTest::TearDown();
    }
    // Reads a script global as a number. A nil global has the text "nil", on which std::stod
    // throws, so a missing value fails the test instead of passing for 0.
    static double Number(const char* name) { return std::stod(Global(name)); }
};

TEST_F(CameraBindingsTest, WithoutALocationTheyAnswerNothing) {
    ASSERT_EQ(Run("a = CameraPos({x = 1, y = 2, z = 3}) b = CameraDir() c = CameraRx() d, e = CameraPosDir()\n"
                  "f = CameraEnable(1) CameraStandard()\n"),
              0)
        << ErrorLog();
    ExpectGlobals({{"a", "nil"}, {"b", "nil"}, {"c", "nil"}, {"d", "nil"}, {"e", "nil"}, {"f", "nil"}});
}

TEST_F(CameraBindingsTest, VectorsAreReadAndSetOnlyFromTables) {
    Location location;
    SetCurrentLocation(&location);
    StandardCamera& camera = location.Camera();
    // Cleared so that the check after the loop sees only a mark set by the scripts.
    location.Look().viewChanged = 0;
    struct Case {
        const char* script;
        Vector3 position, direction;
    };
    // Each case starts from the camera the one before left behind, so an "unchanged" row repeats
    // the values above it. CameraPosDir needs both vectors and sets neither if one is missing.
    const Case cases[] = {
        {"p = CameraPos({x = 10, y = 200, z = -30})", {10, 200, -30}, {0, 0, -1}},
        {"p = CameraPos(5)", {10, 200, -30}, {0, 0, -1}},  // not a table: unchanged
        {"p = CameraDir({x = 1, y = 0, z = 0})", {10, 200, -30}, {1, 0, 0}},
        {"p, d = CameraPosDir({x = 1, y = 2, z = 3})", {10, 200, -30}, {1, 0, 0}},  // only one: unchanged
        {"p, d = CameraPosDir({x = 1, y = 2, z = 3}, {x = 0, y = -1, z = 0})", {1, 2, 3}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ASSERT_EQ(Run(std::string(c.script) + " px, py, pz = CameraPos().x, CameraPos().y, CameraPos().z\n"
                                              " dx, dy, dz = CameraDir().x, CameraDir().y, CameraDir().z\n"),
                  0)
            << ErrorLog();
        EXPECT_EQ(camera.Position().x, c.position.x);
        EXPECT_EQ(camera.Position().z, c.position.z);
        EXPECT_DOUBLE_EQ(Number("px"), c.position.x);
        EXPECT_DOUBLE_EQ(Number("py"), c.position.y);
        EXPECT_DOUBLE_EQ(Number("pz"), c.position.z);
        EXPECT_DOUBLE_EQ(Number("dx"), c.direction.x);
        EXPECT_DOUBLE_EQ(Number("dy"), c.direction.y);
        EXPECT_DOUBLE_EQ(Number("dz"), c.direction.z);
    }
    EXPECT_EQ(location.Look().viewChanged, 1) << "a camera moved by a script rebuilds the view";

    ASSERT_EQ(Run("CameraDir({x = 1, y = 0, z = 0}) rx, ry = CameraRx(), CameraRy()\n"
                  "u = CameraVUp({x = 0, y = 0, z = 1}) ux, uy, uz = u.x, u.y, u.z\n"),
              0)
        << ErrorLog();
    EXPECT_NEAR(Number("rx"), 0, 1e-6);
    // Turning (0, 0, -1) by -pi/2 about y gives x = -sin(-pi/2) = 1, the direction just set; it is
    // level, so rx stays 0.
    EXPECT_NEAR(Number("ry"), -M_PI / 2, 1e-5);
    ExpectGlobals({{"ux", "0"}, {"uy", "0"}, {"uz", "1"}});
}

TEST_F(CameraBindingsTest, EnableAndStandard) {
    Location location;
    SetCurrentLocation(&location);
    StandardCamera& camera = location.Camera();
    // Off is answered as nil, one value as every flag, not as no value at all.
    ASSERT_EQ(Run("function pack(...) return arg end\n"
                  "a = CameraEnable() b = CameraEnable(0) c = CameraEnable()\n"
                  "n = pack(CameraEnable()).n\n"),
              0)
        << ErrorLog();
    ExpectGlobals({{"a", "1"}, {"b", "nil"}, {"c", "nil"}, {"n", "1"}});
    EXPECT_FALSE(camera.inputEnabled);
    ASSERT_EQ(Run("CameraEnable(1)\n"), 0) << ErrorLog();
    EXPECT_TRUE(camera.inputEnabled);

    // Neither value can come from the CameraPosDir call below, which leaves a level view at height
    // 10, so finding them afterwards shows that CameraStandard applied them.
    camera.standardRx = -0.5f;
    camera.standardHeight = 321;
    ASSERT_EQ(Run("CameraPosDir({x = 0, y = 10, z = 0}, {x = 0, y = 0, z = -1}) CameraStandard()\n"), 0) << ErrorLog();
    EXPECT_FLOAT_EQ(camera.rx, -0.5f);
    EXPECT_FLOAT_EQ(camera.Position().y, 321);
}

}  // namespace
