/*
 * Runs small scripts against the input, mode, profiler and message box functions, then compares
 * the globals they leave, and some of the engine's own variables, with what was set up. Input
 * tests feed synthetic events to a keyboard or mouse and call its Update before the script asks
 * for anything. The devices and mode flags are shared by the whole program, so the fixture resets
 * them around each test. The parsers of key and button names are called directly, without a
 * script.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "foundation/AppState.h"
#include "foundation/InputFrame.h"
#include "foundation/Keyboard.h"
#include "foundation/Mouse.h"
#include "graphics/DisplayMode.h"
#include "script/CoreFunctions.h"
#include "support/ScriptTestFixture.h"
#include "support/SyntheticInput.h"

namespace {

class CoreFunctionsTest : public ScriptTest {
protected:
    // The base class is set up first here and taken down last in TearDown, so the shared input and
    // flags are reset while its script state exists. Resetting on both sides protects these tests
    // from earlier ones and later ones from these.
    void SetUp() override {
        ScriptTest::SetUp();
        keyboard.Reset();
        mouse.Reset();
        keyboard.multibyte = false;
        quitState = 0;
        cutsceneMode = choiceMode = false;
    }
    void TearDown() override {
        keyboard.Reset();
        mouse.Reset();
        quitState = 0;
        cutsceneMode = choiceMode = false;
        ScriptTest::TearDown();
    }
};

TEST_F(CoreFunctionsTest, KeysAreReadByNameWithTheirErrors) {
    synthetic::Feed(synthetic::Key(true, SDL_SCANCODE_A));
    synthetic::Feed(synthetic::Key(true, SDL_SCANCODE_COMMA));
    synthetic::Feed(synthetic::Key(true, SDL_SCANCODE_5));
    keyboard.Update();
    // The digit key is asked for with a number: KbdIs(5) must find the key named "5". A key that
    // is up answers nil, not 0.
    ASSERT_EQ(Run("a = KbdIs(\"a\") b = KbdIs(\",\") c = KbdIs(5) d = KbdIs(\"b\") e = KbdStruck(\"a\")\n"
                  "f = KbdGetStruck() g = KbdGetStruck(0)\n"),
              0)
        << ErrorLog();
    ExpectGlobals({{"a", "1"}, {"b", "1"}, {"c", "1"}, {"d", "nil"}, {"e", "1"}});
    // Several keys were struck, so the argument has to choose: none asks for GetStruck(true), 0
    // for GetStruck(false), and the two names must differ. Asking again after the script has to
    // give the same keys, so reading a stroke must not use it up.
    EXPECT_EQ(Global("f"), Keyboard::KeyName(keyboard.GetStruck(true)));
    EXPECT_EQ(Global("g"), Keyboard::KeyName(keyboard.GetStruck(false)));
    EXPECT_NE(Global("f"), Global("g"));
    keyboard.Reset();
    // The 5 is there to be overwritten; without it a nil h could mean just that it was never
    // assigned.
    ASSERT_EQ(Run("h = 5 h = KbdGetStruck()\n"), 0);
    ExpectGlobals({{"h", "nil"}});  // no key struck: no value at all

    const std::pair<const char*, const char*> errors[] = {
        {"KbdIs(\"zz\")", "bad argument #1 to \"KbdIs\" (invalid key name)"},
        {"KbdStruck()", "bad argument #1 to \"KbdStruck\""},
        {"KbdIs({})", "bad argument #1 to \"KbdIs\""},
        {"MouseIs(\"LBUTTON\")", "bad argument #1 to \"MouseIs\" (invalid button name)"},
        {"MouseDblClk(nil)", "bad argument #1 to \"MouseDblClk\""},
        {"MouseSetXY(1)", "bad argument #2 to \"MouseSetXY\""},
        {"MouseSetXY(\"x\", 1)", "bad argument #1 to \"MouseSetXY\""},
    };
    // Here the whole report is compared, including the script's file and line, not only the
    // message.
    for (const auto& [snippet, error] : errors)
        ExpectScriptError(snippet, "error: " + std::string(error) + "\nfile data\\lua_scripts\\test.lua, line 1");
}

// The scripts hear the pass the shell opened: inside a pass over devices of the caller's own, the mouse
// functions read and spend those; once it ends, the engine's again.
TEST_F(CoreFunctionsTest, TheMouseFunctionsHearThePassInProgress) {
    // The two mice differ in both position and button, so each reading shows which of them the
    // script heard.
    synthetic::Feed(synthetic::Motion(5, 6));
    synthetic::Feed(synthetic::Button(true, SDL_BUTTON_RIGHT, 5, 6));
    mouse.Update();
    Mouse own;
    Keyboard ownKeys;
    synthetic::Feed(synthetic::Motion(70, 80), ownKeys, own);
    synthetic::Feed(synthetic::Button(true, SDL_BUTTON_LEFT, 70, 80), ownKeys, own);
    own.Update();
    const char* kRead = "x, y = MouseGetXY() l = MouseIs(\"lbutton\") r = MouseIs(\"rbutton\")\n";
    {
        // The pass lasts as long as this object. The closing brace ends it, and the second reading
        // has to come after that brace.
        const InputPass pass(InputFrame(own, ownKeys));
        ASSERT_EQ(Run(kRead), 0) << ErrorLog();
        ExpectGlobals({{"x", "70"}, {"y", "80"}, {"l", "1"}, {"r", "nil"}});
        ASSERT_EQ(Run("MouseReset()"), 0);
        EXPECT_FALSE(own.IsDown(0)) << "the pass's mouse is spent";
        EXPECT_TRUE(mouse.IsDown(kMouseRight)) << "the engine's is not";
    }
    ASSERT_EQ(Run(kRead), 0) << ErrorLog();
    ExpectGlobals({{"x", "5"}, {"y", "6"}, {"l", "nil"}, {"r", "1"}});
}

// A single press is held and struck at once but is no double click. KbdUseMB answers with the
// state after its argument is applied, so KbdUseMB(1) already gives 1, and a call without an
// argument only asks.
TEST_F(CoreFunctionsTest, MouseButtonsMultibyteAndModes) {
    synthetic::Feed(synthetic::Motion(12, 34));
    synthetic::Feed(synthetic::Button(true, SDL_BUTTON_RIGHT, 12, 34));
    mouse.Update();
    ASSERT_EQ(Run("a = MouseIs(\"anybutton\") b = MouseIs(\"rbutton\") c = MouseIs(\"lbutton\")\n"
                  "d = MouseStruck(\"rbutton\") e = MouseDblClk(\"rbutton\") x, y = MouseGetXY()\n"
                  "f = KbdUseMB() g = KbdUseMB(1) h = KbdUseMB() KbdUseMB(0) i = KbdUseMB()\n"),
              0)
        << ErrorLog();
    ExpectGlobals({{"a", "1"},
                   {"b", "1"},
                   {"c", "nil"},
                   {"d", "1"},
                   {"e", "nil"},
                   {"x", "12"},
                   {"y", "34"},
                   {"f", "nil"},
                   {"g", "1"},
                   {"h", "1"},
                   {"i", "nil"}});
    ASSERT_EQ(Run("MouseReset() a = MouseIs(\"anybutton\")\n"), 0);
    ExpectGlobals({{"a", "nil"}});

    // What counts is whether the argument is a number or a string that reads as one, not its
    // value: 0 and "1" switch the mode on, while nil, "x" and no argument switch it off. KbdUseMB
    // differs, since there 0 means off.
    const struct {
        const char* snippet;
        bool cutscene;
    } modes[] = {{"Cutscene(0)", true},
                 {"Cutscene()", false},
                 {"Cutscene(\"1\")", true},
                 {"Cutscene(nil)", false},
                 {"Cutscene(\"x\")", false}};
    for (const auto& mode : modes) {
        ASSERT_EQ(Run(mode.snippet), 0);
        EXPECT_EQ(cutsceneMode, mode.cutscene) << mode.snippet;
    }
    ASSERT_EQ(Run("Choice(2)"), 0);
    EXPECT_TRUE(choiceMode);
}

TEST_F(CoreFunctionsTest, ExitAsksTheShellToQuitAfterTheFrame) {
    ASSERT_EQ(Run("Exit() after = 1\n"), 0);
    EXPECT_EQ(quitState, 1);
    ExpectGlobals({{"after", "1"}});  // the script runs on to the end of its call
}

TEST_F(CoreFunctionsTest, ProfilerCountsAndTimesInTheScriptTable) {
    // Entries of the same name may nest, and each ProfLeave counts, giving 2. Leaving a name that
    // was never entered adds no entry to the table.
    ASSERT_EQ(Run("ProfEnter(\"a\") ProfEnter(\"a\") ProfLeave(\"a\") ProfLeave(\"a\") ProfLeave(\"never\")\n"
                  "count = _profile.a.count positive = _profile.a.ttime >= 0 and 1\n"
                  "stamp = _profile._time >= _profile.a._time and 1 never = _profile.never\n"),
              0)
        << ErrorLog();
    ExpectGlobals({{"count", "2"}, {"positive", "1"}, {"stamp", "1"}, {"never", "nil"}});

    // A script that replaced the table, or one of its entries, by something else gets fresh tables.
    ASSERT_EQ(Run("_profile = 5 ProfEnter(\"b\") ProfLeave(\"b\") t = type(_profile) c = _profile.b.count\n"
                  "_profile.b = \"x\" ProfLeave(\"b\") ProfEnter(\"b\") d = _profile.b.count\n"),
              0)
        << ErrorLog();
    // The count rises on leaving, not on entering. After "b" was replaced by a string, ProfLeave
    // passes over it and ProfEnter makes a new entry, so d is still 0.
    ExpectGlobals({{"t", "table"}, {"c", "1"}, {"d", "0"}});

    // The engine brackets its own work the same way.
    ProfileEnter(luaState, "gc", 10.0);
    // The times are passed in, so the total is exact: 10.5 - 10.0 = 0.5.
    ProfileLeave(luaState, "gc", 10.5);
    ASSERT_EQ(Run("e = _profile.gc.count f = _profile.gc.ttime\n"), 0);
    ExpectGlobals({{"e", "1"}, {"f", "0.5"}});

    // A nil name is the interpreter's own error for a nil index, also when the measurement ends; the time of
    // the last ProfLeave is written first.
    for (const char* call : {"ProfEnter(nil)", "ProfLeave(nil)", "ProfLeave()"}) {
        SCOPED_TRACE(call);
        ASSERT_EQ(Run("_profile._time = -1\n"), 0);
        ExpectScriptError(call, "table index is nil");
    }
    // Each pass of the loop puts -1 back, so this sees the last call, ProfLeave() without a name:
    // its time was stored although the call then failed.
    ASSERT_EQ(Run("left = _profile._time > 0 and 1\n"), 0);
    ExpectGlobals({{"left", "1"}});
}

TEST_F(CoreFunctionsTest, MessageBoxJoinsItsArgumentsAndResetsInput) {
    synthetic::Feed(synthetic::Key(true, SDL_SCANCODE_A));
    keyboard.Update();
    // Headless, the box cannot be shown: its text goes to standard error and the answer is 0.
    testing::internal::CaptureStderr();
    // The key was down before the box, and KbdIs("a") must be nil afterwards, because MsgBox
    // resets the input.
    ASSERT_EQ(Run("r = MsgBox(1, 2, \"x\")\na = KbdIs(\"a\")\n"), 0) << ErrorLog();
    std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("LUA Message: 12x"), std::string::npos) << shown;
    ExpectGlobals({{"r", "0"}, {"a", "nil"}});
    EXPECT_EQ(quitState, 0);

    // Full screen, a display mode's or the desktop's with the game scaled on it, shows no box at all.
    RenderDevice* pDevice = nullptr;
    CreateRenderDevice(&pDevice);
    ASSERT_NE(pDevice, nullptr);
    renderDevice = pDevice;
    // Either condition is enough by itself: the first pair has a display mode and no scaling, the
    // second mode -1 with scaling. The answer is then nil, unlike the 0 of a box that could not be
    // shown.
    for (auto [mode, scaled] : {std::pair<int32_t, uint8_t>{0, 0}, {-1, 1}}) {
        pDevice->mode = mode;
        pDevice->scaled = scaled;
        testing::internal::CaptureStderr();
        ASSERT_EQ(Run("r = MsgBox(\"full\")\n"), 0) << ErrorLog();
        shown = testing::internal::GetCapturedStderr();
        EXPECT_EQ(shown.find("LUA Message"), std::string::npos) << shown;
        ExpectGlobals({{"r", "nil"}});
    }
    // Cleared before the release, so the global never points at a device that is gone.
    renderDevice = nullptr;
    pDevice->Release();
}

// One punctuation character can stand for its key, while an unlisted character, an unknown longer
// name and the empty string all give kKeyUnknown. Button names must match in case: "Lbutton" gives
// -1.
TEST(ParseKeyArg, TakesNamesAndPunctuation) {
    EXPECT_EQ(ParseKeyArg("a"), Keyboard::KeyCode("a"));
    EXPECT_EQ(ParseKeyArg("f1"), Keyboard::KeyCode("f1"));
    for (char c : std::string(" ',-./;=[\\]`")) {
        // The temporary string turns the character into terminated text and lives until the call
        // has returned.
        int code = ParseKeyArg(std::string(1, c).c_str());
        EXPECT_NE(code, kKeyUnknown) << c;
    }
    EXPECT_EQ(ParseKeyArg("?"), kKeyUnknown);
    EXPECT_EQ(ParseKeyArg("ab"), kKeyUnknown);
    EXPECT_EQ(ParseKeyArg(""), kKeyUnknown);
    EXPECT_EQ(ParseButtonArg("wheeldown"), 16);
    EXPECT_EQ(ParseButtonArg("Lbutton"), -1);
}

}  // namespace
