#pragma once
// The kind "EDIT": a one-line text input of 16-bit characters (at most 1023). A click gives it the
// window's keyboard focus; typed characters, backspace, delete, the cursor keys, home and end edit it (with
// Num Lock on, the keypad types digits); a character that would make the text wider than the box (times
// maxWidthFactor) is refused; a "_" cursor blinks while it has the focus; Esc or Enter give the focus up.

#include <cstdint>
#include <string>
#include <vector>

#include "gui_kit/GuiObject.h"

class Font;

class GuiEdit : public GuiObject {
public:
    static constexpr int kMaxLength = 1023;

    GuiEdit() { kindFlags |= kGuiKindEdit; }

    void Load(ParconCursor list) override;
    bool ParseKeyword(ParconCursor& key) override;
    void Update(const GuiInputFrame& input, bool mouseActive, bool inputActive) override;
    void Render() override;
    void Resize(int32_t screenWidth, int32_t screenHeight, int32_t designWidth, int32_t designHeight) override;
    virtual void TakeFocus();

    // Each byte one character, at most kMaxLength; the cursor at the end.
    void SetText(const char* bytes);
    // With the keyboard's multibyte setting the UTF-8 form (at most 1023 bytes, cut at a character), else
    // each character below 255 as one byte.
    std::string GetText() const;
    void SetMaxWidthFactor(float f);
    bool InsertChar(uint16_t c);
    void Backspace();
    void DeleteChar();
    void CursorLeft();
    void CursorRight();
    void CursorHome();
    void CursorEnd();
    void LayoutText();
    void LayoutCursor();
    bool HasFocus() const;
    // Whether the "_" shows now.
    bool CursorShown() const;

    const std::vector<uint16_t>& Text() const { return text; }
    int Cursor() const { return cursor; }

    float textX = 0, textY = 0;
    float cursorX = 0, cursorY = 0;
    float widthWithoutCursorChar = 0;
    float underscoreWidth = 0;
    float blink = 0;
    Font* font = nullptr;  // not owned
    float fontSize = 1.0f, fontOffset = 0;
    uint32_t fontColor = 0xFFCCCCCC, fontColorActive = 0xFFFFFFFF;
    bool filter = false;
    bool fontShadow = false;
    float maxWidthFactor = 1.0f;

private:
    float Width(size_t from, size_t to) const;

    std::vector<uint16_t> text;  // without the terminator
    int cursor = 0;
};
