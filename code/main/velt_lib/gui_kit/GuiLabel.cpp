/*
 * Places and draws one text. Layout works the position out from the rectangle, the font and the
 * inner picture and keeps it in textPos, so that DrawText only has to shift and print it. SetText,
 * MoveTo, Resize and Relayout end in a new Layout, the last three after the base class has had its
 * turn with the rectangle. Code that writes the font or alignment fields directly has to call
 * Layout itself.
 */
#include "gui_kit/GuiLabel.h"

#include <cstring>

#include "base/CaseFold.h"
#include "foundation/Local.h"
#include "foundation/Parcon.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Font.h"
#include "gui_kit/GuiContainer.h"

void GuiLabel::Release() {
    text.clear();
    GuiObject::Release();
}

void GuiLabel::Load(ParconCursor list) {
    // The window's text defaults first; the label's own keys win.
    if (pWindow) {
        fontColor = pWindow->FontColor();
        fontSize = pWindow->FontSize();
        fontOffset = pWindow->FontOffset();
    }
    GuiObject::Load(list);
}

bool GuiLabel::ParseKeyword(ParconCursor& key) {
    const char* k = key.ListName();
    if (!k) return false;
    if (std::strcmp(k, "text") == 0) {
        // A missing key shows the not-found text; the answer is copied before any other lookup.
        SetText(localTable.Get(key.NextString(true, ""), false));
    } else if (ReadGuiFontKey(key, &fontColor, &fontSize, &fontOffset)) {
        // read
    } else if (std::strcmp(k, "fontShadow") == 0) {
        fontShadow = key.NextInt(true, 0) != 0;
    } else if (std::strcmp(k, "align") == 0) {
        const char* word = key.NextString(true, "");
        // Case doesn't matter, and a word other than these two aligns left.
        align = EqualNoCase(word, "right") ? kAlignRight : EqualNoCase(word, "center") ? kAlignCentre : kAlignLeft;
    } else {
        return GuiObject::ParseKeyword(key);
    }
    return true;
}

void GuiLabel::CopyFrom(const GuiObject& source) {
    GuiObject::CopyFrom(source);
    // A source of another kind has only the base fields to give, and the cast below holds for
    // labels alone.
    if (&source == this || !source.IsKind(kGuiKindLabel)) return;
    const auto& label = static_cast<const GuiLabel&>(source);
    filter = label.filter;
    text = label.text;
    fontColor = label.fontColor;
    fontSize = label.fontSize;
    fontOffset = label.fontOffset;
    textPos = label.textPos;
    align = label.align;
}

void GuiLabel::SetText(const char* newText) {
    text = newText ? newText : "";
    // Null leaves textPos as it was, which doesn't show: DrawText skips an empty text.
    if (newText) Layout();
}

void GuiLabel::Layout() {
    const double H = GuiScreenHeight();
    const double w = (!text.empty() && cFont) ? cFont->TextWidth(fontOffset, "%s", text.c_str()) * fontSize : 0.0;
    const GuiAlignedImage* image = pImgIn.get();
    double x = 0;
    if (align == kAlignRight) {
        x = rect.right - w;
        if (image && image->align == GuiAlignedImage::kRight)
            x -= image->marginEdgePix + image->screenSize.x + image->marginPix;
    } else if (align == kAlignCentre) {
        // With left 100, right 300 and a text 50 wide, x is (100 + 300 - 50) / 2 = 175.
        x = (static_cast<double>(rect.left) + rect.right - w) / 2;
    } else {
        x = rect.left;
        if (image && image->align == GuiAlignedImage::kLeft)
            x += image->marginEdgePix + image->screenSize.x + image->marginPix;
    }
    // Whole pixels in 64 bits: the halves round toward zero as integer division does.
    const int64_t h = cFont ? GuiTrunc(cFont->Height() * fontSize) : 0;
    const int64_t span = static_cast<int64_t>(rect.bottom) - rect.top;
    double y = 0;
    // Text and picture are centred as one block. In a rectangle from 300 to 400 on a screen 600
    // high, a text of 20 and a picture of 30 with its margins leave half = 25: y is 225 under a
    // top picture and 255 over a bottom one.
    if (image && (image->align == GuiAlignedImage::kTop || image->align == GuiAlignedImage::kBottom)) {
        const int64_t d = GuiTrunc(image->screenSize.y + image->marginPix + image->marginEdgePix);
        const int64_t half = (span - h - d) / 2;
        y = image->align == GuiAlignedImage::kTop ? H - static_cast<double>(rect.bottom - half)
                                                  : H - static_cast<double>(rect.bottom - half - d);
    } else {
        // The rectangle counts y downward and textPos upward, hence the subtraction from H. With
        // the same numbers and no such picture, y is 600 - (400 - 40) = 240.
        y = H - static_cast<double>(rect.bottom - (span - h) / 2);
    }
    textPos = {static_cast<float>(x), static_cast<float>(y), 0};
}

void GuiLabel::Relayout() {
    Reposition();
    Layout();
}

void GuiLabel::Resize(int32_t screenWidth, int32_t screenHeight, int32_t designWidth, int32_t designHeight) {
    GuiObject::Resize(screenWidth, screenHeight, designWidth, designHeight);
    Layout();
    filter = cFont && cFont->NeedsFiltering(fontSize, fontSize);
}

void GuiLabel::MoveTo(float x, float y) {
    GuiObject::MoveTo(x, y);
    Layout();
}

void GuiLabel::DrawText(float dx, float dy) {
    if (text.empty() || !cFont || !renderDevice) return;
    SetGuiTextureFilter(filter);
    // The offsets count y downward, so dy is subtracted here.
    const Vector3 p{textPos.x + dx, textPos.y - dy, textPos.z};
    if (fontShadow) {
        // Right and down by two units at the object's scale; drawn first, so that the text covers
        // it.
        const Vector3 shadow{p.x + 2 * scale.x, p.y - 2 * scale.y, p.z};
        DrawTextf(cFont, shadow, fontSize, fontSize, fontOffset, 0x99000000, "%s", text.c_str());
    }
    DrawTextf(cFont, p, fontSize, fontSize, fontOffset, fontColor, "%s", text.c_str());
}

void GuiLabel::Draw(float dx, float dy, float alpha) {
    GuiObject::Draw(dx, dy, alpha);
    DrawText(dx, dy);
}

void GuiLabel::Render() {
    GuiObject::Render();
    // Once more, over the children.
    DrawText(0, 0);
}
