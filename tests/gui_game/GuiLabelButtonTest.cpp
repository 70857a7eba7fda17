// Labels and buttons: the modal kind, short cuts, the press-release-click machine of both mouse buttons,
// the inactiveOnMoving rule, the text's place beside an inner picture and the text drawn as it stands.

#include <gtest/gtest.h>

#include <string>

#include "gui_kit/GuiButton.h"
#include "gui_kit/GuiLabel.h"
#include "support/GuiFixture.h"

namespace {

using synthetic::Button;
using synthetic::Key;
using synthetic::Motion;

// Every handler writes its name and arguments to a log, and the tests compare that log after each
// frame. Reading it with TakeLog also empties it, so each comparison sees only what happened since
// the last one.
class GuiLabelButtonTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        DefineLoggingHandlers();
    }
    // One button at pixels 0..19 x 1..20 with every handler. A press holds the button before its event runs:
    // onDown hears the button it holds.
    GuiButton& LoadButton(const std::string& keys = "") {
        // The caller's keys are appended inside the BUTTON field, after the handlers, so each test
        // adds only the setting it is about.
        Load(
            "(screenSize 64 64) (size 64 64)"
            "(field BUTTON (name b) (pos 0 20) (size 20 20) (onDown onDown) (onUp onUp) (onClick onClick)"
            " (onRDown onRDown) (onRUp onRUp) (onRClick onRClick) (onShortcutKey onKey)" +
            keys + ")");
        auto* button = dynamic_cast<GuiButton*>(window->FindObject("b", kGuiKindButton));
        EXPECT_NE(button, nullptr);
        // Drops whatever was logged before, so that the caller's first check starts from an empty
        // log.
        TakeLog();
        return *button;
    }
};

TEST_F(GuiLabelButtonTest, KindModalIsComparedExactlyAndAClickSetsTheWindowsResult) {
    struct Case {
        // Only the lower-case words count: "ok" gives 1 and "cancel" gives 2, while "OK", "Cancel"
        // and "none" all give 0.
        const char* word;
        int32_t kind;
    } cases[] = {{"ok", 1}, {"cancel", 2}, {"OK", 0}, {"Cancel", 0}, {"none", 0}};
    for (const Case& c : cases) {
        GuiButton& button = LoadButton(std::string("(kindModal ") + c.word + ")");
        EXPECT_EQ(button.KindModal(), c.kind) << c.word;
        // A result of 7 matches no kind, so the check after the click proves that the result was
        // written, even for a button of kind 0, whose click stores 0.
        window->Answer(7);
        button.FireClick();
        EXPECT_EQ(window->ModalResult(), c.kind) << c.word;
    }
}

TEST_F(GuiLabelButtonTest, ShortCutKeysFireForTheWindowInFrontUnlessInactive) {
    // INACTIVE is a flag and not a key, which is why only two keys are listed. It switches the
    // binding off but keeps the keys, so setting active later is enough to make them work.
    GuiButton& button = LoadButton("(shortcutKey INACTIVE f1 f2)");
    ASSERT_EQ(button.Shortcut().Keys().size(), 2u);
    EXPECT_FALSE(button.Shortcut().active);
    Frame({Key(true, SDL_SCANCODE_F1)});
    EXPECT_EQ(TakeLog(), "") << "an inactive binding never fires";
    button.Shortcut().active = true;
    // F1 is released in the same frame in which F2 is struck, and only the strike fires. Both
    // arguments are nil because the mouse is not over the button and no press is held.
    Frame({Key(false, SDL_SCANCODE_F1), Key(true, SDL_SCANCODE_F2)});
    EXPECT_EQ(TakeLog(), "key(b,nil,nil);") << "the second key, the mouse elsewhere";
    // F1 is struck anew here, so the silence comes from the false argument and not from a key that
    // was already down.
    Frame({Key(false, SDL_SCANCODE_F2), Key(true, SDL_SCANCODE_F1)}, false);
    EXPECT_EQ(TakeLog(), "") << "no input for a window behind";

    GuiButton& any = LoadButton("(shortcutKey ANY_KEY)");
    // ANY_KEY sets a flag of its own and leaves the key list empty, so code that looks only at the
    // list would miss it.
    EXPECT_TRUE(any.AnyKey());
    EXPECT_TRUE(any.Shortcut().Keys().empty());
}

TEST_F(GuiLabelButtonTest, PressReleaseAndClickOfBothButtons) {
    struct Step {
        std::initializer_list<SDL_Event> events;
        // The logged arguments are the button's name, 1 or nil for the mouse being over it, and
        // the presses this button holds: 1 left, 2 right, 3 both, nil none. These are not the
        // device's buttons: when both are struck in one frame, only the left is taken and the log
        // says 1.
        const char* logged;
    };
    struct Case {
        const char* what;
        // In the case with both buttons, the first right release logs nothing because that press
        // was never taken. When both are released in one frame the left is handled first, whatever
        // the order of the events, so its up and click still report 2, the right press being held.
        std::initializer_list<Step> steps;
    } cases[] = {
        {"click",
         {{{Motion(5, 5), Button(true, SDL_BUTTON_LEFT, 5, 5)}, "down(b,1,1);"},
          {{Button(false, SDL_BUTTON_LEFT, 5, 5)}, "up(b,1,nil);click(b,1,nil);"}}},
        {"release outside: no click",
         {{{Motion(5, 5), Button(true, SDL_BUTTON_LEFT, 5, 5)}, "down(b,1,1);"},
          {{Motion(40, 40, SDL_BUTTON_LMASK)}, ""},
          {{Button(false, SDL_BUTTON_LEFT, 40, 40)}, "up(b,nil,nil);"}}},
        {"back inside before the release: a click",
         {{{Motion(5, 5), Button(true, SDL_BUTTON_LEFT, 5, 5)}, "down(b,1,1);"},
          {{Motion(40, 40, SDL_BUTTON_LMASK)}, ""},
          {{Motion(6, 6, SDL_BUTTON_LMASK)}, ""},
          {{Button(false, SDL_BUTTON_LEFT, 6, 6)}, "up(b,1,nil);click(b,1,nil);"}}},
        {"right press order",
         {{{Motion(5, 5), Button(true, SDL_BUTTON_RIGHT, 5, 5)}, "rdown(b,1,2);"},
          {{Button(false, SDL_BUTTON_RIGHT, 5, 5)}, "rup(b,1,nil);rclick(b,1,nil);"}}},
        {"both struck: the left only, the right on a later strike",
         {{{Motion(5, 5), Button(true, SDL_BUTTON_LEFT, 5, 5), Button(true, SDL_BUTTON_RIGHT, 5, 5)}, "down(b,1,1);"},
          {{Button(false, SDL_BUTTON_RIGHT, 5, 5)}, ""},
          {{Button(true, SDL_BUTTON_RIGHT, 5, 5)}, "rdown(b,1,3);"},
          {{Button(false, SDL_BUTTON_RIGHT, 5, 5), Button(false, SDL_BUTTON_LEFT, 5, 5)},
           "up(b,1,2);click(b,1,2);rup(b,1,nil);rclick(b,1,nil);"}}},
        {"a press off the button starts nothing",
         {{{Motion(40, 40), Button(true, SDL_BUTTON_LEFT, 40, 40)}, ""},
          {{Motion(5, 5, SDL_BUTTON_LMASK)}, ""},
          {{Button(false, SDL_BUTTON_LEFT, 5, 5)}, ""}}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh button, and each ends with both mouse buttons released, so no
        // press leaks into the next one.
        LoadButton();
        int i = 0;
        for (const Step& step : c.steps) {
            // One step is one frame, so events listed together are seen by the button at once.
            Frame(step.events);
            EXPECT_EQ(TakeLog(), step.logged) << c.what << ", step " << i;
            ++i;
        }
    }
}

TEST_F(GuiLabelButtonTest, InactiveOnMovingIgnoresNewPressesWhileAnItemIsDragged) {
    GuiButton& button = LoadButton("(inactiveOnMoving 1) (shortcutKey f1)");
    EXPECT_TRUE(button.InactiveOnMoving());
    GuiObject dragged;
    // A press that began before the drag ends as usual.
    Frame({Motion(5, 5), Button(true, SDL_BUTTON_LEFT, 5, 5)});
    // The drag starts between press and release. The rule stops new presses only, so the one
    // already held still gives its up and its click.
    gui.DragPicture(&dragged);
    Frame({Button(false, SDL_BUTTON_LEFT, 5, 5)});
    EXPECT_EQ(TakeLog(), "down(b,1,1);up(b,1,nil);click(b,1,nil);");
    Frame({Button(true, SDL_BUTTON_LEFT, 5, 5), Key(true, SDL_SCANCODE_F1)});
    // The release is silent as well: the press was ignored, so the button holds nothing that could
    // end in a click.
    Frame({Button(false, SDL_BUTTON_LEFT, 5, 5), Key(false, SDL_SCANCODE_F1)});
    EXPECT_EQ(TakeLog(), "") << "neither the press nor the short cut while dragging";
    // Ends the drag before the local object goes out of scope. The same button then answers again
    // without being reloaded, the press being logged before the short cut.
    gui.DragPicture(nullptr);
    Frame({Button(true, SDL_BUTTON_LEFT, 5, 5), Key(true, SDL_SCANCODE_F1)});
    EXPECT_EQ(TakeLog(), "down(b,1,1);key(b,1,1);");
}

TEST_F(GuiLabelButtonTest, RightAlignedTextEndsBesideARightPictureAndTextsAreDrawnAsTheyStand) {
    UseTestFont();
    WriteTexture("data/gui/icon.tga", 4, 4, [](int, int) { return 0xFF0000FF; });
    // A picture 20 pixels wide, 4 from the edge, 2 from the text: the text ends 26 pixels left of the edge.
    Load(
        "(screenSize 64 64) (size 64 64)"
        "(field LABEL (name right) (pos 0 30) (size 60 20) (align right) (fontShadow 0)"
        "  (imgIn (align RIGHT) (size 20 10) (marginEdge 4) (margin 2) (alpha 255)"
        "   (def (fileName data\\gui\\icon) (screenSize 64 64))))"
        "(field LABEL (name literal) (pos 0 60) (size 64 14) (fontShadow 0))");
    auto* right = dynamic_cast<GuiLabel*>(window->FindObject("right", kGuiKindLabel));
    auto* literal = dynamic_cast<GuiLabel*>(window->FindObject("literal", kGuiKindLabel));
    ASSERT_TRUE(right && literal);
    right->SetText("%%");
    // The "%s" keeps both percent signs; passed as the format itself, "%%" would measure only one.
    const float width = font->TextWidth(0, "%s", "%%");
    EXPECT_FLOAT_EQ(right->textPos.x + width, static_cast<float>(right->ScreenRect().right - 26));
    // Vertically centred: the rectangle's span less the font's 12 rows, halved toward zero, above the text.
    const int span = right->ScreenRect().bottom - right->ScreenRect().top;
    // The label is 20 units high, but bottom less top gives 19, since both edge rows belong to the
    // rectangle.
    EXPECT_EQ(span, 19);
    // (19 - 12) / 2 is 3 in whole numbers, so the text sits 3 rows off the rectangle's bottom. Its
    // y counts upward from the bottom of the screen, hence the subtraction from kSize.
    EXPECT_FLOAT_EQ(right->textPos.y, static_cast<float>(kSize - (right->ScreenRect().bottom - (span - 12) / 2)));

    literal->SetText("%d %%");
    // Empties the first label, so that the white pixels counted below come from the literal text
    // alone. Its inner picture is still drawn.
    right->SetText(nullptr);
    Draw();
    // '%' draws 32 pixels of ink, 'd' 15, ' ' none: "%d %%" as it stands is 3 x 32 + 15.
    EXPECT_EQ(CountPixels(0xFFFFFF), 3 * 32 + 15);
    EXPECT_EQ(CountPixels(0x0000FF), 20 * 10) << "the inner picture, scaled to its size";
}

TEST_F(GuiLabelButtonTest, LabelsTakeTheWindowsTextDefaultsAndTheirOwnKeysWin) {
    // Only menu.start gets an entry. The other label's key has none, and its text becomes the "not
    // found" message followed by the key, so a missing string shows on the screen.
    localTable.Add("menu.start", "Start");
    Load(
        "(screenSize 64 64) (size 64 64) (fontSize 1.5) (fontOffset 3) (fontColor 1 0 0 1)"
        "(field LABEL (name a) (text menu.start))"
        "(field LABEL (name b) (text menu.none) (fontSize 0.5) (fontColor 0 1 0 0.5) (align CENTER))");
    const auto* a = dynamic_cast<const GuiLabel*>(window->FindObject("a", kGuiKindLabel));
    const auto* b = dynamic_cast<const GuiLabel*>(window->FindObject("b", kGuiKindLabel));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->text, "Start");
    EXPECT_FLOAT_EQ(a->fontSize, 1.5f);
    EXPECT_FLOAT_EQ(a->fontOffset, 3);
    EXPECT_EQ(a->fontColor, 0xFFFF0000u);
    EXPECT_EQ(a->align, GuiLabel::kAlignLeft);
    EXPECT_EQ(b->text, "-- not found --: menu.none");
    EXPECT_FLOAT_EQ(b->fontSize, 0.5f);
    // Each default is replaced on its own: this label sets its size and colour but still takes the
    // offset of 3 from the window.
    EXPECT_FLOAT_EQ(b->fontOffset, 3);
    // Colours are read as red, green, blue, alpha and stored with alpha on top. Alpha 0.5 is 127.5
    // of 255 and is cut down to 127, which is 0x7F.
    EXPECT_EQ(b->fontColor, 0x7F00FF00u);
    EXPECT_EQ(b->align, GuiLabel::kAlignCentre);
    // The lookup needs the kind to match as well as the name, so an existing label is not returned
    // when a button is asked for.
    EXPECT_EQ(window->FindObject("a", kGuiKindButton), nullptr) << "a label is no button";
}

}  // namespace
