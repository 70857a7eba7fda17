#include "actors/ActorStats.h"

#include <algorithm>
#include <utility>

#include "item_types/ItemTypes.h"

void ActorStats::ApplyItemBonus(const int32_t base[4], int32_t out[4], const ItemBonus& bonus) {
    std::copy(base, base + 4, out);
    const uint8_t mask = bonus.changeMask;
    if ((mask & 1) && (mask & 2))
        std::swap(out[kCharStrength], out[kCharDexterity]);
    else if ((mask & 1) && (mask & 4))
        std::swap(out[kCharStrength], out[kCharKnowledge]);
    else if ((mask & 2) && (mask & 4))
        std::swap(out[kCharDexterity], out[kCharKnowledge]);
    out[0] += bonus.strength;
    out[1] += bonus.dexterity;
    out[2] += bonus.knowledge;
    out[3] += bonus.endurance;
}
