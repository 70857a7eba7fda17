#pragma once
// The kind "LABEL": one line of text in the engine's text font, aligned in the object's rectangle, beside
// its inner picture when it has one. The text is drawn as it stands, never read as a format.

#include <cstdint>
#include <string>

#include "base/Math3D.h"
#include "gui_kit/GuiObject.h"

class GuiLabel : public GuiObject {
public:
    static constexpr int32_t kAlignCentre = 1, kAlignLeft = 2, kAlignRight = 4;

    GuiLabel() { kindFlags |= kGuiKindLabel; }

    void Release() override;
    void Load(ParconCursor list) override;
    bool ParseKeyword(ParconCursor& key) override;
    void CopyFrom(const GuiObject& source) override;
    void Render() override;
    void Draw(float dx, float dy, float alpha) override;
    void Resize(int32_t screenWidth, int32_t screenHeight, int32_t designWidth, int32_t designHeight) override;
    void MoveTo(float x, float y) override;
    virtual void DrawText(float dx, float dy);

    // A copy of the text (null: none), laid out again.
    void SetText(const char* newText);
    void SetText(const std::string& newText) { SetText(newText.c_str()); }
    // Where the text goes in the device's 2D coordinates (y upward).
    void Layout();
    void Relayout();

    bool filter = false;
    std::string text;  // empty: none
    uint32_t fontColor = 0xFFFFFFFF;
    float fontSize = 1.0f;
    float fontOffset = 0;
    Vector3 textPos{0, 0, 0};
    int32_t align = kAlignLeft;
    bool fontShadow = true;
};
