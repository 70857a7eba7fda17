/*
 * Connects the game's own item, list and window classes to the general GUI code, which knows them
 * by name or through function pointers. RegisterGuiGameKinds fills the drag table, sets the item
 * class lookup and enters each table row with its maker. It has to run before GUI lists using
 * these names are loaded, since a name needs its maker by then.
 */
#include "gui_game/GuiGameKinds.h"

#include "gui/GuiItemDrag.h"
#include "gui/GuiManager.h"
#include "gui_game/GuiActorList.h"
#include "gui_game/GuiHiTech.h"
#include "gui_game/GuiQuestLists.h"
#include "gui_game/GuiWarnings.h"
#include "gui_game/ItemPlaces.h"
#include "gui_kit/GuiButtonEx.h"
#include "gui_kit/GuiFactory.h"
#include "item_types/ItemTypes.h"

namespace {

// Each row pairs a kind's name with the function that makes its object; a new kind needs just a
// row here.
constexpr GuiKindRow kGameKinds[] = {
    {"PLACE", MakeGuiObject<GuiPlace>},
    {"PLACE_MIRROR", MakeGuiObject<GuiPlaceMirror>},
    {"MULTIPLACE", MakeGuiObject<GuiMultiPlace>},
    {"HITECHPLACE", MakeGuiObject<GuiHiTechPlace>},
    {"HITECHPLACE_RUNNING", MakeGuiObject<GuiHiTechPlaceRunning>},
    {"DYNAMIC", MakeGuiObject<GuiDynamic>},
    {"TASK_LIST", MakeGuiObject<GuiTaskList>},
    {"DIALOG_LIST", MakeGuiObject<GuiDialogList>},
    {"DIALOG_FROM_LIST", MakeGuiObject<GuiDialogFromList>},
    {"ACTOR_LIST", MakeGuiObject<GuiActorList>},
};

struct GameWindowClassRow {
    const char* name;
    GuiWindowMaker make;
};

// These names choose a window's class, apart from the object kinds above, and are registered
// through a different setter.
constexpr GameWindowClassRow kGameWindowClasses[] = {
    {"HiTechRunning", MakeGuiWindow<HiTechRunning>},
    {"DefectiveItems", MakeGuiWindow<DefectiveItems>},
    {"TalkAlert", MakeGuiWindow<TalkAlert>},
};

// The manager's item input moves the pictures and places of ItemPlaces.h. Only places join its list of
// places under the mouse.
void FillItemDrag(GuiItemDrag& drag) {
    // Gives null for an object that is not an item picture, so this call also serves as the test
    // for one.
    drag.picture = [](GuiObject* object) { return dynamic_cast<GuiDynamic*>(object); };
    drag.pictureOfView = [](ItemPictureView* view) { return dynamic_cast<GuiDynamic*>(view); };
    // This cast is unchecked, unlike the two above: it must be given places and nothing else.
    drag.place = [](GuiObject* object) { return static_cast<GuiPlace*>(object); };
    // The conversion to the base class is done here, where the full class is known.
    drag.pictureObject = [](GuiDynamic* picture) -> GuiObject* { return picture; };
    drag.placeObject = [](GuiPlace* place) -> GuiObject* { return place; };
    drag.item = [](const GuiDynamic* picture) { return picture->pItem; };
    drag.holder = [](const GuiDynamic* picture) { return picture->pPlace; };
    drag.keepItem = [](GuiDynamic* picture) { picture->ownsItem = 1; };
    drag.fit = [](GuiPlace* place, GuiDynamic* picture, GuiDynamic** occupant, CellRect* cells) {
        // The occupant and the cells are results written through the caller's pointers.
        return place->FitItem(picture, nullptr, occupant, cells);
    };
    drag.put = [](GuiPlace* place, GuiDynamic* picture, const CellRect* cells) {
        return place->PlaceItem(picture, cells);
    };
    drag.take = [](GuiPlace* place, GuiDynamic* picture, GuiWindow* onto) { place->RemoveItem(picture, onto); };
    drag.shortcutText = [](const GuiPlace* place) { return place->shortCutKeyVis; };
}

}  // namespace

void RegisterGuiGameKinds() {
    // The table is a shared global, so its functions must be set before the first item is dragged.
    FillItemDrag(guiItemDrag);
    SetGuiItemClassesOfName([](const char* word) { return ItemTypeFromName(word, true); });
    for (const GuiKindRow& row : kGameKinds) SetGuiKindMaker(row.name, row.make);
    for (const GameWindowClassRow& row : kGameWindowClasses) SetGuiWindowClassMaker(row.name, row.make);
}
