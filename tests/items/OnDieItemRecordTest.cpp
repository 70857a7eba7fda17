// The item a destroyable object is to drop when it dies, kept in its record (D_TO_D's "onDieItem") by file and
// values: captured from the real item, written, read back and made again on restore.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "actors/ActorState.h"
#include "foundation/Exception.h"
#include "items/GadgetFixture.h"
#include "items/Item.h"
#include "items/Weapon.h"
#include "objects/Object3DState.h"
#include "support/StateRecordText.h"

namespace {

using OnDieItemRecordTest = gadgettest::GadgetTest;

TEST_F(OnDieItemRecordTest, TheDropItemComesBackWithItsValues) {
    RegisterObjectRecords();
    RegisterActorRecords();
    Write("data/items/blade.weapon", "(damage 1 2)\n");
    Write("data/items/coin.item", "(itemType MONEY)\n");
    struct Case {
        const char* name;
        const char* file;  // none: the object holds no item
        int32_t quantity;
        float damageMin, damageMax;
        const char* lines;  // the record's text from "(onDieItem" on; empty: no such line
    };
    const Case cases[] = {
        {"a weapon with its rolled damage", "data\\items\\blade.weapon", 1, 7, 9.5f,
         "(onDieItem WEAPON\n  (file data\\items\\blade.weapon)\n  (damage 7.00 9.50)\n )\n"},
        {"a pile of coins", "data\\items\\coin.item", 30, 0, 0,
         "(onDieItem ITEM\n  (file data\\items\\coin.item)\n  (quantity 30)\n )\n"},
        {"nothing to drop", nullptr, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Enemy* holder = Place<Enemy>(10, 10);
        GameObject* drop = c.file ? location->Objects()->CreateObject(c.file, nullptr, false) : nullptr;
        if (auto* item = dynamic_cast<Item*>(drop)) {
            item->SetQuantity(c.quantity);
            if (auto* weapon = dynamic_cast<Weapon*>(item)) {
                weapon->damageMin = c.damageMin;
                weapon->damageMax = c.damageMax;
            }
        }
        holder->SetDropItem(drop);
        std::unique_ptr<StateRecord> record(holder->NewStateRecord());
        holder->SaveState(*record);
        std::string text;
        WriteStateRecord(text, *record, 0);
        const size_t line = text.find("(onDieItem");
        if (c.lines[0] == 0) {
            EXPECT_EQ(line, std::string::npos) << text;
        } else {
            ASSERT_NE(line, std::string::npos) << text;
            EXPECT_EQ(text.substr(line, std::string(c.lines).size()), c.lines);
        }
        std::unique_ptr<StateRecord> read = ReadStateRecordText(text);
        ASSERT_NE(read, nullptr);
        // The restored object's own drop item (from its definition or rolled) gives way to the saved one.
        Enemy* again = Place<Enemy>(-10, -10);
        again->SetDropItem(location->Objects()->CreateObject("data\\items\\coin.item", nullptr, false));
        again->RestoreState(*read);
        auto* back = dynamic_cast<Item*>(again->DropItem());
        if (!c.file) {
            EXPECT_EQ(again->DropItem(), nullptr);
            continue;
        }
        ASSERT_NE(back, nullptr);
        EXPECT_STREQ(back->ClassFile(), c.file);
        EXPECT_EQ(back->Quantity(), c.quantity);
        EXPECT_LE(back->id.Value(), 0) << "kept outside the location's list";
        if (auto* weapon = dynamic_cast<Weapon*>(back)) {
            EXPECT_FLOAT_EQ(weapon->damageMin, c.damageMin);
            EXPECT_FLOAT_EQ(weapon->damageMax, c.damageMax);
        }
        std::string again2;
        std::unique_ptr<StateRecord> resaved(again->NewStateRecord());
        again->SaveState(*resaved);
        WriteStateRecord(again2, *resaved, 0);
        EXPECT_NE(again2.find(c.lines), std::string::npos) << again2;
    }
}

TEST_F(OnDieItemRecordTest, AnUnknownKindGivesPlainValuesAndAFileOfNoItemGivesNone) {
    RegisterObjectRecords();
    RegisterActorRecords();
    Write("data/items/coin.item", "(itemType MONEY)\n");
    struct Case {
        const char* item;
        bool made;
        int32_t quantity;
    };
    const Case cases[] = {
        {"(onDieItem THING (file data\\\\items\\\\coin.item) (armour 3) (quantity 4))", true, 4},
        {"(onDieItem ITEM (file data\\\\body.mov))", false, 0},
        {"(onDieItem ITEM (quantity 2))", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        auto read = ReadStateRecordText(std::string("(obj D_TO_D (id 1) (file a) (state 1) ") + c.item + ")");
        auto* record = dynamic_cast<ToDestroyRecord*>(read.get());
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->onDieItem, nullptr);
        Enemy* holder = Place<Enemy>(10, 10);
        holder->RestoreState(*record);
        auto* back = dynamic_cast<Item*>(holder->DropItem());
        EXPECT_EQ(back != nullptr, c.made);
        EXPECT_EQ(back ? back->Quantity() : 0, c.quantity);
    }
}

// The kind name after the key is a required value: without one the record is the reader's missing-value error
// (a saved game holding it is refused); a list standing in its place is taken for a kind of no name, so the
// file it names is not read and nothing is made.
TEST_F(OnDieItemRecordTest, TheKindNameIsTheRequiredValueAfterTheKey) {
    RegisterObjectRecords();
    RegisterActorRecords();
    Write("data/items/coin.item", "(itemType MONEY)\n");
    EXPECT_THROW(ReadStateRecordText("(obj D_TO_D (id 1) (file a) (state 1) (onDieItem))"), Exception);
    auto read = ReadStateRecordText(
        "(obj D_TO_D (id 1) (file a) (state 1) (onDieItem (file data\\\\items\\\\coin.item) (quantity 4)))");
    auto* record = dynamic_cast<ToDestroyRecord*>(read.get());
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->onDieItem, nullptr);
    Enemy* holder = Place<Enemy>(10, 10);
    holder->RestoreState(*record);
    EXPECT_EQ(holder->DropItem(), nullptr);
}

}  // namespace
