// Missiles flying over a generated location: the sweep damages each target kind it crosses once, never
// its shooter, and stops at its damage count; a straight shot that meets nothing flies its life time at
// its speed and ends.

#include <gtest/gtest.h>

#include <memory>

#include "../models/ModelFixtures.h"
#include "actors/Actors.h"
#include "actors/Missile.h"
#include "effects/EffectEntries.h"
#include "effects/FxList.h"
#include "foundation/FrameClock.h"
#include "location/Location.h"
#include "location/LocationWalker.h"
#include "objects/ObjectEffects.h"
#include "objects/ObjectsHooks.h"
#include "objects/Trajectory.h"
#include "support/WalkGrid.h"

namespace {

class MissileTest : public modeltest::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        modeltest::WriteChainModel("(animation move.raw.anm walk)\n");
        Write("data/guard.mov", "(model \"m\\\\chain.mdl\")");
        Write("data/bolt.missile", "(lifeTime 2) (speed 100) (maxDamageCount 2) (targetType ENEMY)");
        savedFrameTime = frameClock.actFrameTime;
        frameClock.actFrameTime = 0.05;
        walkgrid::Make(location, 12, 12);  // flat, 120 x 120 from (-60, -60)
        location.WalkArea().Build(true);
    }
    void TearDown() override {
        location.Objects()->Clear();
        frameClock.actFrameTime = savedFrameTime;
        ModelTest::TearDown();
    }

    template <class T>
    T* Place(float x, float z) {
        T* actor = walkgrid::PlaceActor<T>(location, "data\\guard.mov", x, z);
        // A box 4 wide and 20 high round the actor (the fixture's model has none): its hit cylinder.
        for (int i = 0; i < 8; ++i) {
            const float dx = (i % 4 == 1 || i % 4 == 2) ? 2.0f : -2.0f;
            const float dz = (i % 4 >= 2) ? 2.0f : -2.0f;
            actor->Box().SetCorner(i, {x + dx, i < 4 ? 0.0f : 20.0f, z + dz});
        }
        actor->UpdateBoundsData();
        return actor;
    }
    Missile* Fire(Actor& shooter, const Vector3& from, const Vector3& to) {
        auto* missile = new Missile();
        EXPECT_TRUE(missile->Load("data\\bolt.missile", false));
        missile->location = &location;
        EXPECT_TRUE(missile->Launch(from, to, nullptr));
        location.Objects()->Add(missile, -1);
        missile->SetTargetTypes(kKindEnemy | kKindNpc);
        missile->SetOwnerId(shooter.id);
        missile->AddHit(shooter.id);
        missile->SetDamage(10);
        return missile;
    }
    // Frames of the missile alone, until it asks to be removed (at most the given number).
    static int Fly(Missile& missile, int frames) {
        int n = 0;
        while (n < frames && !missile.removeRequested) {
            missile.Update();
            ++n;
        }
        return n;
    }

    walkgrid::SharedBuffers buffers;
    Location location;
    double savedFrameTime = 0;
};

TEST_F(MissileTest, TheSweepHitsEachTargetOnceNeverTheShooterAndStopsAtItsDamageCount) {
    // Across the grid's middle, in several game-object buckets on both sides of x = 0.
    Npc* shooter = Place<Npc>(-40, 10);
    Enemy* first = Place<Enemy>(-20, 10);
    Enemy* second = Place<Enemy>(8, 10);
    Enemy* third = Place<Enemy>(26, 10);
    Enemy* aside = Place<Enemy>(8, 25);
    const float y = first->Box().Centre().y;
    ASSERT_FLOAT_EQ(y, 10);
    Missile* bolt = Fire(*shooter, {-40, y, 10}, {29, y, 10});
    Fly(*bolt, 200);
    EXPECT_TRUE(bolt->removeRequested);
    EXPECT_FLOAT_EQ(shooter->Vitals().Hp(), 100) << "the shooter's id is in the hit list from the start";
    EXPECT_FLOAT_EQ(first->Vitals().Hp(), 90);
    EXPECT_FLOAT_EQ(second->Vitals().Hp(), 90);
    EXPECT_FLOAT_EQ(third->Vitals().Hp(), 100) << "the second hit was the last";
    EXPECT_FLOAT_EQ(aside->Vitals().Hp(), 100);
    EXPECT_EQ(bolt->DamageCount(), 2);
    EXPECT_TRUE(bolt->WasHit(first->id));
    EXPECT_TRUE(bolt->WasHit(second->id));
    EXPECT_LT(bolt->GetPosition().x, third->GetPosition().x) << "it stopped where it hit";
}

TEST_F(MissileTest, AStraightShotThatMeetsNothingFliesItsLifeTimeAtItsSpeed) {
    Npc* shooter = Place<Npc>(-50, -50);
    Missile* bolt = Fire(*shooter, {-50, 30, 20}, {-40, 30, 20});
    const int frames = Fly(*bolt, 100);
    EXPECT_TRUE(bolt->removeRequested);
    EXPECT_NEAR(frames * 0.05f, 2.0f, 0.051f);
    EXPECT_NEAR(bolt->GetPosition().x, -50 + 200, 5.1f) << "lifeTime 2 at speed 100";
    EXPECT_NEAR(bolt->GetPosition().z, 20, 0.01f);
}

// An arced shot leaves at its skew angle or steeper: at least 5 degrees above it, and a fifth of the way from
// the aim's elevation to straight up; at an aim below, at the skew angle itself.
TEST_F(MissileTest, AnArcedShotRisesWithTheAimsElevation) {
    struct Case {
        float skewAngle;
        Vector3 aim;  // from (0, 10, 0)
        float launch;
    };
    const Case cases[] = {
        {10, {40, 10, 0}, 18},  // level: a fifth of 90
        {30, {40, 10, 0}, 35},  // level: 5 above the skew angle
        {30, {40, 0, 0}, 30},   // below: the skew angle
        {10, {20, 30, 0}, 54},  // 45 degrees up: 45 + 45 / 5
    };
    Write("data/arc.missile", "(lifeTime 2) (speed 1)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.launch);
        auto* missile = new Missile();
        ASSERT_TRUE(missile->Load("data\\arc.missile", false));
        missile->location = &location;
        missile->SetSkew(1);
        missile->SetSkewAngle(c.skewAngle);
        ASSERT_TRUE(missile->Launch({0, 10, 0}, c.aim, nullptr));
        const auto* arc = dynamic_cast<const BallisticTrajectory*>(missile->Throw().Path());
        ASSERT_NE(arc, nullptr);
        EXPECT_NEAR(arc->angle * 180.0f / 3.14159265f, c.launch, 1e-3f);
        location.Objects()->Add(missile, -1);
    }
}

// A missile loaded in flight: the effects that fly with it are made again in the location's effect list, which
// keeps them after they end while the missile moves them; once the missile is gone they are the list's to free.
TEST_F(MissileTest, ARestoredMissileKeepsItsFlyingEffectsUntilItEnds) {
    objectEffectHooks.newEffectList = NewEffectList;
    Write("data/fx/spark.fxanim", "(lifeTime 0.1)\n");
    auto* missile = new Missile();
    ASSERT_TRUE(missile->Load("data\\bolt.missile", false));
    missile->location = &location;
    location.Objects()->Add(missile, -1);
    MissileRecord record;
    record.lifeTime = 1;
    SavedEffectRecord spark;
    spark.fileName = "data\\fx\\spark.fxanim";
    record.flyFx.push_back(spark);
    missile->RestoreState(record);

    FxList* effects = EffectsOf(&location);
    ASSERT_NE(effects, nullptr);
    ASSERT_EQ(effects->Count(), 1);
    for (int frame = 0; frame < 10; ++frame) {
        effects->Update();
        missile->Update();  // moves its effects along
    }
    EXPECT_EQ(effects->Count(), 1) << "ended, but the missile still holds it";

    missile->Unload();
    effects->Update();
    EXPECT_EQ(effects->Count(), 0) << "handed back, it goes as it ends";
    objectEffectHooks.newEffectList = nullptr;
}

}  // namespace
