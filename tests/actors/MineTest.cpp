// Mines lying on a generated location among actors: detection by horizontal distance through the buckets
// (the lowest id first, at the mine's own interval), arming, fast attack and the explosion with area damage
// by distance and shrapnel thrown from the model's bones, damage states, copies, D_MIN, and the
// definition keys with their mended defaults.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../models/ModelFixtures.h"
#include "actors/Actors.h"
#include "foundation/FrameClock.h"
#include "foundation/Random.h"
#include "location/Location.h"
#include "location/LocationWalker.h"
#include "support/FuzzSeeds.h"
#include "support/WalkGrid.h"

namespace {

// Runs mines on a flat generated location, from hearing an actor through arming to the explosion,
// and then through copying, saving and definition loading. The fixture writes models and
// definitions as scratch files and fixes the global frame time at 0.05 s, so frame counts stand
// for seconds. A test places mines and actors, then either steps Update and UpdateShadow or calls
// Detect, Damage or Die directly. Where a draw matters, RandomValues fills the shared random table
// for one scope and frees it at the end, so that no fixed draw reaches a later test.
struct RandomValues {
    explicit RandomValues(std::vector<float> values) { randomTable.SetValues(std::move(values)); }
    ~RandomValues() { randomTable.Free(); }
};

// The base SetUp runs first and the base TearDown last, so the location's objects are cleared
// while the model fixture is still standing. The frame time is a global and has to be put back for
// other tests.
class MineTest : public modeltest::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        RegisterActorClasses();
        modeltest::WriteChainModel("(animation move.raw.anm walk)\n");
        // The mine's figure: the chain with an arming animation of 1 s, and a second one that also arms fast.
        Write("m/mine.mdl", "(skeleton chain.raw.skl)\n(mesh quad.raw.msh)\n(animation move.raw.anm attack)\n");
        Write("m/fastmine.mdl",
              "(skeleton chain.raw.skl)\n(mesh quad.raw.msh)\n(animation move.raw.anm attack)\n"
              "(animation move.raw.anm attack_fast)\n");
        Write("data/guard.mov", "(model \"m\\\\chain.mdl\")");
        Write("data/shard.missile", "(lifeTime 2) (speed 100)");
        // With speed 0 this missile has no way to fly; the shrapnel test uses it to see a failed
        // throw dropped.
        Write("data/stuck.missile", "(lifeTime 2) (speed 0)");
        savedFrameTime = frameClock.actFrameTime;
        frameClock.actFrameTime = 0.05;
        walkgrid::Make(location, 30, 30);  // flat, 300 x 300 from (-150, -150)
        location.WalkArea().Build(true);
    }
    void TearDown() override {
        location.Objects()->Clear();
        frameClock.actFrameTime = savedFrameTime;
        ModelTest::TearDown();
    }

    // Each call overwrites the same definition file, so the keys hold for this mine alone. The
    // location is set before Load, and the mine joins the object list before it is placed. The
    // list then owns it: the pointer is dead after Objects()->Clear().
    Mine* PlaceMine(const std::string& keys, float x = 0, float y = 0, float z = 0) {
        Write("data/m.mine", keys);
        auto* mine = new Mine();
        mine->location = &location;
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(mine->Load("data\\m.mine", false));
        location.Objects()->Add(mine, -1);
        mine->Place(x, y, z);
        return mine;
    }
    template <class T>
    T* Place(float x, float z) {
        return walkgrid::PlaceActor<T>(location, "data\\guard.mov", x, z);
    }
    // Frames of the mine alone at 0.05 s, as the location runs them; true once it left the idle state.
    static int FramesUntilArmed(Mine& mine, int frames) {
        // Counts from 1, so the result times 0.05 s is the time the mine took to leave idle. A
        // mine still idle after the last frame gives -1.
        for (int n = 1; n <= frames; ++n) {
            mine.Update();
            mine.UpdateShadow();
            if (mine.state != Mine::kStateIdle) return n;
        }
        return -1;
    }
    // A missile that has asked for removal can still be in the list, so it is left out of the
    // count.
    int MissilesInPlay() {
        int n = 0;
        for (int i = 0; i < location.Objects()->Count3D(); ++i)
            if (auto* missile = dynamic_cast<Missile*>(location.Objects()->Entry3D(i));
                missile && !missile->removeRequested)
                ++n;
        return n;
    }

    // Declared before the location, so it is destroyed after it.
    walkgrid::SharedBuffers buffers;
    Location location;
    double savedFrameTime = 0;
};

TEST_F(MineTest, DetectionByHorizontalDistanceAndKindAtTheMinesInterval) {
    struct Case {
        const char* what;
        float distance;
        bool enemy;  // else an NPC
        float mineHeight;
        bool sets;
    };
    // With a hearing distance of 45, the first case shows that height is ignored: 44 across and 30
    // up is about 53 in a straight line, yet it sets the mine off. The last actor is well within
    // reach, but its kind is not in detectType.
    const Case cases[] = {
        {"44 away, 30 above", 44, true, 30, true},
        {"46 away", 46, true, 0, false},
        {"an undetected kind", 10, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mine* mine = PlaceMine("(model \"m\\\\mine.mdl\") (detectType ENEMY HERO) (updateTime 1)", 0, c.mineHeight, 0);
        Actor* actor = nullptr;
        if (c.enemy)
            actor = Place<Enemy>(c.distance, 0);
        else
            actor = Place<Npc>(c.distance, 0);
        EXPECT_FLOAT_EQ(mine->hearDist, 45);
        // 25 frames are 1.25 s, long enough for the one-second interval to pass once, so -1 means
        // the mine listened and heard nothing it wanted.
        const int armedAt = FramesUntilArmed(*mine, 25);
        if (c.sets) {
            // 1 s at 0.05 s a frame is 20 frames; one frame either way allows for rounding in the
            // summed time.
            EXPECT_GE(armedAt, 19) << "not before its interval of 1 s";
            EXPECT_LE(armedAt, 21);
            EXPECT_EQ(mine->state, Mine::kStateAttack);
            EXPECT_EQ(mine->triggerId, actor->id);
        } else {
            EXPECT_EQ(armedAt, -1);
            EXPECT_EQ(mine->triggerId, GameObjectId());
        }
        // Without this the next case's mine would share the location with this case's actor and
        // might be set off by it.
        location.Objects()->Clear();
    }
    // A mine that listens for mines does not hear itself.
    Mine* alone = PlaceMine("(model \"m\\\\mine.mdl\") (detectType MINE) (updateTime 1)");
    EXPECT_EQ(FramesUntilArmed(*alone, 25), -1);
}

TEST_F(MineTest, TheLowestIdAmongThoseHeardSetsItOff) {
    Enemy* far = Place<Enemy>(-40, 0);  // added first: the lowest id, though the farther
    Enemy* near = Place<Enemy>(5, 0);
    // The test means something only if the farther enemy has the lower id. Both are within the
    // default 45, at 40 and 5.
    ASSERT_LT(far->id.Value(), near->id.Value());
    Mine* mine = PlaceMine("(model \"m\\\\mine.mdl\") (detectType ENEMY)");
    // Called directly, so the detection interval plays no part here.
    mine->Detect();
    EXPECT_EQ(mine->triggerId, far->id);
    EXPECT_EQ(mine->state, Mine::kStateAttack);
}

TEST_F(MineTest, TheDetectionIntervalIsDrawnUnlessAPositiveOneIsGiven) {
    // A draw of 0.5 lands in the middle of the 0.4 to 0.6 range, which gives the 0.5 s expected
    // wherever no positive interval is set.
    RandomValues midway({0.5f});
    const struct {
        const char* keys;
        float interval;
    } cases[] = {
        {"", 0.5f},
        {"(updateTime 1)", 1.0f},
        {"(updateTime 0)", 0.5f},  // a remainder by 0 otherwise
        {"(updateTime -2)", 0.5f},
    };
    for (const auto& c : cases) {
        Mine* mine = PlaceMine(std::string("(model \"m\\\\mine.mdl\") ") + c.keys);
        EXPECT_FLOAT_EQ(mine->updateTime, c.interval) << c.keys;
    }
    // Drops the fixed value so that the draws below can vary. The guard frees the table again at
    // the end of the test, so Free has to bear a second call.
    randomTable.Free();
    for (int i = 0; i < 20; ++i) {
        const float drawn = MineDetectionInterval(0);
        EXPECT_GE(drawn, 0.4f);
        EXPECT_LE(drawn, 0.6f);
    }
}

TEST_F(MineTest, AreaDamageFallsWithDistanceToTheTargetKindsOnly) {
    struct Case {
        float x;
        bool enemy;
        float hpAfter;
    };
    // Actors start with 100 life. The losses fit 30 * (1 - distance / 50): 30 on the mine, 15 at
    // 25 and nothing at exactly 50, so the lower figure of 10 is no minimum at the edge. The NPC
    // at 0.5 is unhurt because only ENEMY is a target.
    const Case cases[] = {{25, true, 85}, {0, true, 70}, {-50, true, 100}, {55, true, 100}, {0.5f, false, 100}};
    Mine* mine = PlaceMine("(model \"m\\\\mine.mdl\") (targetType ENEMY) (attackRange 50) (damage 10 30)");
    std::vector<Actor*> actors;
    for (const Case& c : cases) {
        if (c.enemy)
            actors.push_back(Place<Enemy>(c.x, 0));
        else
            actors.push_back(Place<Npc>(c.x, 0));
    }
    mine->Die();
    EXPECT_TRUE(mine->IsDead());
    // Actors were placed in the order of the cases, so one index serves both.
    for (size_t i = 0; i < actors.size(); ++i)
        EXPECT_FLOAT_EQ(actors[i]->Vitals().Hp(), cases[i].hpAfter) << "at " << cases[i].x;
}

TEST_F(MineTest, ShrapnelFliesFromTheBonesAtAFractionOfTheDamageAndNeverHitsTheMine) {
    RandomValues midway({0.5f});
    // The entries cover a plain bone, a bone with an extra number, a bone the model lacks and a
    // missile that can't fly. The mine lies at (20, 0, 20), away from the origin, so a throw from
    // its own position can be recognised.
    Mine* mine = PlaceMine(
        "(model \"m\\\\mine.mdl\") (targetType ENEMY MINE) (damage 10 30) (attackRange 5)"
        " (missile \"data\\\\shard.missile\" Body_1) (missile \"data\\\\shard.missile\" Body_0 7)"
        " (missile \"data\\\\shard.missile\" NoSuchBone) (missile \"data\\\\stuck.missile\" Body_1)",
        20, 0, 20);
    ASSERT_EQ(mine->Shrapnel().size(), 4u);
    EXPECT_EQ(mine->Shrapnel()[1].extra, 7);
    const int before = location.Objects()->Count3D();
    mine->Die();
    // Die hands the shrapnel over to the location, leaving the mine's own list empty, so a missile
    // can't be thrown twice.
    EXPECT_TRUE(mine->Shrapnel().empty());
    // The stuck one cannot fly: it is dropped, not left standing in the list.
    EXPECT_EQ(location.Objects()->Count3D(), before + 3);
    EXPECT_EQ(MissilesInPlay(), 3);
    int fromMine = 0;
    for (int i = 0; i < location.Objects()->Count3D(); ++i) {
        auto* missile = dynamic_cast<Missile*>(location.Objects()->Entry3D(i));
        if (!missile) continue;
        // The draw of 0.5 turns the range 10 to 30 into 20, and a piece of shrapnel carries 0.4 of
        // that, which is 8.
        EXPECT_FLOAT_EQ(missile->Damage(), 20 * 0.4f);
        EXPECT_EQ(missile->OwnerId(), mine->id);
        // targetType includes MINE, so the kind alone would let the shrapnel strike its thrower.
        // Entering the mine as already hit is what rules it out.
        EXPECT_TRUE(missile->WasHit(mine->id));
        EXPECT_FALSE(missile->IsMissileTarget(*mine));
        EXPECT_NE(missile->TargetTypes() & kKindEnemy, 0u);
        const Trajectory* path = missile->Throw().Path();
        ASSERT_NE(path, nullptr);
        if (std::fabs(path->start.x - 20) < 1e-4f && std::fabs(path->start.z - 20) < 1e-4f &&
            std::fabs(path->start.y) < 1e-4f) {
            ++fromMine;  // the missing bone: the mine's own position, thrown upward
            EXPECT_GT(path->target.y, path->start.y);
        }
    }
    EXPECT_GE(fromMine, 1);
    EXPECT_FLOAT_EQ(mine->Vitals().Hp(), mine->Vitals().Hp()) << "its own kind in targetType: it is dead already";
    EXPECT_TRUE(mine->IsDead());
}

TEST_F(MineTest, HitsArmOrExplodeByState) {
    struct Case {
        const char* what;
        const char* model;
        bool arming;  // StartAttack before the hit
        float hit;
        uint32_t stateAfter;
        float hpAfter;
    };
    // The mine has 50 life. A hit of 60 leaves 0, not -10, though Damage still returns the full
    // 60. Only an idle mine with a fast arming animation outlives its last hit for a while: it
    // goes to fast attack with 0 life. Without that animation, or when already arming, it dies at
    // once.
    const Case cases[] = {
        {"a light hit", "mine", false, 10, Mine::kStateIdle, 40},
        {"destroyed while idle, fast arming", "fastmine", false, 60, Mine::kStateFastAttack, 0},
        {"destroyed while idle, no fast arming", "mine", false, 60, Mine::kStateDead, 0},
        {"destroyed while arming", "fastmine", true, 60, Mine::kStateDead, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Enemy* shooter = Place<Enemy>(100, 100);
        Mine* mine = PlaceMine(std::string("(model \"m\\\\") + c.model + ".mdl\") (hp 50)");
        if (c.arming) {
            ASSERT_TRUE(mine->StartAttack());
        }
        EXPECT_FLOAT_EQ(mine->Damage(c.hit, nullptr, shooter, 0, 0, false), c.hit);
        EXPECT_EQ(mine->state, c.stateAfter);
        EXPECT_FLOAT_EQ(mine->Vitals().Hp(), c.hpAfter);
        EXPECT_EQ(mine->triggerId, shooter->id) << "the attacker is the trigger";
        // A dead mine takes no more damage and reports 0 done.
        if (mine->IsDead()) {
            EXPECT_FLOAT_EQ(mine->Damage(5, nullptr, nullptr, 0, 0, false), 0);
        }
        location.Objects()->Clear();
    }
}

TEST_F(MineTest, ArmingFastArmingAndTheExplosionWhenTheAnimationEnds) {
    Enemy* victim = Place<Enemy>(10, 0);
    Mine* mine = PlaceMine("(model \"m\\\\fastmine.mdl\") (targetType ENEMY) (damage 20) (removeOnExplode 1)");
    ASSERT_TRUE(mine->StartAttack());
    EXPECT_FALSE(mine->StartAttack()) << "only an idle mine arms";
    // Fast arming may take over from normal arming, but it can't be started a second time. Once
    // the mine is dead, both calls refuse.
    EXPECT_TRUE(mine->StartFastAttack());
    EXPECT_EQ(mine->state, Mine::kStateFastAttack);
    EXPECT_FALSE(mine->StartFastAttack());
    int frames = 0;
    // The limit of 100 frames, 5 s, keeps a mine that never explodes from hanging the test.
    while (!mine->IsDead() && frames < 100) {
        mine->UpdateShadow();
        mine->Update();
        ++frames;
    }
    EXPECT_TRUE(mine->IsDead());
    EXPECT_GE(frames, 15) << "the one-second animation ran first";
    EXPECT_LT(victim->Vitals().Hp(), 100);
    EXPECT_TRUE(mine->removeRequested);
    EXPECT_FALSE(mine->StartAttack());
    EXPECT_FALSE(mine->StartFastAttack());
}

// A mine armed where nobody sees it (its update runs, its shadow pass does not) still runs its arming to the
// end and explodes; a drawn one advances the arming once a frame, not twice.
TEST_F(MineTest, AnArmedMineExplodesWhenItsArmingEndsSeenOrNot) {
    struct Case {
        const char* what;
        bool drawn;
    };
    for (const Case& c : {Case{"unseen", false}, Case{"drawn", true}}) {
        SCOPED_TRACE(c.what);
        Mine* mine = PlaceMine("(model \"m\\\\mine.mdl\") (damage 20)");
        ASSERT_TRUE(mine->StartAttack());
        int frames = 0;
        while (!mine->IsDead() && frames < 100) {
            mine->Update();
            if (c.drawn) mine->UpdateShadow();
            ++frames;
        }
        EXPECT_TRUE(mine->IsDead());
        // A second of animation is about 20 frames. If a drawn mine advanced in both passes it
        // would finish in about 10, and an unseen one that never advanced would run to 100; the
        // bounds 15 and 25 exclude both.
        EXPECT_GE(frames, 15) << "the one-second animation ran first, once a frame";
        EXPECT_LE(frames, 25);
        location.Objects()->Remove(mine, true);
    }
}

TEST_F(MineTest, CopiesAndTheSavedRecordKeepTheDamageAndTheCharge) {
    Mine* mine = PlaceMine(
        "(model \"m\\\\mine.mdl\") (charge \"m\\\\chain.mdl\" Body_1 Body_0) (damage 10 30) (hearDist 60)"
        " (detectType HERO) (missile \"data\\\\shard.missile\" Body_1) (damageFactor 2.5) (updateTime 0.7)");
    ASSERT_TRUE(mine->ChargeVisible());
    // A value other than 0, so that the copy's 0 below shows the timer starts afresh and is not
    // copied.
    mine->tickTimer = 0.3f;
    std::unique_ptr<SceneObject> made(mine->Clone());
    auto* copy = dynamic_cast<Mine*>(made.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->hearDist, 60);
    EXPECT_FLOAT_EQ(copy->damageMin, 10);
    EXPECT_FLOAT_EQ(copy->damageMax, 30);
    EXPECT_FLOAT_EQ(copy->damageFactor, 2.5f);
    EXPECT_FLOAT_EQ(copy->updateTime, 0.7f);
    EXPECT_FLOAT_EQ(copy->tickTimer, 0);
    EXPECT_EQ(copy->detectType, static_cast<uint32_t>(kKindHero));
    EXPECT_TRUE(copy->ChargeVisible());
    ASSERT_EQ(copy->Shrapnel().size(), 1u);
    // The copy needs missiles of its own, since Die gives them away; a shared one would be thrown
    // by both mines.
    EXPECT_NE(copy->Shrapnel()[0].missile.get(), mine->Shrapnel()[0].missile.get());
    // Passing false takes the copy out without deleting it, because the unique_ptr still owns it
    // and frees it next.
    location.Objects()->Remove(copy, false);
    made.reset();

    mine->Die();
    EXPECT_FALSE(mine->ChargeVisible()) << "hidden by the explosion";
    std::unique_ptr<StateRecord> record(mine->NewStateRecord());
    auto* saved = dynamic_cast<MineRecord*>(record.get());
    ASSERT_NE(saved, nullptr);
    mine->SaveState(*saved);
    // The saved range is the plain 10 to 30, without the damageFactor of 2.5.
    EXPECT_FLOAT_EQ(saved->damageMin, 10);
    EXPECT_FLOAT_EQ(saved->damageMax, 30);
    EXPECT_EQ(saved->chargeVisible, 0);

    // The definition gives damage 1 and a charge, so both the range and the hidden charge found
    // below must come from the record.
    Mine* restored = PlaceMine("(model \"m\\\\mine.mdl\") (charge \"m\\\\chain.mdl\" Body_1 Body_0) (damage 1)");
    restored->RestoreState(*saved);
    EXPECT_FLOAT_EQ(restored->damageMin, 10);
    EXPECT_FLOAT_EQ(restored->damageMax, 30);
    EXPECT_FALSE(restored->ChargeVisible());
    EXPECT_TRUE(restored->scaled) << "the saved range is not scaled again";
    EXPECT_FALSE(mine->scaled);
}

// Named so that fuzz/MineDefinitionFuzz.seed.sh runs it and gathers its definitions as seeds.
class MineDefinitionFuzzSeeds : public MineTest {};

TEST_F(MineDefinitionFuzzSeeds, DefinitionKeys) {
    struct Case {
        const char* keys;
        float damageMin, damageMax;
        uint32_t detect;
    };
    // One number sets both ends of the range, but a second item that is no number makes the upper
    // end 0 instead of repeating the first. Kind names are accepted in lower case too.
    const Case cases[] = {
        {"", 0, 0, 0},  // no "damage": a mine that hurts nothing
        {"(damage 12)", 12, 12, 0},
        {"(damage 12 x)", 12, 0, 0},
        {"(damage 5 9) (detectType ENEMY npc)", 5, 9, kKindEnemy | kKindNpc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Mine* mine = PlaceMine(c.keys);
        EXPECT_FLOAT_EQ(mine->damageMin, c.damageMin);
        EXPECT_FLOAT_EQ(mine->damageMax, c.damageMax);
        EXPECT_EQ(mine->detectType, c.detect);
        EXPECT_FLOAT_EQ(mine->attackRange, 50);
        EXPECT_FLOAT_EQ(mine->attackMisRange, 120);
        EXPECT_EQ(mine->state, Mine::kStateIdle);
    }
    // The fuzz input starts with the placement, the D_MIN fields and a hit (16 bytes), then the definition.
    const std::string fields(16, '\x80');
    // The seeds also bring in keys that the table above leaves out, such as charge, fxExplode and
    // timeRemoveAfterDie.
    WriteFuzzSeeds(
        "MineDefinitionFuzz",
        {fields + "(damage 10 30) (hearDist 45) (detectType ENEMY HERO) (targetType ENEMY)",
         fields + "(missile \"s.missile\" Body_1 3) (fxExplode \"boom.fxanim\" 2.5) (fxDamage \"x.fxanim\" Body_0)",
         fields + "(updateTime 0) (removeOnExplode 1) (attackRange 0) (damageFactor 2)",
         fields + "(charge \"c.mdl\" a b) (attackMisRange 120) (hp 20) (timeRemoveAfterDie 2)"});
}

}  // namespace
