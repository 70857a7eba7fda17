// Object3D with a real skeletal model: definitions, animation and its events, attachments, saved state.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../models/ModelFixtures.h"
#include "foundation/AppState.h"
#include "models/AnimEvent.h"
#include "objects/Object3D.h"
#include "objects/Object3DState.h"
#include "objects/Object3DTestUtil.h"
#include "objects/ToDestroy.h"
#include "objects/Trajectory.h"

namespace {

// Runs Object3D through its text definitions against a small skeletal model written to disk for
// each test. The fixture supplies the animations, and LoadDefinition writes a definition, loads it
// and fails the test on a fatal message. Tests then play animations, attach models, clone, save
// and restore, reading the result back through the object's accessors. A FrameTime in scope sets
// the length of the frame that AdvanceAnimation steps by, so it has to stand before that call.
// Some tests place the object in a TestLocation, which supplies ground height and the object list.
class Object3DModelTest : public modeltest::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // Animation names are split by dots into a base name, two codes and a variant, so
        // "walk.slow..1" has an empty second code. All five share one motion file, and only
        // "spinner" carries an event: a rotate at 0.25 s with the value 0.5, which sets a spin of
        // 180 degrees a second.
        modeltest::WriteChainModel(
            "(animation move.raw.anm idle)\n"
            "(animation move.raw.anm walk.fast.left.1)\n"
            "(animation move.raw.anm walk.fast.left.2)\n"
            "(animation move.raw.anm walk.slow..1)\n"
            "(animation move.raw.anm spinner (rotate 0.25 0.5))\n");
    }
    // A definition file under data\, made and loaded into the object.
    template <class T>
    void LoadDefinition(T& object, const std::string& text, const char* name = "thing.object3d") {
        Write(std::string("data/") + name, text);
        // The load runs inside FatalOf, so a fatal error comes back as text, and the empty string
        // means that none was raised. Non-fatal complaints therefore pass here and have to be
        // looked for in the console.
        EXPECT_EQ(FatalOf([&] { object.Load((std::string("data\\") + name).c_str(), false); }), "");
    }
};

}  // namespace

TEST_F(Object3DModelTest, DefinitionKeys) {
    Object3D object;
    LoadDefinition(object,
                   "(model \"m\\\\chain.mdl\") (shadow 2 5) (drawShadow 0) (transparent 1) (standardAnim \"idle\")\n"
                   "(cylinderFromPathPos 2) (cylinderFromPathPosCol 0.5)\n"
                   "(attachedModel \"m\\\\chain.mdl\" \"\" \"\")\n"
                   "(attachedModel \"m\\\\chain.mdl\" \"\" \"\" \"gun\" 0)\n"
                   "(particle slot gen.txt bone 1 2 3)\n");
    ASSERT_NE(object.Model(), nullptr);
    EXPECT_EQ(object.Visibility().ShadowKind(), 2);
    EXPECT_FLOAT_EQ(object.Visibility().ShadowSize(), 5);
    EXPECT_FALSE(object.Visibility().DrawsShadow());
    EXPECT_EQ(object.Attached().Transparent(), 1);
    EXPECT_STREQ(object.Animation().Name(), "idle") << "the standard animation starts on load";
    EXPECT_FLOAT_EQ(object.Box().CylinderRadiusFactor(), 2);
    EXPECT_FLOAT_EQ(object.Box().CollisionRadiusFactor(), 0.5f);
    // The list is kept sorted by name, with the unnamed record ahead of "gun". The trailing 0 in
    // the definition of "gun" is a shown flag, so it is stored inverted, as hidden 1; left out,
    // the model is shown.
    ASSERT_EQ(object.Attached().Models().size(), 2u);
    EXPECT_FALSE(object.Attached().Models()[0]->name.has_value()) << "unnamed sorts first";
    EXPECT_EQ(object.Attached().Models()[0]->hidden, 0);
    EXPECT_EQ(object.Attached().Models()[1]->name.value_or(""), "gun");
    EXPECT_EQ(object.Attached().Models()[1]->hidden, 1);
    // The attachedModel line gives no transparency of its own; the 1 found here agrees with the
    // object's (transparent 1).
    EXPECT_EQ(object.Attached().Models()[1]->transparent, 1);
    EXPECT_TRUE(!object.ParticlesPending()) << "consumed after loading";

    Object3D kindOne;
    // The size belongs to shadow kind 2 only: with kind 1 the 5 in the text is passed over and the
    // size stays 0. This definition also names no model, which the checks on the world matrix and
    // on attaching rely on.
    LoadDefinition(kindOne, "(shadow 1 5)", "one.object3d");
    EXPECT_EQ(kindOne.Visibility().ShadowKind(), 1);
    EXPECT_FLOAT_EQ(kindOne.Visibility().ShadowSize(), 0);
    EXPECT_EQ(kindOne.Model(), nullptr);
    Matrix4x3 world;
    EXPECT_FALSE(kindOne.GetWorldMatrix(&world));
    kindOne.AttachModelByName("m\\chain.mdl", nullptr, nullptr, "x", false);
    EXPECT_TRUE(kindOne.Attached().Models().empty()) << "attachments need a model";

    Write("m/empty.mdl", "(scale 2)\n");  // no skeleton: no instance can be made of it
    Object3D broken;
    // The main model loads and just the attachment fails. That is no fatal error, since
    // LoadDefinition would catch one; the object goes on without the attachment and the console
    // names the file.
    LoadDefinition(broken, "(model \"m\\\\chain.mdl\") (attachedModel \"m\\\\empty.mdl\" \"\" \"\")", "b.object3d");
    EXPECT_TRUE(broken.Attached().Models().empty()) << "a model that cannot be loaded is not attached";
    EXPECT_TRUE(ConsoleHas("empty.mdl"));
}

TEST_F(Object3DModelTest, AnimationByNameCodeAndVariant) {
    Object3D object;
    LoadDefinition(object, "(model \"m\\\\chain.mdl\")");
    // The third argument comes back as the limit and the fourth as the speed.
    EXPECT_TRUE(object.PlayAnimByName("walk.slow..1", 0, 2, 1.5f));
    EXPECT_STREQ(object.Animation().Name(), "walk.slow..1");
    EXPECT_FLOAT_EQ(object.Animation().Limit(), 2);
    EXPECT_FLOAT_EQ(object.Animation().Speed(), 1.5f);
    // By default an unknown name is fatal. The trailing false turns that into a plain false
    // return, and in both cases the running animation must stay as it was.
    EXPECT_EQ(FatalOf([&] { object.PlayAnimByName("nothing", 0, 1, 1); }),
              "Object3D:Cal3D: Cannot find animation- nothing");
    EXPECT_FALSE(object.PlayAnimByName("nothing", 0, 1, 1, false));
    EXPECT_STREQ(object.Animation().Name(), "walk.slow..1") << "a failed start changes nothing";

    object.Pose().SetSpin(10);
    // The two packed codes pick "fast" and "left", and the last two arguments bound the variant: 2
    // to 2 leaves only "walk.fast.left.2". Starting the animation also clears the spin of 10 set
    // just before.
    ASSERT_TRUE(object.PlayAnim("walk", 0, 1, 1, PackAnimCode("fast", 4), PackAnimCode("left", 4), 2, 2));
    EXPECT_STREQ(object.Animation().Name(), "walk.fast.left.2");
    EXPECT_EQ(object.Pose().Spin(), 0);
    // With -1 for both bounds the variant is left open. No walk animation has the code "zzz", so
    // the one whose second code is empty is taken.
    ASSERT_TRUE(object.PlayAnim("walk", 0, 1, 1, PackAnimCode("slow", 4), PackAnimCode("zzz", 3), -1, -1));
    EXPECT_STREQ(object.Animation().Name(), "walk.slow..1") << "code 0 stands in for any code";
    EXPECT_FALSE(object.PlayAnim("walk", 0, 1, 1, PackAnimCode("none", 4), 0, -1, -1));

    Object3D bare;
    // Without a model there is nothing to look the name up in, so the start succeeds and the name
    // is merely stored, cut from 40 characters to 31.
    EXPECT_TRUE(bare.PlayAnimByName(std::string(40, 'a').c_str(), 0, 3, 2));
    EXPECT_EQ(std::string(bare.Animation().Name()), std::string(31, 'a'));
}

TEST_F(Object3DModelTest, EventsActOnlyOnScreen) {
    Object3D object;
    LoadDefinition(object, "(model \"m\\\\chain.mdl\")");
    // One step of 0.3 s passes the rotate event at 0.25 s, so a single AdvanceAnimation is enough
    // to reach it.
    FrameTime frame(0.3);
    object.PlayAnimByName("spinner", 0, -1, 1);
    object.OnScreen().SetShown(false);
    object.AdvanceAnimation();
    EXPECT_EQ(object.Pose().Spin(), 0) << "consumed without effect off screen";
    // Playing the animation again rewinds it, so the event is passed a second time, now with the
    // object shown. Without the restart the event would already lie behind the playback time.
    object.PlayAnimByName("spinner", 0, -1, 1);
    object.OnScreen().SetShown(true);
    object.AdvanceAnimation();
    EXPECT_FLOAT_EQ(object.Pose().Spin(), 180) << "half a turn a second";
}

TEST_F(Object3DModelTest, AttachmentsByName) {
    Object3D object;
    LoadDefinition(object, "(model \"m\\\\chain.mdl\")");
    // Names compare without regard to case, so "Gun" and "gun" count as equal. Adding the second
    // neither replaces nor rejects the first, and "axe", added last, still sorts to the front.
    object.AttachModelByName("m\\chain.mdl", nullptr, nullptr, "Gun", false);
    object.AttachModelByName("m\\chain.mdl", nullptr, nullptr, "gun", false);
    object.AttachModelByName("m\\chain.mdl", nullptr, "bone", "axe", false);
    ASSERT_EQ(object.Attached().Models().size(), 3u) << "equal names are both kept";
    EXPECT_EQ(object.Attached().Models()[0]->name.value_or(""), "axe");
    object.Attachments().SetHidden("GUN", true);
    int hidden = 0;
    // The hidden flags are 0 or 1, so their sum counts the hidden records: "GUN" matches two of
    // them but only one is changed.
    for (AttachedModel* record : object.Attached().Models()) hidden += record->hidden;
    EXPECT_EQ(hidden, 1) << "the one the search finds";
    object.Attachments().SetHidden(nullptr, false);

    // This instance is made by the test and handed over, unlike those above that the object loads
    // by name. The object must not delete it on removal, as it is read again afterwards.
    ModelInstance* shared = Create("m\\chain.mdl");
    ASSERT_NE(object.AttachModel(shared, nullptr, nullptr, "item"), nullptr);
    shared->appliedColor = 0x80FFFFFF;
    // A name that matches nothing removes nothing, while a null name removes every attachment, the
    // shared one included.
    object.Attachments().RemoveModels("nothing");
    EXPECT_EQ(object.Attached().Models().size(), 4u);
    object.Attachments().RemoveModels(nullptr);
    EXPECT_TRUE(object.Attached().Models().empty());
    EXPECT_EQ(shared->appliedColor, 0xFFFFFFFFu) << "the shared model lives on, reset to opaque white";
}

TEST_F(Object3DModelTest, CloneJoinsTheLocation) {
    TestLocation location;
    auto* object = new Object3D();
    object->location = &location;
    LoadDefinition(*object, "(model \"m\\\\chain.mdl\") (standardAnim \"idle\")");
    location.objects.Add(object);
    object->Place(3, 4, 5);
    object->Pose().SetAngle(90);
    object->Alpha().Set(0.5f);
    auto* copy = static_cast<Object3D*>(object->Clone());
    EXPECT_GT(copy->id.Value(), 0);
    EXPECT_NE(copy->id, object->id);
    EXPECT_EQ(copy->location, &location);
    ASSERT_NE(copy->Model(), nullptr);
    // The clone gets a model instance of its own, so the two objects do not share playback state.
    EXPECT_NE(copy->Model(), object->Model());
    EXPECT_FLOAT_EQ(copy->GetPosition().z, 5);
    // An angle of 90 degrees points along +z, hence a direction with z equal to 1.
    EXPECT_NEAR(copy->Pose().Direction().z, 1, 1e-6f);
    // Half of 255 is 127.5, which is cut to 127, not rounded up.
    EXPECT_EQ(copy->Visibility().ByteAlpha(), 127);
}

TEST_F(Object3DModelTest, SavedStateRoundTrip) {
    TestLocation location;
    // The ground height equals the y the object is placed at, so standing on the surface after the
    // restore gives the same 2.
    location.groundHeight = 2;
    auto* object = new ToDestroy();
    object->location = &location;
    LoadDefinition(*object, "(model \"m\\\\chain.mdl\") (hp 30)", "a.todestroy");
    location.objects.Add(object);
    object->Place(1, 2, 3);
    object->PlayAnimByName("idle", 0, -1, 1);
    {
        FrameTime frame(0.6);
        object->AdvanceAnimation();
    }
    // Setting the alpha after starting the fade changes the base value but does not cancel the
    // fade; both have to reach the record.
    object->Alpha().Fade(0, 2);
    object->Alpha().Set(0.75f);
    // The path runs from x 1 towards x 11 at 5 units a second, so after one second it stands at 1
    // + 5 = 6, the place expected after the restore.
    ASSERT_TRUE(object->ThrowLinear({11, 2, 3}, 5, 30));
    object->Throw().Path()->Advance(1);
    object->Vitals().SetHp(12);
    object->StartDelayedDamage(4, 1, 2, 3, 4, EnergyTagFromText("en1"));
    object->Pose().SetSpin(45);

    // The object itself makes the kind of record that fits its class, and SaveState then fills it.
    // The flags name each layer of that class, and the reading side relies on them.
    std::unique_ptr<StateRecord> record(object->NewStateRecord());
    object->SaveState(*record);
    EXPECT_EQ(record->typeFlags, kRecordDynamic | kRecordObject3D | kRecordDestroyable);

    auto* restored = new ToDestroy();
    restored->location = &location;
    // The definition is loaded before the state is restored, so the model and its animations exist
    // when the saved playback time is applied to channel 0.
    LoadDefinition(*restored, "(model \"m\\\\chain.mdl\") (hp 30)", "a.todestroy");
    location.objects.Add(restored);
    restored->RestoreState(*record);
    EXPECT_FLOAT_EQ(restored->GetPosition().x, 1);
    EXPECT_FLOAT_EQ(restored->GetPosition().y, 2) << "a destroyable object stands on the walk surface";
    EXPECT_FLOAT_EQ(restored->Visibility().BaseAlpha(), 0.75f);
    EXPECT_FLOAT_EQ(restored->Visibility().AlphaFade().Time(), 2) << "the fade resumes";
    ASSERT_NE(restored->Throw().Path(), nullptr);
    EXPECT_TRUE(restored->Throw().InFlight());
    EXPECT_NEAR(restored->Throw().Path()->current.x, 6, 1e-4f) << "the throw goes on from where it was";
    EXPECT_NEAR(restored->Model()->channels[0].time, 0.6f, 1e-4f);
    EXPECT_FLOAT_EQ(restored->Vitals().Hp(), 12);
    EXPECT_FLOAT_EQ(restored->Vitals().MaxHp(), 30);
    ASSERT_NE(restored->Delayed(), nullptr);
    EXPECT_EQ(restored->Delayed()->energyType, EnergyTagFromText("en1"));
    EXPECT_FLOAT_EQ(restored->Pose().Spin(), 45);

    // A record not made for an Object3D leaves the object as it is.
    StateRecord plain;
    // The spin is first moved to 7, which differs from both the saved 45 and the default 0, so any
    // write by the restore would show.
    restored->Pose().SetSpin(7);
    restored->RestoreState(plain);
    EXPECT_FLOAT_EQ(restored->Pose().Spin(), 7);
}

TEST_F(Object3DModelTest, RestoredAnimationDoesNotReplayPassedEvents) {
    Object3D object;
    LoadDefinition(object, "(model \"m\\\\chain.mdl\")");
    object.OnScreen().SetShown(true);
    object.PlayAnimByName("spinner", 0, -1, 1);
    FrameTime frame(0.4);
    object.AdvanceAnimation();
    ASSERT_FLOAT_EQ(object.Pose().Spin(), 180);
    std::unique_ptr<StateRecord> record(object.NewStateRecord());
    object.SaveState(*record);

    Object3D restored;
    LoadDefinition(restored, "(model \"m\\\\chain.mdl\")");
    restored.RestoreState(*record);
    EXPECT_FLOAT_EQ(restored.Pose().Spin(), 180);
    // The saved spin of 180 came back with the record. It is cleared here so that a replayed
    // rotate event would show up by setting 180 again.
    restored.Pose().SetSpin(0);
    restored.OnScreen().SetShown(true);
    // The step now is 0.1 s, taking playback from the restored 0.4 s to 0.5 s.
    FrameTime shorter(0.1);
    restored.AdvanceAnimation();
    EXPECT_EQ(restored.Pose().Spin(), 0) << "the rotate event at 0.25 s had passed when the game was saved";
    EXPECT_NEAR(restored.Model()->channels[0].time, 0.5f, 1e-4f);
}

// A model follows its object's walker; while the walker stands still the update keeps the model's place and its
// world matrix, and the matrix kept is the one made afresh. A height offset changed by hand, or a walker
// moved, still places the model at the next update.
TEST_F(Object3DModelTest, TheModelFollowsTheWalkerAndKeepsItsMatrixStandingStill) {
    TestLocation location;
    location.hasGround = true;
    location.groundHeight = 2;
    Object3D object;
    LoadDefinition(object, "(model \"m\\\\chain.mdl\")");
    object.location = &location;
    object.PlaceOnArea({10, 0, 20}, false);
    ASSERT_NE(object.Footing().Walker(), nullptr);
    object.Update();
    // The translation is kept as a reference, because the loop below compares how far the matrix
    // moved and not its absolute place.
    const Vector3 standing = object.Model()->GetWorldMatrix().t;
    object.Update();
    EXPECT_TRUE(object.Model()->worldMatrixValid) << "standing still: the matrix is kept";
    const Matrix4x3 kept = object.Model()->GetWorldMatrix();
    // Dropping the valid flag forces the matrix to be computed again from the same inputs; the
    // byte comparison then allows no rounding difference at all.
    object.Model()->worldMatrixValid = false;
    const Matrix4x3 fresh = object.Model()->GetWorldMatrix();
    EXPECT_EQ(std::memcmp(&kept, &fresh, sizeof kept), 0) << "the kept matrix is the one made afresh";

    struct Case {
        const char* what;
        void (*change)(Object3D&);
        Vector3 model;
    };
    // The cases run in order on one object and build on each other: the walker goes to x 15, the
    // offset of 3 then lifts the model from y 2 to 5, and the last case expects that height to be
    // held without any change.
    const Case cases[] = {
        {"a walker moved",
         [](Object3D& o) {
             // The walker is moved directly, without telling the object, so the update itself has
             // to notice the new position.
             o.Footing().Walker()->position = {15, 2, 20};
         },
         {15, 2, 20}},
        {"a height offset set by hand", [](Object3D& o) { o.Pose().SetHeightOffset(3); }, {15, 5, 20}},
        {"standing still again", [](Object3D&) {}, {15, 5, 20}},
    };
    for (const Case& c : cases) {
        c.change(object);
        object.Update();
        EXPECT_EQ(object.Model()->position.x, c.model.x) << c.what;
        EXPECT_EQ(object.Model()->position.y, c.model.y) << c.what;
        EXPECT_EQ(object.Model()->position.z, c.model.z) << c.what;
        const Vector3 t = object.Model()->GetWorldMatrix().t;
        EXPECT_NEAR(t.x - standing.x, c.model.x - 10, 1e-4f) << c.what << ": the matrix moved with the model";
        EXPECT_NEAR(t.y - standing.y, c.model.y - 2, 1e-4f) << c.what;
    }
}
