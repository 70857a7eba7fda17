// The seed inputs of the item fuzz targets: each reads as the target means it before it is written.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "items/ItemTestUtil.h"
#include "support/FuzzSeeds.h"

namespace {

// The 45 bytes the definition target reads first: the class, then the eleven words of a roll.
std::string RollHeader(uint8_t kind) {
    // The count comes first in this constructor: one byte holding the class. Eleven words of 4
    // bytes follow, 1 + 44 = 45.
    std::string header(1, static_cast<char>(kind));
    for (int32_t v : {0x140004, 10, 20, 2, 5, 5, 30, 0, 200, 50, 3}) {
        char bytes[4];
        std::memcpy(bytes, &v, 4);  // little-endian on every machine the engine runs on
        // The length is given because small numbers contain zero bytes, at which appending a plain
        // C string would stop.
        header.append(bytes, 4);
    }
    return header;
}

}  // namespace

TEST(ItemDefinitionFuzzSeeds, EveryKeyLoads) {
    ScratchDirectory scratch;
    // The index is the class byte: 0 is loaded as an Item, 1 as a Weapon and 2 as Armour further
    // down. A new class needs its text at the matching place.
    const std::string definitions[] = {
        "(value 10 20)\n(itemType WEAPON_HIT_SWORD1)\n(animCode sw)\n(require STRENGTH 20)\n(property LIFE 5)\n"
        "(save 0)\n(specialPriceFactor 1.5)\n(addFightFactor 0.2)\n(randomQuantity 1 5)\n(dropGroundSnd a.wav)\n"
        "(dropThrowSnd b.wav)\n(hideMissileOnGround 1)\n(subModel a b.mdl 0)\n(guiObject (name x))\n",
        "(attackRange 100)\n(attackRangeMax 200)\n(bestAttackDist 50)\n(speedFactor 1.2)\n(speedRange 0.5 1)\n"
        "(damageMin 10)\n(damageMax 20)\n(requireEnergy 30)\n(energyType en2)\n(roundOfShots 3 1.5 0.8)\n(value 5)\n",
        "(armour 10)\n(value 10 30)\n(property RESISTALL -4)\n(require DEXTERITY 30)\n",
    };
    std::vector<std::string> seeds;
    for (uint8_t kind = 0; kind < 3; ++kind) {
        seeds.push_back(RollHeader(kind) + definitions[kind]);
        // Shows that the header is exactly 45 bytes; with another length the target would start
        // reading the definition at the wrong place.
        ASSERT_EQ(seeds.back().size(), 45 + definitions[kind].size());
    }
    const struct {
        uint8_t kind;
        const char* file;
    } gameFiles[] = {{0, "items/medkit.item"},
                     {0, "items/battery.item"},
                     {1, "items/hammer.weapon"},
                     {1, "items/bite.weapon"},
                     {2, "items/apron.armour"}};
    for (const auto& game : gameFiles) seeds.push_back(RollHeader(game.kind) + GameFileSeed(game.file));
    // Stays in scope during the loads below, whose definitions contain ranges such as (value 10
    // 20).
    RandomValues random({0.5f});
    EXPECT_EQ(LoadItemFile<Item>("a.item", definitions[0])->ItemType(), 0x140004u);
    // This key stands near the end of its definition, so finding 3 here shows that the keys before
    // it did not stop the reading.
    EXPECT_EQ(LoadItemFile<Weapon>("b.weapon", definitions[1])->roundOfShots, 3);
    EXPECT_EQ(LoadItemFile<Armour>("c.armour", definitions[2])->PropertyKind(), kPropResistAll);
    // A failed ASSERT above returns before anything is written; a failed EXPECT marks the test but
    // still lets the seeds out.
    WriteFuzzSeeds("ItemDefinitionFuzz", seeds);
}

TEST(RandomItemDefsFuzzSeeds, EveryKeyLoads) {
    const std::string seed =
        "(identifyPrice 25)\n(priceModifier LIFE 3)\n(mainDispFactor 1)\n(mainDispRange 5)\n(mainDispRangeLimMin 0)\n"
        "(mainDispRangeLimMax 60)\n(parent WEAPON (probability 1) (maxFactor 2) (dispFactor 1.5)"
        " (specialProbability 0.3) (dispersion 1 2)\n (child HIT_SWORD1 (file \"x.item\") (probability 3)"
        " (price 100 200) (occur 0 0.5) (limit 0.2 1) (durablity 10 40) (quantity 1 5) (priceByDur 20)"
        " (require STRENGTH 10 20 0.5) (special LIFE 5 10) (special ARMOUR 1 3 2) (property DAMAGE 10 20 2 4)\n"
        "  (child LONG (probability 1) (occur 0.5 0.5)))\n (child ENERGY_PISTOL (probability 0) (occur 0 60)))\n"
        "(child ARMOUR_HELMET (property CHANGE_STR_DEX 1 2))\n";
    // The generator reads from this map instead of the disk, so the key must equal the name passed
    // to LoadDefinitions.
    const std::map<std::string, std::string> files{{"gen", seed}};
    ItemGenerator generator;
    generator.LoadDefinitions("gen", MemoryFileOpener(&files));
    // The two are the parent WEAPON and the child ARMOUR_HELMET: both keywords add an entry at the
    // top level.
    ASSERT_EQ(generator.children.size(), 2u);
    // The type name is joined from the names on the way down: WEAPON, HIT_SWORD1 and LONG, with
    // underscores between.
    EXPECT_EQ(generator.children[0]->children[0]->children[0]->typeName, "WEAPON_HIT_SWORD1_LONG");
    EXPECT_FLOAT_EQ(generator.mainDispRangeLimMax, 60);
    // Only the first seed has been loaded above. The others add a child without a name, a parent
    // without one, and a game file.
    WriteFuzzSeeds("RandomItemDefsFuzz",
                   {seed, "(child)", "(parent (child WEAPON (occur 1 1)))", GameFileSeed("items/random_items.txt")});
}

TEST(HiTechDefinitionFuzzSeeds, EveryGadgetTypeAndKeyLoads) {
    ScratchDirectory scratch;
    // Every fx key below names this one file.
    ScratchDirectory::Write("fx/a.fxanim", "(lifeTime 1)\n");  // as the target writes it
    // Every base key, then each class's own.
    const std::string common =
        " (requireEnergy 2 8) (chargeCost 10 30) (fxStart \"fx\\a.fxanim\" 0) (fxStartHero \"fx\\a.fxanim\" 1)"
        " (fxRun \"fx\\a.fxanim\" 0) (fxRunHero \"fx\\a.fxanim\" 0) (fxRunObj \"fx\\a.fxanim\" 0)"
        " (fxStop \"fx\\a.fxanim\" 0) (fxStopHero \"fx\\a.fxanim\" 0) (startingTime 0.5)"
        " (stopOnStart SHIELD heal (x) SCANER_ENEMY)";
    // The type is what GadgetType must return for the name. Some names are in lower case, so the
    // lookup must not depend on case. SCANER_ENEMY expects 0, although it is a valid name in the
    // stop list.
    struct Gadget {
        const char* name;
        const char* own;
        uint32_t type;
    } gadgets[] = {
        {"HOLOGRAM", " (lifeTime 5 10) (missilesCollide 1)", kGadgetHologram},
        {"SHIELD", " (shieldType en1 EN2 all (x)) (wearEn 0.5 0.25)", kGadgetShield},
        {"INVISIBLE", "", kGadgetInvisible},
        {"TELEPORT", "", kGadgetTeleport},
        {"PORTAL", "", kGadgetPortal},
        {"HEAL", "", kGadgetHeal},
        {"FLASH", " (dist 20 40)", kGadgetFlash},
        {"bullet_time", "", kGadgetBulletTime},
        {"POSSESSION", " (time 6 12)", kGadgetPossession},
        {"FREEZE", " (time 10)", kGadgetFreeze},
        {"scaner_item", "", kGadgetScannerItem},
        {"SCANER_ENEMY", "", 0},
    };
    std::vector<std::string> seeds;
    std::string header;
    // Two integers and three floats make 20 bytes, and the four single bytes after them bring the
    // header to 24. The order is the one the target reads in, so it must change together with the
    // target.
    for (int32_t v : {10, 4}) header.append(reinterpret_cast<const char*>(&v), 4);             // maximum and charges
    for (float v : {30.0f, 0.3f, 50.0f}) header.append(reinterpret_cast<const char*>(&v), 4);  // damage, step, energy
    header += std::string("\x07\x02\xa0\x60", 4);  // all flags, tag en2, the point (+25, -25)
    ASSERT_EQ(header.size(), 24u);
    for (const Gadget& g : gadgets) {
        // The shared keys and the gadget's own keys go inside the same hiTechObject brackets,
        // which the last piece closes.
        const std::string definition =
            "(itemType HITECH_SHIELD)\n(value 100)\n(guiObject (name p))\n"
            "(guiObjectQuick (name q))\n(hiTechObject " +
            std::string(g.name) + common + g.own + ")\n";
        auto item = LoadItemFile<HiTech>("h.hiTech", definition);
        EXPECT_EQ(item->GadgetType(), g.type) << g.name;
        // The gadget may be null, so its fields are only checked where there is one; the type is
        // checked for each entry.
        if (HiTechGadget* gadget = item->Gadget()) {
            EXPECT_FLOAT_EQ(gadget->startingTime, 0.5f) << g.name;
            // Three flags from four entries: (x) adds nothing, and the lower-case heal counts like
            // the others.
            EXPECT_EQ(gadget->stopOnStart, kGadgetShield | kGadgetHeal | kGadgetScannerEnemy) << g.name;
            EXPECT_EQ(gadget->fxStartHero.size(), 1u) << g.name;
        }
        seeds.push_back(header + definition);
    }
    // The game's own file gets the same header but is not loaded in this test.
    seeds.push_back(header + GameFileSeed("items/charm.hiTech"));
    WriteFuzzSeeds("HiTechDefinitionFuzz", seeds);
}
