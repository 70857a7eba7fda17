// The item's definition keys, its roll, prices, descriptions, saved data and copies.

#include <gtest/gtest.h>

#include "foundation/AppState.h"
#include "items/ItemRecord.h"
#include "items/ItemTestUtil.h"
#include "items/ItemText.h"
#include "support/CapturedLog.h"

// Each definition is written to a scratch file and loaded, with the random draw fixed, so that
// price and quality follow from the ends of the value key alone. Quality is the drawn price
// divided by the middle of the range, so it goes above 1 for a draw in the upper half.
TEST(ItemDefinition, ValueSetsPriceAndQuality) {
    ScratchDirectory scratch;
    {
        // The draw picks the place in the range: 10 + 0.8 x 10 = 18. The middle is 15, so the
        // quality is 18 / 15 = 1.2.
        RandomValues random({0.8f});
        auto item = LoadItemFile<Item>("a.item", "(value 10 20)\n(itemType WEAPON_HIT_MACE)\n(animCode sword_long)\n");
        EXPECT_EQ(item->basePrice, 18);
        EXPECT_EQ(item->fullPrice, 18);
        EXPECT_FLOAT_EQ(item->quality, 18.0f / 15.0f);
        EXPECT_EQ(item->ItemType(), 0x140001u);
        // Only the first four letters of the code count here: sword_long gives the same tag as
        // swor.
        EXPECT_EQ(item->AnimCode(), EnergyTagFromText("swor"));
        EXPECT_EQ(item->tradePrice, 0) << "loading alone leaves the trade price to the creator";
    }
    auto single = LoadItemFile<Item>("b.item", "(value 10)\n");
    // With a single number both ends are equal, so the price is its own middle and the quality is
    // exactly 1.
    EXPECT_EQ(single->basePrice, 10);
    EXPECT_FLOAT_EQ(single->quality, 1.0f);
    // A range whose middle is 0 has no scale: full quality, no division by zero.
    auto zero = LoadItemFile<Item>("c.item", "(value 0)\n(require STRENGTH 20)\n");
    EXPECT_FLOAT_EQ(zero->quality, 1.0f);
    // The quality of 1 leaves the requirement at its written 20. A quality of 0 would have wiped
    // it out.
    EXPECT_EQ(zero->RequireValue(), 20);
    // A second element that is no number counts as 0.
    auto word = LoadItemFile<Item>("d.item", "(value 10 much)\n");
    EXPECT_EQ(word->basePrice, 0) << "RandomInt(10, 0) without a table gives 0";
    // Ends as far apart as the numbers go: the middle is 0, not a wrapped difference (found by fuzzing).
    RandomValues random({1.0f});
    // The ends lie 4000000000 apart, more than a 32-bit int holds, so a middle worked out through
    // their difference would wrap. The draw of 1 takes the upper end, and the middle of 0 falls
    // under the full quality rule above.
    auto wide = LoadItemFile<Item>("e.item", "(value -2000000000 2000000000)\n");
    EXPECT_EQ(wide->basePrice, 2000000000);
    EXPECT_FLOAT_EQ(wide->quality, 1.0f);
}

// The price surcharge and the quality scaling happen at different moments. The surcharge uses the
// property as written, while the line is being read; the property and the requirement are
// multiplied by the quality once loading is done.
TEST(ItemDefinition, QualityScalesRequirementAndPropertyAfterLoading) {
    ScratchDirectory scratch;
    itemGenerator.Clear();
    // The modifiers live in the global generator, which the price code reads. That is why the test
    // clears it first and again at its end, or the value would leak into other tests.
    itemGenerator.priceModifier[kPropStrength] = 10;
    RandomValues random({1.0f});  // value 10 20 gives 20: quality 4/3
    // The order of the keys matters: value and specialPriceFactor stand before property because
    // the surcharge is taken as soon as the property line is read.
    auto item = LoadItemFile<Item>("ring.item",
                                   "(value 10 20)\n(specialPriceFactor 2)\n(property STRENGTH 3)\n"
                                   "(require DEXTERITY 30)\n(addFightFactor 0.5)\n(save 0)\n");
    // Had the scaled property of 4 been used, the price would be 20 + 10 x 4 x 2 = 100.
    EXPECT_EQ(item->fullPrice, 80) << "20 + 10 x 3 x 2, taken when the line is read";
    EXPECT_EQ(item->PropertyKind(), kPropStrength);
    EXPECT_FLOAT_EQ(item->PropertyValue(), 4.0f);  // nearest of 3 x 4/3
    EXPECT_EQ(item->RequireChar(), kCharDexterity);
    EXPECT_EQ(item->RequireValue(), 40);
    EXPECT_EQ(item->Saved(), 0);

    ItemBonus bonus;
    // The bonus starts with a bit that the item's mask also has. Bits on both sides cancel out, 1
    // with 3 leaving 2, where a plain union would give 3.
    bonus.changeMask = 1;
    item->SetChangeMask(3);
    item->AddPropertyTo(bonus);
    EXPECT_EQ(bonus.strength, 4);
    // The fight factor is added although the item's property is strength, so it does not depend on
    // the property kind.
    EXPECT_FLOAT_EQ(bonus.fightFactor, 0.5f);
    EXPECT_EQ(bonus.changeMask, 2);

    // Unknown names: no requirement, no property.
    auto unknown = LoadItemFile<Item>("odd.item", "(require WISDOM 10)\n(property LUCK 5)\n(itemType RING)\n");
    EXPECT_EQ(unknown->RequireChar(), kCharNone);
    EXPECT_EQ(unknown->PropertyKind(), kPropNone);
    EXPECT_EQ(unknown->ItemType(), 0u);
    itemGenerator.Clear();
}

TEST(ItemBonus, EachPropertyKindAddsToItsField) {
    Item item;
    item.SetPropertyValue(7);
    struct Case {
        int32_t kind;
        // A pointer to member lets one loop check a different bonus field for each kind.
        float ItemBonus::*field;
    };
    const Case floats[] = {{kPropLife, &ItemBonus::life},     {kPropEnergy, &ItemBonus::energy},
                           {kPropFight, &ItemBonus::fight},   {kPropDamage, &ItemBonus::damage},
                           {kPropArmour, &ItemBonus::armour}, {kPropResist2, &ItemBonus::resist2}};
    for (const Case& c : floats) {
        // AddPropertyTo adds to what is already there, so each kind needs a fresh bonus to be seen
        // alone.
        ItemBonus bonus;
        item.SetPropertyKind(c.kind);
        item.AddPropertyTo(bonus);
        EXPECT_FLOAT_EQ(bonus.*c.field, 7.0f) << c.kind;
    }
    ItemBonus all;
    item.SetPropertyKind(kPropAll);
    item.AddPropertyTo(all);
    // The combined kind gives the full value to each attribute and does not share it out: 4 x 7 =
    // 28. The three resistances below make 3 x 7 = 21 the same way.
    EXPECT_EQ(all.strength + all.dexterity + all.knowledge + all.endurance, 28);
    ItemBonus resists;
    item.SetPropertyKind(kPropResistAll);
    item.AddPropertyTo(resists);
    EXPECT_FLOAT_EQ(resists.resist1 + resists.resist2 + resists.resist3, 21.0f);
    ItemBonus none;
    item.SetPropertyKind(kPropNone);
    item.AddPropertyTo(none);
    EXPECT_FLOAT_EQ(none.life + none.armour, 0.0f);
}

// Rounding goes down to a step that grows with the price: 999 becomes 990, and 99 becomes 95
// although 100 is nearer. A small positive price is kept from falling to nothing, so 3 goes up to
// 5, while 0 and negative prices pass unchanged.
TEST(ItemPrices, RoundPriceSteps) {
    const std::pair<int, int> cases[] = {{12345, 12300}, {10001, 10000}, {10000, 10000}, {1234, 1200}, {1049, 1000},
                                         {1000, 1000},   {999, 990},     {123, 120},     {101, 100},   {99, 95},
                                         {97, 95},       {3, 5},         {0, 0},         {-7, -7}};
    for (const auto& [price, rounded] : cases) EXPECT_EQ(RoundPrice(price), rounded) << price;
}

TEST(ItemPrices, IdentifiedTradeSellRepairAndDurability) {
    Item item;
    item.basePrice = 100;
    item.fullPrice = 300;
    // The prices were written straight into the fields, so this call is what works out the trade
    // price and the sell value. An unidentified item trades at its base price, an identified one
    // at its full price, and the sell value is a quarter of that.
    item.SetUnidentified(true);
    EXPECT_EQ(item.tradePrice, 100);
    EXPECT_EQ(item.sellValue, 25);
    item.SetUnidentified(false);
    EXPECT_EQ(item.tradePrice, 300);
    EXPECT_EQ(item.sellValue, 75);
    EXPECT_EQ(item.GetPrice(), 300);
    // The cheat flag is global, so it is set back right after the check; left on, it would make
    // the later price checks in this process free too.
    cheatSuperItems = 1;
    EXPECT_EQ(item.GetPrice(), 0);
    cheatSuperItems = 0;

    EXPECT_EQ(item.RepairCost(), 0) << "an item that does not wear";
    // Without a maximum durability there is no wear to take off, and no division by 0: the current
    // price is the whole sell value of 75.
    EXPECT_EQ(item.GetCurrentPrice(), 75);
    item.SetMaxDurability(40);
    item.SetDurability(10);
    // The sell value shrinks with the durability left, and the fraction is dropped: 75 x 10 / 40 =
    // 18.75 gives 18.
    EXPECT_EQ(item.GetCurrentPrice(), 18);
    // The 150 is half the trade price of 300, charged for the 30 of 40 points missing; 112.5 is
    // cut to 112.
    EXPECT_EQ(item.RepairCost(), 112);  // 150 x 30 / 40
    item.SetDurability(-5);
    // A durability below 0 counts as worn out. Taken as it stands, it would give a negative price.
    EXPECT_EQ(item.GetCurrentPrice(), 0);
}

TEST(ItemPrices, PropertySurchargeOnlyWhenIdentifiedOrForced) {
    itemGenerator.Clear();
    itemGenerator.priceModifier[kPropLife] = 7;
    Item item;
    item.SetPropertyKind(kPropLife);
    item.SetPropertyValue(10);
    item.specialPriceFactor = 1.5f;
    // The surcharge is 7 x 10 x 1.5 = 105, and the sum of 305 is then rounded down to 300.
    EXPECT_EQ(itemGenerator.PriceWithProperty(item, 200, false), 300);
    item.StoreUnidentified(1);
    EXPECT_EQ(itemGenerator.PriceWithProperty(item, 203, false), 200);
    // The forced call counts the property although the item is unidentified: 203 + 105 = 308,
    // rounded to 300. Without the force, 203 alone becomes 200.
    EXPECT_EQ(itemGenerator.PriceWithProperty(item, 203, true), 300);
    item.SetPropertyKind(kPropNone);
    EXPECT_EQ(itemGenerator.PriceWithProperty(item, 203, true), 200);
    itemGenerator.Clear();
}

TEST(ItemRoll, ApplyRollSetsDurabilityPricesAndIdentification) {
    itemGenerator.Clear();
    itemGenerator.priceModifier[kPropFight] = 5;
    struct Case {
        int32_t maxDurability;
        float draw;
        float expected;
    };
    // Durability of 1 keeps 1; of 100 it is the nearest of a draw in 25..65.
    const Case cases[] = {{1, 0.0f, 1}, {1, 1.0f, 1}, {100, 0.0f, 25}, {100, 1.0f, 65}, {100, 0.5f, 45}, {0, 0.5f, 0}};
    // A maximum of 1 needs its own rule, as a quarter of it would round to 0 and the item would
    // start broken. A maximum of 0 stays 0, whatever the draw.
    for (const Case& c : cases) {
        RandomValues random({c.draw});
        Item item;
        ItemRoll roll;
        roll.maxDurability = c.maxDurability;
        roll.quantity = 3;
        roll.price = 100;
        roll.propertyKind = kPropFight;
        roll.propertyValue = 4;
        roll.requireChar = kCharKnowledge;
        roll.requireValue = 22;
        roll.specialKind = kSpecialChangeDexKnow;
        item.ApplyRoll(roll);
        EXPECT_FLOAT_EQ(item.Durability(), c.expected) << c.maxDurability << " " << c.draw;
        EXPECT_EQ(item.Quantity(), 3);
        EXPECT_EQ(item.ChangeMask(), 6);
        // The modifier of 5 times the value of 4 is added to the rolled price of 100. The trade
        // price below stays at 100 because the item is still unidentified.
        EXPECT_EQ(item.fullPrice, 120);
        EXPECT_EQ(item.Unidentified(), 1) << "a positive property starts unidentified";
        EXPECT_EQ(item.tradePrice, 100);
        EXPECT_EQ(item.RequireValue(), 22);
    }
    Item plain;
    ItemRoll roll;
    // A kind of -1 reads back as no property, and the positive value alone does not make the item
    // unidentified.
    roll.propertyKind = -1;
    roll.propertyValue = 5;
    plain.ApplyRoll(roll);
    EXPECT_EQ(plain.PropertyKind(), kPropNone);
    EXPECT_EQ(plain.Unidentified(), 0);
    itemGenerator.Clear();
}

TEST(ItemDescription, RequirementPropertyAndDurabilityInTwoLanguages) {
    Item item;
    item.SetRequireChar(kCharStrength);
    item.SetRequireValue(20);
    item.SetPropertyKind(kPropResist1);
    item.SetPropertyValue(12);
    item.SetMaxDurability(40);
    // The half point is there to show that the description prints whole points: 10.5 appears as
    // 10.
    item.SetDurability(10.5f);
    {
        InstalledTexts texts({{"c.STRENGTH", "Strength"},
                              {"c._req", "Requires %s: %d"},
                              {"c._add_RESIST1", "fire"},
                              {"c._addPropP", "+%d%% %s"},
                              {"c._durablity", "Durability %d/%d"}});
        EXPECT_EQ(item.GetRequirementText(), "Requires Strength: 20");
        std::string text = item.GetDescription();
        EXPECT_EQ(text, "Durability 10/40");
        EXPECT_TRUE(item.AppendPropertyText(text));
        // The bar separates lines and is put in only when the text already holds something; the
        // empty text further down gets none.
        EXPECT_EQ(text, "Durability 10/40|+12% fire");
    }
    {
        // The second-underscore form takes the name first.
        InstalledTexts texts({{"c.STRENGTH", "Sila"},
                              {"c._req", "Wymaga %s: %d"},
                              {"c._add_RESIST1", "ogien"},
                              {"c.__addPropP", "%s: +%d%%"}});
        EXPECT_EQ(item.GetRequirementText(), "Wymaga Sila: 20");
        std::string text;
        EXPECT_TRUE(item.AppendPropertyText(text));
        EXPECT_EQ(text, "ogien: +12%");
        EXPECT_EQ(item.GetDescription(), "") << "no durability text";
    }
    {
        // Both orders are installed here, and the form with one underscore wins. The minus sign
        // comes from the format, so the value is passed without its own sign: -3 prints as -3, not
        // --3.
        InstalledTexts texts({{"c._add_LIFE", "life"}, {"c._subProp", "-%d %s"}, {"c.__subProp", "%s -%d"}});
        item.SetPropertyKind(kPropLife);
        item.SetPropertyValue(-3);
        std::string text = "Sword";
        EXPECT_TRUE(item.AppendPropertyText(text));
        EXPECT_EQ(text, "Sword|-3 life");
    }
    // A requirement of 15 or less, or on index 4 and above, has no line.
    InstalledTexts texts({{"c.STRENGTH", "Strength"}, {"c._req", "%s %d"}});
    item.SetRequireValue(15);
    EXPECT_EQ(item.GetRequirementText(), "");
    item.SetRequireValue(16);
    // The value of 16 would be enough for a line, so only the index can be what suppresses it.
    item.SetRequireChar(4);
    EXPECT_EQ(item.GetRequirementText(), "");
}

// The kinds string has one letter per argument, s for text and i for an integer. A format may use
// fewer arguments than given, but those it uses must match in order. Handing printf a wrong type
// is undefined behaviour, so such a text is dropped whole, as are %n, length modifiers, a star
// width and a lone percent sign.
TEST(ItemDescription, FormatsThatDoNotFitTheirArgumentsAreDropped) {
    struct Case {
        const char* format;
        const char* kinds;
        bool fits;
    };
    const Case cases[] = {
        {"Requires %s: %d", "si", true}, {"%-5s %03d%%", "si", true}, {"%.2s %x", "si", true},
        {"only %s", "si", true},         {"plain", "ii", true},       {"%d %s", "si", false},
        {"%s %d %d", "si", false},       {"%s %n", "si", false},      {"%s %ld", "si", false},
        {"%s %*d", "si", false},         {"%f", "i", false},          {"%s %", "s", false},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatFitsArguments(c.format, c.kinds), c.fits) << c.format;

    CapturedLog log;
    Item item;
    item.SetRequireChar(kCharStrength);
    item.SetRequireValue(20);
    item.SetMaxDurability(10);
    item.SetDurability(10);
    InstalledTexts texts({{"c.STRENGTH", "Strength"}, {"c._req", "%s needs %s"}, {"c._durablity", "%s of %s"}});
    EXPECT_EQ(item.GetRequirementText(), "");
    EXPECT_EQ(item.GetDescription(), "");
    // The second call repeats the same misfit on purpose, for the check below that the log holds a
    // single line about it.
    EXPECT_EQ(item.GetDescription(), "");
    const std::string line = "\"c._durablity\" does not fit";
    const size_t first = log.written.find(line);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.written.find(line, first + 1), std::string::npos) << "logged once";
}

TEST(ItemState, ItemDataRoundTripsThroughItsRecord) {
    itemGenerator.Clear();
    // The modifier has to stay in place until after the restore, because the full price is worked
    // out again from it.
    itemGenerator.priceModifier[kPropArmour] = 20;
    Item item;
    item.StoreQuantity(4);
    item.basePrice = 60;
    item.SetRequireChar(kCharEndurance);
    item.SetRequireValue(18);
    item.SetPropertyKind(kPropArmour);
    item.SetPropertyValue(2.7f);
    item.SetMaxDurability(50);
    item.SetDurability(31);
    item.SetUnidentified(false);
    std::unique_ptr<StateRecord> record(item.NewStateRecord());
    item.SaveState(*record);
    auto* itemRecord = dynamic_cast<ItemRecord*>(record.get());
    ASSERT_NE(itemRecord, nullptr);
    EXPECT_EQ(itemRecord->kind, item.kind);
    // The fraction is cut off, not rounded: 2.7 becomes 2, so a saved and restored item can be
    // slightly weaker than before.
    EXPECT_EQ(itemRecord->data->propertyValue, 2) << "saved as a whole number";

    Item restored;
    restored.RestoreState(*record);
    EXPECT_EQ(restored.Quantity(), 4);
    EXPECT_EQ(restored.basePrice, 60);
    EXPECT_EQ(restored.RequireChar(), kCharEndurance);
    EXPECT_EQ(restored.RequireValue(), 18);
    EXPECT_FLOAT_EQ(restored.PropertyValue(), 2.0f);
    EXPECT_FLOAT_EQ(restored.Durability(), 31);
    EXPECT_FLOAT_EQ(restored.MaxDurability(), 50);
    // The source item never had its full price set, so this 100 cannot be a copied value: it is 60
    // + 20 x 2, with the property as it was saved.
    EXPECT_EQ(restored.fullPrice, 100) << "priced again from the base price";
    EXPECT_EQ(restored.tradePrice, 100);
    itemGenerator.Clear();
}

TEST(ItemCopy, CopyTakesTheItemFieldsButNotTheOwner) {
    Item prototype;
    prototype.SetItemType(0x4000000);
    prototype.SetAnimCode(7);
    prototype.StoreQuantity(5);
    prototype.basePrice = 10;
    prototype.fullPrice = 40;
    prototype.quality = 1.1f;
    prototype.SetPropertyKind(kPropLife);
    prototype.SetPropertyValue(3);
    prototype.SetMaxDurability(9);
    prototype.SetDurability(4);
    prototype.SetChangeMask(5);
    prototype.SetSaved(0);
    prototype.dropGroundSnd = "land.wav";
    prototype.SetOwnerId(GameObjectId(12));
    // This comes after the prices are set, since it derives the trade price and the sell value
    // from them.
    prototype.SetUnidentified(true);
    std::unique_ptr<Item> copy(static_cast<Item*>(prototype.Clone()));
    EXPECT_EQ(copy->ItemType(), 0x4000000u);
    EXPECT_EQ(copy->AnimCode(), 7u);
    EXPECT_EQ(copy->Quantity(), 5);
    EXPECT_EQ(copy->fullPrice, 40);
    EXPECT_EQ(copy->tradePrice, 10);
    // A quarter of 10 is 2.5, which goes up to 3. The price steps of RoundPrice are not applied
    // here, or it would be 5.
    EXPECT_EQ(copy->sellValue, 3);
    EXPECT_FLOAT_EQ(copy->quality, 1.1f);
    EXPECT_FLOAT_EQ(copy->Durability(), 4);
    EXPECT_EQ(copy->ChangeMask(), 5);
    EXPECT_EQ(copy->Saved(), 0);
    EXPECT_EQ(copy->Unidentified(), 1);
    EXPECT_EQ(copy->dropGroundSnd, "land.wav");
    EXPECT_EQ(copy->OwnerId(), GameObjectId());
    EXPECT_EQ(copy->id.Value(), -1) << "a prototype without an id adds no clone";

    // The spin goes with the copy; a throw sound the copy was playing is not its own any more.
    prototype.spinSpeed = 450;
    prototype.throwSound = 3;
    Item other;
    // The target starts with a sound of its own, so the 0 below shows that copying resets the
    // field and does not merely skip it.
    other.throwSound = 9;
    other.CopyFrom(prototype);
    EXPECT_FLOAT_EQ(other.spinSpeed, 450);
    EXPECT_EQ(other.throwSound, 0);
}
