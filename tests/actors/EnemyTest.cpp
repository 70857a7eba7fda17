// The enemy's definition ("charFactors"), its copies, its health-bar rules and its damage at each difficulty;
// and the difficulty and resistance cap it reads from the game settings.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../models/ModelFixtures.h"
#include "actors/Enemy.h"
#include "actors/GameSettings.h"
#include "foundation/Parcon.h"
#include "objects/StateRecord.h"
#include "support/FuzzSeeds.h"

namespace {

// Fixture for tests that load definition files or change the global gameSettings. SetUp writes the
// chain model that the definitions name.
class EnemyTest : public modeltest::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        modeltest::WriteChainModel();
    }
    // gameSettings outlives a test, so it goes back to its defaults here. An ASSERT that fails
    // returns from the test body before that body's own restoring line, and the changed difficulty
    // or cap would otherwise reach the next test.
    void TearDown() override {
        gameSettings = GameSettings();
        ModelTest::TearDown();
    }
};

TEST_F(EnemyTest, CharFactorsSetTheThreeScalesAndOnceAndAMissingValueIsFatal) {
    struct Case {
        const char* factors;
        float fight, life, damage;
        bool once;
    };
    // The first three numbers are the fight, life and damage scales. The fourth is read inversely:
    // 0 gives once = true and 1 gives once = false.
    const Case cases[] = {
        {"1.5 2.0 0.5 0", 1.5f, 2.0f, 0.5f, true},
        {"1 1 1 1", 1, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factors);
        Write("data/grunt.enemy", std::string("(model \"m\\\\chain.mdl\") (charFactors ") + c.factors + ")");
        Enemy enemy;
        ASSERT_TRUE(enemy.Load("data\\grunt.enemy", false));
        EXPECT_FLOAT_EQ(enemy.fightScale, c.fight);
        EXPECT_FLOAT_EQ(enemy.lifeScale, c.life);
        EXPECT_FLOAT_EQ(enemy.damageScale, c.damage);
        EXPECT_EQ(enemy.once, c.once);
        EXPECT_FALSE(enemy.scaled);
    }
    // Three numbers where four are needed. The load has to end in a fatal error, which shows as a
    // non-empty message, and not quietly fall back to a default for the last one.
    Write("data/short.enemy", "(model \"m\\\\chain.mdl\") (charFactors 1.5 2.0 0.5)");
    Enemy enemy;
    EXPECT_NE(FatalOf([&] { enemy.Load("data\\short.enemy", false); }), "");
}

// Named so that fuzz/EnemyDefinitionFuzz.seed.sh runs it: the first two load, the game's hound (whose model,
// mind and bite are files of the game) and the one whose factors are cut short are written as they are.
class EnemyDefinitionFuzzSeeds : public EnemyTest {};

TEST_F(EnemyDefinitionFuzzSeeds, TheWholeOnesLoad) {
    // Order matters: the loop below loads only the first two seeds and pairs them by index with
    // the rows of loaded. A new seed that should load goes before the hound, with its own row and
    // a higher loop bound.
    const std::vector<std::string> seeds = {"(charFactors 1.5 2.0 0.5 0)", "(charFactors 1 1 1 1) (hp 50)",
                                            GameFileSeed("objects/hound.enemy"), "(charFactors 1.5 2.0 0.5)"};
    struct Loaded {
        float fight, life, damage;
        bool once;
        float maxHp;  // 0: the definition gives none
    };
    const Loaded loaded[] = {{1.5f, 2.0f, 0.5f, true, 0}, {1, 1, 1, false, 50}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(seeds[i]);
        Write("data/seed.enemy", seeds[i]);
        Enemy enemy;
        ASSERT_TRUE(enemy.Load("data\\seed.enemy", false));
        EXPECT_FLOAT_EQ(enemy.fightScale, loaded[i].fight);
        EXPECT_FLOAT_EQ(enemy.lifeScale, loaded[i].life);
        EXPECT_FLOAT_EQ(enemy.damageScale, loaded[i].damage);
        EXPECT_EQ(enemy.once, loaded[i].once);
        EXPECT_FALSE(enemy.scaled) << "scaled only as a location is entered";
        if (loaded[i].maxHp > 0) {
            EXPECT_FLOAT_EQ(enemy.Vitals().MaxHp(), loaded[i].maxHp);
        }
    }
    // Reached only when both loads succeeded, since a failed ASSERT_TRUE leaves the test first and
    // no seeds are written.
    WriteFuzzSeeds("EnemyDefinitionFuzz", seeds);
}

TEST_F(EnemyTest, ACloneCopiesTheFactorsButIsNotScaled) {
    Write("data/grunt.enemy", "(model \"m\\\\chain.mdl\") (charFactors 1.5 2.0 0.5 1)");
    Enemy enemy;
    ASSERT_TRUE(enemy.Load("data\\grunt.enemy", false));
    // Set by hand, as loading leaves it false. Without this the check on the copy would pass even
    // if Clone copied the flag.
    enemy.scaled = true;
    std::unique_ptr<SceneObject> made(enemy.Clone());
    auto* copy = dynamic_cast<Enemy*>(made.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->scaled);
    EXPECT_FLOAT_EQ(copy->fightScale, 1.5f);
    EXPECT_FLOAT_EQ(copy->lifeScale, 2.0f);
    EXPECT_FLOAT_EQ(copy->damageScale, 0.5f);
    EXPECT_NE(copy->kind & kKindEnemy, 0u);
}

// A weapon as the enemy's restore sees it.
struct Blaster : ItemView, WeaponView {
    bool Drop(const Vector3&, float, int, const Vector3*) override { return false; }
    WeaponView* AsWeapon() override { return this; }
    bool SetEnergyType(uint32_t tag) override {
        energyType = tag;
        return true;
    }
};

TEST_F(EnemyTest, ARestoredEnemyCountsAsScaledAndItsWeaponResistsItsOwnEnergy) {
    // The tags en1 to en3 give consecutive resistance kinds counted from kPropResist1, each with
    // the value 75. A tag outside these leaves the weapon with no property and the value 0.
    const struct {
        uint32_t tag;
        int32_t kind;
        float value;
    } cases[] = {
        {FourCC("en1"), kPropResist1, 75},
        {FourCC("en2"), kPropResist1 + 1, 75},
        {FourCC("en3"), kPropResist1 + 2, 75},
        {FourCC("xyz"), kPropNone, 0},
    };
    for (const auto& c : cases) {
        Enemy enemy;
        // Declared after the enemy, so destroyed before it. The enemy has to let go of it before
        // the loop body ends, or it would be left with a dangling pointer.
        Blaster weapon;
        weapon.energyType = c.tag;
        weapon.damageMax = 9;
        enemy.Equipment().HoldWeaponAsIs(&weapon);
        StateRecord record;
        enemy.RestoreState(record);
        EXPECT_TRUE(enemy.scaled);
        EXPECT_EQ(weapon.PropertyKind(), c.kind) << c.tag;
        EXPECT_FLOAT_EQ(weapon.PropertyValue(), c.value);
        EXPECT_FLOAT_EQ(weapon.damageMax, 9) << "nothing else changes";
        enemy.Equipment().HoldWeaponAsIs(nullptr);  // the test's, not the enemy's
    }
    // Restoring must also work with no weapon in hand, and still mark the enemy as scaled.
    Enemy unarmed;
    StateRecord record;
    unarmed.RestoreState(record);
    EXPECT_TRUE(unarmed.scaled);
}

TEST(EnemyRules, DamageScalesWithTheDifficulty) {
    // Difficulties 1, 2 and 3 multiply by 0.8, 1.0 and 1.4. Values outside that range, here 0 and
    // 7, leave the damage at 100.
    const struct {
        int difficulty;
        float expected;
    } cases[] = {{1, 80}, {2, 100}, {3, 140}, {0, 100}, {7, 100}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Enemy::DamageForDifficulty(100, c.difficulty), c.expected) << c.difficulty;
}

TEST(EnemyRules, TheHealthBarShowsOnAltOrCapsLockAndUnderTheCursorNeverWhenDead) {
    // Either reason alone gives 0.47, while both together give full opacity, not the sum 0.94.
    // Death overrides both and gives 0.
    const struct {
        bool dead, shown, underCursor;
        float alpha;
    } cases[] = {
        {false, false, false, 0},  {false, true, false, 0.47f}, {false, false, true, 0.47f},
        {false, true, true, 1.0f}, {true, true, true, 0},       {true, false, true, 0},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Enemy::HealthBarAlpha(c.dead, c.shown, c.underCursor), c.alpha)
            << c.dead << c.shown << c.underCursor;
}

TEST_F(EnemyTest, TheEnemyScalesTheActorsAttackByTheDifficultyAndItsExperienceByTheFightFactor) {
    Blaster weapon;
    // Equal bounds leave the weapon no damage range, so results from separate calls can be
    // compared exactly.
    weapon.damageMin = weapon.damageMax = 50;
    Actor plain;
    Enemy enemy;
    enemy.fightScale = 1.5f;
    // Both actors get the same weapon and maximum hit points, so plain serves as the baseline. The
    // cast is needed because a braced list must hold a single pointer type.
    for (Actor* actor : {&plain, static_cast<Actor*>(&enemy)}) {
        actor->Equipment().HoldWeaponAsIs(&weapon);
        actor->Vitals().SetMaxHp(200);
    }
    const int savedDifficulty = gameSettings.difficulty;
    const struct {
        int difficulty;
        float factor;
    } cases[] = {{1, 0.8f}, {2, 1.0f}, {3, 1.4f}};
    for (const auto& c : cases) {
        gameSettings.difficulty = c.difficulty;
        Actor& asActor = enemy;  // the fight rules call through the actor
        // The enemy's fightScale of 1.5 must not enter here: at difficulty 1 the ratio is 0.8, not
        // 1.2. If the call through Actor did not reach the enemy's own version, difficulties 1 and
        // 3 would fail.
        EXPECT_FLOAT_EQ(asActor.GetAttackDamage(), plain.GetAttackDamage() * c.factor) << c.difficulty;
    }
    gameSettings.difficulty = savedDifficulty;
    const Actor& asActor = enemy;
    // Guards the next check, which would hold trivially if both values were 0.
    EXPECT_GT(plain.GetExperienceValue(), 0);
    EXPECT_FLOAT_EQ(asActor.GetExperienceValue(), plain.GetExperienceValue() * 1.5f);
    for (Actor* actor : {&plain, static_cast<Actor*>(&enemy)}) actor->Equipment().HoldWeaponAsIs(nullptr);
}

// The settings from a configuration text.
void ReadSettingsText(const std::string& text) {
    // The opener is given a pointer to this map, so the map is declared before the parser and
    // outlives it.
    const std::map<std::string, std::string> files{{"config.txt", text}};
    Parcon parcon(MemoryFileOpener(&files));
    ASSERT_TRUE(parcon.Parse("config.txt", false));
    ReadGameSettings(parcon.root);
}

// The resistance cap comes from the configuration; the difficulty does not (the scripts set it).
TEST_F(EnemyTest, TheResistanceCapComesFromTheConfigurationTheDifficultyDoesNot) {
    const GameSettings saved = gameSettings;
    gameSettings.difficulty = 1;
    ReadSettingsText("(difficulty 3) (maxResist 60)");
    EXPECT_EQ(gameSettings.difficulty, 1);
    EXPECT_FLOAT_EQ(gameSettings.maxResist, 60);
    // Relies on the 60 left by the first text: a maxResist without a value must not reset it, and
    // an unknown key must not disturb the reading.
    ReadSettingsText("(maxResist) (unknown 1)");
    EXPECT_FLOAT_EQ(gameSettings.maxResist, 60) << "a missing value keeps the setting";
    gameSettings = saved;
}

}  // namespace
