/*
 * Works out what a repair or recharge would reach for a given amount of money, without changing
 * the item. Both plans first see how much is missing, then how much of it the money buys, and fall
 * back to minStep so that a dialog still has a price to show. The result tells whether the service
 * can go ahead, separately from the numbers written.
 */
#include "gui/ItemServicePlans.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "actors/ItemView.h"
#include "foundation/Local.h"
#include "items/HiTech.h"
#include "items/Item.h"
#include "items/ItemText.h"

// 2.5 gives ceil(2.0) = 2, and 2.6 gives ceil(2.1) = 3.
int32_t RoundHalfDown(float value) { return static_cast<int32_t>(std::ceil(value - 0.5f)); }

bool RepairPlan(const ItemView* item, int32_t money, int32_t minStep, int32_t* newDurability, int32_t* cost) {
    const auto* goods = dynamic_cast<const Item*>(item);
    // On this way out the two outputs are left unwritten.
    if (!goods || goods->maxDurability <= 0) return false;
    const int32_t current = RoundHalfDown(goods->durability), maximum = RoundHalfDown(goods->maxDurability);
    const int32_t missing = maximum - current;
    if (missing <= 0) {
        *newDurability = maximum;
        *cost = 0;
        return false;
    }
    const int32_t full = goods->RepairCost();
    if (full <= money) {
        *newDurability = maximum;
        *cost = full;
        return true;
    }
    const float perPoint = goods->BaseRepairValue() / static_cast<float>(maximum);
    int32_t points = missing;
    // With a maximum of 100, a base value of 200 and 50 money, a point costs 2, so 25 points are
    // bought: durability 40 becomes 65 for 50.
    if (perPoint > 0) points = static_cast<int32_t>(std::min<float>(static_cast<float>(money) / perPoint, missing));
    if (points <= 0) points = std::min(missing, minStep);
    *cost = RoundHalfDown(static_cast<float>(points) * perPoint);
    *newDurability = current + points;
    return *cost <= money;
}

bool ChargePlan(const ItemView* item, int32_t money, int32_t minStep, int32_t* newCharges, int32_t* cost) {
    const auto* gadget = dynamic_cast<const HiTech*>(item);
    if (!gadget) return false;
    const int32_t missing = std::max(0, gadget->maxCharges - gadget->charges);
    // A charge that costs nothing: every missing one is affordable.
    const int32_t affordable = gadget->chargeCost > 0 ? std::max(0, money) / gadget->chargeCost : missing;
    // With 4 of 10 charges, a cost of 30 and 100 money, 3 are affordable: the plan is 7 charges
    // for 90.
    const int32_t reachable = std::min(affordable, missing);
    int32_t n = reachable;
    if (n == 0 && missing > 0) n = minStep;
    *cost = gadget->chargeCost * n;
    *newCharges = gadget->charges + n;
    // Tests what the money reaches, not n, so a plan filled in from minStep is priced but still
    // reported as false.
    return reachable != 0;
}

std::string ServiceLine(const char* key, const char* kinds, int32_t a, int32_t b) {
    if (const char* format = CheckedItemFormat(key, kinds)) {
        // The format takes no more conversions than the kinds: extra numbers are never read.
        return std::strlen(kinds) < 2 ? FormatItemLine(format, a) : FormatItemLine(format, a, b);
    }
    const char* text = localTable.Get(key, true);
    return text ? text : "";
}
