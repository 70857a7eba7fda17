#pragma once
// What a saved game keeps of an item beyond its definition file (its quantity, price, requirement, rolled
// property, durability and whether it is identified, and a weapon's damage, an armour's value or a hi-tech
// item's charges), an item kept by file and values outside any location list (SavedObjectRef), and where the
// item's picture sat in its owner's panels (GuiPlaceLink). Each writes its own saved lines and reads them back.

#include <cstdint>
#include <optional>
#include <string>

class ParconCursor;

struct ItemStateData {
    enum Variant : uint8_t { kPlain, kWeapon, kArmour };

    // The variant the object kind bits call for: a weapon, else an armour, else a hi-tech item, else plain.
    static ItemStateData ForKind(uint32_t kindBits);
    // The object kind bits of the variant: 0x2, plus 0x4 (weapon), 0x8 (armour) or 0x10 (hi-tech).
    uint32_t KindBits() const;

    // Only what differs from a fresh item's values, each line after indent blanks; a weapon always writes its
    // damage, a hi-tech item its charges.
    void Write(std::string& out, int indent) const;
    // One item list, the cursor on its key; false for a key the variant does not know.
    bool ReadItem(ParconCursor& item);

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
    uint32_t energy = 0;                 // weapon: read and written, never applied
    int32_t armour = 0;                  // armour
    bool hiTech = false;                 // a hi-tech item's record: its charges follow the item data
    int32_t charges = 1, maxCharges = 1;
};

// Where an item's picture sat: the panel (by name), the place in it, and its cells there (first column,
// first row, last column, last row).
struct GuiPlaceLink {
    bool IsSet() const { return !guiName.empty() && !placeName.empty(); }
    // The "guiObj" block after indent blanks; nothing unless both names are set.
    void Write(std::string& out, int indent) const;
    // The block's items from after the cursor's position; unknown keys are skipped.
    void Read(ParconCursor& list);

    std::string guiName;
    std::string placeName;
    int32_t placePos[4] = {0, 0, 0, 0};
};

// An item kept by its definition file and its values, re-made when it is restored.
struct SavedObjectRef {
    SavedObjectRef() = default;
    explicit SavedObjectRef(uint32_t kindBits) : itemData(ItemStateData::ForKind(kindBits)) {}
    virtual ~SavedObjectRef() = default;
    // Moved, not copied, when a vector of entries grows.
    SavedObjectRef(const SavedObjectRef&) = default;
    SavedObjectRef(SavedObjectRef&&) noexcept = default;
    SavedObjectRef& operator=(const SavedObjectRef&) = default;
    SavedObjectRef& operator=(SavedObjectRef&&) noexcept = default;

    // "(key KIND", the file line and the item values one deeper, ")"; nothing without a file.
    void Write(std::string& out, int indent, const char* key) const;
    // The lines inside the list (the file, the values, and what a derived kind adds).
    virtual void WriteBody(std::string& out, int indent) const;
    // One item list of the body, the cursor on its key: the file, else the item values; unknown keys are
    // skipped (true: taken).
    virtual bool ReadItem(ParconCursor& item);
    // The items of a list whose cursor stands on its key: the kind name makes the item values' variant, then
    // every list element goes to ReadItem.
    void ReadList(ParconCursor& list);

    std::optional<std::string> file;
    ItemStateData itemData;
};
