#pragma once
// The random item generator: a weighted tree of item templates read from a definition file. For a level
// (and optionally a wanted item type or item file) it walks the tree by weight, rolls the chosen template's
// values into an ItemRoll and makes the template's item with it. It also owns the price helpers every item
// uses.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Parcon.h"
#include "item_types/ItemTypes.h"

class Item;
class LocationView;

// One roll, zeroed before each.
struct ItemRoll {
    int32_t itemType = 0;
    int32_t value = 0;
    int32_t value2 = 0;
    int32_t specialKind = 0;
    int32_t propertyValue = 0;
    int32_t propertyKind = 0;
    int32_t requireValue = 0;
    int32_t requireChar = 0;
    int32_t price = 0;
    int32_t maxDurability = 0;
    int32_t quantity = 0;
};

// Rounds a price down to its step: 5 up to 100, 10 to 1000, 50 to 10000, then 100; at least 5; prices of
// 0 and below stay.
int32_t RoundPrice(int32_t price);

// Shapes a random value between a and c toward b; d is the strength (0 or less: a).
float DispersedValue(float a, float b, float c, float d);
float DispersedLevel(float lo, float hi, float loLimit, float hiLimit, float x, float e, float f);
float ClampedDispersion(float lo, float hi, float loLimit, float hiLimit, float x, float s, float k);

class ItemGenNode {
public:
    static constexpr uint32_t kTemplate = 0x1;
    static constexpr uint32_t kNode = 0x2;
    static constexpr int kMaxDepth = 64;  // levels of "parent" and "child" below the root

    ItemGenNode() = default;
    virtual ~ItemGenNode() = default;
    ItemGenNode(const ItemGenNode&) = delete;
    ItemGenNode& operator=(const ItemGenNode&) = delete;

    virtual void Clear();
    // Parses the file (a missing one loads nothing) and reads its top-level lists as keys.
    void LoadFile(const char* path, const Parcon::FileOpener& opener = {});
    void LoadList(ParconCursor& cursor);
    virtual void InheritFrom(const ItemGenNode& parent);
    // One key list; false when neither this class nor its bases know it.
    virtual bool LoadKey(ParconCursor& cursor);
    // Whether the node takes part in a pick for the level, type word and file; a template asked for by
    // name clamps the level into its interval.
    virtual bool MatchesFilter(float& /*level*/, uint32_t type, const char* /*file*/) const {
        return MatchesType(type);
    }
    // The type test of every node: no type asked, or the asked word and the node's cover one another.
    bool MatchesType(uint32_t type) const {
        return type == 0 || (type & itemType) == itemType || (type & itemType) == type;
    }
    virtual void DumpText(std::string& out, int indent) const;
    // Writes the dump; only inside the game folder or the data home. False when refused or not written.
    bool SaveDump(const char* path) const;

    // The template picked by weight for the level and filter; null when none matches.
    class ItemGenLeaf* PickWeighted(float level, uint32_t type, const char* file);

    std::vector<std::unique_ptr<ItemGenNode>> children;
    ItemGenNode* pParent = nullptr;
    uint32_t flags = kNode;
    uint32_t itemType = 0;
    std::string typeName;
    float probability = 0;
    float dispersion[2] = {0, 0};
    float maxFactor = 1.0f;
    float dispFactor = 0;
    float specialProbability = 0;
    uint8_t selected = 0;  // scratch of the weighted pick
    float chosenLevel = 0;

protected:
    // Reads a "parent" or "child" list into a new node made under this one.
    void LoadChild(ParconCursor& cursor, std::unique_ptr<ItemGenNode> child);
};

class ItemGenLeaf : public ItemGenNode {
public:
    struct Special {
        float from = 0, to = 0, weight = 0;
    };
    struct Require {
        int32_t from = 0, to = 0;
        float threshold = 0;
        int32_t characteristic = kCharNone;
    };

    ItemGenLeaf() { flags |= kTemplate; }
    void Clear() override;
    void InheritFrom(const ItemGenNode& parent) override;
    bool LoadKey(ParconCursor& cursor) override;
    bool MatchesFilter(float& level, uint32_t type, const char* file) const override;
    void DumpText(std::string& out, int indent) const override;

    // Rolls the template for the level into the record (Q the quality factor, T the special threshold, M
    // the special multiplier).
    void Roll(ItemRoll& roll, float level, float Q, float T, float M) const;
    // The level's place in the occur interval; 0 for an interval without width.
    float PlaceInInterval(float level) const;

    int32_t specialKind = kSpecialNone;
    int32_t value[2] = {0, 0};
    int32_t value2[2] = {0, 0};
    Special specials[kPropCount];
    Require require;
    float price[2] = {0, 0};
    float occur[2] = {0, 1};
    float durability[2] = {0, 0};
    float limit[2] = {0, 1};
    int32_t quantity[2] = {0, 0};
    float priceByDur = 0;
    std::string file;
};

class ItemGenerator : public ItemGenNode {
public:
    void Clear() override;
    bool LoadKey(ParconCursor& cursor) override;

    // Adds the file's templates to the tree; identifyPrice follows the file.
    void LoadDefinitions(const char* path, const Parcon::FileOpener& opener = {});
    // A new item for the level, not in any object list; null when none can be made.
    Item* Generate(float level, LocationView* location, float Q, uint32_t type, const char* file, float T, float M);
    // Rolls the item again from the template that makes its file; false when there is none.
    bool Reroll(Item* item, float level, float Q, float T, float M);
    ItemGenLeaf* PickAndRoll(ItemRoll& roll, float level, float Q, uint32_t type, const char* file, float T, float M);
    // The price with the item's property surcharge (identified, or always), rounded.
    int32_t PriceWithProperty(const Item& item, int32_t price, bool always) const;
    // The quest rewards narrow or widen the level's dispersion for one item, then put it back.
    void SetMainDispRange(float range) { mainDispRange = range; }

    int32_t priceModifier[kPropCount] = {};
    int32_t identifyPrice = 0;
    float mainDispFactor = 0, mainDispRange = 0, mainDispRangeLimMin = 0, mainDispRangeLimMax = 0;
};

extern ItemGenerator itemGenerator;
// The price of identifying an item, from the loaded definitions.
extern int32_t identifyPrice;
