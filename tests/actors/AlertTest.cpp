// Actors on a generated location alerted round a point: the enemies in the box take the damage and, alive,
// walk away from the point once their AI's delay has run out; others are left alone.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../models/ModelFixtures.h"
#include "actors/Actors.h"
#include "foundation/FrameClock.h"
#include "location/Location.h"
#include "location/LocationHooks.h"
#include "location/LocationWalker.h"
#include "support/WalkGrid.h"

namespace {

class AlertTest : public modeltest::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        modeltest::WriteChainModel("(animation move.raw.anm idle)\n(animation move.raw.anm walk)\n");
        Write("data/guard.mov", "(model \"m\\\\chain.mdl\") (rotateSpeed 180)");
        savedFrameTime = frameClock.actFrameTime;
        frameClock.actFrameTime = 0.05;
        walkgrid::Make(location, 12, 12);  // flat, 120 x 120 from (-60, -60)
        location.WalkArea().Build(true);
        ASSERT_TRUE(location.WalkArea().linked);
        actorAlertHooks.alert = AlertActor;  // as the shell fills it
    }
    void TearDown() override {
        actorAlertHooks.alert = nullptr;
        location.Objects()->Clear();
        frameClock.actFrameTime = savedFrameTime;
        ModelTest::TearDown();
    }

    // An actor of the class standing at (x, z) with 100 hit points and an AI.
    template <class T>
    T* Place(float x, float z) {
        T* actor = walkgrid::PlaceActor<T>(location, "data\\guard.mov", x, z);
        actor->SetAi(std::make_unique<Ai>(*actor));
        actor->GetAi()->SetWander(AiWander());
        return actor;
    }

    walkgrid::SharedBuffers buffers;
    Location location;
    double savedFrameTime = 0;
};

TEST_F(AlertTest, EnemiesInTheBoxAreHurtAndWalkAwayFromThePointAfterTheirDelay) {
    const Vector3 centre{5, 0, 5};
    Enemy* corner = Place<Enemy>(5 + 19, 5 - 19);  // in the box's corner, farther than the radius 20
    Enemy* beyond = Place<Enemy>(5 + 22, 5);       // past the box, in a bucket the box touches
    Npc* npc = Place<Npc>(0, 0);                   // not of the kind asked for
    Enemy* weak = Place<Enemy>(10, 10);
    weak->Vitals().SetHp(4);
    Enemy* mindless = Place<Enemy>(0, 10);
    mindless->SetAi(nullptr);
    EXPECT_TRUE(corner->IsAlive());
    EXPECT_NE(corner->kind & kKindMovingObject, 0u);

    location.Queries().AlertActorsAround(centre, 20, kKindEnemy, 0.3f, 5);

    EXPECT_FLOAT_EQ(corner->Vitals().Hp(), 95);
    ASSERT_NE(corner->GetAi()->GetFleePoint(), nullptr);
    EXPECT_FLOAT_EQ(corner->GetAi()->GetFleePoint()->point.x, centre.x);
    EXPECT_FLOAT_EQ(corner->GetAi()->GetFleePoint()->point.z, centre.z);
    EXPECT_GE(corner->GetAi()->GetFleePoint()->delay, 0.06f - 1e-5f);
    EXPECT_LE(corner->GetAi()->GetFleePoint()->delay, 0.3f + 1e-5f);
    EXPECT_FLOAT_EQ(mindless->Vitals().Hp(), 95);
    EXPECT_FALSE(weak->IsAlive()) << "the damage killed it";
    EXPECT_EQ(weak->GetAi()->GetFleePoint(), nullptr) << "the dead flee nothing";
    EXPECT_FLOAT_EQ(beyond->Vitals().Hp(), 100);
    EXPECT_EQ(beyond->GetAi()->GetFleePoint(), nullptr);
    EXPECT_FLOAT_EQ(npc->Vitals().Hp(), 100);
    EXPECT_EQ(npc->GetAi()->GetFleePoint(), nullptr);

    // It stands until its delay is over, then walks away from the point.
    const float delay = corner->GetAi()->GetFleePoint()->delay;
    int frames = 0;
    while (corner->GetAi()->GetFleePoint() && frames < 20) {
        EXPECT_EQ(corner->CurrentMoveState(), MovingObject::kIdle);
        corner->Update();
        ++frames;
    }
    EXPECT_NEAR(frames, delay / 0.05f, 1.0f);
    EXPECT_EQ(corner->CurrentMoveState(), MovingObject::kWalk);
    const auto flat = [&](const Vector3& p) { return std::hypot(p.x - centre.x, p.z - centre.z); };
    EXPECT_GT(flat(corner->MoveTarget()), flat(corner->GetPosition()));

    // Without damage nobody is hurt; an actor already walking stops to wait again.
    location.Queries().AlertActorsAround({0, 0, -20}, 30, kKindEnemy, 0.3f, 0);
    EXPECT_FLOAT_EQ(corner->Vitals().Hp(), 95);
    EXPECT_NE(corner->GetAi()->GetFleePoint(), nullptr);
    EXPECT_EQ(corner->CurrentMoveState(), MovingObject::kIdle);
}

TEST_F(AlertTest, TheFactoryMakesActorsAsMovingObjects) {
    RegisterActorClasses();
    for (const char* name : {"actor", "enemy", "npc", "hero"}) {
        std::unique_ptr<GameObject> made(FindObjectClass(name)());
        SCOPED_TRACE(name);
        EXPECT_NE(dynamic_cast<Actor*>(made.get()), nullptr);
        EXPECT_EQ(made->kind & (kKindObject3D | kKindToDestroy | kKindMovingObject | kKindActor),
                  kKindObject3D | kKindToDestroy | kKindMovingObject | kKindActor);
    }
}

}  // namespace
