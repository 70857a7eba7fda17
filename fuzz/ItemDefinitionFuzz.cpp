// An item, weapon or armour definition over arbitrary bytes (the first byte picks the class), with every key
// the three classes read. A key without its value is the engine exception; anything else (a crash, a
// sanitizer report) is a fault. The loaded item then takes a roll from the input, describes, prices, copies
// and saves itself.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzReader.h"
#include "ItemFuzz.h"
#include "foundation/Exception.h"
#include "items/ItemGenerator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 45) return 0;
    InstallItemTexts();
    FuzzReader header{data, 45};
    const uint8_t kind = header.Byte() % 3;
    ItemRoll roll;
    for (int32_t* field :
         {&roll.itemType, &roll.value, &roll.value2, &roll.specialKind, &roll.propertyValue, &roll.propertyKind,
          &roll.requireValue, &roll.requireChar, &roll.price, &roll.maxDurability, &roll.quantity})
        *field = static_cast<int32_t>(header.Word());
    itemFuzzFiles["data\\items\\def.fuzz"] = std::string(reinterpret_cast<const char*>(data) + 45, size - 45);
    itemGenerator.priceModifier[kPropLife] = 7;
    std::unique_ptr<Item> item;
    switch (kind) {
    case 0: item = std::make_unique<FuzzItem<Item>>(); break;
    case 1: item = std::make_unique<FuzzItem<Weapon>>(); break;
    default: item = std::make_unique<FuzzItem<Armour>>(); break;
    }
    try {
        item->Load("data\\items\\def.fuzz", false);
    } catch (const Exception&) {}
    item->UpdatePrice();
    ExerciseItem(*item);
    item->ApplyRoll(roll);
    ExerciseItem(*item);
    return 0;
}
