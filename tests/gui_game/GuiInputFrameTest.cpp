// The input frame the manager hands down its windows' update: the controls hear the input of the frame
// they are given and nothing else, and a click or key spent by a handler during the pass is spent for every
// control that runs after it, in the same window or a window below.

#include <gtest/gtest.h>

#include <string>

#include "foundation/Keyboard.h"
#include "foundation/Mouse.h"
#include "gui/GuiManager.h"
#include "gui_kit/GuiEdit.h"
#include "gui_kit/GuiInputFrame.h"
#include "support/GuiFixture.h"

namespace {

using synthetic::Button;
using synthetic::Key;
using synthetic::Motion;

class GuiInputFrameTest : public GuiManagerTest {
protected:
    void SetUp() override {
        GuiManagerTest::SetUp();
        // The handlers that spend what they heard: the key, or the click.
        ASSERT_EQ(Run("function SpendKey(n, o, b) L('key', n, o, b) KbdReset() end\n"
                      "function SpendClick(n, o, b) L('down', n, o, b) MouseReset() end\n",
                      "spend.lua"),
                  0);
    }
};

TEST_F(GuiInputFrameTest, WhatAHandlerSpendsDuringThePassNoControlAfterItHears) {
    struct Case {
        const char* what;
        bool spend;
        const char* expected;
    };
    // The top window's button runs first: its shortcut F2 and its press; below, a button on the same key and,
    // in the top window, a second button over the same point. A shortcut that fires spends its key whatever its
    // handler does; the click is heard by both buttons unless a handler spends it.
    const Case cases[] = {
        {"the key spent by its shortcut, the click heard by both", false, "key(top,nil,nil);down(a,1,1);down(b,1,1);"},
        {"spent by the first", true, "key(top,nil,nil);down(a,1,1);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gui.Clear();
        const std::string key = c.spend ? "SpendKey" : "onKey";
        const std::string click = c.spend ? "SpendClick" : "onDown";
        AddWindow("upper",
                  "(size 64 64) (renderLevel 2)"
                  "(field BUTTON (name top) (pos 40 64) (size 8 8) (shortcutKey f2) (onShortcutKey " +
                      key +
                      "))"
                      "(field BUTTON (name a) (pos 0 32) (size 32 32) (onDown " +
                      click +
                      "))"
                      "(field BUTTON (name b) (pos 0 32) (size 32 32) (onDown " +
                      click + "))");
        AddWindow("lower",
                  "(size 64 64) (renderLevel 1)"
                  "(field BUTTON (name below) (pos 40 64) (size 8 8) (shortcutKey f2) (onShortcutKey onKey))");
        gui.ShowWindowByName("lower", true);
        gui.ShowWindowByName("upper", true);
        ManagerFrame({Motion(5, 5)});
        TakeLog();
        ManagerFrame({Key(true, SDL_SCANCODE_F2)});
        ManagerFrame({Key(false, SDL_SCANCODE_F2), Button(true, SDL_BUTTON_LEFT, 5, 5)});
        EXPECT_EQ(TakeLog(), c.expected);
        ManagerFrame({Button(false, SDL_BUTTON_LEFT, 5, 5)});
    }
}

TEST_F(GuiInputFrameTest, AnEditThatTakesEnterSpendsItForTheWindowsBelow) {
    AddWindow("form", "(size 64 64) (renderLevel 2) (field EDIT (name e) (pos 0 20) (size 64 20))");
    AddWindow("dialog",
              "(size 64 64) (renderLevel 1)"
              "(field BUTTON (name ok) (pos 40 64) (size 8 8) (shortcutKey enter) (onShortcutKey onKey))");
    gui.ShowWindowByName("dialog", true);
    gui.ShowWindowByName("form", true);
    ManagerFrame({Key(true, SDL_SCANCODE_RETURN)});
    ManagerFrame({Key(false, SDL_SCANCODE_RETURN)});
    EXPECT_EQ(TakeLog(), "key(ok,nil,nil);") << "an edit without the focus leaves the key to the others";
    ManagerFrame({Button(true, SDL_BUTTON_LEFT, 5, 10)});
    ManagerFrame({Button(false, SDL_BUTTON_LEFT, 5, 10)});
    auto* edit = static_cast<GuiEdit*>(gui.FindObject("form", "e", kGuiKindEdit));
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->HasFocus());
    TakeLog();
    ManagerFrame({Key(true, SDL_SCANCODE_RETURN)});
    EXPECT_FALSE(edit->HasFocus());
    EXPECT_EQ(TakeLog(), "") << "the focused edit took the key";
}

TEST_F(GuiInputFrameTest, ControlsHearTheFrameTheyAreGivenNotTheEnginesDevices) {
    GuiWindow& w = Load(
        "(name w) (screenSize 64 64) (size 64 64)"
        "(field BUTTON (name b) (pos 0 32) (size 32 32) (onDown onDown) (onClick onClick)"
        " (shortcutKey f3) (onShortcutKey onKey))"
        "(field EDIT (name e) (pos 0 64) (size 64 20))");
    DefineLoggingHandlers();
    Mouse otherMouse;
    Keyboard otherKeys;
    const GuiInputFrame other(otherMouse, otherKeys);
    auto frame = [&](std::initializer_list<SDL_Event> toOther, std::initializer_list<SDL_Event> toEngine) {
        for (const SDL_Event& e : toOther) synthetic::Feed(e, otherKeys, otherMouse);
        for (const SDL_Event& e : toEngine) synthetic::Feed(e);
        otherMouse.Update();
        otherKeys.Update();
        mouse.Update();
        keyboard.Update();
        w.Update(other, true, true);
    };
    // The engine's devices click and strike over the button: the frame given hears none of it.
    frame({Motion(60, 60)}, {Button(true, SDL_BUTTON_LEFT, 5, 5), Key(true, SDL_SCANCODE_F3)});
    frame({}, {Button(false, SDL_BUTTON_LEFT, 5, 5), Key(false, SDL_SCANCODE_F3)});
    EXPECT_EQ(TakeLog(), "");
    // The frame's own devices do.
    frame({Button(true, SDL_BUTTON_LEFT, 5, 5), Key(true, SDL_SCANCODE_F3)}, {});
    frame({Button(false, SDL_BUTTON_LEFT, 5, 5), Key(false, SDL_SCANCODE_F3)}, {});
    EXPECT_EQ(TakeLog(), "down(b,1,1);key(b,1,1);click(b,1,nil);");
    // The edit takes the focus from the frame's click, and gives it up on the frame's Enter alone.
    auto* edit = static_cast<GuiEdit*>(w.FindObject("e", kGuiKindEdit));
    ASSERT_NE(edit, nullptr);
    frame({}, {Button(true, SDL_BUTTON_LEFT, 5, 50)});
    frame({}, {Button(false, SDL_BUTTON_LEFT, 5, 50)});
    EXPECT_FALSE(edit->HasFocus());
    frame({Button(true, SDL_BUTTON_LEFT, 5, 50)}, {});
    frame({Button(false, SDL_BUTTON_LEFT, 5, 50)}, {});
    ASSERT_TRUE(edit->HasFocus());
    frame({}, {Key(true, SDL_SCANCODE_RETURN)});
    EXPECT_TRUE(edit->HasFocus()) << "the engine's Enter";
    frame({Key(true, SDL_SCANCODE_RETURN)}, {Key(false, SDL_SCANCODE_RETURN)});
    EXPECT_FALSE(edit->HasFocus());
}

}  // namespace
