// The GUI object base: the event arguments, the over events and their refiring on show and hide, the
// default hint, the mouse edges and the geometry of a resize.

#include <gtest/gtest.h>

#include <string>

#include "gui_kit/GuiButton.h"
#include "gui_kit/GuiObject.h"
#include "support/GuiFixture.h"

namespace {

using synthetic::Button;
using synthetic::Motion;

// Loads small windows from text, feeds them mouse events frame by frame and compares what their
// objects report with exact strings. The objects name logging handlers for their over events;
// TakeLog returns what these wrote and empties the log, so each check sees only what happened
// since the last one. Presses and releases are heard by a GuiObject subclass instead. The later
// tests turn to structure: pixel geometry, parents and children, and the manager's HUD lists,
// where deleting an object must remove it from every list that points at it.
class GuiObjectTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // Has to come before any Load: the windows name these handlers, and loading alone can
        // already fire one, as the first test shows.
        DefineLoggingHandlers();
    }
};

// Objects 20 x 20 at the window's top left (pixels 0..19), a plain one, a label and a button.
constexpr const char* kThreeKinds =
    "(screenSize 64 64) (size 64 64)"
    "(field OBJECT (pos 0 20) (size 20 20) (onChangeOver onChangeOver) (onOver onOver))"
    "(field LABEL (name lab) (pos 22 20) (size 20 20) (onOver onOver))"
    "(field BUTTON (name but) (pos 44 20) (size 20 20) (onOver onOver))";

// The logged arguments are name, over and held buttons. The last is a sum, 1 for left and 2 for
// right, and runs one frame late: the frame of the left press logs nil, the next 1, then 3 with
// both held. The frame of the releases still logs 3, and the one after it nil.
TEST_F(GuiObjectTest, EventArgumentsNameOverAndHeldButtons) {
    Load(kThreeKinds);
    EXPECT_EQ(TakeLog(), "change(nil,nil,nil);") << "shown: the over state of an object never updated";
    struct Case {
        // Used only to label a failure; the mouse moves by the events alone.
        int x;
        // Holds no copy of the events. Their storage lives as long as the cases array, so a Case
        // copied out of it would be left pointing at nothing.
        std::initializer_list<SDL_Event> events;
        const char* logged;
    } cases[] = {
        {5, {Motion(5, 5)}, "change(nil,1,nil);over(nil,1,nil);"},      // no name: nil
        {30, {Motion(30, 5)}, "change(nil,nil,nil);over(lab,1,nil);"},  // a label: never buttons
        {50, {Motion(50, 5)}, "over(but,1,nil);"},
        {50, {Button(true, SDL_BUTTON_LEFT, 50, 5)}, "over(but,1,nil);"},  // over fires before the press
        {50, {Button(true, SDL_BUTTON_RIGHT, 50, 5)}, "over(but,1,1);"},
        {50, {}, "over(but,1,3);"},
        {50, {Button(false, SDL_BUTTON_LEFT, 50, 5), Button(false, SDL_BUTTON_RIGHT, 50, 5)}, "over(but,1,3);"},
        {50, {}, "over(but,1,nil);"},
    };
    // The rows are successive frames of one session: the mouse position, held buttons and last
    // over state carry over, so they cannot be reordered.
    for (const Case& c : cases) {
        Frame(c.events);
        EXPECT_EQ(TakeLog(), c.logged) << c.x;
    }
}

TEST_F(GuiObjectTest, OverEventsAndTheirRefiringWhenTheWindowIsShownOrHidden) {
    Load(
        "(screenSize 64 64) (size 64 64)"
        "(field OBJECT (name box) (pos 10 30) (size 20 20) (onChangeOver onChangeOver) (onOver onOver))");
    // Throws away what loading the window logged.
    TakeLog();
    window->SetShown(false, true);
    window->SetShown(true, true);
    EXPECT_EQ(TakeLog(), "change(box,nil,nil);change(box,nil,nil);") << "never updated: not over";
    Frame({Motion(15, 15)});
    EXPECT_EQ(TakeLog(), "change(box,1,nil);over(box,1,nil);") << "first over: the change once, then over";
    Frame();
    Frame();
    EXPECT_EQ(TakeLog(), "over(box,1,nil);over(box,1,nil);");
    // No frame runs between these calls, so what is fired again is the state of the last update,
    // not a new look at the mouse.
    window->SetShown(false, true);
    window->SetShown(true, true);
    EXPECT_EQ(TakeLog(), "change(box,1,nil);change(box,1,nil);") << "hide and show refire the last over state";
    Frame({Motion(40, 40)});
    EXPECT_EQ(TakeLog(), "change(box,nil,nil);") << "leaving: the change with nil";
}

// Without a hint key the text is looked up under "guiHint." plus the object's name. A hint key is
// itself a table key, not the text to show. When the table lacks the key, the hint is empty, as
// for cancel and ok3.
TEST_F(GuiObjectTest, TheDefaultHintComesFromTheObjectsNameHoweverLong) {
    const std::string longName(70, 'n');  // beyond the 55 characters a fixed key buffer would hold
    localTable.Add("guiHint.ok", "Confirm");
    localTable.Add(("guiHint." + longName).c_str(), "Long");
    localTable.Add("own", "Own hint");
    Load(
        "(screenSize 64 64) (size 64 64)"
        "(field OBJECT (name ok))"
        "(field OBJECT (name cancel))"
        "(field OBJECT (name " +
        longName +
        "))"
        "(field OBJECT (name ok2) (hint own))"
        "(field OBJECT (name ok3) (hint missing))");
    struct Case {
        std::string name;
        const char* hint;
    } cases[] = {{"ok", "Confirm"}, {"cancel", ""}, {longName, "Long"}, {"ok2", "Own hint"}, {"ok3", ""}};
    for (const Case& c : cases) {
        const GuiObject* object = window->FindObject(c.name.c_str(), 0);
        ASSERT_NE(object, nullptr) << c.name;
        EXPECT_EQ(object->Hint(), c.hint) << c.name;
    }
}

// An object that records the presses and releases the manager's mouse edges give it.
class EdgeProbe : public GuiObject {
public:
    // Capitals stand for presses and small letters for releases, with + when the mouse is over the
    // probe. The closing space lets several calls be compared as one string.
    void OnLeftPress(bool over) override { heard += over ? "L+ " : "L- "; }
    void OnLeftRelease(bool over) override { heard += over ? "l+ " : "l- "; }
    void OnRightPress(bool over) override { heard += over ? "R+ " : "R- "; }
    void OnRightRelease(bool over) override { heard += over ? "r+ " : "r- "; }
    std::string heard;
};

TEST_F(GuiObjectTest, MouseEdgesReachTheObjectWhereverTheMouseIs) {
    Load("(screenSize 64 64) (size 64 64)");
    auto* probe = new EdgeProbe();
    probe->SetDesignPos({0, 10});
    probe->SetDesignSize({10, 10});
    // The window owns the probe from here on, so the test does not delete it.
    window->AddObject(probe);
    // The probe joined after the window was laid out. Resizing to the same size gives it its pixel
    // place, a 10 x 10 square in the top left corner: the mouse at x 5 is over it, at x 40 not.
    window->Resize(kSize, kSize, true);
    // Edges are bits and can be joined. Within one button a release hides a press of the same
    // frame; the two buttons are independent, with left reported first, hence "l- R- ".
    struct Case {
        uint32_t edges;
        int x;
        const char* heard;
    } cases[] = {
        {GuiManager::kLeftPressed, 40, "L- "},
        {GuiManager::kLeftPressed, 5, "L+ "},
        {GuiManager::kLeftReleased | GuiManager::kLeftPressed, 5, "l+ "},  // the release wins
        {GuiManager::kRightPressed | GuiManager::kLeftReleased, 40, "l- R- "},
        {GuiManager::kRightReleased, 5, "r+ "},
    };
    for (const Case& c : cases) {
        probe->heard.clear();
        gui.InjectMouseEdges(c.edges);
        Frame({Motion(c.x, 5)});
        EXPECT_EQ(probe->heard, c.heard) << c.edges << " at " << c.x;
    }
    probe->SetTakesMouse(false);
    probe->heard.clear();
    Frame();
    EXPECT_EQ(probe->heard, "") << "an object that takes no mouse hears nothing";
    // Leaves no injected edge behind in the manager.
    gui.InjectMouseEdges(0);
}

TEST_F(GuiObjectTest, ResizingFromTheDesignScreenScalesPositionsToPixels) {
    // 1024 x 768 to 800 x 600: an object at (0, 768) of a full-screen window has its corner at pixel (0, 600).
    Load(
        "(screenSize 1024 768) (size 1024 768)"
        "(field OBJECT (name corner) (pos 0 768) (size 128 64))"
        "(field OBJECT (name mid) (pos 512 384) (size 64 32))",
        800, 600);
    const GuiObject* corner = window->FindObject("corner", 0);
    ASSERT_NE(corner, nullptr);
    // 800 / 1024 and 600 / 768 are both 0.78125, so the shape is kept.
    EXPECT_FLOAT_EQ(corner->Scale().x, 0.78125f);
    EXPECT_FLOAT_EQ(corner->Scale().y, 0.78125f);
    EXPECT_FLOAT_EQ(corner->ScreenPos().x, 0);
    EXPECT_FLOAT_EQ(corner->ScreenPos().y, 600);
    // Both ends of the rectangle are inside it. The width 128 * 0.78125 = 100 gives columns 0 to
    // 99, and the height 64 * 0.78125 = 50 gives rows 551 to 600.
    EXPECT_EQ(corner->ScreenRect().left, 0);
    EXPECT_EQ(corner->ScreenRect().right, 99);
    EXPECT_EQ(corner->ScreenRect().bottom, 600);
    EXPECT_EQ(corner->ScreenRect().top, 551);
    const GuiObject* mid = window->FindObject("mid", 0);
    ASSERT_NE(mid, nullptr);
    EXPECT_FLOAT_EQ(mid->ScreenPos().x, 400);
    EXPECT_FLOAT_EQ(mid->ScreenPos().y, 300);
}

TEST_F(GuiObjectTest, ChildrenFollowTheirParentsUpdateAndStayOutOfTheWindowsWalk) {
    // An object becomes a child by being written inside its parent's field or by naming it with
    // the parent key. The window can still find inner by name, so its own update has to pass
    // children by, or each would log twice.
    Load(
        "(screenSize 64 64) (size 64 64)"
        "(field OBJECT (name parent) (pos 0 64) (size 64 64)"
        "  (field OBJECT (name inner) (pos 0 20) (size 20 20) (onOver onOver)))"
        "(field OBJECT (name late) (pos 30 20) (size 20 20) (parent parent) (onOver onOver))");
    GuiObject* parent = window->FindObject("parent", 0);
    GuiObject* inner = window->FindObject("inner", 0);
    ASSERT_TRUE(parent && inner);
    ASSERT_EQ(parent->Children().size(), 2u);
    EXPECT_EQ(inner->Parent(), parent);
    Frame({Motion(5, 5)});
    EXPECT_EQ(TakeLog(), "over(inner,1,nil);") << "updated once, by its parent";
    parent->SetChildrenShown(false);
    // The mouse still rests on inner, so the silence comes from the hidden children.
    Frame();
    EXPECT_EQ(TakeLog(), "");
    parent->SetChildrenShown(true);
    delete inner;  // leaves its window and its parent
    EXPECT_EQ(parent->Children().size(), 1u);
    EXPECT_EQ(window->FindObject("inner", 0), nullptr);
    Frame({Motion(35, 5)});
    EXPECT_EQ(TakeLog(), "over(late,1,nil);");
}

TEST_F(GuiObjectTest, HudKeysJoinTheManagersListsOnlyInAManagedWindowAndLeaveThemWithTheObject) {
    // The label carries two keys and so joins two lists. The battery key is read as spelt here,
    // bateryObject.
    ScratchDirectory::Write("data/gui/hud.gui",
                            "(screenSize 64 64)"
                            "(field LABEL (name life) (lifeObject) (levelObject))"
                            "(field OBJECT (name cell) (bateryObject))");
    GuiWindow unmanaged;
    unmanaged.LoadFile("data\\gui\\hud.gui");
    EXPECT_TRUE(gui.HudObjects(GuiManager::HudList::kLife).empty()) << "no manager: nothing joins";
    {
        // The block ends the managed window's life, and its objects with it, before the lists are
        // checked again.
        GuiWindow managed;
        // Must come before LoadFile: the objects join the lists while the file is read, and
        // without a manager they join none.
        managed.SetManager(&gui);
        managed.LoadFile("data\\gui\\hud.gui");
        const GuiObject* life = managed.FindObject("life", 0);
        ASSERT_EQ(gui.HudObjects(GuiManager::HudList::kLife).size(), 1u);
        EXPECT_EQ(gui.HudObjects(GuiManager::HudList::kLife)[0], life);
        EXPECT_EQ(gui.HudObjects(GuiManager::HudList::kLevel).size(), 1u);
        EXPECT_EQ(gui.HudObjects(GuiManager::HudList::kBattery).size(), 1u);
        EXPECT_TRUE(gui.HudObjects(GuiManager::HudList::kEnergy).empty());
    }
    EXPECT_TRUE(gui.HudObjects(GuiManager::HudList::kLife).empty()) << "deleted objects leave the lists";
    EXPECT_TRUE(gui.HudObjects(GuiManager::HudList::kBattery).empty());
}

TEST_F(GuiObjectTest, AnObjectHasOneParentAndNoneOfItsOwnAncestors) {
    // The inner object names a parent by key, and the object it is written in adopts it too.
    Load(
        "(screenSize 64 64) (size 64 64)"
        "(field OBJECT (name first))"
        "(field OBJECT (name second) (field OBJECT (name inner) (parent first)))");
    GuiObject* first = window->FindObject("first", 0);
    GuiObject* second = window->FindObject("second", 0);
    GuiObject* inner = window->FindObject("inner", 0);
    ASSERT_TRUE(first && second && inner);
    EXPECT_TRUE(first->Children().empty()) << "it left the first parent";
    ASSERT_EQ(second->Children().size(), 1u);
    EXPECT_EQ(inner->Parent(), second);
    // A repeated add is not folded into one, so the destructor must clear both places; removing
    // just the first would leave a dangling pointer in the list.
    second->AddChild(inner);
    EXPECT_EQ(second->Children().size(), 2u) << "the same parent may take it twice";

    // second is already inner's parent, so adopting it would close a loop, and an update that
    // walks down through children would never end. Both adds are refused and leave the tree as it
    // was.
    inner->AddChild(second);
    inner->AddChild(inner);
    EXPECT_TRUE(inner->Children().empty()) << "no object is its own ancestor";
    EXPECT_EQ(second->Parent(), nullptr);

    delete inner;  // leaves every place of its parent
    EXPECT_TRUE(second->Children().empty());
    window.reset();  // the rest go with the window, nothing pointing at what is gone
}

}  // namespace
