// Enemies scaled as a location is entered: the level of the player's experience times each definition's
// factors, one set per definition file, a "once" definition keeping its set from location to location, and
// every enemy scaled only once.

#include <gtest/gtest.h>

#include "actors/Actors.h"
#include "actors/Hero.h"
#include "gameflow/EnemyScaling.h"
#include "location/Location.h"
#include "objects/GoList.h"

namespace {

class EnemyScalingTest : public ::testing::Test {
protected:
    void TearDown() override {
        enemyScaling.ClearWorking();
        enemyScaling.ClearKept();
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
    EXPECT_FLOAT_EQ(a->fightSkill, b->fightSkill);
    EXPECT_GT(a->fightSkill, 0);
    EXPECT_FLOAT_EQ(a->damageMin, b->damageMin) << "bare hands: the middle of the range";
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

}  // namespace
