// Fighting on Cal3D figures the test writes, on a location built in code: the guard a dodged blow may
// raise, a volley's three shots through the attack event and the update, the muzzle at the weapon's
// "fire_0" bone and the trail between its blades, a missile copy that finds no flight being deleted
// rather than left in the world, and a ranged weapon's aim picking the animations tagged "+25", "+50" or
// "-25".

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../models/ModelFixtures.h"
#include "actors/Actors.h"
#include "actors/Missile.h"
#include "effects/EffectEntries.h"
#include "effects/PointTrail.h"
#include "foundation/FrameClock.h"
#include "foundation/Random.h"
#include "items/Items.h"
#include "items/Weapon.h"
#include "location/Location.h"
#include "location/LocationWalker.h"
#include "models/AnimEvent.h"
#include "objects/GoList.h"
#include "objects/ObjectsHooks.h"
#include "support/VectorMatch.h"
#include "support/WalkGrid.h"

namespace {

using modeltest::RawBoneText;

// Every blow an actor takes, with the skill it was dealt with.
struct Blow {
    float amount, skill;
};

class RecordingActor : public Actor {
public:
    float Damage(float amount, const Vector3* source, GameObject* attacker, uint32_t energyTag, float attackerSkill,
                 bool indirect) override {
        blows.push_back({amount, attackerSkill});
        return Actor::Damage(amount, source, attacker, energyTag, attackerSkill, indirect);
    }
    std::vector<Blow> blows;
};

// Counts the missiles alive, so a copy that is never launched can be seen to go.
int liveMissiles = 0;
class CountedMissile : public Missile {
public:
    CountedMissile() { ++liveMissiles; }
    ~CountedMissile() override { --liveMissiles; }
    SceneObject* Clone() const override {
        auto* copy = new CountedMissile();
        copy->CopyFrom(*this);
        return copy;
    }
};

// A one-bone skeleton list of that name with its bone at (x, y, z).
std::string OneBone(const char* name, float x, float y, float z, const std::string& influences = "") {
    RawBoneText bone;
    bone.origin[0] = x;
    bone.origin[1] = y;
    bone.origin[2] = z;
    return modeltest::SkeletonList(name, {bone}, influences);
}

class ActorFightFigureTest : public modeltest::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        RegisterActorClasses();
        RegisterItemClasses();
        // The chain figure; "Body_1" is its hand. Each animation lasts one second.
        modeltest::WriteChainModel(
            "(animation move.raw.anm idle)\n"
            "(animation move.raw.anm attack (attack 0.4))\n"
            "(animation move.raw.anm hit)\n"
            "(animation move.raw.anm guard)\n"
            "(animation move.raw.anm die)\n"
            "(animation move.raw.anm idle.rif)\n"
            "(animation move.raw.anm idle.rif.+25)\n"
            "(animation move.raw.anm idle.rif.+50)\n"
            "(animation move.raw.anm idle.rif.-25)\n");
        Write("m/unguarded.mdl",
              "(skeleton chain.raw.skl)\n(mesh quad.raw.msh)\n(animation move.raw.anm idle)\n"
              "(animation move.raw.anm hit)\n");
        Write("data/fighter.actor", "(model \"m\\\\chain.mdl\") (itemChuck WEAPON_ENERGY_RIFLE (mainModel Body_1))\n");
        Write("data/unguarded.actor", "(model \"m\\\\unguarded.mdl\")\n");
        savedFrameTime = frameClock.actFrameTime;
        frameClock.actFrameTime = 0.05;
        walkgrid::Make(location, 16, 16);
        location.WalkArea().Build(true);
        liveMissiles = 0;
    }
    void TearDown() override {
        location.Objects()->Clear();
        randomTable.Free();
        frameClock.actFrameTime = savedFrameTime;
        ModelTest::TearDown();
    }

    template <class T = Actor>
    T* Place(const char* definition, float x, float skill) {
        T* actor = walkgrid::PlaceActor<T>(location, definition, x, 40);
        actor->Stats().SetFightSkill(skill);
        return actor;
    }
    // A rifle in data\items\<name>.weapon whose model has the handle "uchwyt_0" at its origin and, with a
    // height of 0 or more, "fire_0" that far above it.
    // With blades: "blade_0" 2 above the handle and "blade_1" 4 further along x.
    static void WriteGun(const std::string& name, float fireHeight, bool blades = false) {
        std::string skeleton = OneBone("uchwyt", 0, 0, 0, modeltest::QuadInfluences(0));
        if (fireHeight >= 0) skeleton += OneBone("fire", 0, fireHeight, 0);
        if (blades) {
            RawBoneText first, second;
            first.origin[1] = 2;
            first.length = 4;
            skeleton += modeltest::SkeletonList("blade", {first, second});
        }
        Write("m/" + name + ".raw.skl", skeleton);
        Write("m/" + name + ".mdl", "(skeleton " + name + ".raw.skl)\n(mesh quad.raw.msh)\n");
        Write("data/items/" + name + ".weapon", "(itemType WEAPON_ENERGY_RIFLE) (model \"m\\\\" + name +
                                                    ".mdl\") (damageMin 10) (damageMax 10) (attackRange 500) "
                                                    "(attackRangeMax 500)\n");
    }
    static Weapon* Arm(Actor& actor, const char* file) {
        auto* weapon = new Weapon();
        EXPECT_TRUE(weapon->Load(file, false));
        EXPECT_NE(actor.Equipment().AttachItem(weapon), nullptr);
        actor.Equipment().EquipWeapon(weapon);
        return weapon;
    }

    // A frame as the game runs it: the update, then the animation step the drawing makes.
    static void Frame(Actor& actor) {
        actor.Update();
        actor.AdvanceAnimation();
    }

    walkgrid::SharedBuffers buffers;
    Location location;
    double savedFrameTime = 0;
};

TEST_F(ActorFightFigureTest, ADodgedBlowRaisesTheGuardWhenTheSecondDrawAllowsIt) {
    // Defender skill 100 against 20: the first draw 0.9 dodges (above 20 / 35); the guard needs the second
    // draw at most 20 / 120, or 10 / 110 when the defender's en2 weapon meets an en2 resistance of 50.
    Write("data/items/en2.weapon", "(itemType WEAPON_HIT_SWORD1) (energyType en2)\n");
    struct Case {
        const char* what;
        const char* definition;
        float second;
        bool attacking, resisting, guards;
    } cases[] = {
        {"a low second draw", "data\\fighter.actor", 0.1f, false, false, true},
        {"a high second draw", "data\\fighter.actor", 0.5f, false, false, false},
        {"while attacking", "data\\fighter.actor", 0.1f, true, false, false},
        {"without a guard animation", "data\\unguarded.actor", 0.1f, false, false, false},
        {"resisted, above the cut line", "data\\fighter.actor", 0.1f, false, true, false},
        {"resisted, under the cut line", "data\\fighter.actor", 0.05f, false, true, true},
    };
    for (const Case& c : cases) {
        Actor* attacker = Place("data\\fighter.actor", 20, 20);
        Actor* defender = Place(c.definition, 60, 100);
        if (c.resisting) {
            Arm(*defender, "data\\items\\en2.weapon");
            defender->Stats().SetResist(1, 50);
        }
        if (c.attacking) defender->state = Actor::kStateAttacking;
        randomTable.SetValues({0.9f, c.second});
        const Vector3 from = attacker->GetPosition();
        EXPECT_FLOAT_EQ(defender->Damage(50, &from, attacker, 0, 20, false), 0) << c.what;
        EXPECT_FLOAT_EQ(defender->Vitals().Hp(), 100) << c.what;
        EXPECT_EQ((defender->state & Actor::kStateGuarding) != 0, c.guards) << c.what;
        if (c.guards) {
            EXPECT_TRUE(defender->Model()->IsAnimating(0)) << c.what;
        }
    }
}

TEST_F(ActorFightFigureTest, AHitNeitherBreaksAGuardNorRestartsAHitReaction) {
    // A defender of skill 0 never dodges and reacts to every blow; each animation lasts one second.
    struct Case {
        const char* what;
        const char* running;
        uint32_t state;
    } cases[] = {{"guarding", "guard", Actor::kStateGuarding}, {"reacting to a hit", "hit", Actor::kStateHit}};
    for (const Case& c : cases) {
        Actor* attacker = Place("data\\fighter.actor", 20, 20);
        Actor* defender = Place("data\\fighter.actor", 60, 0);
        ASSERT_TRUE(defender->PlayActorAnim(c.running, 0.1f, 1.0f, 1.0f, -1, -1)) << c.what;
        defender->state = c.state;
        for (int frame = 0; frame < 12; ++frame) Frame(*defender);  // 0.6 s of the second played
        ASSERT_EQ(defender->state, c.state) << c.what;
        const Vector3 from = attacker->GetPosition();
        EXPECT_GT(defender->Damage(10, &from, attacker, 0, 20, false), 0) << c.what;
        EXPECT_FLOAT_EQ(defender->Vitals().Hp(), 90) << c.what << ": the blow still takes its life";
        EXPECT_EQ(defender->state, c.state) << c.what << ": the blow leaves the state as it was";
        // The animation runs out on its first second, not a whole second after the blow.
        int frames = 0;
        while (defender->state != Actor::kStateIdle && frames < 60) {
            Frame(*defender);
            ++frames;
        }
        EXPECT_LT(frames, 20) << c.what;
    }
}

TEST_F(ActorFightFigureTest, AVolleyFiresItsThreeShotsThroughTheUpdateWithTheSkillFalling) {
    // 90 damage in 3 shots over 0.6 s (one each 0.2 s), each shot's skill half the one before.
    Write(
        "data/items/burst.weapon",
        "(itemType WEAPON_HIT_SWORD1) (damageMin 90) (damageMax 90) (attackRange 100) (attackRangeMax 100) (roundOfShots 3 0.6 0.5)\n");
    Actor* shooter = Place("data\\fighter.actor", 20, 40);
    auto* target = Place<RecordingActor>("data\\fighter.actor", 60, 0);
    Arm(*shooter, "data\\items\\burst.weapon");
    shooter->AttackTarget(target, true);
    ASSERT_NE(shooter->state & Actor::kStateAttacking, 0u);
    // Nothing is drawn: the update steps the animation itself.
    for (int frame = 0; frame < 40; ++frame) shooter->Update();
    ASSERT_EQ(target->blows.size(), 3u) << "three shots and no fourth";
    const float skills[3] = {40, 20, 10};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(target->blows[i].amount, 30) << i;
        EXPECT_FLOAT_EQ(target->blows[i].skill, skills[i]) << i;
    }
    EXPECT_FLOAT_EQ(target->Vitals().Hp(), 10);
    EXPECT_EQ(shooter->Combat().ShotCount(), 3);
}

TEST_F(ActorFightFigureTest, TheMuzzleIsTheWeaponsFireBoneWhereTheHandHoldsIt) {
    // Two rifles whose "fire_0" sits 3 and 8 above their handle, and one without the bone.
    struct Gun {
        const char* file;
        float fireHeight;
    } guns[] = {{"low", 3}, {"high", 8}, {"bare", -1}};
    for (const Gun& gun : guns) WriteGun(gun.file, gun.fireHeight);
    Vector3 muzzle[3], aim[3];
    Vector3 hand;
    for (int i = 0; i < 3; ++i) {
        Actor* actor = Place("data\\fighter.actor", 40, 0);
        Weapon* weapon = Arm(*actor, (std::string("data\\items\\") + guns[i].file + ".weapon").c_str());
        ASSERT_NE(actor->Equipment().WeaponAttachment(), nullptr) << guns[i].file;
        EXPECT_EQ(weapon->pFireBone != nullptr, guns[i].fireHeight >= 0) << guns[i].file;
        actor->Combat().GetMuzzle(&muzzle[i], &aim[i]);
        if (i == 0) {
            Vector3 handDirection;
            actor->Model()->GetBonePosition(actor->Model()->FindBone("Body_1"), &hand, &handDirection);
        }
    }
    EXPECT_NEAR(muzzle[0].x, hand.x, 1e-3f);
    EXPECT_NEAR(muzzle[0].y, hand.y + 3, 1e-3f);
    EXPECT_NEAR(muzzle[0].z, hand.z, 1e-3f);
    EXPECT_NEAR(muzzle[1].y - muzzle[0].y, 5, 1e-3f) << "the bone, not a fixed point, decides";
    EXPECT_NEAR(muzzle[1].x, muzzle[0].x, 1e-3f);
    EXPECT_GT(std::fabs(muzzle[2].y - muzzle[0].y) + std::fabs(muzzle[2].x - muzzle[0].x), 0.5f)
        << "a weapon without the bone shoots from the body";
}

TEST_F(ActorFightFigureTest, TheWeaponTrailRunsBetweenTheBladesWhereTheHandHoldsThem) {
    objectEffectHooks.newEffectList = NewEffectList;
    WriteGun("blade", -1, true);
    Actor* actor = Place("data\\fighter.actor", 40, 0);
    Arm(*actor, "data\\items\\blade.weapon");
    ASSERT_TRUE(static_cast<Object3D*>(actor)->OnAnimEvent(kEventShaftBegin, nullptr));
    ASSERT_NE(actor->Equipment().Trail(), nullptr);
    actor->Update();
    Vector3 hand, handDirection;
    actor->Model()->GetBonePosition(actor->Model()->FindBone("Body_1"), &hand, &handDirection);
    EXPECT_TRUE(NearVector(actor->Equipment().Blade0Pos(), hand + Vector3{0, 2, 0}, 1e-3f));
    EXPECT_TRUE(NearVector(actor->Equipment().Blade1Pos(), hand + Vector3{4, 2, 0}, 1e-3f));
    ASSERT_EQ(actor->Equipment().Trail()->PointCount(), 2);
    objectEffectHooks.newEffectList = nullptr;
}

TEST_F(ActorFightFigureTest, AMissileCopyWithoutAFlightIsDeletedAndAFlyingOneJoinsTheLocation) {
    // A shot of no speed never leaves; an arc asked to go straight up rises at 80 degrees and comes down.
    WriteGun("launcher", 3);
    struct Case {
        const char* what;
        bool arc;
        float angle, speed;
        bool flies;
    } cases[] = {{"a line of no speed", false, 0, 0, false},
                 {"straight up", true, 90, 100, true},
                 {"an arc", true, 25, 100, true},
                 {"a line", false, 0, 100, true}};
    for (const Case& c : cases) {
        Actor* shooter = Place("data\\fighter.actor", 20, 40);
        Actor* target = Place("data\\fighter.actor", 100, 0);
        Weapon* launcher = Arm(*shooter, "data\\items\\launcher.weapon");
        auto* prototype = new CountedMissile();
        prototype->SetSkew(c.arc ? 1 : 0);
        prototype->SetSkewAngle(c.angle);
        prototype->SetSpeed(c.speed, c.speed);
        prototype->SetLifeTime(5);
        delete launcher->missile;
        launcher->missile = prototype;
        const int listed = location.Objects()->Count3D();
        shooter->AttackTarget(target, true);
        ASSERT_EQ(shooter->Errand().Target().type, GoTarget::kAttack) << c.what;
        EXPECT_EQ(shooter->Combat().ExecuteAttack(1.0f), true) << c.what;
        EXPECT_EQ(liveMissiles, c.flies ? 2 : 1) << c.what;
        EXPECT_EQ(location.Objects()->Count3D(), listed + (c.flies ? 1 : 0)) << c.what;
        launcher->missile = nullptr;
        delete prototype;
        location.Objects()->Clear();
        liveMissiles = 0;
    }
}

TEST_F(ActorFightFigureTest, TheAimOfARangedWeaponPicksTheTaggedAnimation) {
    Write("data/items/rifle.weapon", "(itemType WEAPON_ENERGY_RIFLE) (animCode rif)\n");
    Write("data/items/sword.weapon", "(itemType WEAPON_HIT_SWORD1) (animCode rif)\n");
    struct Case {
        const char* weapon;
        float degrees;  // the point's elevation seen from the actor
        const char* anim;
    } cases[] = {
        {"rifle", 0, "idle.rif"},      {"rifle", 20, "idle.rif.+25"},  {"rifle", 38, "idle.rif.+50"},
        {"rifle", 75, "idle.rif.+50"}, {"rifle", -30, "idle.rif.-25"}, {"sword", 30, "idle.rif"},
    };
    for (const Case& c : cases) {
        Actor* actor = Place("data\\fighter.actor", 40, 0);
        auto* weapon = new Weapon();
        ASSERT_TRUE(weapon->Load((std::string("data\\items\\") + c.weapon + ".weapon").c_str(), false));
        ASSERT_NE(actor->Equipment().AttachItem(weapon), nullptr);
        actor->Equipment().EquipWeapon(weapon);
        actor->GoIdle(0, true, false, false);
        const float d = 100;
        const Vector3 at = actor->GetPosition();
        const Vector3 point{at.x + d, at.y + d * std::tan(c.degrees * 3.14159265f / 180), at.z};
        actor->Combat().UpdateAimElevation(&point);
        ASSERT_NE(actor->Model()->channelAnims[0], nullptr);
        EXPECT_EQ(actor->Model()->channelAnims[0]->name, c.anim) << c.weapon << " " << c.degrees;
        location.Objects()->Clear();
    }
}

}  // namespace
