// The actor's mind on a generated location: the think cadence, the hearing box and its choice of target,
// patrols, wander walks, breaks, stepping and walking away, the out-of-screen stop, possession, copies, the
// AI file and the walking path in the save text.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../models/ModelFixtures.h"
#include "actors/ActorState.h"
#include "actors/Actors.h"
#include "actors/Ai.h"
#include "actors/WalkingPath.h"
#include "foundation/AppState.h"
#include "foundation/FrameClock.h"
#include "foundation/Parcon.h"
#include "foundation/Random.h"
#include "location/Location.h"
#include "location/LocationHooks.h"
#include "location/LocationLook.h"
#include "location/LocationWalker.h"
#include "support/CapturedLog.h"
#include "support/FuzzSeeds.h"
#include "support/WalkGrid.h"

namespace {

// Records what Think is handed, and thinks on.
class RecordingAi : public Ai {
public:
    using Ai::Ai;
    void Think(float elapsed) override {
        thoughts.push_back(elapsed);
        Ai::Think(elapsed);
    }
    std::vector<float> thoughts;
};

// A weapon as the fight rules see it: enough for the AI's engagement to take on a target.
struct Knife : ItemView, WeaponView {
    bool Drop(const Vector3&, float, int, const Vector3*) override { return false; }
    WeaponView* AsWeapon() override { return this; }
    bool SetEnergyType(uint32_t tag) override {
        energyType = tag;
        return true;
    }
};

class AiTest : public modeltest::ModelTest {
protected:
    static constexpr int kSide = 64;  // 640 x 640 from (-320, -320)

    void SetUp() override {
        ModelTest::SetUp();
        modeltest::WriteChainModel("(animation move.raw.anm idle)\n(animation move.raw.anm walk)\n");
        Write("data/guard.mov", "(model \"m\\\\chain.mdl\") (rotateSpeed 180)");
        savedFrameTime = frameClock.actFrameTime;
        frameClock.actFrameTime = 0.05;
        SeedRand(49);
        walkgrid::Make(location, kSide, kSide);
        location.WalkArea().Build(true);
        ASSERT_TRUE(location.WalkArea().linked);
        actorAlertHooks.alert = AlertActor;
        locationEditorEnabled = 0;  // the game's minds think outside the location editor only
    }
    void TearDown() override {
        actorAlertHooks.alert = nullptr;
        aiWalkingEnabled = 1;
        cheatAiOff = 0;
        locationEditorEnabled = 1;
        location.Objects()->Clear();
        frameClock.actFrameTime = savedFrameTime;
        ModelTest::TearDown();
    }

    // An actor of the class standing at (x, z), alive, with a fresh AI.
    template <class T>
    T* Place(float x, float z) {
        T* actor = walkgrid::PlaceActor<T>(location, "data\\guard.mov", x, z);
        actor->SetAi(std::make_unique<RecordingAi>(*actor));
        // Nothing is drawn here, so nothing is ever on the screen.
        actor->GetAi()->SetUpdateOutOfScreen(true);
        return actor;
    }
    static RecordingAi& Mind(Actor* actor) { return *static_cast<RecordingAi*>(actor->GetAi()); }

    // A game object of the kind bits filed in the buckets at (x, z).
    Object3D* Thing(float x, float z, uint32_t kindBits) {
        Object3D* made = nullptr;
        walkgrid::ObjectWalkerAtPoint(location, {x, 0, z}, 2, &made);
        made->kind |= kindBits;
        made->Pose().SetPositionAlone({x, 0, z});
        return made;
    }

    // Frames of the actor's update until done() or the limit; answers the frames run.
    template <class Done>
    static int RunUntil(Actor* actor, int limit, Done done) {
        int frames = 0;
        while (!done() && frames < limit) {
            actor->Update();
            ++frames;
        }
        return frames;
    }

    static float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

    walkgrid::SharedBuffers buffers;
    Location location;
    double savedFrameTime = 0;
};

TEST_F(AiTest, ThinksInWholePeriodsAfterOneToFivePeriodsAndTwiceAsFastWhenAlerted) {
    Enemy* enemy = Place<Enemy>(0, 0);
    RecordingAi& ai = Mind(enemy);
    for (int i = 0; i < 400; ++i) ai.Tick(0.05f);
    ASSERT_GE(ai.thoughts.size(), 20u);
    for (float elapsed : ai.thoughts) {
        EXPECT_GE(elapsed, 0.2f - 1e-4f);
        EXPECT_LE(elapsed, 1.0f + 1e-4f);
        const float periods = elapsed / 0.2f;
        EXPECT_NEAR(periods, std::round(periods), 1e-3f) << elapsed;
    }
    // 20 s of frames: between 20 (every 1.0 s) and 100 (every 0.2 s) thoughts.
    const size_t calm = ai.thoughts.size();
    EXPECT_LE(calm, 100u);

    ai.thoughts.clear();
    ai.SetBreakAfterMiss(1000);  // the alert outlasts the run
    ai.Alert(enemy->id);
    for (int i = 0; i < 400; ++i) ai.Tick(0.05f);
    EXPECT_GT(ai.thoughts.size(), calm * 3 / 2) << "alerted, time gathers twice as fast";

    // The alert runs out in the timers, and time gathers at the calm pace again.
    ai.SetAlertTime(0.08f);
    ai.Advance(0.05f);
    EXPECT_FALSE(ai.IsCalm());
    ai.Advance(0.05f);
    EXPECT_TRUE(ai.IsCalm());
    EXPECT_EQ(ai.AlertTime(), 0);
    ai.SetThinkTime(0);
    ai.SetThinkDelay(1);
    ai.Tick(0.05f);
    EXPECT_FLOAT_EQ(ai.ThinkTime(), 0.05f);
}

TEST_F(AiTest, HearsTheNearestTargetInItsBoxAndPrefersHologramsUnlessHitOrResistant) {
    Enemy* enemy = Place<Enemy>(0, 0);
    RecordingAi& ai = Mind(enemy);
    ai.SetEnemyMask(kKindHero);
    ai.SetHearDist(200);

    Hero* hero = Place<Hero>(150, 0);
    EXPECT_EQ(ai.HearingScan(), hero);
    hero->PlaceOnArea({250, 0, 0}, false);
    static_cast<LocationWalker*>(hero->Footing().Walker())->Sync();
    walkgrid::File(location, hero);
    EXPECT_EQ(ai.HearingScan(), nullptr) << "250 units away along one axis is out of the box";
    hero->PlaceOnArea({150, 0, 150}, false);  // the box is a cube: its corner still hears
    static_cast<LocationWalker*>(hero->Footing().Walker())->Sync();
    walkgrid::File(location, hero);
    EXPECT_EQ(ai.HearingScan(), hero);

    hero->Alpha().Set(0.1f);
    EXPECT_EQ(ai.HearingScan(), nullptr) << "a faded-out hero is not heard";
    hero->Alpha().Set(1);

    ai.SetEnemyMask(kKindHero | kKindHologram);
    Object3D* decoy = Thing(-60, 0, kKindHologram);
    struct Case {
        const char* what;
        float ignoreHolograms;
        uint8_t resistHiTech;
        GameObject* expected;
    };
    const Case cases[] = {
        {"the nearer hologram wins", 0, 0, decoy},
        {"within 5 s of a hit holograms are ignored", 3, 0, hero},
        {"a resistant enemy sees through holograms", 0, 1, hero},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ai.SetIgnoreHologramsTime(c.ignoreHolograms);
        enemy->Stats().SetResistsHiTech(c.resistHiTech);
        EXPECT_EQ(ai.HearingScan(), c.expected);
    }

    // A direct hit sets the 5 s; the timers run it out.
    enemy->Stats().SetResistsHiTech(false);
    ai.SetTarget(hero);
    EXPECT_TRUE(ai.Provoked());
    EXPECT_FLOAT_EQ(ai.IgnoreHologramsTime(), 5);
    for (int i = 0; i < 99; ++i) ai.Advance(0.05f);
    EXPECT_EQ(ai.HearingScan(), hero);
    ai.Advance(0.06f);
    EXPECT_FLOAT_EQ(ai.IgnoreHologramsTime(), 0);
    EXPECT_EQ(ai.HearingScan(), decoy);

    // Nothing is heard without an enemy mask.
    ai.SetEnemyMask(0);
    EXPECT_EQ(ai.HearingScan(), nullptr);
}

TEST_F(AiTest, PatrolsAOnePointPathWaitingThereAndCountsAPointReachedFourShortAsLeft) {
    Enemy* enemy = Place<Enemy>(0, 0);
    RecordingAi& ai = Mind(enemy);
    WalkingPath* path = ai.EditWalkingPath();
    path->AddPoint({60, 0, 0}, {0, 0, 1}, -1);
    path->points[0]->waitMin = 1.0f;
    path->points[0]->waitMax = 1.5f;
    ai.SetBreakTime(0);

    int frames = RunUntil(enemy, 400, [&] { return Flat(enemy->GetPosition(), {60, 0, 0}) < 3; });
    EXPECT_LT(frames, 400) << "walked to the point";
    RunUntil(enemy, 40, [&] { return enemy->CurrentMoveState() == MovingObject::kIdle; });
    EXPECT_EQ(enemy->CurrentMoveState(), MovingObject::kIdle);
    EXPECT_GE(ai.PauseTime(), 0.5f) << "a wait was drawn at the point";
    EXPECT_EQ(path->previous, 0);
    EXPECT_EQ(ai.GetState(), Ai::kIdle);

    // It stands there, thinks, and walks to the same point again without moving.
    const Vector3 standing = enemy->GetPosition();
    for (int i = 0; i < 200; ++i) enemy->Update();
    EXPECT_LT(Flat(enemy->GetPosition(), standing), 1.0f);

    // Arriving 4 units short: the point is left, with no wait.
    path->points[0]->pos = {standing.x + 4, 0, standing.z};
    path->current = 0;
    ai.SetState(Ai::kIdle | Ai::kWalking);
    ai.SetPauseTime(0);
    enemy->GoIdle(0.2f, true, false, false);
    EXPECT_FLOAT_EQ(ai.PauseTime(), 0);
    EXPECT_EQ(path->current, -1);
    EXPECT_EQ(path->previous, 0);
}

TEST_F(AiTest, WandersWithinItsAreaOnlyWhileWalkingIsEnabledAndPausesAfterAWalk) {
    Enemy* enemy = Place<Enemy>(0, 0);
    RecordingAi& ai = Mind(enemy);
    AiWander wander;
    wander.areaRadius = 80;
    wander.walkDistMax = 60;
    wander.breakTime = 2;
    ai.SetWander(wander);
    ai.SetBreakTime(0);

    aiWalkingEnabled = 0;
    for (int i = 0; i < 100; ++i) enemy->Update();
    EXPECT_EQ(enemy->CurrentMoveState(), MovingObject::kIdle) << "AiWalking off: no wander";
    EXPECT_EQ(Flat(enemy->GetPosition(), {0, 0, 0}), 0);

    aiWalkingEnabled = 1;
    RunUntil(enemy, 100, [&] { return enemy->CurrentMoveState() != MovingObject::kIdle; });
    ASSERT_NE(enemy->CurrentMoveState(), MovingObject::kIdle);
    EXPECT_EQ(ai.GetState(), Ai::kIdle | Ai::kWalking);
    EXPECT_LE(Flat(enemy->MoveTarget(), {0, 0, 0}), 80 + 10) << "within the area (and its square)";
    RunUntil(enemy, 600, [&] { return enemy->CurrentMoveState() == MovingObject::kIdle; });
    EXPECT_EQ(ai.GetState(), Ai::kIdle);
    EXPECT_GE(ai.PauseTime(), 0.5f * 2 - 1e-4f);
    EXPECT_LE(ai.PauseTime(), 1.5f * 2 + 1e-4f);
}

// A mind that leaves every decision to the test.
class QuietAi : public Ai {
public:
    using Ai::Ai;
    void Think(float) override {}
};

// An actor arriving within reach of its target starts its aim in the same frame, and the aim's first frame
// counts: a delay of 0.73 s takes 15 frames of 0.05 s from the arrival, the arrival's own included.
TEST_F(AiTest, AnAimBegunOnArrivalCountsThatFrame) {
    Actor* attacker = walkgrid::PlaceActor<Actor>(location, "data\\guard.mov", 0, 0);
    attacker->SetAi(std::make_unique<QuietAi>(*attacker));
    attacker->GetAi()->SetUpdateOutOfScreen(true);
    attacker->GetAi()->SetBreakAfterAttackTime(5);  // the delay: 0.4 .. 1 s
    attacker->Motion().SetWalkSpeed(100);
    Actor* target = walkgrid::PlaceActor<Actor>(location, "data\\guard.mov", 100, 0);
    Knife knife;
    knife.attackRange = knife.attackRangeMax = knife.bestAttackDist = 30;
    attacker->Equipment().HoldWeaponAsIs(&knife);
    randomTable.SetValues({0.55f});  // every draw: the delay 0.4 + 0.55 x 0.6 = 0.73 s
    attacker->AttackTarget(target, false);
    ASSERT_NE(attacker->state & Actor::kStateGoing, 0u);
    const int walked = RunUntil(attacker, 200, [&] { return (attacker->state & Actor::kStateAiming) != 0; });
    ASSERT_LT(walked, 200) << "never arrived";
    const int aimed = RunUntil(attacker, 100, [&] { return (attacker->state & Actor::kStateAiming) == 0; });
    EXPECT_EQ(aimed, 14) << "frames after the arrival's";
    attacker->Equipment().HoldWeaponAsIs(nullptr);
    randomTable.Free();
}

TEST_F(AiTest, BreaksHoldItBackAndTheAiOffCheatOrDeathStopThinking) {
    Enemy* enemy = Place<Enemy>(0, 0);
    Hero* hero = Place<Hero>(50, 0);
    RecordingAi& ai = Mind(enemy);
    ai.SetEnemyMask(kKindHero);
    ai.SetBreakAfterAttackTime(2);
    Knife knife;
    enemy->Equipment().HoldWeaponAsIs(&knife);  // the fight rules take on a target only with a weapon
    const auto engaged = [&] {
        return enemy->Errand().Target().type == GoTarget::kAttack && enemy->Errand().Target().objId == hero->id;
    };

    ai.BreakAfterAttack();
    EXPECT_EQ(ai.GetState(), Ai::kBreak);
    EXPECT_GE(ai.BreakTime(), 1.0f);
    EXPECT_LE(ai.BreakTime(), 1.8f);
    ai.Think(0.2f);
    EXPECT_FLOAT_EQ(ai.TimeSinceAction(), 0) << "the break's clock stands in state 4";
    EXPECT_FALSE(ai.OnAttackNotified());
    ai.OnReset();
    enemy->Errand().Clear();
    // Thoughts within 0.7 of the break do nothing; past it the hero is engaged.
    const float quiet = 0.7f * ai.BreakTime();
    ai.Think(quiet - 0.05f);
    EXPECT_FALSE(engaged());
    ai.Think(0.1f);
    EXPECT_TRUE(engaged());
    EXPECT_FALSE(ai.Provoked());

    const float delay = ai.AttackDelay();
    EXPECT_GE(delay, 0.16f - 1e-4f);
    EXPECT_LE(delay, 0.4f + 1e-4f);
    EXPECT_FLOAT_EQ(ai.BreakTime(), 0);

    enemy->Errand().Clear();
    ai.SetState(Ai::kIdle);
    ai.SetTimeSinceAction(100);
    cheatAiOff = 1;
    ai.Think(1);
    EXPECT_FALSE(engaged()) << "ai off";
    EXPECT_FLOAT_EQ(ai.TimeSinceAction(), 100);
    cheatAiOff = 0;
    enemy->Vitals().SetHp(0);
    ai.Think(1);
    EXPECT_FALSE(engaged()) << "the dead do not think";
    enemy->Equipment().HoldWeaponAsIs(nullptr);  // the test's, not the enemy's
}

TEST_F(AiTest, StepsAwayOnlyWhenProvokedAndFleesFromAPushAfterItsDelay) {
    Enemy* enemy = Place<Enemy>(0, 0);
    Hero* hero = Place<Hero>(20, 0);
    RecordingAi& ai = Mind(enemy);

    ai.StepAwayFrom(hero);
    EXPECT_EQ(enemy->CurrentMoveState(), MovingObject::kIdle) << "not provoked: stays";
    ai.SetProvoked(true);
    ai.StepAwayFrom(hero);
    EXPECT_EQ(ai.GetState(), Ai::kWalkingAway);
    EXPECT_NE(enemy->CurrentMoveState(), MovingObject::kIdle);
    EXPECT_LT(enemy->MoveTarget().x, 0) << "to the far side from the hero";
    EXPECT_GE(ai.PauseTime(), 1.5f);
    EXPECT_LE(ai.PauseTime(), 2.5f);
    EXPECT_FLOAT_EQ(ai.BreakTime(), ai.PauseTime());

    // A push round a point: the actor stops, and walks away from the point once the delay is over.
    Enemy* pushed = Place<Enemy>(-100, 100);
    RecordingAi& other = Mind(pushed);
    AiWander wander;
    wander.areaRadius = 120;
    wander.walkDistMax = 60;
    other.SetWander(wander);
    const Vector3 blast{-90, 0, 100};
    location.Queries().AlertActorsAround(blast, 30, kKindEnemy, 2.0f, 0);
    ASSERT_NE(other.GetFleePoint(), nullptr);
    EXPECT_GE(other.GetFleePoint()->delay, 0.4f - 1e-4f);
    EXPECT_LE(other.GetFleePoint()->delay, 2.0f + 1e-4f);
    EXPECT_GE(other.BreakTime(), other.GetFleePoint()->delay + 0.5f - 1e-4f);
    const int frames = RunUntil(pushed, 100, [&] { return other.GetFleePoint() == nullptr; });
    EXPECT_GE(frames, 7);
    EXPECT_EQ(other.GetState(), Ai::kWalkingAway);
    EXPECT_GT(Flat(pushed->MoveTarget(), blast), Flat(pushed->GetPosition(), blast)) << "walks away from the blast";
    EXPECT_GE(other.BreakTime(), 0.7f);
    EXPECT_LE(other.BreakTime(), 2.0f);
}

TEST_F(AiTest, OutOfTheScreenTooLongItStopsAndResetsUnlessToldToGoOn) {
    Enemy* enemy = Place<Enemy>(0, 0);
    RecordingAi& ai = Mind(enemy);
    ai.SetTimeStopOutOfScreen(3);
    for (bool goOn : {false, true}) {
        SCOPED_TRACE(goOn ? "updateOutOfScreen" : "stops");
        ai.SetUpdateOutOfScreen(goOn);
        ai.SetState(Ai::kIdle | Ai::kWalking);
        ai.SetThinkTime(0.1f);
        ai.SetBreakTime(0);
        enemy->Motion().WalkTo({80, 0, 0});
        ASSERT_NE(enemy->CurrentMoveState(), MovingObject::kIdle);
        enemy->OnScreen().SetTimeOff(3.5f);
        ai.Think(0.2f);
        EXPECT_EQ(enemy->CurrentMoveState() == MovingObject::kIdle, !goOn);
        EXPECT_EQ(ai.GetState() == Ai::kIdle, !goOn);
        enemy->GoIdle(0, true, false, false);
    }
}

TEST_F(AiTest, PossessionWithMaskZeroTurnsItOnItsOwnKindUntilTheTimeRunsOut) {
    Enemy* possessed = Place<Enemy>(0, 0);
    Enemy* fellow = Place<Enemy>(40, 0);
    Place<Hero>(30, 0);
    RecordingAi& ai = Mind(possessed);
    ai.SetEnemyMask(kKindHero);

    ai.StartPossession(1.0f, 0);
    EXPECT_EQ(ai.EnemyMask(), static_cast<uint32_t>(kKindEnemy));
    EXPECT_EQ(ai.HearingScan(), fellow) << "never itself";
    for (int i = 0; i < 19; ++i) ai.Advance(0.05f);
    ASSERT_NE(ai.GetPossession(), nullptr);
    ai.Advance(0.05f);
    ai.Advance(0.05f);
    EXPECT_EQ(ai.GetPossession(), nullptr);
    EXPECT_EQ(ai.EnemyMask(), static_cast<uint32_t>(kKindHero));
    EXPECT_NE(ai.HearingScan(), fellow);

    // A reset ends a possession too.
    ai.StartPossession(5.0f, kKindNpc);
    EXPECT_EQ(ai.EnemyMask(), static_cast<uint32_t>(kKindNpc));
    ai.Reset();
    EXPECT_EQ(ai.EnemyMask(), static_cast<uint32_t>(kKindHero));
}

TEST_F(AiTest, TheAiFileSetsItsKeysAndACopyKeepsTheSettingsButNotTheState) {
    const std::string file =
        "(updateTime 0.4) (timeStopOutOfScreen 5) (updateOutOfScreen 1) (timeLeaveTarget 9)\n"
        "(breakAfterAttack 1.5) (breakAfterMiss 3) (hearDist 250) (enemy hero npc) (unknownKey 1)\n"
        "(walkWherever (areaRadius 120) (walkDistMax 70) (breakTime 2.5) (probability 0.25))\n";
    Write("data/guard.ai", file);
    Write("data/guard.enemy", "(model \"m\\\\chain.mdl\") (ai \"data\\\\guard.ai\")");
    Enemy enemy;
    ASSERT_TRUE(enemy.Load("data\\guard.enemy", false));
    Ai* ai = enemy.GetAi();
    ASSERT_NE(ai, nullptr);
    EXPECT_FLOAT_EQ(ai->UpdateTime(), 0.4f);
    EXPECT_FLOAT_EQ(ai->TimeStopOutOfScreen(), 5);
    EXPECT_TRUE(ai->UpdateOutOfScreen());
    EXPECT_FLOAT_EQ(ai->TimeLeaveTarget(), 9);
    EXPECT_FLOAT_EQ(ai->BreakAfterAttackTime(), 1.5f);
    EXPECT_FLOAT_EQ(ai->BreakTime(), 1.5f);
    EXPECT_FLOAT_EQ(ai->BreakAfterMiss(), 3);
    EXPECT_FLOAT_EQ(ai->HearDist(), 250);
    EXPECT_EQ(ai->EnemyMask(), static_cast<uint32_t>(kKindHero | kKindNpc));
    ASSERT_NE(ai->Wander(), nullptr);
    EXPECT_EQ(ai->GetState(), Ai::kIdle);

    ai->SetState(Ai::kBreak);
    ai->SetBreakTime(7);
    ai->EditWalkingPath()->AddPoint({1, 0, 2}, {0, 0, 1}, -1);
    std::unique_ptr<SceneObject> copy(enemy.Clone());
    Ai* copied = static_cast<Enemy*>(copy.get())->GetAi();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, ai);
    EXPECT_EQ(&copied->Owner(), copy.get());
    EXPECT_FLOAT_EQ(copied->UpdateTime(), 0.4f);
    EXPECT_GE(copied->ThinkDelay(), 0.4f - 1e-4f);
    EXPECT_LE(copied->ThinkDelay(), 2.0f + 1e-4f);
    EXPECT_EQ(copied->EnemyMask(), ai->EnemyMask());
    EXPECT_FLOAT_EQ(copied->HearDist(), 250);
    ASSERT_NE(copied->Wander(), nullptr);
    EXPECT_NE(copied->Wander(), ai->Wander());
    for (auto field : {&AiWander::areaRadius, &AiWander::walkDistMax, &AiWander::breakTime, &AiWander::probability})
        EXPECT_FLOAT_EQ((*copied->Wander()).*field, (*ai->Wander()).*field);
    EXPECT_FLOAT_EQ(copied->BreakTime(), 0);
    EXPECT_EQ(copied->GetState(), Ai::kIdle);
    EXPECT_EQ(copied->GetWalkingPath(), nullptr) << "the path stays with the source";
}

// An enemy whose AI file is missing keeps the AI's defaults, and the log names the file.
TEST_F(AiTest, AMissingAiFileIsLoggedNamingIt) {
    Write("data/lost.enemy", "(model \"m\\\\chain.mdl\") (ai \"data\\\\gone.ai\")");
    CapturedLog log;
    Enemy enemy;
    ASSERT_TRUE(enemy.Load("data\\lost.enemy", false));
    ASSERT_NE(enemy.GetAi(), nullptr);
    EXPECT_NE(log.written.find("gone.ai\" not found: the actor keeps the AI's defaults"), std::string::npos)
        << log.written;
}

// Named so that fuzz/AiBlockFuzz.seed.sh runs it and gathers the saved blocks as seeds.
class AiBlockFuzzSeeds : public AiTest {};

TEST_F(AiBlockFuzzSeeds, TheWalkingPathGoesIntoTheSaveTextAndTheSavedStateAndBack) {
    Enemy* enemy = Place<Enemy>(0, 0);
    Ai& ai = *enemy->GetAi();
    std::string none;
    ai.Save(none);
    EXPECT_TRUE(none.empty()) << "no path, no ai block";

    WalkingPath* path = ai.EditWalkingPath();
    path->AddPoint({10, 0, 20}, {0, 0, 1}, -1);
    path->AddPoint({-30, 0, 5}, {1, 0, 0}, -1);
    path->points[1]->SetAnim("look");
    std::string text;
    ai.Save(text);
    ASSERT_EQ(text.rfind(" (ai\n  (walkingPath\n", 0), 0u) << text;
    WriteFuzzSeeds("AiBlockFuzz", {text, "(ai (walkingPath) (walkingPath (actPoint 7)))"});
    EXPECT_EQ(text.substr(text.size() - 7), "  )\n )\n");

    Enemy* other = Place<Enemy>(50, 50);
    const std::map<std::string, std::string> files{{"saved", text}};
    Parcon parcon(MemoryFileOpener(&files));
    ASSERT_TRUE(parcon.Parse("saved", false));
    ParconCursor items(parcon.root);
    ASSERT_TRUE(items.Next());
    ParconCursor block(items.GetList());
    ASSERT_STREQ(block.ListName(), "ai");
    other->GetAi()->LoadSaved(block);
    WalkingPath* read = other->GetAi()->GetWalkingPath();
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->Count(), 2);
    EXPECT_FLOAT_EQ(read->points[0]->pos.z, 20);
    EXPECT_EQ(read->points[1]->anim, "look");
    EXPECT_EQ(read->owner, other->GetAi());

    // The saved game's record: the path, the possession with its mask and the clocks.
    ai.SetEnemyMask(kKindHero);
    ai.StartPossession(4, 0);
    ai.SetPauseTime(1.25f);
    ai.SetChaseTime(0.5f);
    AiState state;
    ai.SaveState(state);
    Enemy* restored = Place<Enemy>(-50, 50);
    restored->GetAi()->RestoreState(state);
    Ai& back = *restored->GetAi();
    ASSERT_NE(back.GetWalkingPath(), nullptr);
    EXPECT_EQ(back.GetWalkingPath()->Count(), 2);
    EXPECT_EQ(back.GetWalkingPath()->owner, &back);
    ASSERT_NE(back.GetPossession(), nullptr);
    EXPECT_EQ(back.EnemyMask(), static_cast<uint32_t>(kKindEnemy));
    EXPECT_FLOAT_EQ(back.PauseTime(), 1.25f);
    EXPECT_FLOAT_EQ(back.ChaseTime(), 0.5f);
    back.EndPossession();
    EXPECT_EQ(back.EnemyMask(), static_cast<uint32_t>(kKindHero));
}

// A saved AI as a saved game's file gives it back: its text read into a fresh state and restored into an actor
// whose AI file made it hate the hero. Without a possession the text carries no mask: the one the file gave
// stays (a loaded hound still attacks); a possession brings its own. The alert comes back as the value stored.
TEST_F(AiTest, AStateReadBackFromItsTextKeepsTheMaskTheAiFileGaveUnlessAPossessionCarriesOne) {
    struct Case {
        const char* name;
        bool possessed;
        uint32_t maskAfter;
    };
    const Case cases[] = {
        {"calm", false, static_cast<uint32_t>(kKindHero)},
        {"possessed", true, static_cast<uint32_t>(kKindEnemy)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Enemy* saved = Place<Enemy>(0, 0);
        Ai& ai = *saved->GetAi();
        ai.SetEnemyMask(kKindHero);
        if (c.possessed) ai.StartPossession(4, 0);
        ai.Alert(GameObjectId(0x1f));
        AiState captured;
        ai.SaveState(captured);
        std::string text;
        WriteAiState(text, 0, captured);

        const std::map<std::string, std::string> files{{"saved", text}};
        Parcon parcon(MemoryFileOpener(&files));
        ASSERT_TRUE(parcon.Parse("saved", false)) << text;
        ParconCursor items(parcon.root);
        ASSERT_TRUE(items.Next());
        ParconCursor block(items.GetList());
        AiState read;
        while (block.Next())
            if (block.IsList()) {
                ParconCursor item(block.GetList());
                ReadAiStateItem(item, read);
            }

        Enemy* loaded = Place<Enemy>(50, 50);
        Ai& back = *loaded->GetAi();
        back.SetEnemyMask(kKindHero);  // as its AI file gave it
        back.RestoreState(read);
        EXPECT_EQ(back.EnemyMask(), c.maskAfter) << text;
        EXPECT_EQ(back.GetPossession() != nullptr, c.possessed);
        EXPECT_EQ(back.MissT(), 0x1fu) << text;
        EXPECT_FALSE(back.IsCalm());
        if (c.possessed) back.EndPossession();
        EXPECT_EQ(back.EnemyMask(), static_cast<uint32_t>(kKindHero));
    }
}

// Named so that fuzz/AiFileFuzz.seed.sh runs it: the whole seeds, the game's hound among them, read as AI files;
// the wander list without its value is written as it is.
class AiFileFuzzSeeds : public AiTest {};

TEST_F(AiFileFuzzSeeds, TheWholeOnesRead) {
    const std::vector<std::string> seeds = {
        "(updateTime 0.4) (timeStopOutOfScreen 5) (updateOutOfScreen 1) (timeLeaveTarget 9)\n"
        "(breakAfterAttack 1.5) (breakAfterMiss 3) (hearDist 250) (enemy hero npc) (unknownKey 1)\n"
        "(walkWherever (areaRadius 120) (walkDistMax 70) (breakTime 2.5) (probability 0.25))\n",
        "(enemy enemy) (hearDist 1e30) (updateTime 0)", GameFileSeed("ai/hound.ai"), "(walkWherever (areaRadius))"};
    Actor owner;
    for (size_t i = 0; i < 3; ++i) {
        const std::string& seed = seeds[i];
        Write("data/seed.ai", seed);
        Ai ai(owner);
        EXPECT_TRUE(ai.Load("data\\seed.ai")) << seed;
    }
    Ai hound(owner);
    ASSERT_TRUE(hound.Load("data\\seed.ai"));
    EXPECT_EQ(hound.EnemyMask(), static_cast<uint32_t>(kKindHero));
    WriteFuzzSeeds("AiFileFuzz", seeds);
}

}  // namespace
