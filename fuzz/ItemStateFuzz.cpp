// The item data of a saved item (D_IT) with any field values, restored into an item, a weapon, an armour and a
// hi-tech item with a gadget (its charges and maximum too), which then describe, price, copy and save
// themselves.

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
        ItemRecord record(target->kind, block.variant);
        const bool hiTechRecord = record.data->hiTech;
        record.data = block;
        record.data->hiTech = hiTechRecord;
        target->RestoreState(record);
        ExerciseItem(*target);
    }
    itemGenerator.Clear();
    return 0;
}
