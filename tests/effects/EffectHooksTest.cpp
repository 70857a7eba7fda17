// The effects as the models and the game objects reach them through their hooks: an animation's effect
// event, a chest's effect list, and an attached effect saved with its object and brought back at its age;
// the trails, tubes and groups saved and resumed through the same record.

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "../models/ModelFixtures.h"
#include "effects/EffectEntries.h"
#include "effects/FxAnim.h"
#include "effects/FxClassCache.h"
#include "effects/FxCross.h"
#include "effects/FxCrossEx.h"
#include "effects/FxGroup.h"
#include "effects/FxList.h"
#include "effects/FxTube.h"
#include "effects/FxWShaft.h"
#include "foundation/FrameClock.h"
#include "foundation/Parcon.h"
#include "location/Location.h"
#include "models/ModelsHooks.h"
#include "objects/Object3D.h"
#include "objects/Object3DState.h"
#include "objects/ObjectsHooks.h"

namespace {

// Connects the model and object hooks to the real effect functions and gives them a current
// location to put effects in. The hooks, the class cache, the frame time and the current location
// are global, so the tests share them. List() is the effect list of that location and is valid
// only while the location lives.
class EffectHooksTest : public modeltest::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        modelHooks.getFxClass = GetFxClass;
        modelHooks.releaseFxClass = ReleaseFxClass;
        modelHooks.spawnFx = SpawnModelFx;
        objectEffectHooks.createFx = CreateObjectFx;
        objectEffectHooks.spawnFx = SpawnObjectFx;
        objectEffectHooks.spawnNamed = SpawnNamedFx;
        objectEffectHooks.newEffectList = NewEffectList;
        objectEffectHooks.resumeFx = ResumeSavedFx;
        // Ages below are counted in these frames: 20 of them make a second.
        frameClock.actFrameTime = 0.05;
        fxDetailFlags = 31;
        location = std::make_unique<Location>();
        SetCurrentLocation(location.get());
        Write("fx/spark.fxanim", "(lifeTime 5)(width 4)(height 4)\n");
        modeltest::WriteChainModel("(animation move.raw.anm flash (fx 0.1 \"fx/spark.fxanim\" 1.5))\n");
        Write("data/o.object3d", "(model \"m\\\\chain.mdl\")\n");
    }
    void TearDown() override {
        // The global pointer is cleared before the location it refers to is destroyed. The cache
        // goes after the location and the hooks last, so whatever the objects and effects still
        // need from either while they are destroyed is in place.
        SetCurrentLocation(nullptr);
        location.reset();
        fxClassCache.Clear();
        modelHooks = ModelHooks{};
        objectEffectHooks = ObjectEffectHooks{};
        ModelTest::TearDown();
    }
    Object3D* NewObject(Vector3 at) {
        auto* object = new Object3D();
        // Set before Load, because loading can already start effects, which need a location. The
        // list takes the object over in Add, so callers do not delete it.
        object->location = location.get();
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns a pointer.
        EXPECT_TRUE(object->Load("data\\o.object3d", false));
        location->Objects()->Add(object);
        object->Place(at.x, at.y, at.z);
        return object;
    }
    FxList& List() { return *EffectsOf(location.get()); }

    std::unique_ptr<Location> location;
};

TEST_F(EffectHooksTest, AnAnimationEventSpawnsItsCachedEffect) {
    Object3D* object = NewObject({3, 0, 0});
    // Nothing has played yet, so the class was cached by loading the model, not by the event.
    const FxClassEntry* entry = fxClassCache.Find("fx/spark.fxanim");
    ASSERT_NE(entry, nullptr) << "the model's event holds its class";
    ASSERT_TRUE(object->PlayAnimByName("flash", 0, -1, 1));
    // Four frames make 0.2 s, in which the event must come up exactly once.
    for (int i = 0; i < 4; ++i) {
        object->OnScreen().SetShown(true);  // drawn this frame: events of objects out of sight are not shown
        object->TickVisible();
        object->Update();
    }
    ASSERT_EQ(List().Count(), 1);
    auto* spark = dynamic_cast<FxAnim*>(List().At(0));
    ASSERT_NE(spark, nullptr);
    EXPECT_TRUE(spark->IsRunning());
    EXPECT_EQ(spark->GetLocation(), location.get());
}

TEST_F(EffectHooksTest, AStaticEffectFollowsItsBone) {
    Write("data/s.object3d", "(model \"m\\\\chain.mdl\") (fxStatic \"fx/spark.fxanim\" Body_0)\n");
    auto* object = new Object3D();
    object->location = location.get();
    ASSERT_TRUE(object->Load("data\\s.object3d", false));
    location->Objects()->Add(object);
    ASSERT_EQ(List().Count(), 1);
    Fx* effect = List().At(0);
    EXPECT_TRUE(effect->IsAttached());
    // Zero because the object holds the effect; those started for a chest, which nobody holds,
    // have 1.
    EXPECT_EQ(effect->autoDelete, 0);
    ASSERT_TRUE(object->PlayAnimByName("move", 0, -1, 1));
    float lastX = -1;
    for (int i = 0; i < 8; ++i) {
        object->OnScreen().SetShown(true);
        object->TickVisible();
        object->Update();
        Vector3 bone, direction;
        object->Model()->GetBonePosition(object->Model()->FindBone("Body_0"), &bone, &direction);
        // Compared after Update in the same frame, so an effect trailing its bone by one frame
        // would fail.
        EXPECT_FLOAT_EQ(effect->GetPosition().x, bone.x);
        EXPECT_FLOAT_EQ(effect->GetPosition().z, bone.z);
        lastX = bone.x;
    }
    EXPECT_GT(lastX, 0.5f);  // the bone moved, and the effect with it
}

TEST_F(EffectHooksTest, AChestsListIsStartedInTheLocation) {
    ASSERT_NE(objectEffectHooks.spawnNamed, nullptr);
    // The middle file does not exist: it is left out of the count and does not stop the one after
    // it. The same name twice gives two separate effects.
    const int started = objectEffectHooks.spawnNamed({"fx/spark.fxanim", "fx/gone.txt", "fx/spark.fxanim"}, {1, 2, 3},
                                                     {0, 0, 1}, true, location.get());
    EXPECT_EQ(started, 2);
    ASSERT_EQ(List().Count(), 2);
    EXPECT_FLOAT_EQ(List().At(1)->GetPosition().z, 3);
    EXPECT_EQ(List().At(1)->autoDelete, 1);
}

TEST_F(EffectHooksTest, ASavedObjectsAttachedEffectComesBackAtItsHeightAndAge) {
    Object3D* object = NewObject({2, 0, 4});
    // No location is passed, so the effect lands in the current one; that is why List().Update()
    // below ages it.
    ObjectFx* made = objectEffectHooks.spawnFx("fx/spark.fxanim", {2, 0, 4}, {0, 0, 1});
    ASSERT_NE(made, nullptr);
    object->Attachments().AddEffect(made, nullptr, 1.5f);
    for (int i = 0; i < 40; ++i) List().Update();  // 2 s old

    Object3DRecord record;
    object->SaveState(record);
    ASSERT_EQ(record.effects.size(), 1u);
    // Through the saved game's text and back.
    const std::string text = "(fx " + SavedEffectText(record.effects[0]) + ")";
    std::map<std::string, std::string> files{{"save", text}};
    Parcon parcon(MemoryFileOpener(&files));
    ASSERT_TRUE(parcon.Parse("save", true));
    Object3DRecord restored;
    restored.effects.resize(1);
    // The record was wrapped in one fx list, which is element 1 of the root; the reader gets the
    // contents of that list.
    ASSERT_TRUE(ReadSavedEffect((*parcon.root)[1].list, &restored.effects[0]));
    EXPECT_EQ(restored.effects[0].fileName, "fx/spark.fxanim");
    EXPECT_NEAR(restored.effects[0].time, 2.0f, 1e-3);
    EXPECT_FLOAT_EQ(restored.effects[0].height, 1.5f);

    // Removes the old object and its effect, so the single effect counted below can only come from
    // the restored record.
    location->Objects()->Remove(object, true);
    List().Clear();
    // Placed away from the saved spot at (2, 0, 4), so the position checks show that the effect
    // follows its new object and not the saved coordinates.
    Object3D* again = NewObject({6, 0, 1});
    again->RestoreState(restored);
    ASSERT_EQ(List().Count(), 1);
    auto* spark = dynamic_cast<FxAnim*>(List().At(0));
    ASSERT_NE(spark, nullptr);
    EXPECT_NEAR(spark->age, 2.0f, 1e-3);
    EXPECT_EQ(spark->autoDelete, 0) << "held by its object again";
    again->UpdateAttachedEffects();
    const Vector3 at = spark->GetPosition();
    const Vector3 base = again->Model() ? again->Model()->position : again->GetPosition();
    EXPECT_FLOAT_EQ(at.x, base.x);
    EXPECT_FLOAT_EQ(at.y, base.y + 1.5f);
    // Saved at 2 s of its 5: 3 s left.
    int frames = 0;
    while (spark->Advance()) ++frames;
    // 3 s are 60 frames. The call that ends the effect is not counted, so the tolerance is just
    // over one frame.
    EXPECT_NEAR(frames * 0.05, 3.0, 0.051);
}

TEST_F(EffectHooksTest, TrailsTubesAndGroupsComeBackFromTheirSavedRecords) {
    Write("fx/t.fxcross", "(distance 1)(lifeTime 1)\n");
    Write("fx/t.fxcrossEx", "(lifeTime 1)(globalLifeTime 3)\n");
    Write("fx/t.fxwshaft", "(distance 1)(lifeTime 1)(globalLifeTime 3)\n");
    Write("fx/t.fxtube", "(ringPoints 4)(lifeTime 1)\n");
    Write("fx/t.fxgroup", "(lifeTime 3)(Fx \"fx/t.fxwshaft\")\n");
    Write("fx/t.fxstech", "(lifeTime 3)(quantity 2)(Fx \"fx/t.fxwshaft\")\n");
    struct Case {
        const char* file;
        // Null for the tube, whose remaining life is not compared; its entry in full is a
        // placeholder.
        float (*left)(Fx&);  // the life the saved age shortens
    } cases[] = {
        {"fx/t.fxcross", [](Fx& fx) { return dynamic_cast<FxCross&>(fx).lifeTime; }},
        {"fx/t.fxcrossEx", [](Fx& fx) { return dynamic_cast<FxCrossEx&>(fx).globalLifeTime; }},
        {"fx/t.fxwshaft", [](Fx& fx) { return dynamic_cast<FxWShaft&>(fx).globalLifeTime; }},
        {"fx/t.fxtube", nullptr},
        {"fx/t.fxgroup", [](Fx& fx) { return dynamic_cast<FxGroup&>(fx).timeLeft; }},
    };
    // The lives from the files above, in the order of cases. After a saved age of 0.5 the cross
    // must have 1 - 0.5 = 0.5 left, the group 3 - 0.5 = 2.5.
    const float full[] = {1, 3, 3, 0, 3};
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto* made = dynamic_cast<Fx*>(objectEffectHooks.spawnFx(c.file, {2, 3, 4}, {0, 0, 1}));
        ASSERT_NE(made, nullptr);
        // Set directly instead of running frames, so the expected remainder is exact.
        made->age = 0.5f;
        ASSERT_TRUE(made->IsSaveable());
        // Taken now because List().Clear() destroys the effect before the comparison. The
        // reference stays good, as type_info objects last until the program ends, while made must
        // not be used after the clear.
        const std::type_info& kind = typeid(*made);
        SavedEffectRecord saved;
        made->FillSaved(&saved);
        const std::string text = "(fx " + SavedEffectText(saved) + ")";
        std::map<std::string, std::string> files{{"save", text}};
        Parcon parcon(MemoryFileOpener(&files));
        ASSERT_TRUE(parcon.Parse("save", true));
        SavedEffectRecord restored;
        ASSERT_TRUE(ReadSavedEffect((*parcon.root)[1].list, &restored));
        List().Clear();
        auto* again = dynamic_cast<Fx*>(ResumeSavedFx(restored, location.get()));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(typeid(*again), kind);
        EXPECT_EQ(again->Name(), c.file);
        EXPECT_TRUE(again->IsRunning());
        EXPECT_EQ(again->GetLocation(), location.get());
        EXPECT_FLOAT_EQ(again->GetPosition().x, 2);
        EXPECT_FLOAT_EQ(again->GetPosition().z, 4);
        if (c.left) {
            EXPECT_NEAR(c.left(*again), full[row] - 0.5f, 1e-5);
        }
        ++row;
    }
    // The orbit is the one kind here that refuses to be saved, so it is kept out of the table,
    // where IsSaveable must hold before FillSaved is called.
    auto* orbit = dynamic_cast<Fx*>(objectEffectHooks.spawnFx("fx/t.fxstech", {0, 0, 0}, {0, 0, 1}));
    ASSERT_NE(orbit, nullptr);
    EXPECT_FALSE(orbit->IsSaveable());
}

}  // namespace
