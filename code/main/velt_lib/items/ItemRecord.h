#pragma once
// D_IT: the record that holds an item lying in a location in a saved game: the 3D object's lines, the item's
// kind, then its item values (item_types/ItemStateData.h).

#include <cstdint>
#include <optional>

#include "item_types/ItemStateData.h"
#include "objects/GameObject.h"
#include "objects/Object3DState.h"

struct ItemRecord : Object3DRecord {
    explicit ItemRecord(uint32_t kindBits = 0) {
        typeFlags |= kRecordItem;
        SetItemType(kindBits);
    }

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

// The items' record class (D_IT), once at start-up.
void RegisterItemRecords();
