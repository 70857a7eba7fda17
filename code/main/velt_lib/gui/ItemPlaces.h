#pragma once
// Item pictures and the places that hold them, in their least form: a picture links to its item and carries
// its item classes; a place accepts pictures by class and holds them in order; a multi-place stacks every
// item put into it onto the first and shows the count in its label; pictures in no place wait in the
// holding window. What they would draw is recorded, not drawn: cells and screen positions come with the
// windows.

#include <cstdint>
#include <string>
#include <vector>

#include "actors/GuiView.h"
#include "gui/GuiLabel.h"

struct ParconList;
class GuiPanel;
class GuiPlace;

// The picture of an item.
class GuiDynamic : public ItemPictureView {
public:
    GuiDynamic() = default;
    // Tells its item it is gone and leaves its place and the holding window.
    ~GuiDynamic() override;
    GuiDynamic(const GuiDynamic&) = delete;
    GuiDynamic& operator=(const GuiDynamic&) = delete;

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

    // Reads the picture's keys ("name", "dClass", "mirror") from a GUI list; others are left to the windows.
    void Load(const ParconList* list);

    std::string name;
    ItemView* pItem = nullptr;
    GuiPlace* pPlace = nullptr;
    uint32_t dClass = 0;
    uint8_t mirror = 0;
    uint8_t enabled = 1;       // 0: input ignored
    uint32_t tint = 0xFFFFFF;  // a shop's pictures: 0xFF8888 when the customer cannot use the item
    GuiLabel label;            // a hi-tech item's charges
};

// An item place.
class GuiPlace : public ItemPlaceView {
public:
    ~GuiPlace() override;

    // What the actors ask of a place (actors/GuiView.h).
    const char* PlaceName() const override { return name.c_str(); }
    uint32_t AcceptMask() const override { return acceptMask; }
    uint32_t PreferMirror() const override { return preferMask; }
    ItemPlaceView* MirrorPlace() const override { return pMirror; }
    // A picture that is not an item picture of the GUI is refused.
    int Put(ItemPictureView* picture) override;

    // All of the picture's class bits lie in the accepted classes.
    bool Accepts(const GuiDynamic& picture) const { return (acceptMask & picture.dClass) == picture.dClass; }
    // 0 refused, 1 the picture now lies here (taken from any place it lay in).
    virtual int PlaceItem(GuiDynamic* picture);
    // Takes the picture out; it waits in the holding window.
    void RemoveItem(GuiDynamic* picture);
    // The item of the picture at the index; null outside the pictures held.
    ItemView* GetItem(int index) const;
    virtual void OnItemPlaced(GuiDynamic* /*picture*/) {}
    virtual void OnItemRemoved(GuiDynamic* /*picture*/) {}
    // The gadget of the item held started or stopped running: a hi-tech quick slot shows it.
    virtual void OnGadgetRunning(bool /*running*/) {}

    // Empties the place: each item is taken from its owner and destroyed, its picture deleted.
    void Clear();
    // The picture's item taken from its owner and destroyed (left to its object list when it has one), the
    // picture deleted.
    static void DestroyWithItem(GuiDynamic* picture);

    std::string name;
    uint32_t acceptMask = 0;
    uint32_t preferMask = 0;      // classes an automatic pick-up puts into the mirror place first
    GuiPlace* pMirror = nullptr;  // the paired place
    // The usable cells, one picture each; -1 while no grid is set (then any number fits).
    int32_t capacity = -1;
    uint8_t isInventory = 0;            // "inventory": items put here go into the owner's backpack, not on it
    GuiPanel* pWindow = nullptr;        // the panel told of items put in and taken out
    std::vector<GuiDynamic*> pictures;  // in the order they came; the window owns them
};

// A place that stacks: an item put where one lies adds its quantity to the first and is disposed of.
class GuiMultiPlace : public GuiPlace {
public:
    // 2 when the item was stacked onto the first one held.
    int PlaceItem(GuiDynamic* picture) override;
    void OnItemPlaced(GuiDynamic* picture) override;

    GuiLabel* pCountLabel = nullptr;
};

// The GUI manager's window for item pictures that lie in no place.
class ItemHoldingWindow {
public:
    void Hold(GuiDynamic* picture);
    void Release(GuiDynamic* picture);
    bool Holds(const GuiDynamic* picture) const;
    size_t Count() const { return pictures.size(); }

private:
    std::vector<GuiDynamic*> pictures;
};
extern ItemHoldingWindow itemHoldingWindow;

// A new picture read from the GUI list, held in the holding window (guiViewHooks.newItemPicture).
ItemPictureView* NewItemPicture(const ParconList* list);
