#pragma once
// What a paid service on one item can reach with the batteries at hand: the repair and charge plans that
// the service dialogs and the inventory's instant services share, and the localised lines that show them.

#include <cstdint>
#include <string>

class ItemView;

// The durability a repair reaches with the money and its cost. A repair the money pays in full reaches the
// maximum; otherwise as many points as the money buys, and at least minStep (priced, whether affordable or
// not). False when nothing needs repair or the cost is above the money; nothing is given for an item
// without durability.
bool RepairPlan(const ItemView* item, int32_t money, int32_t minStep, int32_t* newDurability, int32_t* cost);
// The charges a recharge reaches with the money and its cost: as many charges as the money buys, else
// minStep when some are missing. False when the money buys no charge or none is missing.
bool ChargePlan(const ItemView* item, int32_t money, int32_t minStep, int32_t* newCharges, int32_t* cost);
// The nearest whole number, a half rounded down.
int32_t RoundHalfDown(float value);

// The localised line of the key filled with the numbers, when its conversions are the integers the kinds
// name ("i", "ii") besides "%%"; else its text as it stands; empty when the key is missing.
std::string ServiceLine(const char* key, const char* kinds, int32_t a = 0, int32_t b = 0);
