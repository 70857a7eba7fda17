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
    std::string header(1, static_cast<char>(kind));
    for (int32_t v : {0x140004, 10, 20, 2, 5, 5, 30, 0, 200, 50, 3}) {
        char bytes[4];
        std::memcpy(bytes, &v, 4);  // little-endian on every machine the engine runs on
        header.append(bytes, 4);
    }
    return header;
}

}  // namespace

TEST(ItemDefinitionFuzzSeeds, EveryKeyLoads) {
    ScratchDirectory scratch;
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
        ASSERT_EQ(seeds.back().size(), 45 + definitions[kind].size());
    }
    RandomValues random({0.5f});
    EXPECT_EQ(LoadItemFile<Item>("a.item", definitions[0])->itemType, 0x140004u);
    EXPECT_EQ(LoadItemFile<Weapon>("b.weapon", definitions[1])->roundOfShots, 3);
    EXPECT_EQ(LoadItemFile<Armour>("c.armour", definitions[2])->propertyKind, kPropResistAll);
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
    const std::map<std::string, std::string> files{{"gen", seed}};
    ItemGenerator generator;
    generator.LoadDefinitions("gen", MemoryFileOpener(&files));
    ASSERT_EQ(generator.children.size(), 2u);
    EXPECT_EQ(generator.children[0]->children[0]->children[0]->typeName, "WEAPON_HIT_SWORD1_LONG");
    EXPECT_FLOAT_EQ(generator.mainDispRangeLimMax, 60);
    WriteFuzzSeeds("RandomItemDefsFuzz", {seed, "(child)", "(parent (child WEAPON (occur 1 1)))"});
}
