#pragma once
// The hero's hi-tech places. A "HITECHPLACE" is an item place that knows the hero it belongs to: in the
// inventory panel it tells the hero when a gadget is put in or taken out (its quick slot follows); in the
// hi-tech panel it is a quick slot whose press or shortcut key selects the gadget for use. While the gadget
// runs it shows its "on" picture. A "HITECHPLACE_RUNNING" slot of the running-gadget panel (window class
// "HiTechRunning") shows the picture of a running gadget; a press on it stops the gadget. The GUI manager's
// hi-tech input and cursor mode are here too (gui/GuiManager.h declares them).

#include <cstdint>
#include <vector>

#include "foundation/KeyMap.h"
#include "gui/GuiWindow.h"
#include "gui_game/ItemPlaces.h"

class Hero;
class ParconCursor;

class GuiHiTechPlace : public GuiPlace {
public:
    static constexpr uint32_t kSelectedColour = 0x661155EE;
    static constexpr uint32_t kSelectedOverColour = 0x883377FF;
    static constexpr uint32_t kOverColour = 0x443377FF;

    GuiHiTechPlace() { kindFlags |= kGuiKindHiTechPlace; }
    bool HoldsHiTech() const override { return true; }
    // "shortcutKey", then the place's keys; an "on" or "off" picture (or key) is remembered.
    bool ParseKeyword(ParconCursor& key) override;
    uint32_t CellColor() const override { return CellColour(isOver); }
    // An inventory place is an item place under the mouse; a quick slot fires its over event and hints its
    // item.
    void FireOver() override;
    void OnLeftPress(bool isOverNow) override {
        if (isOverNow) LeftPress();
    }
    void OnRightPress(bool isOverNow) override;
    void OnItemPlaced(GuiDynamic* picture) override;
    void OnItemRemoved(GuiDynamic* picture) override;
    // On: only the "on" picture shows; off: with an "off" picture every picture hides.
    void OnGadgetRunning(bool running) override;

    // "shortcutKey": an optional "INACTIVE", then "LOCAL_KEY" and an action of the key map, or key names.
    void LoadShortcut(ParconCursor& values);
    // The item in the first cell; null when empty.
    ItemView* FirstItem() const;
    // The highlight of the cell: the owner's selected gadget, and the mouse over a quick slot.
    uint32_t CellColour(bool mouseOver) const;
    // A quick slot's left press selects its gadget.
    void LeftPress();
    // A right press deselects the selected gadget, else selects the place's (none: deselects); nothing while
    // a cursor mode is on.
    void RightPress(uint32_t cursorMode);

    Hero* owner = nullptr;  // set by the panel that holds the place
    uint8_t notifies = 1;   // 1 in the inventory panel, 0 for the hi-tech panel's quick slots
    KeyBinding shortcut;
    uint8_t hasOn = 0, hasOff = 0;  // the place has "on" / "off" pictures
    uint8_t onAlpha = 0, offAlpha = 255;
};

// A slot of the running-gadget panel: it shows the pictures of its source place; a press stops the gadget.
class GuiHiTechPlaceRunning : public GuiPlaceMirror {
public:
    GuiHiTechPlaceRunning() { kindFlags |= kGuiKindHiTechPlaceRunning; }
    void OnLeftPress(bool isOverNow) override { StopGadget(isOverNow); }
    void OnRightPress(bool isOverNow) override { StopGadget(isOverNow); }

private:
    void StopGadget(bool isOverNow);
};

// The running-gadget panel: a column of slots showing the hero's running gadgets in order; it takes the
// mouse only over its filled slots, and takes no dropped item.
class HiTechRunning : public GuiWindow {
public:
    HiTechRunning() { kindFlags |= kGuiWindowHiTechRunning; }
    // "place" with a slot's keys appends a slot; other keys are the window's.
    bool ParseKeyword(ParconCursor& key) override;
    bool IsMouseOver(const GuiInputFrame& input) const override;
    int CheckItemDrop(GuiPlace* /*place*/, GuiDynamic* /*picture*/) override { return 2; }
    // Only the hero, or none: the slots show the places of the hero's running gadgets.
    bool SetOwner(GameObject* owner) override;
    const std::vector<GuiHiTechPlaceRunning*>& Slots() const { return slots; }

private:
    std::vector<GuiHiTechPlaceRunning*> slots;  // the window owns them
};
