#pragma once
// D_IT: the record that holds an item lying in a location in a saved game: the 3D object's lines, the item's
// kind, then its item values (item_types/ItemStateData.h).

#include <cstdint>
#include <optional>
#include <string_view>

#include "item_types/ItemStateData.h"
#include "objects/GameObject.h"
#include "objects/Object3DState.h"

// The item's kind and the kinds saved with its record (rows in RegisterItemRecords).
inline constexpr uint32_t kRecordItem = 0x8;
inline constexpr uint32_t kRecordWeapon = 0x10;
inline constexpr uint32_t kRecordArmour = 0x20;
inline constexpr uint32_t kRecordHiTech = 0x40;
inline constexpr uint32_t kSavedItem = kSavedObject3D | kRecordItem;
inline constexpr uint32_t kSavedWeapon = kSavedItem | kRecordWeapon;
inline constexpr uint32_t kSavedArmour = kSavedItem | kRecordArmour;
inline constexpr uint32_t kSavedHiTech = kSavedItem | kRecordHiTech;

struct ItemRecord : Object3DRecord {
    static constexpr std::string_view kTag = "D_IT";
    explicit ItemRecord(uint32_t kindBits = 0) {
        typeFlags |= kRecordItem;
        SetItemType(kindBits);
    }
    std::string_view Tag() const override { return kTag; }

    // The kind bits, with new empty item values of the variant they call for.
    void SetItemType(uint32_t kindBits) {
        kind = kindBits;
        data = ItemStateData::ForKind(kindBits);
    }

    // The 3D object's lines, "itemType" and the item values.
    void Write(std::string& out, int indent) const override;
    // The item values first; "itemType" replaces the values read so far with empty ones of its kind.
    bool ReadItem(ParconCursor& item) override;

    uint32_t kind = 0;  // the object's kind bits
    std::optional<ItemStateData> data;
    // Where the item's picture lay (kept in memory only).
    std::optional<GuiPlaceLink> guiPlace;
};

// The items' kinds (D_IT, D_WEAP, D_ARM, D_HI), once at start-up.
void RegisterItemRecords();
