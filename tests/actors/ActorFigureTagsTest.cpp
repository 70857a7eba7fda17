// What an actor's figure tags and events do on a Cal3D figure the test writes, walking on a location built
// in code: the step events sound the ground under the feet by gait, and the water event splashes only on
// water.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../models/ModelFixtures.h"
#include "actors/Actors.h"
#include "audio/StepSounds.h"
#include "effects/EffectEntries.h"
#include "effects/Fx.h"
#include "effects/FxClassCache.h"
#include "effects/FxList.h"
#include "foundation/FrameClock.h"
#include "location/Location.h"
#include "location/LocationWalker.h"
#include "models/ModelInstance.h"
#include "models/ModelsHooks.h"
#include "objects/ObjectsHooks.h"
#include "support/WalkGrid.h"

namespace {

constexpr int kWater = 9;

class ActorFigureTagsTest : public modeltest::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        RegisterActorClasses();
        savedFrameTime = frameClock.actFrameTime;
        frameClock.actFrameTime = 0.05;
        // As the shell fills them: the figure's effect events hold their effect classes.
        modelHooks.getFxClass = GetFxClass;
        modelHooks.releaseFxClass = ReleaseFxClass;
        objectEffectHooks.spawnFx = SpawnObjectFx;
        objectEffectHooks.newEffectList = NewEffectList;
        Write("data/te_class/splash.fxwshaftEx", "(colorLeft 1 1 1 1)(colorRight 1 1 1 1)(lifeTime 1)(width 2)\n");
        // Every gait of every ground a sound pattern of its own, so the one asked for shows by its counter.
        for (int i = 0; i < 2 * kNumStepSurfaces; ++i)
            ASSERT_TRUE(stepSounds[i].Set(("data\\sounds\\step" + std::to_string(i) + "_%d.wav").c_str(), 1, 4));
        modeltest::WriteChainModel(
            "(animation move.raw.anm idle)\n"
            "(animation move.raw.anm walk (step 0.25) (step 0.75))\n"
            "(animation move.raw.anm run (step 0.25) (step 0.75))\n"
            "(animation move.raw.anm wade (water 0.5 \"data\\\\te_class\\\\splash.fxwshaftEx\" Body_1))\n");
        Write("data/a.actor", "(model \"m\\\\chain.mdl\") (walkSpeed 40) (runSpeed 80)\n");
        walkgrid::Make(location, 12, 12);  // flat, 120 x 120 from (-60, -60)
        location.WalkArea().Build(true);
        SetCurrentLocation(&location);
    }
    void TearDown() override {
        location.Objects()->Clear();
        SetCurrentLocation(nullptr);
        for (StepSound& entry : stepSounds) entry = StepSound{};
        frameClock.actFrameTime = savedFrameTime;
        ModelTest::TearDown();  // the figures let their effect classes go
        fxClassCache.Clear();
        modelHooks.getFxClass = nullptr;
        modelHooks.releaseFxClass = nullptr;
        objectEffectHooks = ObjectEffectHooks{};
    }

    // Every walk triangle of the location on that ground.
    void Ground(int type) {
        auto& triangles = location.WalkArea().area.triangles;
        for (int i = 0; i < triangles.Count(); ++i) triangles[i].type = type;
    }
    Actor* Place(float x, float z) { return walkgrid::PlaceActor<Actor>(location, "data\\a.actor", x, z); }
    // Frames as the game runs them: the update, then the animation step the drawing makes.
    static void Frames(Actor* actor, int n) {
        for (int i = 0; i < n; ++i) {
            actor->Update();
            actor->AdvanceAnimation();
        }
    }
    static std::vector<int> Counters() {
        std::vector<int> counters;
        for (const StepSound& entry : stepSounds) counters.push_back(entry.current);
        return counters;
    }

    walkgrid::SharedBuffers buffers;
    Location location;
    double savedFrameTime = 0;
};

TEST_F(ActorFigureTagsTest, StepEventsSoundTheGroundUnderTheFeetByGait) {
    struct Case {
        int ground;
        bool running;
    } cases[] = {{0, false}, {3, false}, {3, true}, {kWater, false}, {kWater, true}};
    for (const Case& c : cases) {
        Ground(c.ground);
        Actor* actor = Place(-40, 0);
        actor->Motion().SetRunMode(c.running ? 1 : 0);
        const std::vector<int> before = Counters();
        ASSERT_TRUE(actor->Motion().WalkTo({40, 0, 0}, 0.1f, false));
        Frames(actor, 20);  // a second of walking: the two steps of the walk or run at least once
        const std::vector<int> after = Counters();
        const int asked = 2 * c.ground + (c.running ? 1 : 0);
        EXPECT_STREQ(actor->LastActAnim(), c.running ? "run" : "walk");
        for (int i = 0; i < 2 * kNumStepSurfaces; ++i) {
            if (i == asked)
                EXPECT_NE(after[i], before[i]) << "ground " << c.ground << " running " << c.running;
            else
                EXPECT_EQ(after[i], before[i]) << "entry " << i << " for ground " << c.ground;
        }
        location.Objects()->Clear();
    }
}

TEST_F(ActorFigureTagsTest, TheWaterEventSplashesAtItsBoneOnlyOnWater) {
    for (int ground : {3, kWater}) {
        Ground(ground);
        Actor* actor = Place(0, 0);
        FxList* effects = EffectsOf(&location);
        ASSERT_NE(effects, nullptr);
        const int listed = effects->Count();
        ASSERT_TRUE(actor->PlayActorAnim("wade", 0, 1.0f, 1.0f, -1, -1));
        Frames(actor, 15);  // past the event at 0.5 s
        if (ground != kWater) {
            EXPECT_EQ(effects->Count(), listed) << "dry ground: no splash";
            EXPECT_TRUE(actor->Attached().Effects().empty());
        } else {
            ASSERT_EQ(effects->Count(), listed + 1);
            ASSERT_EQ(actor->Attached().Effects().size(), 1u);
            const AttachedFx& splash = actor->Attached().Effects()[0];
            EXPECT_EQ(splash.effect, static_cast<ObjectFx*>(effects->At(listed)));
            EXPECT_EQ(splash.bone, actor->Model()->FindBone("Body_1"));
            // 0.3 of the location's height unit (the mean square side times the height step) above the feet.
            EXPECT_NEAR(splash.height, 0.3f * 10 * location.Grid().HeightStep(), 1e-5f);
            EXPECT_GT(splash.height, 0);
        }
        location.Objects()->Clear();
    }
}

}  // namespace
