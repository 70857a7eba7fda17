// The view, display, sound and option functions of the scripts on the real device and OpenAL Soft's "wave"
// back end: the 3-D view's margins applied to the device, the screen's scale, display modes from the device's
// own list, gamma, dynamic lights, shadow types, screenshots, the listener's gain and the cheat words, as Lua
// 4.0 case tables.

#include <gtest/gtest.h>

#include <AL/al.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "actors/Ai.h"
#include "audio/SoundSystem.h"
#include "bindings/GameBindings.h"
#include "foundation/AppState.h"
#include "graphics/Background.h"
#include "graphics/Lights.h"
#include "objects/Object3D.h"
#include "script/ScriptHooks.h"
#include "support/DeviceScriptFixture.h"
#include "support/FontFixtures.h"
#include "support/LuaCaseTable.h"
#include "support/SoundFixtures.h"

namespace {

const std::string kViewCheck = std::string(kLuaCaseCheck) + "function pack(...) return arg end\n";

class ViewBindingsTest : public DeviceScriptTest {
protected:
    // The program's own folder, where it stands before a test's scratch folder: it lasts as long as the program.
    static void SetUpTestSuite() { programFolder = std::filesystem::current_path(); }
    static inline std::filesystem::path programFolder;
    void SetUp() override {
        scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
        DeviceScriptTest::SetUp();
        previousShadowType = shadowType;
    }
    void TearDown() override {
        DeviceScriptTest::TearDown();
        scriptHostHooks.functionGroups[kScriptGroupGame] = {};
        background = Background{};
        cheatAiOff = cheatImmortal = cheatSuperItems = cheatSuperDamage = 0;
        screenshotRequested = false;
        std::snprintf(screenshotName, sizeof screenshotName, "%s", "scr");
        shadowType = previousShadowType;  // as the tests after these find it: the engine's start value
        lightManager.EnableDynamic(true);
    }
    int previousShadowType = 0;
    void RunCases(const std::string& cases) {
        ASSERT_EQ(Run(kViewCheck + cases), 0) << ErrorLog();
        EXPECT_EQ(Global("failures"), "");
    }
};

// A side answers its margin and, with pixels, sets it first; a side of the wrong case answers nothing; any
// pixels re-apply the view inset by the margins on the device.
TEST_F(ViewBindingsTest, Margin3DSetsTheMarginsAndReappliesTheView) {
    background.SetMarginLeft(5);
    background.ResetViewport();  // the device's view back to the whole screen
    RunCases(
        "local l = Margin3D('L')\n"
        "local lower = pack(Margin3D('l', 10))\n"
        "run({{'left read', l, 5}, {'lower case answers nothing', lower.n, 0}})\n");
    EXPECT_EQ(background.MarginLeft(), 5);
    EXPECT_EQ(renderDevice->viewport.x, 5u);  // re-applied for the unknown side too
    EXPECT_EQ(renderDevice->viewport.width, static_cast<uint32_t>(kSize - 5));

    RunCases(
        "run({{'left', Margin3D('L', 10), 10}, {'right', Margin3D('R', 6), 6}, {'top', Margin3D('T', 3), 3},\n"
        "     {'bottom', Margin3D('B', 8), 8}, {'negative reads', Margin3D('B', -4), 8}})\n");
    EXPECT_EQ(renderDevice->viewport.x, 10u);
    EXPECT_EQ(renderDevice->viewport.y, 3u);
    EXPECT_EQ(renderDevice->viewport.width, static_cast<uint32_t>(kSize - 16));
    EXPECT_EQ(renderDevice->viewport.height, static_cast<uint32_t>(kSize - 11));
    // Margins beyond any screen switch the inset view off; two of them do not add up past an int.
    RunCases(
        "local l = Margin3D('L', 1e300) local r = Margin3D('R', 1e300)\n"
        "run({{'huge margins alike', l, r}, {'a whole number', l, floor(l)}})\n");
    EXPECT_FALSE(background.MarginsActive());
    EXPECT_GT(background.MarginHorizontal(), 0);
    ExpectScriptError("Margin3D()", "bad argument #1 to \"Margin3D\"");
    ExpectScriptError("Margin3D({})", "bad argument #1 to \"Margin3D\"");
}

// The screen over a design size; a design size of 0 has no finite scale and is the argument error.
TEST_F(ViewBindingsTest, ScaleWidthAndHeightDivideTheScreen) {
    RunCases("run({{'width', ScaleWidth(" + std::to_string(kSize / 4) + "), 4}, {'height', ScaleHeight(" +
             std::to_string(kSize * 2) + "), 0.5}})\n");
    for (const char* bad : {"ScaleWidth(0)", "ScaleHeight(0)", "ScaleWidth()", "ScaleHeight('x')"})
        ExpectScriptError(bad, "bad argument #1 to \"Scale");
}

// The device's own list filtered by a minimum size: each entry names its index in the whole list; the second
// result is the current mode's position among them, nil when it is not listed (a window has none).
TEST_F(ViewBindingsTest, DisplayModesComeFromTheDevicesList) {
    const AdapterInfo* adapter = renderDevice->pAdapter;
    ASSERT_NE(adapter, nullptr);
    ASSERT_NE(adapter->modes, nullptr);
    ASSERT_GT(adapter->numModes, 0u);
    // The smallest size that leaves out the first mode: ids then start past it.
    const DisplayModeInfo& first = adapter->modes[0];
    const uint32_t minWidth = first.width + 1;
    std::string expected = "local want = {}\n";
    for (uint32_t i = 0; i < adapter->numModes; ++i) {
        const DisplayModeInfo& m = adapter->modes[i];
        if (m.width < minWidth) continue;
        expected += "tinsert(want, {w = " + std::to_string(m.width) + ", h = " + std::to_string(m.height) +
                    ", b = " + std::to_string(m.bitsPerPixel) + ", id = " + std::to_string(i) + "})\n";
    }
    RunCases(expected + "local modes, current = GetDisplayModes(" + std::to_string(minWidth) +
             ")\n"
             "local all, current2 = GetDisplayModes()\n"
             "run({{'count', getn(modes), getn(want)}, {'current', current, nil}, {'all', getn(all), " +
             std::to_string(adapter->numModes) +
             "}, {'no current mode in a window', current2, nil}, {'GetDisplayMode', GetDisplayMode(), nil},\n"
             "     {'Fsaa', Fsaa(), " +
             (videoFsaa ? "1" : "nil") +
             "}})\n"
             "for i = 1, getn(want) do\n"
             "  for k, v in want[i] do run({{'mode ' .. i .. ' ' .. k, modes[i][k], v}}) end\n"
             "end\n");
    ExpectScriptError("SetDisplayMode('x')", "bad argument #1 to \"SetDisplayMode\"");
}

// Settings kept by the device, the light manager and the globals, each answered as it then stands.
TEST_F(ViewBindingsTest, SettingsAnswerAsTheyNowStand) {
    frameClock.actFrameTime = 0.04;
    RunCases(
        "local g0, g1 = Gamma(0.5)\n"
        "local h0, h1 = Gamma(nil, -0.25)\n"
        "local r0, r1 = Gamma()\n"
        "local n0, n1 = Gamma(0/0, 1e300)\n"
        "local off = pack(DynamicLights(0))\n"
        "local on = DynamicLights(1) local again = DynamicLights(1)\n"
        "run({\n"
        "  {'gamma base', g0, 0.5}, {'brightness kept', g1, 0}, {'base kept', h0, 0.5}, {'brightness', h1, -0.25},\n"
        "  {'gamma read', r0 + r1, 0.25}, {'no float: base kept', n0, 0.5}, {'no float: brightness kept', n1, -0.25},\n"
        "  {'lights off', off[1], nil}, {'lights on', on, 1}, {'lights on again', again, 1},\n"
        "  {'shadow 7', ShadowsType(7), 4}, {'shadow -1', ShadowsType(-1), 0}, {'shadow 2.9', ShadowsType(2.9), 2},\n"
        "  {'shadow read', ShadowsType(), 2},\n"
        "  {'frame time', ActFrameTime(), 0.04},\n"
        "})\n");
    EXPECT_FALSE(lightManager.DynamicOff());
    EXPECT_EQ(shadowType, 2);
    fontfix::TwoCells().Write("f.tga");
    ASSERT_EQ(Run("ReloadFontTextures(CreateFont('f.tga', 'ab'))"), 0) << ErrorLog();
    ExpectScriptError("ReloadFontTextures(1)", "bad argument #1 to \"ReloadFontTextures\"");
    // The standard camera's file needs a location: without one nothing is written.
    ASSERT_EQ(Run("CameraSaveNewStandardToFile('cam.txt')"), 0) << ErrorLog();
    EXPECT_FALSE(std::filesystem::exists("cam.txt"));
    ExpectScriptError("CameraSaveNewStandardToFile()", "bad argument #1 to \"CameraSaveNewStandardToFile\"");
    ExpectScriptError("CameraLoadStandardFromFile({})", "bad argument #1 to \"CameraLoadStandardFromFile\"");
}

// A name becomes the next screenshot's (cut to 255 characters); an empty one keeps the last; each asks for one.
TEST_F(ViewBindingsTest, ScreenShotNamesAndRequestsTheNextPicture) {
    const struct {
        std::string argument;
        std::string name;
    } cases[] = {
        {"'shots\\\\first'", "shots\\first"},
        {"''", "shots\\first"},
        {"strrep('n', 300)", std::string(255, 'n')},
    };
    for (const auto& c : cases) {
        screenshotRequested = false;
        ASSERT_EQ(Run("ScreenShot(" + c.argument + ")"), 0) << ErrorLog();
        EXPECT_TRUE(screenshotRequested) << c.argument;
        EXPECT_EQ(std::string(screenshotName), c.name) << c.argument;
    }
    screenshotRequested = false;
    ExpectScriptError("ScreenShot()", "bad argument #1 to \"ScreenShot\"");
    EXPECT_FALSE(screenshotRequested);
}

// The words in any case through the game manager, a number as its text; anything else is ignored.
TEST_F(ViewBindingsTest, CheatTakesWordsAndIgnoresTheRest) {
    ASSERT_EQ(Run("Cheat('IMMORTAL') Cheat('super  items') Cheat() Cheat({}) Cheat(5) Cheat(nil)"), 0) << ErrorLog();
    EXPECT_EQ(cheatImmortal, 1);
    EXPECT_EQ(cheatSuperItems, 0);  // two blanks: no word
    ASSERT_EQ(Run("Cheat('off')"), 0) << ErrorLog();
    EXPECT_EQ(cheatImmortal, 0);
}

// The listener's gain reaches OpenAL Soft (never below 0); clearing stops and removes every positional source.
TEST_F(ViewBindingsTest, ListenerGainAndClearingReachOpenAl) {
    // OpenAL Soft reads its configuration once a process: the wave file it names must stay reachable for the
    // tests that open the device after this one, so it lies in the program's folder, not this test's own.
    const std::string config = programFolder / ("openal-" + std::to_string(getpid()) + ".conf");
    const std::string wave = programFolder / ("openal-" + std::to_string(getpid()) + ".wav");
    std::ofstream(config) << "[general]\ndrivers=wave\n[wave]\nfile=" << wave << "\n";
    setenv("ALSOFT_CONF", config.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    ScratchDirectory::Write("data/sounds/hum.wav",
                            soundfix::WavBytes(soundfix::WavSpec{}, soundfix::Tone(440, 22050, 0.5)));
    ASSERT_TRUE(soundSystem.Init());
    SoundSet set;
    soundSystem.AttachSoundSet(&set, Vector3{0, 0, 0}, Vector3{0, 0, -1});
    Vector3 at{0, 0, -10};
    ASSERT_GT(soundSystem.PlayAt("data\\sounds\\hum.wav", 1, &at, 500, 1, 1, 0), 0);
    soundSystem.Update();
    ASSERT_FALSE(set.sources.empty());

    RunCases("run({{'half', OpenALVolume(0.5), 0.5}, {'read', OpenALVolume(), 0.5}})\n");
    ALfloat gain = -1;
    alGetListenerf(AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.5f);
    RunCases(
        "run({{'not a number', OpenALVolume(0/0), 0.5}, {'beyond a float', OpenALVolume(-1e300), 0.5},\n"
        "     {'below 0', OpenALVolume(-2), 0}})\nSoundsClear()\n");
    alGetListenerf(AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.0f);
    EXPECT_TRUE(set.sources.empty());

    soundSystem.DetachSoundSet(nullptr);
    set.FreeSources();
    set.FreeBuffers();
    soundSystem.loadingSet = nullptr;
    soundSystem.Shutdown();
    unsetenv("ALSOFT_CONF");
    unsetenv("ALSOFT_DRIVERS");
    std::filesystem::remove(config);
    std::filesystem::remove(wave);
}

}  // namespace
