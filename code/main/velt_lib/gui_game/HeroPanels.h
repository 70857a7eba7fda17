#pragma once
// The hero's three panels, each an item-container window the hero makes from a list of its definition
// file: the inventory (backpack, equipment, quick slots and the service cursor buttons), the characteristics
// (the hero's values in labels and the add-point buttons) and the hi-tech panel (the quick slots the player
// picks a gadget from; it closes on any click).

#include <cstdint>

#include "gui_game/ItemContainerWindow.h"
#include "gui_kit/GuiButton.h"

class GuiLabel;
class ItemView;

// The hero's backpack and equipment. Equipment places refuse items whose requirement the owner misses; the
// pictures are tinted by whether the owner can use their items; the service cursor modes identify, repair
// and charge the item clicked; while a trader's shop is open beside it, the hint shows the price of the
// service or of the sale.
class InventoryWindow : public ItemContainerWindow {
public:
    InventoryWindow() { kindFlags |= kGuiWindowInventory; }

    void Release() override;
    bool Update(const GuiInputFrame& input, bool mouseActive, bool inputActive) override;
    // Hidden: the trade ends and the owner checks its equipment; shown: the pictures are tinted.
    void OnVisibilityChanged(bool fireEvent) override;
    int CheckItemDrop(GuiPlace* place, GuiDynamic* picture) override;
    // The services answer false (nothing done) unless the owner is the hero and the picture shows an item
    // the service applies to. free: identified or charged for nothing; a right click: paid at once; a left
    // click: the service's dialog opens.
    bool IdentifyItem(GuiDynamic* picture, bool rightClicked, bool free) override;
    bool RepairItem(GuiDynamic* picture, bool rightClicked, bool free) override;
    bool ChargeItem(GuiDynamic* picture, bool rightClicked, bool free) override;
    // The base hint, the requirement line and, while trading, the price line of the cursor mode.
    bool ShowItemInfo(GuiDynamic* picture, bool shortInfo) override;
    // While a shop trades beside it, the game keeps its input.
    bool BlocksGameInput() override { return TradeWindow() == nullptr; }

    // The shop window the panel trades with: set by the shop as it opens (the two windows linked), none once
    // the panel hides or the shop is deleted, hidden or not (deleting a window drops its links).
    GuiWindow* TradeWindow() const;
    void SetTradeWindow(GuiWindow* shop);

private:
    GuiWindow* tradeWindow = nullptr;
};

// An add-point button of the characteristics panel: a click spends one of the owner's free points on the
// button's characteristic. Its pictures: "off" while disabled, "on_over" while the mouse is over it or it is
// held, else "on".
class GuiAddPointButton : public GuiButton {
public:
    static constexpr int32_t kNone = 5;

    void FireClick() override;
    void FireDown() override;
    void FireUp() override;
    void FireChangeOver() override;
    void SetEnabled(bool on);
    void UpdatePicture();

    int32_t characteristic = kNone;
    bool enabled = true;
};

// The hero's values in labels, written whenever the hero reports a change and whenever the panel is shown.
class CharacteristicsWindow : public ItemContainerWindow {
public:
    CharacteristicsWindow() { kindFlags |= kGuiWindowCharacteristics; }

    // "addPointBut", "labPoints", the value labels and the three colours; other keys are the window's.
    bool ParseKeyword(ParconCursor& key) override;
    // The base colour given to the labels of values.
    void AfterLoad() override;
    void OnVisibilityChanged(bool fireEvent) override;
    bool BlocksGameInput() override { return true; }
    // A line by the hero's name for it: "level", "life", "energy", "armour", "damage"; null or "" for all.
    void RefreshLine(const char* line) override;

    void RefreshAll();
    void RefreshCharacteristic(int i);
    void RefreshFreePoints();
    void RefreshLevel();
    void RefreshLife();
    void RefreshEnergy();
    void RefreshResist(int i);
    void RefreshFight();
    void RefreshArmour();
    void RefreshDamage();
    // A point of the button's characteristic (0..3) bought with a free point; false without one.
    bool SpendPoint(int32_t characteristic);

    GuiAddPointButton* pointButtons[4] = {};
    GuiLabel* charLabels[4][2] = {};  // base, current
    GuiLabel *labLevelVal = nullptr, *labExpVal = nullptr, *labExpNextVal = nullptr, *labFreePoints = nullptr;
    GuiLabel* labLifeVal[2] = {};    // base, current
    GuiLabel* labEnergyVal[2] = {};  // base, current
    GuiLabel* labResistVal[3] = {};
    GuiLabel *labFightVal = nullptr, *labArmourVal = nullptr, *labDamageVal = nullptr;
    uint32_t fontColorBase = 0, fontColorNow = 0, fontColorInactive = 0;  // 0: not given

private:
    // The label of the rest of the key's list, made in the window.
    GuiLabel* NewLabel(ParconCursor& key);
    void ColourByValue(GuiLabel* label, bool inactive) const;
    void ColourByChange(GuiLabel* label, bool differs) const;
};

// The quick slots the player picks a gadget from: no item can be dropped in; any left click, or a right
// click outside it, closes it.
class HiTechWindow : public ItemContainerWindow {
public:
    HiTechWindow() { kindFlags |= kGuiWindowHiTech; }

    bool Update(const GuiInputFrame& input, bool mouseActive, bool inputActive) override;
    int CheckItemDrop(GuiPlace* /*place*/, GuiDynamic* /*picture*/) override { return 2; }
    bool ShowItemInfo(GuiDynamic* picture, bool shortInfo) override;

protected:
    void AdoptHiTechPlace(GuiHiTechPlace& place) override;
};
