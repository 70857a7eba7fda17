#pragma once
// The paid item services as pop-up row dialogs: identifying, repairing and charging one of the hero's items
// and buying one from a trader's shop. Each shows the item's name, what the service gives, the price in
// batteries (blue when it can be paid, red otherwise), a "now" row (a button, or grey text when the price
// cannot be paid) and cancel (Esc). The dialog stands centred on the mouse, 40 scaled pixels below it when
// there is room, 10 scaled pixels inside the screen's edges; hidden, it is deleted.
//
// The "now" commands keep the actor by id in its location and the item by its serial, and find both again
// when chosen: when either is gone, the item no longer lies in a place of a window or an item is being
// dragged, the choice changes nothing (a gone item or actor only closes the dialog).

#include <cstdint>

#include "gui/GuiSizeable.h"
#include "objects/Object.h"

class Actor;
class GuiDynamic;
class ItemView;
class Location;

// What a repair or a charge offers for the money: the new durability or charges and the cost; ok when
// the money pays it.
struct ServicePlan {
    bool ok = false;
    int32_t value = 0;
    int32_t cost = 0;
};

// As many durability points as the money buys, at least minStep (priced even when unaffordable); the whole
// repair when the money pays it. Not ok (value the maximum, cost 0) for an item that is whole or does not
// wear.
ServicePlan RepairPlan(const ItemView& item, int32_t money, int32_t minStep);
// As many charges as the money buys, at least minStep while some are missing.
ServicePlan ChargePlan(const ItemView& item, int32_t money, int32_t minStep);

// An actor by id in the current location and an item by serial among the pictures in the windows' places.
class ServiceTarget {
public:
    ServiceTarget(ItemView* item, Actor* actor);
    Actor* FindActor() const;
    // The picture of the item while it lies in a place of a window of the GUI manager; null otherwise.
    GuiDynamic* FindPicture() const;

private:
    Location* where = nullptr;
    GameObjectId actorId;
    bool hasActor = false;
    uint32_t itemSerial = 0;
};

class ItemServiceDialog : public GuiRowDialog {
public:
    // (x, y): the mouse, y upward. The rows for the item and the actor (money 0 without one).
    virtual void Open(float x, float y, ItemView* item, Actor* actor) = 0;
};

class IdentifyDialog : public ItemServiceDialog {
public:
    IdentifyDialog() { kindFlags |= kGuiWindowIdentify; }
    void Open(float x, float y, ItemView* item, Actor* actor) override;
};

class RepairDialog : public ItemServiceDialog {
public:
    RepairDialog() { kindFlags |= kGuiWindowRepair; }
    void Open(float x, float y, ItemView* item, Actor* actor) override;
};

class ChargeDialog : public ItemServiceDialog {
public:
    ChargeDialog() { kindFlags |= kGuiWindowCharge; }
    void Open(float x, float y, ItemView* item, Actor* actor) override;
};

class BuyDialog : public ItemServiceDialog {
public:
    BuyDialog() { kindFlags |= kGuiWindowBuy; }
    void Open(float x, float y, ItemView* item, Actor* actor) override;
};

// The dialog of the class bit (kGuiWindowIdentify, kGuiWindowRepair, kGuiWindowCharge or kGuiWindowBuy) for
// the item, made with the look of the "sizeable" template, registered and shown modal at the mouse point
// (x, y with y upward). Null for another bit or no item.
ItemServiceDialog* OpenItemServiceDialog(uint32_t classBit, float x, float y, ItemView* item, Actor* actor);
