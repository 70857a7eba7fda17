/*
 * Checks destroyable objects from their definition text through damage, delayed damage and death
 * to the holograms they spawn. Small subclasses count the virtual calls or supply a box, so no
 * model is needed. Time passes through Update under a FrameTime, which sets the step for the
 * updates after it. Holograms are reached through the global objectHooks, which the test using
 * them sets first and clears at its end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "foundation/AppState.h"
#include "foundation/Parcon.h"
#include "objects/DelayedDamage.h"
#include "objects/Object3DTestUtil.h"
#include "objects/ObjectsHooks.h"
#include "objects/ToDestroy.h"
#include "support/FuzzSeeds.h"
#include "support/ScratchDirectory.h"

namespace {

// Counts the virtual calls that damage makes. Die still runs the base version, while OnHit
// replaces it and accepts the hit, so the numbers below do not depend on a base reaction.
class Counted : public ToDestroy {
public:
    void Die() override {
        ++deaths;
        ToDestroy::Die();
    }
    bool OnHit(float) override {
        ++hits;
        return true;
    }
    int deaths = 0, hits = 0;
};

// A hologram for the tests: an object that carries the link the destroyable objects keep.
class TestHologram : public Object3D {
public:
    // The hook in the hologram test hands out a pointer to this member, so the link lives exactly
    // as long as its hologram.
    HologramLink link;
};

}  // namespace

// One hp number sets both current and maximum hp; two are a range to draw from, and the maximum
// follows the draw. Repeated dieSound keys add up instead of replacing each other.
TEST(ToDestroy, DefinitionKeys) {
    ScratchDirectory scratch;
    ScratchDirectory::Write("data/a.todestroy",
                            "(hp 50) (itemOnDie 0.25 2) (targetHeight 0.4) (canGetDamage 0)\n"
                            "(boundingRadius 3) (dieSound \"a.wav\") (dieSound \"b.wav\")");
    ScratchDirectory::Write("data/b.todestroy", "(hp 40 60) (items 1) (onDie \"Died\")");
    ToDestroy a;
    a.Load("data\\a.todestroy", false);
    EXPECT_FLOAT_EQ(a.Vitals().Hp(), 50);
    EXPECT_FLOAT_EQ(a.Vitals().MaxHp(), 50);
    EXPECT_FLOAT_EQ(a.Vitals().DropChance(), 0.25f);
    EXPECT_FLOAT_EQ(a.Vitals().DropLevelFactor(), 2);
    EXPECT_FLOAT_EQ(a.targetHeight, 0.4f);
    EXPECT_FALSE(a.Vitals().CanGetDamage());
    EXPECT_FLOAT_EQ(a.Footing().WalkerRadius(), 3);
    EXPECT_EQ(a.Vitals().DieSounds().size(), 2u);
    ToDestroy b;
    b.Load("data\\b.todestroy", false);
    EXPECT_GE(b.Vitals().Hp(), 40);
    EXPECT_LE(b.Vitals().Hp(), 60);
    EXPECT_FLOAT_EQ(b.Vitals().MaxHp(), b.Vitals().Hp());
    // (items 1) gives the drop chance alone, where itemOnDie in the other file gives the chance
    // and then the level factor.
    EXPECT_FLOAT_EQ(b.Vitals().DropChance(), 1);
    EXPECT_EQ(b.Vitals().DieHandler().value_or(""), "Died");
}

TEST(ToDestroy, DamageAndDeath) {
    Counted object;
    object.Vitals().SetHp(5);
    EXPECT_FLOAT_EQ(object.Damage(2, nullptr, nullptr, 0, 0, false), 2);
    EXPECT_EQ(object.hits, 1);
    // 3 hp are left here, yet the answer is the full 10 dealt and not the 3 that were lost. Hp
    // stops at 0 instead of going to -7.
    EXPECT_FLOAT_EQ(object.Damage(10, nullptr, nullptr, 0, 0, false), 10);
    EXPECT_FLOAT_EQ(object.Vitals().Hp(), 0);
    EXPECT_EQ(object.deaths, 1);
    // The flag is set by hand so that the next check rests on it and not on what Die has done.
    object.state |= ToDestroy::kStateDead;
    EXPECT_FLOAT_EQ(object.Damage(1, nullptr, nullptr, 0, 0, false), 0) << "the dead take no damage";
    Counted shielded;
    shielded.Vitals().SetHp(5);
    shielded.Vitals().SetCanGetDamage(false);
    // A refused hit answers 0 and leaves hp alone, so callers can tell from the result that
    // nothing happened.
    EXPECT_FLOAT_EQ(shielded.Damage(1, nullptr, nullptr, 0, 0, false), 0);
    EXPECT_FLOAT_EQ(shielded.Vitals().Hp(), 5);
}

TEST(ToDestroy, DelayedDamageTiming) {
    // min = max so every draw is known: intervals of 1 s, 1 hp a time, for 2 s.
    Counted object;
    object.Vitals().SetHp(100);
    object.Vitals().SetCanGetDamage(false);  // delayed damage hurts even so
    // The arguments are the duration, the interval's minimum and maximum, the hp's minimum and
    // maximum, and the energy tag.
    object.StartDelayedDamage(2, 1, 1, 1, 1, EnergyTagFromText("en2"));
    // Half a second for each update from here to the end of the test, the later objects included.
    // The first object is hurt at 1 s and 2 s, on its second and fourth updates.
    FrameTime frame(0.5);
    object.Update();
    EXPECT_FLOAT_EQ(object.Vitals().Hp(), 100);
    object.Update();
    EXPECT_FLOAT_EQ(object.Vitals().Hp(), 99);
    object.Update();
    object.Update();  // interval and duration run out in one step: it still hurts
    EXPECT_FLOAT_EQ(object.Vitals().Hp(), 98);
    ASSERT_NE(object.Delayed(), nullptr);
    object.Update();
    EXPECT_EQ(object.Delayed(), nullptr) << "the next step ends it";
    // Hurting a shielded object must not leave its shield switched off afterwards.
    EXPECT_FALSE(object.Vitals().CanGetDamage());

    Counted late;
    late.Vitals().SetHp(10);
    // The duration of 1 s is over long before the 3 s interval, so three updates, 1.5 s in all,
    // cost no hp.
    late.StartDelayedDamage(1, 3, 3, 5, 5, 0);
    late.Update();
    late.Update();
    late.Update();
    EXPECT_EQ(late.Delayed(), nullptr) << "an interval longer than the duration never hurts";
    EXPECT_FLOAT_EQ(late.Vitals().Hp(), 10);

    // The update whose remove timer runs out still steps the delayed damage: its interval ends in it too.
    Counted leaving;
    leaving.Vitals().SetHp(10);
    leaving.StartDelayedDamage(5, 1, 1, 4, 4, 0);
    // Timer and interval are both 1 s, so both end in the second update and 10 - 4 leaves 6 hp.
    // Stepping the damage after an early return for removal would lose that hit.
    leaving.RemoveTimer().Start(1);
    leaving.Update();
    ASSERT_FALSE(leaving.removeRequested);
    leaving.Update();
    ASSERT_TRUE(leaving.removeRequested);
    EXPECT_FLOAT_EQ(leaving.Vitals().Hp(), 6);
    EXPECT_EQ(leaving.hits, 1);
}

TEST(ToDestroy, DelayedDamageLineRoundTrip) {
    DelayedDamage damage;
    damage.Init(3, 0.5f, 0.5f, 2, 4, EnergyTagFromText("en3"));
    // Advancing part of an interval makes the saved line carry progress. The duration stays 3.00
    // in it rather than shrinking to 2.75, since the time passed is kept as a number of its own.
    damage.Advance(0.25f);
    std::string line;
    damage.Write(line, 2, "delayDamage");
    EXPECT_EQ(line, "  (delayDamage 3.00 0.25 0.25 2.00 4.00 0.50 0.50 0.50 en3)\n");
    // The second line ends before the energy tag. It must still read, with 0 as its energy type.
    const std::map<std::string, std::string> files{{"d", line}, {"e", "(delayDamage 1 2 3 4 5 6 7 8)"}};
    for (const char* name : {"d", "e"}) {
        Parcon parcon(MemoryFileOpener(&files));
        ASSERT_TRUE(parcon.Parse(name, true));
        // Item 1 of the root is the first list in the text, and the cursor reads the values inside
        // it.
        ParconCursor cursor((*parcon.root)[1].list);
        DelayedDamage read;
        read.Read(cursor);
        EXPECT_FLOAT_EQ(read.duration, name[0] == 'd' ? 3 : 1);
        EXPECT_EQ(read.energyType, name[0] == 'd' ? EnergyTagFromText("en3") : 0u);
    }
    // Short texts pack zero-padded; no more than four bytes are read.
    EXPECT_EQ(EnergyTagFromText("en"), 0x6E65u);
    EXPECT_EQ(EnergyTagFromText(""), 0u);
    // The first character goes into the lowest byte: a is 0x61 and d, the fourth, is 0x64 at the
    // top. The e and f are dropped.
    EXPECT_EQ(EnergyTagFromText("abcdef"), 0x64636261u);
}

TEST(ToDestroy, AimPointAndHealthBar) {
    class Boxed : public ToDestroy {
    public:
        void GetBounds(Vector3* min, Vector3* max) const override {
            *min = {-1, 0, -1};
            *max = {1, 2, 1};
        }
    } object;
    // Must come before GetAimPoint, which works from the box. The override above gives that box a
    // height of 2 and a middle at x = z = 0.
    object.ComputeBoxCorners();
    struct Case {
        float height;
        float y;
    };
    // The target height is a fraction of the box's height measured from its bottom, so 0.65 of 2
    // gives y = 1.3.
    for (const Case& c : {Case{0.5f, 1}, Case{1, 2}, Case{0.65f, 1.3f}}) {
        object.targetHeight = c.height;
        const Vector3 aim = object.GetAimPoint();
        EXPECT_NEAR(aim.y, c.y, 1e-5f);
        EXPECT_NEAR(aim.x, 0, 1e-5f);
        EXPECT_NEAR(aim.z, 0, 1e-5f);
    }
    struct Bar {
        float hp, maxHp;
        int fill;
    };
    // The fill is hp / maxHp of the 40 pixels: 25/50 gives 20, and 60/50 is held at 40. 10/0 is
    // infinite and also fills the bar. 0/0 and infinity over infinity are not numbers, and those
    // must give 0 before the conversion to int, which is undefined for them.
    for (const Bar& b : {Bar{50, 50, 40}, Bar{0, 50, 0}, Bar{25, 50, 20}, Bar{10, 0, 40}, Bar{0, 0, 0}, Bar{60, 50, 40},
                         Bar{INFINITY, INFINITY, 0}, Bar{NAN, 50, 0}}) {
        object.Vitals().SetHp(b.hp);
        object.Vitals().SetMaxHp(b.maxHp);
        EXPECT_EQ(object.HealthBarFill(40), b.fill) << b.hp << "/" << b.maxHp;
    }
}

TEST(ToDestroy, HologramLimit) {
    TestLocation location;
    // Answers null for objects that are no holograms, so the caller can ask about whatever object
    // it meets.
    objectHooks.hologramLinkOf = [](GameObject* o) -> HologramLink* {
        auto* h = dynamic_cast<TestHologram*>(o);
        return h ? &h->link : nullptr;
    };
    objectHooks.newHologram = []() -> GameObject* {
        auto* h = new TestHologram();
        // A fade-in time above zero is what makes the new hologram start at alpha 0 with the fade
        // heading for 1.
        h->link.fadeInTime = 1;
        return h;
    };
    auto* object = new ToDestroy();
    location.objects.Add(object);
    object->hologramLimit = 2;
    std::vector<TestHologram*> made;
    for (int i = 0; i < 3; ++i) {
        auto* h = static_cast<TestHologram*>(object->SpawnHologram(1, 0, 1));
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->link.source, object);
        EXPECT_TRUE(h->kind & kKindToDestroy);
        EXPECT_EQ(h->Visibility().ByteAlpha(), 0) << "it fades in";
        EXPECT_FLOAT_EQ(h->Visibility().AlphaFade().Target(), 1);
        // A long life makes an end forced by the limit visible: it shows as 0 instead of 10.
        h->link.lifeTime = 10;
        made.push_back(h);
    }
    // The third beyond the limit of 2 ended the oldest one's life.
    EXPECT_FLOAT_EQ(made[0]->link.lifeTime, 0);
    EXPECT_FLOAT_EQ(made[1]->link.lifeTime, 10);
    // Unlinking clears the source and answers true once. A second call finds no link and answers
    // false.
    EXPECT_TRUE(object->UnlinkHologram(made[1]));
    EXPECT_EQ(made[1]->link.source, nullptr);
    EXPECT_FALSE(object->UnlinkHologram(made[1]));
    // Taken before the removal, because the hologram is gone afterwards and its pointer must not
    // be read. This one had its life ended but is still linked, so it goes with its source.
    const auto oldestId = made[0]->id;
    location.objects.Remove(object, true);
    EXPECT_EQ(location.objects.Get(oldestId), nullptr) << "removing the object removes its holograms";
    // The hooks are global and outlive this test, so they are cleared to keep later tests from
    // getting its holograms.
    objectHooks.newHologram = nullptr;
    objectHooks.hologramLinkOf = nullptr;
}

// Seeds for the fuzzer are first parsed here, so a seed with broken syntax shows up as a failed
// test. A zero byte splits a seed into definition text and state text. Parsing takes the first
// part, while the seeds are written out whole.
TEST(Object3DDefinitionFuzzSeeds, EveryKeyLoads) {
    const std::vector<std::string> seeds = {
        "(model \"m\\\\chain.mdl\") (shadow 2 5) (drawShadow 0) (transparent 1) (standardAnim \"idle\")\n"
        "(attachedModel \"a.mdl\" b c \"gun\" 0) (particle s g.txt bone 1 2 3 dir) (cylinderFromPathPos 2)\n"
        "(cylinderFromPathPosCol 0.5) (manipModel \"x.fxanim\") (layer \"freeze\") (fxStatic \"a.fxanim\" 1.5 n)\n"
        "(boundingRadius 3) (dieSound \"d.wav\") (hp 40 60) (onDie \"Died\") (itemOnDie 0.25 2) (items 1)\n"
        "(timeRemoveAfterDie 4) (targetHeight 0.5) (visibleForMissiles 0) (canGetDamage 0)" +
            std::string(1, '\0') +
            "(angleUp 20) (angle 45) (scale 2) (pos 1 2 3) (dir 0 0 1) (vup 0 1 0)\n"
            "(delayDamage 3.00 0.25 0.25 2.00 4.00 0.50 0.50 0.50 en3)",
        "(hp)",
        "(fxStatic \"a.fxanim\" (x) bone) (itemOnDie \"data\\\\sword.weapon\" 3)",
    };
    for (const std::string& seed : seeds) {
        // Without a zero byte find answers npos, and substr then takes the whole seed.
        const size_t split = seed.find('\0');
        const std::map<std::string, std::string> files{{"d", seed.substr(0, split)}};
        Parcon parcon(MemoryFileOpener(&files));
        EXPECT_TRUE(parcon.Parse("d", true));
    }
    WriteFuzzSeeds("Object3DDefinitionFuzz", seeds);
}

// Of five objects, one is dead and one is a plain Object3D, which is not counted even though its
// kind is asked for. That leaves 3. The second argument caps the answer, and the enemy kind
// matches the last destroyable alone.
TEST(ToDestroy, CountAliveCountsTheLivingUpToTheMaximum) {
    TestLocation location;
    std::vector<ToDestroy*> objects;
    for (int i = 0; i < 4; ++i) {
        auto* object = new ToDestroy();
        if (i == 3) object->kind |= kKindEnemy;
        location.objects.Add(object);
        objects.push_back(object);
    }
    objects[1]->state |= ToDestroy::kStateDead;
    location.objects.Add(new Object3D());  // not destroyable
    EXPECT_EQ(location.objects.CountAlive(kKindObject3D, 100), 3);
    EXPECT_EQ(location.objects.CountAlive(kKindObject3D, 2), 2);
    EXPECT_EQ(location.objects.CountAlive(kKindEnemy, 100), 1);
}
