// The GUI manager's item input after the windows' update: quick slots, a gadget used by a right click, the
// cursor modes, dragging pictures, dropping them into places, picking them up and the item hints.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "actors/Hero.h"
#include "actors/ItemView.h"
#include "foundation/FrameClock.h"
#include "foundation/Keyboard.h"
#include "foundation/Local.h"
#include "gui/GuiHooks.h"
#include "gui/GuiItemDrag.h"
#include "gui/GuiManager.h"
#include "gui_kit/GuiInputFrame.h"
#include "gui_kit/GuiMemo.h"
#include "location/Location.h"
#include "objects/GameObject.h"
#include "objects/GoList.h"

namespace {

constexpr uint32_t kModeRepair = 1, kModeCharge = 2, kModeIdentify = 4, kModeFree = 8;
// The item hint's lines: the name (gold for a special property), the description, durability and property.
constexpr uint32_t kHintNameColour = 0xFFDFDFB9, kHintSpecialColour = 0xFFFFDD99, kHintDescriptionColour = 0xFFD0E6F5,
                   kHintDurabilityColour = 0xFFC0D6F5, kHintPropertyColour = 0xFFAAAAFF;

// The cursor picture of the mode; "select" out of every mode.
const char* CursorOfMode(uint32_t mode) {
    if (mode & kModeRepair) return "repair";
    if (mode & kModeCharge) return "charge";
    if (mode & kModeIdentify) return "identify";
    return "select";
}

bool Command(const GuiPlayerCommand& command) { return guiHooks.playerCommand && guiHooks.playerCommand(command); }

bool HeroEvent(GuiHeroEvent::Kind kind, const GuiInputFrame& input) {
    GuiHeroEvent event;
    event.kind = kind;
    event.input = &input;
    return guiHooks.heroEvent && guiHooks.heroEvent(event);
}

// The game's item pictures and places, as the manager moves them (guiItemDrag); without them, none.
GuiDynamic* PictureOf(GuiObject* object) { return guiItemDrag.picture ? guiItemDrag.picture(object) : nullptr; }
GuiObject* AsObject(GuiDynamic* picture) { return guiItemDrag.pictureObject(picture); }
GuiObject* AsObject(GuiPlace* place) { return guiItemDrag.placeObject(place); }
ItemView* ItemOf(const GuiDynamic* picture) { return guiItemDrag.item(picture); }
GuiPlace* HolderOf(const GuiDynamic* picture) { return guiItemDrag.holder(picture); }

// The item pictures of the list still alive in it (a handler may have taken one out).
std::vector<GuiDynamic*> Pictures(const std::vector<GuiObject*>& list) {
    std::vector<GuiDynamic*> out;
    for (GuiObject* object : list)
        if (GuiDynamic* picture = PictureOf(object)) out.push_back(picture);
    return out;
}

// Whether the object is still among those under the mouse (a handler may have taken some away).
bool StillUnder(const std::vector<GuiObject*>& list, const GuiObject* object) {
    return std::find(list.begin(), list.end(), object) != list.end();
}

}  // namespace

GuiItemDrag guiItemDrag;

// ---------------------------------------------------------------- the window's part

bool GuiWindow::PutItem(GuiPlace* place, GuiDynamic* picture, const CellRect* cells) {
    return place && picture && guiItemDrag.put && guiItemDrag.put(place, picture, cells) != 0;
}

bool GuiWindow::PickUpItem(GuiDynamic* picture, bool rightClicked) { return !rightClicked && PickUpFromPlace(picture); }

bool GuiWindow::PickUpFromPlace(GuiDynamic* picture) {
    if (!picture || !guiItemDrag.pictureObject) return false;
    GuiWindow& drag = gui.DragWindow();
    GuiObject* object = AsObject(picture);
    if (GuiPlace* place = HolderOf(picture)) {
        if (AsObject(place)->IsKind(kGuiKindMultiPlace)) return false;
        guiItemDrag.take(place, picture, &drag);
    } else if (object->Window()) {
        object->MoveToWindow(&drag);
    } else {
        drag.AddObject(object);
    }
    return true;
}

bool GuiWindow::ShowItemInfo(GuiDynamic* picture, bool shortInfo) {
    gui.SetCursor(CursorOfMode(gui.CursorMode()));
    if (!picture || !guiItemDrag.item || !ItemOf(picture)) return false;
    const ItemView& item = *ItemOf(picture);
    gui.SetHint(nullptr, kHintNameColour, 0);
    // The localised name only: an item without one gets no name line.
    const char* shown = item.DisplayName();
    if (shown && *shown) {
        std::string line = shown;
        if (GuiPlace* place = HolderOf(picture)) {
            if (const std::string key = guiItemDrag.shortcutText(place); !key.empty()) line += " (" + key + ")";
        }
        if (guiHooks.itemQuestName)
            if (const std::string quest = guiHooks.itemQuestName(item.name); !quest.empty())
                line += "  [" + quest + "]";
        gui.AddHint(line.c_str(), item.HasSpecialProperty() ? kHintSpecialColour : kHintNameColour, 0);
    }
    if (shortInfo) {
        if (const char* description = item.GetLocalDescription()) gui.AddHint(description, kHintDescriptionColour, 0);
        return true;
    }
    if (const std::string durability = item.DurabilityText(); !durability.empty())
        gui.AddHint(durability.c_str(), kHintDurabilityColour, 0);
    std::string property;
    if (item.Unidentified()) {
        if (const char* text = localTable.Get("c.unidentifiedItem", true)) property = text;
    } else {
        property = item.PropertyText();
    }
    if (!property.empty()) gui.AddHint(property.c_str(), kHintPropertyColour, 0);
    return true;
}

// ---------------------------------------------------------------- the manager's input step

bool GuiManager::LiftItem(GameObject* item, int x, int y) {
    auto* view = dynamic_cast<ItemView*>(item);
    GuiDynamic* picture =
        view && view->Picture() && guiItemDrag.pictureOfView ? guiItemDrag.pictureOfView(view->Picture()) : nullptr;
    if (!picture) return false;
    GuiObject* object = AsObject(picture);
    if (GuiPlace* place = HolderOf(picture)) guiItemDrag.take(place, picture, &dragWindow);
    if (object->Window() != &dragWindow) {
        if (object->Window())
            object->MoveToWindow(&dragWindow);
        else
            dragWindow.AddObject(object);
    }
    object->CentreAt(static_cast<float>(x), static_cast<float>(y));
    return true;
}

bool GuiManager::DropOnGround(GuiDynamic* picture) {
    ItemView* item = picture && guiItemDrag.item ? ItemOf(picture) : nullptr;
    if (!item) return false;
    GuiPlayerCommand drop;
    drop.kind = GuiPlayerCommand::Kind::kDropOnGround;
    drop.item = item;
    if (!Command(drop)) return false;
    AsObject(picture)->MoveToWindow(&itemWindow);
    return true;
}

void GuiManager::ReturnDraggedItems() {
    for (GuiObject* object : std::vector<GuiObject*>(dragWindow.ItemObjects())) {
        GuiDynamic* picture = PictureOf(object);
        ItemView* item = picture ? ItemOf(picture) : nullptr;
        if (!item || item->Owner()) continue;
        GuiPlayerCommand giveBack;
        giveBack.kind = GuiPlayerCommand::Kind::kReturnItem;
        giveBack.item = item;
        if (!Command(giveBack)) guiItemDrag.keepItem(picture);
    }
}

void GuiManager::FollowHero(Hero* hero) {
    for (GuiWindow* window : std::vector<GuiWindow*>(visibleWindows)) window->SetOwner(hero);
}

void GuiManager::AddUnderMouse(GuiObject* object) {
    if (!object) return;
    auto& list = object->IsKind(kGuiKindDynamic) ? picturesUnderMouse : placesUnderMouse;
    list.push_back(object);
    object->NoteHeldByManager();
}

void GuiManager::HandleInput(const GuiInputFrame& input) {
    const bool leftClick = input.Clicked(1), rightClick = input.Clicked(2);

    // Quick slots.
    if (!anyModal) HeroEvent(GuiHeroEvent::Kind::kQuickSlotKeys, input);

    // A gadget used by a right click over a window that keeps the mouse from the game.
    if (mouseOverBlocking && !DraggingItem() && picturesUnderMouse.empty() && rightClick)
        Command(GuiPlayerCommand{GuiPlayerCommand::Kind::kUseGadget});

    const bool shortInfo = input.KeyDown(kKeyAlt);
    if (cursorMode != 0) {
        SetCursor(CursorOfMode(cursorMode));
        if (!DraggingItem() && !picturesUnderMouse.empty()) {
            const std::vector<GuiDynamic*> under = Pictures(picturesUnderMouse);
            for (auto it = under.rbegin(); it != under.rend(); ++it)
                if (StillUnder(picturesUnderMouse, AsObject(*it)) && AsObject(*it)->Window() &&
                    AsObject(*it)->Window()->ShowItemInfo(*it, shortInfo))
                    break;
            if (leftClick || rightClick) {
                const bool free = (cursorMode & kModeFree) != 0;
                for (GuiDynamic* picture : under) {
                    if (!StillUnder(picturesUnderMouse, AsObject(picture))) continue;
                    GuiWindow* window = AsObject(picture)->Window();
                    ItemView* item = ItemOf(picture);
                    if (!item || !window) continue;
                    bool done = false;
                    if (cursorMode & kModeRepair)
                        done = window->RepairItem(picture, rightClick, free);
                    else if ((cursorMode & kModeIdentify) && (item->ItemType() & cursorMode))
                        done = window->IdentifyItem(picture, rightClick, free);
                    else if (cursorMode & kModeCharge)
                        done = window->ChargeItem(picture, rightClick, free);
                    if (done) break;
                }
            }
        }
        if (leftClick || (rightClick && (cursorMode & kModeFree))) {
            SetCursorMode(kCursorModeLocked, false, true);
            // The click that ended the mode is spent: the game does not walk on it.
            input.SpendMouse();
        }
    } else {
        // Dragging: a click on the ground drops the dragged items there; otherwise the pictures on the drag
        // window follow the mouse.
        dragWindow.Update(input, false, false);
        bool droppedOnGround = false;
        if (mouseFree && leftClick) {
            for (GuiObject* object : std::vector<GuiObject*>(dragWindow.ItemObjects()))
                if (GuiDynamic* picture = PictureOf(object); picture && ItemOf(picture))
                    droppedOnGround |= DropOnGround(picture);
        }
        if (droppedOnGround) {
            input.SpendMouse();
        } else {
            for (GuiObject* object : std::vector<GuiObject*>(dragWindow.ItemObjects())) {
                mouseFree = false;
                object->CentreAt(static_cast<float>(input.X()), static_cast<float>(input.Y()));
            }
        }
        // Dropping into the places under the mouse.
        bool dropped = false;
        for (GuiObject* placeObject : std::vector<GuiObject*>(placesUnderMouse)) {
            if (dropped) break;
            GuiPlace* place = StillUnder(placesUnderMouse, placeObject) && guiItemDrag.place
                                  ? guiItemDrag.place(placeObject)
                                  : nullptr;
            if (!place) continue;
            for (GuiObject* object : std::vector<GuiObject*>(dragWindow.ItemObjects())) {
                GuiDynamic* picture = PictureOf(object);
                if (!picture || object->CreatedInStep(frameClock.frameCount) || object->Window() != &dragWindow)
                    continue;
                CellRect cells;
                GuiDynamic* occupant = nullptr;
                const int fit = guiItemDrag.fit(place, picture, &occupant, &cells);
                if (!leftClick || (fit != 0 && fit != 1)) continue;
                if (occupant && !placeObject->IsKind(kGuiKindMultiPlace)) {
                    if (GuiPlace* holder = HolderOf(occupant)) guiItemDrag.take(holder, occupant, &dragWindow);
                }
                GuiWindow* window = placeObject->Window();
                if (window && window->PutItem(place, picture, &cells) && placeObject->IsKind(kGuiKindHiTechPlace) &&
                    window->IsKind(kGuiWindowItemContainer) && ItemOf(picture)) {
                    GuiPlayerCommand select;
                    select.kind = GuiPlayerCommand::Kind::kSelectHiTech;
                    select.item = ItemOf(picture);
                    Command(select);
                }
                input.SpendMouse();
                dropped = true;
                break;
            }
        }
        // Picking up and the hints, also in the frame of a drop: its click was spent with the mouse, so the
        // hint of what lies under the mouse shows at once and nothing is picked up again.
        if (!DraggingItem() && !picturesUnderMouse.empty()) {
            const std::vector<GuiDynamic*> under = Pictures(picturesUnderMouse);
            for (auto it = under.rbegin(); it != under.rend(); ++it)
                if (StillUnder(picturesUnderMouse, AsObject(*it)) && AsObject(*it)->Window() &&
                    AsObject(*it)->Window()->ShowItemInfo(*it, shortInfo))
                    break;
            if (input.Clicked(1) || input.Clicked(2))
                for (GuiDynamic* picture : under)
                    if (StillUnder(picturesUnderMouse, AsObject(picture)) && AsObject(picture)->Window() &&
                        AsObject(picture)->Window()->PickUpItem(picture, input.Clicked(2)))
                        break;
        }
    }

    // The windows' owner and the HUD: the game's hero; without a game, windows without an owner.
    if (!HeroEvent(GuiHeroEvent::Kind::kFollowHero, input)) FollowHero(nullptr);
    placesUnderMouse.clear();
    picturesUnderMouse.clear();
}
