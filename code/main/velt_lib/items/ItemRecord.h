#pragma once
// D_IT: the record that holds an item in a saved game, with the item data block its class fills.

#include <cstdint>
#include <optional>

#include "objects/GameObject.h"
#include "objects/Object3DState.h"

// The item data of a saved item; the weapon variant adds the damage range, the armour variant the armour.
struct ItemStateData {
    enum Variant : uint8_t { kPlain, kWeapon, kArmour };

    Variant variant = kPlain;
    int32_t quantity = 1;
    int32_t price = 0;  // the base price
    int32_t requireChar = 5;
    int32_t requireValue = 0;
    int32_t propertyKind = 15;
    int32_t propertyValue = 0;  // whole
    float maxDurability = 0;
    float durability = 0;
    uint8_t unidentified = 0;
    float damageMin = 0, damageMax = 0;  // weapon
    int32_t armour = 0;                  // armour
    bool hiTech = false;                 // a hi-tech item's record: its charges follow the item data
    int32_t charges = 1, maxCharges = 1;
};

struct ItemRecord : Object3DRecord {
    ItemRecord(uint32_t kindBits, ItemStateData::Variant variant) : kind(kindBits) {
        typeFlags |= kRecordItem;
        data.emplace();
        data->variant = variant;
        data->hiTech = (kindBits & kKindHiTech) != 0;
    }

    uint32_t kind;  // the object's kind bits
    std::optional<ItemStateData> data;
};

// The items' record class (D_IT), once at start-up.
void RegisterItemRecords();
