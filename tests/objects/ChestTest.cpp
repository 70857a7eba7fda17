// The chest with a real skeletal model: its effect lists, idle and hit animations, breaking with or without
// an item, the fade-out and removal, and its die handler in the script state.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "../models/ModelFixtures.h"
#include "foundation/AppState.h"
#include "foundation/Console.h"
#include "foundation/Parcon.h"
#include "lua4/Lua4.h"
#include "models/AnimEvent.h"
#include "models/ModelInstance.h"
#include "models/ModelsHooks.h"
#include "objects/Chest.h"
#include "objects/Object3DTestUtil.h"
#include "objects/ObjectsHooks.h"
#include "objects/ObjectsTestUtil.h"
#include "script/ScriptHost.h"
#include "support/FuzzSeeds.h"
#include "support/ScriptTestFixture.h"

namespace {

// The effect classes the effects subsystem would provide: the files named "*.fx*" exist, with their
// references counted; and the effect lists started.
struct EffectLog {
    // Static because the hooks below are static functions with no object to keep state in. The
    // records therefore outlive a test, and Install has to clear them.
    static inline std::map<std::string, int> references;
    struct Spawn {
        std::vector<std::string> classes;
        Vector3 position, direction;
        bool autoDelete;
        LocationView* location;
    };
    // Holds one record per call of the spawn hook, so its size tells how often a breaking chest
    // started effects.
    static inline std::vector<Spawn> spawns;

    static bool Get(const char* file, bool addReference) {
        // A name without ".fx" has no class. That is how the tests get a chest to ignore entries
        // such as gone.txt.
        if (std::string(file).find(".fx") == std::string::npos) return false;
        if (addReference) ++references[file];
        return true;
    }
    // Giving back a file that was not referenced leaves -1 in the map, so the check for zero
    // counts catches too many releases as well as too few.
    static void Release(const char* file) { --references[file]; }
    static int SpawnNamed(const std::vector<std::string>& classes, const Vector3& position, const Vector3& direction,
                          bool autoDelete, LocationView* location) {
        spawns.push_back({classes, position, direction, autoDelete, location});
        return static_cast<int>(classes.size());
    }
    static void Install() {
        references.clear();
        spawns.clear();
        modelHooks.getFxClass = Get;
        modelHooks.releaseFxClass = Release;
        objectEffectHooks.spawnNamed = SpawnNamed;
    }
    static void Remove() {
        modelHooks.getFxClass = nullptr;
        modelHooks.releaseFxClass = nullptr;
        objectEffectHooks.spawnNamed = nullptr;
    }
};

// Drops are recorded and succeed.
std::vector<GameObject*> droppedItems;
// Returning true tells the chest that the drop worked. The list keeps plain pointers and does not
// own the items.
bool RecordDrop(GameObject* item, const Vector3&, const Vector3*) {
    droppedItems.push_back(item);
    return true;
}

class ChestTest : public modeltest::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // The hooks must be in place before a chest is made, since loading its definition looks up
        // the effect classes and takes references.
        EffectLog::Install();
        droppedItems.clear();
        objectHooks.dropItem = RecordDrop;
        // Idle, hit and die share one movement file, so the tests tell them apart by name. The
        // plain model written next has a die animation but neither idle nor hit.
        modeltest::WriteChainModel(
            "(animation move.raw.anm idle)\n(animation move.raw.anm hit)\n(animation move.raw.anm die)\n");
        Write("m/plain.mdl", "(skeleton chain.raw.skl)\n(mesh quad.raw.msh)\n(animation move.raw.anm die)\n");
    }
    void TearDown() override {
        // The chests must go while the effect hooks are still installed, because they give back
        // their references through them. The location member itself is destroyed after TearDown,
        // which would be too late.
        location.objects.Clear();
        objectHooks.dropItem = nullptr;
        EffectLog::Remove();
        ModelTest::TearDown();
    }

    // A chest made by the object factory from a definition file, added to the location.
    Chest* Make(const std::string& text, const char* file = "box.chest") {
        Write(std::string("data/") + file, text);
        GameObject* object = location.objects.CreateObject((std::string("data\\") + file).c_str(), nullptr, true);
        // Null when the factory made nothing or made an object of another class, so callers check
        // the result before using it.
        return dynamic_cast<Chest*>(object);
    }

    // One frame as the location runs it: the visible pass advances the animation, then the update.
    static void Frame(Chest* chest) {
        chest->TickVisible();
        chest->Update();
    }

    // Asks about channel 0, and answers false for a chest without a model.
    static bool Animating(const Chest* chest) { return chest->Model() && chest->Model()->IsAnimating(0); }

    TestLocation location;
};

}  // namespace

TEST_F(ChestTest, FactoryKeysAndEffectClassReferences) {
    Chest* chest = Make(
        "(model \"m\\\\chain.mdl\") (fxDieEmpty \"smoke.fxparticle\") (fxDieEmpty \"gone.txt\")\n"
        "(fxDieFull \"gold.fxparticle\") (fxDieFull \"smoke.fxparticle\") (hp 3)\n",
        "BOX.CHEST");
    ASSERT_NE(chest, nullptr) << "the extension chest, in any case, makes a chest";
    EXPECT_STREQ(chest->ClassName(), "Chest");
    // The low 16 bits must hold exactly these three kinds; the bits above them are left out of the
    // comparison.
    EXPECT_EQ(chest->kind & 0xFFFF, kKindObject3D | kKindToDestroy | kKindChest);
    EXPECT_FLOAT_EQ(chest->Vitals().DropChance(), 0);
    EXPECT_FLOAT_EQ(chest->Vitals().TimeRemoveAfterDie(), 0.5f);
    EXPECT_EQ(chest->hasIdle, 1);
    EXPECT_EQ(chest->dieEffectsEmpty, std::vector<std::string>{"smoke.fxparticle"})
        << "a class no cache makes is ignored";
    EXPECT_EQ(chest->dieEffectsFull, (std::vector<std::string>{"gold.fxparticle", "smoke.fxparticle"}));
    // The smoke file stands in both lists, and each of the two entries takes a reference of its
    // own.
    EXPECT_EQ(EffectLog::references["smoke.fxparticle"], 2);

    auto* copy = static_cast<Chest*>(chest->Clone());
    EXPECT_GT(copy->id.Value(), 0) << "the clone joins the chest's location";
    EXPECT_EQ(copy->dieEffectsFull, chest->dieEffectsFull);
    EXPECT_EQ(copy->hasIdle, 1);
    // The clone takes its own references: smoke twice per chest makes 4, gold once per chest makes
    // 2. Either chest can then be removed without disturbing the other's effects.
    EXPECT_EQ(EffectLog::references["smoke.fxparticle"], 4);
    EXPECT_EQ(EffectLog::references["gold.fxparticle"], 2);
    location.objects.Remove(copy, true);
    location.objects.Remove(chest, true);
    for (const auto& [file, count] : EffectLog::references)
        EXPECT_EQ(count, 0) << file << ": every reference is given back";
}

TEST_F(ChestTest, IdleRestartsAfterItEndsAndAfterAHit) {
    // With 0.25 s a frame, six frames are 1.5 s, enough to run past an animation of 1 s.
    FrameTime frame(0.25);
    Chest* chest = Make("(model \"m\\\\chain.mdl\")");
    ASSERT_NE(chest, nullptr);
    Frame(chest);
    EXPECT_STREQ(chest->Animation().Name(), "idle");
    for (int i = 0; i < 6; ++i) Frame(chest);  // past the end of the 1 s idle
    EXPECT_STREQ(chest->Animation().Name(), "idle");
    EXPECT_TRUE(Animating(chest)) << "the idle started again";

    // The hit replaces the idle at once, before a frame has run. The idle comes back from the
    // chest's own update when the hit has ended.
    EXPECT_TRUE(chest->OnHit(0));
    EXPECT_STREQ(chest->Animation().Name(), "hit");
    Frame(chest);
    EXPECT_STREQ(chest->Animation().Name(), "hit") << "the hit plays out";
    for (int i = 0; i < 6; ++i) Frame(chest);
    EXPECT_STREQ(chest->Animation().Name(), "idle");

    Chest* still = Make("(model \"m\\\\plain.mdl\")", "plain.chest");
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->hasIdle, 0);
    // The update must not start an idle the model lacks; the animation's name stays empty.
    Frame(still);
    EXPECT_FALSE(Animating(still)) << "without an idle the whole chest stands still";
    EXPECT_STREQ(still->Animation().Name(), "");
}

TEST_F(ChestTest, BreakingSpawnsTheListForItsContentsAndDropsTheItem) {
    struct Case {
        bool withItem;
        std::vector<std::string> spawned;  // empty: nothing started
    };
    const Case cases[] = {
        {true, {"gold.fxparticle"}},
        {false, {"smoke.fxparticle"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withItem ? "full" : "empty");
        EffectLog::spawns.clear();
        droppedItems.clear();
        Chest* chest = Make(
            "(model \"m\\\\chain.mdl\") (fxDieEmpty \"smoke.fxparticle\") (fxDieFull \"gold.fxparticle\")"
            " (hp 2) (boundingRadius 3)");
        ASSERT_NE(chest, nullptr);
        // Position, heading, bucket radius and cell links are set first, then checked. Otherwise
        // the later checks that breaking clears the buckets and radii could pass on a chest that
        // had none.
        chest->PlaceOnArea({5, 0, 7}, false);
        chest->Pose().SetAngle(90);
        chest->Box().SetBucketRadius(4);
        chest->UpdateCellLinks();
        ASSERT_TRUE(location.buckets.count(chest));
        ASSERT_NE(chest->Footing().Walker(), nullptr);
        ASSERT_FLOAT_EQ(chest->Footing().Walker()->radius, 3);
        // The test owns this item until SetDropItem gives it to the chest. In the empty case it is
        // not handed over and is deleted below.
        auto* item = new Probe(kKindItem);
        if (c.withItem) chest->SetDropItem(item);

        // Of 2 hit points one is left, so the chest plays its hit animation and starts no effects.
        EXPECT_FLOAT_EQ(chest->Damage(1, nullptr, nullptr, 0, 0, false), 1);
        EXPECT_STREQ(chest->Animation().Name(), "hit");
        EXPECT_TRUE(EffectLog::spawns.empty());
        // 5 is more than the 1 point left. One call has to do the whole break: state, animation,
        // buckets, radii, effects and drop.
        chest->Damage(5, nullptr, nullptr, 0, 0, false);
        EXPECT_EQ(chest->state, ToDestroy::kStateDead) << "exactly dead";
        EXPECT_STREQ(chest->Animation().Name(), "die");
        EXPECT_FALSE(location.buckets.count(chest)) << "the broken chest left the buckets";
        EXPECT_FLOAT_EQ(chest->Footing().Walker()->radius, 0);
        EXPECT_FLOAT_EQ(chest->Box().BucketRadius(), 0);
        ASSERT_EQ(EffectLog::spawns.size(), 1u);
        EXPECT_EQ(EffectLog::spawns[0].classes, c.spawned);
        EXPECT_FLOAT_EQ(EffectLog::spawns[0].position.x, 5);
        EXPECT_FLOAT_EQ(EffectLog::spawns[0].position.z, 7);
        // The effects follow the chest's heading: an angle of 90 set above points along z.
        EXPECT_NEAR(EffectLog::spawns[0].direction.z, 1, 1e-6f);
        EXPECT_TRUE(EffectLog::spawns[0].autoDelete);
        EXPECT_EQ(EffectLog::spawns[0].location, &location);
        if (c.withItem) {
            ASSERT_EQ(droppedItems.size(), 1u);
            EXPECT_EQ(droppedItems[0], item);
            EXPECT_GT(item->id.Value(), 0) << "the dropped item joins the location";
            // The chest lets go of the item once it is dropped, so the location is left as the
            // single owner.
            EXPECT_EQ(chest->DropItem(), nullptr);
        } else {
            EXPECT_TRUE(droppedItems.empty());
            delete item;
        }

        // Dying again must not start the effects or drop the item a second time, so both counts
        // stay as they were.
        chest->Die();
        EXPECT_EQ(EffectLog::spawns.size(), 1u) << "a second death does nothing";
        EXPECT_EQ(droppedItems.size(), c.withItem ? 1u : 0u);
    }

    // No effect lists at all: the chest breaks without effects.
    EffectLog::spawns.clear();
    // The one effect named here has no class and is ignored, which leaves the list empty. Breaking
    // must then skip the spawn hook altogether.
    Chest* bare = Make("(model \"m\\\\chain.mdl\") (fxDieEmpty \"none.txt\")", "bare.chest");
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->dieEffectsEmpty.empty());
    bare->Die();
    EXPECT_TRUE(bare->IsDead());
    EXPECT_TRUE(EffectLog::spawns.empty());
}

// A chest as the game makes it, from its definition through the object factory or from a location's object
// file: it holds the item its "itemOnDie" names from the start, and drops that item when broken. A file that
// makes no item leaves the chest empty.
TEST_F(ChestTest, AChestMadeFromItsDefinitionHoldsTheItemItNamesAndDropsIt) {
    // Files ending in .loot become probes that carry the item kind. The chest keeps what its
    // definition names if that bit is set, which is why the lamp, a plain object, is turned away.
    RegisterObjectClass("loot", [] { return static_cast<GameObject*>(new Probe(kKindObject3D | kKindItem)); });
    Write("data/tongs.loot", "(name \"tongs\")\n");
    Write("data/lamp.object3d", "(model \"m\\\\plain.mdl\")\n");
    Write("data/place.dyn", "(obj \"data\\\\box.chest\"\n (id 1)\n (pos 120 2 360)\n)\n");
    struct Case {
        const char* itemOnDie;
        bool fromLocationFile;
        bool holdsItem;
    };
    const Case cases[] = {
        {"data\\tongs.loot", false, true},
        {"data\\tongs.loot", true, true},
        {"data\\lamp.object3d", false, false},  // an object, not an item
        {"data\\tongs.none", true, false},      // no class makes it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.itemOnDie) + (c.fromLocationFile ? " from the location's file" : " by the factory"));
        droppedItems.clear();
        // The name in the definition is what FindId looks up when the chest comes from the
        // location's file.
        const std::string definition =
            std::string("(name \"box\") (model \"m\\\\chain.mdl\") (hp 2) (itemOnDie \"") + c.itemOnDie + "\")";
        Chest* chest = nullptr;
        if (c.fromLocationFile) {
            Write("data/box.chest", definition);
            location.objects.LoadAll("data/place.dyn");
            chest = dynamic_cast<Chest*>(location.objects.Get(location.objects.FindId("box")));
        } else {
            chest = Make(definition);
        }
        ASSERT_NE(chest, nullptr);
        ASSERT_EQ(chest->DropItem() != nullptr, c.holdsItem);
        // Read before the damage, because the chest has given the pointer up by the time it is
        // broken.
        GameObject* item = chest->DropItem();
        if (item) {
            EXPECT_TRUE(item->kind & kKindItem);
            // An id of 0 or less and no location mean that the chest alone holds the item.
            // Dropping it gives it a positive id.
            EXPECT_LE(item->id.Value(), 0) << "held outside the object manager until dropped";
            EXPECT_EQ(item->location, nullptr);
        }
        chest->Damage(5, nullptr, nullptr, 0, 0, false);
        ASSERT_TRUE(chest->IsDead());
        if (c.holdsItem) {
            ASSERT_EQ(droppedItems, std::vector<GameObject*>{item});
            EXPECT_GT(item->id.Value(), 0) << "the dropped item joins the location";
        } else {
            EXPECT_TRUE(droppedItems.empty());
        }
        // The chests of the next case use the same name, and the location's file also the same id,
        // so this one has to be gone before they are made.
        location.objects.Clear();
    }
}

TEST_F(ChestTest, BrokenChestFadesOutAfterItsDieAnimationThenGoes) {
    struct Case {
        const char* name;
        float timeRemoveAfterDie;
        float alphaBefore;
        bool removed;
    };
    const Case cases[] = {
        {"fades", 0.5f, 1.0f, true},
        {"time 0 stays broken", 0.0f, 1.0f, false},
        {"already transparent", 0.5f, 0.0f, false},
    };
    // At 0.1 s a frame the die animation of 1 s takes ten frames and the fade of 0.5 s five.
    FrameTime frame(0.1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Chest* chest = Make("(model \"m\\\\chain.mdl\")");
        ASSERT_NE(chest, nullptr);
        // Set after the definition is loaded and before Die, so it replaces the default of 0.5. A
        // time of 0 means that the broken chest is kept.
        chest->Vitals().SetTimeRemoveAfterDie(c.timeRemoveAfterDie);
        chest->Alpha().Set(c.alphaBefore);
        chest->Die();
        int frames = 0;
        float removeLimitSeen = 0;
        // Two of the cases are not meant to request removal; the limit of 100 frames, 10 s, ends
        // the loop for them.
        while (!chest->removeRequested && frames < 100) {
            Frame(chest);
            ++frames;
            if (frames <= 9) {
                EXPECT_FLOAT_EQ(chest->RemoveTimer().Limit(), 0) << "no fade while the die animation plays";
            }
            // Keeps the largest limit seen, so the check after the loop does not depend on what
            // the timer holds in the last frame.
            removeLimitSeen = std::max(removeLimitSeen, chest->RemoveTimer().Limit());
        }
        EXPECT_EQ(chest->removeRequested != 0, c.removed);
        if (c.removed) {
            EXPECT_FLOAT_EQ(removeLimitSeen, 0.5f) << "the fade's time is the remove time";
            // The fade starts in the update of the frame the animation ends (the 10th) and counts from there.
            EXPECT_NEAR(frames, 14, 1) << "1 s of die animation, then 0.5 s of fading";
            EXPECT_LT(chest->Visibility().BaseAlpha(), 0.05f);
        } else {
            EXPECT_EQ(frames, 100);
            EXPECT_FLOAT_EQ(chest->Visibility().BaseAlpha(), c.alphaBefore);
        }
        location.objects.Remove(chest, true);
    }
}

using ChestScripts = ScriptTest;

TEST_F(ChestScripts, DieHandlerRunsProtected) {
    TestLocation location;
    ASSERT_EQ(Run("function Broken(id) brokenId = id end\n"
                  "function Faulty(id) error(\"no\") end\n"),
              0);
    struct Case {
        const char* handler;
        bool scriptError;
    };
    // The handler that succeeds runs first. The console's state is read after both cases and
    // nothing in this loop resets it, so an error from an earlier case could be mistaken for a new
    // one.
    for (const Case& c : {Case{"Broken", false}, Case{"Faulty", true}}) {
        SCOPED_TRACE(c.handler);
        auto* chest = new Chest();
        // The location owns the chest from here. The id is read back from the chest afterwards,
        // because the handler receives that number.
        location.objects.Add(chest, -1);
        chest->Vitals().SetDieHandler(c.handler);
        chest->Die();
        // A failing handler must not stop the death itself: the chest is dead in both cases, and
        // the error shows in the console's state.
        EXPECT_TRUE(chest->IsDead());
        EXPECT_EQ(console->GetState() == Console::kScriptError, c.scriptError);
        if (!c.scriptError) {
            // The temporary string lives until the end of this statement, so the pointer from
            // c_str stays valid for the call.
            ExpectGlobals({{"brokenId", std::to_string(chest->id.Value()).c_str()}});
        }
        EXPECT_EQ(lua4::GetTop(luaState), 0) << "the stack is left as found";
    }
}

TEST(ChestMovingObjectFuzzSeeds, DefinitionsParse) {
    // The values are odd on purpose, such as nan, 1e30, a key without a value and a repeated file,
    // but the lists themselves are well formed and must parse before they are stored as seeds.
    const std::vector<std::string> seeds = {
        "(fxDieEmpty \"smoke.fxparticle\") (fxDieFull \"gold.fxparticle\") (fxDieFull \"none.txt\") (hp 3)\n"
        "(rotateSpeed 90) (timeRemoveAfterDie 0) (boundingRadius 2)",
        "(rotateSpeed nan) (fxDieEmpty)",
        "(rotateSpeed 1e30) (fxDieFull \"a.fxanim\") (fxDieFull \"a.fxanim\")",
    };
    for (const std::string& seed : seeds) {
        // The opener is given a pointer to this map, so the map is declared before the parser and
        // outlives it.
        const std::map<std::string, std::string> files{{"d", seed}};
        Parcon parcon(MemoryFileOpener(&files));
        EXPECT_TRUE(parcon.Parse("d", true));
    }
    WriteFuzzSeeds("ChestMovingObjectFuzz", seeds);
}
