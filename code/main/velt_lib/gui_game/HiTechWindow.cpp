#include "actors/Hero.h"
#include "gui/GuiManager.h"
#include "gui_game/GuiHiTech.h"
#include "gui_game/HeroPanels.h"
#include "gui_game/ItemPlaces.h"
#include "gui_kit/GuiInputFrame.h"

void HiTechWindow::AdoptHiTechPlace(GuiHiTechPlace& place) {
    ItemContainerWindow::AdoptHiTechPlace(place);
    // A quick slot only shows what the inventory holds: it tells the hero of nothing.
    place.notifies = 0;
}

bool HiTechWindow::Update(const GuiInputFrame& input, bool mouseActive, bool inputActive) {
    const bool answer = ItemContainerWindow::Update(input, mouseActive, inputActive);
    GuiManager* manager = pManager ? pManager : &gui;
    const uint32_t edges = manager->MouseEdges();
    // A pick on a quick slot is made by the slot's own press above; the panel closes in the same frame.
    if (visible && ((edges & GuiManager::kLeftPressed) || ((edges & GuiManager::kRightPressed) && !mouseOver)))
        manager->ShowWindow(this, false, false, true, nullptr);
    return answer;
}

bool HiTechWindow::ShowItemInfo(GuiDynamic* picture, bool shortInfo) {
    ItemContainerWindow::ShowItemInfo(picture, shortInfo);
    if (!picture || !picture->pItem) return false;
    if (!shortInfo) AddRequirementHint(picture->pItem);
    return true;
}
