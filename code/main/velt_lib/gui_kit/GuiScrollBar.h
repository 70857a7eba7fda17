#pragma once
// The kinds "SCROLL_BAR" (with its "SCROLL_BAR_ELEMENT"s), "TAB_BUTTON" and "TAB_CONTROL". A scroll bar
// shows the position of its owner scroll area (a list or a memo) in a track and scrolls it: a held arrow
// steps at once, then repeats after scrollStart every scrollInterval seconds of the engine's clock; the
// indicator drags it. A tab control makes one of its tabs the active one; only the active tab's children
// (its page) are updated and drawn.

#include <cstdint>
#include <memory>
#include <vector>

#include "gui_kit/GuiButton.h"

class GuiScrollArea;
class GuiScrollBar;
class GuiTabControl;

class GuiScrollBarElement : public GuiButton {
public:
    GuiScrollBarElement() { kindFlags |= kGuiKindScrollBarElement; }
    void FireDown() override;
    void FireUp() override;

    GuiScrollBar* bar = nullptr;
};

class GuiScrollBar : public GuiButton {
public:
    static constexpr int32_t kNoType = 0, kVertical = 1, kHorizontal = 2;

    GuiScrollBar() { kindFlags |= kGuiKindScrollBar; }
    ~GuiScrollBar() override;

    bool ParseKeyword(ParconCursor& key) override;
    void AfterLoad() override;
    void Update(const GuiInputFrame& input, bool mouseActive, bool inputActive) override;
    void Render() override;
    void Resize(int32_t screenWidth, int32_t screenHeight, int32_t designWidth, int32_t designHeight) override;
    void FireChangeOver() override;
    void OnWindowChanged() override;
    void FireDown() override;

    // The value for position value of min..max (a value above max is max; an empty range gives valMin).
    void SetRange(float min, float max, float value);
    void ElementPressed(GuiScrollBarElement* element);
    void ElementReleased(GuiScrollBarElement* element);
    void PlaceIndicator();
    // Whether the mouse is inside the track rectangle.
    bool MouseInTrack(const GuiInputFrame& input) const;

    // kVertical or kHorizontal; kNoType when its data named neither.
    int32_t Type() const { return type; }
    // The list or memo it scrolls; null when none.
    GuiScrollArea* Owner() const { return owner; }
    void SetOwner(GuiScrollArea* area) { owner = area; }
    GuiScrollBarElement* Indicator() const { return indicator.get(); }
    float Value() const { return val; }
    // The value and its span, as the keys "val", "valMin" and "valMax" set them.
    void SetValues(float value, float min, float max) {
        val = value;
        valMin = min;
        valMax = max;
    }

private:
    int32_t type = kNoType;
    std::unique_ptr<GuiScrollBarElement> buttonUp, buttonDown, indicator;
    GuiScrollBarElement* pressedElement = nullptr;
    float holdTime = 0;
    float scrollStart = 0.25f, scrollInterval = 0.1f;
    float val = 0, valMin = 0, valMax = 1.0f;
    int32_t posA[2] = {}, sizeA[2] = {};
    int32_t trackX = 0, trackY = 0, trackW = 0, trackH = 0;  // y: the bottom edge, pixels downward
    bool overTrack = false, wasOverTrack = false;
    GuiScrollArea* owner = nullptr;  // not owned

    std::unique_ptr<GuiScrollBarElement> MakeElement(ParconCursor& key);
    // The held element's step; the indicator follows the mouse.
    void HoldStep(float dt, const GuiInputFrame& input);
    void UpdateElementPictures();
    bool firstStep = false;
};

class GuiTabButton : public GuiButton {
public:
    GuiTabButton() { kindFlags |= kGuiKindTabButton; }
    ~GuiTabButton() override;

    bool ParseKeyword(ParconCursor& key) override;
    void AfterLoad() override;
    void DrawText(float dx, float dy) override;
    void FireDown() override;
    // Only the active tab's children are updated and drawn; the tab shows "active" or "inactive".
    void SetActive(bool flag);

    GuiTabControl* control = nullptr;  // not owned
    bool tabActive = false;
    uint32_t fontColorSelect = 0, fontColorInactive = 0;
};

class GuiTabControl : public GuiObject {
public:
    GuiTabControl() { kindFlags |= kGuiKindTabControl; }
    ~GuiTabControl() override;

    bool ParseKeyword(ParconCursor& key) override;
    void AfterLoad() override;
    void SetActiveTab(int index);
    // The tab's index becomes the active one; refused while an item is dragged unless canChangeIfMoving.
    void SelectTab(GuiTabButton* tab);
    void ForgetTab(const GuiTabButton* tab);

    std::vector<GuiTabButton*> tabs;  // not owned: objects of the window
    int32_t activeTab = 0;
    bool canChangeIfMoving = true;
};
