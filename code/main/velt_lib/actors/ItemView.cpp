/*
 * Carries out the few item operations that need more than a field access. An item's count is
 * stored and passed on to its picture when it has one, and its single property is added into a
 * bonus total that can be handed from one item to the next. Whole-number characteristics go
 * through a clamping helper, while the float totals are added directly.
 */
#include "actors/ItemView.h"

#include <cstdint>

#include "actors/ActorsHooks.h"
#include "actors/GuiView.h"

GuiViewHooks guiViewHooks;

namespace {

// A characteristic plus the property, the sum truncated (and kept within 32 bits).
void AddWhole(int32_t& points, float value) {
    // A double holds every 32-bit integer exactly, so the range tests see the true size of the sum
    // before it is cast.
    const double sum = static_cast<double>(points) + value;
    // 10 plus 2.7 gives 12. A sum that is not a number fails sum == sum and leaves the points as
    // they were.
    points = sum >= 2147483647.0    ? INT32_MAX
             : sum <= -2147483648.0 ? INT32_MIN
             : sum == sum           ? static_cast<int32_t>(sum)
                                    : points;
}

}  // namespace

uint32_t ItemView::NextItemSerial() {
    static uint32_t last = 0;
    return ++last;
}

void ItemView::SetQuantity(int32_t n) {
    quantity = n;
    if (pGuiObject) pGuiObject->ShowQuantity(n);
}

void ItemView::AddPropertyTo(ItemBonus& bonus) const {
    bonus.fightFactor += addFightFactor;
    // Exclusive or makes equal bits cancel: two items with mask 1 leave that bit at 0, a third
    // sets it again.
    bonus.changeMask ^= changeMask;
    switch (propertyKind) {
    case kPropStrength: AddWhole(bonus.strength, propertyValue); break;
    case kPropDexterity: AddWhole(bonus.dexterity, propertyValue); break;
    case kPropKnowledge: AddWhole(bonus.knowledge, propertyValue); break;
    case kPropEndurance: AddWhole(bonus.endurance, propertyValue); break;
    case kPropAll:
        for (int32_t* points : {&bonus.strength, &bonus.dexterity, &bonus.knowledge, &bonus.endurance})
            AddWhole(*points, propertyValue);
        break;
    case kPropLife: bonus.life += propertyValue; break;
    case kPropEnergy: bonus.energy += propertyValue; break;
    case kPropFight: bonus.fight += propertyValue; break;
    case kPropDamage: bonus.damage += propertyValue; break;
    case kPropArmour: bonus.armour += propertyValue; break;
    case kPropResist1: bonus.resist1 += propertyValue; break;
    case kPropResist2: bonus.resist2 += propertyValue; break;
    case kPropResist3: bonus.resist3 += propertyValue; break;
    case kPropResistAll:
        bonus.resist1 += propertyValue;
        bonus.resist2 += propertyValue;
        bonus.resist3 += propertyValue;
        break;
    default: break;
    }
}

void ItemView::ForgetGuiObject(ItemPictureView* picture) {
    if (!picture || picture == pGuiObject) pGuiObject = nullptr;
}
