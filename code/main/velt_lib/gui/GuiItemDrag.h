#pragma once
// What the manager's item input asks of the game's item pictures and places (gui_game/ItemPlaces.h), which it
// moves between the places, the windows and the mouse without knowing them. The game's windows fill it with
// their kinds (RegisterGuiGameKinds); unset, the manager sees no item picture and moves none.

#include <cstdint>
#include <string>

class GuiDynamic;
class GuiObject;
class GuiPlace;
class GuiWindow;
class ItemPictureView;
class ItemView;

// Cells of a place, both ends included; row 0 is the bottom row.
struct CellRect {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct GuiItemDrag {
    // The object, or an item's picture, as an item picture or a place (null: it is none), and back.
    GuiDynamic* (*picture)(GuiObject* object) = nullptr;
    GuiDynamic* (*pictureOfView)(ItemPictureView* view) = nullptr;
    GuiPlace* (*place)(GuiObject* object) = nullptr;
    GuiObject* (*pictureObject)(GuiDynamic* picture) = nullptr;
    GuiObject* (*placeObject)(GuiPlace* place) = nullptr;
    // The picture's item and the place that holds it (null: none); keepItem: the item goes with the picture.
    ItemView* (*item)(const GuiDynamic* picture) = nullptr;
    GuiPlace* (*holder)(const GuiDynamic* picture) = nullptr;
    void (*keepItem)(GuiDynamic* picture) = nullptr;
    // The place's drop test (the picture in the way, the cells), putting a picture in at the cells, taking
    // one out onto the window given, and the text of its shortcut key.
    int (*fit)(GuiPlace* place, GuiDynamic* picture, GuiDynamic** occupant, CellRect* cells) = nullptr;
    int (*put)(GuiPlace* place, GuiDynamic* picture, const CellRect* cells) = nullptr;
    void (*take)(GuiPlace* place, GuiDynamic* picture, GuiWindow* onto) = nullptr;
    std::string (*shortcutText)(const GuiPlace* place) = nullptr;
};
extern GuiItemDrag guiItemDrag;
