// Two armed actors with minds on a location built in code, on Cal3D figures the test writes (an attack
// event in "attack", a die event in "die", "hit" and "guard"): each hears the other, they close in and
// strike, one of them dies and a kill by the hero pays it the enemy's experience. The random table and
// the frame time are fixed, so the same duel ends the same way every time.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../models/ModelFixtures.h"
#include "actors/Actors.h"
#include "actors/Ai.h"
#include "foundation/AppState.h"
#include "foundation/FrameClock.h"
#include "foundation/Mouse.h"
#include "foundation/Random.h"
#include "items/Items.h"
#include "items/Weapon.h"
#include "location/Location.h"
#include "location/LocationWalker.h"
#include "objects/ObjectsHooks.h"
#include "support/WalkGrid.h"

namespace {

// The actor's figure: the chain model with the fight animations, each one second long.
constexpr const char* kFightAnims =
    "(animation move.raw.anm idle)\n"
    "(animation move.raw.anm walk)\n"
    "(animation move.raw.anm attack (attack 0.4))\n"
    "(animation move.raw.anm hit)\n"
    "(animation move.raw.anm guard)\n"
    "(animation move.raw.anm die (die 0.5))\n";

struct DuelEnd {
    int frames = 0;
    bool enemyDead = false, heroDead = false;
    float enemyHp = 0, heroHp = 0;
    float closest = 0;  // the nearest the two came
    int32_t heroExperience = 0;
    bool operator==(const DuelEnd&) const = default;
};

std::vector<GameObject*> killed;

class DuelTest : public modeltest::ModelTest {
protected:
    static constexpr int kSide = 64;

    void SetUp() override {
        ModelTest::SetUp();
        RegisterActorClasses();
        RegisterItemClasses();
        modeltest::WriteChainModel(kFightAnims);
        Write("data/fighter.mov", "(model \"m\\\\chain.mdl\") (rotateSpeed 360)");
        Write("data/items/blade.weapon",
              "(itemType WEAPON_HIT_SWORD1) (damageMin 20) (damageMax 20) (attackRange 15)\n");
        savedFrameTime = frameClock.actFrameTime;
        frameClock.actFrameTime = 0.05;
        locationEditorEnabled = 0;
        killed.clear();
        objectHooks.onObjectKilled = [](GameObject* object) { killed.push_back(object); };
    }
    void TearDown() override {
        objectHooks.onObjectKilled = nullptr;
        locationEditorEnabled = 1;
        randomTable.Free();
        frameClock.actFrameTime = savedFrameTime;
        ModelTest::TearDown();
    }

    template <class T>
    T* Place(Location& location, float x, float z, uint32_t enemyMask) {
        T* actor = walkgrid::PlaceActor<T>(location, "data\\fighter.mov", x, z);
        actor->Stats().SetFightSkill(50);
        actor->SetPathRadius(20);  // path searches reach past the hearing distance
        auto* blade = new Weapon();
        blade->Load("data\\items\\blade.weapon", false);
        EXPECT_NE(actor->Equipment().AttachItem(blade), nullptr);
        actor->Equipment().EquipWeapon(blade);
        auto mind = std::make_unique<Ai>(*actor);
        mind->SetEnemyMask(enemyMask);
        mind->SetHearDist(200);
        mind->SetUpdateOutOfScreen(true);  // nothing is drawn, so nothing is on the screen
        actor->SetAi(std::move(mind));
        return actor;
    }

    // The whole duel from a fresh location, a fixed seed and a fixed table of draws.
    DuelEnd Run() {
        SeedRand(49);
        randomTable.SetValues({0.3f, 0.7f, 0.1f, 0.9f, 0.5f, 0.2f, 0.8f, 0.4f, 0.6f});
        walkgrid::SharedBuffers buffers;
        Location location;
        walkgrid::Make(location, kSide, kSide);
        location.WalkArea().Build(true);
        EXPECT_TRUE(location.WalkArea().linked);
        Enemy* enemy = Place<Enemy>(location, 0, 0, kKindHero);
        Hero* hero = Place<Hero>(location, 150, 0, kKindEnemy);
        const Vector3 enemyStart = enemy->GetPosition();

        DuelEnd end;
        end.closest = 1e9f;
        while (end.frames < 4000 && !(enemy->state & Actor::kStateDead) && !(hero->state & Actor::kStateDead)) {
            enemy->Update();
            hero->Update();
            end.closest = std::min(end.closest, std::hypot(enemy->GetPosition().x - hero->GetPosition().x,
                                                           enemy->GetPosition().z - hero->GetPosition().z));
            ++end.frames;
        }
        // Let the dying animation and the killer's attack play out.
        for (int i = 0; i < 40; ++i) {
            enemy->Update();
            hero->Update();
        }
        end.enemyDead = (enemy->state & Actor::kStateDead) != 0;
        end.heroDead = (hero->state & Actor::kStateDead) != 0;
        end.enemyHp = enemy->Vitals().Hp();
        end.heroHp = hero->Vitals().Hp();
        end.heroExperience = hero->experience;
        EXPECT_GT(std::hypot(enemy->GetPosition().x - enemyStart.x, enemy->GetPosition().z - enemyStart.z), 50)
            << "the enemy walked towards what it heard";
        if (end.enemyDead)
            EXPECT_EQ(end.heroExperience, static_cast<int32_t>(enemy->GetExperienceValue())) << "a positive value";
        else
            EXPECT_EQ(end.heroExperience, 0);
        location.Objects()->Clear();
        return end;
    }

    double savedFrameTime = 0;
};

TEST_F(DuelTest, TheEnemyHearsClosesInAndFightsUntilOneDiesTheSameWayEachRun) {
    const DuelEnd first = Run();
    ASSERT_NE(first.enemyDead, first.heroDead) << "exactly one of them dies; frames " << first.frames;
    EXPECT_LT(first.frames, 4000);
    EXPECT_LE(first.closest, 15 + 2 * 2 + 1) << "they fought within the blade's reach";
    EXPECT_FLOAT_EQ(first.enemyDead ? first.enemyHp : first.heroHp, 0);
    EXPECT_GT(first.enemyDead ? first.heroHp : first.enemyHp, 0);
    ASSERT_EQ(killed.size(), 1u) << "one death reported";

    killed.clear();
    const DuelEnd second = Run();
    EXPECT_EQ(second, first) << "frames " << first.frames << " / " << second.frames;
}

// The continued attack: the player's hero strikes an enemy once; with the left button held it strikes again
// as each blow ends, and a click during a blow gives one more blow.
TEST_F(DuelTest, TheLeftButtonHeldOrClickedKeepsTheHeroStrikingItsTarget) {
    enum class Button { Untouched, Held, ClickedDuringTheBlow };
    struct Case {
        Button button;
        int blowsMin, blowsMax;
    };
    const Case cases[] = {{Button::Untouched, 1, 1}, {Button::Held, 4, 6}, {Button::ClickedDuringTheBlow, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.button));
        walkgrid::SharedBuffers buffers;
        Location location;
        walkgrid::Make(location, 16, 16);
        location.WalkArea().Build(true);
        Enemy* enemy = Place<Enemy>(location, 0, 0, kKindHero);
        Hero* hero = Place<Hero>(location, 12, 0, kKindEnemy);
        // The blade strikes as far as it reaches.
        ASSERT_NE(hero->Equipment().EquippedWeapon()->AsWeapon(), nullptr);
        hero->Equipment().EquippedWeapon()->AsWeapon()->attackRangeMax = 15;
        enemy->SetAi(nullptr);            // it stands and takes the blows
        hero->SetAi(nullptr);             // the player's
        enemy->Stats().SetFightSkill(0);  // no dodge, no guard
        enemy->Vitals().SetHp(1e6f);
        mouse.Reset();
        mouse.Update();
        hero->AttackTarget(enemy, false);
        ASSERT_NE(hero->state & Actor::kStateAttacking, 0);
        float hp = enemy->Vitals().Hp();
        int blows = 0;
        for (int frame = 0; frame < 100; ++frame) {  // five seconds: five blows of a second at the most
            if (frame == 0 && c.button == Button::Held) mouse.FeedLeftButton(true, 10, 10);
            if (frame == 5 && c.button == Button::ClickedDuringTheBlow) mouse.FeedLeftButton(true, 10, 10);
            if (frame == 6 && c.button == Button::ClickedDuringTheBlow) mouse.FeedLeftButton(false, 10, 10);
            mouse.Update();
            hero->Update();
            enemy->Update();
            if (enemy->Vitals().Hp() < hp) ++blows;
            hp = enemy->Vitals().Hp();
        }
        EXPECT_GE(blows, c.blowsMin);
        EXPECT_LE(blows, c.blowsMax);
        mouse.FeedLeftButton(false, 10, 10);
        mouse.Update();
        location.Objects()->Clear();
    }
}

}  // namespace
