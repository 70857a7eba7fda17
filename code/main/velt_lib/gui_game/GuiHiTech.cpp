/*
 * Links the hero's gadgets with the places that show them. One place class plays two parts, told
 * apart by its notifies flag: an inventory place reports items put in or taken out to its owner,
 * while a quick slot turns presses into selecting or deselecting a gadget. The running-gadget
 * panel holds no items of its own; SetOwner points its slots at the places where the running
 * gadgets' pictures lie, and a press goes through that source to the gadget. Owners must be set
 * first, since a place without one ignores presses and reports nothing.
 */
#include "gui_game/GuiHiTech.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "actors/Hero.h"
#include "actors/ItemView.h"
#include "base/CaseFold.h"
#include "foundation/Keyboard.h"
#include "foundation/Parcon.h"
#include "gui/GuiManager.h"
#include "gui_kit/GuiInputFrame.h"
#include "location/Location.h"
#include "objects/GoList.h"

namespace {

// The kind flag is tested before the item is asked for its hi-tech side; null and other items give
// null, which callers treat as no gadget.
HiTechView* HiTechOf(ItemView* item) { return item && (item->kind & kKindHiTech) ? item->AsHiTech() : nullptr; }

}  // namespace

void GuiHiTechPlace::OnItemPlaced(GuiDynamic* picture) {
    if (notifies && owner) owner->OnHiTechPlaced(this, picture);
}

void GuiHiTechPlace::OnItemRemoved(GuiDynamic* picture) {
    if (notifies && owner) owner->OnHiTechRemoved(this, picture);
}

// Starting needs an "on" picture and stopping an "off" one; without it the alphas stay as they
// were. Stopping with an "off" picture sets both alphas to 0.
void GuiHiTechPlace::OnGadgetRunning(bool running) {
    if (running) {
        if (!hasOn) return;
        onAlpha = 255;
        offAlpha = 0;
        images.SetAlpha("on", 255, 0, false);
    } else if (hasOff) {
        onAlpha = offAlpha = 0;
        images.SetAlpha(nullptr, 0, 0, false);
    }
}

bool GuiHiTechPlace::ParseKeyword(ParconCursor& key) {
    const char* k = key.ListName();
    if (!k) return false;
    if (std::strcmp(k, "shortcutKey") == 0) {
        LoadShortcut(key);
        return true;
    }
    if (std::strcmp(k, "on") == 0) {
        hasOn = 1;
        return true;
    }
    if (std::strcmp(k, "off") == 0) {
        hasOff = 1;
        return true;
    }
    // The base class reads the key first, because the pictures looked up below may be ones it has
    // just added.
    if (!GuiPlace::ParseKeyword(key)) return false;
    // A picture named "on" or "off" among the place's own.
    if (images.Find("on")) hasOn = 1;
    if (images.Find("off")) hasOff = 1;
    return true;
}

void GuiHiTechPlace::FireOver() {
    if (notifies) {
        GuiPlace::FireOver();
        return;
    }
    // A quick slot goes past GuiPlace to the plain object's event, then hints its first picture,
    // passing on whether Alt is held.
    GuiObject::FireOver();
    if (!pictures.empty() && Window()) Window()->ShowItemInfo(pictures.front(), GuiInputFrame::Pass().KeyDown(kKeyAlt));
}

void GuiHiTechPlace::OnRightPress(bool isOverNow) {
    if (isOverNow) RightPress(gui.CursorMode());
}

// ---- the running-gadget panel ----

void GuiHiTechPlaceRunning::StopGadget(bool isOverNow) {
    if (!isOverNow || !pSource) return;
    // The slot only mirrors, so the gadget is looked up in the first cell of the source place at
    // the moment of the press.
    if (HiTechView* item = HiTechOf(pSource->GetItem(0))) item->StopGadget(true);
}

bool HiTechRunning::ParseKeyword(ParconCursor& key) {
    const char* k = key.ListName();
    if (!k || std::strcmp(k, "place") != 0) return GuiWindow::ParseKeyword(key);
    // The new object becomes a slot only if its kind flag matches, which is what makes the
    // static_cast valid.
    if (GuiObject* made = CreateObject(key, "HITECHPLACE_RUNNING"))
        if (made->IsKind(kGuiKindHiTechPlaceRunning)) slots.push_back(static_cast<GuiHiTechPlaceRunning*>(made));
    return true;
}

bool HiTechRunning::IsMouseOver(const GuiInputFrame& input) const {
    if (slots.empty() || !GuiWindow::IsMouseOver(input)) return false;
    // Between the highest top and the lowest bottom of the filled slots, from the first up to an empty one.
    bool any = false;
    int32_t top = 0, bottom = 0;
    for (const GuiHiTechPlaceRunning* slot : slots) {
        // SetOwner fills slots from the front, so the first one without a source ends the column.
        // Slots spanning 100 to 130 and 140 to 170 give 100 to 170, the gap included.
        if (!slot->pSource) break;
        top = any ? std::min(top, slot->ScreenRect().top) : slot->ScreenRect().top;
        bottom = any ? std::max(bottom, slot->ScreenRect().bottom) : slot->ScreenRect().bottom;
        any = true;
    }
    return any && top <= input.Y() && input.Y() <= bottom;
}

bool HiTechRunning::SetOwner(GameObject* owner) {
    auto* hero = owner && (owner->kind & kKindHero) ? dynamic_cast<Hero*>(owner) : nullptr;
    // An owner that is not a hero is refused with the slots unchanged; a null owner goes on and
    // empties them all.
    if (owner && !hero) return false;
    const std::vector<HiTechView*> none;
    const std::vector<HiTechView*>& running = hero ? hero->RunningHiTech() : none;
    for (size_t i = 0; i < slots.size(); ++i) {
        GuiPlace* source = nullptr;
        // Slot i shows running gadget i. Slots past the end of the list, or whose gadget has no
        // picture, get a null source.
        if (i < running.size()) {
            auto* picture = dynamic_cast<GuiDynamic*>(running[i]->AsItem().Picture());
            source = picture ? picture->pPlace : nullptr;
        }
        if (slots[i]->pSource != source) slots[i]->SetSource(source);
    }
    return true;
}

void GuiHiTechPlace::LoadShortcut(ParconCursor& values) {
    const char* word = values.NextString(false, nullptr);
    if (word && EqualNoCase(word, "INACTIVE")) {
        // The word is optional, so the next value is read in its place and the rest is handled
        // alike for active and inactive shortcuts.
        shortcut.active = false;
        word = values.NextString(false, nullptr);
    }
    if (!word) return;
    if (EqualNoCase(word, "LOCAL_KEY")) {
        if (const char* action = values.NextString(false, nullptr)) keyMap.Find(&shortcut, action, false);
        return;
    }
    // The first name sets the key and later ones are added to it, so the order in the list
    // matters.
    shortcut.SetKey(Keyboard::KeyCode(word));
    while (values.HasNextValue())
        if (const char* more = values.NextString(false, nullptr)) shortcut.AddKey(Keyboard::KeyCode(more));
}

ItemView* GuiHiTechPlace::FirstItem() const { return GetItem(0); }

uint32_t GuiHiTechPlace::CellColour(bool mouseOver) const {
    ItemView* item = FirstItem();
    if (!item) return 0;
    // The selected gadget is tested for null first: an item that is not hi-tech also yields null
    // and would otherwise match an empty selection.
    const bool selected = owner && owner->SelectedHiTech() && owner->SelectedHiTech() == HiTechOf(item);
    if (notifies) return selected ? kSelectedColour : 0;
    if (selected) return mouseOver ? kSelectedOverColour : kSelectedColour;
    return mouseOver ? kOverColour : 0;
}

void GuiHiTechPlace::LeftPress() {
    if (notifies || !owner) return;
    HiTechView* item = HiTechOf(FirstItem());
    // Pressing the gadget already selected does nothing here; only a right press deselects.
    if (item && item != owner->SelectedHiTech()) owner->SelectHiTech(item);
}

void GuiHiTechPlace::RightPress(uint32_t cursorMode) {
    if (!owner || cursorMode != 0) return;
    HiTechView* item = HiTechOf(FirstItem());
    // An empty place never counts as selected, so it reaches SelectHiTech with null.
    if (item && item == owner->SelectedHiTech())
        owner->DeselectHiTech(item);
    else
        owner->SelectHiTech(item);
}
