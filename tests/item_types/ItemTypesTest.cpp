/*
 * Checks the translation between the words of the data files and the numbers the program works
 * with, in both directions. An item type is one 32-bit number, with class bits in the upper half
 * and subtype bits in the lower, and its names are matched by prefix. Characteristics, properties
 * and special kinds are small indexes, each with its own number for an unknown word. Energy types
 * are tags made of the letters of their names. The functions are called directly, with no state
 * shared between the tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "item_types/ItemTypes.h"

// A name is resolved as far as its parts are known. WEAPON_HIT_SWORD1 gives class bits 0x140000
// and subtype bit 0x4; WEAPON_HIT_CLUB stops at 0x140000, and WEAPON_LASER at 0x40000. A name with
// no known class gives 0.
TEST(ItemTypeVocabulary, NamesReadByPrefixClassByClass) {
    struct Case {
        const char* name;
        bool classesOnly;
        uint32_t expected;
    };
    const Case cases[] = {
        {"WEAPON_HIT_SWORD1", false, 0x140004},
        {"WEAPON_HIT_SWORD1_LONG", false, 0x140004},  // further letters still match
        {"WEAPON_HIT_CLUB", false, 0x140000},         // a kind with an unknown subtype
        {"WEAPON_LASER", false, 0x40000},             // a class with an unknown kind
        {"weapon", false, 0},                         // letters compare with case
        {"ARMOUR", false, 0x400000},
        {"ARMOUR_HELMET", false, 0x1400000},
        {"ARMOUR_SHIELD", false, 0x2400000},
        {"WEAPON_ENERGY_LUNCHER", false, 0x240004},  // the data files' spelling
        {"HITECH_SCANER_ENEMY", false, 0x8000040},
        {"HITECH_HOLOGRAM", false, 0x8000008},
        {"BIOCHIP_RESISTALL", false, 0x10002000},
        {"BIOCHIP_RESIST1", false, 0x10000400},
        {"BATTERY", false, 0x20000},
        {"MEDKIT", false, 0x4000000},
        {"ALL", false, 0xFFFFFFFF},
        {"ALL", true, 0xFFFF0000},
        {"RING", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ItemTypeFromName(c.name, c.classesOnly), c.expected) << c.name << " " << c.classesOnly;
    // A null name is accepted and gives 0, just like an unknown word.
    EXPECT_EQ(ItemTypeFromName(nullptr, false), 0u);
    EXPECT_EQ(ItemClassBits(0x140004), 0x140000u);
    EXPECT_EQ(ItemSubtypeBits(0x140004), 0x4u);
}

// A type can hold several bits but gets one name. In 0x8000009 the subtype bits are 1 and 8, and
// the lower one gives HITECH_SHIELD. A type without a known class bit gives an empty string.
TEST(ItemTypeVocabulary, WordsNamedByFirstClassAndLowestSubtype) {
    struct Case {
        uint32_t type;
        bool withoutSubtype;
        const char* expected;
    };
    const Case cases[] = {
        {0x8000009, false, "HITECH_SHIELD"},
        {0x8000009, true, "HITECH"},
        {0x140004, false, "WEAPON_HIT_SWORD1"},
        {0x140000, false, "WEAPON_HIT"},
        {0x240004, false, "WEAPON_ENERGY_LUNCHER"},
        {0x40000, false, "WEAPON"},
        {0x1400000, false, "ARMOUR_HELMET"},
        {0x400000, false, "ARMOUR"},
        {0x4000001, false, "MEDKIT"},
        {0x20000, false, "BATTERY"},
        {0x10008000, false, "BIOCHIP"},           // no listed subtype bit
        {0x18000001, false, "BIOCHIP_STRENGTH"},  // BIOCHIP is tried before HITECH
        {0x0, false, ""},
        {0x10000, false, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ItemTypeToName(c.type, c.withoutSubtype), c.expected) << std::hex << c.type;
    // Every subtype name reads back to its own word.
    for (const char* name : {"WEAPON_THROW_SLING", "WEAPON_HIT_AXE2", "HITECH_POSSESSION", "BIOCHIP_CHANGE"})
        EXPECT_EQ(ItemTypeToName(ItemTypeFromName(name, false), false), name);
}

// The numbers for unknown words have no name of their own, so not every number can be turned back:
// ALL reads as characteristic 5, and 5 is written as an empty string. Property names compare with
// case, so "resist1" is unknown and gives 15.
TEST(ItemTypeVocabulary, CharacteristicsPropertiesAndSpecialKinds) {
    EXPECT_EQ(CharacteristicFromName("KNOWLEDGE"), 2);
    EXPECT_EQ(CharacteristicFromName("ALL"), 5);
    EXPECT_STREQ(CharacteristicToName(3), "ENDURANCE");
    EXPECT_STREQ(CharacteristicToName(5), "");
    EXPECT_EQ(PropertyFromName("ALL"), 4);
    EXPECT_EQ(PropertyFromName("RESISTALL"), 13);
    EXPECT_EQ(PropertyFromName("resist1"), 15);
    EXPECT_STREQ(PropertyToName(10), "RESIST1");
    EXPECT_STREQ(PropertyToName(14), "");
    EXPECT_STREQ(PropertyToName(-1), "");
    EXPECT_EQ(SpecialKindFromName("HITECH"), 4);
    EXPECT_EQ(SpecialKindFromName("CHANGE_DEX_KNOW"), 7);
    EXPECT_EQ(SpecialKindFromName("hitech"), 9);
    EXPECT_EQ(SpecialKindFromName(nullptr), 9);
    // Of the properties 0 to 13, the percent ones are the last four, from RESIST1 at 10 to
    // RESISTALL at 13.
    for (int i = 0; i < 14; ++i) EXPECT_EQ(IsPercentProperty(i), i >= 10) << i;
}

TEST(EnergyTypes, TagsAreTheNamesPackedLittleEndian) {
    EXPECT_EQ(EnergyTagFromText("en1"), kEnergyEn1);
    EXPECT_EQ(EnergyTagFromText("en3"), kEnergyEn3);
    const unsigned char bytes[4] = {'e', 'n', '2', 0};
    uint32_t packed = 0;
    // Going from the last byte down puts the first letter lowest: 0, then 0x32, then 0x326E, then
    // 0x326E65 for "en2".
    for (int i = 3; i >= 0; --i) packed = packed << 8 | bytes[i];
    EXPECT_EQ(packed, kEnergyEn2);
    EXPECT_EQ(EnergyTypeFromName("en2"), kEnergyEn2);
    // Energy names must match whole, unlike item type names, where further letters are allowed:
    // "en1x" is refused.
    EXPECT_EQ(EnergyTypeFromName("en4"), 0u);
    EXPECT_EQ(EnergyTypeFromName("en1x"), 0u);
    EXPECT_STREQ(EnergyNameOfTag(kEnergyEn3), "en3");
    EXPECT_STREQ(EnergyNameOfTag(EnergyTagFromText("fire")), "");
    EXPECT_TRUE(IsEnergyType(kEnergyEn1));
    // 0 is the answer for an unknown name, so it must not count as an energy type itself.
    EXPECT_FALSE(IsEnergyType(0));
}
