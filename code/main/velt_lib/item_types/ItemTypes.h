#pragma once
// The names data files, GUI files, quests and saved games give kinds of items, characteristics, item
// properties and the generator's special kinds, and the numbers behind them; also the energy types weapons,
// missiles and actors share. Every reader of those files converts through here.

#include <cstdint>
#include <string>

#include "objects/DelayedDamage.h"

// The item type word: class bits in the upper 16 bits, subtype bits in the lower 16.
enum ItemTypeBits : uint32_t {
    kItemBattery = 0x20000,
    kItemWeapon = 0x40000,
    kItemWeaponThrow = 0xC0000,
    kItemWeaponHit = 0x140000,
    kItemWeaponEnergy = 0x240000,
    kItemArmour = 0x400000,
    kItemArmourArmour = 0xC00000,
    kItemArmourHelmet = 0x1400000,
    kItemArmourShield = 0x2400000,
    kItemMedkit = 0x4000000,
    kItemHiTech = 0x8000000,
    kItemBiochip = 0x10000000,
    kItemAllClasses = 0xFFFF0000,
    kItemAll = 0xFFFFFFFF,
};

// Characteristics (0..3), none 5.
enum Characteristic : int32_t { kCharStrength = 0, kCharDexterity, kCharKnowledge, kCharEndurance, kCharNone = 5 };

// Item properties (0..13), none 15.
enum ItemProperty : int32_t {
    kPropStrength = 0,
    kPropDexterity,
    kPropKnowledge,
    kPropEndurance,
    kPropAll,
    kPropLife,
    kPropEnergy,
    kPropFight,
    kPropDamage,
    kPropArmour,
    kPropResist1,
    kPropResist2,
    kPropResist3,
    kPropResistAll,
    kPropCount,
    kPropNone = 15,
};

// The random item generator's special kinds (0..7), none 9.
enum SpecialKind : int32_t {
    kSpecialLife = 0,
    kSpecialEnergy,
    kSpecialDamage,
    kSpecialArmour,
    kSpecialHiTech,
    kSpecialChangeStrDex,
    kSpecialChangeStrKnow,
    kSpecialChangeDexKnow,
    kSpecialNone = 9,
};

// The word of a name tested by prefix (case-sensitive), class by class; "ALL" is every class (with its
// subtypes unless classesOnly); 0 for anything else.
uint32_t ItemTypeFromName(const char* name, bool classesOnly);
// One name of the word: its first class (most specific kind) and, unless withoutSubtype, its lowest listed
// subtype; empty for a word without a named class.
std::string ItemTypeToName(uint32_t type, bool withoutSubtype);
inline uint32_t ItemClassBits(uint32_t type) { return type & 0xFFFF0000u; }
inline uint32_t ItemSubtypeBits(uint32_t type) { return type & 0xFFFFu; }

int32_t CharacteristicFromName(const char* name);
const char* CharacteristicToName(int32_t index);  // empty outside 0..3
int32_t PropertyFromName(const char* name);
const char* PropertyToName(int32_t index);  // empty outside 0..13
int32_t SpecialKindFromName(const char* name);
// The resistances, whose values are percentages.
inline bool IsPercentProperty(int32_t index) { return index >= kPropResist1 && index <= kPropResistAll; }

// Energy types: the tags "en1".."en3" packed as EnergyTagFromText does; 0 is none. Only the names reach
// files and saved games.
constexpr uint32_t kEnergyEn1 = 0x316E65u;
constexpr uint32_t kEnergyEn2 = 0x326E65u;
constexpr uint32_t kEnergyEn3 = 0x336E65u;
inline bool IsEnergyType(uint32_t tag) { return tag == kEnergyEn1 || tag == kEnergyEn2 || tag == kEnergyEn3; }
// EnergyTypeFromName and EnergyNameOfTag (objects/DelayedDamage.h) read and write the names.
