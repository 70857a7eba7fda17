// The scripts' camera path edited point by point, saved and loaded through the game folder, and drawn on the
// real device: Lua 4.0 tables of cases through the script host.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bindings/GameBindings.h"
#include "graphics/CameraPath.h"
#include "graphics/Projection.h"
#include "script/ScriptHooks.h"
#include "support/DeviceScriptFixture.h"
#include "support/ScriptTestFixture.h"

namespace {

namespace fs = std::filesystem;

// Five points round a loop, each looking along +z (the rotation entry x, y, z, 0).
constexpr const char* kFivePoints =
    "CamPathInit()\n"
    "CamPathAddPoint({x = 0, y = 0, z = 0}, {x = 0, y = 0, z = 1})\n"
    "CamPathAddPoint({x = 100, y = 10, z = 0}, {x = 0, y = 0, z = 1})\n"
    "CamPathAddPoint({x = 150, y = 20, z = 100}, {x = 0, y = 0, z = 1})\n"
    "CamPathAddPoint({x = 50, y = 0, z = 180}, {x = 0, y = 0, z = 1})\n"
    "CamPathAddPoint({x = -40, y = 5, z = 80}, {x = 0, y = 0, z = 1})\n";

class CameraPathBindingsTest : public ScriptTest {
protected:
    void SetUp() override {
        scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
        ScriptTest::SetUp();
    }
    void TearDown() override {
        camPath.Stop();
        camPath.Clear();
        ScriptTest::TearDown();
        scriptHostHooks.functionGroups[kScriptGroupGame] = {};
    }
};

std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

TEST_F(CameraPathBindingsTest, PointsAreSelectedChangedMeasuredAndDeleted) {
    RunCases(
        "CamPathInit()\n"
        "local none = pack(CamPathDistToCurrentPoint({x = 0, y = 0, z = 0})).n\n"
        "CamPathChangePoint({x = 1, y = 1, z = 1}, {x = 0, y = 0, z = 1}) CamPathDelPoint()\n"
        "CamPathAddPoint({x = 0, y = 0, z = 0}, {x = 0, y = 0, z = 1})\n"
        "CamPathAddPoint({x = 10, y = 0, z = 0}, {x = 0, y = 0, z = 1})\n"
        "CamPathAddPoint({x = 20, y = 0, z = 0}, {x = 0, y = 0, z = 1})\n"
        "local last = CamPathDistToCurrentPoint({x = 20, y = 3, z = 4})\n"
        "CamPathSelectPoint({x = 5, y = 0, z = 0})\n"  // as near to the first as to the second
        "local first = CamPathDistToCurrentPoint({x = 0, y = 0, z = 0})\n"
        "CamPathChangePoint({x = -1, y = 2, z = 3}, {x = 1, y = 0, z = 0})\n"
        "local changed = CamPathDistToCurrentPoint({x = -1, y = 2, z = 3})\n"
        "CamPathDelPoint()\n"  // the first went: the next is current
        "local next = CamPathDistToCurrentPoint({x = 10, y = 0, z = 0})\n"
        "CamPathSelectPoint({x = 100, y = 0, z = 0}) CamPathDelPoint()\n"  // the last went: the one before
        "local before = CamPathDistToCurrentPoint({x = 10, y = 0, z = 0})\n"
        "run({{'no current point', none, 0}, {'to the last added', last, 5}, {'equal: the first', first, 0},\n"
        "     {'changed', changed, 0}, {'after the first went', next, 0}, {'after the last went', before, 0}})\n");
    EXPECT_EQ(camPath.count, 1);
    EXPECT_EQ(camPath.selected, 0);
    EXPECT_FLOAT_EQ(camPath.points[0].x, 10);

    // While the path runs, its points stay as they are.
    ASSERT_EQ(Run(std::string(kFivePoints) + "CamPathStart(0)\n"
                                             "CamPathChangePoint({x = 9, y = 9, z = 9}, {x = 1, y = 0, z = 0})\n"
                                             "CamPathDelPoint()\n"),
              0)
        << ErrorLog();
    EXPECT_EQ(camPath.count, 5);
    EXPECT_FLOAT_EQ(camPath.points[4].x, -40);
    EXPECT_FLOAT_EQ(camPath.rotations[4].z, 1);

    const std::pair<const char*, const char*> errors[] = {
        {"CamPathChangePoint({x = 1, y = 2, z = 3})", "bad argument #2 to \"CamPathChangePoint\""},
        {"CamPathSelectPoint(1, 2, 3)", "bad argument #1 to \"CamPathSelectPoint\""},
        {"CamPathDistToCurrentPoint()", "bad argument #1 to \"CamPathDistToCurrentPoint\""},
        {"CamPathSave()", "bad argument #1 to \"CamPathSave\""},
        {"CamPathLoad({})", "bad argument #1 to \"CamPathLoad\""},
    };
    for (const auto& [snippet, error] : errors) ExpectScriptError(snippet, error);
}

// Saved in the game folder as the path's own text, read back point for point; fewer than five points and a
// path leading out of the game folder write nothing.
TEST_F(CameraPathBindingsTest, APathSavedAndLoadedComesBackWhole) {
    ASSERT_EQ(Run(std::string(kFivePoints) + "CamPathSave('paths\\\\fly.cam')\n"
                                             "CamPathSave('..\\\\outside.cam')\n"),
              0)
        << ErrorLog();
    const std::string saved = camPath.Format();
    EXPECT_EQ(FileText("paths/fly.cam"), saved);
    EXPECT_FALSE(fs::exists("../outside.cam"));

    RunCases(
        "CamPathInit()\n"
        "CamPathLoad('PATHS\\\\fly.cam')\n"
        "local started = CamPathStart(0)\n"
        "local p = CamPathGetPos(2)\n"  // a whole segment time: the third point
        "CamPathStop()\n"
        "CamPathDelPoint() CamPathSave('paths\\\\few.cam')\n"
        "CamPathLoad('paths\\\\missing.cam')\n"
        "run({{'started', started, 1}, {'x', p.x, 150}, {'y', p.y, 20}, {'z', p.z, 100},\n"
        "     {'missing: empty', CamPathStart(0), nil}})\n");
    EXPECT_FALSE(fs::exists("paths/few.cam"));
    ASSERT_EQ(Run("CamPathLoad('paths\\\\fly.cam')\n"), 0) << ErrorLog();
    EXPECT_EQ(camPath.Format(), saved);
}

// CamPathDraw shows the spline for the editor: magenta along the path, the view frames in yellow.
class CameraPathDrawBindingsTest : public DeviceScriptTest {
protected:
    void SetUp() override {
        scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
        DeviceScriptTest::SetUp();
    }
    void TearDown() override {
        camPath.Stop();
        camPath.Clear();
        DeviceScriptTest::TearDown();
        scriptHostHooks.functionGroups[kScriptGroupGame] = {};
    }
};

TEST_F(CameraPathDrawBindingsTest, CamPathDrawShowsThePathFromAbove) {
    renderDevice->SetRenderState(kRsLighting, 0);
    Camera camera;
    camera.pos = {50, 400, 90};
    camera.dir = {0, -1, 0};
    camera.up = {0, 0, -1};
    camera.zFar = 2000;
    camera.sx = camera.sy = kSize;
    ASSERT_TRUE(camera.Apply(renderDevice));
    renderDevice->SetWorldMatrix(&identityMatrix);

    ASSERT_EQ(Run(std::string(kFivePoints)), 0) << ErrorLog();
    EXPECT_EQ(CountPixels(0xFF00FF), 0);
    ASSERT_EQ(Run("CamPathDraw()\n"), 0) << ErrorLog();
    EXPECT_GT(CountPixels(0xFF00FF), 20);
    EXPECT_GT(CountPixels(0xFFFF00), 0);
    EXPECT_FALSE(camPath.playing);  // drawing samples the path and leaves it stopped
}

}  // namespace
