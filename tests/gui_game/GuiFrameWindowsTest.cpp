// The window classes of their own: the frame window laid out around any rectangle, the picture window
// fitting its picture, the text view's key, and the row dialog's measures, centred rows and commands.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/GuiSizeable.h"
#include "support/GuiFixture.h"

namespace {

using synthetic::Button;
using synthetic::Motion;

// Frames are written to a scratch file and created through the manager, so these tests cover the
// parsing of the keys as well as the layout and the drawing.
class GuiFrameWindowsTest : public GuiManagerTest {
protected:
    // Builds the key list of one border picture: Part("fr_l", "red") asks for an 8 by 8 picture
    // using data\gui\red, with alpha 255. With shown false the alpha key is left out, while the
    // size and the definition stay.
    static std::string Part(const char* key, const char* colour, bool shown = true) {
        return std::string("(") + key + " (size 8 8)" + (shown ? " (alpha 255)" : "") + " (def (fileName data\\gui\\" +
               colour + ") (screenSize 64 64)))";
    }
    // Each call overwrites the same frame.gui. The cast yields null when the result is not a
    // GuiSizeable, so callers assert on it before going on.
    GuiSizeable* MakeFrame(const std::string& keys) {
        ScratchDirectory::Write("data/gui/frame.gui", "(name frame) (screenSize 64 64) " + keys);
        return dynamic_cast<GuiSizeable*>(gui.CreateWindow("data\\gui\\frame.gui", "GuiSizeable", false));
    }
};

TEST_F(GuiFrameWindowsTest, AFrameIsAtLeastTwiceItsBorderAndItsEdgesReachUnderTheCorners) {
    std::string parts;
    for (const char* key : {"fr_lt", "fr_lb", "fr_rt", "fr_rb", "fr_l", "fr_r", "fr_t", "fr_b"})
        parts += Part(key, "red");
    // The asked width of 10 is less than two 8-unit borders, so it is raised to 16, while the
    // height of 40 is enough and stays.
    GuiSizeable* frame = MakeFrame("(frameSize 8) (bkgColor 0 0 1 1)" + parts + "(ps 4 4 10 40)");
    ASSERT_NE(frame, nullptr);
    EXPECT_FLOAT_EQ(frame->DesignSize().x, 16.0f) << "raised to twice the frame";
    EXPECT_FLOAT_EQ(frame->DesignSize().y, 40.0f);
    // An edge spans what the corners leave free plus 2: 16 - 2 * 8 + 2 = 2 across the top and 40 -
    // 2 * 8 + 2 = 26 down the left side.
    EXPECT_FLOAT_EQ(frame->frame[GuiSizeable::kTop].size.x, 2.0f) << "the edge lies under the corners";
    EXPECT_FLOAT_EQ(frame->frame[GuiSizeable::kLeft].size.y, 26.0f);
    gui.ShowWindow(frame, true);
    DrawManager();
    // 16 x 40 at (4, 4) from the bottom, every pixel a border picture.
    EXPECT_EQ(CountPixels(0xFF0000), 16 * 40) << "two 8-unit borders fill the 16 columns";
    // Window coordinates count up from the bottom and pixel rows count down from the top, so the
    // frame's lowest row is 63 - 4 = 59. Column 4 is its first column and column 3 lies outside.
    EXPECT_EQ(Pixel(4, 63 - 4), 0xFF0000u);
    EXPECT_EQ(Pixel(3, 63 - 4), 0x000000u);

    // A plain window's settings only: the frame keeps its look.
    GuiWindow plain;
    plain.SetRenderLevel(7);
    // The source is a base GuiWindow with no border settings. The render level carries over, while
    // the colour, the border width and the pictures must survive the copy.
    frame->CopyFrom(plain);
    EXPECT_EQ(frame->RenderLevel(), 7);
    EXPECT_EQ(frame->bkgColor, 0xFF0000FFu);
    EXPECT_FLOAT_EQ(frame->frameSize, 8.0f);
    EXPECT_EQ(frame->frame[GuiSizeable::kLeftTop].Defs().size(), 1u);
}

// A frame picture is drawn as any picture once its "alpha" key gives it one: without, only the background.
TEST_F(GuiFrameWindowsTest, FramePicturesWithoutAnAlphaKeyAreNotDrawn) {
    std::string parts;
    for (const char* key : {"fr_lt", "fr_lb", "fr_rt", "fr_rb", "fr_l", "fr_r", "fr_t", "fr_b"})
        parts += Part(key, "red", std::string(key) != "fr_lt");
    GuiSizeable* frame = MakeFrame("(frameSize 8) (bkgColor 0 0 1 1)" + parts + "(ps 4 4 16 40)");
    ASSERT_NE(frame, nullptr);
    gui.ShowWindow(frame, true);
    DrawManager();
    // The frame covers columns 4..19, rows 20..59: the left-top corner (columns 4..11, rows 20..27) shows the
    // blue background behind it; the left-bottom corner is drawn.
    EXPECT_EQ(Pixel(8, 24), 0x0000FFu) << "the corner without an alpha";
    EXPECT_EQ(Pixel(8, 56), 0xFF0000u) << "the corner with one";
    // Only an upper bound is checked: the neighbouring edges reach under the corners, so the bare
    // corner need not lose all of its 64 red pixels.
    EXPECT_LT(CountPixels(0xFF0000), 16 * 40);
}

TEST_F(GuiFrameWindowsTest, WithoutABorderTheBackgroundStopsTwoPixelsInside) {
    GuiSizeable* frame = MakeFrame("(bkgColor 0 0 1 1) (ps 10 10 20 30)");
    ASSERT_NE(frame, nullptr);
    gui.ShowWindow(frame, true);
    DrawManager();
    // The 20 by 30 window loses two pixels on each side: 20 - 4 = 16 columns and 30 - 4 = 26 rows.
    // The first blue column is therefore 10 + 2 = 12, and column 11 still shows the cleared
    // screen.
    EXPECT_EQ(CountPixels(0x0000FF), 16 * 26);
    EXPECT_EQ(Pixel(12, 63 - 12), 0x0000FFu);
    EXPECT_EQ(Pixel(11, 63 - 12), 0x000000u);
}

TEST_F(GuiFrameWindowsTest, APictureWindowFitsItsPictureKeepingItsProportions) {
    WriteTexture("data/gui/wide.tga", 16, 8, [](int, int) { return 0xFFFF0000; });
    struct Case {
        uint32_t fit;
        // The count of red pixels expected on the 64 by 64 window. Fit 0 keeps the 16 by 8 texture
        // at its own size; fits 1, 3 and 5 enlarge it four times to 64 by 32. Fit 2 covers the
        // whole window, and as the texture is one plain colour the count cannot tell stretching
        // from cropping.
        int red;
    } cases[] = {{0, 16 * 8}, {1, 64 * 32}, {2, 64 * 64}, {3, 64 * 32}, {5, 64 * 32}};
    for (const Case& c : cases) {
        auto picture = std::make_unique<GuiTextPicture>();
        picture->Set(nullptr, 0, 0, kSize, kSize, "data\\gui\\wide", 0, c.fit);
        EXPECT_STREQ(picture->Name(), "data\\gui\\wide") << "named after the file";
        EXPECT_TRUE(picture->DeletedOnClose());
        // The picture is rendered directly and not through the manager, so the test clears the
        // target and opens the 2D pass itself. Without the clear, red from the previous fit would
        // be counted again.
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        Begin2D(0, 0);
        SetBlendingString("sa 1-sa");
        picture->Render();
        End2D();
        EXPECT_EQ(CountPixels(0xFF0000), c.red) << "fit " << c.fit;
        if (c.fit == 1) {
            EXPECT_EQ(Pixel(10, 15), 0x000000u) << "centred: 16 rows free above";
            EXPECT_EQ(Pixel(10, 16), 0xFF0000u);
        }
    }
    // With a null picture path no image is made and only the background can show: opaque green
    // fills all 64 * 64 pixels, and colour 0 draws nothing.
    for (uint32_t background : {0xFF00FF00u, 0u}) {
        GuiTextPicture empty;
        empty.Set("none", 0, 0, kSize, kSize, nullptr, background, 1);
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        Begin2D(0, 0);
        empty.Render();
        End2D();
        EXPECT_EQ(CountPixels(0x00FF00), background ? kSize * kSize : 0);
        EXPECT_EQ(empty.Images().Count(), 0u);
    }
}

TEST_F(GuiFrameWindowsTest, ATextViewReadsItsControlWordWithoutCase) {
    struct Case {
        const char* keys;
        // When the key is repeated the last known word wins, so "full" then "none" gives 0. An
        // unknown word leaves the value as it was, so "full" then "other" stays 2, and no key at
        // all gives 0.
        int32_t control;
    } cases[] = {{"(control CLICK)", 1},
                 {"(control Full)", 2},
                 {"(control full) (control none)", 0},
                 {"(control full) (control other)", 2},
                 {"", 0}};
    for (const Case& c : cases) {
        ScratchDirectory::Write("data/gui/view.GuiTextView", std::string("(screenSize 64 64) ") + c.keys);
        // The class argument is null, so the class has to come from the .GuiTextView extension.
        auto* view = dynamic_cast<GuiTextView*>(gui.CreateWindow("data\\gui\\view.GuiTextView", nullptr, false));
        ASSERT_NE(view, nullptr) << "the class from the file name";
        EXPECT_EQ(view->control, c.control) << c.keys;
    }
}

class GuiRowDialogTest : public GuiFrameWindowsTest {
protected:
    // The dialog is loaded from its file before it is registered, so the manager receives it with
    // its name and measures already set. The tests never delete it themselves.
    GuiRowDialog* MakeDialog(const std::string& keys) {
        auto* dialog = new GuiRowDialog();
        ScratchDirectory::Write("data/gui/rows.gui", "(name rows) (screenSize 64 64) " + keys);
        dialog->LoadFile("data\\gui\\rows.gui");
        gui.RegisterWindow(dialog, false);
        return dialog;
    }
};

TEST_F(GuiRowDialogTest, AnEmptyDialogKeepsItsMinimumAndRowsAreCentredWithinTheMargins) {
    UseTestFont();
    GuiRowDialog* empty = MakeDialog("(frameSize 6) (stMarginSize 2)");
    // The minimum is twice the larger of border and margin, not their sum: border 6 with margin 2
    // gives 12, and border 1 with margin 9 gives 18.
    EXPECT_FLOAT_EQ(empty->MinWidth(), 12.0f);
    EXPECT_FLOAT_EQ(empty->MinHeight(), 12.0f);
    GuiRowDialog* wide = MakeDialog("(frameSize 1) (stMarginSize 9)");
    EXPECT_FLOAT_EQ(wide->MinHeight(), 18.0f);

    GuiRowDialog* dialog = MakeDialog("(stMarginSize 3) (itemSpace 2) (fontColor 0 1 0 1) (fontSize 1)");
    GuiLabel* title = dialog->AddRow(GuiRowDialog::kRowLabel, "%%%", 0, 0, 4);
    GuiLabel* choice = dialog->AddRow(GuiRowDialog::kRowButton, "%", 0xFFFF0000, 0, 0);
    EXPECT_EQ(title->fontColor, 0xFF00FF00u) << "colour 0: the window's";
    EXPECT_FLOAT_EQ(title->fontSize, 1.0f);
    const float w = dialog->MinWidth(), h = dialog->MinHeight();
    // TextWidth takes a format, so six percent signs measure the three that the wider row holds.
    // The 6 in front is the margin of 3 on both sides.
    EXPECT_FLOAT_EQ(w, 6 + font->TextWidth(0, "%%%%%%"));
    // Two lines of 12, the first row's own gap of 4 plus the itemSpace of 2 between them, and two
    // margins of 3 make 36.
    EXPECT_FLOAT_EQ(h, 12 + (4 + 2) + 12 + 6);
    dialog->SetScreenRect(10, 10, w, h);
    // Both rows share the margins and are centred there.
    for (const GuiLabel* row : {title, choice}) {
        // The row's text consists of percent signs, so it must go through "%s" or it would be read
        // as a format.
        const float textWidth = font->TextWidth(0, "%s", row->text.c_str());
        EXPECT_FLOAT_EQ(row->textPos.x, (row->ScreenRect().left + row->ScreenRect().right - textWidth) / 2)
            << row->text;
        EXPECT_EQ(row->ScreenRect().left, 13);
    }
    // The first row's bottom edge one margin and one line below the frame's top.
    EXPECT_EQ(title->ScreenRect().bottom, 64 - (10 + static_cast<int>(h) - 3 - 12));
    EXPECT_EQ(choice->ScreenRect().bottom, title->ScreenRect().bottom + 4 + 2 + 12)
        << "itemSpace and the row's extra gap";
}

// On a screen twice the design size each row is still as tall as its text line, and stacked rows do not
// overlap: a click lands on the row whose text is under it.
TEST_F(GuiRowDialogTest, RowsAreAsTallAsTheirLineOnAnyScreen) {
    UseTestFont();
    GuiRowDialog* dialog = MakeDialog("(screenSize 32 32) (fontSize 1)");
    dialog->Resize(kSize, kSize, false);
    // The scale must really be 2 here, otherwise the height check below would also pass for rows
    // that wrongly grow with the screen.
    ASSERT_FLOAT_EQ(dialog->Scale().y, 2.0f);
    GuiLabel* first = dialog->AddRow(GuiRowDialog::kRowButton, "%", 0, 0, 0);
    GuiLabel* second = dialog->AddRow(GuiRowDialog::kRowButton, "%", 0, 0, 0);
    dialog->SetScreenRect(0, 0, dialog->MinWidth(), dialog->MinHeight());
    for (const GuiLabel* row : {first, second}) EXPECT_FLOAT_EQ(row->ScreenSize().y, font->Height());
    EXPECT_LE(first->ScreenRect().bottom, second->ScreenRect().top);
}

TEST_F(GuiRowDialogTest, RowButtonsClearTheFocusOnHoverAndRunTheirCommand) {
    UseTestFont();
    GuiRowDialog* dialog = MakeDialog("(size 64 64)");
    // Needed for the check at the end: the dialog has to leave the manager when it closes, not
    // merely be hidden.
    dialog->DeleteOnClose();
    auto* row = dynamic_cast<GuiRowButton*>(dialog->AddRow(GuiRowDialog::kRowButton, "close", 0, 0, 0));
    ASSERT_NE(row, nullptr);
    row->SetCommand(std::make_unique<GuiCloseCommand>());
    dialog->SetScreenRect(0, 0, 64, 64);
    ASSERT_EQ(row->ScreenRect().top, 1);
    gui.ShowWindow(dialog, true, true);
    // This object lives on the stack, and the hover below makes the dialog drop its pointer to it
    // before the test ends.
    GuiObject focus;
    dialog->SetFocus(&focus);
    ManagerFrame({Motion(30, row->ScreenRect().top + 2)});
    EXPECT_EQ(dialog->Focus(), nullptr) << "moving onto the row clears the focus";
    ManagerFrame({Button(true, SDL_BUTTON_LEFT, 30, row->ScreenRect().top + 2)});
    // The click comes with the release and its command closes and deletes the dialog. From here on
    // neither dialog nor row may be used, so the checks ask the manager.
    ManagerFrame({Button(false, SDL_BUTTON_LEFT, 30, row->ScreenRect().top + 2)});
    EXPECT_EQ(gui.FindWindow("rows"), nullptr) << "closed and deleted";
    EXPECT_EQ(gui.ModalTop(), nullptr);
}

}  // namespace
