/*
 * Keeps a block of text as stored paragraphs and as the display lines cut from them, and draws the
 * lines that fit the memo's rectangle. Text comes in through SetText, AddText or LoadFile, goes to
 * AddParagraph, and is broken by WrapParagraph or passed straight to EmitUnwrapped, which adds the
 * lines. Layout turns lines into screen positions and works out the scroll range. Changes to text,
 * font or scroll position set the shared dirty flag, and scrolling and drawing run Layout first
 * when it is set. Line breaks depend on width and font at the time of wrapping; Refresh makes them
 * anew from the paragraphs.
 */
#include "gui_kit/GuiMemo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/CaseFold.h"
#include "base/Utf8.h"
#include "foundation/DataFile.h"
#include "foundation/Parcon.h"
#include "foundation/TextMode.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Font.h"
#include "gui_kit/GuiContainer.h"
#include "gui_kit/GuiScrollBar.h"

namespace {

// A decoded line holds at most this many characters; a longer text gives an empty line.
constexpr int kMaxWideLine = 2046;

}  // namespace

GuiMemo::GuiMemo() {
    // CopyFrom tests this bit before it casts a source object to GuiMemo.
    kindFlags |= kGuiKindMemo;
    fontShadow = false;
}

Font* GuiMemo::TextFont() const { return font ? font : cFont; }

void GuiMemo::Release() {
    GuiScrollArea::Release();
    paragraphs.clear();
    lines.clear();
}

void GuiMemo::Load(ParconCursor list) {
    // A memo keeps its own text defaults, not the window's.
    GuiObject::Load(list);
}

// The memo's own keys are tried before the base's, so "default" here means the hint memo and not
// the default focus that GuiObject gives it. Text is wrapped as soon as its key is read, with the
// font size, offset and colour read so far; those keys therefore belong before "text" and "file"
// in the list.
bool GuiMemo::ParseKeyword(ParconCursor& key) {
    // "text" sets the text, "file" reads it from a file.
    static constexpr auto readText = [](GuiMemo& memo, ParconCursor& values, bool isText) {
        const std::string value = values.NextString(true, "");
        // Sized first: the wrap needs the memo's width.
        if (memo.Container()) {
            // Without a render device the fallback screen size stands in, so that a wrap width can
            // still be worked out.
            const int32_t w =
                renderDevice ? static_cast<int32_t>(renderDevice->width) : GuiContainer::kFallbackScreenWidth;
            const int32_t h =
                renderDevice ? static_cast<int32_t>(renderDevice->height) : GuiContainer::kFallbackScreenHeight;
            // The container goes first because the memo's screen position is derived from the
            // container's pixel position and size.
            memo.Container()->Resize(w, h, false);
            memo.Resize(w, h, memo.Container()->DesignScreenWidth(), memo.Container()->DesignScreenHeight());
        }
        if (isText)
            memo.SetText(value.c_str(), 0, true);
        else
            memo.LoadFile(value.c_str());
    };
    static constexpr ParconKey<GuiMemo> kKeys[] = {
        {"alignH",
         [](GuiMemo& memo, ParconCursor& values) {
             const char* word = values.NextString(true, "");
             memo.alignH = EqualNoCase(word, "right")    ? kAlignRight
                           : EqualNoCase(word, "center") ? kAlignCentre
                                                         : kAlignLeft;
         }},
        {"alignV",
         [](GuiMemo& memo, ParconCursor& values) {
             // An unknown word gives kVAlignNone, which Layout treats like top: the block starts
             // at the rectangle's upper edge.
             const char* word = values.NextString(true, "");
             memo.alignV = EqualNoCase(word, "center")   ? kVAlignCentre
                           : EqualNoCase(word, "bottom") ? kVAlignBottom
                           : EqualNoCase(word, "top")    ? kVAlignTop
                                                         : kVAlignNone;
         }},
        {"fontColor",
         [](GuiMemo& memo, ParconCursor& values) {
             // Alpha is optional: with three values the colour stays opaque, as c[3] starts at 1.
             float c[4] = {0, 0, 0, 1.0f};
             for (int i = 0; i < 3; ++i) c[i] = values.NextFloat(true, 0);
             if (values.HasNextValue()) c[3] = values.NextFloat(true, 1.0f);
             memo.fontColor = PackColor(c[0], c[1], c[2], c[3]);
         }},
        {"fontSize", [](GuiMemo& memo, ParconCursor& values) { memo.fontSize = values.NextFloat(true, 0); }},
        {"fontOffset", [](GuiMemo& memo, ParconCursor& values) { memo.fontOffset = values.NextFloat(true, 0); }},
        {"lineSpace", [](GuiMemo& memo, ParconCursor& values) { memo.lineSpace = values.NextFloat(true, 0); }},
        {"fontShadow", [](GuiMemo& memo, ParconCursor& values) { memo.fontShadow = values.NextInt(true, 0) != 0; }},
        {"default",
         [](GuiMemo& memo, ParconCursor&) {
             if (memo.Container() && memo.Container()->Services()) {
                 memo.Container()->Services()->SetHintMemo(&memo);
                 // The destructor hands this flag to the manager's ObjectGoes, so it has to be set
                 // whenever the manager is given a pointer to the memo.
                 memo.inManagerLists = true;
             }
         }},
        {"text", [](GuiMemo& memo, ParconCursor& values) { readText(memo, values, true); }},
        {"file", [](GuiMemo& memo, ParconCursor& values) { readText(memo, values, false); }},
    };
    // A key entered twice in the table stops the build.
    static_assert(ParconKeysUnique(kKeys));
    const char* k = key.ListName();
    if (!k) return false;
    if (ReadParconKey(kKeys, *this, k, key)) return true;
    return GuiScrollArea::ParseKeyword(key);
}

GuiObject* GuiMemo::Clone() const {
    auto* copy = new GuiMemo();
    copy->CopyFrom(*this);
    return copy;
}

// Takes over the look but not the text: a clone starts with no paragraphs, and an existing target
// keeps its own. The scroll state is reset and dirty set, so the next Layout computes it for the
// target.
void GuiMemo::CopyFrom(const GuiObject& source) {
    GuiScrollArea::CopyFrom(source);
    if (&source == this || !source.IsKind(kGuiKindMemo)) return;
    const auto& memo = static_cast<const GuiMemo&>(source);
    alignH = memo.alignH;
    alignV = memo.alignV;
    font = memo.font;
    fontSize = memo.fontSize;
    fontOffset = memo.fontOffset;
    fontColor = memo.fontColor;
    lineSpace = memo.lineSpace;
    fontShadow = memo.fontShadow;
    tabWidth = memo.tabWidth;
    firstLine = largestFirst = visibleLines = linesPerPage = 0;
    dirty = true;
}

// Drops text and scroll position but leaves font, colours and alignment, so that new text is shown
// in the same style.
void GuiMemo::Clear() {
    lines.clear();
    paragraphs.clear();
    firstLine = largestFirst = visibleLines = linesPerPage = 0;
    dirty = true;
}

void GuiMemo::SetText(const char* newText, uint32_t colour, bool wrap) {
    Clear();
    AddText(newText, colour, wrap);
}

// Splits at each '|', and empty pieces count: "a||b" gives the paragraphs "a", "" and "b", and
// "a|" ends with an empty one. A null text adds nothing, while an empty string adds one empty
// paragraph.
bool GuiMemo::AddText(const char* newText, uint32_t colour, bool wrap) {
    if (!newText) return true;
    const char* start = newText;
    for (;;) {
        const char* bar = std::strchr(start, '|');
        // The piece is copied because AddParagraph expects a string ended by 0, and the caller's
        // text runs on past the bar.
        const std::string piece = bar ? std::string(start, static_cast<size_t>(bar - start)) : std::string(start);
        AddParagraph(piece.c_str(), colour, wrap, true);
        if (!bar) break;
        start = bar + 1;
    }
    return true;
}

void GuiMemo::LoadFile(const char* path) {
    Clear();
    if (!path) return;
    DataFile file;
    file.Open(path, 'r');
    if (file.GetError() != 0) return;
    // One byte more than the longest line, for the closing 0.
    std::vector<char> buffer(kMaxFileLine + 1);
    bool first = true;
    while (char* line = file.ReadLine(buffer.data(), static_cast<int>(buffer.size()))) {
        // Both '\n' and '\r' are cut from the end, so files with either kind of line ending give
        // the same text.
        size_t length = std::strlen(line);
        while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = '\0';
        // A UTF-8 file's byte-order mark is no text.
        if (first && std::strncmp(line, "\xEF\xBB\xBF", 3) == 0) line += 3;
        first = false;
        // File lines go through AddText, so a '|' inside a line splits it further. Colour 0 lets
        // the first line take fontColor and the later ones follow it.
        AddText(line, 0, true);
    }
    file.Close();
}

// Marks only the layout as stale. Lines already cut keep their breaks and their colours until
// Refresh wraps the paragraphs again.
void GuiMemo::SetFont(Font* newFont, float size, float offset, uint32_t colour) {
    font = newFont;
    fontSize = size;
    fontOffset = offset;
    fontColor = colour;
    dirty = true;
}

void GuiMemo::AddLine(std::string narrow, std::vector<uint16_t> wide, bool isWide, uint32_t colour) {
    Line line;
    line.narrow = std::move(narrow);
    line.wide = std::move(wide);
    line.isWide = isWide;
    // Colour 0 means "as before": the line takes the colour of the line above it, or fontColor
    // when it is the first. After a red line, a line added with 0 is red too.
    line.colour = colour != 0 ? colour : !lines.empty() ? lines.back().colour : fontColor;
    lines.push_back(std::move(line));
}

// Gives the width in screen pixels, with fontSize already applied, unlike LineWidth. The length is
// passed as a precision because the text may go on after the measured word; the cap keeps the cast
// to int in range.
float GuiMemo::Measure(const char* text, size_t length) const {
    const Font* f = TextFont();
    if (!f || length == 0) return 0;
    return f->TextWidth(fontOffset, "%.*s", static_cast<int>(std::min<size_t>(length, 1u << 20)), text) * fontSize;
}

// Outside UTF-8 mode the text becomes exactly one line, however wide. In UTF-8 mode it is decoded
// and cut wherever the next character would pass the memo's width, which also breaks up a single
// word that WrapParagraph could not fit.
void GuiMemo::EmitUnwrapped(const char* text, size_t length, uint32_t colour) {
    if (!utf8TextMode) {
        AddLine(std::string(text, length), {}, false, colour);
        return;
    }
    const std::string bytes(text, length);
    std::vector<uint16_t> wide(kMaxWideLine + 2, 0);
    // A text needing more characters than a line holds gives an empty line.
    const int count = Utf8ToUtf16(bytes.c_str(), wide.data(), kMaxWideLine + 1);
    if (count > kMaxWideLine) {
        AddLine({}, {0}, true, colour);
        return;
    }
    wide.resize(static_cast<size_t>(count));
    const Font* f = TextFont();
    // With nothing to measure, or no font to measure with, the characters go into one uncut line;
    // the 0 is still added because drawing expects it.
    if (wide.empty() || !f) {
        wide.push_back(0);
        AddLine({}, std::move(wide), true, colour);
        return;
    }
    // The widths add up character by character: the longest prefix that fits, found by bisection.
    std::vector<float> ends(wide.size() + 1, 0);
    // ends[i] is the width of the first i characters, so the width of a piece is the difference of
    // two entries and needs no new measuring.
    for (size_t i = 0; i < wide.size(); ++i) {
        const uint16_t one[2] = {wide[i], 0};
        ends[i + 1] = ends[i] + f->TextWidthUnicode(fontOffset, one) * fontSize;
    }
    const float limit = screenSize.x;
    size_t start = 0;
    while (start < wide.size()) {
        // Starting at start + 1 puts at least one character in each piece, so the loop moves on
        // even when one character is wider than the memo.
        size_t lo = start + 1, hi = wide.size();
        while (lo < hi) {
            // Rounding up is needed because lo = mid would otherwise repeat forever with hi = lo +
            // 1. With five characters 10 wide and a limit of 25, mid 3 fails (30), mid 2 fits
            // (20), and the pieces hold 2, 2 and 1 characters.
            const size_t mid = (lo + hi + 1) / 2;
            if (ends[mid] - ends[start] <= limit)
                lo = mid;
            else
                hi = mid - 1;
        }
        std::vector<uint16_t> piece(wide.begin() + static_cast<std::ptrdiff_t>(start),
                                    wide.begin() + static_cast<std::ptrdiff_t>(lo));
        piece.push_back(0);
        AddLine({}, std::move(piece), true, colour);
        start = lo;
    }
}

// Collects words greedily and emits a line when the next word no longer fits. With characters 10
// wide and a limit of 100, "aaaa bbbb cc" reaches 90 after "bbbb"; "cc" would make 120, so "aaaa
// bbbb" is emitted and "cc" starts the next line.
void GuiMemo::WrapParagraph(const char* paragraph, uint32_t colour) {
    const float limit = screenSize.x;
    std::string line;
    float lineWidth = 0;
    size_t blanks = 0;
    bool emitted = false;
    auto emit = [&](const std::string& text) {
        // With wrap false this goes to EmitUnwrapped and cannot come back here; with store false
        // the cut line is not kept as a paragraph of its own.
        AddParagraph(text.c_str(), colour, false, false);
        emitted = true;
    };
    const char* p = paragraph;
    while (*p) {
        if (*p == ' ') {
            ++blanks;
            ++p;
            continue;
        }
        if (*p == '\t') {
            // A tab counts as tabWidth blanks wherever it stands; it does not move to a tab stop.
            blanks += static_cast<size_t>(tabWidth);
            ++p;
            continue;
        }
        const char* end = p;
        while (*end && *end != ' ' && *end != '\t') ++end;
        const size_t length = static_cast<size_t>(end - p);
        const std::string gap(blanks, ' ');
        const float candidate = lineWidth + Measure(gap.c_str(), gap.size()) + Measure(p, length);
        // The comparison is strict, so a line exactly as wide as the memo is already broken.
        if (candidate < limit) {
            line += gap;
            line.append(p, length);
            lineWidth = candidate;
        } else if (!line.empty()) {
            emit(line);
            // The blanks before the word are dropped at a break, so a continued line starts with
            // its word. Blanks at the start of a paragraph are kept as indent.
            line.assign(p, length);
            lineWidth = Measure(p, length);
        } else {
            // A word wider than the memo gets a line of its own.
            emit(gap + std::string(p, length));
            line.clear();
            lineWidth = 0;
        }
        blanks = 0;
        p = end;
    }
    // Blanks after the last word stay on the last line; an empty paragraph gives one empty line.
    line.append(blanks, ' ');
    if (!line.empty() || !emitted) emit(line);
}

// The common entry for whole paragraphs and for lines already cut. Only calls with store true are
// remembered for Refresh.
void GuiMemo::AddParagraph(const char* paragraph, uint32_t colour, bool wrap, bool store) {
    if (!paragraph) paragraph = "";
    if (store) paragraphs.push_back({paragraph, colour});
    if (wrap)
        WrapParagraph(paragraph, colour);
    else
        EmitUnwrapped(paragraph, std::strlen(paragraph), colour);
    dirty = true;
}

// Needed after a change of width or font. Storing is off, since the paragraphs are already in the
// list and would double. As the lines are cleared first, a paragraph with colour 0 at the top
// takes the present fontColor.
void GuiMemo::Refresh() {
    lines.clear();
    for (const Paragraph& paragraph : std::vector<Paragraph>(paragraphs))
        AddParagraph(paragraph.text.c_str(), paragraph.colour, true, false);
    dirty = true;
}

// The width is in font units, before fontSize; Layout does the scaling.
float GuiMemo::LineWidth(const Line& line) const {
    const Font* f = TextFont();
    if (!f) return 0;
    if (line.isWide) return line.wide.empty() ? 0 : f->TextWidthUnicode(fontOffset, line.wide.data());
    return f->TextWidth(fontOffset, "%s", line.narrow.c_str());
}

void GuiMemo::UpdateBar() {
    if (verticalBar) verticalBar->SetRange(0, static_cast<float>(largestFirst), static_cast<float>(firstLine));
}

// Works out which lines are visible, where each one stands on the screen, and whether the scroll
// bar is needed. It relies on rect, screenSize and scale being up to date, and it does not change
// line breaks.
void GuiMemo::Layout() {
    if (lines.empty()) {
        firstLine = largestFirst = visibleLines = 0;
        if (verticalBar) verticalBar->SetVisible(false);
        dirty = false;
        return;
    }
    // The memo holds on to the GUI text font from its first layout with text, so a later change of
    // cFont does not reach it.
    if (!font) font = cFont;
    const Font* f = TextFont();
    const float lineH = f ? f->Height() * fontSize : 0.0f;
    const float gap = lineSpace * scale.y;
    const int count = static_cast<int>(lines.size());
    // A page of n lines has only n - 1 gaps, hence the extra gap on top: height 100, lines of 18
    // and a gap of 2 give 102 / 20, so 5 lines. Without a usable line height the division is
    // avoided and the whole text counts as one page.
    linesPerPage = gap + lineH > 0 ? static_cast<int>(std::floor((gap + screenSize.y) / (gap + lineH))) : count;
    linesPerPage = std::max(linesPerPage, 0);
    // The text may have become shorter since the last scroll, so the first line is brought back
    // inside it.
    firstLine = std::clamp(firstLine, 0, count - 1);
    visibleLines = std::min(linesPerPage, count - firstLine);
    largestFirst = std::max(count - visibleLines, 0);
    const float block =
        static_cast<float>(visibleLines) * lineH + static_cast<float>(std::max(visibleLines - 1, 0)) * gap;
    double top = rect.top;
    // Half of the free height goes above the block: with top 200, height 100 and block 58 the
    // first line starts at 221.
    if (alignV == kVAlignCentre)
        top = GuiTrunc(rect.top + (screenSize.y - block) / 2);
    else if (alignV == kVAlignBottom)
        top = GuiTrunc(rect.top + screenSize.y - block);
    // Rectangles count y downward and text draws with y upward, so a line whose bottom is 120 on a
    // 768 high screen gets y 648.
    const double H = GuiScreenHeight();
    const GuiAlignedImage* image = pImgIn.get();
    const double left = rect.left, right = static_cast<double>(rect.left) + screenSize.x;
    for (int i = firstLine; i < firstLine + visibleLines; ++i) {
        Line& line = lines[static_cast<size_t>(i)];
        const double bottom = GuiTrunc(top + lineH);
        const double w = LineWidth(line) * fontSize;
        double x = left;
        if (alignH == kAlignRight) {
            // An inner image on the same side as the text takes its width and both margins from
            // the room, so the text does not run over it.
            x = right - w;
            if (image && image->align == GuiAlignedImage::kRight)
                x -= image->marginEdgePix + image->screenSize.x + image->marginPix;
        } else if (alignH == kAlignCentre) {
            x = (left + right - w) / 2;
        } else if (image && image->align == GuiAlignedImage::kLeft) {
            x += image->marginEdgePix + image->screenSize.x + image->marginPix;
        }
        line.x = static_cast<float>(x);
        line.y = static_cast<float>(H - bottom);
        // Each line is rounded to whole pixels before the next one is placed.
        top = GuiTrunc(gap + bottom);
    }
    if (verticalBar) verticalBar->SetVisible(linesPerPage < count);
    dirty = false;
}

// The base has to run first, as Layout reads the rectangle it sets. Existing lines keep their
// breaks at the new width until Refresh.
void GuiMemo::Resize(int32_t screenWidth, int32_t screenHeight, int32_t designWidth, int32_t designHeight) {
    GuiScrollArea::Resize(screenWidth, screenHeight, designWidth, designHeight);
    Layout();
    const Font* f = TextFont();
    filter = f && f->NeedsFiltering(fontSize, fontSize);
}

// Line positions are absolute screen coordinates, so they have to be computed again after a move.
void GuiMemo::MoveTo(float x, float y) {
    GuiScrollArea::MoveTo(x, y);
    Layout();
}

bool GuiMemo::AttachScrollBar(GuiScrollBar* bar) {
    const bool attached = GuiScrollArea::AttachScrollBar(bar);
    // The next Layout then decides whether the new bar is shown.
    dirty = true;
    return attached;
}

int GuiMemo::ScrollUp(int n) {
    if (dirty) Layout();
    n = std::min(n, firstLine);
    if (n <= 0) return 0;
    firstLine -= n;
    dirty = true;
    UpdateBar();
    return n;
}

int GuiMemo::ScrollDown(int n) {
    if (dirty) Layout();
    n = std::min(n, largestFirst - firstLine);
    if (n <= 0) return 0;
    firstLine += n;
    dirty = true;
    UpdateBar();
    return n;
}

float GuiMemo::SetScrollFraction(float f) {
    if (dirty) Layout();
    // The product is cut to a whole line: with a largest first line of 6, 0.5 gives 3 and 0.99
    // gives 5, so the end is reached only at 1.
    const int first = std::clamp(static_cast<int>(static_cast<float>(largestFirst) * f), 0, largestFirst);
    if (first != firstLine) {
        firstLine = first;
        dirty = true;
        UpdateBar();
    }
    return f;
}

void GuiMemo::OnWheelUp() {
    // linesPerPage comes from Layout, so it must be current before the step is chosen: three
    // lines, or a page if that is shorter.
    if (dirty) Layout();
    ScrollUp(std::min(linesPerPage, 3));
}

void GuiMemo::OnWheelDown() {
    if (dirty) Layout();
    ScrollDown(std::min(linesPerPage, 3));
}

void GuiMemo::Render() {
    if (dirty) Layout();
    // The base draws first, so the text lies over its images.
    GuiScrollArea::Render();
    Font* f = TextFont();
    if (!f || !renderDevice) return;
    SetGuiTextureFilter(filter);
    for (int i = firstLine; i < firstLine + visibleLines && i < static_cast<int>(lines.size()); ++i) {
        const Line& line = lines[static_cast<size_t>(i)];
        const Vector3 at{line.x, line.y, 0};
        // With y upward, minus 2 puts the shadow below the text. It is drawn before the line so
        // that the line covers it.
        const Vector3 shadow{line.x + 2, line.y - 2, 0};
        if (line.isWide) {
            // A wide line holds at least its closing 0, so a size of 1 means no characters.
            if (line.wide.size() <= 1) continue;
            if (fontShadow) DrawTextW(f, shadow, fontSize, fontSize, fontOffset, 0x99000000, line.wide.data());
            DrawTextW(f, at, fontSize, fontSize, fontOffset, line.colour, line.wide.data());
        } else {
            if (line.narrow.empty()) continue;
            if (fontShadow) DrawTextf(f, shadow, fontSize, fontSize, fontOffset, 0x99000000, "%s", line.narrow.c_str());
            DrawTextf(f, at, fontSize, fontSize, fontOffset, line.colour, "%s", line.narrow.c_str());
        }
    }
}

std::string GuiMemo::LineText(const Line& line) {
    if (!line.isWide) return line.narrow;
    std::string out;
    for (uint16_t c : line.wide) {
        // The closing 0 belongs to the storage and is left out of the result.
        if (c == 0) break;
        AppendUtf8(out, c);
    }
    return out;
}
