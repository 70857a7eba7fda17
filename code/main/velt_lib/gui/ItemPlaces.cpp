/*
 * Moves item pictures between places and the holding window while keeping two records in step: a
 * place's list of pictures and each picture's pPlace. PlaceItem takes a picture out of its old
 * place through RemoveItem, which parks it in the holding window, then releases it from there and
 * appends it to the new list. Deleting a picture runs the same way out, so no list keeps a dead
 * pointer. Items are linked separately through pItem, and that link must be cut before either end
 * is destroyed.
 */
#include "gui/ItemPlaces.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "actors/Actor.h"
#include "actors/ItemView.h"
#include "foundation/Parcon.h"
#include "gui/GuiPanels.h"
#include "item_types/ItemTypes.h"

ItemHoldingWindow itemHoldingWindow;

GuiDynamic::~GuiDynamic() {
    Detach();
    if (pItem) pItem->ForgetGuiObject(this);
}

void GuiDynamic::ShowQuantity(int n) {
    auto* multi = dynamic_cast<GuiMultiPlace*>(pPlace);
    if (multi && multi->pCountLabel) multi->pCountLabel->SetText(std::to_string(n));
}

// The copy takes over the look and classes but neither item nor place, so it lies in the holding
// window with a null pItem until it is linked and placed.
ItemPictureView* GuiDynamic::Copy() const {
    auto* copy = new GuiDynamic();
    copy->name = name;
    copy->dClass = dClass;
    copy->mirror = mirror;
    copy->enabled = enabled;
    copy->label.CopyFrom(label);
    itemHoldingWindow.Hold(copy);
    return copy;
}

void GuiDynamic::SetLabel(const std::string& text, uint32_t colour) {
    label.SetText(text);
    label.fontColor = colour;
}

void GuiDynamic::SetLabelStyle(uint32_t alignment, float fontSize) {
    label.align = static_cast<int32_t>(alignment);
    label.fontSize = fontSize;
}

void GuiDynamic::ShowGadgetRunning(bool running) {
    if (pPlace) pPlace->OnGadgetRunning(running);
}

// The order matters: RemoveItem puts the picture into the holding window, and Release then takes
// it out again. Swapped, a deleted picture would stay listed there.
void GuiDynamic::Detach() {
    if (pPlace) pPlace->RemoveItem(this);
    itemHoldingWindow.Release(this);
}

void GuiDynamic::LeavePlace() {
    // The place hands it to the holding window.
    if (pPlace) pPlace->RemoveItem(this);
}

// Entries that are not lists or have no name are skipped. Without a "dClass" key the mask stays 0,
// which Accepts lets into any place.
void GuiDynamic::Load(const ParconList* list) {
    ParconCursor top(list);
    while (top.Next()) {
        if (!top.IsList()) continue;
        ParconCursor key(top.GetList());
        const char* keyName = key.ListName();
        if (!keyName) continue;
        if (std::strcmp(keyName, "name") == 0)
            name = key.NextString(true, "");
        else if (std::strcmp(keyName, "dClass") == 0)
            dClass = ItemTypeFromName(key.NextString(true, ""), false);
        else if (std::strcmp(keyName, "mirror") == 0)
            mirror = key.NextInt(true, 0) != 0 ? 1 : 0;
    }
}

// The pictures outlive the place; clearing pPlace keeps their later Detach from reaching into
// freed memory.
GuiPlace::~GuiPlace() {
    for (GuiDynamic* picture : pictures) picture->pPlace = nullptr;
}

int GuiPlace::Put(ItemPictureView* picture) { return PlaceItem(dynamic_cast<GuiDynamic*>(picture)); }

// Each deletion removes the front picture from the list through its destructor, so the loop ends
// without an iterator that the removal would invalidate.
void GuiPlace::Clear() {
    while (!pictures.empty()) DestroyWithItem(pictures.front());
}

void GuiPlace::DestroyWithItem(GuiDynamic* picture) {
    if (!picture) return;
    if (ItemView* item = picture->pItem) {
        // Both directions of the link are cut first, so the picture's destructor does not touch an
        // item that is deleted below.
        item->ForgetGuiObject(picture);
        picture->pItem = nullptr;
        if (item->pOwner) item->pOwner->Equipment().RemoveItem(item);
        if (item->id.Value() > 0)
            item->SetRemoveTime(0.001f);
        else
            delete item;
    }
    delete picture;  // leaves its place as it goes
}

int GuiPlace::PlaceItem(GuiDynamic* picture) {
    if (!picture || !Accepts(*picture)) return 0;
    const bool here = std::find(pictures.begin(), pictures.end(), picture) != pictures.end();
    // With capacity 4 and four pictures held, a fifth is refused, but one of the four passes and
    // moves to the end of the list.
    if (!here && capacity >= 0 && static_cast<int32_t>(pictures.size()) >= capacity) return 0;
    if (picture->pPlace) picture->pPlace->RemoveItem(picture);
    itemHoldingWindow.Release(picture);
    if (std::find(pictures.begin(), pictures.end(), picture) == pictures.end()) pictures.push_back(picture);
    picture->pPlace = this;
    OnItemPlaced(picture);
    if (pWindow) pWindow->OnItemPlaced(*this, picture);
    return 1;
}

void GuiPlace::RemoveItem(GuiDynamic* picture) {
    auto at = std::find(pictures.begin(), pictures.end(), picture);
    if (at == pictures.end()) return;
    pictures.erase(at);
    // The picture is already placeless and in the holding window when the callbacks below run.
    if (picture->pPlace == this) picture->pPlace = nullptr;
    itemHoldingWindow.Hold(picture);
    OnItemRemoved(picture);
    if (pWindow) pWindow->OnItemRemoved(*this, picture);
}

ItemView* GuiPlace::GetItem(int index) const {
    return index >= 0 && index < static_cast<int>(pictures.size()) ? pictures[static_cast<size_t>(index)]->pItem
                                                                   : nullptr;
}

int GuiMultiPlace::PlaceItem(GuiDynamic* picture) {
    if (!picture || !picture->pItem || pictures.empty()) return GuiPlace::PlaceItem(picture);
    GuiDynamic* first = pictures.front();
    if (!first->pItem || first == picture) return 0;
    ItemView* item = picture->pItem;
    // Stacking 2 onto a first item of 3 leaves 5 there; the first picture remains the only one
    // held.
    first->pItem->SetQuantity(first->pItem->quantity + item->quantity);
    // The item and its picture are used up: one in the world is removed by its list, one nowhere deleted.
    if (picture->pPlace) picture->pPlace->RemoveItem(picture);
    itemHoldingWindow.Release(picture);
    if (item->id.Value() > 0)
        item->SetRemoveTime(0.001f);
    else
        delete item;
    OnItemPlaced(first);
    return 2;
}

void GuiMultiPlace::OnItemPlaced(GuiDynamic* picture) {
    if (pCountLabel && picture && picture->pItem) pCountLabel->SetText(std::to_string(picture->pItem->quantity));
}

void ItemHoldingWindow::Hold(GuiDynamic* picture) {
    if (picture && !Holds(picture)) pictures.push_back(picture);
}

void ItemHoldingWindow::Release(GuiDynamic* picture) { std::erase(pictures, picture); }

bool ItemHoldingWindow::Holds(const GuiDynamic* picture) const {
    return std::find(pictures.begin(), pictures.end(), picture) != pictures.end();
}

ItemPictureView* NewItemPicture(const ParconList* list) {
    auto* picture = new GuiDynamic();
    picture->Load(list);
    itemHoldingWindow.Hold(picture);
    return picture;
}
