/*
 * Keeps an actor's equipment in step with the item pictures lying in a window's places. As a
 * picture enters or leaves a place, OnItemPlaced and OnItemRemoved turn the move into backpack,
 * attach and weapon calls on the owner's equipment. AddObject collects the places as they arrive,
 * and hi-tech places are handed the owner both when they are created and when the owner changes.
 * Without an owner the item handlers change nothing, and Release relies on this when it empties
 * the places.
 */
#include "gui_game/ItemContainerWindow.h"

#include <algorithm>

#include "actors/Actor.h"
#include "actors/Hero.h"
#include "actors/ItemView.h"
#include "gui/GuiManager.h"
#include "gui_game/GuiHiTech.h"
#include "gui_game/ItemPlaces.h"
#include "gui_kit/GuiButtonEx.h"
#include "items/Item.h"

ItemContainerWindow::ItemContainerWindow() {
    kindFlags |= kGuiWindowItemContainer;
    KeepByOwner();
}

ItemContainerWindow::~ItemContainerWindow() {
    if (pManager) pManager->RemoveWindow(this);
    // The qualified call runs this class's version: in a destructor the overrides of derived
    // classes are already out of reach, so they have to release their own things themselves.
    ItemContainerWindow::Release();
}

void ItemContainerWindow::Release() {
    // Cleared before the places are emptied: each RemoveItem calls back into OnItemRemoved, which
    // returns at once without an owner, so the actor keeps its backpack and equipment.
    owner = nullptr;
    // The pictures of carried items are their items': they wait in the holding window for the next panel.
    // Goods nobody carries go with the window.
    for (GuiPlace* place : places)
        while (!place->pictures.empty()) {
            // RemoveItem erases the picture from this very list, so the front is taken anew each
            // time instead of iterating.
            GuiDynamic* picture = place->pictures.front();
            ItemView* item = picture->pItem;
            place->RemoveItem(picture);
            if (item && !item->Owner()) delete item;
        }
    places.clear();
    GuiWindow::Release();
}

void ItemContainerWindow::AddObject(GuiObject* object) {
    GuiWindow::AddObject(object);
    auto* place = object && object->IsKind(kGuiKindPlace) ? dynamic_cast<GuiPlace*>(object) : nullptr;
    // A place added twice is listed once; a second entry would shift the indices that PlaceAt
    // answers to.
    if (place && std::find(places.begin(), places.end(), place) == places.end()) places.push_back(place);
}

GuiObject* ItemContainerWindow::CreateObject(ParconCursor& cursor, const char* kindName) {
    GuiObject* object = GuiWindow::CreateObject(cursor, kindName);
    // A slot created before the owner is known is adopted later by SetOwner, which does not call
    // OnHiTechObjectCreated. For the hero to hear of its slots the owner has to be set before
    // loading.
    if (object && owner && object->IsKind(kGuiKindHiTechPlace))
        if (auto* slot = dynamic_cast<GuiHiTechPlace*>(object)) {
            // Adopted first, since this sets the slot's owner that the next test reads.
            AdoptHiTechPlace(*slot);
            // The hero's panels tell it of every quick slot they make, while loading or later: the inventory's
            // places and the hi-tech panel's slots are its two lists.
            if (slot->owner && IsKind(kGuiWindowInventory | kGuiWindowHiTech))
                slot->owner->OnHiTechObjectCreated(slot, IsKind(kGuiWindowInventory));
        }
    return object;
}

void ItemContainerWindow::AdoptHiTechPlace(GuiHiTechPlace& place) {
    place.notifies = 1;
    place.owner = owner && (owner->kind & kKindHero) ? dynamic_cast<Hero*>(owner) : nullptr;
}

ItemPlaceView* ItemContainerWindow::PlaceAt(int index) const {
    return index >= 0 && index < PlaceCount() ? places[static_cast<size_t>(index)] : nullptr;
}

GuiPlace* ItemContainerWindow::FindGuiPlace(const char* placeName) const {
    for (GuiPlace* place : places)
        if (placeName && place->NameIs(placeName)) return place;
    return nullptr;
}

void ItemContainerWindow::SetOwner(Actor* actor) {
    owner = actor;
    for (GuiPlace* place : places)
        if (place->IsKind(kGuiKindHiTechPlace))
            if (auto* slot = dynamic_cast<GuiHiTechPlace*>(place)) AdoptHiTechPlace(*slot);
}

void ItemContainerWindow::OnItemPlaced(GuiPlace* place, GuiDynamic* picture) {
    ItemView* item = picture ? picture->pItem : nullptr;
    if (!owner || !item || !place) return;
    ActorEquipment& equipment = owner->Equipment();
    if (place->isInventory) {
        equipment.AddItem(item);
    } else {
        if (item->kind & kKindWeapon) {
            // The weapon in hand is detached before the new one is equipped. The comparison spares
            // a weapon that only moves from one equipment place to another.
            if (equipment.EquippedWeapon() && equipment.EquippedWeapon() != item)
                equipment.DetachItem(equipment.EquippedWeapon());
            equipment.EquipWeapon(item);
        }
        equipment.AttachItem(item);
    }
    equipment.TellQuestsOfItem(item->name);
}

void ItemContainerWindow::OnItemRemoved(GuiPlace* place, GuiDynamic* picture) {
    ItemView* item = picture ? picture->pItem : nullptr;
    // An item some other actor holds now (given away while its picture still lay here) is not ours to change.
    if (!owner || !item || !place || item->Owner() != owner) return;
    ActorEquipment& equipment = owner->Equipment();
    if (place->isInventory)
        equipment.RemoveFromBackpack(item);
    else
        equipment.DetachItem(item);
    if (item->kind & kKindWeapon) {
        equipment.UnequipWeapon(item);
        equipment.EquipStandardWeapon();
    }
    equipment.TellQuestsOfItem(item->name);
}

void ItemContainerWindow::OnItemAdded(ItemView* item) {
    if (owner && item) owner->Equipment().AddItem(item);
}

bool ItemContainerWindow::CanShow() { return !owner || owner->IsAlive(); }

bool ItemContainerWindow::HasCursorModeButton(uint32_t mask) const {
    return std::any_of(Objects().begin(), Objects().end(), [mask](const GuiObject* object) {
        const auto* button = object->IsKind(kGuiKindButtonEx) ? dynamic_cast<const GuiButtonEx*>(object) : nullptr;
        // One shared bit is enough: a cursorMode of 2 matches a mask of 6 (2 & 6 = 2) but not a
        // mask of 4.
        return button && (button->cursorMode & mask) != 0;
    });
}

void ItemContainerWindow::TintItemPictures(const Actor* actor) {
    for (GuiPlace* place : places)
        for (GuiDynamic* picture : place->pictures) {
            picture->tint =
                !actor || !picture->pItem || actor->Stats().MeetsRequirements(picture->pItem) ? 0xFFFFFF : 0xFF8888;
            picture->SetImagesRGB(picture->tint);
        }
}

bool ItemContainerWindow::Show() {
    if (!pManager) return false;
    pManager->ShowWindow(this, true);
    // The answer is read back after the call, so a window the manager did not show reports false.
    return visible;
}

void ItemContainerWindow::Hide() {
    if (pManager) pManager->ShowWindow(this, false);
}

Actor* ItemContainerWindow::HeroOwner() const { return owner && (owner->kind & kKindHero) ? owner : nullptr; }

void ItemContainerWindow::AddRequirementHint(const ItemView* item) const {
    // A null item ends here too, since dynamic_cast of null gives null.
    const auto* goods = dynamic_cast<const Item*>(item);
    if (!goods) return;
    const std::string text = goods->GetRequirementText();
    if (text.empty()) return;
    const bool missed = owner && !owner->Stats().MeetsRequirements(item);
    gui.AddHint(text.c_str(), missed ? 0xFFFFAAAA : 0xFFC0D6F5, 1);
}
