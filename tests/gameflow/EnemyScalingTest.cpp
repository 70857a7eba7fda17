// Enemies scaled as a location is entered: the level of the player's experience times each definition's
// factors, one set per definition file, a "once" definition keeping its set from location to location, and
// every enemy scaled only once; the level growing with the configured increases and the share visited.

#include <gtest/gtest.h>

#include "actors/Actors.h"
#include "actors/GameSettings.h"
#include "actors/Hero.h"
#include "actors/Mine.h"
#include "foundation/Random.h"
#include "gameflow/EnemyScaling.h"
#include "item_types/ItemTypes.h"
#include "items/Weapon.h"
#include "location/Location.h"
#include "objects/GoList.h"
#include "support/ScratchDirectory.h"

namespace {

class EnemyScalingTest : public ::testing::Test {
protected:
    void TearDown() override {
        enemyScaling.ClearWorking();
        enemyScaling.ClearKept();
        enemyScaling.charIncrMin = enemyScaling.charIncrMax = enemyScaling.energyDamIncr = 0;
        randomTable.Free();
    }
    static Enemy* AddEnemy(Location& location, const char* file, float lifeScale, bool once) {
        auto* enemy = new Enemy();
        enemy->SetClassFile(file);
        enemy->lifeScale = lifeScale;
        enemy->once = once;
        location.Objects()->Add(enemy, -1);
        return enemy;
    }
};

TEST_F(EnemyScalingTest, EnemiesOfOneFileShareTheLevelsValuesTimesTheirFactors) {
    Location location;
    Enemy* a = AddEnemy(location, "data\\wolf.enemy", 2.0f, false);
    Enemy* b = AddEnemy(location, "DATA\\WOLF.ENEMY", 2.0f, false);
    Enemy* c = AddEnemy(location, "data\\bear.enemy", 1.0f, false);
    const int total = enemyScaling.ScaleEnemies(location, 0, 0);
    // Level 1 with the starting endurance 20: (1 + 4 x 20 + 9) / 5 = 18 life.
    EXPECT_FLOAT_EQ(c->Vitals().MaxHp(), 18);
    EXPECT_FLOAT_EQ(a->Vitals().MaxHp(), 36);
    EXPECT_FLOAT_EQ(b->Vitals().MaxHp(), 36);
    EXPECT_FLOAT_EQ(a->Stats().FightSkill(), b->Stats().FightSkill());
    EXPECT_GT(a->Stats().FightSkill(), 0);
    EXPECT_FLOAT_EQ(a->Stats().DamageMin(), b->Stats().DamageMin()) << "bare hands: the middle of the range";
    EXPECT_TRUE(a->scaled && b->scaled && c->scaled);
    EXPECT_EQ(total, static_cast<int>(a->GetExperienceValue()) + static_cast<int>(b->GetExperienceValue()) +
                         static_cast<int>(c->GetExperienceValue()));
    EXPECT_EQ(enemyScaling.ScaleEnemies(location, 50000, 1), 0) << "nobody is scaled twice";
    EXPECT_FLOAT_EQ(c->Vitals().MaxHp(), 18);

    // More experience, a stronger enemy; one created since is scaled at the new level.
    Enemy* late = AddEnemy(location, "data\\bear.enemy", 1.0f, false);
    enemyScaling.ScaleEnemies(location, 50000, 0);
    EXPECT_GT(late->Vitals().MaxHp(), 18);
    EXPECT_TRUE(enemyScaling.Kept().empty());
}

TEST_F(EnemyScalingTest, AOnceDefinitionKeepsItsStrengthFromTheFirstLocation) {
    Location first, second;
    AddEnemy(first, "data\\guard.enemy", 1.0f, true);
    AddEnemy(first, "data\\rat.enemy", 1.0f, false);
    enemyScaling.ScaleEnemies(first, 0, 0);
    ASSERT_EQ(enemyScaling.Kept().size(), 1u);
    Enemy* guard = AddEnemy(second, "data\\guard.enemy", 1.0f, true);
    Enemy* rat = AddEnemy(second, "data\\rat.enemy", 1.0f, false);
    enemyScaling.ScaleEnemies(second, 50000, 0);
    EXPECT_FLOAT_EQ(guard->Vitals().MaxHp(), 18) << "as met first";
    EXPECT_GT(rat->Vitals().MaxHp(), 18);
    EXPECT_EQ(enemyScaling.Kept().size(), 1u);
}

// The level grows over the player's by the configured increase, more the more of the game was visited:
// level = (L - 1) x (1 + min + (max - min) x f) + 1, truncated, L the level the experience reaches with its
// fraction (log(x (qExp - 1) / expLevel1 + 1) / log(qExp) + 1); life = (n + 4 x endurance + 9) / 5, the
// endurance 20 plus a quarter of 5 points a level, rounded. 5000 experience reaches level 3.22 (2000, 4400),
// 3000 level 2.44.
TEST_F(EnemyScalingTest, TheLevelGrowsWithTheIncreaseAndTheVisitedShare) {
    const struct {
        int32_t experience;
        float min, max, visited;
        float life;  // of the level reached
    } cases[] = {
        {0, 0.5f, 1.0f, 1.0f, 18.0f},     // level 1 stays 1 whatever the increase
        {5000, 0, 0, 1.0f, 20.0f},        // 3: endurance 20 + 2 (2.5 rounds down)
        {5000, 0.5f, 1.0f, 0.5f, 21.8f},  // 2.22 x 1.75 + 1 = 4.89: level 4, endurance 24 (3.75)
        {5000, 0, 1.0f, 1.0f, 22.8f},     // 2.22 x 2 + 1 = 5.45: endurance 25
        {5000, 0, 1.0f, 7.0f, 22.8f},     // the share counts up to the whole game
        {5000, 0.2f, 0.2f, 0, 20.0f},     // 2.22 x 1.2 + 1 = 3.67: still 3
        {3000, 0.5f, 0.5f, 0, 20.0f},     // 1.44 x 1.5 + 1 = 3.16: 3, where the whole level 2 would give 2
    };
    for (const auto& c : cases) {
        enemyScaling.charIncrMin = c.min;
        enemyScaling.charIncrMax = c.max;
        Location location;
        Enemy* enemy = AddEnemy(location, "data\\wolf.enemy", 1.0f, false);
        enemyScaling.ScaleEnemies(location, c.experience, c.visited);
        EXPECT_NEAR(enemy->Vitals().MaxHp(), c.life, 1e-4)
            << c.experience << " " << c.min << ".." << c.max << " at " << c.visited;
    }
}

TEST_F(EnemyScalingTest, EnergyWeaponsGrowWithTheVisitedShare) {
    enemyScaling.energyDamIncr = 0.8f;
    Location first, second;
    AddEnemy(first, "data\\guard.enemy", 1.0f, true);
    enemyScaling.ScaleEnemies(first, 0, 0.25f);
    ASSERT_EQ(enemyScaling.Kept().size(), 1u);
    EXPECT_FLOAT_EQ(enemyScaling.Kept()[0]->enDamInc, 1.2f) << "1 + 0.8 x 0.25";
    // A kept set keeps its increase too; a new one takes the share of now.
    AddEnemy(second, "data\\guard.enemy", 1.0f, true);
    AddEnemy(second, "data\\mage.enemy", 1.0f, true);
    enemyScaling.ScaleEnemies(second, 0, 1.0f);
    ASSERT_EQ(enemyScaling.Kept().size(), 2u);
    EXPECT_FLOAT_EQ(enemyScaling.Kept()[0]->enDamInc, 1.2f);
    EXPECT_FLOAT_EQ(enemyScaling.Kept()[1]->enDamInc, 1.8f);
}

TEST_F(EnemyScalingTest, MinesAreScaledUnlessTheirRangeCameBackFromASave) {
    Location location;
    auto* fresh = new Mine();
    auto* restored = new Mine();
    location.Objects()->Add(fresh, -1);
    location.Objects()->Add(restored, -1);
    MineRecord record;
    record.damageMin = 7;
    record.damageMax = 9;
    restored->RestoreState(record);
    enemyScaling.ScaleEnemies(location, 0, 0);
    EXPECT_GT(fresh->damageMax, fresh->damageMin);
    EXPECT_FLOAT_EQ(restored->damageMin, 7);
    EXPECT_FLOAT_EQ(restored->damageMax, 9);
}

// With nothing visited and no increase configured, each enemy has the values of level 1 times its own
// factors; two enemies of one file share their values and energy type; a "once" enemy met again in another
// location keeps its life, damage and fight skill but draws its energy type anew.
TEST_F(EnemyScalingTest, SetsAreSharedByFileAndAKeptSetKeepsAllButItsEnergyType) {
    ScratchDirectory scratch;
    ScratchDirectory::Write("data/items/bolt.missile", "");
    ScratchDirectory::Write("data/items/gun.weapon", "(itemType WEAPON_ENERGY_RIFLE) (energyType en2)\n");
    const auto armed = [](Enemy* enemy) {
        auto* gun = new Weapon();
        EXPECT_TRUE(gun->Load("data\\items\\gun.weapon", false));
        EXPECT_NE(enemy->Equipment().AttachItem(gun), nullptr);
        enemy->Equipment().EquipWeapon(gun);
        return enemy;
    };
    const auto gunOf = [](Enemy* enemy) { return dynamic_cast<Weapon*>(enemy->Equipment().EquippedWeapon()); };
    // The energy types drawn: the first value of the table gives "en1", the second "en3".
    randomTable.SetValues({0.0f, 0.99f});

    Location first, second;
    Enemy* rat = AddEnemy(first, "data\\rat.enemy", 1.0f, false);
    Enemy* ogre = AddEnemy(first, "data\\ogre.enemy", 2.0f, false);
    ogre->fightScale = 3.0f;
    ogre->damageScale = 0.5f;
    Enemy* guard = armed(AddEnemy(first, "data\\guard.enemy", 1.0f, true));
    Enemy* twin = armed(AddEnemy(first, "DATA\\GUARD.ENEMY", 1.0f, true));
    enemyScaling.ScaleEnemies(first, 0, 0);
    const struct {
        const char* what;
        float ogre, rat, factor;
    } factors[] = {{"life", ogre->Vitals().MaxHp(), rat->Vitals().MaxHp(), 2.0f},
                   {"bare-hand damage", ogre->Stats().DamageMin(), rat->Stats().DamageMin(), 0.5f},
                   {"fight skill", ogre->Stats().FightSkill(), rat->Stats().FightSkill(), 3.0f}};
    for (const auto& f : factors) EXPECT_FLOAT_EQ(f.ogre, f.rat * f.factor) << f.what;
    EXPECT_FLOAT_EQ(rat->Vitals().MaxHp(), 18) << "level 1";

    ASSERT_TRUE(gunOf(guard) && gunOf(twin));
    EXPECT_EQ(gunOf(guard)->energyType, kEnergyEn1);
    EXPECT_EQ(gunOf(twin)->energyType, kEnergyEn1) << "one set for the file, whatever its case";
    EXPECT_FLOAT_EQ(gunOf(twin)->damageMin, gunOf(guard)->damageMin);
    EXPECT_FLOAT_EQ(gunOf(twin)->damageMax, gunOf(guard)->damageMax);
    EXPECT_FLOAT_EQ(gunOf(guard)->damageMax, gunOf(guard)->damageMin * 1.25f / 0.75f);
    EXPECT_EQ(guard->Equipment().EquippedWeapon()->PropertyKind(), kPropResist1) << "the resistance of its type";
    EXPECT_EQ(guard->Equipment().EquippedWeapon()->PropertyValue(), static_cast<int32_t>(gameSettings.maxResist));

    // Met again with more experience: the kept strength, a new energy type.
    Enemy* again = armed(AddEnemy(second, "data\\guard.enemy", 1.0f, true));
    enemyScaling.ScaleEnemies(second, 50000, 1.0f);
    EXPECT_FLOAT_EQ(again->Vitals().MaxHp(), guard->Vitals().MaxHp());
    EXPECT_FLOAT_EQ(again->Stats().FightSkill(), guard->Stats().FightSkill());
    EXPECT_FLOAT_EQ(gunOf(again)->damageMin, gunOf(guard)->damageMin);
    EXPECT_EQ(gunOf(again)->energyType, kEnergyEn3);
    EXPECT_EQ(again->Equipment().EquippedWeapon()->PropertyKind(), kPropResist1 + 2);
}

}  // namespace
