#pragma once
// Item pictures and the places that hold them. A place ("PLACE") is a grid of cells: it says which cells
// exist, which item classes it takes, where a dragged picture would land and whether it fits, finds free room
// for a picture by its placing order, and draws the cells it holds and the last drop test. A picture
// ("DYNAMIC") is a button showing one item; its item classes and placing order decide where it may go. A
// multi-place ("MULTIPLACE") stacks every item put into it onto the first one and shows the count in a label;
// a mirror view ("PLACE_MIRROR") draws the pictures of another place at its own position. Two places may be
// paired as mirrors (two hands): certain items in one block the other.
//
// The hero's panels and the shop (GuiPanel) hold places that belong to no window yet: such a place tells its
// panel of items put in and taken out, and until it reads a grid ("cells") it holds any number of pictures.
// Any other place without a grid takes no picture.

#include <cstdint>
#include <string>
#include <vector>

#include "actors/GuiView.h"
#include "gui/GuiItemDrag.h"
#include "gui_kit/GuiButton.h"
#include "gui_kit/GuiLabel.h"

struct ParconList;
class GuiPanel;
class GuiPlace;
class GuiPlaceMirror;

// Automatic placing flags ("placeType", "autoPlace"): the corners tried in this order, and the scan order.
enum GuiPlaceFlag : int32_t {
    kPlaceLeftTop = 1,
    kPlaceRightTop = 2,
    kPlaceLeftBottom = 4,
    kPlaceRightBottom = 8,
    kPlaceColumn = 16,
    kPlaceRow = 32,
};

// The picture of an item.
class GuiDynamic : public GuiButton, public ItemPictureView {
public:
    GuiDynamic() {
        kindFlags |= kGuiKindDynamic;
        takesMouse = true;
    }
    // Tells its item it is gone and leaves its place and its window. An item a GUI file made for a place
    // ("item") that no actor holds and no object list keeps goes with it.
    ~GuiDynamic() override;

    // What the items ask of their picture (actors/GuiView.h).
    ItemView* LinkedItem() const override { return pItem; }
    void LinkItem(ItemView* item) override { pItem = item; }
    uint32_t ClassMask() const override { return dClass; }
    void SetClassMask(uint32_t mask) override { dClass = mask; }
    void ShowQuantity(int n) override;
    ItemPictureView* Copy() const override;
    void Detach() override;
    void LeavePlace() override;
    void SetLabel(const std::string& text, uint32_t colour) override;
    void SetLabelStyle(uint32_t alignment, float fontSize) override;
    void SetEnabled(bool on) override { enabled = on ? 1 : 0; }
    void ShowGadgetRunning(bool running) override;
    // The names of its window and place and the cells it covers there; false unless all three are known.
    bool SavedPlace(std::string& panel, std::string& place, int32_t (&cells)[4]) const override;

    // "dClass", "mirror", "autoPlace" and "place", then the button's keys.
    bool ParseKeyword(ParconCursor& key) override;
    GuiObject* Clone() const override;
    // The button's copy, the classes and placing order; a copy of a picture lying in a place goes there too.
    void CopyFrom(const GuiObject& source) override;
    // The picture, and its ghost in the paired place when it fills both; never its children.
    void Render() override;
    // Its rectangle, or the ghost's.
    bool IsMouseOver(const GuiInputFrame& input) const override;
    // Joins the manager's pictures under the mouse, then the object's over event.
    void FireOver() override;
    void FireChangeOver() override {}
    void OnWindowChanged() override {}
    virtual void OnPlaced() {}
    virtual void OnRemoved() {}
    // Where the ghost is drawn relative to the picture; false when it has none.
    bool GhostOffset(GuiVec2* offset) const;

    ItemView* pItem = nullptr;
    GuiPlace* pPlace = nullptr;
    uint32_t dClass = 0;
    uint8_t mirror = 0;  // the item fills both places of a mirror pair
    int32_t autoPlace = kPlaceLeftTop | kPlaceColumn;
    uint8_t enabled = 1;       // 0: input ignored
    uint8_t ownsItem = 0;      // the item was made for a place by a GUI file ("item")
    uint32_t tint = 0xFFFFFF;  // a shop's pictures: 0xFF8888 when the customer cannot use the item
    GuiLabel label;            // a hi-tech item's charges
};

// An item place.
class GuiPlace : public GuiObject, public ItemPlaceView {
public:
    static constexpr uint32_t kCellColour = 0x66334455;
    static constexpr uint32_t kDropOkColour = 0x30007711, kDropRefusedColour = 0x30880000;
    // The answers of FitItem besides the number of pictures in the way.
    static constexpr int kOutside = -1, kRefused = 255;

    struct Cell {
        GuiDynamic* pPicture = nullptr;
        int32_t usable = 0;  // 0: the grid has no cell here
    };

    GuiPlace() { kindFlags |= kGuiKindPlace; }
    ~GuiPlace() override;

    // What the actors ask of a place (actors/GuiView.h).
    const char* PlaceName() const override { return name.c_str(); }
    uint32_t AcceptMask() const override { return acceptMask; }
    uint32_t PreferMirror() const override { return preferMask; }
    ItemPlaceView* MirrorPlace() const override { return pMirror; }
    // A picture that is not an item picture of the GUI is refused.
    int Put(ItemPictureView* picture) override;
    // A saved picture back at its cells: refused when they lie outside the grid or are taken.
    int PutAt(ItemPictureView* picture, const int32_t (&cells)[4]) override;

    void Release() override;
    bool ParseKeyword(ParconCursor& key) override;
    // The drop feedback lives for one frame.
    void Update(const GuiInputFrame& input, bool mouseActive, bool inputActive) override;
    // The pictures, the cells they hold, the drop rectangle, then the pictures' own drawing.
    void Render() override;
    void Resize(int32_t screenWidth, int32_t screenHeight, int32_t designWidth, int32_t designHeight) override;
    // Joins the manager's places under the mouse, then the object's over event.
    void FireOver() override;
    void OnChildDeleted(GuiObject* child) override;

    // The colour that marks the cells holding pictures; 0 marks none.
    virtual uint32_t CellColor() const { return kCellColour; }
    // The drop test of a dragged picture at its current position: -1 outside the grid or over a missing
    // cell, else the number of pictures in the way (255 and more: refused). cellsOut gets the covered cells'
    // indices, occupantOut the first picture in the way, rectOut the covered cells.
    virtual int FitItem(GuiDynamic* picture, std::vector<int>* cellsOut, GuiDynamic** occupantOut, CellRect* rectOut);
    // Takes the picture out; with a target window it moves there, else it waits in the item window.
    virtual void RemoveItem(GuiDynamic* picture, GuiWindow* targetWindow = nullptr);
    // The first free area of the picture's size by the placing order; false when there is none.
    virtual bool FindFreeArea(const GuiDynamic& picture, CellRect* area) const;
    // 0 refused, 1 the picture now lies here (taken from any place it lay in). With an area the picture
    // goes there when it lies in the grid and is free, else it is refused; without, where FindFreeArea finds
    // room.
    virtual int PlaceItem(GuiDynamic* picture, const CellRect* area = nullptr);
    // The cells the picture covers here; false when none.
    bool GetItemCells(const GuiDynamic* picture, CellRect* rectOut) const;
    virtual void OnItemPlaced(GuiDynamic* /*picture*/) {}
    virtual void OnItemRemoved(GuiDynamic* /*picture*/) {}
    // The gadget of the item held started or stopped running: a hi-tech quick slot shows it.
    virtual void OnGadgetRunning(bool /*running*/) {}

    // The picture put with its lower-left cell at (col, row) when that area is free (a saved item going back
    // to its cell): the answer of PlaceItem.
    int PutAt(GuiDynamic* picture, int col, int row);
    // A grid of cols x rows cells, all free and unusable.
    void SetCells(int cols, int rows);
    // A usable cell or not; nothing outside the grid.
    void SetUsable(int col, int row, bool usable);
    const Cell* CellAt(int col, int row) const;
    int8_t Cols() const { return cols; }
    int8_t Rows() const { return rows; }
    bool HasGrid() const { return hasGrid; }
    // All of the picture's class bits lie in the accepted classes.
    bool Accepts(const GuiDynamic& picture) const { return (acceptMask & picture.dClass) == picture.dClass; }
    // The item of the picture at the index; null outside the pictures held.
    ItemView* GetItem(int index) const;
    // Pairs two places as mirrors: this one first, the other second.
    void PairWith(GuiPlace* other);
    // Empties the place: each item is taken from its owner and destroyed, its picture deleted.
    void Clear();
    // The picture's item taken from its owner and destroyed (left to its object list when it has one), the
    // picture deleted.
    static void DestroyWithItem(GuiDynamic* picture);
    // The columns and rows a picture covers: at least one each.
    void PictureSpan(const GuiDynamic& picture, int* nw, int* nh) const;

    GuiVec2 cellSize;
    std::vector<GuiDynamic*> pictures;  // in the order they came; the window owns them
    int32_t dropRect[4] = {};           // x, y (lower-left, y downward), width, height; width 0: none
    bool dropOk = false;
    uint32_t acceptMask = 0;
    uint32_t preferMask = 0;  // classes an automatic pick-up puts into the mirror place first
    int32_t mirrorRole = 0;   // 0 not paired, 1 the place that named the other, 2 the other
    GuiPlace* pMirror = nullptr;
    GuiPlaceMirror* pMirrorView = nullptr;
    uint8_t isInventory = 0;  // "inventory": items put here go into the owner's backpack, not on it
    int32_t placeType = 0;    // 0: each picture's own order
    std::string shortCutKeyVis;
    GuiPanel* pPanel = nullptr;  // the panel told of items put in and taken out

private:
    // Every cell of the area usable and free, and no picture of the mirror in the way.
    bool AreaFree(const GuiDynamic& picture, const CellRect& area) const;
    bool InGrid(const CellRect& area) const;
    // "item": an item made from its definition file (with its count) put here; one that does not fit is
    // destroyed.
    void ReadItem(ParconCursor& key);
    // A picture of the mirror lying in the cell that blocks this one.
    static bool MirrorBlocks(const GuiDynamic& dragged, const GuiDynamic& other);
    void ReadCells(ParconCursor& key);

    int8_t cols = 0, rows = 0;
    bool hasGrid = false;
    std::vector<Cell> cells;  // row x cols + col
};

// A place that stacks: an item put where one lies adds its quantity to the first and is disposed of.
class GuiMultiPlace : public GuiPlace {
public:
    GuiMultiPlace() { kindFlags |= kGuiKindMultiPlace; }
    bool ParseKeyword(ParconCursor& key) override;
    // 2 when the item was stacked onto the first one held.
    int PlaceItem(GuiDynamic* picture, const CellRect* area = nullptr) override;
    void OnItemPlaced(GuiDynamic* picture) override;

    GuiLabel* pCountLabel = nullptr;
};

// Draws the pictures of another place at its own position.
class GuiPlaceMirror : public GuiObject {
public:
    GuiPlaceMirror() { kindFlags |= kGuiKindPlaceMirror; }
    ~GuiPlaceMirror() override;
    bool ParseKeyword(ParconCursor& key) override;
    void Render() override;
    // The object's over event, then the hint of the first picture it shows (short with Alt held).
    void FireOver() override;
    void SetSource(GuiPlace* place);

    GuiPlace* pSource = nullptr;
};

// A picture in no window waits in the GUI manager's item window (gui.ItemWindow()), which then owns it;
// taken out of it again, it is the caller's.
void HoldInItemWindow(GuiDynamic* picture);
void TakeFromItemWindow(GuiDynamic* picture);

// A placing flag's word (any case); 0 for any other word.
int32_t PlaceFlagFromName(const char* word);

// A new picture read from the GUI list, held in the item window (guiViewHooks.newItemPicture).
ItemPictureView* NewItemPicture(const ParconList* list);
