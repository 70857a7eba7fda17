#pragma once
// The kind "MEMO": a block of text split into paragraphs at '|', each word-wrapped to the memo's width,
// aligned in its rectangle and scrolled by a bar when it does not fit. Text arrives as bytes; in the
// engine's UTF-8 text mode lines are decoded into 16-bit characters, otherwise kept as bytes. Texts are
// drawn as they stand ('%' means nothing).

#include <cstdint>
#include <string>
#include <vector>

#include "gui_kit/GuiList.h"

class Font;

class GuiMemo : public GuiScrollArea {
public:
    static constexpr int32_t kAlignCentre = 1, kAlignLeft = 2, kAlignRight = 4;
    static constexpr int32_t kVAlignNone = 0, kVAlignCentre = 1, kVAlignTop = 8, kVAlignBottom = 16;
    // A file line's longest length.
    static constexpr int kMaxFileLine = 8191;

    struct Paragraph {
        std::string text;
        uint32_t colour = 0;
    };
    struct Line {
        std::string narrow;          // outside UTF-8 mode
        std::vector<uint16_t> wide;  // UTF-8 mode: the characters, ended by 0
        bool isWide = false;
        uint32_t colour = 0;
        float x = 0, y = 0;  // y upward, as text draws
    };

    GuiMemo();

    void Release() override;
    void Load(ParconCursor list) override;
    bool ParseKeyword(ParconCursor& key) override;
    GuiObject* Clone() const override;
    void CopyFrom(const GuiObject& source) override;
    void Render() override;
    void Resize(int32_t screenWidth, int32_t screenHeight, int32_t designWidth, int32_t designHeight) override;
    void MoveTo(float x, float y) override;
    void Refresh() override;
    void OnWheelUp() override;
    void OnWheelDown() override;
    bool AttachScrollBar(GuiScrollBar* bar) override;
    int ScrollUp(int n) override;
    int ScrollDown(int n) override;
    float SetScrollFraction(float f) override;

    void SetText(const char* newText, uint32_t colour, bool wrap);
    // Each piece between '|' becomes a paragraph; true.
    bool AddText(const char* newText, uint32_t colour, bool wrap);
    void AddParagraph(const char* paragraph, uint32_t colour, bool wrap, bool store);
    // The file's lines as texts (a missing file leaves the memo empty).
    void LoadFile(const char* path);
    void SetFont(Font* newFont, float size, float offset, uint32_t colour);
    void Clear();
    void Layout();
    // The font the memo measures and draws with: its own, or the GUI text font.
    Font* TextFont() const;

    const std::vector<Paragraph>& Paragraphs() const { return paragraphs; }
    const std::vector<Line>& Lines() const { return lines; }
    int FirstLine() const { return firstLine; }
    int LargestFirstLine() const { return largestFirst; }
    int VisibleLines() const { return visibleLines; }
    int LinesPerPage() const { return linesPerPage; }
    // A line's text as UTF-8 or bytes, for checks and hints.
    static std::string LineText(const Line& line);

    int32_t alignH = kAlignLeft;
    int32_t alignV = kVAlignNone;
    Font* font = nullptr;  // not owned; null: the GUI text font
    int fontRef = -2;      // the script's font userdata, held while the memo uses it (-2: none)
    float lineSpace = 0;
    int32_t tabWidth = 4;

private:
    void AddLine(std::string narrow, std::vector<uint16_t> wide, bool isWide, uint32_t colour);
    void WrapParagraph(const char* paragraph, uint32_t colour);
    void EmitUnwrapped(const char* text, size_t length, uint32_t colour);
    float Measure(const char* text, size_t length) const;
    float LineWidth(const Line& line) const;
    void UpdateBar();

    std::vector<Paragraph> paragraphs;
    std::vector<Line> lines;
    bool dirty = true;
    int firstLine = 0, largestFirst = 0, visibleLines = 0, linesPerPage = 0;
};
