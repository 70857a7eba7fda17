/*
 * Ties the places that show gadgets to the hero's gadget selection. A place with notifies set
 * reports items put in or taken out to its owner; one without it lets a left press select its
 * item. A right press toggles the item's selection in both sorts. The manager's methods below
 * switch the cursor mode and turn a struck slot shortcut, read earlier by LoadShortcut, into a
 * selection.
 */
#include "gui/GuiHiTech.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "actors/Hero.h"
#include "actors/ItemView.h"
#include "foundation/Keyboard.h"
#include "foundation/Parcon.h"
#include "gui/GuiManager.h"
#include "location/Location.h"
#include "objects/GoList.h"

namespace {

HiTechView* HiTechOf(ItemView* item) { return item && (item->kind & kKindHiTech) ? item->AsHiTech() : nullptr; }

}  // namespace

void GuiHiTechPlace::OnItemPlaced(GuiDynamic* picture) {
    if (notifies && owner) owner->OnHiTechPlaced(this, picture);
}

void GuiHiTechPlace::OnItemRemoved(GuiDynamic* picture) {
    if (notifies && owner) owner->OnHiTechRemoved(this, picture);
}

void GuiHiTechPlace::OnGadgetRunning(bool running) {
    if (running) {
        if (!hasOn) return;
        onAlpha = 255;
        offAlpha = 0;
    } else if (hasOff) {
        onAlpha = offAlpha = 0;
    }
}

// Takes an optional INACTIVE, then either LOCAL_KEY with an action name or a row of key names, of
// which the first sets the key and the rest are added. INACTIVE alone turns the shortcut off and
// leaves its keys as they were.
void GuiHiTechPlace::LoadShortcut(ParconCursor& values) {
    const char* word = values.NextString(false, nullptr);
    if (word && std::strcmp(word, "INACTIVE") == 0) {
        shortcut.active = false;
        word = values.NextString(false, nullptr);
    }
    if (!word) return;
    if (std::strcmp(word, "LOCAL_KEY") == 0) {
        if (const char* action = values.NextString(false, nullptr)) keyMap.Find(&shortcut, action, false);
        return;
    }
    shortcut.SetKey(Keyboard::KeyCode(word));
    while (values.HasNextValue())
        if (const char* more = values.NextString(false, nullptr)) shortcut.AddKey(Keyboard::KeyCode(more));
}

ItemView* GuiHiTechPlace::FirstItem() const { return GetItem(0); }

uint32_t GuiHiTechPlace::CellColour(bool mouseOver) const {
    ItemView* item = FirstItem();
    if (!item) return 0;
    // Without the middle test an item that is no gadget, for which HiTechOf gives null, would
    // count as selected while the owner has none selected.
    const bool selected = owner && owner->SelectedHiTech() && owner->SelectedHiTech() == HiTechOf(item);
    if (notifies) return selected ? kSelectedColour : 0;
    if (selected) return mouseOver ? kSelectedOverColour : kSelectedColour;
    return mouseOver ? kOverColour : 0;
}

void GuiHiTechPlace::LeftPress() {
    if (notifies || !owner) return;
    HiTechView* item = HiTechOf(FirstItem());
    if (item && item != owner->SelectedHiTech()) owner->SelectHiTech(item);
}

void GuiHiTechPlace::RightPress(uint32_t cursorMode) {
    if (!owner || cursorMode != 0) return;
    HiTechView* item = HiTechOf(FirstItem());
    if (item && item == owner->SelectedHiTech())
        owner->DeselectHiTech(item);
    else
        owner->SelectHiTech(item);
}

// ---- the GUI manager's hi-tech part ----

void GuiManager::SetCursorMode(uint32_t mode, bool set, bool notify) {
    if (mode == 0) return;
    cursorMode = set && cursorMode != kCursorModeLocked ? mode : 0;
    if (!notify) return;
    ++cursorModeNotices;
    Busy busyGuard(*this);
    for (GuiWindow* window : std::vector<GuiWindow*>(visibleWindows))
        if (std::find(visibleWindows.begin(), visibleWindows.end(), window) != visibleWindows.end())
            window->OnCursorModeChanged(cursorMode);
}

// The first slot with an active, struck shortcut decides: if it holds no gadget the answer is
// false and later slots are not tried. A gadget already selected counts as answered without being
// selected again.
bool GuiManager::HandleHiTechKeys(Hero* hero) {
    if (!hero) return false;
    for (ItemPlaceView* slot : hero->HiTechSlots()) {
        auto* place = dynamic_cast<GuiHiTechPlace*>(slot);
        if (!place || !place->shortcut.active || place->shortcut.FirstStruckKey() == 0) continue;
        HiTechView* item = HiTechOf(place->FirstItem());
        if (!item) return false;
        return item == hero->SelectedHiTech() || hero->SelectHiTech(item);
    }
    return false;
}
