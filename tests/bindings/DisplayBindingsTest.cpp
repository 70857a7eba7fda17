// The display, font, video and engine-flag functions of the scripts on the real device: the fonts the engine
// writes with (held while assigned, drawn after their script value is gone), a font written out as script
// text, frames rendered, presented and cleared on demand, a generated video played in its rectangle, a picture
// of the screen saved, and the engine values the scripts read and switch, as Lua 4.0 case tables.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/AviPlayer.h"
#include "bindings/BindingsHooks.h"
#include "bindings/GameBindings.h"
#include "foundation/AppState.h"
#include "foundation/Clock.h"
#include "foundation/FoundationHooks.h"
#include "foundation/Keyboard.h"
#include "gameflow/GameManager.h"
#include "gameflow/GameflowHooks.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Font.h"
#include "graphics/RenderStates.h"
#include "gui/GuiManager.h"
#include "location/LocationHooks.h"
#include "script/DrawFunctions.h"
#include "script/ScriptHooks.h"
#include "script/ScriptTasks.h"
#include "support/AviFixtures.h"
#include "support/DeviceScriptFixture.h"
#include "support/FontFixtures.h"
#include "support/LuaCaseTable.h"

namespace {

namespace fs = std::filesystem;

const std::string kDisplayCheck = std::string(kLuaCaseCheck) + "function pack(...) return arg end\n";

std::string WrittenBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

class DisplayBindingsTest : public DeviceScriptTest {
protected:
    void SetUp() override {
        scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
        DeviceScriptTest::SetUp();
        fontfix::TwoCells().Write("fonts/f.tga");
    }
    void TearDown() override {
        DeviceScriptTest::TearDown();
        scriptHostHooks.functionGroups[kScriptGroupGame] = {};
        displayBindingHooks = DisplayBindingHooks{};
        locationHooks.renderFrame = nullptr;
        rewindCutsceneKey = kNoKey;
        game.Session().SetEditorMode(false);
        tasksEnabled = true;
    }
    void RunCases(const std::string& cases) {
        ASSERT_EQ(Run(kDisplayCheck + cases), 0) << ErrorLog();
        EXPECT_EQ(Global("failures"), "");
    }
    // Draws "ab" in red with the font over a black frame; the red pixels (the two glyphs' ink: 32 and 15).
    static int RedPixelsOfText(Font* font) {
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        Begin2D(0, 0);
        SetRenderStateString("tf0");
        DrawTextf(font, {10, 20, 0}, 1, 1, 0, 0xFFFF0000, "ab");
        End2D();
        return CountPixels(0xFF0000);
    }
    static constexpr int kTextInk = 32 + 15;
};

// An assigned font is the engine's while assigned: its script value dropped and the collector run, the engine
// still draws with it. Only a font is taken. A small font the engine made goes when another is made, while a
// script's font assigned there is only let go and stays the script's.
TEST_F(DisplayBindingsTest, AnAssignedFontOutlivesItsScriptValue) {
    const struct {
        const char* name;
        Font** slot;
    } cases[] = {{"AssignCFont", &cFont}, {"AssignCFontSmall", &cFontSmall}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        ExpectScriptError(name + "(3)", "bad argument #1 to \"" + name + "\"");
        ExpectScriptError(name + "()", "bad argument #1 to \"" + name + "\"");
        EXPECT_EQ(*c.slot, nullptr);
        ASSERT_EQ(Run(name + "(CreateFont(\"fonts\\\\f.tga\", \"ab\"))\nlua_setgcthreshold()\ncollectgarbage()\n"), 0)
            << ErrorLog();
        ASSERT_NE(*c.slot, nullptr);
        EXPECT_EQ(RedPixelsOfText(*c.slot), kTextInk);
        // Another font takes the place; the first is the collector's again.
        ASSERT_EQ(Run(name + "(CreateFont(\"fonts\\\\f.tga\", \"ba\"))\ncollectgarbage()\n"), 0) << ErrorLog();
        ASSERT_NE(*c.slot, nullptr);
        EXPECT_EQ(RedPixelsOfText(*c.slot), kTextInk);
    }

    ASSERT_EQ(Run("keep = CreateFont(\"fonts\\\\f.tga\", \"ab\")\nAssignCFontSmall(keep)\n"
                  "CreateCFontSmall(\"fonts\\\\f.tga\", \"ab\")\nCreateCFontSmall(\"fonts\\\\f.tga\", \"ba\")\n"
                  "collectgarbage()\nh = GetFontHeight(keep)\n"),
              0)
        << ErrorLog();
    ASSERT_NE(cFontSmall, nullptr);
    EXPECT_NE(Global("h"), "0");
    EXPECT_EQ(RedPixelsOfText(cFontSmall), kTextInk);
    lua4::GetGlobal(luaState, "keep");
    Font* kept = GetFontArg(luaState, -1);
    lua4::SetTop(luaState, -2);
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, cFontSmall);
    EXPECT_EQ(RedPixelsOfText(kept), kTextInk);

    // The made font goes first; a missing argument then leaves no small font.
    ExpectScriptError("CreateCFontSmall(\"fonts\\\\f.tga\")", "bad argument #2 to \"CreateCFontSmall\"");
    EXPECT_EQ(cFontSmall, nullptr);
    ExpectScriptError("CreateCFontSmall()", "bad argument #1 to \"CreateCFontSmall\"");
}

// The font's text names every load's pictures and characters, quoted with backslashes and quotes escaped, and
// nothing more; anything but a font and a file name writes nothing, and a path leading out is refused.
TEST_F(DisplayBindingsTest, PrintFontToFileWritesTheFontsScriptText) {
    ASSERT_EQ(Run("f = CreateFont(\"fonts\\\\f.tga\", \"a\\\"\")\n"
                  "two = CreateFont({\"fonts\\\\f.tga\", \"fonts\\\\f.tga\"}, {\"ab\", \"cd\"})\n"
                  "PrintFontToFile(f, \"out\\\\one.txt\")\n"
                  "PrintFontToFile(two, \"two.txt\")\n"
                  "PrintFontToFile(3, \"none.txt\") PrintFontToFile(f, {}) PrintFontToFile(f)\n"
                  "PrintFontToFile(f, \"..\\\\leaked.txt\")\n"),
              0)
        << ErrorLog();
    const std::string one = R"(CreateFont({"fonts\\f.tga"}, {"a\""}))";
    EXPECT_EQ(WrittenBytes("out/one.txt"), one);
    EXPECT_EQ(fs::file_size("out/one.txt"), one.size());
    EXPECT_EQ(WrittenBytes("two.txt"), R"(CreateFont({"fonts\\f.tga", "fonts\\f.tga"}, {"ab", "cd"}))");
    EXPECT_FALSE(fs::exists("none.txt"));
    EXPECT_FALSE(fs::exists("../leaked.txt"));
}

// The render pass on demand, presented unless asked not to; a present alone; the load screen's frames, each
// with the hook's drawing.
TEST_F(DisplayBindingsTest, FramesAreRenderedPresentedAndClearedOnDemand) {
    static std::vector<bool> presents;
    presents.clear();
    displayBindingHooks.renderFrame = [](bool present) { presents.push_back(present); };
    const unsigned char parity = framePresentedParity;
    ASSERT_EQ(Run("GameRender() GameRender(0) GameRender(1) GameRender('x')\n"
                  "hooked = 0 function LoadHook() hooked = hooked + 1 end\n"
                  "ClearScene(nil, 3, 'LoadHook')\n"),
              0)
        << ErrorLog();
    EXPECT_EQ(presents, (std::vector<bool>{true, false, true, true}));
    EXPECT_EQ(Global("hooked"), "3");
    EXPECT_NE(framePresentedParity, parity);  // three frames of the load screen, each presented
    ASSERT_EQ(Run("Flip()"), 0) << ErrorLog();
    EXPECT_EQ(framePresentedParity, parity);
    // A number names the hook as its text.
    ASSERT_EQ(Run("hooked = 0 setglobal('77', LoadHook)\nClearScene(nil, 2, 77)\n"), 0) << ErrorLog();
    EXPECT_EQ(Global("hooked"), "2");
}

// The video plays to its end in the rectangle given, the whole screen by default.
TEST_F(DisplayBindingsTest, PlayAviPlaysAGeneratedVideoInItsRectangle) {
    struct Seen {
        int frames = 0;
        int x = -1, y = -1, width = -1, height = -1;
    };
    static Seen seen;
    const FoundationHooks savedHooks = foundationHooks;
    foundationHooks = FoundationHooks{};
    videoLoopHooks.endFrameCheck = [] {
        if (activeAviPlayer) {
            seen.frames = activeAviPlayer->currentFrame;
            seen.x = activeAviPlayer->x;
            seen.y = activeAviPlayer->y;
            seen.width = activeAviPlayer->width;
            seen.height = activeAviPlayer->height;
        }
        return true;
    };
    stepTimer.Start(20);
    fs::create_directories("data/video");
    avifix::AviSpec spec;
    spec.frames = 4;
    ASSERT_TRUE(avifix::WriteAvi("data/video/clip.avi", spec));
    const struct {
        const char* call;
        int x, y, width, height;
    } cases[] = {
        {"PlayAvi('DATA\\\\VIDEO\\\\Clip.avi', 4, 6, 16, 12)", 4, 6, 16, 12},
        {"PlayAvi('data\\\\video\\\\clip.avi')", 0, 0, kSize, kSize},
    };
    for (const auto& c : cases) {
        seen = Seen{};
        ASSERT_EQ(Run(c.call), 0) << ErrorLog();
        EXPECT_EQ(seen.frames, spec.frames) << c.call;
        EXPECT_EQ(seen.x, c.x) << c.call;
        EXPECT_EQ(seen.y, c.y) << c.call;
        EXPECT_EQ(seen.width, c.width) << c.call;
        EXPECT_EQ(seen.height, c.height) << c.call;
        EXPECT_EQ(activeAviPlayer, nullptr);
    }
    ExpectScriptError("PlayAvi({})", "bad argument #1 to \"PlayAvi\"");
    videoLoopHooks = VideoLoopHooks{};
    foundationHooks = savedHooks;
}

// One frame drawn at once and written whole as a TGA picture of the size asked (0: the screen's), in the GUI's
// save-picture mode when asked; an older picture is replaced, and a path leading out writes nothing.
TEST_F(DisplayBindingsTest, SaveScreenToFileWritesAFreshPicture) {
    static bool savingSeen = false;
    locationHooks.renderFrame = [] {
        savingSeen = gui.SavingPicture();
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF3366CC, 1.0f, 0);
    };
    ScratchDirectory::Write("shots/old.tga", "an older picture");
    const struct {
        const char* call;
        const char* file;
        int width, height;
        bool saving;
    } cases[] = {
        {"SaveScreenToFile('shots\\\\old.tga', 16, 8)", "shots/old.tga", 16, 8, false},
        {"SaveScreenToFile('whole.tga')", "whole.tga", kSize, kSize, false},
        {"SaveScreenToFile('saving.tga', 0, 4, 1)", "saving.tga", kSize, 4, true},
    };
    for (const auto& c : cases) {
        savingSeen = !c.saving;
        ASSERT_EQ(Run(c.call), 0) << ErrorLog();
        const std::string tga = WrittenBytes(c.file);
        ASSERT_GE(tga.size(), 18u) << c.call;
        EXPECT_EQ(static_cast<uint8_t>(tga[12]) | static_cast<uint8_t>(tga[13]) << 8, c.width) << c.call;
        EXPECT_EQ(static_cast<uint8_t>(tga[14]) | static_cast<uint8_t>(tga[15]) << 8, c.height) << c.call;
        const int bytes = static_cast<uint8_t>(tga[16]) / 8;
        ASSERT_GE(bytes, 3) << c.call;
        EXPECT_EQ(tga.size(), 18u + static_cast<size_t>(tga[0]) + static_cast<size_t>(c.width * c.height * bytes))
            << c.call;
        const size_t first = 18u + static_cast<uint8_t>(tga[0]);
        EXPECT_EQ(static_cast<uint8_t>(tga[first]), 0xCC) << c.call;  // blue, green, red
        EXPECT_EQ(static_cast<uint8_t>(tga[first + 1]), 0x66) << c.call;
        EXPECT_EQ(static_cast<uint8_t>(tga[first + 2]), 0x33) << c.call;
        EXPECT_EQ(savingSeen, c.saving) << c.call;
    }
    EXPECT_FALSE(gui.SavingPicture());
    ASSERT_EQ(Run("SaveScreenToFile('..\\\\leaked.tga')"), 0) << ErrorLog();
    EXPECT_FALSE(fs::exists("../leaked.tga"));
    ExpectScriptError("SaveScreenToFile()", "(file name expected)");
}

// The engine values the scripts read and switch, and the names that do nothing.
TEST_F(DisplayBindingsTest, EngineValuesAndSwitches) {
    backgroundBottomMargin = 0;
    RunCases(
        "local set = BkgDwnMargin(12.7)\n"
        "local mirrored = _bkgDwnMargin\n"
        "_bkgDwnMargin = 'kept'\n"
        "local read = BkgDwnMargin()\n"
        "local e1 = QZEditor(1) local e2 = QZEditor() local e3 = QZEditor(0) local e4 = QZEditor()\n"
        "run({\n"
        "  {'margin set', set, 12}, {'margin mirrored', mirrored, 12}, {'margin read', read, 12},\n"
        "  {'a read leaves the global', _bkgDwnMargin, 'kept'},\n"
        "  {'editor on', e1, 1}, {'editor read', e2, 1}, {'editor off', e3, nil}, {'editor off read', e4, nil},\n"
        "  {'demo', QZDemo(), nil}, {'demo answers one value', getn(pack(QZDemo())), 1},\n"
        "  {'no main theme', MainTheme(), nil}, {'tasks run', TasksEnabled(), 1},\n"
        "  {'LocationExit_Walk', getn(pack(LocationExit_Walk(1))), 0},\n"
        "  {'ASRestoreDisabledObjects', getn(pack(ASRestoreDisabledObjects())), 0},\n"
        "  {'PlaceVector', getn(pack(PlaceVector({x = 1}))), 0},\n"
        "  {'ASSaveDisabledObjects', getn(pack(ASSaveDisabledObjects('a'))), 0},\n"
        "})\n");
    EXPECT_EQ(backgroundBottomMargin, 12);
    EXPECT_FALSE(game.Session().EditorMode());
    // The main theme the configuration names.
    ScratchDirectory::Write("theme.txt", "(mainTheme \"data\\music\\theme.ogg\")\n");
    game.ReadConfig("theme.txt");
    RunCases("run({{'main theme', MainTheme(), 'data\\\\music\\\\theme.ogg'}})\n");
    game.ClearConfig();
    RunCases("run({{'no main theme again', MainTheme(), nil}})\n");
    tasksEnabled = false;
    RunCases("run({{'tasks stopped', TasksEnabled(), nil}, {'no value', getn(pack(TasksEnabled())), 0}})\n");
    tasksEnabled = true;

    const struct {
        const char* argument;
        int key;
    } keys[] = {
        {"'a'", Keyboard::KeyCode("a")},
        {"'F1'", Keyboard::KeyCode("F1")},
        {"'no such key'", 255},
        {"", kNoKey},
        {"''", kNoKey},
        {"5", Keyboard::KeyCode("5")},  // a number counts as its text
        {"{}", kNoKey},
    };
    for (const auto& k : keys) {
        rewindCutsceneKey = 0;
        ASSERT_EQ(Run(std::string("SetRewindCutsceneKey(") + k.argument + ")"), 0) << ErrorLog();
        EXPECT_EQ(rewindCutsceneKey, k.key) << k.argument;
    }

    // A full collection at once: the garbage made before it is gone.
    RunCases(
        "for i = 1, 20000 do local t = {i, i} end\n"
        "local before = gcinfo()\n"
        "lua_setgcthreshold()\n"
        "local after = gcinfo()\n"
        "run({{'collected', after < before, 1}})\n");
}

}  // namespace
