// The memo and the text edit: paragraphs and wrapping (bytes and UTF-8), the colour carried from line to
// line, the scroll bar shown only when needed, the wheel and the scroll fraction, lines drawn as they stand;
// typing into a box that is full or has no room, delete at the end, the keypad with and without Num Lock,
// Enter taking the focus and the key, the 1023-character limit and the cursor's blink on a fixed frame time.

#include <gtest/gtest.h>

#include <string>

#include "foundation/TextMode.h"
#include "gui_kit/GuiEdit.h"
#include "gui_kit/GuiMemo.h"
#include "gui_kit/GuiScrollBar.h"
#include "support/GuiFixture.h"

namespace {

using synthetic::Button;
using synthetic::Key;
using synthetic::Motion;
using synthetic::Text;
using synthetic::Wheel;

// Fixture for the memo tests, and through GuiEditTest for the edit tests as well. A test builds
// its one window with MakeMemo, feeds it text and reads the wrapped lines back through Texts. The
// widths measured in SetUp hold for the test font only.
class GuiMemoTest : public GuiManagerTest {
protected:
    void SetUp() override {
        GuiManagerTest::SetUp();
        UseTestFont();
        // TextWidth reads a printf-style format, so "%%" measures a single percent sign.
        percent = font->TextWidth(0, "%%");
        blank = font->TextWidth(0, " ");
    }
    void TearDown() override {
        // The text mode outlives a single test; left at 1 it would change how later tests wrap
        // their long words.
        utf8TextMode = 0;
        GuiManagerTest::TearDown();
    }
    // A memo of the width and height (design units = pixels) at the window's top left.
    GuiMemo& MakeMemo(int width, int height, const std::string& keys = "") {
        // Clearing first leaves one window per call, so a memo reference from an earlier call must
        // not be used afterwards.
        gui.Clear();
        // The y of pos is the field's lower edge: pos 0 60 with height 60 covers rows 0 to 60 from
        // the top.
        GuiWindow* w =
            AddWindow("memo", "(size 64 64) (field MEMO (name m) (pos 0 " + std::to_string(height) + ") (size " +
                                  std::to_string(width) + " " + std::to_string(height) + ") " + keys + ")");
        gui.ShowWindow(w, true);
        auto* memo = dynamic_cast<GuiMemo*>(w->FindObject("m", kGuiKindMemo));
        EXPECT_NE(memo, nullptr);
        return *memo;
    }
    static std::vector<std::string> Texts(const GuiMemo& memo) {
        std::vector<std::string> texts;
        for (const GuiMemo::Line& line : memo.Lines()) texts.push_back(GuiMemo::LineText(line));
        return texts;
    }

    float percent = 0, blank = 0;
};

// Each row of the table builds a fresh memo whose width comes from the row's own sample text, so
// the expected lines do not depend on pixel numbers. The blank at which a line breaks is dropped,
// while trailing blanks that fit stay. With "% %" as the widest text, the word of five stands
// whole and too wide in mode 0; in mode 1 it is cut into "%%%" and "%%", and the last "%" cannot
// join because "%% %" is wider than "% %".
TEST_F(GuiMemoTest, ParagraphsWrapAtWordsAndALongWordStandsAloneOrIsCutInUtf8Mode) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* text;
        int utf8;
        const char* widest;  // the memo is one pixel wider than this text: a line fits when narrower
        Lines lines;
    } cases[] = {
        {"%% %%|%%", 0, "%% %% %%", {"%% %%", "%%"}},
        {"%%||%%", 0, "%% %% %%", {"%%", "", "%%"}},
        {"% % % %", 0, "% %", {"% %", "% %"}},
        {"% %%%%% %", 0, "% %", {"%", "%%%%%", "%"}},
        {"% %%%%% %", 1, "% %", {"%", "%%%", "%%", "%"}},
        {"%  ", 0, "% % % %", {"%  "}},
        {"", 0, "% % % %", {""}},
    };
    for (const Case& c : cases) {
        utf8TextMode = c.utf8;
        // The font is set after the mode and before the width is measured, so measuring and
        // wrapping use the same font.
        UseTestFont();
        // The sample goes through "%s" so that its percent signs are measured as they stand; as a
        // format, "%%" would shrink to one.
        GuiMemo& memo = MakeMemo(static_cast<int>(font->TextWidth(0, "%s", c.widest)) + 1, 60);
        memo.SetText(c.text, 0, true);
        EXPECT_EQ(Texts(memo), c.lines) << c.text << " utf8 " << c.utf8;
        // Each '|' starts another paragraph, even an empty one: "%%||%%" gives three, and the
        // empty text still gives one.
        EXPECT_EQ(memo.Paragraphs().size(), std::count(c.text, c.text + std::strlen(c.text), '|') + 1u);
    }
    // Words and blanks of any length (no fixed wrap buffers).
    GuiMemo& memo = MakeMemo(64, 60);
    const std::string word(3000, '%'), blanks(500, ' ');
    memo.SetText(("%" + blanks + word).c_str(), 0, true);
    ASSERT_EQ(memo.Lines().size(), 2u);
    EXPECT_EQ(GuiMemo::LineText(memo.Lines()[1]), word) << "the blanks before a word that starts a line go";
    memo.SetText((blanks + word).c_str(), 0, true);
    ASSERT_EQ(memo.Lines().size(), 1u);
    EXPECT_EQ(GuiMemo::LineText(memo.Lines()[0]), blanks + word) << "on an empty line the candidate stands as it is";
}

TEST_F(GuiMemoTest, ColourZeroKeepsThePreviousLinesColourAndLinesAreDrawnAsTheyStand) {
    GuiMemo& memo = MakeMemo(64, 60, "(fontColor 1 0 0)");
    EXPECT_EQ(memo.fontColor, 0xFFFF0000u) << "alpha 1 when three values are given";
    // Colour 0 on the first line has no line before it to copy, so the memo's own fontColor is
    // used.
    memo.AddText("%", 0, true);
    memo.AddText("%", 0xFF00FF00, true);
    // Both lines of this text inherit the green of the line before, as the carried colour passes
    // across '|' too.
    memo.AddText("%|%%", 0, true);
    ASSERT_EQ(memo.Lines().size(), 4u);
    const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(memo.Lines()[i].colour, colours[i]) << i;
    DrawManager();
    // '%' is 32 pixels of ink; five of them, drawn without a format's reading.
    EXPECT_EQ(CountPixels(0xFF0000), 32);
    // Green covers the lines "%", "%" and "%%", four signs in all. Read as a format, "%%" would
    // draw one sign and the count would fall to 3 * 32.
    EXPECT_EQ(CountPixels(0x00FF00), 4 * 32);
}

TEST_F(GuiMemoTest, TheBarShowsOnlyWhenNeededAndTheWheelAndTheFractionScroll) {
    // Two lines of 12 rows per page.
    GuiMemo& memo = MakeMemo(40, 30,
                             "(scrollBar (type VERTICAL) (pos 54 64) (size 10 64) (posA 54 54) (sizeA 10 44)"
                             " (indicator (pos 54 20) (size 10 10)))");
    ASSERT_NE(memo.verticalBar, nullptr);
    memo.SetText("%|%", 0, false);
    // The text was set without an immediate layout, so the page size and the bar's state are up to
    // date only after this call. Below, DrawManager does the same work for the added lines.
    memo.Layout();
    EXPECT_EQ(memo.LinesPerPage(), 2);
    EXPECT_FALSE(memo.verticalBar->IsVisible()) << "everything fits";
    memo.AddText("%|%|%|%|%", 0, false);
    DrawManager();
    EXPECT_TRUE(memo.verticalBar->IsVisible());
    EXPECT_EQ(memo.LargestFirstLine(), 5);
    // The pointer is moved over the memo first, in the same frame as the wheel event.
    ManagerFrame({Motion(5, 5), Wheel(-1)});
    EXPECT_EQ(memo.FirstLine(), 2) << "the wheel scrolls by the page of two";
    EXPECT_FLOAT_EQ(memo.SetScrollFraction(1.0f), 1.0f);
    EXPECT_EQ(memo.FirstLine(), 5) << "the last page";
    // The scroll calls return the lines really moved: none at the end, and 5 of the 9 asked for on
    // the way back to the top.
    EXPECT_EQ(memo.ScrollDown(1), 0);
    EXPECT_EQ(memo.ScrollUp(9), 5);
}

TEST_F(GuiMemoTest, FileLinesAreTextsAndAMissingFileLeavesTheMemoEmpty) {
    GuiMemo& memo = MakeMemo(64, 60);
    // The byte order mark is dropped, '|' and the line end both start a new line, and the closing
    // line end adds no empty one.
    ScratchDirectory::Write("data/texts/note.txt", "\xEF\xBB\xBF%|%\r\n%%\n");
    memo.LoadFile("data\\texts\\note.txt");
    EXPECT_EQ(Texts(memo), (std::vector<std::string>{"%", "%", "%%"}));
    // The failed load also removes the three lines loaded before. Unlike SetText(""), which leaves
    // one empty line, it leaves none.
    memo.LoadFile("data\\texts\\missing.txt");
    EXPECT_TRUE(memo.Lines().empty());
    EXPECT_TRUE(memo.Paragraphs().empty());
}

// Adds an edit that already has the focus to the memo fixture, whose measured widths and clean-up
// it reuses.
class GuiEditTest : public GuiMemoTest {
protected:
    // The button stands after the edit in the window and answers to Enter, so its log entry shows
    // whether the key got past the edit. The click at (2, 10) lies inside the edit's 20 rows and
    // gives it the focus, with press and release in separate frames.
    GuiEdit& MakeEdit(int width, const std::string& keys = "") {
        gui.Clear();
        GuiWindow* w = AddWindow("edit", "(size 64 64) (field EDIT (name e) (pos 0 20) (size " + std::to_string(width) +
                                             " 20) " + keys +
                                             ") (field BUTTON (name z) (pos 0 64) (size 64 10)"
                                             " (shortcutKey enter) (onShortcutKey onKey))");
        gui.ShowWindow(w, true);
        auto* edit = dynamic_cast<GuiEdit*>(w->FindObject("e", kGuiKindEdit));
        EXPECT_NE(edit, nullptr);
        ManagerFrame({Motion(2, 10), Button(true, SDL_BUTTON_LEFT, 2, 10)});
        ManagerFrame({Button(false, SDL_BUTTON_LEFT, 2, 10)});
        EXPECT_TRUE(edit->HasFocus());
        return *edit;
    }
    // Narrows each 16-bit character to a char, which is enough for the ASCII text typed in these
    // tests.
    std::string Typed(const GuiEdit& edit) {
        std::string out;
        for (uint16_t c : edit.Text()) out += static_cast<char>(c);
        return out;
    }
};

TEST_F(GuiEditTest, TypingStopsAtTheBoxAndNothingIsTypedWithFactorZero) {
    // Room for "%%": a third '%' (its advance, the text and the cursor's "_") would not fit.
    const float advance = font->GlyphAdvance('%');
    // With one '%' in the box, the second still leaves a sign's width for the cursor. With two,
    // the text and the next advance already use up the whole width.
    GuiEdit& edit = MakeEdit(static_cast<int>(2 * percent + advance));
    ManagerFrame({Text("%%%%")});
    EXPECT_EQ(Typed(edit), "%%");
    // Factor 0 leaves no usable width, so even an empty box refuses a character. Values outside 0
    // to 1 are clamped, as the -3 and 7 below show.
    edit.SetMaxWidthFactor(0);
    edit.SetText("");
    edit.LayoutText();
    ManagerFrame({Text("%")});
    EXPECT_EQ(Typed(edit), "");
    edit.SetMaxWidthFactor(-3);
    EXPECT_FLOAT_EQ(edit.maxWidthFactor, 0.0f);
    edit.SetMaxWidthFactor(7);
    EXPECT_FLOAT_EQ(edit.maxWidthFactor, 1.0f);
}

TEST_F(GuiEditTest, KeysEditAndTheKeypadTypesWithNumLock) {
    GuiEdit& edit = MakeEdit(64);
    edit.SetText("dd%");
    edit.LayoutText();
    ManagerFrame({Key(true, SDL_SCANCODE_DELETE), Key(false, SDL_SCANCODE_DELETE)});
    EXPECT_EQ(Typed(edit), "dd") << "delete at the end removes the last character";
    // With Num Lock the key press itself edits nothing; the character comes from the text event,
    // so exactly one "d" is added.
    ManagerFrame({Key(true, SDL_SCANCODE_KP_7, KMOD_NUM), Key(false, SDL_SCANCODE_KP_7, KMOD_NUM), Text("d")});
    EXPECT_EQ(Typed(edit), "ddd") << "keypad 7 with Num Lock types";
    EXPECT_EQ(edit.Cursor(), 3);
    ManagerFrame({Key(true, SDL_SCANCODE_KP_7), Key(false, SDL_SCANCODE_KP_7)});
    EXPECT_EQ(edit.Cursor(), 0) << "without Num Lock it is home";
    // Right moves the cursor from 0 to 1, so that backspace has the first character to remove and
    // ends at 0 again.
    ManagerFrame({Key(true, SDL_SCANCODE_RIGHT), Key(false, SDL_SCANCODE_RIGHT)});
    ManagerFrame({Key(true, SDL_SCANCODE_BACKSPACE), Key(false, SDL_SCANCODE_BACKSPACE)});
    EXPECT_EQ(Typed(edit), "dd");
    EXPECT_EQ(edit.Cursor(), 0);
}

TEST_F(GuiEditTest, EnterEndsTheFocusAndLaterObjectsDoNotSeeIt) {
    GuiEdit& edit = MakeEdit(64);
    // Reading the log empties it, so what the set-up clicks may have logged does not count below.
    TakeLog();
    ManagerFrame({Key(true, SDL_SCANCODE_RETURN), Key(false, SDL_SCANCODE_RETURN)});
    EXPECT_FALSE(edit.HasFocus());
    EXPECT_EQ(TakeLog(), "") << "the button after the edit never saw Enter";
    ManagerFrame({Key(true, SDL_SCANCODE_RETURN), Key(false, SDL_SCANCODE_RETURN)});
    EXPECT_EQ(TakeLog(), "key(z,nil,nil);") << "without the focus, Enter reaches it";
}

TEST_F(GuiEditTest, TextIsCutAt1023AndTheCursorBlinksEveryPointNineOneSeconds) {
    GuiEdit& edit = MakeEdit(64);
    const std::string longText(1500, 'd');
    edit.SetText(longText.c_str());
    EXPECT_EQ(edit.Text().size(), 1023u);
    EXPECT_EQ(edit.GetText(), longText.substr(0, 1023));
    keyboard.multibyte = true;
    edit.SetText("\xE9\xE9");
    EXPECT_EQ(edit.GetText(), "\xC3\xA9\xC3\xA9") << "UTF-8 with multibyte input";
    // Each of these characters takes two bytes in UTF-8: 511 of them make 1022 bytes, and one more
    // would need 1024.
    edit.SetText(std::string(1023, '\xE9').c_str());
    EXPECT_EQ(edit.GetText().size(), 1022u) << "whole characters within 1023 bytes";
    keyboard.multibyte = false;

    edit.SetText("");
    edit.LayoutText();
    // A fixed step makes the pattern exact: frame 9 gives 0.45 x 2.2 = 0.99, still on; frame 10
    // gives 1.1, off; frame 19 gives 2.09, on again.
    frameClock.actFrameTime = 0.05;
    std::string shown;
    for (int i = 0; i < 20; ++i) {
        ManagerFrame();
        shown += edit.CursorShown() ? '#' : '.';
    }
    // Shown while floor(t x 2.2) is even, t = 0.05 .. 1.0: on for 0.4545 s, off as long.
    EXPECT_EQ(shown, "#########.........##");
    // The text is empty and the last frame left the cursor on, so any white pixel here could come
    // only from the cursor.
    DrawManager();
    EXPECT_EQ(CountPixels(0xFFFFFF), 0) << "'_' has no glyph in the test font";
}

}  // namespace
