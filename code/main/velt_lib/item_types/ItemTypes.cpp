/*
 * Converts between the names used in data and the numbers used in code. Item types go through
 * tables of groups: a name is matched by prefix, first to its class, then to a refinement, and the
 * bits are combined into one word. The way back tests the class bits from the highest down and
 * returns a single name, so a word with several classes or subtypes loses the others.
 * Characteristics, properties and special kinds are plain lists in which a name's position is its
 * number.
 */
#include "item_types/ItemTypes.h"

#include <cstring>
#include <iterator>

namespace {

// One refinement name and its number: a single subtype bit in the weapon, hi-tech and biochip
// tables, a whole type word in the armour table.
struct NamedBits {
    const char* name;
    uint32_t bits;
};

// A class or kind with its refinements in table order (subtype bits, or the armour kinds' whole values).
struct TypeGroup {
    const char* name;
    uint32_t value;
    const NamedBits* subtypes;
    int numSubtypes;
    bool subtypesAreWhole;  // the refinement names carry whole values (the armour kinds)
};

// Matching is by prefix and the first hit wins, so a name that begins with another one in the same
// table would have to stand before it.
constexpr NamedBits kThrow[] = {{"WEAPON_THROW_BOW", 0x1},
                                {"WEAPON_THROW_CROSSBOW", 0x2},
                                {"WEAPON_THROW_PLATETHROWER", 0x4},
                                {"WEAPON_THROW_SLING", 0x8}};
constexpr NamedBits kHit[] = {{"WEAPON_HIT_MACE", 0x1},   {"WEAPON_HIT_SPEAR", 0x2}, {"WEAPON_HIT_SWORD1", 0x4},
                              {"WEAPON_HIT_SWORD2", 0x8}, {"WEAPON_HIT_AXE1", 0x10}, {"WEAPON_HIT_AXE2", 0x20}};
// The misspellings are the names the data files use.
constexpr NamedBits kEnergy[] = {
    {"WEAPON_ENERGY_PISTOL", 0x1}, {"WEAPON_ENERGY_RIFLE", 0x2}, {"WEAPON_ENERGY_LUNCHER", 0x4}};
// These values already hold the class bit: 0x1400000 for a helmet is 0x400000 plus its own
// 0x1000000.
constexpr NamedBits kArmourKinds[] = {
    {"ARMOUR_ARMOUR", kItemArmourArmour}, {"ARMOUR_HELMET", kItemArmourHelmet}, {"ARMOUR_SHIELD", kItemArmourShield}};
constexpr NamedBits kHiTech[] = {
    {"HITECH_SHIELD", 0x1},        {"HITECH_TELEPORT", 0x2},      {"HITECH_SCANER_ITEM", 0x4},
    {"HITECH_HOLOGRAM", 0x8},      {"HITECH_HYPNOSIS", 0x10},     {"HITECH_INVISIBLE", 0x20},
    {"HITECH_SCANER_ENEMY", 0x40}, {"HITECH_FLASH", 0x80},        {"HITECH_HEAL", 0x100},
    {"HITECH_TOWN_PORTAL", 0x200}, {"HITECH_BULLET_TIME", 0x400}, {"HITECH_POSSESSION", 0x800}};
constexpr NamedBits kBiochip[] = {
    {"BIOCHIP_STRENGTH", 0x1},   {"BIOCHIP_DEXTERITY", 0x2},    {"BIOCHIP_KNOWLEDGE", 0x4}, {"BIOCHIP_ENDURANCE", 0x8},
    {"BIOCHIP_ALL", 0x10},       {"BIOCHIP_LIFE", 0x20},        {"BIOCHIP_ENERGY", 0x40},   {"BIOCHIP_FIGHT", 0x80},
    {"BIOCHIP_DAMAGE", 0x100},   {"BIOCHIP_ARMOUR", 0x200},     {"BIOCHIP_RESIST1", 0x400}, {"BIOCHIP_RESIST2", 0x800},
    {"BIOCHIP_RESIST3", 0x1000}, {"BIOCHIP_RESISTALL", 0x2000}, {"BIOCHIP_CHANGE", 0x4000}};

// The counts in these groups are typed by hand and must equal the table lengths: too large reads
// past the array, too small hides the last names.
constexpr TypeGroup kThrowGroup{"WEAPON_THROW", kItemWeaponThrow, kThrow, 4, false};
constexpr TypeGroup kHitGroup{"WEAPON_HIT", kItemWeaponHit, kHit, 6, false};
constexpr TypeGroup kEnergyGroup{"WEAPON_ENERGY", kItemWeaponEnergy, kEnergy, 3, false};
constexpr TypeGroup kArmourGroup{"ARMOUR", kItemArmour, kArmourKinds, 3, true};
constexpr TypeGroup kHiTechGroup{"HITECH", kItemHiTech, kHiTech, 12, false};
constexpr TypeGroup kBiochipGroup{"BIOCHIP", kItemBiochip, kBiochip, 15, false};

// Neither pointer may be null. Whatever follows the prefix in the text is ignored.
bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The value of the name within a group it begins with: the first refinement it begins with, else the group's.
uint32_t GroupValue(const TypeGroup& group, const char* name) {
    // "WEAPON_HIT_AXE2" gives 0x140000 | 0x20 = 0x140020, while "ARMOUR_HELMET" gives its table
    // value 0x1400000 as it stands. An unknown refinement falls back to the group's value.
    for (int i = 0; i < group.numSubtypes; ++i)
        if (StartsWith(name, group.subtypes[i].name))
            return group.subtypesAreWhole ? group.subtypes[i].bits : group.value | group.subtypes[i].bits;
    return group.value;
}

// The first table row sharing a bit with the word wins, so 0x8000003 is named HITECH_SHIELD. This
// test suits single-bit rows only; the armour values share their class bit, so ItemTypeToName
// handles armour itself.
std::string GroupName(const TypeGroup& group, uint32_t type, bool withoutSubtype) {
    if (!withoutSubtype)
        for (int i = 0; i < group.numSubtypes; ++i)
            if (type & group.subtypes[i].bits) return group.subtypes[i].name;
    return group.name;
}

// The order must follow the Characteristic enum, as the position is the number.
constexpr const char* kCharacteristics[] = {"STRENGTH", "DEXTERITY", "KNOWLEDGE", "ENDURANCE"};
// The order must follow ItemProperty, and the length must stay equal to kPropCount, which
// PropertyToName uses as its bound.
constexpr const char* kProperties[] = {"STRENGTH", "DEXTERITY", "KNOWLEDGE", "ENDURANCE", "ALL",
                                       "LIFE",     "ENERGY",    "FIGHT",     "DAMAGE",    "ARMOUR",
                                       "RESIST1",  "RESIST2",   "RESIST3",   "RESISTALL"};
// The order must follow SpecialKind.
constexpr const char* kSpecialKinds[] = {"LIFE",   "ENERGY",         "DAMAGE",          "ARMOUR",
                                         "HITECH", "CHANGE_STR_DEX", "CHANGE_STR_KNOW", "CHANGE_DEX_KNOW"};

template <size_t N>
int32_t IndexOf(const char* const (&names)[N], const char* name, int32_t none) {
    // Unlike the item types, these names must match whole and in the same case. Null and unknown
    // names both give none.
    if (!name) return none;
    for (size_t i = 0; i < N; ++i)
        if (std::strcmp(names[i], name) == 0) return static_cast<int32_t>(i);
    return none;
}

}  // namespace

uint32_t ItemTypeFromName(const char* name, bool classesOnly) {
    if (!name) return 0;
    if (StartsWith(name, "BATTERY")) return kItemBattery;
    if (StartsWith(name, "WEAPON")) {
        // "WEAPON_THROW_SLING" gives 0xC0000 | 0x8 = 0xC0008; a weapon name of no known kind keeps
        // just the class bit 0x40000.
        for (const TypeGroup* kind : {&kThrowGroup, &kHitGroup, &kEnergyGroup})
            if (StartsWith(name, kind->name)) return GroupValue(*kind, name);
        return kItemWeapon;
    }
    if (StartsWith(name, "ARMOUR")) return GroupValue(kArmourGroup, name);
    if (StartsWith(name, "MEDKIT")) return kItemMedkit;
    if (StartsWith(name, "HITECH")) return GroupValue(kHiTechGroup, name);
    if (StartsWith(name, "BIOCHIP")) return GroupValue(kBiochipGroup, name);
    // Reached only by names that begin with ALL; "BIOCHIP_ALL" has already been taken by its own
    // class above.
    if (StartsWith(name, "ALL")) return classesOnly ? kItemAllClasses : kItemAll;
    return 0;
}

std::string ItemTypeToName(uint32_t type, bool withoutSubtype) {
    // The highest class bit decides. kItemAll is therefore named BIOCHIP_STRENGTH, or BIOCHIP
    // without the subtype.
    if (type & kItemBiochip) return GroupName(kBiochipGroup, type, withoutSubtype);
    if (type & kItemHiTech) return GroupName(kHiTechGroup, type, withoutSubtype);
    if (type & kItemMedkit) return "MEDKIT";
    if (type & kItemArmour) {
        // The whole value is compared because the three kinds share 0x400000: a test for any
        // common bit would name each of them ARMOUR_ARMOUR. withoutSubtype has no effect here.
        for (const NamedBits& armourKind : kArmourKinds)
            if ((type & armourKind.bits) == armourKind.bits) return armourKind.name;
        return "ARMOUR";
    }
    if (type & kItemWeapon) {
        // The weapon kinds share 0x40000, so the full value is compared here too; a bare 0x40000
        // matches none and is named WEAPON.
        for (const TypeGroup* kind : {&kEnergyGroup, &kHitGroup, &kThrowGroup})
            if ((type & kind->value) == kind->value) return GroupName(*kind, type, withoutSubtype);
        return "WEAPON";
    }
    if (type & kItemBattery) return "BATTERY";
    return "";
}

int32_t CharacteristicFromName(const char* name) { return IndexOf(kCharacteristics, name, kCharNone); }

const char* CharacteristicToName(int32_t index) {
    return index >= 0 && index < static_cast<int32_t>(std::size(kCharacteristics)) ? kCharacteristics[index] : "";
}

int32_t PropertyFromName(const char* name) { return IndexOf(kProperties, name, kPropNone); }

const char* PropertyToName(int32_t index) { return index >= 0 && index < kPropCount ? kProperties[index] : ""; }

int32_t SpecialKindFromName(const char* name) { return IndexOf(kSpecialKinds, name, kSpecialNone); }
