#pragma once
// The actor and item classes and the GUI's item-picture and panel hooks, filled as the shell fills them: for
// tests of the hero's panels, its trade and hi-tech places and the shop's script functions.

#include "actors/Actors.h"
#include "actors/ActorsHooks.h"
#include "gui_game/GuiGameKinds.h"
#include "gui_game/GuiPanels.h"
#include "gui_game/ItemPlaces.h"
#include "items/Items.h"

namespace testsupport {

inline void FillPanelHooks() {
    RegisterActorClasses();
    RegisterItemClasses();
    RegisterGuiGameKinds();
    guiViewHooks.newItemPicture = NewItemPicture;
    guiPanelHooks.newPanel = NewGuiPanel;
    guiPanelHooks.forgetPanel = ForgetGuiPanel;
    guiPanelHooks.registerPanel = RegisterGuiPanel;
    guiPanelHooks.hideDocked = HideDockedPanels;
}

}  // namespace testsupport
