/*
 * Runs scroll bars that the mouse holds or drags, and groups of tabs of which one shows its page.
 * A press on an arrow or in the track sets one pressed element; Update then adds the frame's time
 * to its hold and asks the owner area to scroll. Values travel the other way through SetRange,
 * which places the indicator in the pixel track that Resize works out. A tab hands its press to
 * its control, which switches its tabs on or off by index. Bars, areas, tabs and controls point at
 * each other without owning, so destructors unlink them.
 */
#include "gui_kit/GuiScrollBar.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/CaseFold.h"
#include "foundation/FrameClock.h"
#include "foundation/Parcon.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Font.h"
#include "gui_kit/GuiContainer.h"
#include "gui_kit/GuiFactory.h"
#include "gui_kit/GuiInputFrame.h"
#include "gui_kit/GuiList.h"

namespace {

// Whole repeats after the start delay; none before it.
int Repeats(float t, float start, float interval) {
    // Also keeps the division below from a zero interval: a held arrow then makes its first step
    // and no more.
    if (interval <= 0) return 0;
    // With start 0.25 and interval 0.1 the first repeat is complete at 0.35 s, not at 0.25; at 0.5
    // s the ratio is 2.5, so two.
    const float r = (t - start) / interval;
    return r < 0 ? 0 : GuiTrunc(r);
}

}  // namespace

// ---------------------------------------------------------------- elements

void GuiScrollBarElement::FireDown() {
    GuiButton::FireDown();
    if (bar) bar->ElementPressed(this);
}

void GuiScrollBarElement::FireUp() {
    GuiButton::FireUp();
    if (bar) bar->ElementReleased(this);
}

// ---------------------------------------------------------------- the bar

GuiScrollBar::~GuiScrollBar() {
    if (owner) owner->ForgetScrollBar(this);
}

// The factory's object is kept only when it really is a scroll bar element; otherwise made deletes
// it and the caller's slot becomes empty. Ownership passes to the bar, and the back pointer set
// here is what routes the element's presses to it.
std::unique_ptr<GuiScrollBarElement> GuiScrollBar::MakeElement(ParconCursor& key) {
    std::unique_ptr<GuiObject> made(GuiFactory(key, pWindow, "SCROLL_BAR_ELEMENT"));
    auto* element = dynamic_cast<GuiScrollBarElement*>(made.get());
    if (!element) return nullptr;
    made.release();
    element->bar = this;
    return std::unique_ptr<GuiScrollBarElement>(element);
}

bool GuiScrollBar::ParseKeyword(ParconCursor& key) {
    static constexpr ParconKey<GuiScrollBar> kKeys[] = {
        {"type",
         [](GuiScrollBar& bar, ParconCursor& values) {
             const char* word = values.NextString(true, "");
             if (EqualNoCase(word, "VERTICAL")) bar.type = kVertical;
             if (EqualNoCase(word, "HORIZONTAL")) bar.type = kHorizontal;
         }},
        {"owner",
         [](GuiScrollBar& bar, ParconCursor& values) {
             const char* ownerName = values.NextString(true, "");
             // The old area lets go before the new one is looked up. With no container, or no
             // scroll area of that name in it yet, the bar stays without an owner and HoldStep
             // does nothing.
             if (bar.owner) bar.owner->ForgetScrollBar(&bar);
             bar.owner = nullptr;
             if (bar.Container())
                 if (auto* area =
                         dynamic_cast<GuiScrollArea*>(bar.Container()->FindObject(ownerName, kGuiKindScrollArea)))
                     area->AttachScrollBar(&bar);
         }},
        {"posA",
         [](GuiScrollBar& bar, ParconCursor& values) {
             bar.posA[0] = values.NextInt(true, 0);
             bar.posA[1] = values.NextInt(true, 0);
         }},
        {"sizeA",
         [](GuiScrollBar& bar, ParconCursor& values) {
             bar.sizeA[0] = values.NextInt(true, 0);
             bar.sizeA[1] = values.NextInt(true, 0);
         }},
        {"button_up", [](GuiScrollBar& bar, ParconCursor& values) { bar.buttonUp = bar.MakeElement(values); }},
        {"button_down", [](GuiScrollBar& bar, ParconCursor& values) { bar.buttonDown = bar.MakeElement(values); }},
        {"indicator",
         [](GuiScrollBar& bar, ParconCursor& values) {
             // The assignment below deletes the old indicator, so the raw pointer to it must be
             // cleared first.
             if (bar.pressedElement == bar.indicator.get()) bar.pressedElement = nullptr;
             bar.indicator = bar.MakeElement(values);
         }},
        {"val", [](GuiScrollBar& bar, ParconCursor& values) { bar.val = values.NextFloat(true, 0); }},
        {"valMin", [](GuiScrollBar& bar, ParconCursor& values) { bar.valMin = values.NextFloat(true, 0); }},
        {"valMax", [](GuiScrollBar& bar, ParconCursor& values) { bar.valMax = values.NextFloat(true, 0); }},
        {"scrollStart", [](GuiScrollBar& bar, ParconCursor& values) { bar.scrollStart = values.NextFloat(true, 0); }},
        {"scrollInterval",
         [](GuiScrollBar& bar, ParconCursor& values) { bar.scrollInterval = values.NextFloat(true, 0); }},
    };
    static_assert(ParconKeysUnique(kKeys));
    const char* k = key.ListName();
    if (!k) return false;
    if (ReadParconKey(kKeys, *this, k, key)) return true;
    return GuiButton::ParseKeyword(key);
}

void GuiScrollBar::AfterLoad() {
    GuiButton::AfterLoad();
    // Done after loading because the keys may come in any order. std::clamp needs its lower bound
    // not above its upper one: valMin 5 with valMax 2 gives 5 for both, and val 5.
    valMax = std::max(valMax, valMin);
    val = std::clamp(val, valMin, valMax);
}

// Maps a position in the caller's range onto valMin..valMax. Position 25 of 0..100 with values
// 10..20 is the fraction 1 - 75/100 = 0.25, so val becomes 12.5. A value below min is not raised,
// so it lands below valMin.
void GuiScrollBar::SetRange(float min, float max, float value) {
    // An empty range (a list of one entry) has no position but its first.
    if (!(max > min))
        val = valMin;
    else
        val = valMin + (1 - (max - std::min(value, max)) / (max - min)) * (valMax - valMin);
    PlaceIndicator();
}

void GuiScrollBar::PlaceIndicator() {
    // An empty value span would divide by zero below; the indicator keeps its place.
    if (!indicator || valMin == valMax) return;
    const float f = (val - valMin) / (valMax - valMin);
    if (type == kHorizontal) {
        // The indicator's own width is taken off the travel, so at fraction 1 its right edge meets
        // the track's end.
        indicator->MoveTo(static_cast<float>(trackX) + f * (static_cast<float>(trackW) - indicator->ScreenSize().x),
                          indicator->ScreenPos().y);
    } else {
        // MoveTo takes the lower-left corner and trackY is the bottom edge, hence 1 - f. With
        // trackY 300, trackH 200 and an indicator 20 high, fraction 0 puts its lower edge at 120
        // (its top at the track's top, 100) and fraction 1 at 300.
        indicator->MoveTo(
            indicator->ScreenPos().x,
            static_cast<float>(trackY) - (static_cast<float>(trackH) - indicator->ScreenSize().y) * (1 - f));
    }
}

void GuiScrollBar::Resize(int32_t screenWidth, int32_t screenHeight, int32_t designWidth, int32_t designHeight) {
    GuiButton::Resize(screenWidth, screenHeight, designWidth, designHeight);
    if (pWindow) {
        trackX = GuiTrunc(static_cast<float>(posA[0]) * scale.x + pWindow->PixelPos().x);
        // The window's top edge is measured up from the screen's bottom, so the result is flipped
        // to count downward. Screen height 600, window y 100 and height 400, posA 300 at scale 1:
        // 600 - (500 - 300) = 400.
        trackY = GuiTrunc(static_cast<float>(screenHeight) -
                          (pWindow->PixelPos().y + pWindow->PixelSize().y - static_cast<float>(posA[1]) * scale.y));
    }
    trackW = GuiTrunc(scale.x * static_cast<float>(sizeA[0]));
    trackH = GuiTrunc(scale.y * static_cast<float>(sizeA[1]));
    for (GuiScrollBarElement* element : {buttonUp.get(), buttonDown.get(), indicator.get()})
        if (element) element->Resize(screenWidth, screenHeight, designWidth, designHeight);
    // Comes last, since it needs both the new track and the indicator's new screen size.
    PlaceIndicator();
}

bool GuiScrollBar::MouseInTrack(const GuiInputFrame& input) const {
    // Each axis leaves out one end so that the pixel count equals the size: trackX 10 and trackW 5
    // cover 10 to 14, trackY 300 and trackH 200 cover 101 to 300.
    return trackX <= input.X() && input.X() < trackX + trackW && trackY - trackH < input.Y() && input.Y() <= trackY;
}

void GuiScrollBar::HoldStep(float dt, const GuiInputFrame& input) {
    if (!pressedElement || !owner) return;
    const float previous = holdTime;
    holdTime += dt;
    const bool first = firstStep;
    firstStep = false;
    if (pressedElement == indicator.get()) {
        // No room to drag in: no step.
        const float room = static_cast<float>(trackH) - 1 - indicator->ScreenSize().y;
        if (room <= 0) return;
        const float top = static_cast<float>(trackY - trackH);
        // Puts the indicator's middle under the mouse. With the track's top at 100, trackH 200 and
        // height 20, room is 179: mouse y 110 gives 0 and 289 gives 1. Beyond these the fraction
        // leaves 0..1 and is passed on unclamped.
        owner->SetScrollFraction((static_cast<float>(input.Y()) - top - indicator->ScreenSize().y / 2) / room);
        return;
    }
    // Counts the repeats completed since the last step, so a slow frame catches up: with 0.25 and
    // 0.1, a hold going from 0.3 to 0.56 s makes 3 - 0 = 3 steps.
    const int n =
        first ? 1 : Repeats(holdTime, scrollStart, scrollInterval) - Repeats(previous, scrollStart, scrollInterval);
    if (n <= 0) return;
    if (pressedElement == buttonDown.get())
        owner->ScrollDown(n);
    else if (pressedElement == buttonUp.get())
        owner->ScrollUp(n);
}

void GuiScrollBar::ElementPressed(GuiScrollBarElement* element) {
    // The only place that sets a pressed element, so a bar of another type neither steps nor
    // drags.
    if (type != kVertical) return;
    pressedElement = element;
    holdTime = 0;
    // The first step at once. Stepping back by this frame's time lets the bar's own step later in this
    // frame bring the hold time to 0, so the repeats count from the press, not from one frame before it.
    firstStep = true;
    HoldStep(-static_cast<float>(frameClock.actFrameTime), GuiInputFrame::Pass());
    FireChangeOver();
}

void GuiScrollBar::ElementReleased(GuiScrollBarElement* element) {
    // Letting go of some other element must not end the current hold.
    if (element == pressedElement) {
        pressedElement = nullptr;
        holdTime = 0;
    }
    FireChangeOver();
}

void GuiScrollBar::UpdateElementPictures() {
    // While something is held, the mouse position does not matter: the held element looks pushed
    // and the others off.
    if (pressedElement) {
        for (GuiScrollBarElement* element : {buttonUp.get(), buttonDown.get(), indicator.get()})
            if (element) element->SetImageAlpha(element == pressedElement ? "pushed" : "off", 255, 0, false);
        return;
    }
    for (GuiScrollBarElement* element : {buttonUp.get(), buttonDown.get()})
        if (element)
            element->SetImageAlpha(element->IsMouseOver(GuiInputFrame::Pass()) ? "selected" : "off", 255, 0, false);
    // Unlike the arrows, the indicator lights up for the mouse anywhere in the track.
    if (indicator) indicator->SetImageAlpha(overTrack ? "selected" : "off", 255, 0, false);
}

void GuiScrollBar::FireChangeOver() {
    UpdateElementPictures();
    FireOver();
}

void GuiScrollBar::Update(const GuiInputFrame& input, bool mouseActive, bool inputActive) {
    // The base goes first because overTrack reads isOver. The elements follow, so a press among
    // them is known before HoldStep adds the frame's time.
    GuiButton::Update(input, mouseActive, inputActive);
    wasOverTrack = overTrack;
    overTrack = isOver && MouseInTrack(input);
    for (GuiScrollBarElement* element : {buttonUp.get(), buttonDown.get(), indicator.get()})
        if (element) element->Update(input, mouseActive, inputActive);
    HoldStep(static_cast<float>(frameClock.actFrameTime), input);
    UpdateElementPictures();
}

void GuiScrollBar::Render() {
    GuiButton::Render();
    for (GuiScrollBarElement* element : {buttonUp.get(), buttonDown.get(), indicator.get()})
        if (element) element->Render();
}

void GuiScrollBar::OnWindowChanged() {
    for (GuiScrollBarElement* element : {buttonUp.get(), buttonDown.get(), indicator.get()})
        if (element) element->SetOwnerWindow(pWindow);
}

void GuiScrollBar::FireDown() {
    GuiButton::FireDown();
    // A press anywhere in the track counts as a press on the indicator, whose first step brings it
    // to the mouse at once.
    if (indicator && MouseInTrack(GuiInputFrame::Pass())) {
        ElementPressed(indicator.get());
        indicator->SetLeftHeld(true);
    }
}

// ---------------------------------------------------------------- tabs

GuiTabButton::~GuiTabButton() {
    if (control) control->ForgetTab(this);
}

bool GuiTabButton::ParseKeyword(ParconCursor& key) {
    const char* k = key.ListName();
    if (!k) return false;
    uint32_t* colour = std::strcmp(k, "fontColorSelect") == 0     ? &fontColorSelect
                       : std::strcmp(k, "fontColorInactive") == 0 ? &fontColorInactive
                                                                  : nullptr;
    if (!colour) return GuiButton::ParseKeyword(key);
    float c[4];
    for (float& channel : c) channel = key.NextFloat(true, 0);
    *colour = PackColor(c[0], c[1], c[2], c[3]);
    return true;
}

void GuiTabButton::AfterLoad() {
    GuiButton::AfterLoad();
    // Zero stands for "not given". The fallback waits until loading ends, when fontColor has its
    // final value.
    if (fontColorSelect == 0) fontColorSelect = fontColor;
    if (fontColorInactive == 0) fontColorInactive = fontColor;
}

void GuiTabButton::SetActive(bool flag) {
    tabActive = flag;
    SetChildrenShown(flag);
    SetImageAlpha(flag ? "active" : "inactive", 255, 0, true);
}

void GuiTabButton::FireDown() {
    GuiButton::FireDown();
    if (control) control->SelectTab(this);
}

void GuiTabButton::DrawText(float dx, float dy) {
    if (text.empty() || !cFont || !renderDevice) return;
    SetGuiTextureFilter(filter);
    const bool dragging = guiServices && guiServices->GetDraggedPicture() != nullptr;
    // While an item is dragged, a control that refuses to change tabs gets no highlight either,
    // matching SelectTab.
    const bool highlighted = isOver && control && (control->canChangeIfMoving || !dragging);
    const Vector3 p{textPos.x + dx, textPos.y - dy, textPos.z};
    // Text y grows upward here, so the shadow falls two design units right and down, while the
    // highlighted text below is lifted one unit left and up.
    const Vector3 shadow{p.x + 2 * scale.x, p.y - 2 * scale.y, p.z};
    if (highlighted || tabActive) {
        if (fontShadow) DrawTextf(cFont, shadow, fontSize, fontSize, fontOffset, 0x99000000, "%s", text.c_str());
        if (highlighted) {
            const Vector3 lifted{p.x - scale.x, p.y + scale.y, p.z};
            DrawTextf(cFont, lifted, fontSize, fontSize, fontOffset, fontColorSelect, "%s", text.c_str());
        } else {
            DrawTextf(cFont, p, fontSize, fontSize, fontOffset, fontColor, "%s", text.c_str());
        }
        return;
    }
    DrawTextf(cFont, p, fontSize, fontSize, fontOffset, fontColorInactive, "%s", text.c_str());
}

GuiTabControl::~GuiTabControl() {
    // The tabs belong to the window and may outlive the control, so their back pointers are
    // cleared.
    for (GuiTabButton* tab : tabs)
        if (tab->control == this) tab->control = nullptr;
}

bool GuiTabControl::ParseKeyword(ParconCursor& key) {
    const char* k = key.ListName();
    if (!k) return false;
    if (std::strcmp(k, "tab") == 0) {
        if (!pWindow) return true;
        if (auto* tab = dynamic_cast<GuiTabButton*>(pWindow->CreateObject(key, "TAB_BUTTON"))) {
            // Leaving the former control first keeps a tab in one list, and in it once, even if
            // that control is this one.
            if (tab->control) tab->control->ForgetTab(tab);
            tab->control = this;
            tabs.push_back(tab);
        }
    } else if (std::strcmp(k, "activeTab") == 0) {
        activeTab = key.NextInt(true, 0);
    } else if (std::strcmp(k, "canChangeIfMoving") == 0) {
        canChangeIfMoving = key.NextInt(true, 0) != 0;
    } else {
        return GuiObject::ParseKeyword(key);
    }
    return true;
}

void GuiTabControl::AfterLoad() {
    GuiObject::AfterLoad();
    // Applied after loading, when the tabs exist whatever the order of the keys.
    SetActiveTab(activeTab);
}

void GuiTabControl::SetActiveTab(int index) {
    activeTab = index;
    // An index outside the list leaves no tab active: 5 with three tabs turns them all off.
    for (size_t i = 0; i < tabs.size(); ++i) tabs[i]->SetActive(static_cast<int>(i) == activeTab);
}

void GuiTabControl::SelectTab(GuiTabButton* tab) {
    if (!canChangeIfMoving && guiServices && guiServices->GetDraggedPicture() != nullptr) return;
    const auto at = std::find(tabs.begin(), tabs.end(), tab);
    if (at != tabs.end()) SetActiveTab(static_cast<int>(at - tabs.begin()));
}

// Leaves tab->control as it is; a tab not in the list changes nothing.
void GuiTabControl::ForgetTab(const GuiTabButton* tab) { std::erase(tabs, tab); }
