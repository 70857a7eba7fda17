#pragma once
// What actors and items ask of the GUI: the picture that shows an item in inventory places, and the hook
// that makes one from a "guiObject" list (actors/ActorsHooks.h). The GUI builds on the items, so it
// implements these and fills the hook; until it does, items carry no picture.

#include <cstdint>
#include <string>

struct ParconList;
class Actor;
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
    // Leaves the place that holds it, if any, for the window that keeps the pictures lying in no place.
    virtual void LeavePlace() = 0;
    // The picture's text label (a hi-tech item's charges) in the colour (packed ARGB).
    virtual void SetLabel(const std::string& text, uint32_t colour) = 0;
    // The label's alignment flags (right 4, centre 1) and font size.
    virtual void SetLabelStyle(uint32_t alignment, float fontSize) = 0;
    // A disabled picture ignores input.
    virtual void SetEnabled(bool enabled) = 0;
    // Tells the hi-tech quick-slot place that holds the picture that its gadget runs or stopped; other
    // places have nothing to show for it.
    virtual void ShowGadgetRunning(bool running) = 0;
    // Where a saved game finds the picture again: the names of the panel and of the place that hold it, and
    // its cells there (first column, first row, last column, last row). False when it lies in no named place
    // of a named panel.
    virtual bool SavedPlace(std::string& panel, std::string& place, int32_t (&cells)[4]) const {
        (void)panel;
        (void)place;
        (void)cells;
        return false;
    }
};

// A place of a panel that holds item pictures: it accepts items by class, may have a mirror place that
// items of its preferred classes try first, and answers a put with 0 (refused), 1 (the picture now lies
// there) or 2 (its quantity joined a stack already there; the picked-up item is disposed of).
class ItemPlaceView {
public:
    virtual ~ItemPlaceView() = default;
    virtual const char* PlaceName() const = 0;
    virtual uint32_t AcceptMask() const = 0;
    virtual uint32_t PreferMirror() const = 0;
    virtual ItemPlaceView* MirrorPlace() const = 0;
    virtual int Put(ItemPictureView* picture) = 0;
    // Puts the picture back at the cells a saved game kept for it (first column, first row, last column, last
    // row). A place without cells takes it as Put (picture) does; the answer is Put's.
    virtual int PutAt(ItemPictureView* picture, const int32_t (&cells)[4]) {
        (void)cells;
        return Put(picture);
    }
    // A hi-tech place: the hero pairs the inventory's with the quick slots.
    virtual bool HoldsHiTech() const { return false; }
    // All of the class bits lie in the accepted classes.
    bool Accepts(uint32_t classBits) const { return (AcceptMask() & classBits) == classBits; }
};

// A panel an actor owns (the hero's inventory, characteristics and hi-tech panels, an NPC's shop), made by
// the GUI from a definition list. What it shows is the GUI's business; the actor asks for its places, for a
// line to be refreshed, and a shop for its goods.
class GuiPanelView {
public:
    virtual ~GuiPanelView() = default;
    // The item places in the panel's order.
    virtual int PlaceCount() const = 0;
    virtual ItemPlaceView* PlaceAt(int index) const = 0;
    // The place of that name; null when none.
    ItemPlaceView* FindPlace(const char* name) const;
    // A line of a characteristics panel ("life", "level", ...) to be shown anew when the panel is shown.
    virtual void RefreshLine(const char* line) { (void)line; }
    // The shop's goods: a random number (minimum..maximum) of random items from the definition files,
    // those that fit put into its places; every item taken out; the goods renewed at a location start.
    virtual void AddRandomItems(const char* const* files, int count, int minimum, int maximum) {
        (void)files;
        (void)count;
        (void)minimum;
        (void)maximum;
    }
    virtual void RemoveAllItems() {}
    virtual void Restock() {}
    // The actor whose items the panel's places hold.
    virtual void SetOwner(Actor* actor) { (void)actor; }
    // Shown by the GUI manager; false when it refuses (a panel never registered with it).
    virtual bool Show() { return false; }
    // Hidden, with the panels linked to it; it stays with the GUI manager.
    virtual void Hide() {}
    virtual bool IsShown() const { return false; }
    // A trade: the panels are linked both ways (hidden together), the shop's customer is the actor and
    // its item pictures are tinted for the actor (white when the actor can use the item, else 0xFF8888).
    virtual void OpenTrade(GuiPanelView* inventory, Actor* customer) {
        (void)inventory;
        (void)customer;
    }
};
