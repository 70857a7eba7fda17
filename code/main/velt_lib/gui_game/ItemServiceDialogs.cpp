/*
 * Builds the small windows that identify, repair, charge or buy one item for batteries taken from
 * the actor's backpack. OpenItemServiceDialog picks the dialog, hands it to the GUI manager and
 * then calls its Open, which adds the rows and lets Finish add price, button and position. Repair
 * and charge first ask a plan how much the money reaches for; the planned value and cost are shown
 * and also stored in the button's command. The command keeps a ServiceTarget, not pointers, and
 * finds item and actor again when pressed, since either may be gone by then. Batteries are taken
 * only at that moment, and the dialog closes unless the service was refused.
 */
#include "gui_game/ItemServiceDialogs.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "actors/Actor.h"
#include "foundation/Local.h"
#include "gui/GuiManager.h"
#include "gui_game/ItemPlaces.h"
#include "gui_game/ItemServicePlans.h"
#include "gui_kit/GuiImage.h"
#include "items/HiTech.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "location/Location.h"

namespace {

constexpr uint32_t kPriceColour = 0xFFAABBFF, kShortColour = 0xFFFF5555, kNowColour = 0xFFFFFFFF,
                   kGreyColour = 0x99999999, kCurrentColour = 0xFF99AACC;

// The text of the key, empty when the language lacks it.
std::string Text(const char* key) {
    // The lookup may yield null, and a std::string must not be built from a null pointer.
    const char* text = localTable.Get(key, true);
    return text ? text : "";
}

int32_t RoundHalfDown(float v) { return GuiRoundHalfDown(v); }

const char* ItemName(const ItemView& item) {
    const char* name = item.DisplayName();
    return name ? name : item.name;
}

// The money: the batteries in the actor's backpack, none without an actor.
int32_t Money(const Actor* actor) { return actor ? actor->Equipment().CountBatteries() : 0; }

// Rows common to every dialog after its own: the price, "now" (a button running the command when the
// money pays the price) and cancel; then the window's size and place at the mouse.
void Finish(GuiRowDialog& dialog, float x, float y, int32_t price, int32_t money, bool freeRefused, const char* nowKey,
            std::unique_ptr<GuiRowCommand> command) {
    // With freeRefused a price of 0 counts as not payable: an item already whole or fully charged
    // gets a grey label instead of a button. Buying passes false, so an item priced 0 can still be
    // taken.
    const bool payable = money >= price && !(freeRefused && price < 1);
    const std::string priceText = std::to_string(price);
    const std::string nowText = Text(nowKey);
    dialog.AddRow(GuiRowDialog::kRowLabel, priceText.c_str(), payable ? kPriceColour : kShortColour, 0.62f, 10.0f);
    if (payable) {
        auto* now = static_cast<GuiRowButton*>(
            dialog.AddRow(GuiRowDialog::kRowButton, nowText.c_str(), kNowColour, 0.55f, 2.0f));
        // The button takes over the command here; in the other branch it is destroyed when Finish
        // returns.
        now->SetCommand(std::move(command));
    } else {
        dialog.AddRow(GuiRowDialog::kRowLabel, nowText.c_str(), kGreyColour, 0.55f, 2.0f);
    }
    dialog.AddCancelRow();
    // Measured only after the last row is in, as the size depends on all of them.
    const float w = dialog.MinWidth(), h = dialog.MinHeight();
    const float sx = dialog.Scale().x, sy = dialog.Scale().y;
    const float screenW = GuiScreenWidth(), screenH = GuiScreenHeight();
    const float bottom = std::min(y - 40 * sy, screenH - h - 10 * sy);
    // Centred on x, then kept 10 scaled units inside both sides. With a screen 800 wide, w 200 and
    // scale 1, x 790 gives min(690, 590) = 590, and x 50 gives max(10, -50) = 10. The left margin
    // is applied last, so it wins when the window is too wide for both.
    const float left = std::max(10 * sx, std::min(x - w / 2, screenW - w - 10 * sx));
    dialog.SetScreenRect(left, bottom, w, h);
    dialog.DeleteOnClose();
}

// The settings of every dialog before its rows.
void Begin(GuiRowDialog& dialog) {
    dialog.SetFontSize(0.5f);
    dialog.stMarginSize = 20.0f;
}

// A "now" command: the item and the actor found again; nothing while an item is dragged.
class ServiceCommand : public GuiRowCommand {
public:
    explicit ServiceCommand(const ServiceTarget& target) : target(target) {}
    void Execute() final {
        // Leaves the dialog open, so the button can be pressed again once the drag has ended.
        if (gui.DraggingItem()) return;
        Actor* actor = target.FindActor();
        GuiDynamic* picture = target.FindPicture();
        auto* item = picture ? dynamic_cast<Item*>(picture->pItem) : nullptr;
        // The item or the actor is gone: the choice does nothing; cancel still closes the dialog.
        if (!actor || !item) return;
        // Close comes last: the dialog is set to be deleted on closing, and the button holding
        // this command belongs to it. Use no member of the command after it.
        if (Perform(*item, *picture, *actor)) Close();
    }

protected:
    // The service; false when it was refused and the dialog stays.
    virtual bool Perform(Item& item, GuiDynamic& picture, Actor& actor) = 0;
    void Close() {
        GuiWindow* window = button ? button->Window() : nullptr;
        if (window && window->Manager()) window->Manager()->ShowWindow(window, false);
    }

private:
    ServiceTarget target;
};

class IdentifyCommand : public ServiceCommand {
public:
    using ServiceCommand::ServiceCommand;
    bool Perform(Item& item, GuiDynamic&, Actor& actor) override {
        actor.Equipment().AddBatteries(-identifyPrice);
        item.SetUnidentified(false);
        return true;
    }
};

class RepairCommand : public ServiceCommand {
public:
    RepairCommand(const ServiceTarget& target, int32_t durability, int32_t cost)
        : ServiceCommand(target), durability(durability), cost(cost) {}
    bool Perform(Item& item, GuiDynamic&, Actor& actor) override {
        actor.Equipment().AddBatteries(-cost);
        // The planned value is a rounded whole number and may exceed the real maximum: a maximum
        // of 49.6 is planned as 50, and the min brings it back to 49.6.
        item.SetDurability(std::min(item.MaxDurability(), static_cast<float>(durability)));
        return true;
    }

private:
    int32_t durability, cost;
};

class ChargeCommand : public ServiceCommand {
public:
    ChargeCommand(const ServiceTarget& target, int32_t charges, int32_t cost)
        : ServiceCommand(target), charges(charges), cost(cost) {}
    bool Perform(Item& item, GuiDynamic&, Actor& actor) override {
        auto* hiTech = dynamic_cast<HiTech*>(&item);
        // Tested before any battery is taken; an item of another kind costs nothing and the dialog
        // just closes.
        if (!hiTech) return true;
        actor.Equipment().AddBatteries(-cost);
        // The stored number is the total to reach, not an amount to add.
        hiTech->SetCharges(std::min(charges, hiTech->maxCharges));
        return true;
    }

private:
    int32_t charges, cost;
};

class BuyCommand : public ServiceCommand {
public:
    using ServiceCommand::ServiceCommand;
    bool Perform(Item& item, GuiDynamic& picture, Actor& buyer) override {
        // A picture in a multi-place stays: nothing is bought.
        if (!gui.DragWindow().PickUpFromPlace(&picture)) return false;
        buyer.Equipment().AddBatteries(-item.GetPrice());
        return true;
    }
};

}  // namespace

// ---------------------------------------------------------------- plans

ServicePlan RepairPlan(const ItemView& item, int32_t money, int32_t minStep) {
    ServicePlan plan;
    if (!(item.MaxDurability() > 0)) return plan;
    // Both are rounded before they are compared, so 49.7 of 50 counts as whole and nothing is
    // missing.
    const int32_t current = RoundHalfDown(item.Durability()), maximum = RoundHalfDown(item.MaxDurability());
    const int32_t missing = maximum - current;
    plan.value = maximum;
    if (missing <= 0) return plan;
    const auto* priced = dynamic_cast<const Item*>(&item);
    const int32_t fullCost = priced ? priced->RepairCost() : 0;
    // A full repair uses the item's own RepairCost; the price per point below serves only when the
    // money falls short of that.
    if (fullCost <= money) {
        plan.cost = fullCost;
        plan.ok = true;
        return plan;
    }
    const float perPoint = (priced ? priced->BaseRepairValue() : 0.0f) / static_cast<float>(maximum);
    // As many whole points as the money buys, at most those missing. With a base value of 100,
    // maximum 50, current 20 and money 25, a point costs 2: 12.5 becomes 12 points, cost 24, value
    // 32. A price per point of 0 would divide by zero, so then all missing points are taken.
    int32_t points =
        perPoint > 0 ? static_cast<int32_t>(std::min(static_cast<float>(money) / perPoint, static_cast<float>(missing)))
                     : missing;
    // Too little money for one point: the smallest step is planned anyway, so the dialog can show
    // its price. With money 1 in the example above that is 1 point for 2, and ok is false.
    if (points == 0) points = std::min(missing, minStep);
    plan.cost = static_cast<int32_t>(static_cast<float>(points) * perPoint);
    plan.value = current + points;
    plan.ok = plan.cost <= money;
    return plan;
}

ServicePlan ChargePlan(const ItemView& item, int32_t money, int32_t minStep) {
    ServicePlan plan;
    const auto* hiTech = dynamic_cast<const HiTech*>(&item);
    if (!hiTech) return plan;
    // A charge that costs nothing: all that are missing are affordable.
    const int64_t affordable = hiTech->chargeCost > 0 ? money / hiTech->chargeCost : INT32_MAX;
    const int32_t missing = hiTech->maxCharges - hiTech->charges;
    // With cost 5 a charge, money 12 and 7 of 10 charges, 2 are affordable and 3 missing: n is 2,
    // cost 10, value 9. The outer max keeps n from going negative when an item holds more than its
    // maximum.
    int32_t n = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(affordable, missing)));
    plan.ok = n != 0;
    // With money 3 in that example n becomes minStep 1: cost 5, value 8, ok already false. A full
    // item keeps n 0 and so costs 0.
    if (n == 0 && missing > 0) n = minStep;
    plan.cost = hiTech->chargeCost * n;
    plan.value = hiTech->charges + n;
    return plan;
}

// ---------------------------------------------------------------- finding the item and the actor again

ServiceTarget::ServiceTarget(ItemView* item, Actor* actor) : where(CurrentLocation()) {
    if (item) itemSerial = item->Serial();
    if (actor) {
        hasActor = true;
        actorId = actor->id;
    }
}

Actor* ServiceTarget::FindActor() const {
    // The location is compared with the current one before it is used, so one that was left is
    // never dereferenced. The id is looked up only in the object list of the location where the
    // target was made.
    if (!hasActor || !where || where != CurrentLocation() || !where->Objects()) return nullptr;
    return dynamic_cast<Actor*>(where->Objects()->Get(actorId));
}

// Searches the places of every window, multi-places included, and returns the first picture whose
// item has the serial. A picture lying in no place is not found, so the command then does nothing.
GuiDynamic* ServiceTarget::FindPicture() const {
    if (itemSerial == 0) return nullptr;
    for (GuiWindow* window : gui.Windows())
        for (GuiObject* object : window->Objects()) {
            if (!object->IsKind(kGuiKindPlace)) continue;
            for (GuiDynamic* picture : static_cast<GuiPlace*>(object)->pictures)
                if (picture->pItem && picture->pItem->Serial() == itemSerial) return picture;
        }
    return nullptr;
}

// ---------------------------------------------------------------- the dialogs

void IdentifyDialog::Open(float x, float y, ItemView* item, Actor* actor) {
    Begin(*this);
    AddRow(kRowLabel, ItemName(*item), 0, 0.7f, 10.0f);
    AddRow(kRowLabel, Text("c.identifyValue").c_str(), 0, 0.5f, 0.0f);
    Finish(*this, x, y, identifyPrice, Money(actor), true, "c.identifyNow",
           std::make_unique<IdentifyCommand>(ServiceTarget(item, actor)));
}

void RepairDialog::Open(float x, float y, ItemView* item, Actor* actor) {
    Begin(*this);
    const int32_t money = Money(actor);
    const ServicePlan plan = RepairPlan(*item, money, 1);
    const int32_t maximum = RoundHalfDown(item->MaxDurability());
    AddRow(kRowLabel, ItemName(*item), 0, 0.7f, 7.0f);
    // A language without this text gets no row for the current state.
    if (!Text("c._durablity").empty())
        AddRow(kRowLabel, ServiceLine("c._durablity", "ii", RoundHalfDown(item->Durability()), maximum).c_str(),
               kCurrentColour, 0.53f, 6.0f);
    const std::string value =
        plan.value != maximum ? ServiceLine("c._repairValueTo", "i", plan.value) : Text("c.repairValue");
    AddRow(kRowLabel, value.c_str(), 0, 0.5f, 0.0f);
    Finish(*this, x, y, plan.cost, money, true, "c.repairNow",
           std::make_unique<RepairCommand>(ServiceTarget(item, actor), plan.value, plan.cost));
}

void ChargeDialog::Open(float x, float y, ItemView* item, Actor* actor) {
    Begin(*this);
    const int32_t money = Money(actor);
    const ServicePlan plan = ChargePlan(*item, money, 1);
    const auto* hiTech = dynamic_cast<const HiTech*>(item);
    // An item that is not hi-tech shows 0 of 0.
    const int32_t charges = hiTech ? hiTech->charges : 0, maximum = hiTech ? hiTech->maxCharges : 0;
    AddRow(kRowLabel, ItemName(*item), 0, 0.7f, 7.0f);
    if (!Text("c._hiTechUsagesCount").empty())
        AddRow(kRowLabel, ServiceLine("c._hiTechUsagesCount", "ii", charges, maximum).c_str(), kCurrentColour, 0.53f,
               6.0f);
    const std::string value =
        plan.value == maximum ? Text("c.chargeValue") : ServiceLine("c._chargeValueTo", "i", plan.value);
    AddRow(kRowLabel, value.c_str(), 0, 0.5f, 0.0f);
    Finish(*this, x, y, plan.cost, money, true, "c.chargeNow",
           std::make_unique<ChargeCommand>(ServiceTarget(item, actor), plan.value, plan.cost));
}

void BuyDialog::Open(float x, float y, ItemView* item, Actor* actor) {
    Begin(*this);
    const auto* priced = dynamic_cast<const Item*>(item);
    AddRow(kRowLabel, ItemName(*item), 0, 0.7f, 10.0f);
    AddRow(kRowLabel, Text("c.buyValue").c_str(), 0, 0.5f, 0.0f);
    Finish(*this, x, y, priced ? priced->GetPrice() : 0, Money(actor), false, "c.buy",
           std::make_unique<BuyCommand>(ServiceTarget(item, actor)));
}

// Takes exactly one class bit; a combination of bits matches no case and gives null. The returned
// pointer does not own the dialog, which is deleted on closing.
ItemServiceDialog* OpenItemServiceDialog(uint32_t classBit, float x, float y, ItemView* item, Actor* actor) {
    if (!item) return nullptr;
    std::unique_ptr<ItemServiceDialog> dialog;
    switch (classBit) {
    case kGuiWindowIdentify: dialog = std::make_unique<IdentifyDialog>(); break;
    case kGuiWindowRepair: dialog = std::make_unique<RepairDialog>(); break;
    case kGuiWindowCharge: dialog = std::make_unique<ChargeDialog>(); break;
    case kGuiWindowBuy: dialog = std::make_unique<BuyDialog>(); break;
    default: return nullptr;
    }
    static unsigned counter = 0;
    char name[40];
    // The running number gives each dialog its own window name, "itemService1" first.
    std::snprintf(name, sizeof name, "itemService%u", ++counter);
    // The dialog takes the frame template's look; without one it is shown plain.
    ItemServiceDialog* shown = dialog.get();
    if (gui.InstantiateTemplate("sizeable", name, shown)) {
        // The manager has the window now, so the unique_ptr must let go or it would be deleted
        // twice; shown remains usable for the calls below.
        dialog.release();
    } else {
        dialog->SetName(name);
        gui.RegisterWindow(dialog.release(), false);
    }
    shown->Open(x, y, item, actor);
    gui.ShowWindow(shown, true, true, true);
    return shown;
}
