#include "items/Items.h"

#include "objects/GoList.h"

void RerollLoadedItem(GameObject* object, float level) {
    auto* item = dynamic_cast<Item*>(object);
    if (!item) return;
    itemGenerator.Reroll(item, level, 0.25f, -1.0f, 1.0f);
    if (item->unidentified) item->SetUnidentified(false);
    item->durability = item->maxDurability;
}

void RegisterItemClasses() {
    RegisterObjectClass("item", ConstructObject<Item>);
    RegisterObjectClass("hiTech", ConstructObject<HiTech>);
    RegisterObjectClass("weapon", ConstructObject<Weapon>);
    RegisterObjectClass("armour", ConstructObject<Armour>);
}
