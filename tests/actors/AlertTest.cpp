// Actors on a generated location alerted round a point: the enemies in the box take the damage and, alive,
// walk to the point once their AI's delay has run out; others are left alone.

#include <gtest/gtest.h>

#include <memory>

#include "../models/ModelFixtures.h"
#include "actors/Actors.h"
#include "foundation/FrameClock.h"
#include "location/Location.h"
#include "location/LocationHooks.h"
#include "support/WalkGrid.h"

namespace {

class AlertTest : public modeltest::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        modeltest::WriteChainModel("(animation move.raw.anm walk)\n");
        Write("data/guard.mov", "(model \"m\\\\chain.mdl\") (rotateSpeed 180)");
        savedFrameTime = frameClock.actFrameTime;
        frameClock.actFrameTime = 0.05;
        walkgrid::Make(location, 12, 12);  // flat, 120 x 120 from (-60, -60)
        location.WalkArea().Build(true);
        ASSERT_TRUE(location.WalkArea().linked);
        actorHooks.alert = AlertActor;  // as the shell fills it
    }
    void TearDown() override {
        actorHooks.alert = nullptr;
        location.Objects()->Clear();
        frameClock.actFrameTime = savedFrameTime;
        ModelTest::TearDown();
    }

    // An actor of the class standing at (x, z) with 100 hit points and an AI.
    template <class T>
    T* Place(float x, float z) {
        auto* actor = new T();
        actor->location = &location;
        EXPECT_TRUE(actor->Load("data\\guard.mov", false));
        actor->walkerRadius = 2;
        location.Objects()->Add(actor, -1);
        actor->PlaceOnArea({x, 0, z}, false);
        walkgrid::File(location, actor);
        actor->Vitals().SetHp(100);
        actor->SetAi(std::make_unique<Ai>(*actor));
        return actor;
    }

    walkgrid::SharedBuffers buffers;
    Location location;
    double savedFrameTime = 0;
};

TEST_F(AlertTest, EnemiesInTheBoxAreHurtAndWalkToThePointAfterTheirDelay) {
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
    ASSERT_TRUE(corner->GetAi()->Investigating());
    EXPECT_FLOAT_EQ(corner->GetAi()->InvestigatedPoint().x, centre.x);
    EXPECT_FLOAT_EQ(corner->GetAi()->InvestigatedPoint().z, centre.z);
    EXPECT_GE(corner->GetAi()->Delay(), 0.15f);
    EXPECT_LE(corner->GetAi()->Delay(), 0.45f);
    EXPECT_FLOAT_EQ(mindless->Vitals().Hp(), 95);
    EXPECT_FALSE(weak->IsAlive()) << "the damage killed it";
    EXPECT_FALSE(weak->GetAi()->Investigating()) << "the dead investigate nothing";
    EXPECT_FLOAT_EQ(beyond->Vitals().Hp(), 100);
    EXPECT_FALSE(beyond->GetAi()->Investigating());
    EXPECT_FLOAT_EQ(npc->Vitals().Hp(), 100);
    EXPECT_FALSE(npc->GetAi()->Investigating());

    // It stands until its delay is over, then walks to the point.
    int frames = 0;
    while (corner->GetAi()->Investigating() && frames < 20) {
        EXPECT_EQ(corner->moveState, MovingObject::kIdle);
        corner->Update();
        ++frames;
    }
    EXPECT_GE(frames, 3);
    EXPECT_EQ(corner->moveState, MovingObject::kWalk);
    EXPECT_NEAR(corner->target.x, centre.x, 1);
    EXPECT_NEAR(corner->target.z, centre.z, 1);

    // Without damage nobody is hurt; an actor already walking stops to wait again.
    location.Queries().AlertActorsAround({0, 0, -20}, 30, kKindEnemy, 0.3f, 0);
    EXPECT_FLOAT_EQ(corner->Vitals().Hp(), 95);
    EXPECT_TRUE(corner->GetAi()->Investigating());
    EXPECT_EQ(corner->moveState, MovingObject::kIdle);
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
