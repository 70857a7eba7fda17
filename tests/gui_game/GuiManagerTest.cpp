// The GUI manager: windows by name, docking and view margins, the modal chain, drawing by render level and
// the flags that keep windows from being drawn, the close callbacks, the mouse for the topmost window,
// hiding everything, the visibility handlers fired again and following a new screen size.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "gui/GuiManager.h"
#include "gui/GuiSizeable.h"
#include "gui_game/GuiHiTech.h"
#include "gui_game/GuiWarnings.h"
#include "gui_kit/GuiFactory.h"
#include "gui_kit/GuiMemo.h"
#include "location/Location.h"
#include "support/GuiFixture.h"
#include "support/ScratchDirectory.h"

namespace {

using synthetic::Motion;

// Each test drives the one global gui manager through show, hide and frame calls, then reads the
// result from the script log, pixel counts, view margins or hook records. Windows come from
// AddWindow, from CreateWindow on a file just written, or from a subclass that the test makes,
// loads and registers itself. The manager, devices, hooks and current location are shared globals,
// so a test that changes hooks, drawing or location puts them back before it ends.
class GuiManagerWindowsTest : public GuiManagerTest {};

// These counters stand at namespace scope because the callbacks are plain functions that get only
// a void pointer. The close-callback test zeroes both before its first show, so its expected
// totals are absolute counts.
int callbackCalls = 0;
int releaseCalls = 0;
// Adds the int behind data, or 1 for null, so a call with new int(1) and a call with no data both
// count as one. It reads the data, so the manager has to call it before the release function
// deletes that int.
void CountCallback(void* data) { callbackCalls += data ? *static_cast<int*>(data) : 1; }
// Deletes an int made with new. It fits only data handed over together with this function; a show
// given a null release function passes no ownership.
void CountRelease(void* data) {
    ++releaseCalls;
    delete static_cast<int*>(data);
}

// A window whose show can be refused.
class VetoWindow : public GuiWindow {
public:
    // The test flips allow between shows. While it is false, ShowWindow is expected to return
    // false and leave a callback still waiting from an earlier call untouched.
    bool CanShow() override { return allow; }
    bool allow = true;
};

// The class name given as an argument is tried before the extension: both.GuiSizeable with
// "GuiTextView" makes a GuiTextView. Either is matched without case, and an unknown name such as
// NoSuchClass gives a plain GuiWindow rather than a failure.
TEST_F(GuiManagerWindowsTest, AWindowsClassComesFromItsArgumentOrElseItsFileExtensionWithoutCase) {
    struct Case {
        const char* file;  // below data/gui
        const char* className;
        std::type_index type;
        GuiWindowRole role;
    };
    const Case cases[] = {
        {"text.gui", "GuiTextView", typeid(GuiTextView), GuiWindowRole::kNone},
        {"frame.gui", "guisizeable", typeid(GuiSizeable), GuiWindowRole::kNone},
        {"running.HITECHRUNNING", nullptr, typeid(HiTechRunning), GuiWindowRole::kNone},
        {"worn.gui", "DEFECTIVEITEMS", typeid(DefectiveItems), GuiWindowRole::kDefectiveItems},
        {"alert.talkalert", nullptr, typeid(TalkAlert), GuiWindowRole::kTalkAlert},
        {"both.GuiSizeable", "GuiTextView", typeid(GuiTextView), GuiWindowRole::kNone},
        {"odd.gui", "NoSuchClass", typeid(GuiWindow), GuiWindowRole::kNone},
        {"plain.gui", nullptr, typeid(GuiWindow), GuiWindowRole::kNone},
    };
    for (const Case& c : cases) {
        ScratchDirectory::Write(std::string("data/gui/") + c.file, "(screenSize 64 64) (size 10 10)");
        // The role windows stay set from row to row, so their values are taken before each
        // creation. The alert.talkalert row, for instance, must change the talk alert window and
        // leave the defective items window made by the row before it.
        GuiWindow* before[] = {gui.DefectiveItemsWindow(), gui.TalkAlertWindow()};
        GuiWindow* made = gui.CreateWindow((std::string("data\\gui\\") + c.file).c_str(), c.className, false);
        ASSERT_NE(made, nullptr) << c.file;
        // typeid on the dereferenced pointer gives the window's real class, so a class merely
        // derived from the expected one would fail. The assertion before it matters, as typeid on
        // a dereferenced null pointer throws.
        EXPECT_EQ(std::type_index(typeid(*made)), c.type) << c.file;
        EXPECT_EQ(gui.DefectiveItemsWindow(), c.role == GuiWindowRole::kDefectiveItems ? made : before[0]) << c.file;
        EXPECT_EQ(gui.TalkAlertWindow(), c.role == GuiWindowRole::kTalkAlert ? made : before[1]) << c.file;
    }

    // Every class of the table is reached by its name.
    int count = 0;
    const GuiWindowClassRow* rows = GuiWindowClassTable(&count);
    for (int i = 0; i < count; ++i) {
        ScratchDirectory::Write("data/gui/row.gui", "(screenSize 64 64) (size 10 10)");
        GuiWindow* made = gui.CreateWindow("data\\gui\\row.gui", rows[i].name, false);
        ASSERT_NE(made, nullptr) << rows[i].name;
        // An unknown name falls back to a plain GuiWindow, so any other type shows that the row's
        // name was really matched.
        EXPECT_NE(std::type_index(typeid(*made)), std::type_index(typeid(GuiWindow))) << rows[i].name;
        // The address is compared, not the contents: two rows with names equal under the lookup
        // would both resolve to a single row, and the check would fail for the other.
        EXPECT_EQ(FindGuiWindowClass(rows[i].name), &rows[i]);
    }
}

// The cursor pictures: one shown at a time; hiding by a name the set has hides them all, by a name it lacks
// nothing, and without a name everything.
TEST_F(GuiManagerWindowsTest, CursorPicturesShowOneAtATimeAndHideTogether) {
    ScratchDirectory::Write(
        "data/gui/cursors.txt",
        "(name cursors) (screenSize 64 64) (size 8 8)"
        " (img (name go) (size 8 8) (pos 0 8) (def (fileName data\\gui\\cursor_go) (screenSize 64 64)))"
        " (img (name stop) (size 8 8) (pos 0 8) (def (fileName data\\gui\\cursor_stop) (screenSize 64 64)))");
    gui.LoadCursors("data\\gui\\cursors.txt");
    // Reads a picture's alpha straight from the cursor window: 255 is shown, 0 hidden. The result
    // of Find is dereferenced unchecked, so the name must be one of the two pictures in the file
    // above.
    const auto alphaOf = [](const char* name) { return gui.CursorWindow().Images().Find(name)->alpha; };
    // Hiding "stop" while "go" is shown still takes "go" to 0, because the name only has to be in
    // the set. Hiding "missing" leaves "go" at 255. In rows with hide false, the hidden name is
    // not used.
    struct Case {
        const char* shown;  // SetCursor first
        bool hide;
        const char* hidden;  // then HideCursor
        int go, stop;
    } cases[] = {
        {"go", false, nullptr, 255, 0},  {"stop", false, nullptr, 0, 255}, {"go", true, "stop", 0, 0},
        {"go", true, "missing", 255, 0}, {"stop", true, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        // Each row starts by showing its picture, which brings it back after the hide of an
        // earlier row and must take the other picture to 0.
        gui.SetCursor(c.shown);
        if (c.hide) gui.HideCursor(c.hidden);
        EXPECT_EQ(alphaOf("go"), c.go) << c.shown << " " << (c.hidden ? c.hidden : "null");
        EXPECT_EQ(alphaOf("stop"), c.stop) << c.shown << " " << (c.hidden ? c.hidden : "null");
    }
    // The manager outlives the test: its cursor pictures go before the device does.
    gui.CursorWindow().Release();
}

// The cursor file is read into a window of the manager's own: its objects join the manager by their keys as
// those of any window do, while the window itself is never one of the manager's windows.
TEST_F(GuiManagerWindowsTest, TheCursorWindowsObjectsJoinTheManagerButItIsNeverShownAsAWindow) {
    ScratchDirectory::Write("data/gui/cursors.txt",
                            "(name cursors) (screenSize 64 64) (size 64 64)\n"
                            "(field OBJECT (name life) (pos 0 8) (size 8 8) (lifeObject))\n"
                            "(field MEMO (name hints) (pos 0 32) (size 32 16) (default))\n"
                            "(field BUTTON_EX (name rise) (pos 8 8) (size 8 8) (newLevelObject))\n"
                            "(field PLACE_MIRROR (name mirror) (pos 16 8) (size 8 8) (hiTechMirror))\n");
    gui.LoadCursors("data\\gui\\cursors.txt");
    GuiWindow& cursors = gui.CursorWindow();
    EXPECT_EQ(cursors.Manager(), &gui);
    GuiObject* life = cursors.FindObject("life", 0);
    ASSERT_NE(life, nullptr);
    // The whole list is compared, so the object must be there exactly once; an object that joined
    // twice would fail as surely as a missing one.
    EXPECT_EQ(gui.HudObjects(GuiServices::HudList::kLife), std::vector<GuiObject*>{life});
    EXPECT_EQ(static_cast<GuiObject*>(gui.HintMemo()), cursors.FindObject("hints", 0));
    // The comparison before this would also hold if the manager had no memo and the lookup found
    // none, so null is ruled out separately. The mirror below needs the same second check.
    EXPECT_NE(gui.HintMemo(), nullptr);
    EXPECT_EQ(gui.NewLevelButtons(), std::vector<GuiObject*>{cursors.FindObject("rise", 0)});
    EXPECT_EQ(gui.HiTechMirror(), cursors.FindObject("mirror", 0));
    EXPECT_NE(gui.HiTechMirror(), nullptr);

    // Shown, removed or deleted as a window, each of the manager's own windows stays as it is.
    for (GuiWindow* own : {&gui.CursorWindow(), &gui.DragWindow(), &gui.ItemWindow()}) {
        // The manager must recognise its own windows in each of these calls. A show is refused and
        // the list of windows stays empty; after DeleteWindow the object is still used through the
        // same pointer, so the call must not have destroyed it.
        EXPECT_TRUE(gui.IsOwnWindow(own));
        EXPECT_FALSE(gui.ShowWindow(own, true));
        EXPECT_FALSE(own->IsVisible());
        EXPECT_TRUE(gui.VisibleWindows().empty());
        gui.RegisterWindow(own, false);
        gui.RemoveWindow(own);
        gui.DeleteWindow(own);
        EXPECT_TRUE(gui.Windows().empty());
        EXPECT_EQ(own->Manager(), &gui);
    }
    EXPECT_EQ(gui.HudObjects(GuiServices::HudList::kLife).size(), 1u) << "the cursor objects are still there";

    // A manager of its own with such a cursor file goes without its windows asking it as they go (ASan).
    {
        GuiManager other;
        other.LoadCursors("data\\gui\\cursors.txt");
        // The count is one although gui holds a life object from the same file at this moment:
        // each manager keeps lists of its own.
        EXPECT_EQ(other.HudObjects(GuiServices::HudList::kLife).size(), 1u);
    }
    gui.CursorWindow().Release();
    EXPECT_TRUE(gui.HudObjects(GuiServices::HudList::kLife).empty()) << "a cursor object leaves as it goes";
    EXPECT_EQ(gui.HintMemo(), nullptr);
}

TEST_F(GuiManagerWindowsTest, WindowsAreFoundWithoutCaseAndNamedAfterTheirFileWhenUnnamed) {
    GuiWindow* inventory = AddWindow("inventory", "(size 10 10)");
    ScratchDirectory::Write("data/gui/plain.gui", "(screenSize 64 64) (size 10 10)");
    GuiWindow* plain = gui.CreateWindow("data\\gui\\plain.gui", nullptr, false);
    ASSERT_NE(plain, nullptr);
    // The file has no name entry, so the window takes the file's name without folder and
    // extension: data\gui\plain.gui becomes "plain".
    EXPECT_STREQ(plain->Name(), "plain");
    EXPECT_EQ(gui.FindWindow("Inventory"), inventory);
    EXPECT_EQ(gui.FindWindow("INVENTORY"), inventory);
    EXPECT_EQ(gui.FindWindow("inventory"), inventory) << "the cache, for the exact name";
    EXPECT_EQ(gui.FindWindow("PLAIN"), plain) << "another name replaces the cache";
    EXPECT_EQ(gui.FindWindow("missing"), nullptr);

    // Removing a window hands it back to the caller: its manager becomes null, and the test
    // deletes it itself. The order matters, because deleting it first would leave RemoveWindow
    // with a dangling pointer.
    gui.RemoveWindow(inventory);
    EXPECT_EQ(gui.FindWindow("inventory"), nullptr) << "the cache forgets a removed window";
    EXPECT_EQ(inventory->Manager(), nullptr);
    delete inventory;

    GuiWindow* again = AddWindow("twin", "(size 10 10)");
    GuiWindow* twin = AddWindow("twin", "(size 10 10)");
    EXPECT_NE(again, twin) << "a second window of a name is kept beside the first";
    // The three are plain and both windows named twin; inventory has already been removed.
    EXPECT_EQ(gui.Windows().size(), 3u);

    ScratchDirectory::Write("data/gui/shape.gui", "(name shape) (screenSize 64 64) (size 20 20) (renderLevel 3)");
    ASSERT_NE(gui.CreateWindow("data\\gui\\shape.gui", nullptr, true), nullptr);
    EXPECT_EQ(gui.FindWindow("shape"), nullptr) << "a template is not an active window";
    GuiWindow* copy = gui.InstantiateTemplate("shape", "copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(gui.FindWindow("copy"), copy);
    EXPECT_EQ(copy->RenderLevel(), 3);
    EXPECT_EQ(gui.InstantiateTemplate("none", "x"), nullptr);

    // A window made by its caller takes the template's look and is registered under the new name.
    auto* target = new VetoWindow();
    // On success the manager takes over the caller's window, which is why the test never deletes
    // target. The returned pointer is that same window, not a new copy.
    EXPECT_EQ(gui.InstantiateTemplate("shape", "into", target), target);
    EXPECT_EQ(gui.FindWindow("into"), target) << "the caller's window, of its own class";
    EXPECT_EQ(target->RenderLevel(), 3);
    EXPECT_EQ(target->Manager(), &gui);
    // Held by a unique_ptr because the call is expected to fail: with no template of that name,
    // the window must stay unregistered and the test must still free it.
    auto unused = std::make_unique<VetoWindow>();
    EXPECT_EQ(gui.InstantiateTemplate("none", "y", unused.get()), nullptr);
    EXPECT_EQ(unused->Manager(), nullptr) << "without a template the caller keeps its window";
    EXPECT_EQ(gui.FindWindow("y"), nullptr);
}

TEST_F(GuiManagerWindowsTest, HidingAWindowHidesItsLinkedWindowsOnce) {
    GuiWindow* a = AddWindow("a", "(size 10 10)");
    GuiWindow* b = AddWindow("b", "(size 10 10)");
    struct Case {
        bool mutual;
        bool hideA;             // else b is hidden
        bool otherShown;        // after the hide
        size_t aLinks, bLinks;  // left after the hide
    };
    const Case cases[] = {
        {true, true, false, 0, 0},
        {true, false, false, 0, 0},
        {false, true, false, 0, 0},
        {false, false, true, 1, 0},  // b was not linked to a
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mutual " << c.mutual << ", hide " << (c.hideA ? "a" : "b"));
        // The rows share the two windows, so links left from an earlier row are dropped first.
        // Otherwise they would add to the link made below and spoil the counts.
        a->TakeLinks();
        b->TakeLinks();
        a->Link(b, c.mutual);
        GuiWindow* hidden = c.hideA ? a : b;
        GuiWindow* other = c.hideA ? b : a;
        // The link is made once but both windows are shown and one hidden twice. In the first
        // round the link acts and is used up; in the second the other window must stay visible. In
        // the last row only a links to b, so hiding b never touches that link and a keeps it.
        for (int round = 0; round < 2; ++round) {
            gui.ShowWindow(a, true);
            gui.ShowWindow(b, true);
            EXPECT_TRUE(gui.ShowWindow(hidden, false));
            EXPECT_EQ(other->IsVisible(), round == 0 ? c.otherShown : true)
                << "round " << round << ": a link acts once";
        }
        EXPECT_EQ(a->Links().size(), c.aLinks);
        EXPECT_EQ(b->Links().size(), c.bLinks);
        // The second round leaves the other window visible. Hiding it lets the next row start with
        // both hidden.
        gui.ShowWindow(other, false);
    }
}

TEST_F(GuiManagerWindowsTest, ADockedWindowHidesTheOneAtItsEdgeAndSetsTheViewMargin) {
    GuiWindow* first = AddWindow("first", "(size 64 10) (margin B 10)");
    GuiWindow* second = AddWindow("second", "(size 64 20) (margin B 20)");
    GuiWindow* left = AddWindow("left", "(size 8 64) (margin L 8)");
    GuiWindow* pinned = AddWindow("pinned", "(size 64 4) (margin B 4) (alwaysVisible 1)");
    EXPECT_TRUE(gui.ShowWindow(pinned, true));
    EXPECT_TRUE(gui.ShowWindow(first, true));
    // The bottom margin follows the window shown last at that edge: pinned was shown first with 4,
    // and first now sets 10.
    EXPECT_EQ(background.MarginBottom(), 10);
    EXPECT_TRUE(gui.ShowWindow(left, true));
    EXPECT_EQ(background.MarginLeft(), 8);
    EXPECT_TRUE(gui.ShowWindow(second, true));
    EXPECT_FALSE(first->IsVisible()) << "the same edge";
    EXPECT_TRUE(left->IsVisible()) << "another edge";
    EXPECT_TRUE(pinned->IsVisible()) << "alwaysVisible";
    EXPECT_EQ(background.MarginBottom(), 20);
    // ShowWindow returns whether anything changed, so asking for the state a window already has
    // gives false.
    EXPECT_FALSE(gui.ShowWindow(second, true)) << "already shown";
    EXPECT_TRUE(gui.ShowWindow(second, false));
    // Hiding the docked window takes the edge's margin to 0. It does not fall back to the 4 of
    // pinned, which was shown at the same edge.
    EXPECT_EQ(background.MarginBottom(), 0);
    EXPECT_FALSE(gui.ShowWindow(second, false)) << "already hidden";

    // A margin beyond what a pixel count holds (2^31 - 1 becomes 2^31 as a float) stands at the limit.
    GuiWindow* far = AddWindow("far", "(size 64 4) (margin T 2147483647)");
    EXPECT_TRUE(gui.ShowWindow(far, true));
    // The check is a lower bound, since the limit may have passed through a float. Floats just
    // below 2^31 lie 128 apart, so the largest one that fits an int is 2147483520, which still
    // exceeds 2147483000.
    EXPECT_GT(background.MarginTop(), 2147483000);
}

TEST_F(GuiManagerWindowsTest, HidingADockedWindowHasTheLocationWorkOutItsViewAgain) {
    Location location;
    SetCurrentLocation(&location);
    GuiWindow* first = AddWindow("first", "(size 64 10) (margin B 10)");
    GuiWindow* second = AddWindow("second", "(size 64 20) (margin B 20)");
    EXPECT_TRUE(gui.ShowWindow(first, true));
    // Showing the first window may itself have marked the view, so the mark is cleared to leave
    // only what the following calls do.
    location.Look().viewChanged = 0;
    gui.HideDocked(kGuiDockLeft, false);
    EXPECT_EQ(location.Look().viewChanged, 0) << "nothing docked there";
    EXPECT_TRUE(gui.ShowWindow(second, true));
    EXPECT_EQ(location.Look().viewChanged, 1) << "the first window hidden for the second";
    // The location is a local of this test, so the global pointer to it is cleared before it goes
    // out of scope. That also sets up the last check, a hide with no location.
    SetCurrentLocation(nullptr);
    gui.HideDocked(kGuiDockBottom, false);
    EXPECT_FALSE(second->IsVisible()) << "without a location the windows still go";
}

TEST_F(GuiManagerWindowsTest, OnlyTheTopModalWindowIsDrawnAndUpdated) {
    GuiWindow* a = AddWindow("a", "(size 64 64)" + Fill("red") +
                                      "(field BUTTON (name ba) (pos 0 64) (size 64 64) (onChangeOver onChangeOver))");
    GuiWindow* b = AddWindow("b", "(size 64 64)" + Fill("green") +
                                      "(field BUTTON (name bb) (pos 0 64) (size 64 64) (onChangeOver onChangeOver))");
    // Both windows and their buttons cover the whole screen, so the mouse lies over both. The log
    // and the colour then show which window alone was updated and drawn.
    gui.ShowWindow(a, true, true);
    gui.ShowWindow(b, true, true);
    EXPECT_TRUE(gui.AnyModal());
    EXPECT_EQ(gui.ModalTop(), b);
    TakeLog();
    ManagerFrame({Motion(5, 5)});
    EXPECT_EQ(TakeLog(), "change(bb,1,nil);");
    DrawManager();
    EXPECT_EQ(CountPixels(0x00FF00), kSize * kSize);

    gui.ShowWindow(b, false);
    EXPECT_EQ(gui.ModalTop(), a);
    EXPECT_TRUE(gui.AnyModal());
    TakeLog();
    // The mouse has not moved since the last frame. The button of a still hears it arrive, because
    // a has become the top of the modal chain and is updated again.
    ManagerFrame();
    EXPECT_EQ(TakeLog(), "change(ba,1,nil);");
    DrawManager();
    EXPECT_EQ(CountPixels(0xFF0000), kSize * kSize);
    gui.ShowWindow(a, false);
    EXPECT_EQ(gui.ModalTop(), nullptr);
    EXPECT_FALSE(gui.AnyModal());
}

// A question answered by its keys: Enter for yes, Esc for no. Whatever keys a frame strikes, the question
// takes one answer (Esc wins over Enter), only the answering button's handler runs, and the keys are spent:
// neither the window below nor the game hears them after.
TEST_F(GuiManagerWindowsTest, AQuestionTakesOneAnswerAFrameAndSpendsTheKeys) {
    using synthetic::Key;
    struct Case {
        const char* name;
        std::vector<SDL_Scancode> keys;  // struck in this order within one frame
        const char* answer;
        const char* handler;
    };
    const Case cases[] = {
        {"Enter", {SDL_SCANCODE_RETURN}, "ok", "yes"},
        {"Esc", {SDL_SCANCODE_ESCAPE}, "cancel", "no"},
        {"Enter then Esc", {SDL_SCANCODE_RETURN, SDL_SCANCODE_ESCAPE}, "cancel", "no"},
        {"Esc then Enter", {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_RETURN}, "cancel", "no"},
    };
    // This button listens to both keys and would log key(under,...) if either reached it, so an
    // empty log later proves that the question kept them.
    GuiWindow* below = AddWindow("below",
                                 "(size 64 64)"
                                 "(field BUTTON (name under) (pos 0 64) (size 8 8) (shortcutKey enter esc)"
                                 " (onShortcutKey onKey))");
    GuiWindow* ask = AddWindow("ask",
                               "(size 64 64) (onChangeVis onVis)"
                               "(field BUTTON (name yes) (pos 0 64) (size 8 8) (kindModal ok) (shortcutKey enter)"
                               " (onShortcutKey onKey))"
                               "(field BUTTON (name no) (pos 16 64) (size 8 8) (kindModal cancel)"
                               " (shortcutKey esc) (onShortcutKey onKey))");
    ASSERT_NE(below, nullptr);
    ASSERT_NE(ask, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gui.ShowWindow(below, true);
        gui.ShowWindow(ask, true, true);
        ManagerFrame();
        TakeLog();
        for (SDL_Scancode code : c.keys) synthetic::Feed(Key(true, code));
        // The devices read the fed events before gui.Update gets its input frame from them. In the
        // other order the manager would not see the keys struck in this frame.
        mouse.Update();
        keyboard.Update();
        gui.Update(GuiInputFrame::Devices());
        EXPECT_FALSE(keyboard.IsStruck(kKeyEsc)) << "the game hears no key the question took";
        EXPECT_FALSE(keyboard.IsStruck(kKeyEnter));
        EXPECT_FALSE(ask->IsVisible());
        // For Enter then Esc the full log is key(no,nil,nil);vis(ask,nil,cancel); with a single
        // handler and a single hide. A second answer in the same frame would add to it.
        EXPECT_EQ(TakeLog(), std::string("key(") + c.handler + ",nil,nil);vis(ask,nil," + c.answer + ");");
        // The keys are released before the next row, because a key still down would not be struck
        // again by its next press.
        for (SDL_Scancode code : c.keys) synthetic::Feed(Key(false, code));
        ManagerFrame();
        EXPECT_EQ(TakeLog(), "") << "the window below heard nothing of the keys";
        gui.ShowWindow(below, false);
    }
}

// The pass is heard top down and what is used is spent: a shortcut that fires takes its key from every window
// below it, the game and the scripts after it; the other keys of the frame are still theirs.
TEST_F(GuiManagerWindowsTest, AShortcutThatFiresSpendsItsKeyAlone) {
    using synthetic::Key;
    GuiWindow* below =
        AddWindow("below",
                  "(size 64 64) (renderLevel 1)"
                  "(field BUTTON (name under) (pos 0 64) (size 8 8) (shortcutKey e) (onShortcutKey onKey))");
    GuiWindow* top =
        AddWindow("top",
                  "(size 32 32) (renderLevel 2)"
                  "(field BUTTON (name fire) (pos 0 32) (size 8 8) (shortcutKey e) (onShortcutKey onKey))");
    ASSERT_NE(below, nullptr);
    ASSERT_NE(top, nullptr);
    gui.ShowWindow(below, true);
    gui.ShowWindow(top, true);
    ManagerFrame();
    TakeLog();
    // Three keys go down in one frame, but only e is a shortcut. The top window hears it first by
    // its render level and spends it, while f and ctrl must pass through.
    const GuiUse used =
        ManagerFrame({Key(true, SDL_SCANCODE_LCTRL), Key(true, SDL_SCANCODE_E), Key(true, SDL_SCANCODE_F)});
    EXPECT_EQ(TakeLog(), "key(fire,nil,nil);") << "the window below did not hear the key";
    EXPECT_TRUE(used.keys);
    // The scripts are asked for both the strike and the hold of e, as spending a key must cover
    // both. KbdStruck and KbdIs give nil for a key not heard and 1 for one that is.
    ASSERT_EQ(Run("e = KbdStruck('e') e_held = KbdIs('e') f = KbdStruck('f') ctrl = KbdIs('ctrl')\n"), 0);
    ExpectGlobals({{"e", "nil"}, {"e_held", "nil"}, {"f", "1"}, {"ctrl", "1"}});
    EXPECT_FALSE(keyboard.IsStruck('e')) << "the game hears no key the shortcut took";
    EXPECT_TRUE(keyboard.IsStruck('f'));

    // Nothing struck: the shortcut stays quiet and the GUI used no key.
    EXPECT_FALSE(ManagerFrame().keys);
    // The keys are still down in this frame but none is newly struck, and a held key must not fire
    // the shortcut again.
    EXPECT_EQ(TakeLog(), "");
    for (SDL_Scancode code : {SDL_SCANCODE_LCTRL, SDL_SCANCODE_E, SDL_SCANCODE_F}) synthetic::Feed(Key(false, code));
    ManagerFrame();
}

// While a modal window is up it hears the keys alone: the windows below, the scripts and the game hear none of
// them, struck or held; a key still held is heard held again once the window is gone.
TEST_F(GuiManagerWindowsTest, AModalWindowSpendsEveryKeyItHears) {
    using synthetic::Key;
    GuiWindow* below =
        AddWindow("below",
                  "(size 64 64) (renderLevel 1)"
                  "(field BUTTON (name under) (pos 0 64) (size 8 8) (shortcutKey e) (onShortcutKey onKey))");
    // This window has no shortcut at all, so in the modal row the keys are used only because the
    // window is modal. Shown plainly it takes nothing, and the shortcut below spends e alone.
    GuiWindow* ask = AddWindow("ask", "(size 32 32) (renderLevel 2) (field BUTTON (name yes) (pos 0 32) (size 8 8))");
    ASSERT_NE(below, nullptr);
    ASSERT_NE(ask, nullptr);
    struct Case {
        const char* name;
        bool modal;
        const char* heard;  // KbdStruck('f'), KbdIs('ctrl') after the GUI's update
    };
    const Case cases[] = {
        {"no modal window", false, "1 1"},
        {"a modal window", true, "nil nil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gui.ShowWindow(below, true);
        gui.ShowWindow(ask, true, c.modal);
        ManagerFrame();
        TakeLog();
        const GuiUse used =
            ManagerFrame({Key(true, SDL_SCANCODE_LCTRL), Key(true, SDL_SCANCODE_E), Key(true, SDL_SCANCODE_F)});
        EXPECT_TRUE(used.keys) << "the shortcut below, or the modal window";
        ASSERT_EQ(Run("heard = tostring(KbdStruck('f')) .. ' ' .. tostring(KbdIs('ctrl'))\n"), 0);
        EXPECT_EQ(Global("heard"), c.heard);
        // The held state is checked on the keyboard itself as well as through the scripts, since
        // the game reads it there.
        EXPECT_EQ(keyboard.IsDown(kKeyCtrl), !c.modal);
        EXPECT_EQ(TakeLog(), c.modal ? "" : "key(under,nil,nil);");

        // The window gone, the key still held is heard held again.
        gui.ShowWindow(ask, false);
        // No key event is fed here, so ctrl can be heard down only if the modal window's spending
        // lasted for its own frames and left the real key state intact.
        ManagerFrame();
        EXPECT_TRUE(keyboard.IsDown(kKeyCtrl));
        for (SDL_Scancode code : {SDL_SCANCODE_LCTRL, SDL_SCANCODE_E, SDL_SCANCODE_F})
            synthetic::Feed(Key(false, code));
        ManagerFrame();
        gui.ShowWindow(below, false);
    }
}

// A window whose hide handler shows it again, once, modal or not.
class ComebackWindow : public GuiWindow {
public:
    // Runs inside the ShowWindow call that is hiding the window, so the show below is nested in
    // that hide. The base handler goes first; nothing more happens when the window has just been
    // shown or comeback is not set.
    void OnVisibilityChanged(bool fireEvent) override {
        GuiWindow::OnVisibilityChanged(fireEvent);
        if (visible || !comeback) return;
        // Cleared before the nested show, so the window comes back a single time and the next hide
        // holds. If it stayed set, every hide would be undone.
        comeback = false;
        pManager->ShowWindow(this, true, comebackModal);
    }
    // The test sets both before a hide: comeback asks for the return, and comebackModal says
    // whether the window rejoins the modal chain.
    bool comeback = false, comebackModal = false;
};

TEST_F(GuiManagerWindowsTest, TheTopOfTheModalChainIsAlwaysAShownWindow) {
    GuiWindow* below = AddWindow("below", "(size 10 10)");
    auto* window = new ComebackWindow();
    ScratchDirectory::Write("data/gui/comeback.gui", "(name comeback) (screenSize 64 64) (size 10 10)");
    window->LoadFile("data\\gui\\comeback.gui");
    gui.RegisterWindow(window, false);
    struct Case {
        bool belowShown;     // a modal window under it
        bool comebackModal;  // how the handler shows it again
    };
    const Case cases[] = {{false, true}, {false, false}, {true, true}, {true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "modal below " << c.belowShown << ", shown again modal " << c.comebackModal);
        if (c.belowShown) gui.ShowWindow(below, true, true);
        GuiWindow* const under = c.belowShown ? below : nullptr;
        gui.ShowWindow(window, true, true);
        window->comeback = true;
        window->comebackModal = c.comebackModal;
        gui.ShowWindow(window, false);
        EXPECT_TRUE(window->IsVisible()) << "the handler's show holds";
        // A window put into the chain again while still linked there could end up below itself,
        // and a walk down the chain would then never end.
        EXPECT_NE(window->ModalBelow(), window);
        // Shown again as modal, the window is back on top. Shown again plainly, it is visible but
        // out of the chain, so the top is the window below or, without one, null.
        EXPECT_EQ(gui.ModalTop(), c.comebackModal ? window : under);
        // The handler is spent by now, so this hide is final and must take the window out of the
        // chain whether or not it came back as modal.
        gui.ShowWindow(window, false);
        EXPECT_FALSE(window->IsVisible());
        EXPECT_EQ(gui.ModalTop(), under) << "not the hidden window";
        EXPECT_EQ(gui.AnyModal(), c.belowShown);
        if (under) {
            EXPECT_EQ(under->ModalAbove(), nullptr);
        }
        gui.ShowWindow(below, false);
        EXPECT_EQ(gui.ModalTop(), nullptr);
    }
}

TEST_F(GuiManagerWindowsTest, DrawnByRenderLevelUnlessRenderIsOffOrTheSavingPictureLeavesThemOut) {
    GuiWindow* low = AddWindow("low", "(size 64 64) (renderLevel 1) (renderOnSaving 0)" + Fill("red"));
    GuiWindow* high = AddWindow("high", "(size 32 32) (renderLevel 5)" + Fill("green", 32, 32));
    // The higher window is shown first on purpose: sorting by order of showing would put it at the
    // bottom, and the checks below would fail.
    gui.ShowWindow(high, true);
    gui.ShowWindow(low, true);
    ASSERT_EQ(gui.VisibleWindows().size(), 2u);
    EXPECT_EQ(gui.VisibleWindows()[0], low) << "by render level, not by order of showing";
    DrawManager();
    EXPECT_EQ(CountPixels(0x00FF00), 32 * 32) << "the higher level on top";
    // The green window covers 32 x 32 of the red one, so with a 64-pixel side 4096 - 1024 = 3072
    // red pixels remain.
    EXPECT_EQ(CountPixels(0xFF0000), kSize * kSize - 32 * 32);

    struct Case {
        const char* what;
        bool renderEnabled, savingImage;
        int red, green;
    } cases[] = {{"GUI drawing off: only windows not kept for the saving picture", false, false, kSize * kSize, 0},
                 {"the saving picture: only windows kept for it", true, true, 0, 32 * 32}};
    // With drawing off, only the window with renderOnSaving 0 is left, so red fills all 4096
    // pixels. In the saving picture that window is the one left out, and just the 1024 green
    // pixels remain.
    for (const Case& c : cases) {
        gui.EnableRender(c.renderEnabled);
        if (c.savingImage) gui.BeginSavePicture(true);
        DrawManager();
        if (c.savingImage) gui.EndSavePicture();
        EXPECT_EQ(CountPixels(0xFF0000), c.red) << c.what;
        EXPECT_EQ(CountPixels(0x00FF00), c.green) << c.what;
    }
    // The flag belongs to the shared manager and would otherwise stay off for the checks that
    // follow.
    gui.EnableRender(true);

    // Not drawn, yet it takes the mouse.
    gui.ShowWindow(high, false);
    // The fourth argument shows the window without drawing it. It was hidden just before, because
    // a show of a window already visible changes nothing.
    gui.ShowWindow(high, true, false, false);
    DrawManager();
    EXPECT_EQ(CountPixels(0x00FF00), 0);
    gui.ShowWindow(low, false);
    // The larger window is hidden first, since it would take the mouse anywhere. The small one
    // stands at the bottom left, so it takes (5, 60), while (60, 5) is free.
    ManagerFrame({Motion(5, 60)});
    EXPECT_FALSE(InputFrame::Devices().PointFree());
    ManagerFrame({Motion(60, 5)});
    EXPECT_TRUE(InputFrame::Devices().PointFree());
}

TEST_F(GuiManagerWindowsTest, TheTopmostWindowUnderTheMouseTakesIt) {
    AddWindow("under",
              "(size 64 64) (renderLevel 1)"
              "(field BUTTON (name u) (pos 0 64) (size 64 64) (onChangeOver onChangeOver))");
    AddWindow("over",
              "(size 32 32) (renderLevel 2)"
              "(field BUTTON (name o) (pos 0 32) (size 32 32) (onChangeOver onChangeOver))");
    gui.ShowWindowByName("UNDER", true);
    gui.ShowWindowByName("over", true);
    TakeLog();
    // (5, 60) lies in both windows and only the button of the higher one may hear it. The next
    // point, (5, 5), is above the small window, so its button is left before the one below is
    // entered.
    ManagerFrame({Motion(5, 60)});
    EXPECT_EQ(TakeLog(), "change(o,1,nil);") << "only the top window's object";
    EXPECT_FALSE(InputFrame::Devices().PointFree());
    ManagerFrame({Motion(5, 5)});
    EXPECT_EQ(TakeLog(), "change(o,nil,nil);change(u,1,nil);");
}

TEST_F(GuiManagerWindowsTest, ACloseCallbackRunsOnceAtTheNextShowOrHideAndAVetoKeepsIt) {
    auto* window = new VetoWindow();
    ScratchDirectory::Write("data/gui/veto.gui", "(name veto) (screenSize 64 64) (size 10 10)");
    window->LoadFile("data\\gui\\veto.gui");
    gui.RegisterWindow(window, false);
    callbackCalls = releaseCalls = 0;
    EXPECT_TRUE(gui.ShowWindow(window, true, false, true, CountCallback, new int(1), CountRelease));
    EXPECT_EQ(callbackCalls, 0);
    EXPECT_TRUE(gui.ShowWindow(window, false));
    EXPECT_EQ(callbackCalls, 1) << "the callback of the show, at the hide";
    EXPECT_EQ(releaseCalls, 1) << "owned data freed after the call";

    EXPECT_TRUE(gui.ShowWindow(window, true, false, true, CountCallback, nullptr, nullptr));
    // The hide runs the callback left by the show and stores its own for the next change. The
    // count is therefore 2 here, and the newly stored callback is the one that the refused show
    // must keep.
    EXPECT_TRUE(gui.ShowWindow(window, false, false, true, CountCallback, nullptr, nullptr));
    EXPECT_EQ(callbackCalls, 2);
    window->allow = false;
    EXPECT_FALSE(gui.ShowWindow(window, true, false, true, nullptr, nullptr, nullptr));
    EXPECT_EQ(callbackCalls, 2) << "a refused show calls nothing and keeps the callback";
    window->allow = true;
    EXPECT_TRUE(gui.ShowWindow(window, true));
    EXPECT_EQ(callbackCalls, 3) << "the kept callback, once";
    // Nothing is waiting any more: the show before this ran the kept callback and was given none
    // of its own.
    EXPECT_TRUE(gui.ShowWindow(window, false));
    EXPECT_EQ(callbackCalls, 3);

    // HideAll calls no callback; owned data is still freed.
    gui.ShowWindow(window, true, false, true, CountCallback, new int(1), CountRelease);
    // The pending callback is dropped, not run, so the calls stay at 3. Its int still goes through
    // CountRelease, which takes the releases from 1 to 2.
    gui.HideAll();
    EXPECT_EQ(callbackCalls, 3);
    EXPECT_EQ(releaseCalls, 2);
    EXPECT_FALSE(window->IsVisible());
    EXPECT_TRUE(gui.VisibleWindows().empty());
}

TEST_F(GuiManagerWindowsTest, HideAllDeletesTheWindowsDeletedOnCloseAndRefireGoesTopDown) {
    for (const char* name : {"a", "b", "c"}) {
        // The render level comes from the letter: a is 0, b is 1 and c is 2. Top down is thus the
        // reverse of the order of showing, and the log can tell the two apart.
        const int level = name[0] - 'a';
        AddWindow(name, "(size 10 10) (onChangeVis onVis) (renderLevel " + std::to_string(level) + ")");
        gui.ShowWindowByName(name, true);
    }
    TakeLog();
    gui.RefireVisibility();
    EXPECT_EQ(TakeLog(), "vis(c,1,nil);vis(b,1,nil);vis(a,1,nil);");

    // Marked to be deleted when closed, so no pointer is kept here. HideAll destroys the window,
    // and the test may look for it only by name.
    AddWindow("gone", "(size 10 10) (margin B 10)")->DeleteOnClose();
    gui.ShowWindowByName("gone", true);
    EXPECT_EQ(background.MarginBottom(), 10);
    gui.HideAll();
    EXPECT_EQ(TakeLog(), "") << "no visibility handler";
    EXPECT_EQ(gui.FindWindow("gone"), nullptr);
    EXPECT_NE(gui.FindWindow("a"), nullptr);
    EXPECT_EQ(background.MarginBottom(), 0);
    EXPECT_FALSE(gui.AnyModal());
}

TEST_F(GuiManagerWindowsTest, ANewScreenSizeResizesTheWindowsAndTheirMargins) {
    ScratchDirectory::Write("data/gui/bar.gui", "(name bar) (screenSize 128 128) (size 128 40) (margin B 40)");
    GuiWindow* bar = gui.CreateWindow("data\\gui\\bar.gui", nullptr, false);
    gui.ShowWindow(bar, true);
    EXPECT_EQ(background.MarginBottom(), 20) << "40 design units on a screen of half the design size";
    // The windows were last laid out for 1024 x 768; the frame finds the device's size.
    gui.AssumeLaidOutFor(1024, 768);
    // Laying the bar out by hand does not move a margin that is already set. The hide and show
    // after it make the manager read the new one: 768 / 128 = 6, and 40 x 6 = 240.
    bar->Resize(1024, 768, true);
    gui.ShowWindow(bar, false);
    gui.ShowWindow(bar, true);
    EXPECT_EQ(background.MarginBottom(), 240) << "40 x 768 / 128: the vertical scale";
    // The frame finds the device's size different from the assumed 1024 x 768 and lays the visible
    // window out again. The scale returns to 64 / 128 = 0.5 and the margin to 20, with no new
    // show.
    ManagerFrame();
    EXPECT_EQ(gui.LaidOutWidth(), kSize);
    EXPECT_FLOAT_EQ(bar->Scale().y, 0.5f);
    EXPECT_EQ(background.MarginBottom(), 20);
}

// A right click over a window that keeps the mouse from the game (its outline at the screen's bottom left) asks
// the game to use the hero's gadget, once; a click elsewhere, a left click, or no game being played asks nothing.
TEST_F(GuiManagerWindowsTest, ARightClickOverABlockingWindowAsksTheGameForTheGadget) {
    struct BlockingWindow : GuiWindow {
        bool BlocksGameInput() override { return true; }
    };
    // Static, so the hooks below can reach them without a capture and still convert to plain
    // function pointers. Being static they also outlive the test body, hence the clear that
    // follows.
    static std::vector<GuiPlayerCommand::Kind> asked;
    static bool playing;
    asked.clear();
    const GuiHooks saved = guiHooks;
    guiHooks.isPlaying = [] { return playing; };
    guiHooks.playerCommand = [](const GuiPlayerCommand& command) {
        asked.push_back(command.kind);
        return true;
    };
    ScratchDirectory::Write("data/gui/blocker.gui",
                            "(name blocker) (screenSize 64 64) (size 32 32) (points (0 0) (32 0) (32 32) (0 32))");
    auto* blocker = new BlockingWindow();
    blocker->LoadFile("data\\gui\\blocker.gui");
    gui.RegisterWindow(blocker, false);
    gui.ShowWindow(blocker, true);
    struct Case {
        int x, y;
        uint8_t button;
        bool playing;
        size_t commands;
    };
    // The outline covers 32 x 32 at the bottom left, so (4, 60) is inside it and (60, 4) outside.
    // Each later row changes one condition of the first and must bring the count to 0.
    const Case cases[] = {
        {4, kSize - 4, SDL_BUTTON_RIGHT, true, 1},
        {kSize - 4, 4, SDL_BUTTON_RIGHT, true, 0},
        {4, kSize - 4, SDL_BUTTON_LEFT, true, 0},
        {4, kSize - 4, SDL_BUTTON_RIGHT, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " button " << int(c.button) << " playing "
                                        << c.playing);
        playing = c.playing;
        asked.clear();
        ManagerFrame({Motion(c.x, c.y, 0), synthetic::Button(true, c.button, c.x, c.y)});
        ManagerFrame({synthetic::Button(false, c.button, c.x, c.y)});
        // Counted after the frames of both the press and the release, so a command sent at each of
        // them would give 2 and fail. The assertion also guards the read of the first element.
        ASSERT_EQ(asked.size(), c.commands);
        if (c.commands) {
            EXPECT_EQ(asked[0], GuiPlayerCommand::Kind::kUseGadget);
        }
    }
    guiHooks = saved;
}

// Each frame's item input hands the game the hero's part: the quick-slot keys first, but not while a modal
// window is shown, then the windows' owner and the HUD. Unanswered, the GUI follows no hero: every visible
// window is told it has no owner.
TEST_F(GuiManagerWindowsTest, EachFrameAsksTheGameForTheHerosPartQuickSlotsOnlyWithoutAModalWindow) {
    struct OwnedWindow : GuiWindow {
        // Keeps every owner it is given, null included, so the test can count how often the window
        // was told that it has none.
        bool SetOwner(GameObject* owner) override {
            owners.push_back(owner);
            return owner != nullptr;
        }
        std::vector<GameObject*> owners;
    };
    static std::vector<GuiHeroEvent::Kind> events;
    static bool answered;
    const GuiHooks saved = guiHooks;
    guiHooks.heroEvent = [](const GuiHeroEvent& event) {
        events.push_back(event.kind);
        return answered;
    };
    ScratchDirectory::Write("data/gui/owned.gui", "(name owned) (screenSize 64 64) (size 8 8)");
    auto* window = new OwnedWindow();
    window->LoadFile("data\\gui\\owned.gui");
    gui.RegisterWindow(window, false);
    struct Case {
        bool modal, answered;
        std::vector<GuiHeroEvent::Kind> events;
        size_t ownersCleared;
    };
    using Kind = GuiHeroEvent::Kind;
    // The events are compared in order. In the third row both go unanswered, yet the window is
    // told only once that it has no owner: the clearing belongs to the frame, not to each event.
    const Case cases[] = {
        {false, true, {Kind::kQuickSlotKeys, Kind::kFollowHero}, 0},
        {true, true, {Kind::kFollowHero}, 0},
        {false, false, {Kind::kQuickSlotKeys, Kind::kFollowHero}, 1},
        {true, false, {Kind::kFollowHero}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "modal " << c.modal << " answered " << c.answered);
        // Hidden first, because showing a window that is already visible returns false and would
        // not apply the new row's modal flag. In the first row this does nothing.
        gui.ShowWindow(window, false);
        ASSERT_TRUE(gui.ShowWindow(window, true, c.modal));
        answered = c.answered;
        events.clear();
        // Cleared after the show, so that only what the single frame below does is counted.
        window->owners.clear();
        ManagerFrame();
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(window->owners, std::vector<GameObject*>(c.ownersCleared, nullptr));
    }
    guiHooks = saved;
}

// The localised caption formats come from data: only one "%s" is given the speaker's name.
TEST_F(GuiManagerWindowsTest, ASpeakersListCaptionUsesItsFormatOnlyWhenItAsksForOneText) {
    // A format that does not ask for exactly one plain text comes back unchanged. Given to printf
    // with one string, "%s and %s" would read an argument that is not there, "%n" would write
    // through a pointer, and the wide field would pad to almost a hundred million characters.
    struct Case {
        const char* format;
        const char* caption;
    } cases[] = {{"Quests of %s", "Quests of Mira"},
                 {"%s: 100%%", "Mira: 100%"},
                 {"%s and %s", "%s and %s"},
                 {"%n%s", "%n%s"},
                 {"%d quests", "%d quests"},
                 {"%99999999s", "%99999999s"},
                 {"No speaker format", "No speaker format"}};
    // The speaker's shown name is found under "obDyn." plus the name passed in, so "mira" becomes
    // "Mira" in the captions.
    localTable.Add("obDyn.mira", "Mira");
    for (const Case& c : cases) {
        // The same key is added again in every row, and the newest text has to be the one used.
        localTable.Add("c.questsFrom", c.format);
        EXPECT_EQ(SpeakerListCaption("c.quests", "c.questsFrom", "mira"), c.caption) << c.format;
    }
    localTable.Add("c.quests", "Quests");
    // With a null speaker the caption comes from the first key and the format is not used,
    // although the last row's text is still stored under the second key.
    EXPECT_EQ(SpeakerListCaption("c.quests", "c.questsFrom", nullptr), "Quests") << "no speaker";
}

}  // namespace
