// The random item generator: its template tree, the weighted pick with its filters, the roll of a
// template, Generate and Reroll, the dump, and the drop items of destroyed objects rolled through the hooks.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "items/ItemTestUtil.h"
#include "location/Location.h"
#include "objects/ObjectsHooks.h"
#include "objects/ToDestroy.h"
#include "support/CapturedLog.h"

namespace {

// Writes the definitions and loads them into a fresh generator.
void LoadGenerator(const std::string& text) {
    ScratchDirectory::Write("data/gen.txt", text);
    itemGenerator.Clear();
    itemGenerator.LoadDefinitions("data\\gen.txt");
}

struct ClearedGenerator {
    ~ClearedGenerator() { itemGenerator.Clear(); }
};

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A mace template with every roll key; dispersion 0, so each value is the point of its range for the level.
constexpr const char* kMaceTemplate =
    "(child WEAPON_HIT_MACE (file \"data\\items\\mace.weapon\") (probability 1) (occur 0.2 0.6) (limit 0.5 1)"
    " (property DAMAGE 10 18) (require STRENGTH 10 30) (durablity 10 30) (price 100 200) (priceByDur 10))\n";

}  // namespace

TEST(ItemGeneratorTree, ParentsAndChildrenInheritAndJoinTheirNames) {
    ScratchDirectory scratch;
    ClearedGenerator cleared;
    LoadGenerator(
        "(identifyPrice 25)\n(priceModifier LIFE 3)\n(priceModifier LUCK 9)\n"
        "(parent WEAPON (probability 1) (maxFactor 2) (specialProbability 0.25)\n"
        "  (child HIT_SWORD1 (file \"data\\items\\sword.weapon\") (probability 3) (price 100 200)\n"
        "    (child LONG (probability 1)))\n"
        "  (child ENERGY_PISTOL (probability 1)))\n"
        "(child ARMOUR_HELMET (file \"data\\items\\helm.armour\") (unknownKey 1))\n");
    EXPECT_EQ(identifyPrice, 25);
    EXPECT_EQ(itemGenerator.priceModifier[kPropLife], 3);
    ASSERT_EQ(itemGenerator.children.size(), 2u);
    const ItemGenNode& weapon = *itemGenerator.children[0];
    EXPECT_EQ(weapon.typeName, "WEAPON");
    EXPECT_EQ(weapon.itemType, 0x40000u);
    EXPECT_EQ(weapon.flags & ItemGenNode::kTemplate, 0u);
    ASSERT_EQ(weapon.children.size(), 2u);
    const auto& sword = dynamic_cast<const ItemGenLeaf&>(*weapon.children[0]);
    EXPECT_EQ(sword.typeName, "WEAPON_HIT_SWORD1");
    EXPECT_EQ(sword.itemType, 0x140004u);
    EXPECT_FLOAT_EQ(sword.maxFactor, 2.0f);
    EXPECT_FLOAT_EQ(sword.specialProbability, 0.25f);
    EXPECT_EQ(sword.pParent, &weapon);
    // A template under a template takes its settings, all but the file.
    const auto& longSword = dynamic_cast<const ItemGenLeaf&>(*sword.children[0]);
    EXPECT_EQ(longSword.typeName, "WEAPON_HIT_SWORD1_LONG");
    EXPECT_EQ(longSword.itemType, 0x140004u);
    EXPECT_FLOAT_EQ(longSword.price[1], 200);
    EXPECT_TRUE(longSword.file.empty());

    // A second file adds to the tree.
    ScratchDirectory::Write("data/more.txt", "(child MEDKIT)\n");
    itemGenerator.LoadDefinitions("data\\more.txt");
    EXPECT_EQ(itemGenerator.children.size(), 3u);
    EXPECT_EQ(identifyPrice, 25);
    itemGenerator.LoadDefinitions("data\\missing.txt");
    EXPECT_EQ(itemGenerator.children.size(), 3u);

    // Joined names have no length limit.
    std::string deep = "(parent WEAPON";
    for (int i = 0; i < 10; ++i) deep += " (parent SEGMENT";
    deep += " (child HIT_END)" + std::string(11, ')') + "\n";
    LoadGenerator(deep);
    const ItemGenNode* node = itemGenerator.children[0].get();
    while (!node->children.empty()) node = node->children[0].get();
    EXPECT_EQ(node->typeName.size(), std::string("WEAPON").size() + 10 * 8 + 8);

    // The tree is walked recursively, so a file nested beyond any real one is cut (logged), never a crash.
    CapturedLog log;
    std::string tooDeep;
    for (int i = 0; i < 5000; ++i) tooDeep += "(parent P ";
    LoadGenerator(tooDeep + "(child C)\n");
    int depth = 0;
    for (node = &itemGenerator; !node->children.empty(); node = node->children[0].get()) ++depth;
    EXPECT_EQ(depth, ItemGenNode::kMaxDepth);
    EXPECT_NE(log.written.find("nested deeper"), std::string::npos);
    EXPECT_TRUE(itemGenerator.SaveDump("deep.txt"));
    // A price at the top of the int range keeps it for both ends (no float round trip back to an int).
    LoadGenerator("(child C (price 2147483647))\n");
    const auto& priced = dynamic_cast<const ItemGenLeaf&>(*itemGenerator.children[0]);
    EXPECT_FLOAT_EQ(priced.price[1], priced.price[0]);
}

TEST(ItemGeneratorTree, DumpWritesTheTreeOnlyInsideTheGameFolder) {
    ScratchDirectory scratch;
    ClearedGenerator cleared;
    LoadGenerator(
        "(parent WEAPON (child HIT_SWORD1 (file \"data\\items\\sword.weapon\") (child LONG))"
        " (child ENERGY_PISTOL))\n(child ARMOUR_HELMET (file \"h.armour\"))\n");
    ASSERT_TRUE(itemGenerator.SaveDump("dump.txt"));
    EXPECT_EQ(ReadText(scratch.Path() / "dump.txt"),
              "\n"
              "  WEAPON\n"
              "    <data\\items\\sword.weapon>       WEAPON_HIT_SWORD1\n"
              "      WEAPON_HIT_SWORD1\n"
              "    WEAPON_ENERGY_PISTOL\n"
              "  <h.armour>     ARMOUR_HELMET\n");
    std::filesystem::create_directory(scratch.Path() / "inside");
    std::filesystem::current_path(scratch.Path() / "inside");
    EXPECT_FALSE(itemGenerator.SaveDump("../escaped.txt"));
    EXPECT_FALSE(itemGenerator.SaveDump((scratch.Path() / "absolute.txt").c_str()));
    std::filesystem::current_path(scratch.Path());
    EXPECT_FALSE(std::filesystem::exists(scratch.Path() / "escaped.txt"));
    EXPECT_FALSE(std::filesystem::exists(scratch.Path() / "absolute.txt"));
}

TEST(ItemGeneratorRoll, WithoutDispersionEachValueIsThePointOfItsRange) {
    ScratchDirectory scratch;
    ClearedGenerator cleared;
    LoadGenerator(kMaceTemplate);
    RandomValues random({0.5f});
    ItemRoll roll;
    // Level 0.4 is the middle of occur: quality 0.75, the middle of the limit window.
    ASSERT_NE(itemGenerator.PickAndRoll(roll, 0.4f, 1.0f, 0, nullptr, -1, 1), nullptr);
    EXPECT_EQ(roll.itemType, 0x140001);
    EXPECT_EQ(roll.specialKind, kSpecialDamage);
    EXPECT_EQ(roll.value, 16);  // 10 + nearest(8 x 0.75)
    EXPECT_EQ(roll.value2, 16);
    EXPECT_EQ(roll.requireChar, kCharStrength);
    EXPECT_EQ(roll.requireValue, 25);
    EXPECT_EQ(roll.maxDurability, 20);
    EXPECT_EQ(roll.price, 350) << "175 by durability 20 per 10";
    EXPECT_EQ(roll.propertyKind, kPropNone);
    EXPECT_EQ(roll.quantity, 0) << "no quantity key, no quantity";
}

TEST(ItemGeneratorRoll, SpecialsQuantityAndIntervalsWithoutWidth) {
    ScratchDirectory scratch;
    ClearedGenerator cleared;
    LoadGenerator(
        "(child BATTERY (occur 0 0.8) (limit 0.5 1) (quantity 5 15) (special LIFE 10 20 1)"
        " (special ARMOUR 2 4 3) (special FIGHT 1 1 0))\n"
        "(child MEDKIT (occur 0.5 0.5) (durablity 10 30) (quantity 0 0) (price 10 20))\n");
    ItemGenLeaf& battery = dynamic_cast<ItemGenLeaf&>(*itemGenerator.children[0]);
    {
        // A special threshold the quality factor reaches forces the special; weight 3 of 4 from 2 up is ARMOUR.
        RandomValues random({0.5f});
        ItemRoll roll;
        battery.Roll(roll, 0.4f, 1.0f, 0.0f, 1.0f);
        EXPECT_EQ(roll.propertyKind, kPropArmour);
        EXPECT_EQ(roll.propertyValue, 3) << "nearest of 3.5, the half going down";
        EXPECT_EQ(roll.quantity, 10) << "from 9 to 11 for the middle of occur";
    }
    {
        RandomValues random({0.0f});
        ItemRoll roll;
        battery.Roll(roll, 0.4f, 1.0f, -1.0f, 1.0f);
        EXPECT_EQ(roll.propertyKind, kPropNone) << "probability 0 rolls no special";
        EXPECT_EQ(roll.quantity, 9);
    }
    {
        RandomValues random({0.5f});
        ItemRoll roll;
        battery.Roll(roll, 0.9f, 1.0f, -1.0f, 1.0f);
        EXPECT_EQ(roll.itemType, 0) << "a level outside occur rolls nothing";
    }
    // An interval with equal ends: its one place is its start, no division by zero.
    RandomValues random({0.5f});
    ItemRoll roll;
    dynamic_cast<ItemGenLeaf&>(*itemGenerator.children[1]).Roll(roll, 0.5f, 1.0f, -1.0f, 1.0f);
    EXPECT_EQ(roll.itemType, static_cast<int32_t>(kItemMedkit));
    EXPECT_EQ(roll.maxDurability, 10);
    EXPECT_EQ(roll.price, 10);
    EXPECT_EQ(roll.quantity, 0);
}

TEST(ItemGeneratorPick, FiltersWeightsAndLevels) {
    ScratchDirectory scratch;
    ClearedGenerator cleared;
    LoadGenerator(
        "(parent WEAPON (probability 1)\n"
        "  (child HIT_MACE (file \"m.weapon\") (probability 0) (occur 0 0.5))\n"
        "  (child HIT_AXE1 (file \"a.weapon\") (probability 0) (occur 0 1))\n"
        "  (child ENERGY_RIFLE (file \"r.weapon\") (probability 2) (occur 0.5 1)))\n"
        "(child ARMOUR_SHIELD (file \"s.armour\") (probability 5))\n");
    struct Case {
        float level;
        uint32_t type;
        const char* file;
        float draw;
        const char* expected;  // the file of the template picked; null: none
    };
    const Case cases[] = {
        {0.3f, 0x40000, nullptr, 0.0f, "m.weapon"},  // zero weights: the first matching child
        {0.3f, 0x40000, nullptr, 1.0f, "m.weapon"},  // a draw of 0 out of 0 picks it too
        {0.7f, 0x40000, nullptr, 0.0f, "a.weapon"},  // the mace is out of its interval
        {0.7f, 0x40000, nullptr, 1.0f, "r.weapon"},
        {0.7f, 0x240000, nullptr, 0.0f, "r.weapon"},  // only energy weapons take part
        {0.7f, 0x400000, nullptr, 0.0f, "s.armour"},  // a whole class
        {0.7f, 0, nullptr, 0.9f, "s.armour"},         // any type: weights 1 and 5 at the top
        {0.9f, 0, "M.WEAPON", 0.0f, "m.weapon"},      // asked by name, any case, level clamped
        {0.9f, 0, "none.weapon", 0.0f, nullptr},
        {0.9f, 0x4000000, nullptr, 0.0f, nullptr},
    };
    for (const Case& c : cases) {
        RandomValues random({c.draw});
        ItemGenLeaf* leaf = itemGenerator.PickWeighted(c.level, c.type, c.file);
        if (!c.expected) {
            EXPECT_EQ(leaf, nullptr) << c.level << " " << std::hex << c.type;
            continue;
        }
        ASSERT_NE(leaf, nullptr) << c.level << " " << std::hex << c.type;
        EXPECT_EQ(leaf->file, c.expected) << c.level << " " << std::hex << c.type;
    }
    RandomValues random({0.0f});
    ItemGenLeaf* clamped = itemGenerator.PickWeighted(0.9f, 0, "m.weapon");
    ASSERT_NE(clamped, nullptr);
    EXPECT_FLOAT_EQ(clamped->chosenLevel, 0.5f);

    itemGenerator.Clear();
    EXPECT_EQ(itemGenerator.PickWeighted(0.5f, 0, nullptr), nullptr) << "an empty tree";
    EXPECT_EQ(itemGenerator.Generate(0.5f, nullptr, 1, 0, nullptr, -1, 1), nullptr);
}

TEST(ItemGeneratorItems, GenerateAndRerollMakeRolledItems) {
    ScratchDirectory scratch;
    ClearedGenerator cleared;
    RegisterItemClasses();
    ScratchDirectory::Write("data/items/mace.weapon", "(itemType WEAPON_HIT_MACE)\n(damageMin 1)\n");
    ScratchDirectory::Write("data/items/note.obj", "(name note)\n");
    LoadGenerator(std::string(kMaceTemplate) +
                  "(child MEDKIT (file \"data\\items\\note.obj\") (occur 0.8 1))\n"
                  "(child BATTERY (occur 0.8 1))\n");
    RandomValues random({0.5f});
    std::unique_ptr<Item> mace(itemGenerator.Generate(0.4f, nullptr, 1.0f, 0x40000, nullptr, -1, 1));
    ASSERT_NE(mace, nullptr);
    auto* weapon = dynamic_cast<Weapon*>(mace.get());
    ASSERT_NE(weapon, nullptr);
    EXPECT_FLOAT_EQ(weapon->damageMin, 16);
    EXPECT_FLOAT_EQ(weapon->damageMax, 16);
    EXPECT_EQ(weapon->basePrice, 350);
    EXPECT_EQ(weapon->tradePrice, 350);
    EXPECT_FLOAT_EQ(weapon->MaxDurability(), 20);
    EXPECT_EQ(weapon->id.Value(), -1) << "in no object list";

    // Outside its interval, the item's own template still rolls it, at the nearer end.
    ASSERT_TRUE(itemGenerator.Reroll(mace.get(), 0.95f, 1.0f, -1, 1));
    EXPECT_FLOAT_EQ(weapon->MaxDurability(), 30);
    EXPECT_FLOAT_EQ(weapon->damageMin, 18);

    // A template whose file is no item, and one without a file, make nothing.
    EXPECT_EQ(itemGenerator.Generate(0.9f, nullptr, 1.0f, kItemMedkit, nullptr, -1, 1), nullptr);
    EXPECT_EQ(itemGenerator.Generate(0.9f, nullptr, 1.0f, kItemBattery, nullptr, -1, 1), nullptr);
    Item stray;
    EXPECT_FALSE(itemGenerator.Reroll(&stray, 0.4f, 1.0f, -1, 1)) << "no template makes it";
}

TEST(ItemGeneratorItems, DestroyedObjectsDropItemsRolledThroughTheHooks) {
    ScratchDirectory scratch;
    ClearedGenerator cleared;
    RegisterItemClasses();
    ScratchDirectory::Write("data/items/mace.weapon", "(itemType WEAPON_HIT_MACE)\n");
    LoadGenerator(kMaceTemplate);
    objectHooks.rerollDropItem = RerollDropItem;
    objectHooks.generateItem = GenerateDropItem;
    objectHooks.visitedFraction = [] { return 0.4f; };
    RandomValues random({0.5f});
    Location location;
    ToDestroy named;
    named.location = &location;
    named.Vitals().SetDropItemFile("data\\items\\mace.weapon");
    named.Vitals().SetDropChance(0);
    named.PrepareDropItem();
    auto* dropped = dynamic_cast<Weapon*>(named.DropItem());
    ASSERT_NE(dropped, nullptr);
    EXPECT_FLOAT_EQ(dropped->damageMin, 16) << "re-rolled for the visited fraction";
    EXPECT_FLOAT_EQ(dropped->MaxDurability(), 20);

    ToDestroy lucky;
    lucky.location = &location;
    lucky.Vitals().SetDropChance(1);
    lucky.PrepareDropItem();
    auto* generated = dynamic_cast<Weapon*>(lucky.DropItem());
    ASSERT_NE(generated, nullptr);
    EXPECT_EQ(generated->basePrice, 350);
    // Never loaded, the objects do not free their drop items on their own.
    named.SetDropItem(nullptr);
    lucky.SetDropItem(nullptr);
    objectHooks = ObjectHooks();
}

TEST(ItemGeneratorRoll, DispersionHelpers) {
    RandomValues random({0.25f});
    EXPECT_FLOAT_EQ(DispersedValue(2, 5, 9, 0), 2) << "no strength";
    EXPECT_FLOAT_EQ(DispersedValue(2, 2, 9, 1), 9) << "no span";
    EXPECT_FLOAT_EQ(DispersedValue(2, 5, 1, 1), 1) << "no room";
    // Linear strength over the whole room: u = 0.25 gives 2 + 3 x 0.75.
    EXPECT_FLOAT_EQ(DispersedValue(2, 5, 9, 1), 4.25f);
    EXPECT_FLOAT_EQ(DispersedLevel(0, 1, 0, 1, 0.5f, 0, 0), 0.5f);
    EXPECT_FLOAT_EQ(DispersedLevel(0.5f, 1, 0.5f, 1, 0.5f, 1, 1), 0.5f + 0.5f * 0.75f) << "only up is possible";
}
