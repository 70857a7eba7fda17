// The saved text of an item lying in a location (D_IT): the 3D object's lines, the item's kind, then its
// values; the kind read after values replaces them.

#include <gtest/gtest.h>

#include <string>

#include "items/ItemRecord.h"
#include "items/Items.h"
#include "support/StateRecordText.h"

namespace {

TEST(ItemRecordText, TheKindComesFirstAndMakesTheVariantOfTheValues) {
    RegisterItemRecords();
    struct Case {
        uint32_t kind;
        const char* lines;  // from the itemType line on
        ItemStateData::Variant variant;
    };
    for (const Case& c : {Case{kKindItem, " (itemType ITEM)\n (quantity 5)\n", ItemStateData::kPlain},
                          Case{kKindItem | kKindWeapon, " (itemType WEAPON)\n (quantity 5)\n (damage 0.00 0.00)\n",
                               ItemStateData::kWeapon},
                          Case{kKindItem | kKindArmour, " (itemType ARMOUR)\n (quantity 5)\n", ItemStateData::kArmour},
                          Case{kKindItem | kKindHiTech, " (itemType HI_TECH)\n (quantity 5)\n (charges 1 1)\n",
                               ItemStateData::kPlain}}) {
        SCOPED_TRACE(c.lines);
        ItemRecord record(c.kind);
        record.savedId = 4;
        record.SetClassFile("i.item");
        record.data->quantity = 5;
        std::string text;
        WriteStateRecord(text, record, 0);
        ASSERT_EQ(text.rfind("(obj D_IT\n", 0), 0u);
        const size_t own = text.find(" (itemType");
        ASSERT_NE(own, std::string::npos);
        EXPECT_EQ(text.substr(own), std::string(c.lines) + ")\n");
        auto read = ReadStateRecordText(text);
        auto* item = dynamic_cast<ItemRecord*>(read.get());
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->data);
        EXPECT_EQ(item->data->variant, c.variant);
        EXPECT_EQ(item->data->quantity, 5);
        std::string again;
        WriteStateRecord(again, *item, 0);
        EXPECT_EQ(again, text);
    }
    // Values read before the kind are dropped with it; an itemType without a value changes nothing.
    auto read = ReadStateRecordText("(obj D_IT (id 1) (file a) (quantity 3) (itemType ARMOUR) (armour 2) (itemType))");
    auto* item = dynamic_cast<ItemRecord*>(read.get());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->data->quantity, 1);
    EXPECT_EQ(item->data->armour, 2);
}

}  // namespace
