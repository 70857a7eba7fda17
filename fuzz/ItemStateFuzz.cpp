// The item data of a saved item (D_IT) with any field values, restored into an item, a weapon, an armour and a
// hi-tech item with a gadget (its charges and maximum too), which then describe, price, copy and save
// themselves; then the rest of the bytes as an item record's text (its kind and values), read and written
// back alike and restored into each item class.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "FuzzReader.h"
#include "ItemFuzz.h"
#include "RecordTextFuzz.h"
#include "items/ItemRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InstallItemTexts();
    RegisterItemRecords();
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
    block.charges = static_cast<int32_t>(in.Word());
    block.maxCharges = static_cast<int32_t>(in.Word());
    Item item;
    Weapon weapon;
    Armour armour;
    HiTech hiTech;
    hiTech.SetGadget(CreateHiTechGadget("SHIELD"));
    hiTech.Gadget()->chargeCost[0] = in.Float();
    hiTech.Gadget()->chargeCost[1] = in.Float();
    hiTech.Gadget()->requireEnergy[1] = in.Float();
    for (Item* target : {static_cast<Item*>(&item), static_cast<Item*>(&weapon), static_cast<Item*>(&armour),
                         static_cast<Item*>(&hiTech)}) {
        ItemRecord record(target->kind);
        const ItemStateData fitting = *record.data;
        record.data = block;
        record.data->variant = fitting.variant;
        record.data->hiTech = fitting.hiTech;
        target->RestoreState(record);
        ExerciseItem(*target);
    }
    // The rest of the bytes as the lines of an item's record (its kind and values among them): read, written
    // and read again, then given to each item class.
    const size_t from = std::min(in.at, size);
    if (auto read = fuzzrecord::ReadTwice("D_IT", data + from, size - from)) {
        for (Item* target : {static_cast<Item*>(&item), static_cast<Item*>(&weapon), static_cast<Item*>(&armour),
                             static_cast<Item*>(&hiTech)}) {
            target->RestoreState(*read);
            ExerciseItem(*target);
        }
    }
    itemGenerator.Clear();
    return 0;
}
