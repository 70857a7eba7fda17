// Windows from GUI files: the factory's kinds, object lists and lookups, docking data, the visibility
// handler of a modal window, copying, scaling and a file without a design screen size.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/CaseFold.h"
#include "foundation/Exception.h"
#include "gui_kit/GuiButton.h"
#include "gui_kit/GuiFactory.h"
#include "gui_kit/GuiInputFrame.h"
#include "gui_kit/GuiLabel.h"
#include "support/CapturedLog.h"
#include "support/GuiFixture.h"

namespace {

using synthetic::Button;
using synthetic::Motion;

// Loads windows from GUI text and checks what comes out: which objects are made, how they are
// listed and found, how the window is scaled, hit and closed, and what a copy keeps. Most tests go
// through the fixture's Load and then read the resulting window; some also run mouse frames, and
// one calls LoadFile directly to see it throw. Several feed in faulty text on purpose, such as an
// unknown kind, a bad margin letter, too few points or too deep a nesting, and expect a defined
// fallback instead of a failed load.
class GuiWindowTest : public GuiTest {};

// A plain object of the item picture kind: a window keeps it in its item list.
struct ItemKindObject : GuiObject {
    // Set in the constructor because the window goes by the kind when the object is added, which
    // decides the list it lands in.
    ItemKindObject() { kindFlags |= kGuiKindDynamic; }
};

TEST_F(GuiWindowTest, FieldKindsAreComparedExactlyAndOnlyBuiltKindsMakeObjects) {
    Load(
        "(screenSize 64 64) (size 64 64)"
        "(field label (name lower))"
        "(field LABEL (name upper))"
        "(field MEMO (name memo))"
        "(field TASK_LIST (name tasks))"
        "(field WIDGET (name unknown))"
        "(field OBJECT (name plain))"
        "(field BUTTON (name button))");
    // Kinds add up: a button also counts as a label, and a memo as label, button and scroll area.
    // A lookup by kind can therefore return a more special object than the one asked for.
    struct Case {
        const char* name;
        bool made;
        uint32_t kindFlags;
    } cases[] = {{"lower", false, 0},
                 {"upper", true, kGuiKindLabel},
                 {"memo", true, kGuiKindLabel | kGuiKindButton | kGuiKindScrollArea | kGuiKindMemo},
                 {"tasks", true, kGuiKindLabel | kGuiKindButton | kGuiKindScrollArea | kGuiKindList | kGuiKindTaskList},
                 {"unknown", false, 0},
                 {"plain", true, 0},
                 {"button", true, kGuiKindLabel | kGuiKindButton}};
    for (const Case& c : cases) {
        const GuiObject* object = window->FindObject(c.name, 0);
        EXPECT_EQ(object != nullptr, c.made) << c.name;
        if (object) {
            EXPECT_EQ(object->Kinds(), c.kindFlags) << c.name;
        }
    }
    // Seven fields were written; the lower-case label and the unknown WIDGET made nothing and did
    // not stop the rest from loading.
    EXPECT_EQ(window->Objects().size(), 5u);
    int count = 0;
    const GuiKindRow* kinds = GuiKindTable(&count);
    // A kind added to or taken from the factory's table changes this number, and one added at the
    // end also changes the last name.
    EXPECT_EQ(count, 23);
    EXPECT_STREQ(kinds[0].name, "OBJECT");
    EXPECT_STREQ(kinds[count - 1].name, "BUTTON_SOUND");
}

TEST_F(GuiWindowTest, SameNamesAreKeptSortedWithoutCaseAndItemPicturesAreNeverFound) {
    Load(
        "(screenSize 64 64) (size 64 64)"
        "(field LABEL (name Beta) (text x))"
        "(field OBJECT (name alpha))"
        "(field BUTTON (name beta))"
        "(field OBJECT)");
    const auto& objects = window->Objects();
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[0]->Name(), nullptr) << "no name sorts first";
    EXPECT_STREQ(objects[1]->Name(), "alpha");
    // Names equal but for case have no promised order between them, so neither position is tied to
    // one spelling.
    EXPECT_TRUE(EqualNoCase(objects[2]->Name(), "beta") && EqualNoCase(objects[3]->Name(), "beta"));
    EXPECT_NE(window->FindObject("BETA", 0), nullptr);
    // Kind 0 accepts any object. With the label kind both Beta and beta qualify, since a button is
    // also a label.
    EXPECT_NE(window->FindObject("beta", kGuiKindLabel), nullptr);

    auto* picture = new ItemKindObject();
    picture->SetName("sword");
    window->AddObject(picture);
    window->AddObject(picture);
    EXPECT_EQ(window->ItemObjects().size(), 1u) << "added once";
    EXPECT_EQ(window->FindObject("sword", 0), nullptr);
    EXPECT_EQ(picture->Window(), window.get());
    // Removal clears the object's window and hands ownership back, which is why the test deletes
    // the picture itself. A second removal finds nothing and answers false.
    EXPECT_TRUE(window->RemoveObject(picture));
    EXPECT_EQ(picture->Window(), nullptr);
    EXPECT_FALSE(window->RemoveObject(picture));
    delete picture;
}

TEST_F(GuiWindowTest, MarginDocksOnlyAtTheFourEdgeLetters) {
    // A letter that is not accepted drops the depth along with the edge: "X 40" gives 0 and 0,
    // while "B 40" gives the bottom edge and 40. Letters count by case, so "b 40" docks nowhere,
    // and its zeros also show that nothing stays from the "L 8" loaded before it.
    struct Case {
        const char* margin;
        uint32_t edge;
        int32_t depth;
    } cases[] = {{"X 40", 0, 0}, {"B 40", kGuiDockBottom, 40}, {"L 8", kGuiDockLeft, 8}, {"b 40", 0, 0}};
    for (const Case& c : cases) {
        Load(std::string("(screenSize 64 64) (margin ") + c.margin + ") (renderLevel 3)");
        EXPECT_EQ(window->DockEdge(), c.edge) << c.margin;
        EXPECT_EQ(window->DockDepth(), c.depth) << c.margin;
        EXPECT_EQ(window->RenderLevel(), 3) << c.margin << ": the next keyword is still read";
    }
}

TEST_F(GuiWindowTest, AModalWindowClosedByItsOkButtonTellsItsHandler) {
    DefineLoggingHandlers();
    Load(
        "(name dialog) (screenSize 64 64) (size 64 64) (onChangeVis onVis)"
        "(field BUTTON (name okButton) (pos 0 20) (size 20 20) (kindModal ok))");
    // Set before showing, so that the later close has a result to report. The handler logs the
    // name, 1 or nil for shown or hidden, and the result, here the ok of the button's kindModal.
    window->SetModal(true);
    window->SetShown(true, true);
    EXPECT_EQ(TakeLog(), "vis(dialog,1,nil);");
    Frame({Motion(5, 5), Button(true, SDL_BUTTON_LEFT, 5, 5)});
    Frame({Button(false, SDL_BUTTON_LEFT, 5, 5)});
    EXPECT_FALSE(window->IsVisible());
    EXPECT_EQ(TakeLog(), "vis(dialog,nil,ok);");
    window->SetModal(false);
    window->SetShown(true, true);
    EXPECT_EQ(TakeLog(), "vis(dialog,1,nil);") << "a window that is not modal gets no result";
    // The point lies outside the 64 x 64 window. Update answers whether the window takes the
    // mouse, so the same point gives false for a plain window and true for a modal one.
    Frame({Motion(100, 100)});
    EXPECT_FALSE(window->Update(GuiInputFrame::Devices(), true, true)) << "the mouse is off the window";
    window->SetModal(true);
    EXPECT_TRUE(window->Update(GuiInputFrame::Devices(), true, true)) << "a modal window takes the mouse";
}

TEST_F(GuiWindowTest, CopyAndCloneTakeTheDisplaySettingsOnly) {
    // The margin and the object are written so that their absence from the copy means something.
    Load(
        "(name source) (screenSize 1024 768) (screenPos 10 20) (size 300 200) (fontOffset 3) (fontSize 1.5)"
        "(renderLevel 4) (renderOnSaving 0) (alwaysUpdate 1) (margin R 12) (field OBJECT (name o))");
    // Clone returns a raw pointer that the caller owns.
    std::unique_ptr<GuiWindow> copy(window->Clone());
    EXPECT_FLOAT_EQ(copy->FontOffset(), 3);
    EXPECT_FLOAT_EQ(copy->FontSize(), 1.5f);
    EXPECT_STREQ(copy->Name(), "source");
    EXPECT_EQ(copy->RenderLevel(), 4);
    EXPECT_FALSE(copy->DrawnOnSavePicture());
    EXPECT_TRUE(copy->UpdatedAlways());
    EXPECT_EQ(copy->DesignScreenWidth(), 1024);
    EXPECT_FLOAT_EQ(copy->DesignSize().x, 300);
    EXPECT_FLOAT_EQ(copy->DesignPos().y, 20);
    EXPECT_TRUE(copy->Objects().empty()) << "no objects";
    EXPECT_EQ(copy->DockEdge(), 0u) << "no margin";
    EXPECT_TRUE(copy->Points().empty()) << "no points";
}

TEST_F(GuiWindowTest, ScaleFollowsTheScreenAndTheHitPolygonTheMouse) {
    Load("(screenSize 1024 768) (screenPos 0 0) (size 1024 768)", 1280, 960);
    EXPECT_FLOAT_EQ(window->Scale().x, 1.25f);
    EXPECT_FLOAT_EQ(window->Scale().y, 1.25f);
    // Compared with the 1280 x 960 just loaded; both sides must differ for a true answer.
    EXPECT_TRUE(window->SizeDiffers(1024, 768));
    EXPECT_FALSE(window->SizeDiffers(1280, 768)) << "only one of them differs";

    // A triangle in the lower left of the 64-pixel screen: its points are y upward, the mouse y downward.
    Load("(screenSize 64 64) (screenPos 0 0) (size 64 64) (points (0 0) x (0 32) (32 0))");
    // The stray x between the points is passed over without ending the list.
    ASSERT_EQ(window->Points().size(), 3u);
    // The mouse y is turned over before the test. (10, 55) becomes (10, 9), whose sum 19 is below
    // 32 and so inside the slanted side; (20, 50) becomes (20, 14), whose sum 34 is outside.
    struct Case {
        int x, y;
        bool over;
    } cases[] = {{4, 60, true}, {4, 10, false}, {60, 60, false}, {10, 55, true}, {20, 50, false}};
    for (const Case& c : cases) {
        Frame({Motion(c.x, c.y)});
        EXPECT_EQ(window->IsOver(), c.over) << c.x << "," << c.y;
    }
    Load("(screenSize 64 64) (size 64 32) (points (0 0) (1 1))");
    EXPECT_EQ(window->Points().size(), 4u) << "fewer than three points: the window's rectangle";
}

TEST_F(GuiWindowTest, AFileWithoutScreenSizeIsLaidOutFor1024By768WithALogLine) {
    // Must exist before Load, which writes the expected line.
    CapturedLog log;
    Load("(name plain) (size 512 384) (field OBJECT (name o) (pos 0 384) (size 10 10))");
    EXPECT_EQ(window->DesignScreenWidth(), 1024);
    EXPECT_EQ(window->DesignScreenHeight(), 768);
    // The scale divides by the design size, so a zero left there would give positions that are not
    // finite.
    EXPECT_FLOAT_EQ(window->Scale().x, 64.0f / 1024);
    EXPECT_FLOAT_EQ(window->PixelSize().x, 32);
    EXPECT_NE(log.written.find("\"plain\" has no usable screenSize"), std::string::npos) << log.written;
    const GuiObject* object = window->FindObject("o", 0);
    ASSERT_NE(object, nullptr);
    // 384 * 64 / 768 is 32 pixels within the window; the other 32 are the window's own offset down
    // the screen.
    EXPECT_FLOAT_EQ(object->ScreenPos().y, 64) << "finite positions";
}

TEST_F(GuiWindowTest, AMissingFileIsFatalNamingTheFile) {
    GuiWindow lost;
    try {
        lost.LoadFile("data\\gui\\nowhere.gui");
        // Reached only when LoadFile returns normally; without it the test would pass with no
        // error thrown.
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.message).find("nowhere.gui"), std::string::npos) << e.message;
    }
}

TEST_F(GuiWindowTest, ObjectsNestedTooDeepAreLeftOutInsteadOfExhaustingTheStack) {
    std::string text = "(screenSize 64 64)";
    // Each pass leaves its field open, so every object lies inside the one before; the 200
    // brackets added afterwards close them all.
    for (int i = 0; i < 200; ++i) text += "(field OBJECT (name n" + std::to_string(i) + ") ";
    text += std::string(200, ')');
    CapturedLog log;
    Load(text);
    EXPECT_NE(window->FindObject("n0", 0), nullptr);
    // Counting from n0, this is the 32nd level and the last one made; n32 is already left out.
    EXPECT_NE(window->FindObject("n31", 0), nullptr);
    EXPECT_EQ(window->FindObject("n32", 0), nullptr);
    EXPECT_NE(log.written.find("nested deeper"), std::string::npos);
}

}  // namespace
