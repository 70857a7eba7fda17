#include "items/Items.h"

#include "location/Location.h"
#include "objects/GoList.h"

ItemGenerator itemGenerator;

bool Item::Drop(const Vector3& position, float /*height*/, int /*rings*/, const Vector3* /*towardPoint*/) {
    Place(position.x, position.y, position.z);
    if (id <= 0 && goList) goList->Add(this, -1);
    return true;
}

bool ItemGenerator::Reroll(Item* item, float level, float, float, float) {
    if (!item) return false;
    item->level = level;
    return true;
}

Item* ItemGenerator::Generate(float, void*, float, int, const char*, float, float) { return nullptr; }

void RerollLoadedItem(GameObject* object, float level) {
    auto* item = dynamic_cast<Item*>(object);
    if (!item) return;
    itemGenerator.Reroll(item, level, 0.25f, -1.0f, 1.0f);
    if (item->unidentified) item->SetUnidentified(false);
    item->durability = item->maxDurability;
}

void InstallItemObjectHooks() {
    objectHooks.dropItem = [](GameObject* object, const Vector3& position, const Vector3* toward) {
        auto* item = dynamic_cast<Item*>(object);
        return item && item->Drop(position, 50.0f, 2, toward);
    };
    objectHooks.rerollDropItem = [](GameObject* object, float level, float levelFactor) {
        return itemGenerator.Reroll(dynamic_cast<Item*>(object), level, levelFactor, 2.5f, 0.3f);
    };
    objectHooks.generateItem = [](float level, LocationView* location, float levelFactor) -> GameObject* {
        return itemGenerator.Generate(level, location, levelFactor, 0, nullptr, 2.5f, 1.0f);
    };
    objectHooks.newHologram = []() -> GameObject* { return new Hologram(); };
    hologramLinkOf = [](GameObject* object) -> HologramLink* {
        auto* hologram = dynamic_cast<Hologram*>(object);
        return hologram ? &hologram->link : nullptr;
    };
}

void RegisterItemClasses() {
    RegisterObjectClass("item", ConstructObject<Item>);
    RegisterObjectClass("hiTech", ConstructObject<HiTech>);
    RegisterObjectClass("weapon", ConstructObject<Weapon>);
    RegisterObjectClass("armour", ConstructObject<Armour>);
}
