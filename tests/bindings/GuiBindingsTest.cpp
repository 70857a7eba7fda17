// The GUI script functions, and scripts that change windows from inside the events the GUI runs: each of
// the changes from each kind of event leaves the manager whole and the next frames drawn right.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "bindings/GameBindings.h"
#include "foundation/AppState.h"
#include "gui/GuiManager.h"
#include "gui/GuiSizeable.h"
#include "gui_kit/GuiMemo.h"
#include "gui_kit/GuiObject.h"
#include "lua4/Lua4.h"
#include "support/FontFixtures.h"
#include "support/GuiFixture.h"

namespace {

using synthetic::Button;
using synthetic::Key;
using synthetic::Motion;

// Registered in SetUp as TestHideAll, so that a script running inside an event can reach
// gui.HideAll. The 0 tells Lua that no result was pushed.
int HideAllFromScript(lua4::State*) {
    gui.HideAll();
    return 0;
}

// The close callback runs the script's "act".
void CallAct(void*) {
    // The handler is made on the spot and bound by name, so it runs whichever "act" the current
    // case has defined. The callback's own argument is not used.
    GuiHandler act;
    act.SetName("act");
    act.Call(PushGuiObjectEventArgs, nullptr);
}

// The fixture gives window tests the game's script functions, one extra function for hiding
// everything, and a runner for tables of calls. The function group goes into the hooks before the
// base SetUp, and TestHideAll is registered after it, when luaState is there to take it.
class GuiBindingsTest : public GuiManagerTest {
protected:
    void SetUp() override {
        scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
        GuiManagerTest::SetUp();
        lua4::Register(luaState, "TestHideAll", HideAllFromScript);
    }
    // The base goes down first, while the function group is still in place; the group is then
    // emptied so that later fixtures do not inherit it.
    void TearDown() override {
        GuiManagerTest::TearDown();
        scriptHostHooks.functionGroups[kScriptGroupGame] = {};
    }
    // The script's table "cases" of {call, expected result as text}: each call's result compared.
    void RunCaseTable() {
        // dostring's assignment reaches the global "result", which is set to nil before each row
        // so that a call that fails cannot pass on the answer of the row before. tostring lets nil
        // and numbers be compared as text: a row {"GUIIsModal()", "nil"} that answers 1 adds
        // "GUIIsModal() gave 1; ". The rows share one state, so each sees what the earlier ones
        // did.
        ASSERT_EQ(Run("failures = ''\n"
                      "i = 1\n"
                      "while cases[i] do\n"
                      "  result = nil\n"
                      "  dostring('result = ' .. cases[i][1])\n"
                      "  if tostring(result) ~= cases[i][2] then\n"
                      "    failures = failures .. cases[i][1] .. ' gave ' .. tostring(result) .. '; '\n"
                      "  end\n"
                      "  i = i + 1\n"
                      "end\n",
                      "cases.lua"),
                  0);
        EXPECT_EQ(Global("failures"), "");
    }
};

// Runs 8 events against 5 changes, 40 cases, each starting from an empty manager. The script
// function "act" logs itself and then makes the change, so the log counts how often the event
// reached it, and the windows and pixels show what the change left behind.
TEST_F(GuiBindingsTest, ScriptsChangingWindowsFromInsideEventsLeaveTheManagerWhole) {
    enum class Event { kClick, kDown, kRClick, kChangeOver, kOver, kShortcut, kChangeVis, kCloseCallback };
    enum class Change { kClear, kHideOwn, kAddModal, kHideAll, kShowDocked };
    // The close callback row still needs a button key, since null would mean onChangeVis. It takes
    // onUp, because no button is released in that case, so "act" can only come through CallAct.
    struct EventRow {
        Event event;
        const char* name;
        const char* buttonKey;  // the button's handler key, or null for the window's onChangeVis
    } events[] = {{Event::kClick, "onClick", "onClick"},       {Event::kDown, "onDown", "onDown"},
                  {Event::kRClick, "onRClick", "onRClick"},    {Event::kChangeOver, "onChangeOver", "onChangeOver"},
                  {Event::kOver, "onOver", "onOver"},          {Event::kShortcut, "short cut", "onShortcutKey"},
                  {Event::kChangeVis, "onChangeVis", nullptr}, {Event::kCloseCallback, "close callback", "onUp"}};
    struct ChangeRow {
        Change change;
        const char* script;
    } changes[] = {{Change::kClear, "GUIClear()"},
                   {Change::kHideOwn, "GUIVisible('menu', 0)"},
                   {Change::kAddModal, "GUIVisible(AddGUI('data\\\\gui\\\\extra.gui'), 1, 1)"},
                   {Change::kHideAll, "TestHideAll()"},
                   {Change::kShowDocked, "GUIVisible('dock', 1)"}};
    // The modal window fills the same 64 by 64 area as the menu and has the highest render level
    // of the three windows, so one count of green pixels proves that it lies over everything.
    ScratchDirectory::Write("data/gui/extra.gui",
                            "(name extra) (screenSize 64 64) (size 64 64) (renderLevel 10)" + Fill("green"));
    for (const EventRow& e : events) {
        for (const ChangeRow& c : changes) {
            const std::string what = std::string(e.name) + " running " + c.script;
            // Nothing may carry over from the case before: the onDown cases leave the left button
            // held, and every case ends with the mouse at 5, 5.
            gui.Clear();
            mouse.Reset();
            mouse.pendingButtons = mouse.buttons = 0;
            // The mouse is parked while no window exists, so that a later Motion(5, 5) is a real
            // move and no handler hears this one.
            ManagerFrame({Motion(60, 60)});
            // The log entry is written before the change is made, so a run counts even when the
            // change takes away the window whose handler is running.
            ASSERT_EQ(Run(std::string("function act() log = log .. 'act;' ") + c.script + " end\n", "act.lua"), 0);
            std::string body = "(size 64 64) (margin B 8)" + Fill("red") +
                               "(field BUTTON (name b) (pos 0 64) (size 64 64) (shortcutKey f1)";
            // The handler is added before the button's closing parenthesis and so belongs to the
            // button; onChangeVis is added after it and so belongs to the window.
            if (e.buttonKey) body += std::string(" (") + e.buttonKey + " act)";
            body += ")";
            if (!e.buttonKey) body += "(onChangeVis act)";
            GuiWindow* menu = AddWindow("menu", body);
            // With this, hiding the menu also deletes it, so GUIVisible('menu', 0) removes the
            // object whose handler is still running.
            menu->DeleteOnClose();
            // Only added here, not shown: the kShowDocked change brings it up. Its render level
            // puts it above the menu.
            AddWindow("dock", "(size 16 16) (margin B 16) (renderLevel 5)" + Fill("blue", 16, 16));
            // Showing tells the objects: the change-over handler runs then.
            TakeLog();
            // For onChangeVis the show is itself the event, so it is left to the switch below. The
            // close callback is handed over here but runs when the window is hidden.
            if (e.event != Event::kChangeVis)
                gui.ShowWindow(menu, true, false, true, e.event == Event::kCloseCallback ? CallAct : nullptr);
            switch (e.event) {
            case Event::kClick:
                ManagerFrame({Motion(5, 5), Button(true, SDL_BUTTON_LEFT, 5, 5)});
                // The release comes in a frame of its own, so the click completes on a window that
                // has already been through a whole frame with the button down.
                ManagerFrame({Button(false, SDL_BUTTON_LEFT, 5, 5)});
                break;
            case Event::kDown: ManagerFrame({Motion(5, 5), Button(true, SDL_BUTTON_LEFT, 5, 5)}); break;
            case Event::kRClick:
                ManagerFrame({Motion(5, 5), Button(true, SDL_BUTTON_RIGHT, 5, 5)});
                ManagerFrame({Button(false, SDL_BUTTON_RIGHT, 5, 5)});
                break;
            case Event::kChangeOver:
            case Event::kOver: ManagerFrame({Motion(5, 5)}); break;
            case Event::kShortcut: ManagerFrame({Key(true, SDL_SCANCODE_F1)}); break;
            case Event::kChangeVis: gui.ShowWindow(menu, true); break;
            case Event::kCloseCallback: gui.ShowWindow(menu, false); break;
            }
            // Two more frames make the manager look for objects under a moving mouse after the
            // change, which would touch a window wrongly kept. They also release F1 for the
            // shortcut case.
            ManagerFrame({Motion(6, 6)});
            ManagerFrame({Key(false, SDL_SCANCODE_F1), Motion(5, 5)});
            // A window hiding itself from a handler run by its show hears its own hide too; one that
            // shows the docked window while it is being shown stays up beside it, and hears the mouse arrive.
            const bool fromShow = e.event == Event::kChangeVis || e.event == Event::kChangeOver;
            // For example, onChangeVis with GUIVisible('menu', 0): the show runs "act", its hide
            // runs "act" again, and the second hide finds the window already hidden, giving
            // "act;act;". onClick with the same change hears no show or hide and gives "act;".
            const bool twice = (fromShow && c.change == Change::kHideOwn) ||
                               (e.event == Event::kChangeOver && c.change == Change::kShowDocked);
            EXPECT_EQ(TakeLog(), twice ? "act;act;" : "act;") << what;
            EXPECT_EQ(gui.QueuedDeletions(), 0u) << what;
            DrawManager();
            // The window is looked up again by name because the pointer "menu" may be dangling by
            // now; null is a valid answer here.
            GuiWindow* menuNow = gui.FindWindow("menu");
            switch (c.change) {
            case Change::kClear:
                EXPECT_TRUE(gui.Windows().empty()) << what;
                EXPECT_EQ(CountPixels(0), kSize * kSize) << what;
                break;
            case Change::kHideOwn:
            case Change::kHideAll:
                // Either outcome passes, deleted or merely hidden; what counts is that nothing is
                // visible or drawn.
                EXPECT_TRUE(!menuNow || !menuNow->IsVisible()) << what;
                EXPECT_TRUE(gui.VisibleWindows().empty()) << what;
                EXPECT_EQ(CountPixels(0), kSize * kSize) << what;
                break;
            case Change::kAddModal:
                ASSERT_NE(gui.ModalTop(), nullptr) << what;
                EXPECT_STREQ(gui.ModalTop()->Name(), "extra") << what;
                EXPECT_EQ(CountPixels(0x00FF00), kSize * kSize) << what;
                break;
            case Change::kShowDocked:
                EXPECT_TRUE(gui.FindWindow("dock") && gui.FindWindow("dock")->IsVisible()) << what;
                // All 256 blue pixels must be there, so nothing of the red menu may cover the
                // docked window.
                EXPECT_EQ(CountPixels(0x0000FF), 16 * 16) << what;
                break;
            }
        }
    }
}

// The script functions' cases, run in order by one Lua 4.0 script: each row is a call and the text its
// result gives; the rows that fail are collected.
TEST_F(GuiBindingsTest, WindowAndObjectFunctionsAsCaseTables) {
    AddWindow("w", "(size 64 64) (field BUTTON (name b) (pos 0 64) (size 64 64)) (field OBJECT (name o))");
    // The file gives no name, so the window takes that of the file: AddGUI answers "other", and
    // GUIVisible then finds it by that name.
    ScratchDirectory::Write("data/gui/other.gui", "(screenSize 64 64) (size 10 10)");
    // Mode 2 is on beforehand: RepairMode() must still answer nil, and RepairMode(1) must replace
    // the mode, leaving 1, not add to it and leave 3.
    gui.SetCursorMode(2, true, false);
    // The order matters, as many rows read back what an earlier one set. Names match without case
    // ('W', 'B'), a missing window or object answers nil, and so do the ObjEv functions outside a
    // handler. Backslashes are halved three times, by C++, by this script and by dostring, so
    // eight here leave one in the path.
    ASSERT_EQ(Run("cases = {\n"
                  "  {\"GUIIsModal()\", \"nil\"},\n"
                  "  {\"GUIVisible('w')\", \"nil\"},\n"
                  "  {\"GUIVisible('W', 1)\", \"1\"},\n"
                  "  {\"GUIIsModal()\", \"nil\"},\n"
                  "  {\"GUIVisible('w', 0)\", \"nil\"},\n"
                  "  {\"GUIVisible('w', 1, 1, 0)\", \"1\"},\n"
                  "  {\"GUIIsModal()\", \"1\"},\n"
                  "  {\"GUIVisible('w', 0)\", \"nil\"},\n"
                  "  {\"GUIIsModal()\", \"nil\"},\n"
                  "  {\"GUIChangeVisible('w')\", \"1\"},\n"
                  "  {\"GUIIsModal()\", \"1\"},\n"
                  "  {\"GUIChangeVisible('w')\", \"nil\"},\n"
                  "  {\"GUIVisible('missing', 1)\", \"nil\"},\n"
                  "  {\"GUIObjText('w', 'b')\", \"nil\"},\n"
                  "  {\"GUISetObjText('w', 'b', 'new')\", \"nil\"},\n"
                  "  {\"GUIObjText('w', 'B')\", \"new\"},\n"
                  "  {\"GUISetObjText('w', 'o', 'x')\", \"nil\"},\n"
                  "  {\"GUIObjText('w', 'o')\", \"nil\"},\n"
                  "  {\"GUIObjText('missing', 'b')\", \"nil\"},\n"
                  "  {\"GUIEnableUpdate()\", \"1\"},\n"
                  "  {\"GUIEnableUpdate(0)\", \"nil\"},\n"
                  "  {\"GUIEnableUpdate()\", \"nil\"},\n"
                  "  {\"GUIEnableUpdate(1)\", \"1\"},\n"
                  "  {\"GUIEnableRender(0)\", \"nil\"},\n"
                  "  {\"GUIEnableRender(1)\", \"1\"},\n"
                  "  {\"RepairMode()\", \"nil\"},\n"
                  "  {\"RepairMode(1)\", \"1\"},\n"
                  "  {\"AddGUI('data\\\\\\\\gui\\\\\\\\other.gui')\", \"other\"},\n"
                  "  {\"GUIVisible('other', 1)\", \"1\"},\n"
                  "  {\"ObjEvSetOneImageAlpha()\", \"nil\"},\n"
                  "  {\"ObjEvGUISetVis(1)\", \"nil\"},\n"
                  "}\n"),
              0);
    RunCaseTable();
    EXPECT_EQ(gui.CursorMode(), 1u) << "the repair mode alone; the charge mode cleared";
    GuiWindow* w = gui.FindWindow("w");
    ASSERT_NE(w, nullptr);

    // One name searched once; another name replaces the cached window, none too.
    ASSERT_EQ(Run("GUISetAct('w')\n"), 0);
    EXPECT_EQ(guiActiveWindow, w);
    ASSERT_EQ(Run("GUIObjText('nowhere', 'b')\n"), 0);
    // Even a plain query for a missing window replaces the cached one, so a later call cannot act
    // on "w" by mistake.
    EXPECT_EQ(guiActiveWindow, nullptr);
    ASSERT_EQ(Run("GUIClear()\n"), 0);
    EXPECT_TRUE(gui.Windows().empty());

    // appModeName is a global that outlives the test, so its text is kept here and put back below.
    const std::string modeBefore = appModeName;
    ASSERT_EQ(Run("SetDefCursor('0123456789012345678901234567890123456789')\n"), 0);
    // Of the 40 characters given, the first 31 are kept; a longer name is cut, not refused.
    EXPECT_EQ(std::string(appModeName), "0123456789012345678901234567890");
    ASSERT_EQ(Run("SetDefCursor()\n"), 0);
    EXPECT_EQ(std::string(appModeName), "");
    std::strncpy(appModeName, modeBefore.c_str(), sizeof appModeName - 1);

    ExpectScriptError("GUIVisible()", "bad argument #1 to \"GUIVisible\"");
    ExpectScriptError("AddGUI(nil)", "bad argument #1 to \"AddGUI\"");
}

// The new kinds' events changing windows: a memo's window cleared away from its scroll bar's arrow, a list's
// window hidden with deleteOnClose from an entry's click, a switch's window cleared from its own press.
TEST_F(GuiBindingsTest, ControlsWhoseEventsDeleteTheirOwnWindowLeaveTheManagerWhole) {
    // The memo in the first case has sixteen lines of text to lay out, which takes a font.
    UseTestFont();
    // x and y must fall on the control that carries "act". The arrow, 10 by 10 with its lower left
    // corner at 54, 64, spans 54 to 64 both ways, so 58, 60 hits it; 5, 5 hits the first list
    // entry and the switch.
    struct Case {
        const char* what;
        const char* field;
        const char* script;
        int x, y;
    } cases[] = {
        {"scroll bar arrow",
         "(field MEMO (name m) (pos 0 64) (size 50 64) (text \"a|b|c|d|e|f|g|h|i|j|k|l|m|n|o|p\")"
         " (scrollBar (type VERTICAL) (pos 54 64) (size 10 64) (posA 54 54) (sizeA 10 44)"
         " (button_down (pos 54 64) (size 10 10) (onDown act)) (indicator (pos 54 20) (size 10 10))))",
         "GUIClear()", 58, 60},
        {"list entry",
         "(field LIST (name l) (pos 0 64) (size 64 64) (field BUTTON (name e0) (size 64 10) (onClick act))"
         " (field BUTTON (name e1) (size 64 10) (onClick act)))",
         "GUIVisible('menu', 0)", 5, 5},
        {"switch", "(field BUTTON_EX (name s) (pos 0 64) (size 64 64) (switch 1) (controlGUI menu) (onDown act))",
         "GUIClear()", 5, 5},
    };
    for (const Case& c : cases) {
        gui.Clear();
        ASSERT_EQ(Run(std::string("function act() log = log .. 'act;' ") + c.script + " end\n", "act.lua"), 0);
        GuiWindow* menu = AddWindow("menu", std::string("(size 64 64) (renderLevel 1)") + Fill("red") + c.field);
        menu->DeleteOnClose();
        gui.ShowWindow(menu, true);
        // Drops whatever the show logged, so that only the mouse's events are counted.
        TakeLog();
        ManagerFrame({Motion(c.x, c.y)});
        // The arrow and the switch run "act" on this press, so the release in the next frame
        // arrives when their window is gone. The list entry runs it on the release.
        ManagerFrame({Button(true, SDL_BUTTON_LEFT, c.x, c.y)});
        ManagerFrame({Button(false, SDL_BUTTON_LEFT, c.x, c.y)});
        ManagerFrame();
        EXPECT_EQ(TakeLog(), "act;") << c.what;
        // Looked up by name, as "menu" must not be followed once the window is deleted.
        EXPECT_EQ(gui.FindWindow("menu"), nullptr) << c.what;
        EXPECT_EQ(gui.QueuedDeletions(), 0u) << c.what;
        DrawManager();
        EXPECT_EQ(CountPixels(0xFF0000), 0) << c.what;
    }
}

// Hiding a delete-on-close window through the script functions deletes it; their answer is read first.
TEST_F(GuiBindingsTest, HidingADeleteOnCloseWindowAnswersFromTheWindowBeforeItGoes) {
    // One call hides outright, the other by toggling a window that is up; both must answer nil for
    // "not visible" although the window is deleted in the same call.
    for (const char* hide : {"GUIVisible('menu', 0)", "GUIChangeVisible('menu')"}) {
        gui.Clear();
        GuiWindow* menu = AddWindow("menu", std::string("(size 64 64)") + Fill("red"));
        menu->DeleteOnClose();
        gui.ShowWindow(menu, true);
        // nil is turned into text because a global set to nil cannot be told from one that was
        // never set.
        ASSERT_EQ(Run(std::string("answer = ") + hide + "\nif answer == nil then answer = 'nil' end\n"), 0) << hide;
        EXPECT_EQ(Global("answer"), "nil") << hide;
        EXPECT_EQ(gui.FindWindow("menu"), nullptr) << hide;
        EXPECT_EQ(gui.QueuedDeletions(), 0u) << hide;
    }
}

// A number given for an optional text counts as that text.
TEST_F(GuiBindingsTest, NumbersServeAsTheOptionalTexts) {
    AddWindow("w", "(size 64 64) (field MEMO (name m) (size 64 64))");
    ScratchDirectory::Write("data/gui/panel.GuiSizeable", "(name panel) (screenSize 64 64) (size 64 64)");
    // The checks below hold this pointer across the rows, which is valid because no row removes
    // the window "w".
    const auto* memo = dynamic_cast<const GuiMemo*>(gui.FindObject("w", "m", kGuiKindMemo));
    ASSERT_NE(memo, nullptr);
    // The rows run in order and the last depends on the one before: GUISetActMemo chooses the memo
    // and "12" becomes its first line, then "34" its second. A global named 56 is no Lua
    // identifier, so setglobal makes it.
    struct Row {
        const char* function;
        const char* script;
        std::function<bool()> check;
    } rows[] = {
        // The class named by the number, no class of its own, wins over the one the file's extension names.
        {"AddGUI", "AddGUI('data\\\\gui\\\\panel.GuiSizeable', 78)\n",
         [] {
             GuiWindow* window = gui.FindWindow("panel");
             return window && !dynamic_cast<GuiSizeable*>(window);
         }},
        {"GUIOnChangeVis",
         "setglobal('56', function(name) changed = name end)\n"
         "GUIOnChangeVis('w', 56) GUIVisible('w', 0) GUIVisible('w', 1)\n",
         [this] { return Global("changed") == "w"; }},
        {"GUIActMemoSetText", "GUISetActMemo('w', 'm') GUIActMemoSetText(12)\n",
         [memo] { return memo->Lines().size() == 1 && GuiMemo::LineText(memo->Lines()[0]) == "12"; }},
        {"GUIActMemoAddText", "GUIActMemoAddText(34)\n",
         [memo] { return memo->Lines().size() == 2 && GuiMemo::LineText(memo->Lines()[1]) == "34"; }},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Run(row.script), 0) << row.function << ": a number is refused";
        EXPECT_TRUE(row.check()) << row.function << ": the number's text took no effect";
    }
}

// The memo, edit and picture functions as a Lua 4.0 case table; the memo's lines and the picture window read
// back after it.
TEST_F(GuiBindingsTest, MemoEditAndPictureFunctionsAsCaseTables) {
    AddWindow("w",
              "(size 64 64) (field MEMO (name m) (size 64 64)) (field EDIT (name e) (size 64 20))"
              " (field BUTTON (name b))");
    WriteTexture("data/gui/wide.tga", 16, 8, [](int, int) { return 0xFFFF0000; });
    // The first text is set before any memo is active and must vanish. 'M' then finds the memo
    // without case, and the call without a text adds no line. A width factor of 2 is not taken and
    // 1 stays, while 0.5 is; a button has none and answers nil.
    ASSERT_EQ(Run("cases = {\n"
                  "  {\"GUIActMemoSetText('lost')\", \"nil\"},\n"
                  "  {\"GUISetActMemo('w', 'b')\", \"nil\"},\n"
                  "  {\"GUISetActMemo('w', 'M')\", \"nil\"},\n"
                  "  {\"GUIActMemoSetText('a|b|c')\", \"nil\"},\n"
                  "  {\"GUIActMemoAddText('d', RGBA(0, 1, 0, 1))\", \"nil\"},\n"
                  "  {\"GUIActMemoAddText()\", \"nil\"},\n"
                  "  {\"GUIEditMaxWidthFactor('w', 'e')\", \"1\"},\n"
                  "  {\"GUIEditMaxWidthFactor('w', 'e', 2)\", \"1\"},\n"
                  "  {\"GUIEditMaxWidthFactor('w', 'e', 0.5)\", \"0.5\"},\n"
                  "  {\"GUIEditMaxWidthFactor('w', 'b', 0.5)\", \"nil\"},\n"
                  "  {\"GUISetObjText('w', 'e', 'typed')\", \"nil\"},\n"
                  "  {\"GUIObjText('w', 'e')\", \"typed\"},\n"
                  "}\n"),
              0);
    RunCaseTable();
    const auto* memo = dynamic_cast<const GuiMemo*>(gui.FindObject("w", "m", kGuiKindMemo));
    ASSERT_NE(memo, nullptr);
    ASSERT_EQ(memo->Lines().size(), 4u) << "two '|' give three lines, one more added";
    // RGBA(0, 1, 0, 1) is opaque green, with alpha in the top byte of the stored colour.
    EXPECT_EQ(memo->Lines()[3].colour, 0xFF00FF00u);
    ASSERT_EQ(Run("GUIActMemoSetText()\n"), 0);
    EXPECT_TRUE(memo->Lines().empty()) << "without a text the memo is emptied";
    ExpectScriptError("GUIActMemoSetFont()", "bad argument #1 to \"GUIActMemoSetFont\"");
    ASSERT_EQ(Run("GUISetActMemo('w', 'm')\nGUISetActMemo('gone', 'm')\nGUIActMemoSetText('kept')\n"), 0);
    EXPECT_EQ(memo->Lines().size(), 1u) << "a window that does not exist leaves the active memo";
    // Had the memo still been active, this text would have given it two lines.
    ASSERT_EQ(Run("GUISetActMemo('w', 'b')\nGUIActMemoSetText('lost|lost')\n"), 0);
    EXPECT_EQ(memo->Lines().size(), 1u) << "an object that is no memo clears it";

    // The picture window: drawn by the script, not by the manager; the words combine without case.
    ASSERT_EQ(Run("SetGUIImage('data\\\\gui\\\\wide', 'STRETCH_WIDTH')\n"
                  "SetGUIImage('data\\\\gui\\\\wide', 'stretch_height', 5, 'CONST_PROPORTION')\n"),
              0);
    // Each picture's fit goes into four bits of its own. STRETCH_WIDTH gives 1, and the two words
    // of the other call combine to 6, the number between them being skipped. That makes 0x61 or
    // 0x16, depending on which window the list holds first.
    int made = 0;
    uint32_t fits = 0;
    for (GuiWindow* window : gui.Windows()) {
        auto* picture = dynamic_cast<GuiTextPicture*>(window);
        if (!picture) continue;
        ++made;
        fits |= picture->fit << (made == 1 ? 0 : 4);
        EXPECT_TRUE(picture->IsVisible());
        EXPECT_FALSE(picture->DrawnWhenShown());
        // The window's name is the path as the script gave it, without extension, and GUIRender
        // below finds it by that name.
        EXPECT_STREQ(picture->Name(), "data\\gui\\wide");
    }
    EXPECT_EQ(made, 2) << "each call makes a window";
    EXPECT_TRUE(fits == 0x61 || fits == 0x16) << fits;
    DrawManager();
    EXPECT_EQ(CountPixels(0xFF0000), 0) << "the manager leaves it to the script";
    ASSERT_EQ(Run("GUIRender('data\\\\gui\\\\wide')\n"), 0);
    EXPECT_GT(CountPixels(0xFF0000), 0);
}

// A font set without a colour leaves the memo's text colour: lines without a colour of their own are drawn
// in it, not in colour 0 (fully transparent).
TEST_F(GuiBindingsTest, AMemoFontSetWithoutAColourKeepsTheTextColour) {
    AddWindow("w", "(size 64 64) (field MEMO (name m) (size 64 64) (fontColor 1 0 0))");
    fontfix::FontImage image(32, 16);
    image.Ruler(1, 12).Separator(7, 1).Separator(15, 1).Separator(23, 1);
    image.Ink(2, 3, 5, 10).Ink(9, 2, 13, 4);
    image.Write("memo.tga");
    const auto* memo = dynamic_cast<const GuiMemo*>(gui.FindObject("w", "m", kGuiKindMemo));
    ASSERT_NE(memo, nullptr);
    // The rows build on each other: the first keeps the red of the window's fontColor, the second
    // sets blue, and the third, again without a colour, must keep that blue and not go back to
    // red.
    const struct {
        const char* call;
        uint32_t colour;
    } rows[] = {
        {"GUIActMemoSetFont(f)", 0xFFFF0000u},
        {"GUIActMemoSetFont(f, 1, 0, RGBA(0, 0, 1, 1))", 0xFF0000FFu},
        {"GUIActMemoSetFont(f, 2)", 0xFF0000FFu},
    };
    ASSERT_EQ(Run("f = CreateFont('memo.tga', '%d ')\nGUISetActMemo('w', 'm')\n"), 0) << ErrorLog();
    for (const auto& row : rows) {
        // The text is set again after each font, so that the line checked was made under the
        // colour then in force.
        ASSERT_EQ(Run(std::string(row.call) + "\nGUIActMemoSetText('d')\n"), 0) << row.call << ErrorLog();
        ASSERT_EQ(memo->Lines().size(), 1u) << row.call;
        EXPECT_EQ(memo->Lines()[0].colour, row.colour) << row.call;
    }
}

// ObjEvGUISetVis from a button's own handler hides the button's window; the image functions act on it.
TEST_F(GuiBindingsTest, ObjectEventFunctionsActOnTheObjectWhoseHandlerRuns) {
    AddWindow("w", "(size 64 64)" + Fill("red") + "(field BUTTON (name b) (pos 0 64) (size 64 64) (onClick hide))");
    // The button has no image called 'none'; that call must pass without an error so that the
    // handler goes on to hide the window.
    ASSERT_EQ(Run("function hide() ObjEvSetOneImageAlpha('none', 10) ObjEvGUISetVis(0) end\n"), 0);
    gui.ShowWindowByName("w", true);
    ManagerFrame({Motion(5, 5), Button(true, SDL_BUTTON_LEFT, 5, 5)});
    ManagerFrame({Button(false, SDL_BUTTON_LEFT, 5, 5)});
    // The window is not set to delete on close, so it can still be found after hiding.
    EXPECT_FALSE(gui.FindWindow("w")->IsVisible());
    DrawManager();
    EXPECT_EQ(CountPixels(0), kSize * kSize);
}

// A button hides another window: that window's visibility handler runs with the button as the current
// object, as the button's own handler did, although the hidden window's objects fired their events first.
TEST_F(GuiBindingsTest, AVisibilityHandlerActsOnTheObjectWhoseEventHidTheWindow) {
    // Both the button and the panel's object carry an image of this name, so the call works on
    // whichever of them is current, and only the pixels tell which one it was.
    const std::string lit =
        "(img (name lit) (pos 0 32) (size 64 32) (def (fileName data\\gui\\red) (screenSize 64 64)))";
    AddWindow("menu", "(size 64 32) (field BUTTON (name b) (pos 0 32) (size 64 32) (onClick hidePanel)" + lit + ")");
    AddWindow("panel",
              "(size 64 32) (screenPos 0 32) (onChangeVis panelGone) (field OBJECT (name p) (pos 0 32) "
              "(size 64 32) (onChangeOver over)" +
                  lit + ")");
    // "over" does nothing, but with it the panel's object has a handler to run during the hide,
    // before panelGone. If the current object were not restored after it, panelGone would light
    // the image in the hidden panel. panelGone acts only on the hide, when "shown" is nil.
    ASSERT_EQ(Run("function hidePanel() GUIVisible('panel', 0) end\n"
                  "function over() end\n"
                  "function panelGone(name, shown) if not shown then ObjEvSetOneImageAlpha('lit', 255) end end\n"),
              0);
    gui.ShowWindowByName("menu", true);
    gui.ShowWindowByName("panel", true);
    // The menu fills the lower half of the screen, rows 32 to 64, and the panel the upper half, so
    // a click at row 48 lands on the button.
    ManagerFrame({Motion(5, 48), Button(true, SDL_BUTTON_LEFT, 5, 48)});
    ManagerFrame({Button(false, SDL_BUTTON_LEFT, 5, 48)});
    ASSERT_FALSE(gui.FindWindow("panel")->IsVisible());
    DrawManager();
    // The whole lower half must be red, 2048 pixels.
    EXPECT_EQ(CountPixels(0xFF0000, 0, 32, 64, 64), 64 * 32) << "the button lit";
}

}  // namespace
