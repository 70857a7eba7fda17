// Weapons with their missiles per energy type, volleys, damage by quality and description; armour points.

#include <gtest/gtest.h>

#include "actors/Actors.h"
#include "items/ItemRecord.h"
#include "items/ItemTestUtil.h"

namespace {

// The weapon's missiles are made while it loads, so the actor classes are registered and the three
// bolt files written first. The caller must already hold a ScratchDirectory, and keys may name any
// of the bolts.
std::unique_ptr<Weapon> LoadWeapon(const std::string& keys) {
    RegisterActorClasses();
    ScratchDirectory::Write("data/items/bolt.missile", "(name bolt)\n");
    ScratchDirectory::Write("data/items/bolt2.missile", "(name bolt2)\n");
    ScratchDirectory::Write("data/items/bolt3.missile", "(name bolt3)\n");
    return LoadItemFile<Weapon>("gun.weapon", keys);
}

}  // namespace

// The slot of the energy type wins, and the plain missile stands in when that slot is empty.
// Unknown texts such as en1x and en4 give type 0, which leaves only the plain missile: a weapon
// with just an en3 missile then has none to fire.
TEST(WeaponDefinition, EnergyTypeChoosesItsMissile) {
    ScratchDirectory scratch;
    struct Case {
        const char* keys;
        uint32_t energyType;
        const char* missileName;  // null: none
    };
    const Case cases[] = {
        {"(missile data\\items\\bolt.missile)\n(missileEn2 data\\items\\bolt2.missile)\n(energyType en2)\n", kEnergyEn2,
         "bolt2"},
        {"(missile data\\items\\bolt.missile)\n(energyType en2)\n", kEnergyEn2, "bolt"},  // no en2 missile
        {"(missile data\\items\\bolt.missile)\n(missileEn1 data\\items\\bolt2.missile)\n(energyType en1x)\n", 0,
         "bolt"},
        {"(missileEn3 data\\items\\bolt3.missile)\n(energyType en4)\n", 0, nullptr},
        {"(missileEn3 data\\items\\bolt3.missile)\n(energyType en3)\n", kEnergyEn3, "bolt3"},
    };
    for (const Case& c : cases) {
        auto weapon = LoadWeapon(c.keys);
        EXPECT_EQ(weapon->energyType, c.energyType) << c.keys;
        if (!c.missileName) {
            EXPECT_EQ(weapon->missile, nullptr) << c.keys;
            continue;
        }
        ASSERT_NE(weapon->missile, nullptr) << c.keys;
        EXPECT_STREQ(weapon->missile->name, c.missileName) << c.keys;
        EXPECT_EQ(weapon->missile->id.Value(), -1) << "in no object list";
    }
    auto weapon = LoadWeapon("(missile data\\items\\bolt.missile)\n(missileEn1 data\\items\\bolt2.missile)\n");
    // A refused type must leave the fired missile as it was.
    EXPECT_FALSE(weapon->SetEnergyType(EnergyTagFromText("en7")));
    EXPECT_STREQ(weapon->missile->name, "bolt");
    EXPECT_TRUE(weapon->SetEnergyType(kEnergyEn1));
    EXPECT_STREQ(weapon->missile->name, "bolt2");
    // A copy clones the missiles and keeps the fired one its energy slot's.
    std::unique_ptr<Weapon> copy(static_cast<Weapon*>(weapon->Clone()));
    ASSERT_NE(copy->missile, nullptr);
    // The fired missile points at one of the weapon's own slots. A clone that merely copied the
    // pointer would fire the original's missile and be left dangling once that weapon is gone.
    EXPECT_EQ(copy->missile, copy->missileEn1);
    EXPECT_NE(copy->missile, weapon->missile);
    EXPECT_EQ(copy->energyType, kEnergyEn1);
}

TEST(WeaponDefinition, VolleysRangesAndDamageByQuality) {
    ScratchDirectory scratch;
    // The draw 0.5 turns value 10-14 into 12, the middle of the range, so the damage stays as
    // written.
    RandomValues random({0.5f});
    auto weapon = LoadWeapon(
        "(itemType WEAPON_ENERGY_RIFLE)\n(roundOfShots 3 1.5 0.8)\n(requireEnergy 30)\n(attackRange 120)\n"
        "(attackRangeMax 300)\n(bestAttackDist 90)\n(speedRange 0.5 1.5)\n(value 10 14)\n(damageMin 10)\n"
        "(damageMax 20)\n");
    // Three shots spread over 1.5 give 1.5 / 3 = 0.5 between shots, and the energy is shared
    // likewise: 30 / 3 = 10.
    EXPECT_FLOAT_EQ(weapon->shotInterval, 0.5f);
    EXPECT_FLOAT_EQ(weapon->requireEnergy, 10) << "the energy of one shot";
    EXPECT_FLOAT_EQ(weapon->shotSkillFactor, 0.8f);
    EXPECT_EQ(weapon->ranged, 1);
    EXPECT_FLOAT_EQ(weapon->attackRangeMax, 300);
    EXPECT_FLOAT_EQ(weapon->speedRange[1], 1.5f);
    EXPECT_FLOAT_EQ(weapon->damageMin, 10) << "value 12 of 10-14 is quality 1";

    randomTable.SetValues({0.8f});  // value 10 20 gives 18: quality 1.2
    auto strong = LoadWeapon(
        "(itemType WEAPON_HIT_AXE1)\n(roundOfShots 0 1.5)\n(requireEnergy 30)\n(value 10 20)\n"
        "(damageMin 10)\n(damageMax 20)\n");
    // Quality is the rolled value over the middle of its range: 18 / 15 = 1.2, so damage 10-20
    // becomes 12-24.
    EXPECT_FLOAT_EQ(strong->damageMin, 12);
    EXPECT_FLOAT_EQ(strong->damageMax, 24);
    // A round of 0 shots must not be divided by: the interval stays 0 and the energy keeps its
    // full 30.
    EXPECT_FLOAT_EQ(strong->shotInterval, 0) << "no volley";
    EXPECT_FLOAT_EQ(strong->requireEnergy, 30);
    EXPECT_EQ(strong->ranged, 0);
}

TEST(WeaponDescription, DamageLineThenDurability) {
    Weapon weapon;
    weapon.damageMin = 10;
    weapon.damageMax = 10;
    weapon.SetMaxDurability(8);
    weapon.SetDurability(8);
    {
        // Equal damage ends take the one-number text, differing ends the range text. Numbers are
        // cut, not rounded, so 15.7 shows as 15.
        InstalledTexts texts({{"c._damage1", "Damage %d"}, {"c._damage2", "Damage %d-%d"}, {"c._durablity", "%d/%d"}});
        EXPECT_EQ(weapon.GetDescription(), "Damage 10    8/8");
        weapon.damageMax = 15.7f;
        EXPECT_EQ(weapon.GetDescription(), "Damage 10-15    8/8");
    }
    // A missing key drops the line; its "not found" text is never used as a format.
    InstalledTexts texts({{"c._durablity", "%d/%d"}});
    EXPECT_EQ(weapon.GetDescription(), "8/8");
}

TEST(WeaponState, RolledDamageIsSavedWithTheItemData) {
    Weapon weapon;
    // For a weapon the two rolled values are the damage ends themselves, with no quality applied.
    ItemRoll roll;
    roll.value = 7;
    roll.value2 = 11;
    roll.propertyKind = kPropNone;
    weapon.ApplyRoll(roll);
    EXPECT_FLOAT_EQ(weapon.damageMin, 7);
    EXPECT_FLOAT_EQ(weapon.damageMax, 11);
    std::unique_ptr<StateRecord> record(weapon.NewStateRecord());
    weapon.SaveState(*record);
    // The cast to a reference throws if the weapon made some other record class.
    EXPECT_EQ(dynamic_cast<ItemRecord&>(*record).data->variant, ItemStateData::kWeapon);
    Weapon restored;
    restored.RestoreState(*record);
    EXPECT_FLOAT_EQ(restored.damageMin, 7);
    EXPECT_FLOAT_EQ(restored.damageMax, 11);
}

// Points are the written armour times quality, cut to a whole number and then raised to at least
// 1. Draw 0.45 gives 19 / 20 = 0.95, and 9.5 becomes 9; draw 1 gives 30 / 20 = 1.5, hence 15.
TEST(ArmourDefinition, ArmourPointsByQualityAtLeastOne) {
    ScratchDirectory scratch;
    struct Case {
        const char* keys;
        float draw;
        int32_t armour;
    };
    // value 10 30 with draw d: base 10 + 20 d against the middle 20.
    const Case cases[] = {
        {"(value 10 30)\n(armour 10)\n", 0.45f, 9},  // quality 0.95
        {"(value 10 30)\n(armour 1)\n", 0.0f, 1},    // quality 0.5 gives 0, raised to 1
        {"(value 10 30)\n", 0.5f, 1},                // none given
        {"(value 10 30)\n(armour 10)\n", 1.0f, 15},
    };
    for (const Case& c : cases) {
        RandomValues random({c.draw});
        auto armour = LoadItemFile<Armour>("mail.armour", c.keys);
        EXPECT_EQ(armour->armour, c.armour) << c.keys << c.draw;
        EXPECT_EQ(armour->ArmourPoints(), c.armour);
    }
    Armour rolled;
    RandomValues random({0.5f});
    ItemRoll roll;
    roll.value = 4;
    roll.value2 = 8;
    rolled.ApplyRoll(roll);
    // Halfway between the rolled 4 and 8, with 0.5 as the draw.
    EXPECT_EQ(rolled.armour, 6);
    InstalledTexts texts({{"c._armour", "Armour %d"}, {"c._durablity", "%d/%d"}});
    // This armour was given no durability, so that part is left out although its text is
    // installed.
    EXPECT_EQ(rolled.GetDescription(), "Armour 6");
    std::unique_ptr<StateRecord> record(rolled.NewStateRecord());
    rolled.SaveState(*record);
    // Starts as a fresh object, so the 6 can only come from the record.
    Armour restored;
    restored.RestoreState(*record);
    EXPECT_EQ(restored.armour, 6);
    std::unique_ptr<Armour> copy(static_cast<Armour*>(rolled.Clone()));
    EXPECT_EQ(copy->armour, 6);
}
