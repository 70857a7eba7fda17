// Actors read from definition files and run on a location built in code: the definition keys, copies,
// the "goTarget" block, walking and running, going idle after an animation, boredom, the queue run by the
// update, what a dead actor still does and the attack pace in slow motion.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../models/ModelFixtures.h"
#include "actors/ActorTalk.h"
#include "actors/Actors.h"
#include "actors/GameSettings.h"
#include "effects/EffectEntries.h"
#include "effects/FxList.h"
#include "effects/PointTrail.h"
#include "foundation/FrameClock.h"
#include "foundation/Parcon.h"
#include "item_types/ItemTypes.h"
#include "location/Location.h"
#include "models/AnimEvent.h"
#include "objects/ObjectsHooks.h"
#include "support/WalkGrid.h"

namespace {

class ActorTest : public modeltest::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        savedFrameTime = frameClock.actFrameTime;
        savedTimeScale = frameClock.timeScale;
        frameClock.actFrameTime = 0.05;
        walkgrid::Make(location, 12, 12);  // flat, 120 x 120 from (-60, -60)
        location.WalkArea().Build(true);
        ASSERT_TRUE(location.WalkArea().linked);
    }
    void TearDown() override {
        location.Objects()->Clear();
        frameClock.actFrameTime = savedFrameTime;
        frameClock.timeScale = savedTimeScale;
        ModelTest::TearDown();
    }

    // The chain figure with the named animations (each the one-second "move").
    void WriteFigure(std::initializer_list<const char*> anims) {
        std::string description;
        for (const char* name : anims) description += std::string("(animation move.raw.anm ") + name + ")\n";
        WriteChainModel(description);
    }

    // An actor of the definition standing at (x, z) on the location.
    Actor* Place(const std::string& keys, float x = 0, float z = 0, bool withFigure = true) {
        Write("data/a.actor", (withFigure ? "(model \"m\\\\chain.mdl\")\n" : "") + keys);
        auto* actor = new Actor();
        actor->location = &location;
        EXPECT_TRUE(actor->Load("data\\a.actor", false));
        actor->Footing().SetWalkerRadius(2);
        location.Objects()->Add(actor, -1);
        actor->PlaceOnArea({x, 0, z}, false);
        walkgrid::File(location, actor);
        return actor;
    }

    // Frames as the game runs them: the update, then the animation step the drawing makes.
    void Frames(Actor* actor, int n) {
        for (int i = 0; i < n; ++i) {
            actor->Update();
            actor->AdvanceAnimation();
        }
    }

    walkgrid::SharedBuffers buffers;
    Location location;
    double savedFrameTime = 0, savedTimeScale = 1;
};

TEST_F(ActorTest, DefinitionKeysTakeTheirValuesRangesAndLimits) {
    WriteFigure({"idle"});
    Actor* ranged = Place("(attackSpeed 0.9 1.1) (energy 40) (damage 3) (resist EN2 30) (resist en7 50)");
    EXPECT_GE(ranged->Stats().AttackSpeed(), 0.9f);
    EXPECT_LE(ranged->Stats().AttackSpeed(), 1.1f);
    const float thousandths = ranged->Stats().AttackSpeed() * 1000.0f;
    EXPECT_NEAR(thousandths, std::round(thousandths), 1e-3f);
    EXPECT_FLOAT_EQ(ranged->Stats().Energy(), 40);
    EXPECT_FLOAT_EQ(ranged->Stats().EnergyBase(), 40);
    EXPECT_FLOAT_EQ(ranged->Stats().DamageMin(), 3);
    EXPECT_FLOAT_EQ(ranged->Stats().DamageMax(), 3);
    EXPECT_FLOAT_EQ(ranged->Stats().Resist(1), 30);
    EXPECT_FLOAT_EQ(ranged->Stats().Resist(0) + ranged->Stats().Resist(2), 0);

    Actor* fixed = Place(
        "(attackSpeed 1) (points STRENGTH 10) (points ENDURANCE 30) (points LUCK 99) (points)\n"
        "(hitProbability 150) (boss 2) (noGetHit 300)\n"
        "(itemChuck WEAPON_HIT_SWORD1 (mainModel first)) (itemChuck WEAPON_HIT_SWORD1 (mainModel second)\n"
        " (subModel Scabbard hip) (subModel scabbard back) (other 1))");
    EXPECT_EQ(fixed->Stats().AttackSpeed(), 1.0f);
    EXPECT_EQ(fixed->Stats().Points(kCharStrength), 15);  // the configured value is a minimum
    EXPECT_EQ(fixed->Stats().Points(kCharEndurance), 30);
    EXPECT_EQ(fixed->Stats().CurPoints(kCharEndurance), 30);
    EXPECT_EQ(fixed->Stats().Points(kCharDexterity), gameSettings.pointsOnLevel1[kCharDexterity]);
    EXPECT_EQ(fixed->Stats().HitProbability(), 100);
    EXPECT_EQ(fixed->Stats().IsBoss(), 1);
    EXPECT_EQ(fixed->Combat().HitsIgnored(), 300 & 0xff);
    ASSERT_EQ(fixed->Equipment().Grips().size(), 1u);  // the second grip of the type replaced the first
    const ItemGrip* grip = fixed->Equipment().FindGrip(ItemTypeFromName("WEAPON_HIT_SWORD1", false));
    ASSERT_NE(grip, nullptr);
    EXPECT_EQ(grip->mainBoneName, "second");
    ASSERT_EQ(grip->subModels.size(), 1u);  // names compared without regard to case: the later one stays
    EXPECT_EQ(grip->FindSubModel("SCABBARD")->boneName, "back");

    Actor* low = Place("(hitProbability -5) (armour 4E8 5E8) (fightSkill -9e12 3)");
    EXPECT_EQ(low->Stats().HitProbability(), 0);
    // Ranges beyond what thousandths can count are held at its ends, not wrapped.
    EXPECT_GE(low->Stats().Armour(), 2147483.0f);
    EXPECT_LE(low->Stats().Armour(), 2147484.0f);
    EXPECT_GE(low->Stats().FightSkill(), -2147484.0f);
    EXPECT_LE(low->Stats().FightSkill(), 3.0f);
}

TEST_F(ActorTest, ACopyOwnsItsOwnAiAndAnEmptyQueueButNotTheEnergy) {
    WriteFigure({"idle"});
    Actor* prototype = Place("(walkSpeed 70) (runSpeed 140) (energy 40) (ai \"ai\\\\guard.ai\") (boreFreq 2)");
    ASSERT_NE(prototype->GetAi(), nullptr);
    ASSERT_TRUE(prototype->Commands().QueueScript("x = 1"));
    Actor copy;
    copy.CopyFrom(*prototype);
    EXPECT_NE(copy.GetAi(), nullptr);
    EXPECT_NE(copy.GetAi(), prototype->GetAi());
    EXPECT_TRUE(copy.Commands().IsEmpty());
    EXPECT_EQ(copy.Commands().HeldTexts(), 0u);
    EXPECT_FLOAT_EQ(copy.Motion().WalkSpeed(), 70);
    EXPECT_FLOAT_EQ(copy.Motion().RunSpeed(), 140);
    EXPECT_FLOAT_EQ(copy.Motion().BoreFreq(), 2);
    EXPECT_FLOAT_EQ(copy.Stats().Energy(), Actor().Stats().Energy());
    EXPECT_TRUE(copy.RecomputePending());
}

TEST_F(ActorTest, GoTargetBlockWritesWhatIsSetAndReadsBack) {
    GoTarget empty;
    std::string text;
    empty.Write(text, 2, "goTarget");
    EXPECT_EQ(text, "  (goTarget\n   (type 0)\n   (pos 0.000 0.000 0.000)\n  )\n");

    GoTarget target;
    target.type = GoTarget::kCallScript;
    target.objId = GameObjectId(71);  // "1z" in base 36
    target.pos = {1.5f, -2, 3.25f};
    target.str = "Say(\"hi there\")";
    text.clear();
    target.Write(text, 0, "goTarget");
    EXPECT_NE(text.find("(objId 1z)"), std::string::npos);
    std::map<std::string, std::string> files{{"t.txt", text}};
    Parcon parser(MemoryFileOpener(&files));
    ASSERT_TRUE(parser.Parse("t.txt", false));
    ParconCursor root(parser.root);
    ASSERT_TRUE(root.Next());
    GoTarget back;
    back.Read(root.GetList());
    EXPECT_EQ(back.type, GoTarget::kCallScript);
    EXPECT_EQ(back.objId, GameObjectId(71));
    EXPECT_EQ(back.stId.Value(), -1);
    EXPECT_FLOAT_EQ(back.pos.z, 3.25f);
    EXPECT_EQ(back.str, target.str);
}

TEST_F(ActorTest, WalkingAndRunningFollowSpeedsRunModeAndTheRunKey) {
    WriteFigure({"idle", "walk", "run"});
    struct Case {
        const char* keys;
        uint8_t runMode, runKey;
        bool walks, runs;
    } cases[] = {
        {"(walkSpeed 40) (runSpeed 90)", 0, 0, true, false}, {"(walkSpeed 40) (runSpeed 90)", 1, 0, true, true},
        {"(walkSpeed 40) (runSpeed 90)", 1, 1, true, false},  // holding the key inverts run mode
        {"(walkSpeed 40) (runSpeed 90)", 0, 1, true, true},  {"(walkSpeed 40) (runSpeed 0)", 1, 0, true, false},
        {"(walkSpeed 0) (runSpeed 0)", 0, 0, false, false},
    };
    for (const Case& c : cases) {
        Actor* actor = Place(c.keys, -30, 0);
        actor->Motion().SetRunMode(c.runMode);
        actor->Motion().SetRunKey(c.runKey);
        EXPECT_EQ(actor->Motion().WalkTo({30, 0, 0}), c.walks) << c.keys << " " << int(c.runMode) << int(c.runKey);
        if (!c.walks) continue;
        EXPECT_EQ((actor->state & Actor::kStateRunning) != 0, c.runs) << c.keys;
        EXPECT_STREQ(actor->LastActAnim(), c.runs ? "run" : "walk");
        Frames(actor, 1);  // under way
        const float before = actor->GetPosition().x;
        Frames(actor, 4);
        // The walker's path steps lose a little at the triangle edges.
        const float expected = (c.runs ? 90.0f : 40.0f) * 0.2f;
        EXPECT_NEAR(actor->GetPosition().x - before, expected, 0.2f * expected) << c.keys;
        // Switching while walking: the run key flips the gait unless the actor cannot run.
        actor->Motion().SetRunKey(!actor->Motion().RunKey());
        actor->Motion().UpdateMoveAnimation();
        const bool canRun = actor->Motion().RunSpeed() > 0;
        EXPECT_EQ((actor->state & Actor::kStateRunning) != 0, canRun && !c.runs) << c.keys;
        EXPECT_FLOAT_EQ(actor->MovingSpeed(), canRun && !c.runs ? 90.0f : 40.0f);
    }
}

TEST_F(ActorTest, GoesIdleAfterAnAnimationAndGetsBoredOnlyWithABoreAnimation) {
    WriteFigure({"idle", "wave", "bore"});
    Write(
        "m/nobore.mdl",
        "(skeleton chain.raw.skl)\n(mesh quad.raw.msh)\n(animation move.raw.anm idle)\n(animation move.raw.anm wave)\n");
    for (bool withBore : {true, false}) {
        Actor* actor = Place(std::string(withBore ? "" : "(model \"m\\\\nobore.mdl\")\n") + "(boreFreq 0.4)");
        ASSERT_TRUE(actor->PlayActorAnim("wave", 0, 1.0f, 1.0f, -1, -1));
        actor->state = 0;
        Frames(actor, 30);  // the one-second animation ends; the actor goes idle
        EXPECT_TRUE(actor->state & (Actor::kStateIdle | Actor::kStateBored));
        // Idle long enough for any bore delay (at most 1.25 x 0.4 + 1.5 s).
        bool bored = false;
        for (int i = 0; i < 60 && !bored; ++i) {
            Frames(actor, 1);
            bored = std::strcmp(actor->LastActAnim(), "bore") == 0;
        }
        EXPECT_EQ(bored, withBore);
        EXPECT_EQ(actor->Motion().BoredomEnabled(), withBore);
        if (!withBore) {
            EXPECT_EQ(actor->state, Actor::kStateIdle);
        }
    }
}

TEST_F(ActorTest, TheUpdateRunsTheQueueWithQueuedAnimationsPlayedAndWalksStraight) {
    WriteFigure({"idle", "walk", "wave"});
    Actor* actor = Place("(walkSpeed 50)", -30, 0);
    CommandQueue& queue = actor->Commands();
    ASSERT_TRUE(queue.QueueAnim("wave", 0.1f, 1.0f, 1.0f));
    ASSERT_TRUE(queue.QueueWait(kCommandWaitAnim));
    ASSERT_TRUE(queue.QueueWalk({20, 0, 0}));
    ASSERT_TRUE(queue.QueueWait(kCommandWaitStop));
    Frames(actor, 1);
    EXPECT_STREQ(actor->LastActAnim(), "wave");
    EXPECT_EQ(queue.Current().type, kCommandWaitAnim);
    Frames(actor, 21);  // the wave lasts a second
    // A queued walk goes the straight line at the walking pace, with no path sought over the walk area.
    EXPECT_EQ(actor->CurrentMoveState(), MovingObject::kMove);
    EXPECT_EQ(actor->state, Actor::kStateWalking);
    EXPECT_EQ(actor->Path(), nullptr);
    Frames(actor, 40);
    EXPECT_NEAR(actor->GetPosition().x, 20.0f, 1.0f);
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(actor->state, Actor::kStateIdle);
}

namespace {
std::vector<std::string> staticFxAsked;
ObjectFx* RecordStaticFx(const char* classFile) {
    staticFxAsked.emplace_back(classFile);
    return nullptr;
}
}  // namespace

// A plain object entering a location starts its definition's static effects; an actor only brings its
// carried items along (and a walker, when leaving a location took its own).
TEST_F(ActorTest, AnActorEnteringALocationStartsNoStaticEffectsAndKeepsItsWalker) {
    WriteFigure({"idle"});
    objectEffectHooks.createFx = RecordStaticFx;
    staticFxAsked.clear();
    Write("data/lamp.object3d", "(fxStatic \"glow.fxanim\" 1)\n");
    auto* lamp = new Object3D();
    lamp->location = &location;
    ASSERT_TRUE(lamp->Load("data\\lamp.object3d", false));
    location.Objects()->Add(lamp, -1);
    EXPECT_EQ(staticFxAsked, std::vector<std::string>{"glow.fxanim"});

    staticFxAsked.clear();
    Actor* actor = Place("(fxStatic \"glow.fxanim\" 1)\n", 0, 0);
    EXPECT_TRUE(staticFxAsked.empty()) << "the actor started a static effect";
    ASSERT_NE(actor->Footing().Walker(), nullptr);
    // Taken out (its walker goes with the location) and added again: still no effect, and a walker anew.
    location.Objects()->Remove(actor, false);
    actor->location = &location;
    location.Objects()->Add(actor, -1);
    EXPECT_TRUE(staticFxAsked.empty());
    EXPECT_NE(actor->Footing().Walker(), nullptr);
    objectEffectHooks.createFx = nullptr;
}

// Loading an actor again starts it afresh: the topics collected for its former self are gone with it.
TEST_F(ActorTest, ALoadForgetsTheTopicsOfTheActorBefore) {
    WriteFigure({"idle"});
    Actor* actor = Place("", 0, 0);
    actor->TalkState().AddTopic(ActorTalk::kQuestsAll, 7);
    actor->TalkState().AddTopic(ActorTalk::kDialogsRead, 3);
    ASSERT_TRUE(actor->TalkState().HasQuests() && actor->TalkState().HasDialogs());
    ASSERT_TRUE(actor->Load("data\\a.actor", false));
    EXPECT_FALSE(actor->TalkState().HasQuests());
    EXPECT_FALSE(actor->TalkState().HasDialogs());
    EXPECT_FALSE(actor->TalkState().HasTopics());
}

TEST_F(ActorTest, ADeadActorOnlyMoves) {
    WriteFigure({"idle", "walk"});
    Actor* actor = Place("(walkSpeed 50)", -30, 0);
    ASSERT_TRUE(actor->Motion().WalkTo({30, 0, 0}));
    ASSERT_TRUE(actor->Commands().QueueScript("never = 1"));
    actor->state = Actor::kStateDead;
    const float before = actor->GetPosition().x;
    const float boreTime = actor->Motion().IdleTime();
    Frames(actor, 4);
    EXPECT_GT(actor->GetPosition().x, before + 5);  // the moving object's update still runs
    EXPECT_EQ(actor->Commands().HeldTexts(), 1u);   // no queue
    EXPECT_EQ(actor->state, Actor::kStateDead);     // no idle, no think
    EXPECT_EQ(actor->Motion().IdleTime(), boreTime);
}

TEST_F(ActorTest, AttacksKeepTheirRealTimePaceInSlowMotion) {
    Actor actor;
    const Object3D& figure = actor;  // the animation asks the object
    actor.Anim().SetSpeedFactor(0.8f);
    frameClock.timeScale = 0.5;
    EXPECT_FLOAT_EQ(figure.GetAnimSpeed(), 0.8f);
    actor.state = Actor::kStateAttacking;
    EXPECT_FLOAT_EQ(figure.GetAnimSpeed(), 1.6f);
    frameClock.timeScale = 1.0;
    EXPECT_FLOAT_EQ(figure.GetAnimSpeed(), 0.8f);
}

TEST_F(ActorTest, TrailEventsMakeAndReleaseTheWeaponTrail) {
    WriteFigure({"idle"});
    objectEffectHooks.newEffectList = NewEffectList;
    Actor* actor = Place("");
    Object3D& figure = *actor;  // the animation's events reach the object
    ASSERT_TRUE(figure.OnAnimEvent(kEventShaftBegin, nullptr));
    PointTrail* trail = actor->Equipment().Trail();
    ASSERT_NE(trail, nullptr);
    FxList* effects = EffectsOf(&location);
    ASSERT_EQ(effects->Count(), 1);
    EXPECT_EQ(effects->At(0), trail);
    EXPECT_EQ(trail->autoDelete, 0);
    trail->AddSegment({0, 0, 0}, {0, 10, 0});
    ASSERT_EQ(trail->PointCount(), 2);
    EXPECT_EQ(trail->PointAt(0).color & 0xFFFFFFu, 0xaaaa99u);
    EXPECT_EQ(trail->PointAt(1).color & 0xFFFFFFu, 0xbbbbccu);
    EXPECT_EQ(trail->PointAt(0).startAlpha, 0x00);
    EXPECT_EQ(trail->PointAt(1).startAlpha, 0x77);
    EXPECT_FLOAT_EQ(trail->PointAt(1).life, 0.17f);
    ASSERT_TRUE(figure.OnAnimEvent(kEventShaftEnd, nullptr));
    EXPECT_EQ(actor->Equipment().Trail(), nullptr);
    EXPECT_EQ(trail->autoDelete, 1);  // the list deletes it once its points have faded

    // Without a weapon the update lets a trail go at once.
    figure.OnAnimEvent(kEventShaftBegin, nullptr);
    ASSERT_NE(actor->Equipment().Trail(), nullptr);
    Frames(actor, 1);
    EXPECT_EQ(actor->Equipment().Trail(), nullptr);
    objectEffectHooks.newEffectList = nullptr;
}

// How far a path search looks is the walker's own: 12 squares for every moving object, the whole location
// for a non-player character (1024), which a copy keeps.
TEST_F(ActorTest, ANonPlayerCharacterSearchesItsPathsAcrossTheWholeLocation) {
    Location corridor;
    walkgrid::Make(corridor, 30, 3);  // flat, 300 x 30
    corridor.WalkArea().Build(true);
    ASSERT_TRUE(corridor.WalkArea().linked);
    Write("data/walker.actor", "(walkSpeed 40)");
    // Each walks its own edge of the corridor.
    const Vector3 plainStart = walkgrid::Centre(corridor, 1, 0), npcStart = walkgrid::Centre(corridor, 1, 2);
    struct Case {
        int goalColumn;
        bool plainWalks, npcWalks;
    } cases[] = {{13, true, true}, {14, false, true}, {28, false, true}};
    for (const Case& c : cases) {
        auto* plain = walkgrid::PlaceActor<Actor>(corridor, "data\\walker.actor", plainStart.x, plainStart.z);
        auto* npc = walkgrid::PlaceActor<Npc>(corridor, "data\\walker.actor", npcStart.x, npcStart.z);
        EXPECT_EQ(plain->PathRadius(), 12);
        EXPECT_EQ(npc->PathRadius(), 1024);
        const Vector3 goal = walkgrid::Centre(corridor, c.goalColumn, 2);
        EXPECT_EQ(plain->Motion().WalkTo(walkgrid::Centre(corridor, c.goalColumn, 0)), c.plainWalks) << c.goalColumn;
        EXPECT_EQ(npc->Motion().WalkTo(goal), c.npcWalks) << "column " << c.goalColumn;
        for (int i = 0; i < 200 && npc->IsMoving(); ++i) npc->Update();
        EXPECT_NEAR(npc->GetPosition().x, goal.x, 1.0f) << "column " << c.goalColumn;
        corridor.Objects()->Clear();
    }
    std::unique_ptr<SceneObject> copy(Npc().Clone());
    EXPECT_EQ(static_cast<Npc*>(copy.get())->PathRadius(), 1024);
}

}  // namespace
