// What a saved game keeps of an item: its values by variant, an item kept by file (the kind name choosing the
// variant), and the panel place its picture sat in. Each case is written, the exact lines checked, read back
// and written again.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/Parcon.h"
#include "item_types/ItemStateData.h"
#include "item_types/ItemTypes.h"
#include "models/ParconText.h"
#include "objects/GameObject.h"

namespace {

// The items of "(x LINES)" read one by one into the values; each must be taken.
ItemStateData ReadValues(uint32_t kindBits, const std::string& lines) {
    // The wrapping "(x ...)" turns the lines into one list for the cursor. With an empty string
    // nothing is read, and the result is simply the fresh data of the variant.
    ParconText text;
    ItemStateData data = ItemStateData::ForKind(kindBits);
    ParconCursor list(text.Parse("(x " + lines + ")"));
    while (list.Next()) {
        if (!list.IsList()) continue;
        ParconCursor item(list.GetList());
        // A refused item fails the test under its own name, but the loop goes on, so one run
        // reports every refused line.
        EXPECT_TRUE(data.ReadItem(item)) << item.ListName();
    }
    return data;
}

// The kind bits decide which lines can appear. A fresh weapon writes its damage and a fresh
// hi-tech item its charges though nothing was set, while fresh plain items and armour write
// nothing.
TEST(ItemStateData, EachVariantWritesWhatDiffersAndReadsItBack) {
    struct Case {
        const char* name;
        uint32_t kindBits;
        std::function<void(ItemStateData&)> set;
        const char* lines;
    };
    const Case cases[] = {
        {"fresh item", kKindItem, [](ItemStateData&) {}, ""},
        {"fresh weapon", kKindItem | kKindWeapon, [](ItemStateData&) {}, "(damage 0.00 0.00)\n"},
        {"fresh hi-tech", kKindItem | kKindHiTech, [](ItemStateData&) {}, "(charges 1 1)\n"},
        {"fresh armour", kKindItem | kKindArmour, [](ItemStateData&) {}, ""},
        {"quantity 0 and 1 unwritten", kKindItem, [](ItemStateData& d) { d.quantity = 0; }, ""},
        {"every base value", kKindItem,
         [](ItemStateData& d) {
             // Characteristic and property are kept as numbers but written as words: 1 becomes
             // DEXTERITY and 5 becomes LIFE. Durability is written with four decimals.
             d.quantity = 3;
             d.price = 120;
             d.requireChar = 1;
             d.requireValue = 14;
             d.propertyKind = 5;
             d.propertyValue = 20;
             d.durability = 12.5f;
             d.maxDurability = 30;
             d.unidentified = 1;
         },
         "(quantity 3)\n(price 120)\n(require DEXTERITY 14)\n(prop LIFE 20)\n(dur 12.5000 30.0000)\n(uniden 1)\n"},
        {"durability 0 of 30 unwritten", kKindItem, [](ItemStateData& d) { d.maxDurability = 30; }, ""},
        {"weapon damage and energy", kKindItem | kKindWeapon,
         [](ItemStateData& d) {
             // 4.125 is written with two decimals as 4.12, so the value read back differs from the
             // one set. Comparing the two texts holds here where comparing the floats would fail.
             d.damageMin = 4.125f;
             d.damageMax = 9;
             d.energy = kEnergyEn2;
         },
         "(damage 4.12 9.00)\n(energy en2)\n"},
        {"armour 1", kKindItem | kKindArmour, [](ItemStateData& d) { d.armour = 1; }, "(armour 1)\n"},
        {"charges", kKindItem | kKindHiTech,
         [](ItemStateData& d) {
             d.charges = 2;
             d.maxCharges = 7;
         },
         "(charges 2 7)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemStateData data = ItemStateData::ForKind(c.kindBits);
        EXPECT_EQ(data.KindBits(), c.kindBits);
        c.set(data);
        std::string text;
        data.Write(text, 0);
        EXPECT_EQ(text, c.lines);
        const ItemStateData read = ReadValues(c.kindBits, text);
        std::string again;
        read.Write(again, 0);
        EXPECT_EQ(again, text);
        // A quantity below 2 has no line, so it comes back as the fresh value: 0 is written as
        // nothing and read as 1.
        EXPECT_EQ(read.quantity, data.quantity > 1 ? data.quantity : 1);
    }
}

// A word that is missing or unknown does not make the line refused. The field gets the number that
// stands for no name, 15 for a property and 5 for a characteristic.
TEST(ItemStateData, PropertyValuesMayBeLeftOutAndKeysBelongToTheirVariant) {
    ItemStateData data = ReadValues(kKindItem, "(prop)");
    EXPECT_EQ(data.propertyKind, 15);
    EXPECT_EQ(data.propertyValue, 0);
    data = ReadValues(kKindItem, "(prop LIFE)");
    EXPECT_EQ(data.propertyKind, 5);
    EXPECT_EQ(data.propertyValue, 0);
    data = ReadValues(kKindItem, "(require NOBODY 4)");
    EXPECT_EQ(data.requireChar, 5);

    ParconText text;
    ParconCursor list(text.Parse("(x (armour 4) (charges 2 2) (damage 1 2))"));
    // Data made without kind bits is the plain variant, so the keys of armour, hi-tech and weapon
    // must each be refused.
    ItemStateData plain;
    while (list.Next()) {
        ParconCursor item(list.GetList());
        EXPECT_FALSE(plain.ReadItem(item)) << "a plain item knows no " << item.ListName();
    }
}

// SOMETHING is no kind name and is treated like ITEM: the plain variant refuses "(armour 6)",
// armour stays 0, and the object is written back as ITEM. The unknown key "skip" is passed over
// and does not return in the output.
TEST(SavedObjectRef, TheKindNameMakesTheVariantAndAFilelessRefWritesNothing) {
    struct Case {
        const char* kind;
        int32_t armour;  // read from "(armour 6)"
    };
    for (const Case& c : {Case{"ARMOUR", 6}, Case{"SOMETHING", 0}, Case{"ITEM", 0}}) {
        SCOPED_TRACE(c.kind);
        ParconText text;
        ParconCursor list(
            text.Parse(std::string("(onDieItem ") + c.kind + " (file \"items/a b.armour\") (armour 6) (skip 1))"));
        SavedObjectRef saved;
        saved.ReadList(list);
        // The next line dereferences the file, so the test has to stop here if none was read.
        ASSERT_TRUE(saved.file);
        EXPECT_EQ(*saved.file, "items/a b.armour");
        EXPECT_EQ(saved.itemData.armour, c.armour);
        std::string out;
        // Depth 1 indents the outer list by one space and its lines by two. The file name is
        // quoted.
        saved.Write(out, 1, "onDieItem");
        const std::string kindName = c.armour ? "ARMOUR" : "ITEM";
        EXPECT_EQ(out, " (onDieItem " + kindName + "\n  (file \"items/a b.armour\")\n" +
                           (c.armour ? "  (armour 6)\n" : "") + " )\n");
    }
    // Fresh weapon data alone would write a damage line. Without a file even that is held back,
    // and the output stays empty.
    SavedObjectRef none(kKindItem | kKindWeapon);
    std::string out;
    none.Write(out, 0, "obj");
    EXPECT_EQ(out, "");
}

// Names are quoted only where needed: "inventory" is written bare, "back pack" with its blank in
// quotes.
TEST(GuiPlaceLink, BothNamesAreNeededAndCellsAreWholeNumbers) {
    GuiPlaceLink link;
    link.guiName = "inventory";
    link.placeName = "back pack";
    const int32_t cells[4] = {1, 2, 3, -4};
    std::copy(cells, cells + 4, link.placePos);
    std::string out;
    link.Write(out, 2);
    EXPECT_EQ(out, "  (guiObj\n   (guiName inventory)\n   (placeName \"back pack\")\n   (placePos 1 2 3 -4)\n  )\n");

    ParconText text;
    // The cell 1.9 is cut to 1, not rounded to 2, and the unknown key "other" is skipped without
    // harm to the rest.
    ParconCursor list(text.Parse("(guiObj (guiName inv) (placeName bag) (placePos 1.9 2 3 4) (other 1))"));
    GuiPlaceLink read;
    read.Read(list);
    EXPECT_EQ(read.guiName, "inv");
    EXPECT_EQ(read.placeName, "bag");
    EXPECT_EQ(std::vector<int32_t>(read.placePos, read.placePos + 4), (std::vector<int32_t>{1, 2, 3, 4}));

    // The other name and the cells are still set, so the empty place name alone is enough to
    // suppress the whole list.
    read.placeName.clear();
    std::string none;
    read.Write(none, 0);
    EXPECT_EQ(none, "");
}

}  // namespace
