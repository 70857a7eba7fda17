/*
 * Keeps a line of text as 16-bit units with a cursor index, and edits, measures and draws it.
 * Update takes the focus on a click, and while the control has it turns struck keys and typed
 * characters into the editing methods. Those methods end in LayoutCursor, which refreshes the
 * cursor position and the widths that InsertChar checks and Render draws with. Layout must come
 * first, since LayoutText supplies the fallback font, and without a font no character is accepted.
 * The cursor stays between 0 and the text's length.
 */
#include "gui_kit/GuiEdit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/Utf8.h"
#include "foundation/FrameClock.h"
#include "foundation/Keyboard.h"
#include "foundation/Parcon.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Font.h"
#include "gui_kit/GuiContainer.h"
#include "gui_kit/GuiInputFrame.h"
#include "platform/input/InputEvents.h"

void GuiEdit::Load(ParconCursor list) {
    // The window's settings are defaults and must be in place before the keys are read, so that a
    // font key of the control's own can replace them.
    if (pWindow) {
        fontColor = pWindow->FontColor();
        fontSize = pWindow->FontSize();
        fontOffset = pWindow->FontOffset();
    }
    GuiObject::Load(list);
}

bool GuiEdit::ParseKeyword(ParconCursor& key) {
    const char* k = key.ListName();
    if (!k) return false;
    if (std::strcmp(k, "text") == 0) {
        SetText(key.NextString(true, ""));
    } else if (std::strcmp(k, "fontColorActive") == 0) {
        float c[4];
        for (float& channel : c) channel = key.NextFloat(true, 0);
        fontColorActive = PackColor(c[0], c[1], c[2], c[3]);
    } else if (ReadGuiFontKey(key, &fontColor, &fontSize, &fontOffset)) {
        // read
    } else if (std::strcmp(k, "fontShadow") == 0) {
        fontShadow = key.NextInt(true, 0) != 0;
    } else {
        return GuiObject::ParseKeyword(key);
    }
    return true;
}

void GuiEdit::SetText(const char* bytes) {
    text.clear();
    // One unit for each byte, with no UTF-8 decoding; what exceeds kMaxLength is cut off. The cast
    // keeps bytes from 128 up at 128 to 255 where char is signed, instead of turning them into
    // units near 65535.
    for (const char* p = bytes ? bytes : ""; *p && static_cast<int>(text.size()) < kMaxLength; ++p)
        text.push_back(static_cast<unsigned char>(*p));
    cursor = static_cast<int>(text.size());
}

std::string GuiEdit::GetText() const {
    std::string out;
    for (uint16_t c : text) {
        if (GuiInputFrame::Pass().Multibyte()) {
            std::string one;
            AppendUtf8(one, c);
            // Whole characters only, within the 1023 bytes a caller's buffer holds.
            if (out.size() + one.size() > static_cast<size_t>(kMaxLength)) break;
            out += one;
        } else if (c < 255) {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void GuiEdit::SetMaxWidthFactor(float f) { maxWidthFactor = std::clamp(f, 0.0f, 1.0f); }

// Measures the units from "from" up to but not including "to", at font size 1; callers multiply by
// fontSize. An empty range or a missing font gives 0.
float GuiEdit::Width(size_t from, size_t to) const {
    if (!font || from >= to) return 0;
    std::vector<uint16_t> piece(text.begin() + static_cast<std::ptrdiff_t>(from),
                                text.begin() + static_cast<std::ptrdiff_t>(to));
    // The font call reads up to a zero unit, which the stored text does not have.
    piece.push_back(0);
    return font->TextWidthUnicode(fontOffset, piece.data());
}

bool GuiEdit::InsertChar(uint16_t c) {
    const int length = static_cast<int>(text.size());
    bool refused = length >= kMaxLength || cursor >= kMaxLength || !font;
    if (!refused) {
        const float advance = font->GlyphAdvance(c);
        const float room = static_cast<float>(rect.right - rect.left) * maxWidthFactor;
        // The underscore's width is reserved so that the cursor still fits behind the text. In a
        // 200 pixel wide field with factor 0.5 the room is 100: with 85 taken and 8 for the
        // underscore, an advance of 7 fits exactly and 8 is refused. A character without an
        // advance is refused too.
        refused = advance <= 0 || room < advance + widthWithoutCursorChar + underscoreWidth;
    }
    if (!refused) {
        text.insert(text.begin() + cursor, c);
        ++cursor;
    }
    // Also done after a refusal: it restarts the blink, so the cursor shows at once after the key.
    LayoutCursor();
    return !refused;
}

void GuiEdit::Backspace() {
    if (cursor > 0) {
        text.erase(text.begin() + cursor - 1);
        --cursor;
    }
    LayoutCursor();
}

// At the end of the text there is nothing under the cursor, so the key deletes backwards instead.
void GuiEdit::DeleteChar() {
    if (cursor < static_cast<int>(text.size())) {
        text.erase(text.begin() + cursor);
        LayoutCursor();
    } else {
        Backspace();
    }
}

void GuiEdit::CursorLeft() {
    cursor = std::max(cursor - 1, 0);
    LayoutCursor();
}

void GuiEdit::CursorRight() {
    cursor = std::min(cursor + 1, static_cast<int>(text.size()));
    LayoutCursor();
}

void GuiEdit::CursorHome() {
    cursor = 0;
    LayoutCursor();
}

void GuiEdit::CursorEnd() {
    cursor = static_cast<int>(text.size());
    LayoutCursor();
}

void GuiEdit::LayoutText() {
    // A font chosen earlier is kept; cFont fills in when there is none.
    if (!font) font = cFont;
    textX = static_cast<float>(rect.left);
    const float lineH = font ? font->Height() * fontSize : 0.0f;
    // Turns the rectangle's bottom, counted downward, into an upward y and centres the line in
    // whole pixels. With a screen height of 768, a bottom of 700, a control 40 high and a line of
    // 20, this gives 768 - 700 + 10 = 78.
    textY =
        GuiScreenHeight() - static_cast<float>(rect.bottom) + static_cast<float>(GuiTrunc((screenSize.y - lineH) / 2));
    LayoutCursor();
    underscoreWidth = font ? font->TextWidth(fontOffset, "_") * fontSize : 0.0f;
}

// Must follow each change of text or cursor, and needs textX and textY to be set. The width leaves
// out the character at the cursor: with "abcd", the cursor at 1 and 10 for each character, before
// is 10 and widthWithoutCursorChar is 30.
void GuiEdit::LayoutCursor() {
    blink = 0;
    const size_t at = static_cast<size_t>(cursor);
    const float before = Width(0, at) * fontSize;
    cursorX = textX + before;
    cursorY = textY;
    widthWithoutCursorChar = before + (at < text.size() ? Width(at + 1, text.size()) * fontSize : 0.0f);
}

void GuiEdit::Resize(int32_t screenWidth, int32_t screenHeight, int32_t designWidth, int32_t designHeight) {
    GuiObject::Resize(screenWidth, screenHeight, designWidth, designHeight);
    // Runs after the base has laid out the control, whose rectangle it reads, and before the
    // filter is chosen, which needs the font it may set.
    LayoutText();
    filter = font && font->NeedsFiltering(fontSize, fontSize);
}

void GuiEdit::TakeFocus() {
    if (pWindow) pWindow->SetFocus(this);
}

bool GuiEdit::HasFocus() const { return pWindow && pWindow->Focus() == this; }

bool GuiEdit::CursorShown() const { return HasFocus() && static_cast<int64_t>(std::floor(blink * 2.2f)) % 2 == 0; }

void GuiEdit::Update(const GuiInputFrame& input, bool mouseActive, bool inputActive) {
    GuiObject::Update(input, mouseActive, inputActive);
    if (mouseActive && isOver && input.MouseStruck(1)) TakeFocus();
    if (!HasFocus()) return;
    // Advanced before the input test, so the cursor goes on blinking in a focused field whose
    // window takes no input.
    blink += static_cast<float>(frameClock.actFrameTime);
    if (!inputActive) return;
    static const int kEscape = Keyboard::KeyCode("esc"), kEnter = Keyboard::KeyCode("enter"),
                     kBackspace = Keyboard::KeyCode("backspace"), kDel = Keyboard::KeyCode("del"),
                     kHome = Keyboard::KeyCode("home"), kEnd = Keyboard::KeyCode("end"),
                     kLeft = Keyboard::KeyCode("left"), kRight = Keyboard::KeyCode("right"),
                     kPadDel = Keyboard::KeyCode("ndel"), kPadHome = Keyboard::KeyCode("nhome"),
                     kPadEnd = Keyboard::KeyCode("nend"), kPadLeft = Keyboard::KeyCode("nleft"),
                     kPadRight = Keyboard::KeyCode("nright"), kNumLockKey = Keyboard::KeyCode("numlock");
    const int code = input.StruckKey(true);
    if (code == kEscape || code == kEnter) {
        // HasFocus was true above, which implies a window, so pWindow is not null here.
        pWindow->SetFocus(nullptr);
        // The key acts nowhere else this frame.
        input.SpendKeys();
        return;
    }
    const bool numLock = input.NumLock() || input.KeyDown(kNumLockKey);
    // With NumLock on, a struck pad key is meant as a character, not as a movement.
    auto typing = [&](int padKey) { return numLock && input.KeyStruck(padKey); };
    if (code == kBackspace) {
        Backspace();
        // Leaves before the typed characters are read, so an entry of 8 from the same key press
        // does not delete a second character.
        return;
    }
    struct Move {
        int key, padKey;
        void (GuiEdit::*act)();
    };
    const Move moves[] = {{kDel, kPadDel, &GuiEdit::DeleteChar},
                          {kHome, kPadHome, &GuiEdit::CursorHome},
                          {kEnd, kPadEnd, &GuiEdit::CursorEnd},
                          {kLeft, kPadLeft, &GuiEdit::CursorLeft},
                          {kRight, kPadRight, &GuiEdit::CursorRight}};
    for (const Move& move : moves) {
        // A pad key that is typing skips its movement and goes on to the character loop below. A
        // movement that is carried out ends the update, so characters typed in the same frame are
        // not inserted.
        if (code != move.key || typing(move.padKey)) continue;
        (this->*move.act)();
        return;
    }
    for (int i = 0;; ++i) {
        const int c = input.Typed(i);
        if (c < 0) break;
        // Navigation entries carry their key's number in the high byte: the keys above handled them.
        if (c >= 256 && (c >> 8) >= platform::kNavPageUp && (c >> 8) <= platform::kNavDelete) continue;
        // Backspace can also arrive as character 8 when another key was the struck one. Other
        // control characters below 32, such as tab, are dropped.
        if (c == 8)
            Backspace();
        else if (c >= 32)
            InsertChar(static_cast<uint16_t>(c));
    }
}

void GuiEdit::Render() {
    GuiObject::Render();
    if (!font || !renderDevice) return;
    SetGuiTextureFilter(filter);
    const uint32_t colour = HasFocus() ? fontColorActive : fontColor;
    // A copy, because drawing needs a closing zero that must not become part of the edited text.
    std::vector<uint16_t> shown = text;
    shown.push_back(0);
    const Vector3 at{textX, textY, 0};
    // Drawn first so that it lies under the text, 2 pixels to the right and 2 down, as y counts
    // upward.
    if (fontShadow) DrawTextW(font, {at.x + 2, at.y - 2, 0}, fontSize, fontSize, fontOffset, 0x99000000, shown.data());
    DrawTextW(font, at, fontSize, fontSize, fontOffset, colour, shown.data());
    if (!CursorShown()) return;
    const Vector3 c{cursorX, cursorY, 0};
    if (fontShadow) DrawTextf(font, {c.x + 2, c.y - 2, 0}, fontSize, fontSize, fontOffset, 0x99000000, "_");
    // The cursor is an underscore on the text's own line, so it appears beneath the character it
    // stands at.
    DrawTextf(font, c, fontSize, fontSize, fontOffset, colour, "_");
}
