#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "foundation/AppState.h"
#include "objects/Object3D.h"
#include "objects/Object3DTestUtil.h"
#include "objects/ObjectsHooks.h"

namespace {

// A layer of the tests' own library: it counts its draws.
class TestLayer : public ObjectModelLayer {
public:
    // The start and stop times are the lengths of the fade in and the fade out in seconds.
    TestLayer(const char* layerName, int layerLevel, float start, float stop) {
        name = layerName;
        level = layerLevel;
        timeStart = start;
        timeStop = stop;
    }
    void Draw(ModelInstance*, const Matrix4x3&, float, float) override { ++draws; }
    int draws = 0;
};

// Set only while an AttachmentsTest runs. FindLayer reads through it without a check, so the hook
// and this pointer must be set and cleared together.
std::map<std::string, TestLayer*>* library = nullptr;

// An unknown name gives null, which AddLayer turns into a null result of its own.
ObjectModelLayer* FindLayer(const char* name) {
    auto it = library->find(name);
    return it == library->end() ? nullptr : it->second;
}

// An effect of the tests: runs until told to stop, remembers what the object did with it.
class TestFx : public ObjectFx {
public:
    void SetPosition(const Vector3& p) override { position = p; }
    void SetDirection(const Vector3&) override {}
    void MoveTo(const Vector3& p) override { position = p; }
    void MoveBy(const Vector3& d) override { position += d; }
    void Start(const Vector3& p, const Vector3&) override { position = p; }
    bool IsRunning() const override { return running; }
    // Answering false says that the effect cannot end by itself, which forces the object to use
    // SetKill.
    bool Finish() override { return false; }
    bool IsSaveable() const override { return false; }
    void SetAutoDelete(bool on) override { autoDelete = on; }
    void SetKill(bool on) override { kill = on; }
    // Starts as true, the state of an effect no object holds. Attaching sets it to false and
    // releasing sets it back, so the tests read from it who is responsible for the effect.
    bool running = true, autoDelete = true, kill = false;
    Vector3 position;
};

class AttachmentsTest : public ::testing::Test {
protected:
    // The layers are members and so new for each test; a flag set on one of them does not reach
    // the next test.
    void SetUp() override {
        layers = {{"freeze", &freeze}, {"shield", &shield}, {"buried", &buried}, {"frost", &frost}};
        library = &layers;
        objectEffectHooks.findModelLayer = FindLayer;
    }
    void TearDown() override {
        objectEffectHooks.findModelLayer = nullptr;
        library = nullptr;
    }
    TestLayer freeze{"freeze", 2, 0.5f, 1.0f};
    TestLayer shield{"shield", 5, 0, 2.0f};
    TestLayer buried{"buried", -1000, 0, 0};
    TestLayer frost{"frost", 2, 0, 0};  // of freeze's level
    std::map<std::string, TestLayer*> layers;
};

}  // namespace

// Of layers of one level the youngest is current, whichever was added first.
TEST_F(AttachmentsTest, OfLayersOfOneLevelTheYoungestIsCurrent) {
    // Both orders are tried, so that neither the name nor the place in the list can decide by
    // accident.
    for (const bool frostFirst : {false, true}) {
        SCOPED_TRACE(frostFirst ? "frost first" : "freeze first");
        Object3D object;
        object.OnScreen().SetShown(true);
        FrameTime frame(0.1);
        object.Attachments().AddLayer(frostFirst ? "frost" : "freeze", 0);
        object.UpdateModelLayers();
        // The second update puts the ages apart: after the last update the first layer is 0.2 s
        // old and the second 0.1 s.
        object.UpdateModelLayers();
        object.Attachments().AddLayer(frostFirst ? "freeze" : "frost", 0);
        object.UpdateModelLayers();
        EXPECT_EQ(object.Attached().CurrentLayer(), frostFirst ? static_cast<ObjectModelLayer*>(&freeze) : &frost);
    }
}

TEST_F(AttachmentsTest, LayersByLevelWithFades) {
    Object3D object;
    object.OnScreen().SetShown(true);
    EXPECT_EQ(object.Attachments().AddLayer("unknown", 1), nullptr);
    ModelLayerRef* f = object.Attachments().AddLayer("freeze", 3);
    ASSERT_NE(f, nullptr);
    FrameTime frame(0.1);
    object.UpdateModelLayers();
    EXPECT_EQ(object.Attached().CurrentLayer(), &freeze);
    // One frame of 0.1 s out of a fade in of 0.5 s gives 0.2.
    EXPECT_NEAR(object.Attached().Layers()[0].Fade(), 0.2f, 1e-5f) << "fading in over 0.5 s";
    // The layer ends at 3 and fades over its last 1.0 s, so at 2.75 there is 0.25 of it left.
    object.Attachments().EditLayers()[0].elapsed = 2.75f;
    EXPECT_NEAR(object.Attached().Layers()[0].Fade(), 0.25f, 1e-5f) << "fading out over its last second";

    // Prolonged: 3 seconds from now.
    object.Attachments().EditLayers()[0].elapsed = 2;
    // Adding a layer that is already there prolongs its entry and makes no second one: an age of 2
    // plus 3 more seconds ends at 5.
    object.Attachments().AddLayer("freeze", 3);
    EXPECT_FLOAT_EQ(object.Attached().Layers()[0].endTime, 5);

    // A duration of 0 means no set end, so these layers stay until they are ended or removed.
    object.Attachments().AddLayer("shield", 0);
    object.Attachments().AddLayer("buried", 0);
    object.UpdateModelLayers();
    EXPECT_EQ(object.Attached().CurrentLayer(), &shield) << "the highest level wins";
    object.Attachments().EndLayer("shield");
    // Ending a layer leaves it time to fade out, here the shield's 2 seconds. The shield is found
    // at index 2 although it was added second, so the list does not follow the order of adding.
    EXPECT_NEAR(object.Attached().Layers()[2].endTime, object.Attached().Layers()[2].elapsed + 2, 1e-5f);
    object.RemoveModelLayer("shield");
    object.RemoveModelLayer("freeze");
    // Only the buried layer is left now. The current layer is right without another update, since
    // removing a layer chooses again by itself.
    EXPECT_EQ(object.Attached().CurrentLayer(), nullptr) << "a level of -1000 never becomes current";
    object.OnScreen().SetShown(false);
    object.Attachments().AddLayer("freeze", 0);
    object.UpdateModelLayers();
    EXPECT_EQ(object.Attached().CurrentLayer(), nullptr) << "off screen: no current layer";

    // Layers that have ended are dropped.
    object.OnScreen().SetShown(true);
    // After one frame of 0.1 s the layer has not reached 0.15 yet; the second takes it to 0.2 and
    // it goes.
    object.Attachments().AddLayer("shield", 0.15f);
    object.UpdateModelLayers();
    object.UpdateModelLayers();
    for (const ModelLayerRef& r : object.Attached().Layers()) EXPECT_NE(r.layer, &shield);

    // The flag sits on the layer itself, not on the object's entry for it, and takes the layer off
    // although it has no end time.
    shield.stateFlags = ObjectModelLayer::kRemoveOnDie;
    object.Attachments().AddLayer("shield", 0);
    object.RemoveModelLayersWithFlag(ObjectModelLayer::kRemoveOnDie);
    for (const ModelLayerRef& r : object.Attached().Layers()) EXPECT_NE(r.layer, &shield);
}

// The update enters its passes over effects, sounds and layers only for an object that carries some: what
// each pass does for an object that does carry them still happens through the update itself, also when the
// object was at rest (its passes asleep) before it took them on.
TEST_F(AttachmentsTest, UpdateRunsThePassesOfWhatTheObjectCarries) {
    FrameTime frame(0.1);
    TestFx stopped, running;
    stopped.running = false;
    struct Case {
        // Plain function pointers, so the lambdas cannot capture anything and get all they need as
        // arguments.
        const char* what;
        void (*arrange)(Object3D&, TestFx& stopped, TestFx& running, TestLayer& layer);
        bool (*holds)(const Object3D&, const TestFx& stopped, const TestFx& running);
    };
    const Case cases[] = {
        {"a current layer left from a list emptied by hand is cleared",
         [](Object3D& o, TestFx&, TestFx&, TestLayer& layer) { o.Attachments().SetCurrentLayer(&layer); },
         [](const Object3D& o, const TestFx&, const TestFx&) { return o.Attached().CurrentLayer() == nullptr; }},
        {"a layer that has ended is dropped",
         [](Object3D& o, TestFx&, TestFx&, TestLayer&) { o.Attachments().AddLayer("shield", 0.05f); },
         [](const Object3D& o, const TestFx&, const TestFx&) { return o.Attached().Layers().empty(); }},
        {"a layer still running stays",
         [](Object3D& o, TestFx&, TestFx&, TestLayer&) { o.Attachments().AddLayer("shield", 5); },
         [](const Object3D& o, const TestFx&, const TestFx&) { return o.Attached().Layers().size() == 1u; }},
        {"a stopped effect is released, a running one follows the object",
         [](Object3D& o, TestFx& s, TestFx& r, TestLayer&) {
             o.Attachments().AddEffect(&s, nullptr, 0);
             o.Attachments().AddEffect(&r, nullptr, 1);
         },
         [](const Object3D& o, const TestFx& s, const TestFx& r) {
             return o.Attached().Effects().size() == 1u && s.autoDelete && r.position.x == 4 && r.position.y == 1;
         }},
        {"a sound the sound system no longer has is forgotten",
         [](Object3D& o, TestFx&, TestFx&, TestLayer&) { o.Attachments().EditSounds() = {424242}; },
         [](const Object3D& o, const TestFx&, const TestFx&) { return o.Attached().Sounds().empty(); }},
    };
    for (const Case& c : cases) {
        Object3D object;
        // The two effects are shared by all rows, so what an earlier row did to them is undone
        // first.
        stopped.autoDelete = running.autoDelete = true;
        running.position = {};
        // An update with nothing attached puts the passes to sleep. Attaching alone must wake them
        // again, before the next update, or that update would skip the new layer, effect or sound.
        object.Update();
        ASSERT_FALSE(object.PassesAwake());
        c.arrange(object, stopped, running, shield);
        EXPECT_TRUE(object.PassesAwake()) << c.what;
        // With the object at x 4, an effect attached at height 1 has to end up at x 4 and y 1.
        object.Place(4, 0, 0);
        object.Update();
        EXPECT_TRUE(c.holds(object, stopped, running)) << c.what;
        // The effects belong to the test and are used by the next row, so the object lets go of
        // them before it is destroyed.
        object.Attachments().ClearEffects();
    }
}

TEST_F(AttachmentsTest, EffectsLeaveWhenDoneOrLongOffScreen) {
    Object3D object;
    TestFx a, b, c;
    EXPECT_EQ(object.Attachments().AddEffect(nullptr, nullptr, 0), nullptr);
    object.Attachments().AddEffect(&a, nullptr, 2);
    object.Attachments().AddEffect(&b, nullptr, 0);
    object.Attachments().AddEffect(&c, nullptr, 0);
    EXPECT_FALSE(a.autoDelete) << "the effect list leaves it while attached";
    object.Place(1, 1, 1);
    object.UpdateAttachedEffects();
    // The object stands at y 1 and the effect was attached at height 2, hence 3.
    EXPECT_FLOAT_EQ(a.position.y, 3) << "the object's position raised by the height";
    b.running = false;
    object.UpdateAttachedEffects();
    EXPECT_EQ(object.Attached().Effects().size(), 2u);
    EXPECT_TRUE(b.autoDelete) << "released to the effect list";
    // Both remaining effects still run, so only the long time off screen can be what removes them.
    object.OnScreen().SetTimeOff(5.1f);
    object.UpdateAttachedEffects();
    EXPECT_TRUE(object.Attached().Effects().empty());
    EXPECT_TRUE(a.autoDelete && c.autoDelete);
}

TEST_F(AttachmentsTest, StaticEffectsRunWhileInALocation) {
    // Static, so that the lambda below can reach it without a capture and still fit the hook's
    // function pointer.
    static TestFx* made = nullptr;
    objectEffectHooks.createFx = [](const char* file) -> ObjectFx* {
        if (std::string(file) != "data\\fx\\smoke.fxparticle") return nullptr;
        made = new TestFx();
        return made;
    };
    Object3D object;
    object.AddStaticFx("data\\fx\\smoke.fxparticle", "smoke", 1.5f, nullptr);
    object.AddStaticFx("data\\fx\\none.fxanim", nullptr, 0, nullptr);
    object.Place(2, 0, 0);
    // Entering the location is what creates the static effects. The second file makes none, which
    // must not disturb the first.
    object.OnAdded();
    ASSERT_NE(made, nullptr);
    // The object has switched off automatic deletion, so the test takes over the effect it made.
    std::unique_ptr<TestFx> owned(made);
    EXPECT_EQ(made->attachedToObject, 1);
    EXPECT_FALSE(made->autoDelete);
    object.Attachments().FollowStaticFx(object.Model(), object.GetPosition());
    EXPECT_FLOAT_EQ(made->position.y, 1.5f);
    object.Attachments().StopStaticFxByName("smoke");
    EXPECT_TRUE(made->kill) << "an effect that cannot finish by itself is killed";
    // The entry stays in the list and only its effect is cleared.
    EXPECT_EQ(object.Attached().StaticEffects()[0].effect, nullptr);
    // The fixture clears only the layer hook, so this one has to be put back here.
    objectEffectHooks.createFx = nullptr;
}

TEST_F(AttachmentsTest, ParticleSlotsOwnTheirEmitters) {
    class CountedEmitter : public ObjectEmitter {
    public:
        // The count lives outside the emitter, so it can still be read once the emitter is gone.
        explicit CountedEmitter(int* counter) : freed(counter) {}
        ~CountedEmitter() override { ++*freed; }
        void Start(double) override { ++starts; }
        void Stop() override { ++stops; }
        int* freed;
        int starts = 0, stops = 0;
    };
    int freed = 0;
    Object3D object;
    std::unique_ptr<ObjectEmitter> emitter = std::make_unique<CountedEmitter>(&freed);
    // The emitter goes in by reference and is taken only on success, which is why it can be used
    // again below.
    EXPECT_EQ(object.AttachParticleToBone(emitter, "smoke", "bone"), -1) << "no model: refused, not slot 0";
    ASSERT_NE(emitter, nullptr) << "a refused emitter stays with the caller";
    // The slots themselves, on the object's attachments: a slot that holds an emitter frees it when cleared.
    ObjectAttachments attached;
    // No slot is made before the first emitter: every question and clearing answers as for empty slots.
    EXPECT_EQ(attached.FindSlot("Smoke"), -1);
    // The const access answers for a slot that was never made, where the other one is meant for
    // filling slots.
    EXPECT_EQ(std::as_const(attached).Slot(3).emitter, nullptr);
    attached.StartSlot(3, 1);
    attached.ClearSlots();
    attached.Slot(3).emitter = std::move(emitter);
    attached.Slot(3).name = "Smoke";
    EXPECT_EQ(attached.FindSlot("smoke"), -1) << "names compare case-sensitively";
    EXPECT_EQ(attached.FindSlot("Smoke"), 3);
    attached.StartSlot(3, 2);
    attached.StopSlot(11);
    // One start and not two: the StartSlot before the emitter was put in found an empty slot and
    // did nothing, as did StopSlot on slot 11.
    EXPECT_EQ(static_cast<CountedEmitter*>(attached.Slot(3).emitter.get())->starts, 1);
    // Clearing frees the emitter and forgets the name along with it.
    attached.ClearSlot(3);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(attached.FindSlot("Smoke"), -1);
}
