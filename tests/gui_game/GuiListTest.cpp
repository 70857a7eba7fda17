// Lists, scroll bars and tabs: selection by keys and the wheel, the layout of whole entries, tag pictures
// named after the selection, the mouse and the entry state, page up, a list cleared and refilled shorter, a
// click choosing the selected entry, a bar's held arrow stepping on a fixed frame time, its indicator
// dragged, its ranges, and tabs with their pages.

#include <gtest/gtest.h>

#include <string>

#include "gui/GuiHooks.h"
#include "gui_kit/GuiList.h"
#include "gui_kit/GuiScrollBar.h"
#include "lua4/Lua4.h"
#include "support/GuiFixture.h"

namespace {

using synthetic::Button;
using synthetic::Key;
using synthetic::Motion;
using synthetic::Wheel;

class GuiListTest : public GuiManagerTest {
protected:
    // A list over the whole window: entries 10 rows high, six fit.
    GuiList& MakeList(int entries, const std::string& keys = "", const std::string& windowKeys = "",
                      const char* kind = "LIST") {
        std::string body = "(size 64 64)" + windowKeys + "(field " + kind + " (name list) " + listPlace + " " + keys;
        for (int i = 0; i < entries; ++i) body += "(field BUTTON (name e" + std::to_string(i) + ") (size 54 10))";
        body += ")";
        window.reset();
        gui.Clear();
        GuiWindow* w = AddWindow("lists", body);
        gui.ShowWindow(w, true);
        shown = w;
        auto* list = dynamic_cast<GuiList*>(w->FindObject("list", kGuiKindList));
        EXPECT_NE(list, nullptr);
        ManagerFrame();
        return *list;
    }
    void Strike(SDL_Scancode key) { ManagerFrame({Key(true, key), Key(false, key)}); }
    GuiObject* Add(GuiList& list, int height) {
        auto* object = new GuiObject();
        object->SetDesignSize({54, static_cast<float>(height)});
        list.AddItem(object);  // the list's window takes it
        EXPECT_EQ(object->Window(), shown);
        object->Resize(kSize, kSize, 64, 64);
        return object;
    }

    GuiWindow* shown = nullptr;
    std::string listPlace = "(pos 0 64) (size 54 64)";
};

TEST_F(GuiListTest, KeysMoveTheSelectionAndThePageFollowsIt) {
    GuiList& empty = MakeList(0);
    Strike(SDL_SCANCODE_DOWN);
    ManagerFrame({Wheel(-1)});
    EXPECT_EQ(empty.Selected(), -1) << "an empty list takes no key";
    EXPECT_EQ(empty.SelectIndex(3), 0);

    GuiList& one = MakeList(1);
    Strike(SDL_SCANCODE_END);
    EXPECT_EQ(one.Selected(), 0) << "end on one entry";

    GuiList& list = MakeList(20);
    EXPECT_EQ(list.VisibleCount(), 6);
    Strike(SDL_SCANCODE_UP);
    EXPECT_EQ(list.Selected(), 0) << "the first key selects entry 0";
    Strike(SDL_SCANCODE_END);
    EXPECT_EQ(list.Selected(), 19);
    EXPECT_EQ(list.FirstVisible(), 14);
    Strike(SDL_SCANCODE_HOME);
    EXPECT_EQ(list.Selected(), 0);
    EXPECT_EQ(list.FirstVisible(), 0);
    Strike(SDL_SCANCODE_PAGEDOWN);
    EXPECT_EQ(list.Selected(), 5) << "first to the last visible entry";
    Strike(SDL_SCANCODE_PAGEDOWN);
    EXPECT_EQ(list.Selected(), 11) << "then a page further";
    EXPECT_EQ(list.FirstVisible(), 6);
    ManagerFrame({Motion(5, 30), Wheel(1)});
    EXPECT_EQ(list.FirstVisible(), 3) << "the wheel moves the view by three";
    EXPECT_EQ(list.Selected(), 8) << "the selection pulled into the page";
}

TEST_F(GuiListTest, OnlyWholeEntriesAreShownAndAClickSelects) {
    GuiList& list = MakeList(0);
    Add(list, 10);
    Add(list, 10);
    GuiObject* tall = Add(list, 50);
    ManagerFrame();
    EXPECT_EQ(list.VisibleCount(), 2) << "the third entry would reach below the list";
    EXPECT_FALSE(tall->IsVisible());
    EXPECT_EQ(list.Entry(1)->object->ScreenRect().top, 11);
    EXPECT_EQ(list.Entry(1)->object->ScreenRect().bottom, 20);
    ManagerFrame({Motion(5, 15), Button(true, SDL_BUTTON_LEFT, 5, 15)});
    ManagerFrame({Button(false, SDL_BUTTON_LEFT, 5, 15)});
    EXPECT_EQ(list.Selected(), 1);
}

TEST_F(GuiListTest, TagsShowThePictureOfSelectionMouseAndStateAndCentreOnARightTagAlone) {
    std::string pictures;
    for (const char* name : {"off", "on", "off_sel", "on_sel", "off_red", "on_red", "off_sel_red", "on_sel_red"})
        pictures += std::string("(img (name ") + name + ") (size 10 4) (pos 0 4) (def (fileName data\\gui\\" +
                    (std::string(name).find("red") != std::string::npos ? "red" : "blue") + ") (screenSize 64 64)))\n";
    // The list's right edge at column 54 and its top at row 0 or 16, in a window at the screen's corner or
    // one moved right or down: the tags, which belong to no window, follow their list all the same.
    struct Place {
        const char* window;
        const char* list;
        int top;
    } places[] = {{"", "(pos 0 64) (size 54 64)", 0},
                  {"(size 48 64) (screenPos 16 0)", "(pos 0 64) (size 38 64)", 0},
                  {"(size 64 48) (screenPos 0 0)", "(pos 0 48) (size 54 48)", 16}};
    for (const Place& place : places) {
        SCOPED_TRACE(place.window);
        listPlace = place.list;
        // Keys that act on a window do nothing on a tag.
        GuiList& list = MakeList(
            3, "(tagRight (size 10 4) (lifeObject) (default 1)" + pictures + ") (alignTags center)", place.window);
        ASSERT_NE(list.RightTag(), nullptr);
        EXPECT_TRUE(gui.HudObjects(GuiServices::HudList::kLife).empty());
        EXPECT_EQ(shown->Focus(), nullptr);
        list.Entry(1)->SetState("red");
        list.SelectIndex(1);
        ManagerFrame({Motion(5 + 16, 25 + place.top)});
        struct Case {
            int entry;
            const char* state;
        } cases[] = {{0, "off"}, {1, "on_red"}, {2, "off_sel"}};
        for (const Case& c : cases) EXPECT_EQ(list.TagState(c.entry), c.state);
        DrawManager();
        // Each tag 10 x 4 at the list's right edge (columns 44..53), centred on its 10-row entry: rows 4..7 of
        // each entry, red for the completed entry only.
        EXPECT_EQ(CountPixels(0xFF0000, 44, 0, 54, 64), 40);
        EXPECT_EQ(CountPixels(0x0000FF, 44, 0, 54, 64), 80);
        EXPECT_EQ(Pixel(48, 14 + place.top), 0xFF0000u);
        EXPECT_EQ(Pixel(48, 11 + place.top), 0x000000u);
    }
}

TEST_F(GuiListTest, PageUpSelectsTheFirstVisibleEntryBeforeScrolling) {
    struct Case {
        int first, selected;  // the view and selection before
        int wantSelected, wantFirst;
    } cases[] = {
        {6, 9, 6, 6},   // the selection below the first visible row: up to it, the view stays
        {6, 11, 6, 6},  // from the last visible row as well
        {6, 6, 0, 0},   // on the first visible row: a page up, the view follows
        {0, 3, 0, 0},   // at the top
    };
    for (const Case& c : cases) {
        GuiList& list = MakeList(20);
        list.SelectIndex(c.first + 5);
        list.SelectIndex(c.selected);
        ManagerFrame();
        ASSERT_EQ(list.FirstVisible(), c.first);
        ASSERT_EQ(list.Selected(), c.selected);
        Strike(SDL_SCANCODE_PAGEUP);
        EXPECT_EQ(list.Selected(), c.wantSelected) << c.first << " " << c.selected;
        EXPECT_EQ(list.FirstVisible(), c.wantFirst) << c.first << " " << c.selected;
    }
}

TEST_F(GuiListTest, ClearKeepsTheViewAndSelectionUntilTheSelectionMoves) {
    GuiList& list = MakeList(20);
    list.SelectIndex(19);
    ManagerFrame();
    ASSERT_EQ(list.FirstVisible(), 14);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Selected(), 19);
    EXPECT_EQ(list.FirstVisible(), 14);
    for (int i = 0; i < 3; ++i) Add(list, 10);
    ManagerFrame();
    EXPECT_EQ(list.VisibleCount(), 0) << "refilled shorter than the old view: nothing shows yet";
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(list.Entry(i)->object->IsVisible());
    Strike(SDL_SCANCODE_UP);
    EXPECT_EQ(list.Selected(), 2) << "the selection pulled back into the list";
    EXPECT_EQ(list.FirstVisible(), 2) << "and the view scrolled back to it";
    ManagerFrame();
    EXPECT_TRUE(list.Entry(2)->object->IsVisible());
}

int chosenQuests = 0;
void CountChosen(const void*) { ++chosenQuests; }

// A click on the selected entry chooses it whenever the list hears the keyboard, even in a frame that gives
// the mouse to another window: the click does not select there, it only chooses the entry already selected.
TEST_F(GuiListTest, AClickOnTheSelectedEntryChoosesItWithoutTheMouseFlag) {
    GuiList& list = MakeList(4, "", "", "TASK_LIST");
    const auto savedHook = guiHooks.chooseQuest;
    guiHooks.chooseQuest = CountChosen;
    chosenQuests = 0;
    list.SelectIndex(1);
    ManagerFrame();
    synthetic::Feed(Motion(5, 15));
    synthetic::Feed(Button(true, SDL_BUTTON_LEFT, 5, 15));
    mouse.Update();
    keyboard.Update();
    list.Update(GuiInputFrame::Devices(), false, true);
    EXPECT_EQ(chosenQuests, 1) << "the selected entry under the click";
    synthetic::Feed(Button(false, SDL_BUTTON_LEFT, 5, 15));
    synthetic::Feed(Motion(5, 25));
    synthetic::Feed(Button(true, SDL_BUTTON_LEFT, 5, 25));
    mouse.Update();
    keyboard.Update();
    list.Update(GuiInputFrame::Devices(), false, true);
    EXPECT_EQ(chosenQuests, 1) << "another entry: no selection without the mouse flag, nothing chosen";
    EXPECT_EQ(list.Selected(), 1);
    guiHooks.chooseQuest = savedHook;
}

GuiList* refilledList = nullptr;

// refill(): the list cleared and refilled with two new entries, from inside its own entry's handler.
int RefillList(lua4::State*) {
    if (!refilledList) return 0;
    refilledList->Clear();
    for (int i = 0; i < 2; ++i) {
        auto* o = new GuiObject();
        o->SetDesignSize({54, 10});
        refilledList->AddItem(o);
    }
    return 0;
}

TEST_F(GuiListTest, AnEntrysHandlerMayClearAndRefillItsOwnList) {
    lua4::Register(luaState, "refill", RefillList);
    ASSERT_EQ(Run("function onRefill(n) log = log .. 'refill(' .. n .. ');' refill() end\n", "refill.lua"), 0);
    GuiList& list = MakeList(4);
    refilledList = &list;
    for (int i = 0; i < list.Count(); ++i)
        static_cast<GuiButton*>(list.Entry(i)->object)->OnClick().SetName("onRefill");
    // Every entry under the mouse would click: the first one's handler deletes the others mid-walk.
    ManagerFrame({Motion(5, 5), Button(true, SDL_BUTTON_LEFT, 5, 5)});
    ManagerFrame({Button(false, SDL_BUTTON_LEFT, 5, 5)});
    refilledList = nullptr;
    EXPECT_EQ(TakeLog(), "refill(e0);");
    EXPECT_EQ(list.Count(), 2);
    ManagerFrame();
    EXPECT_EQ(list.VisibleCount(), 2);
    DrawManager();
}

class GuiScrollBarTest : public GuiListTest {
protected:
    // A vertical bar at the right: up arrow rows 1..10, track rows 11..54, down arrow rows 55..64.
    static std::string Bar(const std::string& extra = "") {
        return "(scrollBar (type VERTICAL) (pos 54 64) (size 10 64) (posA 54 54) (sizeA 10 44)"
               " (button_up (pos 54 10) (size 10 10)) (button_down (pos 54 64) (size 10 10))"
               " (indicator (pos 54 20) (size 10 10))" +
               extra + ")";
    }
};

TEST_F(GuiScrollBarTest, AHeldArrowStepsAtOnceThenRepeatsAfterTheStartDelay) {
    frameClock.actFrameTime = 0.04;
    GuiList& list = MakeList(30, Bar());
    ASSERT_NE(list.verticalBar, nullptr);
    list.SelectIndex(0);
    ManagerFrame({Motion(58, 60), Button(true, SDL_BUTTON_LEFT, 58, 60)});
    EXPECT_EQ(list.Selected(), 1) << "one step at the press";
    // Held: the hold time is 0 in the press's frame and grows by 0.04 a frame; a repeat once it reaches
    // 0.35 (nine frames after the press), then every 0.1.
    int frames = 0;
    const int expected[] = {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4, 5};
    for (int want : expected) {
        ManagerFrame();
        ++frames;
        EXPECT_EQ(list.Selected(), want) << frames << " frames after the press";
    }
    ManagerFrame({Button(false, SDL_BUTTON_LEFT, 58, 60)});
    for (int i = 0; i < 10; ++i) ManagerFrame();
    EXPECT_EQ(list.Selected(), 5) << "no repeat after the release";
}

TEST_F(GuiScrollBarTest, DraggingTheIndicatorToTheMiddleOfThreeEntriesSelectsTheSecond) {
    GuiList& list = MakeList(3, Bar());
    ManagerFrame({Motion(58, 32), Button(true, SDL_BUTTON_LEFT, 58, 32)});
    EXPECT_EQ(list.Selected(), 1);
    ManagerFrame({Motion(58, 54, SDL_BUTTON_LMASK)});
    EXPECT_EQ(list.Selected(), 2) << "following the mouse while held";
    ManagerFrame({Button(false, SDL_BUTTON_LEFT, 58, 54)});
    ManagerFrame({Motion(58, 12)});
    EXPECT_EQ(list.Selected(), 2) << "released";
}

TEST_F(GuiScrollBarTest, RangesAndBarsWithoutATypeOrRoom) {
    GuiList& list = MakeList(5, Bar());
    GuiScrollBar* bar = list.verticalBar;
    ASSERT_NE(bar, nullptr);
    const float top = bar->Indicator()->ScreenPos().y;
    bar->SetRange(0, 4, 9);
    EXPECT_FLOAT_EQ(bar->Value(), 1.0f) << "a value above max is max";
    EXPECT_FLOAT_EQ(bar->Indicator()->ScreenPos().y, 54.0f) << "the indicator at the end of the track";
    bar->SetRange(0, 0, 0);
    EXPECT_FLOAT_EQ(bar->Value(), 0.0f) << "a one-entry range: the value at its minimum";
    EXPECT_FLOAT_EQ(bar->Indicator()->ScreenPos().y, top + 0.0f);
    bar->SetValues(0.5f, 0.5f, 0.5f);
    bar->SetRange(0, 4, 2);
    EXPECT_FLOAT_EQ(bar->Indicator()->ScreenPos().y, top + 0.0f) << "min equal to max never moves it";

    GuiList& untyped = MakeList(5, "(scrollBar (pos 54 64) (size 10 64))");
    EXPECT_EQ(untyped.verticalBar, nullptr) << "a bar without a type is refused";

    // A track no taller than the indicator: dragging takes no step (no division by a zero room).
    GuiList& tight = MakeList(5, Bar().replace(Bar().find("(sizeA 10 44)"), 13, "(sizeA 10 11)"));
    ManagerFrame({Motion(58, 52), Button(true, SDL_BUTTON_LEFT, 58, 52)});
    EXPECT_EQ(tight.Selected(), -1);
}

class GuiTabTest : public GuiManagerTest {};

TEST_F(GuiTabTest, OnlyTheActiveTabsPageShowsAndDraggingMayLockTheTabs) {
    const char* tabs =
        "(field TAB_CONTROL (name tabs) (activeTab %d) (canChangeIfMoving %d)"
        " (tab (name t0) (pos 0 10) (size 20 10)) (tab (name t1) (pos 20 10) (size 20 10)))"
        "(field OBJECT (name page0) (parent t0) (pos 0 64) (size 64 40)"
        " (img (name fill) (size 64 40) (pos 0 40) (alpha 255) (def (fileName data\\gui\\red) (screenSize 64 64))))";
    struct Case {
        int activeTab, canChange;
        bool dragging;
        int afterPressOnSecond;  // the active tab after pressing t1
        int redPixels;           // page 0 drawn before the press
    } cases[] = {{0, 1, false, 1, 64 * 40}, {5, 1, false, 1, 0}, {0, 0, true, 0, 64 * 40}, {0, 1, true, 1, 64 * 40}};
    for (const Case& c : cases) {
        gui.Clear();
        char body[1024];
        std::snprintf(body, sizeof body, tabs, c.activeTab, c.canChange);
        GuiWindow* w = AddWindow("tabbed", std::string("(size 64 64)") + body);
        gui.ShowWindow(w, true);
        auto* control = dynamic_cast<GuiTabControl*>(w->FindObject("tabs", kGuiKindTabControl));
        ASSERT_NE(control, nullptr);
        ASSERT_EQ(control->tabs.size(), 2u);
        DrawManager();
        EXPECT_EQ(CountPixels(0xFF0000), c.redPixels) << c.activeTab;
        GuiObject dragged;
        gui.DragPicture(c.dragging ? &dragged : nullptr);
        ManagerFrame({Motion(25, 5), Button(true, SDL_BUTTON_LEFT, 25, 5)});
        ManagerFrame({Button(false, SDL_BUTTON_LEFT, 25, 5)});
        gui.DragPicture(nullptr);
        EXPECT_EQ(control->activeTab, c.afterPressOnSecond) << c.activeTab << " " << c.canChange;
        EXPECT_EQ(control->tabs[1]->tabActive, c.afterPressOnSecond == 1);
    }
}

}  // namespace
