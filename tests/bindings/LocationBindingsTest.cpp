// The scripts' functions for the current location, from Lua 4.0, and the HUD and mouse-over call-outs.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "audio/StepSounds.h"
#include "bindings/GameBindings.h"
#include "bindings/LocationBindings.h"
#include "foundation/Local.h"
#include "graphics/Background.h"
#include "location/Location.h"
#include "objects/Object3D.h"
#include "script/DrawFunctions.h"
#include "script/ScriptHooks.h"
#include "support/CapturedLog.h"
#include "support/ScratchDirectory.h"
#include "support/ScriptTestFixture.h"

namespace {

// The tests call the location functions from Lua and compare the globals that result with the
// location's own fields and the global switches. Most make a local Location current and then run a
// table of scripts on it in order, so a case starts from what the earlier ones left. The switches,
// the effects' detail bits, the step sounds and the local texts live outside any location.
// TearDown puts them back, while SetUp adds the two texts that the name lookups need.
class LocationBindingsTest : public ScriptTest {
protected:
    void SetUp() override {
        scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
        ScriptTest::SetUp();
        localTable.Clear();
        localTable.Add("trnName.forge", "The Quiet Forge");
        localTable.Add("bioName.north", "The North");
        for (StepSound& entry : stepSounds) entry = StepSound{};
    }
    void TearDown() override {
        SetCurrentLocation(nullptr);
        locationUpdateEnabled = locationRenderEnabled = locationEditorEnabled = 1;
        // 31 is the value of the full level, which the FxType test expects to find at its start.
        fxDetailFlags = 31;
        for (StepSound& entry : stepSounds) entry = StepSound{};
        localTable.Clear();
        scriptHostHooks.functionGroups[kScriptGroupGame] = {};
        ScriptTest::TearDown();
    }
};

}  // namespace

TEST_F(LocationBindingsTest, WithoutALocationTheyAnswerNothing) {
    // GetGroupsTxr is the exception to the nil answers: getn needs a table, so an empty one must
    // come back even without a location.
    ASSERT_EQ(Run("a = Fog(100, 200) b = BkgColor(1) c = TerrainLightColor() d = WaterColor() e = SmokeColor()\n"
                  "f = TerrainEnableEditor(0) g = TrnName(\"x\") h = TrnMusic() t = GetGroupsTxr() n = getn(t)\n"
                  "SetActGroupTxr(3)\n"),
              0)
        << ErrorLog();
    ExpectGlobals({{"a", "nil"},
                   {"b", "nil"},
                   {"c", "nil"},
                   {"d", "nil"},
                   {"e", "nil"},
                   {"f", "nil"},
                   {"g", "nil"},
                   {"h", "nil"},
                   {"n", "0"}});
    // TerrainEnableEditor(0) above left the switch alone, as there was no current location.
    EXPECT_EQ(locationEditorEnabled, 1);
}

TEST_F(LocationBindingsTest, ColoursFogAndSwitchesAreReadAndSet) {
    Location location;
    location.Tiles().AddTextureGroup("sand", 2, false);
    // A group without a name is still listed, with its id and a nil name.
    location.Tiles().AddTextureGroup(nullptr, 5, false);
    SetCurrentLocation(&location);
    struct Case {
        const char* script;
        std::initializer_list<std::pair<const char*, const char*>> globals;
    };
    // The cases share one location. Fog's end of 5000 is held at the far limit of 2000, and colour
    // parts are held within 0..255, so 300 becomes 255 and -5 becomes 0. An argument that is nil
    // or left out keeps its part: after red 255 and green 0, BkgColor(nil, nil, 7.9) changes only
    // blue, cut to 7.
    const Case cases[] = {
        {"s, e, m = Fog()", {{"s", "-900"}, {"e", "-1250"}, {"m", "2000"}}},
        {"Fog(300, 5000) s, e, m = Fog()", {{"s", "300"}, {"e", "2000"}, {"m", "2000"}}},
        {"s, e = Fog(100)", {{"s", "100"}, {"e", "2000"}}},  // the end kept
        {"r, g, b, a = BkgColor(300, -5)", {{"r", "255"}, {"g", "0"}, {"b", "0"}, {"a", "0"}}},
        {"r, g, b, a = BkgColor(nil, nil, 7.9)", {{"r", "255"}, {"g", "0"}, {"b", "7"}, {"a", "0"}}},
        {"r, g, b = TerrainLightColor()", {{"r", "255"}, {"g", "255"}, {"b", "255"}}},
        {"r, g, b = TerrainLightColor(10)", {{"r", "10"}, {"g", "255"}, {"b", "255"}}},
        {"r, g, b = WaterColor()", {{"r", "0"}, {"g", "34"}, {"b", "153"}}},
        {"r, g, b = WaterColor(1, 2, 300)", {{"r", "1"}, {"g", "2"}, {"b", "255"}}},
        {"SmokeColor(100, 300) r, g, b = SmokeColor()", {{"r", "100"}, {"g", "255"}, {"b", "255"}}},
        {"a = TerrainEnableEditor(0) b = TerrainEnableEditor()", {{"a", "nil"}, {"b", "nil"}}},
        {"a = TerrainEnableUpdate(0) b = TerrainEnableRender(2)", {{"a", "nil"}, {"b", "1"}}},
        {"t = GetGroupsTxr() n = getn(t) i1 = t[1].id n1 = t[1].name i2 = t[2].id n2 = t[2].name",
         {{"n", "2"}, {"i1", "2"}, {"n1", "sand"}, {"i2", "5"}, {"n2", "nil"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ASSERT_EQ(Run(std::string(c.script) + "\n"), 0) << ErrorLog();
        ExpectGlobals(c.globals);
    }
    // Red 255, green 0 and blue 7 are packed with an alpha of 0, and the background's clear colour
    // has to follow the location's.
    EXPECT_EQ(location.Look().bkgColor, 0x00FF0007u);
    EXPECT_EQ(background.ClearColor(), 0x00FF0007u);
    // Only red was set, to 10 or 0x0A; the other parts and the full alpha stay.
    EXPECT_EQ(location.Look().lightArgb, 0xFF0AFFFFu);
    EXPECT_EQ(locationEditorEnabled, 0);
    EXPECT_EQ(locationUpdateEnabled, 0);
    // The script passed 2, but the switch holds a plain 1.
    EXPECT_EQ(locationRenderEnabled, 1);

    ASSERT_EQ(Run("SetActGroupTxr(5) SetActGroupTxr(9)\n"), 0) << ErrorLog();
    // No group has the id 9, so the second call leaves 5 active.
    EXPECT_EQ(location.Look().activeTextureGroup, 5);
    ExpectScriptError("SetActGroupTxr()", "bad argument #1 to \"SetActGroupTxr\"");
}

// The effects' detail works with or without a location: each level has its bits, and a level outside 1..4 or
// no number leaves them.
TEST_F(LocationBindingsTest, FxTypeSetsTheEffectsDetailBits) {
    struct Case {
        const char* script;
        const char* level;
        uint32_t flags;
    };
    // The order matters: once level 3 has set 23, the levels 0 and 5 and the string "1" must all
    // leave it there. A fraction is cut, so 2.9 is level 2.
    const Case cases[] = {
        {"a = FxType()", "4", 31},      {"a = FxType(1)", "1", 0},  {"a = FxType(2.9)", "2", 1},
        {"a = FxType(3)", "3", 23},     {"a = FxType(0)", "3", 23}, {"a = FxType(5)", "3", 23},
        {"a = FxType(\"1\")", "3", 23}, {"a = FxType(4)", "4", 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ASSERT_EQ(Run(std::string(c.script) + "\n"), 0) << ErrorLog();
        ExpectGlobals({{"a", c.level}});
        EXPECT_EQ(fxDetailFlags, c.flags);
    }
    // Bits set elsewhere that make no level are read as the full level, and become it.
    fxDetailFlags = 5;
    // 5 is none of the four levels' values 0, 1, 23 and 31, so a call that only reads still writes
    // 31 back.
    ASSERT_EQ(Run("a = FxType()\n"), 0) << ErrorLog();
    ExpectGlobals({{"a", "4"}});
    EXPECT_EQ(fxDetailFlags, 31u);
}

TEST_F(LocationBindingsTest, NamesAndMusic) {
    Location location;
    SetCurrentLocation(&location);
    // The name functions answer two values, the key and its text, looked up under "trnName." or
    // "bioName.". A key without a text, such as cellar, is still stored and gives nil as the
    // second value.
    ASSERT_EQ(Run("n, l = TrnName(\"forge\") n2, l2 = TrnName(\"cellar\") n3 = TrnName()\n"
                  "b, bl = TrnBioName(\"north\")\n"
                  "m = TrnMusic(\"data\\\\music\\\\night.ogg\") m2 = TrnMusic() m3 = TrnMusic(\"\")\n"),
              0)
        << ErrorLog();
    ExpectGlobals({{"n", "forge"},
                   {"l", "The Quiet Forge"},
                   {"n2", "cellar"},
                   {"l2", "nil"},
                   {"n3", "cellar"},
                   {"b", "north"},
                   {"bl", "The North"},
                   {"m", "data\\music\\night.ogg"},
                   {"m2", "data\\music\\night.ogg"},
                   {"m3", "nil"}});
}

TEST_F(LocationBindingsTest, StepSoundsTakeTheirSlot) {
    ASSERT_EQ(Run("SetStepSound(\"SAND\", 1, \"data\\\\sounds\\\\s%d.wav\", 3)\n"
                  "SetStepSound(\"tech\", 2, \"ignored%d.wav\", 3)\n"
                  "SetStepSound(\"Grass\", nil, \"g%d.wav\", 2, 5)\n"
                  "SetStepSound(\"MUD\", 4, \"m%d.wav\", 1)\n"),  // -2 + 4: GROUND running
              0)
        << ErrorLog();
    struct Slot {
        int slot;
        const char* pattern;
        int first, last;
    };
    // With one number after the pattern the range starts at 0, so 3 gives 0..3; with two, they are
    // the first and the last, as in 2..5.
    for (const Slot& s : {Slot{3, "data\\sounds\\s%d.wav", 0, 3}, Slot{6, "g%d.wav", 2, 5}, Slot{2, "m%d.wav", 0, 1}}) {
        ASSERT_NE(stepSounds[s.slot].pattern, nullptr) << s.slot;
        EXPECT_STREQ(stepSounds[s.slot].pattern.get(), s.pattern);
        EXPECT_EQ(stepSounds[s.slot].first, s.first);
        EXPECT_EQ(stepSounds[s.slot].last, s.last);
    }
    // The call for "tech" leaves this slot empty.
    EXPECT_EQ(stepSounds[21].pattern, nullptr);
    // The missing third argument is reported and not the second, which may be nil as in the Grass
    // call.
    ExpectScriptError("SetStepSound(\"SAND\")", "bad argument #3 to \"SetStepSound\"");
    ExpectScriptError("SetStepSound(\"SAND\", 0, \"p%d.wav\")", "bad argument #4 to \"SetStepSound\"");
    ExpectScriptError("SetStepSound()", "bad argument #1 to \"SetStepSound\"");
}

TEST_F(LocationBindingsTest, HudAndMouseTextsReachTheScripts) {
    // Without the script functions nothing is called and nothing stays on the stack.
    const int top = lua4::GetTop(luaState);
    // Three calls a round make 3000 in all, so even one slot left behind by each would pile up on
    // the stack.
    for (int i = 0; i < 1000; ++i) {
        CallMouseText("over");
        CallHudText("hello", 1.0f, 0xFFFFFFFF, false, nullptr);
        CallHudText(nullptr, -1.0f, 0xFFFFFFFF, false, nullptr);
    }
    EXPECT_EQ(lua4::GetTop(luaState), top);

    ASSERT_EQ(Run("function HudText(t, s, c, f, k) ht = t hs = s hc = c hf = f hk = k end\n"
                  "function HudTextRemove() removed = 1 end\n"
                  "function MouseText(t) mt = t end\n"),
              0)
        << ErrorLog();
    struct Case {
        const char* text;
        bool flag;
        const char* key;
        const char* flagSeen;
        const char* keySeen;
    };
    for (const Case& c :
         {Case{"The Quiet Forge", false, nullptr, "nil", "nil"}, Case{"Level up", true, "k", "1", "k"}}) {
        CallHudText(c.text, 2.5f, 0xFFF5E0AA, c.flag, c.key);
        // A false flag and a null key both reach Lua as nil, and a true flag as 1. The nil in
        // removed shows that showing a text does not also call the remove function.
        ExpectGlobals({{"ht", c.text}, {"hs", "2.5"}, {"hf", c.flagSeen}, {"hk", c.keySeen}, {"removed", "nil"}});
        lua4::GetGlobal(luaState, "hc");
        uint32_t colour = 0;
        EXPECT_TRUE(GetColorArg(luaState, -1, &colour));
        EXPECT_EQ(colour, 0xFFF5E0AAu);
        // Pops the one value pushed by GetGlobal, which the stack check at the end relies on.
        lua4::SetTop(luaState, -2);
    }
    // A null text calls HudTextRemove instead of HudText.
    CallHudText(nullptr, -1.0f, 0, false, nullptr);
    CallMouseText("a barrel");
    // MouseText is not called for a null text, or mt would be nil below instead of "a barrel".
    CallMouseText(nullptr);
    ExpectGlobals({{"removed", "1"}, {"mt", "a barrel"}});
    EXPECT_EQ(lua4::GetTop(luaState), top);
}

TEST_F(LocationBindingsTest, MapBackgroundSettingsStayInTheirRanges) {
    Location location;
    SetCurrentLocation(&location);
    struct Case {
        const char* script;
        std::initializer_list<std::pair<const char*, const char*>> globals;
    };
    // The state carries over from case to case. MapBkgRot90 turns by quarters from where the map
    // stands: the argument is held within -3..3, added, and wrapped to 0..3. So 7 counts as 3 and
    // gives 3, then 1 gives 4, which is 0, then -2 gives 2, and -9 counts as -3 and gives -1,
    // which is 3.
    const Case cases[] = {
        {"a = MapEnable() b = MapEnable(1) c = MapEnable()", {{"a", "nil"}, {"b", "1"}, {"c", "1"}}},
        {"a = MapEnable(0)", {{"a", "nil"}}},
        {"a = MapBkgAlpha()", {{"a", "68"}}},
        // The alpha is one byte of the quad's colour: held within 0..255.
        {"a = MapBkgAlpha(300) b = MapBkgAlpha(-5) c = MapBkgAlpha(100.7)", {{"a", "255"}, {"b", "0"}, {"c", "100"}}},
        {"a = MapBkgRot90() b = MapBkgRot90(7)", {{"a", "0"}, {"b", "3"}}},  // turns limited to 3
        {"a = MapBkgRot90(1) b = MapBkgRot90(-2) c = MapBkgRot90(-9)", {{"a", "0"}, {"b", "2"}, {"c", "3"}}},
        {"a = MapBkgTexture()", {{"a", "nil"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ASSERT_EQ(Run(std::string(c.script) + "\n"), 0) << ErrorLog();
        ExpectGlobals(c.globals);
    }
    EXPECT_EQ(location.Map().Alpha(), 100);
}

TEST_F(LocationBindingsTest, TerrainSaveWritesOnlyInsideTheGameFolder) {
    ScratchDirectory scratch;
    std::filesystem::create_directory("game");
    std::filesystem::current_path("game");
    // The current folder has just changed, so paths the resolver remembers from before must not be
    // used.
    pathResolver.ForgetAll();
    Location location;
    location.CreateGrid(2, 2, 10, 10, 0.05f);
    SetCurrentLocation(&location);
    {
        CapturedLog log;
        // A refused save is no script error: Run still returns 0, and only the log names the path.
        ASSERT_EQ(Run("TerrainSave(\"../outside.trn\")\n"), 0) << ErrorLog();
        EXPECT_NE(log.written.find("../outside.trn"), std::string::npos) << log.written;
    }
    EXPECT_FALSE(std::filesystem::exists("../outside.trn"));
    // The game folder was created empty, so the save has to make maps itself, and it writes a .col
    // file beside the .trn.
    ASSERT_EQ(Run("TerrainSave(\"maps\\\\field.trn\", 1)\n"), 0) << ErrorLog();
    EXPECT_TRUE(std::filesystem::exists("maps/field.trn"));
    EXPECT_TRUE(std::filesystem::exists("maps/field.col"));
    ExpectScriptError("TerrainSave()", "bad argument #1 to \"TerrainSave\"");
    // Steps back out of the game folder before scratch is destroyed at the end of the test.
    std::filesystem::current_path(scratch.Path());
}
