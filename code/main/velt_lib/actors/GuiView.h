#pragma once
// What actors and items ask of the GUI: the picture that shows an item in inventory places, and the hook
// that makes one from a "guiObject" list (actors/ActorsHooks.h). The GUI builds on the items, so it
// implements these and fills the hook; until it does, items carry no picture.

#include <cstdint>

struct ParconList;
class ItemView;

// An item's picture: it links back to its item, carries the item classes its places accept, and sits in at
// most one place of a window.
class ItemPictureView {
public:
    virtual ~ItemPictureView() = default;
    // The item shown; null once the item has let the picture go.
    virtual ItemView* LinkedItem() const = 0;
    virtual void LinkItem(ItemView* item) = 0;
    // The item-class mask (the upper 16 bits of an item type word); 0 until set.
    virtual uint32_t ClassMask() const = 0;
    virtual void SetClassMask(uint32_t mask) = 0;
    // A multi-place with a quantity label shows n; other places show nothing.
    virtual void ShowQuantity(int n) = 0;
    // A new picture of the same look, not yet in any place or window.
    virtual ItemPictureView* Copy() const = 0;
    // Leaves the place and the window that hold it.
    virtual void Detach() = 0;
};
