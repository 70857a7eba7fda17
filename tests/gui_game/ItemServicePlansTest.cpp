// What a repair or a recharge reaches with the batteries at hand, and its price.

#include <gtest/gtest.h>

#include <memory>

#include "gui_game/ItemServiceDialogs.h"
#include "items/HiTech.h"
#include "items/Item.h"

TEST(ItemServicePlans, RepairReachesWhatTheMoneyBuysAndAtLeastOnePoint) {
    struct Case {
        const char* what;
        float durability, maximum;
        int32_t fullPrice, money;
        bool ok;
        int32_t reached, cost;
    } cases[] = {
        // Half of the price of 40 repairs all 10 points: 2 batteries a point.
        {"paid in full", 5, 10, 40, 10, true, 10, 10},
        {"two points for four", 5, 10, 40, 4, true, 7, 4},
        {"too poor for a point: one offered", 5, 10, 40, 1, false, 6, 2},
        {"halves round down", 4.5f, 10, 40, 100, true, 10, 11},
        {"nothing missing", 10, 10, 40, 100, false, 10, 0},
    };
    for (const Case& c : cases) {
        Item item;
        item.SetDurability(c.durability);
        item.SetMaxDurability(c.maximum);
        item.fullPrice = c.fullPrice;
        const ServicePlan plan = RepairPlan(item, c.money, 1);
        EXPECT_EQ(plan.ok, c.ok) << c.what;
        EXPECT_EQ(plan.value, c.reached) << c.what;
        EXPECT_EQ(plan.cost, c.cost) << c.what;
    }
    Item whole;
    const ServicePlan plan = RepairPlan(whole, 100, 1);
    EXPECT_FALSE(plan.ok) << "no durability at all";
    EXPECT_EQ(plan.cost, 0);
}

TEST(ItemServicePlans, ChargeBuysWholeChargesAndAChargeForNothingIsFree) {
    struct Case {
        int32_t charges, cost, money;
        bool ok;
        int32_t reached, price;
    } cases[] = {
        {1, 7, 21, true, 4, 21},  // three for 21
        {1, 7, 7, true, 2, 7},    // one for 7
        {1, 7, 6, false, 2, 7},   // none affordable: one offered
        {4, 7, 50, false, 4, 0},  // full
        {1, 0, 0, true, 4, 0},    // a charge that costs nothing: all of them, and no division by zero
    };
    for (const Case& c : cases) {
        HiTech gadget;
        gadget.maxCharges = 4;
        gadget.charges = c.charges;
        gadget.chargeCost = c.cost;
        const ServicePlan plan = ChargePlan(gadget, c.money, 1);
        EXPECT_EQ(plan.ok, c.ok) << c.money;
        EXPECT_EQ(plan.value, c.reached) << c.money;
        EXPECT_EQ(plan.cost, c.price) << c.money;
    }
}
