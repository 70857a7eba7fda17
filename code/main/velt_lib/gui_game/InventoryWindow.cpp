/*
 * Runs the inventory panel: picture tints, drop checks, the identify, repair and charge services,
 * and the item hint with its prices. The services share one pattern: check the hero and the item,
 * then act at once for a free use or a right click, or open a dialog for a left click. Their true
 * answer means that the service applies to the item, not that it was carried out. ShowItemInfo
 * adds a price line only while TradeWindow finds a linked shop, and the cursor mode chooses which
 * price that is.
 */
#include <algorithm>
#include <string>

#include "actors/Actor.h"
#include "actors/ItemView.h"
#include "foundation/Local.h"
#include "gui/GuiManager.h"
#include "gui_game/HeroPanels.h"
#include "gui_game/ItemPlaces.h"
#include "gui_game/ItemServiceDialogs.h"
#include "gui_game/ItemServicePlans.h"
#include "gui_kit/GuiImage.h"
#include "gui_kit/GuiInputFrame.h"
#include "items/HiTech.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"

namespace {

// The GUI's cursor modes of the services.
constexpr uint32_t kModeRepair = 1, kModeCharge = 2, kModeIdentify = 4;
constexpr uint32_t kAffordable = 0xFFFFF4D8, kUnaffordable = 0xFFFF6666;

// A missing text becomes an empty string, since a std::string must not be built from null.
std::string LocalText(const char* key) {
    const char* text = localTable.Get(key, true);
    return text ? text : "";
}

// "text:  price" in the colour of whether the batteries pay the price.
void AddPriceHint(const std::string& text, int32_t price, int32_t batteries) {
    const std::string line = text + ":  " + std::to_string(price);
    // Having exactly the price is enough: 50 batteries for a price of 50 show the affordable
    // colour.
    gui.AddHint(line.c_str(), batteries >= price ? kAffordable : kUnaffordable, 1);
}

// A left click in a service mode opens the service's dialog for the item at the mouse.
void OpenServiceDialog(uint32_t dialogClass, ItemView* item, Actor* hero) {
    // The mouse's y is turned over for the dialog: on a screen 768 high, a y of 100 is passed as
    // 668.
    OpenItemServiceDialog(dialogClass, static_cast<float>(GuiInputFrame::Pass().X()),
                          GuiScreenHeight() - static_cast<float>(GuiInputFrame::Pass().Y()), item, hero);
}

int32_t BatteriesOf(const Actor* actor) { return actor ? actor->Equipment().CountBatteries() : 0; }

}  // namespace

void InventoryWindow::Release() {
    ItemContainerWindow::Release();
    tradeWindow = nullptr;
}

// The stored pointer counts only while the link exists. Deleting the shop drops the link but
// leaves this field set, so other code should ask here and not read the field.
GuiWindow* InventoryWindow::TradeWindow() const { return tradeWindow && LinkedTo(tradeWindow) ? tradeWindow : nullptr; }

// Null ends the trade for this panel without touching a link made earlier.
void InventoryWindow::SetTradeWindow(GuiWindow* shop) {
    tradeWindow = shop;
    if (shop) Link(shop, true);
}

bool InventoryWindow::Update(const GuiInputFrame& input, bool mouseActive, bool inputActive) {
    // Repeated on each update, so the tints follow changes in what the owner can use.
    TintItemPictures(owner);
    return ItemContainerWindow::Update(input, mouseActive, inputActive);
}

void InventoryWindow::OnVisibilityChanged(bool fireEvent) {
    ItemContainerWindow::OnVisibilityChanged(fireEvent);
    if (!visible) {
        // Forgetting the shop here means that showing the panel again does not resume the trade;
        // the shop has to set itself anew.
        tradeWindow = nullptr;
        if (owner) owner->Stats().CheckEquipment();
    } else {
        TintItemPictures(owner);
    }
}

// The requirement test comes before the base check and concerns only places outside the backpack,
// so an item the owner cannot use may still be stored. The answer 2 is a refusal, as ShowItemInfo
// also reads it from the shop.
int InventoryWindow::CheckItemDrop(GuiPlace* place, GuiDynamic* picture) {
    if (place && !place->isInventory && picture && picture->pItem && owner &&
        !owner->Stats().MeetsRequirements(picture->pItem))
        return 2;
    return ItemContainerWindow::CheckItemDrop(place, picture);
}

bool InventoryWindow::IdentifyItem(GuiDynamic* picture, bool rightClicked, bool free) {
    Actor* hero = HeroOwner();
    auto* item = picture ? dynamic_cast<Item*>(picture->pItem) : nullptr;
    if (!hero || !item || !item->Unidentified()) return false;
    if (free) {
        item->SetUnidentified(false);
    } else if (rightClicked) {
        // With too few batteries nothing changes and no dialog opens, yet the answer is still
        // true.
        if (hero->Equipment().CountBatteries() >= identifyPrice) {
            item->SetUnidentified(false);
            hero->Equipment().AddBatteries(-identifyPrice);
        }
    } else {
        OpenServiceDialog(kGuiWindowIdentify, item, hero);
    }
    return true;
}

bool InventoryWindow::RepairItem(GuiDynamic* picture, bool rightClicked, bool free) {
    Actor* hero = HeroOwner();
    auto* item = picture ? dynamic_cast<Item*>(picture->pItem) : nullptr;
    // An item with no repair cost has nothing to repair, so no dialog opens for it.
    if (!hero || !item || item->RepairCost() <= 0) return false;
    if (free || rightClicked) {
        // An item scanner's free mode still pays for a repair.
        const ServicePlan plan = RepairPlan(*item, hero->Equipment().CountBatteries(), 1);
        if (plan.ok) {
            hero->Equipment().AddBatteries(-plan.cost);
            // The plan's value is a whole number and the maximum need not be: a value of 50 is
            // held at 49.6 when that is the maximum.
            item->SetDurability(std::min(item->MaxDurability(), static_cast<float>(plan.value)));
        }
    } else {
        OpenServiceDialog(kGuiWindowRepair, item, hero);
    }
    return true;
}

bool InventoryWindow::ChargeItem(GuiDynamic* picture, bool rightClicked, bool free) {
    Actor* hero = HeroOwner();
    auto* gadget = picture && picture->pItem && (picture->pItem->kind & kKindHiTech)
                       ? dynamic_cast<HiTech*>(picture->pItem)
                       : nullptr;
    if (!hero || !gadget || gadget->RechargeCost() <= 0) return false;
    if (free) {
        // Unlike a repair, a free charge fills the gadget without a plan or a payment.
        gadget->SetCharges(gadget->maxCharges);
    } else if (rightClicked) {
        const ServicePlan plan = ChargePlan(*gadget, hero->Equipment().CountBatteries(), 1);
        if (plan.ok) {
            hero->Equipment().AddBatteries(-plan.cost);
            // Keeps the charges within the gadget's maximum whatever the plan's value is.
            gadget->SetCharges(std::min(plan.value, gadget->maxCharges));
        }
    } else {
        OpenServiceDialog(kGuiWindowCharge, gadget, hero);
    }
    return true;
}

bool InventoryWindow::ShowItemInfo(GuiDynamic* picture, bool shortInfo) {
    // The base class adds its hint, but its answer is not used; the checks below decide the
    // result.
    ItemContainerWindow::ShowItemInfo(picture, shortInfo);
    if (!picture || !picture->pItem) return false;
    if (shortInfo) return true;
    AddRequirementHint(picture->pItem);
    GuiWindow* trade = TradeWindow();
    if (!trade) return true;
    ItemView* view = picture->pItem;
    auto* item = dynamic_cast<Item*>(view);
    // The mode is tested bit by bit, repair before identify before charge; with none of the three
    // set, the line is about selling.
    const uint32_t mode = gui.CursorMode();
    if (mode & kModeRepair) {
        // An undamaged item, or one without durability, gets no price line in repair mode.
        if (item && item->MaxDurability() > 0 && item->MaxDurability() > item->Durability()) {
            int32_t reach = GuiRoundHalfDown(item->MaxDurability()), price = item->RepairCost();
            // For an item with an owner, the plan replaces the full repair with the value and cost
            // worked out from that owner's batteries.
            if (item->Owner()) {
                const ServicePlan plan = RepairPlan(*item, BatteriesOf(item->Owner()), 1);
                reach = plan.value;
                price = plan.cost;
            }
            if (price > 0) {
                const std::string text = reach != static_cast<int32_t>(item->MaxDurability())
                                             ? ServiceLine("c._repairValueTo", "i", reach)
                                             : LocalText("c.repairValue");
                AddPriceHint(text, price, BatteriesOf(item->Owner()));
            }
        }
    } else if (mode & kModeIdentify) {
        if (view->Unidentified()) {
            // The mode's bits are matched against the item's type bits; with none in common, the
            // hint is a refusal instead of a price.
            if (mode & view->ItemType())
                AddPriceHint(LocalText("c.identifyValue"), identifyPrice, BatteriesOf(owner));
            else if (const char* refused = localTable.Get("c.dontInidentifyNow", true))
                gui.AddHint(refused, kUnaffordable, 1);
        }
    } else if (mode & kModeCharge) {
        const auto* gadget = (view->kind & kKindHiTech) ? dynamic_cast<const HiTech*>(view) : nullptr;
        // This is the price of a single charge, not of filling the gadget; a full gadget gets no
        // line.
        if (gadget && gadget->charges < gadget->maxCharges && gadget->chargeCost > 0)
            AddPriceHint(LocalText("c.1chargeValue"), gadget->chargeCost, BatteriesOf(owner));
    } else if (trade->CheckItemDrop(nullptr, picture) != 2) {
        // Nothing is paid by the owner here, so the affordable colour is used whatever the price;
        // a picture whose item is not an Item shows 0.
        const std::string line = LocalText("c.sellValue") + ":  " + std::to_string(item ? item->GetCurrentPrice() : 0);
        gui.AddHint(line.c_str(), kAffordable, 1);
    } else {
        gui.AddHint(LocalText("c.cantSellHere").c_str(), kUnaffordable, 1);
    }
    return true;
}
