#include "items/Items.h"

#include "location/Location.h"
#include "objects/GoList.h"

ItemGenerator itemGenerator;

bool Item::Drop(const Vector3& position, float /*height*/, int /*rings*/, const Vector3* /*towardPoint*/) {
    Place(position.x, position.y, position.z);
    if (id.Value() <= 0 && goList) goList->Add(this, -1);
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

void RegisterItemClasses() {
    RegisterObjectClass("item", ConstructObject<Item>);
    RegisterObjectClass("hiTech", ConstructObject<HiTech>);
    RegisterObjectClass("weapon", ConstructObject<Weapon>);
    RegisterObjectClass("armour", ConstructObject<Armour>);
}
