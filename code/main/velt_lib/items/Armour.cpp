/*
 * Carries the armour points through each stage of an item's life: read from the definition, scaled
 * by quality, copied from a prototype, rolled by the generator, described, saved and restored.
 * Each override handles this one number and leaves the rest to Item.
 */
#include "items/Armour.h"

#include <cstring>

#include "foundation/Parcon.h"
#include "foundation/Random.h"
#include "items/ItemGenerator.h"
#include "items/ItemRecord.h"
#include "items/ItemText.h"
#include "objects/GoList.h"
#include "objects/LocationView.h"

bool Armour::LoadProperty(ParconCursor& cursor) {
    const char* key = cursor.ListName();
    if (key && std::strcmp(key, "armour") == 0) {
        armour = cursor.NextInt(true, 0);
        return true;
    }
    return Item::LoadProperty(cursor);
}

void Armour::AfterLoad() {
    Item::AfterLoad();
    // The scaling overwrites the points, so a second call would scale them again. A result of 0 or
    // less is raised to 1.
    armour = TruncToInt(static_cast<double>(armour) * quality);
    if (armour <= 0) armour = 1;
}

SceneObject* Armour::Clone() const { return CloneAs<Armour>(); }

void Armour::CopyFrom(const SceneObject& prototype) {
    Item::CopyFrom(prototype);
    if (const auto* other = dynamic_cast<const Armour*>(&prototype)) armour = other->armour;
}

void Armour::ApplyRoll(const ItemRoll& roll) {
    armour = RandomInt(roll.value, roll.value2);
    Item::ApplyRoll(roll);
}

std::string Armour::GetDescription() const {
    std::string text;
    // Without a usable format the armour line is left out and the durability text still follows.
    if (const char* format = CheckedItemFormat("c._armour", "i"))
        AppendDescriptionLine(text, FormatItemLine(format, armour), "|");
    AppendDurabilityText(text);
    return text;
}

void Armour::SaveItemData(ItemStateData& data) const {
    Item::SaveItemData(data);
    if (data.variant == ItemStateData::kArmour) data.armour = armour;
}

void Armour::LoadItemData(const ItemStateData& data) {
    Item::LoadItemData(data);
    // A record of another variant leaves the current points alone.
    if (data.variant == ItemStateData::kArmour) armour = data.armour;
}
