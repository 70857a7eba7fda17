#pragma once
// A trader's shop: an item-container window whose places hold the goods on sale. The hero buys by clicking a
// picture (the left button asks with the buy dialog, the right buys at once) and sells by dropping one of
// its own pictures onto the shop; batteries are the currency. The goods are made from the shop's "items"
// entries each time the trader's location starts; scripts add and remove goods. The goods belong to nobody
// until they are bought: restocking and clearing the shelves pay no one; only a sale pays the buyer.
//
// The buyer is the actor shopping while the trade is open, kept by id in its location and forgotten when
// the window is hidden.

#include <cstdint>
#include <vector>

#include "gui_game/ItemContainerWindow.h"
#include "objects/Object.h"

class Location;
struct ParconList;

class ShopWindow : public ItemContainerWindow {
public:
    // One "items" entry: how many random goods of the type a restock puts on the shelves.
    struct StockEntry {
        int32_t minCount = 0, maxCount = 0;
        uint32_t itemType = 0;
        float levelOffset = 0, factor = 1;
    };

    ShopWindow() = default;
    ~ShopWindow() override;

    void Release() override;
    // "items" minCount maxCount typeName [levelOffset [factor]], then the window's keywords.
    bool ParseKeyword(ParconCursor& key) override;
    // The pictures tinted for the buyer first.
    bool Update(const GuiInputFrame& input, bool mouseActive, bool inputActive) override;
    // Hidden, the shop forgets its buyer; what the buyer bought and still holds at the mouse goes into the
    // buyer's pack first (it stays at the mouse when the pack has no room).
    void OnVisibilityChanged(bool fireEvent) override;
    // Goods on the shelves are nobody's: placing and taking them changes no actor's items. Were they the
    // trader's worn items, a weapon sold to the shop would take the place of the trader's own, which it drops.
    void OnItemPlaced(GuiPlace* place, GuiDynamic* picture) override;
    void OnItemRemoved(GuiPlace* place, GuiDynamic* picture) override;
    void OnItemAdded(ItemView* item) override;
    // Selling: 0 for a place that is not the shop's; 1 when some place of the shop takes the picture's
    // classes, else 2.
    int CheckItemDrop(GuiPlace* place, GuiDynamic* picture) override;
    // A picture dropped onto the shop: a place of the shop that takes it keeps it and the buyer is paid the
    // item's current price; taken but with no room anywhere, the item is sold and destroyed. False when
    // refused (the picture goes back) or sold without a place.
    bool PutItem(GuiPlace* place, GuiDynamic* picture, const CellRect* cells) override;
    // Buying: the right button buys at once when the buyer can pay (the item goes to the pack, or stays at
    // the mouse when the pack is full); the left opens the buy dialog at the mouse.
    bool PickUpItem(GuiDynamic* picture, bool rightClicked) override;
    // The item's hint, its requirement (red when the buyer fails it) and, outside the cursor modes, its
    // price (red when the buyer's batteries do not pay it).
    bool ShowItemInfo(GuiDynamic* picture, bool shortInfo) override;
    GuiWindow* Clone() const override;

    // ---- the shop the trader sees ----
    void AddRandomItems(const char* const* files, int count, int minimum, int maximum) override;
    // Every place but the stacking ones emptied, the goods destroyed.
    void RemoveAllItems() override;
    // Emptied, then filled from every entry in order.
    void Restock() override;
    // The trade opens: the buyer is the customer, the shop and the inventory hide together, the pictures
    // are tinted for the buyer.
    void OpenTrade(GuiPanelView* inventory, Actor* customer) override;

    Actor* Buyer() const;
    const std::vector<StockEntry>& Stock() const { return stock; }
    std::vector<StockEntry>& Stock() { return stock; }

private:
    bool IsOurs(const GuiPlace* place) const;
    // The trade ends: the items at the mouse that nobody owns (bought here) into the buyer's pack. Left there,
    // the player's next click on the ground would be spent throwing them down.
    void GiveDraggedGoodsToBuyer();
    // Random goods of the entry's type at the game's progress plus its offset, whole and identified.
    void FillFromEntry(const StockEntry& entry);
    // The item's picture into the first place that takes it; false (the item left to the caller) when none.
    bool Shelve(ItemView* item);

    std::vector<StockEntry> stock;
    Location* buyerWhere = nullptr;
    GameObjectId buyerId;
    bool hasBuyer = false;
};

// A trader's shop read from its "shop" list (window keywords) with the trader as owner, not yet registered.
GuiPanelView* NewShopWindow(const ParconList* list, Actor* owner);
