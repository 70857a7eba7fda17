// The item data of a saved item (D_IT) with any field values, restored into an item, a weapon and an armour,
// which then describe, price, copy and save themselves.

#include <cstddef>
#include <cstdint>

#include "FuzzReader.h"
#include "ItemFuzz.h"
#include "items/ItemRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InstallItemTexts();
    FuzzReader in{data, size};
    itemGenerator.priceModifier[in.Byte() % kPropCount] = in.Int();
    const uint8_t variant = in.Byte() % 3;
    ItemStateData block;
    block.variant = static_cast<ItemStateData::Variant>(variant);
    block.quantity = static_cast<int32_t>(in.Word());
    block.price = static_cast<int32_t>(in.Word());
    block.requireChar = in.Int();
    block.requireValue = static_cast<int32_t>(in.Word());
    block.propertyKind = static_cast<int32_t>(in.Byte() % 20) - 2;
    block.propertyValue = static_cast<int32_t>(in.Word());
    block.maxDurability = in.Float();
    block.durability = in.Float();
    block.unidentified = in.Byte();
    block.damageMin = in.Float();
    block.damageMax = in.Float();
    block.armour = static_cast<int32_t>(in.Word());
    Item item;
    Weapon weapon;
    Armour armour;
    for (Item* target : {static_cast<Item*>(&item), static_cast<Item*>(&weapon), static_cast<Item*>(&armour)}) {
        ItemRecord record(target->kind, block.variant);
        record.data = block;
        target->RestoreState(record);
        ExerciseItem(*target);
    }
    itemGenerator.Clear();
    return 0;
}
