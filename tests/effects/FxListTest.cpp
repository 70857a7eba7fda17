// The effect base, the location's effect list with its per-frame rule, the factory by extension, the class
// cache with FxRef, and the model effect's life.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effects/EffectEntries.h"
#include "effects/Fx.h"
#include "effects/FxAnim.h"
#include "effects/FxClassCache.h"
#include "effects/FxLight.h"
#include "effects/FxList.h"
#include "effects/FxMpModel.h"
#include "effects/PointTrail.h"
#include "foundation/FrameClock.h"
#include "graphics/TextureCache.h"
#include "location/Location.h"
#include "objects/Object3D.h"
#include "objects/ObjectsHooks.h"
#include "support/ScratchDirectory.h"

namespace {

// An effect that writes down what the list asks of it.
struct Probe : Fx {
    // The log is borrowed and must outlive the probe, whose destructor still writes to it. The
    // second argument is what each Advance will answer, which lets a test choose whether the
    // effect has ended.
    explicit Probe(std::vector<std::string>* log_, bool advanceAnswer_ = true)
        : log(log_), advanceAnswer(advanceAnswer_) {}
    ~Probe() override { log->push_back("deleted"); }
    bool IsVisible() override {
        log->push_back("visible?");
        return true;
    }
    // Adds to the list while the list is in the middle of its update. Clearing spawnInto makes
    // this happen once, and the new probe answers false, so it ends at its own first advance.
    bool Advance() override {
        log->push_back("advance");
        if (spawnInto) {
            spawnInto->Add(new Probe(log, false));
            spawnInto = nullptr;
        }
        return advanceAnswer;
    }
    void SetPosition(const Vector3&) override { log->push_back("position"); }
    void SetDirection(const Vector3&) override { log->push_back("direction"); }
    // Unlike the position and direction overrides, this one passes the call on, so the flag the
    // list reads really changes.
    void SetAutoDelete(bool on) override {
        log->push_back(on ? "autoDelete on" : "autoDelete off");
        Fx::SetAutoDelete(on);
    }
    // Stays true even when Advance has answered false, so the list's decision to delete can't be
    // put down to this answer.
    bool IsRunning() const override { return true; }

    std::vector<std::string>* log;
    bool advanceAnswer;
    FxList* spawnInto = nullptr;
};

class FxListTest : public ::testing::Test {
protected:
    void SetUp() override {
        objectEffectHooks.newEffectList = NewEffectList;
        frameClock.actFrameTime = 0.05;
        // Any attached effect is subject to these flags. With all five low bits set they are
        // updated; the table test below sets 0 to have them skipped.
        fxDetailFlags = 31;
        // FxRef::Spawn is given no location, so the effects it makes go to the current one.
        SetCurrentLocation(&location);
        ScratchDirectory::Write("fx/spark.fxanim", "(lifeTime 1)\n");
        ScratchDirectory::Write("fx/glow.fxlight", "(range 50)\n");
        ScratchDirectory::Write("fx/ribbon.fxwshaftEx", "(lifeTime 0.5)(width 2)\n");
        ScratchDirectory::Write("fx/model.fxmpmodel", "(lifeTime 2)\n");
    }
    void TearDown() override {
        SetCurrentLocation(nullptr);
        // The cache and the detail flags are global: a class a test still holds, or the 0 left by
        // the last table case, would otherwise carry over into the next test.
        fxClassCache.Clear();
        objectEffectHooks = ObjectEffectHooks{};
        fxDetailFlags = 31;
    }
    FxList& List() { return *EffectsOf(&location); }

    std::vector<std::string> log;  // outlives the location, whose effects write to it
    ScratchDirectory scratch;
    Location location;
};

// Only the text after the last dot counts, and it must match in full: "fxanim2" is no "fxanim",
// and "a.b.fxtube.txt" is judged by "txt". The name itself is kept as it was given, capitals
// included.
TEST_F(FxListTest, TheExtensionPicksTheKindInAnyCase) {
    struct Case {
        const char* name;
        const char* kind;  // null: no effect
    } cases[] = {
        {"fx/spark.FXANIM", "anim"},     {"fx/spark.fxanim", "anim"},
        {"fx/glow.fxlight", "light"},    {"fx/ribbon.FxWShaftEx", "ribbon"},
        {"fx/model.fxmpmodel", "model"}, {"fx/spark.fxanim2", nullptr},
        {"fx/spark", nullptr},           {"a.b.fxtube.txt", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Fx> made(List().CreateFx(c.name, false));
        if (!c.kind) {
            EXPECT_EQ(made, nullptr);
            continue;
        }
        ASSERT_NE(made, nullptr);
        const std::string kind = c.kind;
        EXPECT_EQ(dynamic_cast<FxAnim*>(made.get()) != nullptr, kind == "anim");
        EXPECT_EQ(dynamic_cast<FxLight*>(made.get()) != nullptr, kind == "light");
        EXPECT_EQ(dynamic_cast<FxWShaftEx*>(made.get()) != nullptr, kind == "ribbon");
        EXPECT_EQ(dynamic_cast<FxMpModel*>(made.get()) != nullptr, kind == "model");
        EXPECT_EQ(made->Name(), c.name);
        EXPECT_EQ(made->familyFlags & kFamilyEffect, kFamilyEffect);
    }
    EXPECT_EQ(List().Count(), 0);  // made without adding
}

// The rule the table spells out: an attached effect with detail off is neither tested nor
// advanced, a killed one is not advanced, and an effect is deleted when it is killed or when its
// advance answers false with auto-delete on. A kill wins over both a missing auto-delete and
// detail being off.
TEST_F(FxListTest, EachUpdateFollowsTheRuleForKilledAutoDeletedAndAttachedEffects) {
    struct Case {
        const char* what;
        bool kill, autoDelete, attached, detailBit, advanceAnswer;
        bool tested, advanced, deleted;
    } cases[] = {
        {"running", false, true, false, true, true, true, true, false},
        {"ended, auto-deleted", false, true, false, true, false, true, true, true},
        {"ended, held by its owner", false, false, false, true, false, true, true, false},
        {"killed while running", true, true, false, true, true, true, false, true},
        {"killed while held", true, false, false, true, true, true, false, true},
        {"attached, detail on", false, true, true, true, false, true, true, true},
        {"attached, detail off", false, true, true, false, false, false, false, false},
        {"attached, detail off, killed", true, false, true, false, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Also drops the "deleted" entry that clearing the previous case's survivor may have
        // written.
        log.clear();
        auto* probe = new Probe(&log, c.advanceAnswer);
        probe->kill = c.kill;
        probe->autoDelete = c.autoDelete;
        probe->attachedToObject = c.attached;
        fxDetailFlags = c.detailBit ? 31 : 0;
        List().Add(probe);
        List().Update();
        auto has = [&](const char* entry) { return std::find(log.begin(), log.end(), entry) != log.end(); };
        EXPECT_EQ(has("visible?"), c.tested);
        EXPECT_EQ(has("advance"), c.advanced);
        EXPECT_EQ(has("deleted"), c.deleted);
        EXPECT_EQ(List().Count(), c.deleted ? 0 : 1);
        // A deleted probe can't be read any more. For the survivors the age has grown by one frame
        // of 0.05, even where detail off kept the effect from being advanced.
        if (!c.deleted) {
            EXPECT_FLOAT_EQ(probe->age, 0.05f);
            List().Clear();
        }
    }
}

TEST_F(FxListTest, AnEffectAddedDuringThePassIsHandledInTheSamePassAndSerialsCount) {
    auto* spawner = new Probe(&log);
    spawner->spawnInto = &List();
    List().Add(spawner);
    List().Update();
    // The spawned probe answers false at its first advance, in this same pass.
    EXPECT_EQ(std::count(log.begin(), log.end(), "advance"), 2);
    EXPECT_EQ(List().Count(), 1);
    // Serials are given in the order of adding, from 1: the spawner has 1, the probe it spawned
    // had 2, and the next is 3 although that probe is already gone.
    EXPECT_EQ(spawner->Serial(), 1u);
    EXPECT_EQ(List().NextSerial(), 3);
}

TEST_F(FxListTest, APlainEffectIsInvisibleAndEndsAtItsFirstUpdate) {
    // The list takes ownership of what is added, so nothing here frees the effect. It uses the
    // base class's own answers, which end it at once.
    List().Add(new Fx);
    List().Update();
    EXPECT_EQ(List().Count(), 0);
}

TEST_F(FxListTest, SpawnNamedSkipsAnUnknownNameAndGroupsMoveAndRelease) {
    std::vector<Fx*> group;
    // The unknown name in the middle must neither stop the names after it nor leave a null in the
    // group. False leaves auto-delete off, since the group's holder now decides when the effects
    // may go.
    const int started = List().SpawnNamed({"fx/spark.fxanim", "fx/unknown.fxnothing", "fx/glow.fxlight"}, {1, 2, 3},
                                          {0, 0, 1}, false, &group, &location);
    EXPECT_EQ(started, 2);
    ASSERT_EQ(group.size(), 2u);
    EXPECT_EQ(List().Count(), 2);
    EXPECT_EQ(group[0]->autoDelete, 0);
    EXPECT_EQ(group[0]->GetLocation(), &location);

    // These two are not in the list while they are moved; they are added afterwards so that the
    // list frees them.
    std::vector<Fx*> probes{new Probe(&log), new Probe(&log)};
    const Vector3 at{5, 0, 5};
    FxList::MoveGroup(probes, &at, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"position", "position"}));
    log.clear();
    // With both pointers given, each member gets its direction before its position; a null
    // pointer, as in the call above, leaves that part untouched.
    FxList::MoveGroup(probes, &at, &at);
    EXPECT_EQ(log, (std::vector<std::string>{"direction", "position", "direction", "position"}));
    for (Fx* probe : probes) List().Add(probe);

    // Releasing empties the group but deletes nothing: the effects stay in the list with
    // auto-delete on and go when they end. They were added before the probes, so they stand at 0
    // and 1.
    FxList::ReleaseGroup(group);
    EXPECT_TRUE(group.empty());
    EXPECT_EQ(List().At(0)->autoDelete, 1);
    EXPECT_EQ(List().At(1)->autoDelete, 1);
}

TEST_F(FxListTest, TheLocationFreesItsObjectsBeforeTheEffectsTheyHold) {
    auto* probe = new Probe(&log);
    List().Add(probe);
    auto* object = new Object3D();
    object->BeginLoad();
    location.Objects()->Add(object);
    // The list still owns the probe and the object merely holds it. Were the effects freed first,
    // the object's SetAutoDelete call on letting go would reach a deleted probe.
    object->Attachments().AddEffect(probe, nullptr, 0);
    log.clear();
    location.Free();
    // The object gives its effect back while the effect still exists.
    EXPECT_EQ(log, (std::vector<std::string>{"autoDelete on", "deleted"}));
    EXPECT_EQ(List().Count(), 0);
}

TEST_F(FxListTest, CacheEntriesAreSharedByNameInAnyCaseAndGoWithTheLastRelease) {
    FxClassEntry* a = fxClassCache.Get("fx/spark.fxanim", true);
    // Each Get counts one reference, so two releases are needed, and they may spell the name
    // differently again. The entry keeps the spelling of the first Get.
    FxClassEntry* b = fxClassCache.Get("FX/SPARK.FXANIM", true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->refCount, 2);
    EXPECT_EQ(a->name, "fx/spark.fxanim");
    EXPECT_EQ(fxClassCache.Get("fx/none.fxzzz", true), nullptr);
    EXPECT_EQ(fxClassCache.Count(), 1);
    EXPECT_TRUE(fxClassCache.Release("fx/SPARK.fxanim"));
    EXPECT_EQ(fxClassCache.Count(), 1);
    EXPECT_TRUE(fxClassCache.Release("fx/spark.fxanim"));
    EXPECT_EQ(fxClassCache.Count(), 0);
    // With the entry gone there is nothing to release, and the answer says so.
    EXPECT_FALSE(fxClassCache.Release("fx/spark.fxanim"));
}

TEST_F(FxListTest, AnUnheldClassIsReadAtEveryInstantiateAndLeavesNoEntry) {
    std::unique_ptr<Fx> first(fxClassCache.Instantiate("fx/spark.fxanim"));
    // Changing the file between the two calls shows whether it is read again: with nobody holding
    // the class, the second effect gets the new 3.
    ScratchDirectory::Write("fx/spark.fxanim", "(lifeTime 3)\n");
    std::unique_ptr<Fx> second(fxClassCache.Instantiate("fx/spark.fxanim"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(static_cast<FxAnim*>(first.get())->lifeTime, 1);
    EXPECT_FLOAT_EQ(static_cast<FxAnim*>(second.get())->lifeTime, 3);
    EXPECT_EQ(fxClassCache.Count(), 0);
    // A held class is read once: its clones keep the prototype's settings.
    ASSERT_NE(fxClassCache.Get("fx/spark.fxanim", true), nullptr);
    // The class was read while the file said 3, so the 7 written now must not reach the clone.
    ScratchDirectory::Write("fx/spark.fxanim", "(lifeTime 7)\n");
    std::unique_ptr<Fx> clone(fxClassCache.Instantiate("fx/spark.fxanim"));
    EXPECT_FLOAT_EQ(static_cast<FxAnim*>(clone.get())->lifeTime, 3);
}

TEST_F(FxListTest, ReferencesHoldTheirClassAndSpawnRaisedByTheirOffset) {
    FxRef ref;
    EXPECT_EQ(ref.Spawn({1, 2, 3}, {0, 0, 1}), nullptr);
    EXPECT_FALSE(ref.Set("fx/none.fxzzz", 1));
    ASSERT_TRUE(ref.Set("fx/spark.fxanim", 0.5f));
    // Set to the same name: the class stays loaded.
    const FxClassEntry* entry = fxClassCache.Find("fx/spark.fxanim");
    // The count must not pass through zero here, or the entry would be dropped and loaded again.
    ASSERT_TRUE(ref.Set("fx/SPARK.fxanim", 0.5f));
    EXPECT_EQ(fxClassCache.Find("fx/spark.fxanim"), entry);
    EXPECT_EQ(entry->refCount, 1);
    {
        FxRef copy(ref);
        EXPECT_EQ(entry->refCount, 2);
    }
    EXPECT_EQ(entry->refCount, 1);

    // The offset of 0.5 raises only the height: 2 becomes 2.5. Nobody holds the result, so it
    // comes with auto-delete on.
    Fx* spawned = ref.Spawn({1, 2, 3}, {0, 0, 1});
    ASSERT_NE(spawned, nullptr);
    const Vector3 at = spawned->GetPosition();
    EXPECT_FLOAT_EQ(at.x, 1);
    EXPECT_FLOAT_EQ(at.y, 2.5f);
    EXPECT_FLOAT_EQ(at.z, 3);
    EXPECT_EQ(spawned->autoDelete, 1);
    EXPECT_EQ(List().Count(), 1);
    ref.Clear();
    EXPECT_EQ(fxClassCache.Count(), 0);
    EXPECT_TRUE(spawned->IsRunning());  // instances outlive their class
}

TEST_F(FxListTest, AModelEffectRunsItsLifeUndrawnWithFadingOffWithoutTheKey) {
    ScratchDirectory::Write("fx/skin.fxmpmodel", "(lifeTime 2)(texture fx/none)(goDown 1)\n");
    std::unique_ptr<Fx> made(List().CreateFx("fx/skin.fxmpmodel", false));
    auto* model = dynamic_cast<FxMpModel*>(made.get());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->alphaBlendable, 0);
    EXPECT_EQ(model->goDown, 1);
    ASSERT_NE(model->texture, nullptr);
    // No picture is written for fx/none, yet the model has a texture entry. The clone must count
    // its own reference to it, so that either effect can go without taking the texture from the
    // other.
    const int references = model->texture->refCount;
    std::unique_ptr<FxMpModel> clone(model->Clone());
    EXPECT_EQ(clone->texture, model->texture);
    EXPECT_EQ(model->texture->refCount, references + 1);

    clone->Start({0, 0, 0}, {0, 0, 1}, &location);
    EXPECT_FALSE(clone->IsVisible());
    // Even when started it answers that it isn't running; its life shows in what Advance answers.
    EXPECT_FALSE(clone->IsRunning());
    // The bound of 1000 ends the loop should the life never run out. 2 / 0.05 = 40 frames are
    // expected, and the tolerance of 0.051 lets the count be one off, as adding up 0.05 is
    // inexact.
    int frames = 0;
    while (clone->Advance() && frames < 1000) ++frames;
    EXPECT_NEAR(frames * 0.05, 2.0, 0.051);  // 2 s of 0.05 s frames
}

}  // namespace
