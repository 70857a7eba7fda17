#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/AppState.h"
#include "foundation/Console.h"
#include "foundation/InputFrame.h"
#include "foundation/Keyboard.h"
#include "support/DeviceFixture.h"
#include "support/SyntheticInput.h"

namespace {

// The console drawn by the real device, read back from the back buffer. Lines are runs of '#' of
// different lengths, so the ink of each text row tells which line the row shows.
class ConsoleDrawTest : public devtest::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        DeviceContext* pDC = pDevice->GetDC();
        ASSERT_NE(pDC, nullptr);
        TextMetrics metrics;
        pDC->GetTextMetrics(&metrics);
        pDevice->ReleaseDC(pDC);
        lineHeight = metrics.height + metrics.externalLeading;
        charWidth = metrics.averageCharWidth;
        ASSERT_GT(lineHeight, 0);
        ASSERT_GT(charWidth, 0);
        rows = (devtest::kWindowSize + lineHeight - 1) / lineHeight;
        ASSERT_GE(rows, 3);
        con.Init(64, 4096);
    }

    // The ink of the text row (0 = top) over the whole screen: its first and last inked columns.
    struct Ink {
        int left = -1, right = -1;
        int pixels = 0;
        bool outsideLowerQuarter = false;  // ink above the lowest quarter of the cell
    };
    Ink RowInk(int row) {
        Ink ink;
        Bitmap b;
        if (!pDevice->LockBackBuffer(&b, false)) {
            ADD_FAILURE() << "back buffer not lent";
            return ink;
        }
        int top = devtest::kWindowSize - rows * lineHeight + row * lineHeight;
        for (int y = std::max(top, 0); y < top + lineHeight && y < devtest::kWindowSize; ++y) {
            for (int x = 0; x < devtest::kWindowSize; ++x) {
                uint32_t p;
                std::memcpy(&p, b.level[0].pPixels + y * b.level[0].pitch + x * 4, 4);
                if ((p & 0xFFFFFF) == 0) continue;
                ++ink.pixels;
                if (ink.left < 0) ink.left = x;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                if (y < top + lineHeight * 3 / 4) ink.outsideLowerQuarter = true;
            }
        }
        pDevice->UnlockBackBuffer();
        return ink;
    }
    // How many characters wide the row's ink is; 0 for an empty row.
    int InkChars(int row) {
        Ink ink = RowInk(row);
        return ink.pixels ? ink.right / charWidth + 1 : 0;
    }
    void Redraw() {
        pDevice->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
        con.DrawOverlay(pDevice);
    }

    // Opens the console for typing, as the Tab key does with cheats on.
    void Open() {
        cheatMode = 1;
        keyboard.Reset();
        synthetic::Press(SDL_SCANCODE_TAB);
        keyboard.Update();
        con.HandleKeys(InputFrame::Devices());
        cheatMode = 0;
        ASSERT_EQ(con.GetState(), Console::kTyping);
    }
    // Types the text ('\b' as the erase key, '\x7f' as Delete), then moves the caret left that often.
    void Type(const char* text, int left) {
        keyboard.Reset();
        for (const char* p = text; *p; ++p) {
            if (*p == '\b')
                synthetic::Press(SDL_SCANCODE_BACKSPACE);
            else if (*p == '\x7f')
                synthetic::Press(SDL_SCANCODE_DELETE);
            else
                synthetic::Feed(synthetic::Text(std::string(1, *p).c_str()));
        }
        for (int i = 0; i < left; ++i) synthetic::Feed(synthetic::Key(true, SDL_SCANCODE_LEFT));
        keyboard.Update();
        con.HandleKeys(InputFrame::Devices());
        keyboard.Reset();
    }
    bool DeviceDrawsUnderscore() {
        pDevice->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
        DeviceContext* pDC = pDevice->GetDC();
        pDC->SetTextColor(0xFFFFFF);
        pDC->TextOut(0, devtest::kWindowSize - lineHeight, "_", 1);
        pDevice->ReleaseDC(pDC);
        return RowInk(rows - 1).pixels > 0;
    }

    Console con;
    int lineHeight = 0, charWidth = 0, rows = 0;
};

TEST_F(ConsoleDrawTest, NewestLinesAtTheBottom) {
    for (int length = 8; length >= 1; --length) con.Print(std::string(static_cast<size_t>(length), '#').c_str());
    Redraw();
    // The row above the edit row shows the newest line ("#"), each row up an older one.
    for (int row = 0; row < rows - 1; ++row) EXPECT_EQ(InkChars(row), rows - 1 - row) << "row " << row;
    EXPECT_EQ(RowInk(rows - 1).pixels, 0);  // closed: no edit row
    EXPECT_EQ(RowInk(0).left, 0);           // text starts at the left edge
}

TEST_F(ConsoleDrawTest, TheEditRowShowsTheLineAndTheCaretUnderItsCell) {
    Open();
    // Typed text shows in the lowest row.
    Type("###", 3);  // the caret back at the start, under the first character
    Redraw();
    EXPECT_EQ(InkChars(rows - 1), 3);
    EXPECT_EQ(RowInk(rows - 2).pixels, 0);  // nothing printed yet

    ASSERT_TRUE(DeviceDrawsUnderscore()) << "the device's font must draw the underscore the caret is made of";
    // Blanks, with the caret moved back two places: only the caret shows, under the third cell.
    con.Clear();
    Type("\x7f\x7f\x7f    ", 2);
    ASSERT_EQ(con.Cursor(), 2);
    Redraw();
    Ink caret = RowInk(rows - 1);
    EXPECT_GT(caret.pixels, 0);
    EXPECT_GE(caret.left, 2 * charWidth);
    EXPECT_LT(caret.right, 3 * charWidth);
    EXPECT_FALSE(caret.outsideLowerQuarter);  // an underscore, low in its cell
}

TEST_F(ConsoleDrawTest, ScrolledBackViewMarksItsLowestLineRow) {
    for (int length = 40; length >= 1; --length)
        con.Print(std::string(static_cast<size_t>(length % 9 + 1), '#').c_str());
    Open();
    keyboard.Reset();
    synthetic::Feed(synthetic::Key(true, SDL_SCANCODE_PAGEUP));
    keyboard.Update();
    con.HandleKeys(InputFrame::Devices());
    keyboard.Reset();
    ASSERT_EQ(con.Scroll(), 30);
    Redraw();
    EXPECT_EQ(InkChars(rows - 2), 5);  // ". . ."
    // Above it the lines from 30 back; the line printed with length n is n % 9 + 1 wide, and the line
    // k back from the newest was printed with n = k + 1.
    for (int row = 0; row < rows - 2; ++row) {
        int back = 30 + rows - 2 - row;
        int printedLength = (back + 1) % 9 + 1;
        EXPECT_EQ(InkChars(row), printedLength) << "row " << row;
    }
}

TEST_F(ConsoleDrawTest, NothingIsDrawnWhenTheConsoleHasNothingToShow) {
    Redraw();
    for (int row = 0; row < rows; ++row) EXPECT_EQ(RowInk(row).pixels, 0);
    DeviceContext* pDC = pDevice->GetDC();
    EXPECT_NE(pDC, nullptr);  // the overlay gave its context back
    pDevice->ReleaseDC(pDC);
}

}  // namespace
