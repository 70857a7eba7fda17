/*
 * Connects the engine's object hooks to the item generator, with fixed roll settings for loaded
 * and dropped items, and registers the item classes.
 */
#include "items/Items.h"

#include "objects/GoList.h"

void RerollLoadedItem(GameObject* object, float level) {
    auto* item = dynamic_cast<Item*>(object);
    if (!item) return;
    itemGenerator.Reroll(item, level, 0.25f, -1.0f, 1.0f);
    if (item->Unidentified()) item->SetUnidentified(false);
    // This comes after the roll so that durability is filled to the maximum the roll left.
    item->SetDurability(item->MaxDurability());
}

bool RerollDropItem(GameObject* object, float level, float levelFactor) {
    return itemGenerator.Reroll(dynamic_cast<Item*>(object), level, levelFactor, 2.5f, 0.3f);
}

GameObject* GenerateDropItem(float level, LocationView* location, float levelFactor) {
    // Type 0 and a null file leave the pick unfiltered, so only the level and the weights decide.
    return itemGenerator.Generate(level, location, levelFactor, 0, nullptr, 2.5f, 1.0f);
}

void RegisterItemClasses() {
    RegisterObjectClass("item", ConstructObject<Item>);
    RegisterObjectClass("hiTech", ConstructObject<HiTech>);
    RegisterObjectClass("weapon", ConstructObject<Weapon>);
    RegisterObjectClass("armour", ConstructObject<Armour>);
    RegisterHologramMethods();
}
