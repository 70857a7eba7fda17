// The figures of the sample game's fight as the repository ships them (tools/models: make_apprentice.sh,
// make_hound.sh, make_items.sh), loaded through the engine's own model cache: the bones the actors and items
// look for, the animations with their events, poses that do what their names say, and the hound drawn on
// the real device.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ModelFixtures.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawGlobals.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureCache.h"
#include "models/AnimEvent.h"
#include "platform/files/PathResolver.h"
#include "support/DrawFixture.h"

namespace {

// Runs the test from the repository's root, where the data lives.
class InSourceFolder {
public:
    InSourceFolder() : previous(std::filesystem::current_path()) {
        std::filesystem::current_path(std::getenv("VELT_SOURCE_DIR"));
        pathResolver.ForgetAll();
    }
    ~InSourceFolder() {
        std::filesystem::current_path(previous);
        pathResolver.ForgetAll();
    }

private:
    std::filesystem::path previous;
};

struct Figure {
    const char* file;
    std::vector<const char*> bones;
    // An animation and the event kinds it holds, in time order.
    std::vector<std::pair<const char*, std::vector<int32_t>>> anims;
};

const Figure kFigures[] = {
    {"data\\models\\apprentice\\apprentice.mdl",
     {"pelvis", "head", "hand_r", "grip_r", "grip_l", "fx_chest", "fx_head"},
     {{"idle", {}},
      {"walk", {}},
      {"run", {}},
      {"bore", {}},
      {"attack", {kEventSound, kEventShaftBegin, kEventAttack, kEventFx, kEventShaftEnd}},
      {"hit", {}},
      {"guard", {}},
      {"die", {kEventDie}}}},
    {"data\\models\\hound\\hound.mdl",
     {"pelvis", "head", "jaw", "tail", "shin_fl", "shin_br", "fx_body", "fx_head", "mouth"},
     {{"idle", {}},
      {"walk", {}},
      {"run", {}},
      {"attack", {kEventSound, kEventAttack}},
      {"hit", {kEventFx}},
      {"die", {kEventSound, kEventDie}}}},
    {"data\\models\\items\\hammer.mdl", {"uchwyt_0", "blade_0", "blade_1"}, {{"drop", {}}, {"ground", {}}}},
    {"data\\models\\items\\apron.mdl", {"uchwyt_0"}, {{"drop", {}}, {"ground", {}}}},
    {"data\\models\\items\\medkit.mdl", {"uchwyt_0"}, {{"drop", {}}, {"ground", {}}}},
    {"data\\models\\items\\battery.mdl", {"uchwyt_0"}, {{"drop", {}}, {"ground", {}}}},
    {"data\\models\\items\\charm.mdl", {"uchwyt_0"}, {{"drop", {}}, {"ground", {}}}},
    {"data\\models\\items\\tongs.mdl", {"uchwyt_0", "blade_0", "blade_1"}, {{"drop", {}}, {"ground", {}}}},
};

// The items a player can put down, by their models.
const char* const kItemModels[] = {
    "data\\models\\items\\hammer.mdl",  "data\\models\\items\\apron.mdl",  "data\\models\\items\\medkit.mdl",
    "data\\models\\items\\battery.mdl", "data\\models\\items\\charm.mdl",  "data\\models\\items\\coal.mdl",
    "data\\models\\items\\tongs.mdl",   "data\\models\\items\\jerkin.mdl", "data\\models\\items\\kite_shield.mdl",
};

class FightFiguresTest : public ::testing::Test {
protected:
    void SetUp() override {
        cache.Init();
        coreModelCache = &cache;
    }
    void TearDown() override {
        for (ModelInstance* instance : instances) delete instance;
        cache.Shutdown();
        coreModelCache = nullptr;
    }
    ModelInstance* Load(const char* file) {
        ModelInstance* instance = cache.CreateModelInstance(file);
        if (instance) instances.push_back(instance);
        return instance;
    }
    // A bone's place in the model's own units (z up), in the current pose.
    static Vector3 BoneAt(ModelInstance* instance, const char* name) {
        Matrix4x3 m;
        instance->GetBoneMatrix(&m, instance->FindBone(name));
        return m.t;
    }
    // The pose's lowest and highest vertex.
    static std::pair<float, float> Heights(ModelInstance* instance) {
        int count = 0;
        const Vertex3D* v = instance->GetSubmeshVertices(0, 0, &count, nullptr, nullptr);
        float low = 1e9f, high = -1e9f;
        for (int i = 0; i < count; ++i) {
            low = std::min(low, v[i].z);
            high = std::max(high, v[i].z);
        }
        return {low, high};
    }
    // When the animation's first event of the kind falls due; -1 without one.
    static float EventTime(ModelInstance* instance, const char* anim, int32_t kind) {
        const ModelAnim* found = instance->coreModel->GetAnim(anim);
        if (!found) return -1;
        for (const AnimEvent& event : found->events)
            if (event.kind == kind) return event.time;
        return -1;
    }
    // Plays an animation from its start and stops at the given time.
    static void PoseAt(ModelInstance* instance, const char* anim, float seconds) {
        ASSERT_TRUE(instance->PlayAnimByName(0, anim, 0, 0, 1)) << anim;
        instance->Update(seconds);
    }

    InSourceFolder here;
    CoreModelCache cache;
    std::vector<ModelInstance*> instances;
};

TEST_F(FightFiguresTest, EveryFigureLoadsWithItsBonesAnimationsAndEventsStandingOnTheGround) {
    for (const Figure& figure : kFigures) {
        SCOPED_TRACE(figure.file);
        ModelInstance* instance = Load(figure.file);
        ASSERT_NE(instance, nullptr);
        CoreModel& core = *instance->coreModel;
        EXPECT_TRUE(core.rotate90);
        EXPECT_FLOAT_EQ(core.scale, 100.0f);
        EXPECT_TRUE(core.hasBox);
        EXPECT_FLOAT_EQ(core.box.min.z, 0.0f);  // on the ground, not in it
        for (const char* bone : figure.bones) EXPECT_NE(instance->FindBone(bone), nullptr) << bone;
        ASSERT_EQ(core.anims.size(), figure.anims.size());
        for (const auto& [name, kinds] : figure.anims) {
            const ModelAnim* anim = core.GetAnim(name);
            ASSERT_NE(anim, nullptr) << name;
            std::vector<int32_t> found;
            float last = 0;
            for (const AnimEvent& event : anim->events) {
                found.push_back(event.kind);
                EXPECT_GE(event.time, last) << name;
                EXPECT_LT(event.time, anim->duration) << name;  // an event past the end never falls due
                last = event.time;
            }
            EXPECT_EQ(found, kinds) << name;
        }
        // The texture the description names, from the model's folder.
        const Material* material = instance->submeshBuffers.at(0).at(0).material;
        ASSERT_NE(material, nullptr);
        ASSERT_NE(material->texture, nullptr);
        std::string texture = material->texture->name;
        std::replace(texture.begin(), texture.end(), '\\', '/');
        EXPECT_TRUE(std::filesystem::exists(texture + ".tga")) << texture;
    }
}

// An actor plays its one-shot animations for one second of their time (a blow, a hit, a guard, the fall) and
// stays in that state until they end. No event may fall due twice in that second (the hound's hit and bite
// were shorter than it and looped: three flashes a blow, two bites a lunge), and those of the blow and the
// hit fall due.
TEST_F(FightFiguresTest, NoEventOfAnActorsOneSecondAnimationsFallsDueTwice) {
    constexpr float kActorLimit = 1.0f, kFrame = 1.0f / 30;
    for (const Figure& figure : kFigures) {
        ModelInstance* instance = Load(figure.file);
        ASSERT_NE(instance, nullptr) << figure.file;
        for (const char* name : {"attack", "hit", "guard", "die"}) {
            ModelAnim* anim = instance->coreModel->GetAnim(name);
            if (!anim) continue;
            SCOPED_TRACE(std::string(figure.file) + " " + name);
            instance->PlayAnim(0, anim, 0.1f, kActorLimit, 1.0f);
            std::vector<int> fired(anim->events.size());
            for (int frame = 0; frame < 100 && instance->IsAnimating(0); ++frame) {
                instance->Update(kFrame);
                int index = 0, channel = 0;
                while (const AnimEvent* event = instance->NextDueEvent(&index, &channel, 0))
                    ++fired[size_t(event - anim->events.data())];
            }
            EXPECT_FALSE(instance->IsAnimating(0));
            const bool mustFire = std::string(name) == "attack" || std::string(name) == "hit";
            for (size_t i = 0; i < fired.size(); ++i) EXPECT_EQ(fired[i], mustFire ? 1 : std::min(fired[i], 1)) << i;
        }
    }
}

TEST_F(FightFiguresTest, TheApprenticeStrikesInFrontAndFallsOnItsBack) {
    ModelInstance* apprentice = Load("data\\models\\apprentice\\apprentice.mdl");
    ASSERT_NE(apprentice, nullptr);
    const float blow = EventTime(apprentice, "attack", kEventAttack);
    const float trailBegins = EventTime(apprentice, "attack", kEventShaftBegin);
    // Wound up over the head as the trail begins; the item's grip in front of the chest as the blow lands.
    PoseAt(apprentice, "attack", trailBegins);
    EXPECT_GT(BoneAt(apprentice, "grip_r").z, 1.7f);
    PoseAt(apprentice, "attack", blow);
    const Vector3 grip = BoneAt(apprentice, "grip_r");
    EXPECT_LT(grip.y, -0.35f);  // the figure faces -y
    EXPECT_GT(grip.z, 0.9f);

    // Dead: lying along the ground behind the feet, no part under it.
    PoseAt(apprentice, "die", apprentice->coreModel->GetAnim("die")->duration - 0.01f);
    const auto [low, high] = Heights(apprentice);
    EXPECT_GT(low, -0.03f);
    EXPECT_LT(high, 0.45f);
    EXPECT_GT(BoneAt(apprentice, "head").y, 1.2f);
    EXPECT_NEAR(BoneAt(apprentice, "pelvis").y, 0.95f, 0.2f);
}

TEST_F(FightFiguresTest, TheHoundBitesForwardAndDiesOnItsSide) {
    ModelInstance* hound = Load("data\\models\\hound\\hound.mdl");
    ASSERT_NE(hound, nullptr);
    PoseAt(hound, "idle", 0.5f);
    const auto [standLow, standHigh] = Heights(hound);
    EXPECT_NEAR(standLow, 0.0f, 0.03f);
    EXPECT_GT(standHigh, 0.85f);
    const Vector3 mouthAtRest = BoneAt(hound, "mouth");

    // The jaws reach forward and stand open before they shut on the bite's event.
    PoseAt(hound, "attack", 0.3f);
    EXPECT_LT(BoneAt(hound, "mouth").y, mouthAtRest.y - 0.1f);
    EXPECT_LT(BoneAt(hound, "mouth").z, BoneAt(hound, "fx_head").z - 0.12f);

    // Walking, the diagonal legs swing together: front left with back right.
    PoseAt(hound, "walk", 0.9f / 4);
    const float fl = BoneAt(hound, "shin_fl").y - (-0.28f), br = BoneAt(hound, "shin_br").y - 0.32f;
    const float fr = BoneAt(hound, "shin_fr").y - (-0.28f);
    EXPECT_GT(fl * br, 0.0f);
    EXPECT_LT(fl * fr, 0.0f);

    PoseAt(hound, "die", hound->coreModel->GetAnim("die")->duration - 0.01f);
    const auto [deadLow, deadHigh] = Heights(hound);
    EXPECT_GT(deadLow, -0.03f);
    EXPECT_LT(deadHigh, 0.45f);
}

// An item put down plays its "drop" where it lands (a model without one is thrown instead, and the throw's
// straight fall leaves it standing on end): it comes down from above the spot, ends lying where it rests,
// and its "ground" pose keeps it lying there, as flat as it was made.
TEST_F(FightFiguresTest, AnItemPutDownFallsOntoTheSpotAndLiesThere) {
    for (const char* file : kItemModels) {
        SCOPED_TRACE(file);
        ModelInstance* item = Load(file);
        ASSERT_NE(item, nullptr);
        const ModelAnim* drop = item->coreModel->GetAnim("drop");
        ASSERT_NE(drop, nullptr);
        ASSERT_NE(item->coreModel->GetAnim("ground"), nullptr);
        const ModelBox& rest = item->coreModel->box;
        PoseAt(item, "drop", 0.01f);
        EXPECT_GT(Heights(item).first, rest.min.z + 0.2f);  // still in the air
        PoseAt(item, "drop", drop->duration - 0.01f);
        EXPECT_NEAR(Heights(item).first, rest.min.z, 0.02f);
        for (float t : {0.1f, 0.9f}) {
            PoseAt(item, "ground", t);
            const auto [low, high] = Heights(item);
            EXPECT_NEAR(low, rest.min.z, 0.001f);
            EXPECT_NEAR(high, rest.max.z, 0.001f);
        }
    }
}

// The hammer in the apprentice's grip, hung by its handle bone as an actor's grip hangs a weapon: its trail
// points lie ahead of the hand, the way the figure faces, and the strike sweeps them through a wide arc.
TEST_F(FightFiguresTest, TheHammerHeldInTheGripPointsAheadAndSweepsOnTheStrike) {
    ModelInstance* apprentice = Load("data\\models\\apprentice\\apprentice.mdl");
    ModelInstance* hammer = Load("data\\models\\items\\hammer.mdl");
    ASSERT_NE(apprentice, nullptr);
    ASSERT_NE(hammer, nullptr);
    ModelBone grip = apprentice->FindBone("grip_r"), handle = hammer->FindBone("uchwyt_0");
    ModelBone blade0 = hammer->FindBone("blade_0"), blade1 = hammer->FindBone("blade_1");
    ASSERT_TRUE(grip && handle && blade0 && blade1);
    struct Held {
        Vector3 grip, blade0, blade1, facing;
    };
    auto held = [&]() {
        Held h;
        apprentice->GetBonePosition(grip, &h.grip, nullptr);
        apprentice->GetBoneTransform(grip, handle, blade0, &h.blade0, nullptr);
        apprentice->GetBoneTransform(grip, handle, blade1, &h.blade1, nullptr);
        Vector3 chest, spine;
        apprentice->GetBonePosition(apprentice->FindBone("fx_chest"), &chest, nullptr);
        apprentice->GetBonePosition(apprentice->FindBone("spine"), &spine, nullptr);
        h.facing = chest - spine;
        h.facing.y = 0;
        h.facing.Normalize();
        return h;
    };

    PoseAt(apprentice, "idle", 0.5f);
    const Held idle = held();
    const Vector3 reach = idle.blade1 - idle.grip;
    EXPECT_GT(Dot(reach, idle.facing), 0.9f * reach.Length());
    EXPECT_NEAR(reach.Length(), 100 * 0.385f, 3.0f);  // the model's units by its scale
    EXPECT_GT(Dot(idle.blade1 - idle.blade0, idle.facing), 10.0f);

    const float begins = EventTime(apprentice, "attack", kEventShaftBegin);
    const float ends = EventTime(apprentice, "attack", kEventShaftEnd);
    PoseAt(apprentice, "attack", begins);
    const Vector3 raised = held().blade1;
    PoseAt(apprentice, "attack", ends);
    const Held struck = held();
    EXPECT_GT((struck.blade1 - raised).Length(), 100.0f);
    EXPECT_LT(struck.blade1.y, raised.y - 50.0f);  // down from over the head
}

// The hound on the real device, through the display mode the engine sets (its texture formats): its ash-grey
// fur where it stands, and dead, a lower shape.
class FightFigureDrawTest : public drawtest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        cache.Init();
        coreModelCache = &cache;
        renderDevice->SetRenderState(kRsCullMode, kCullClockwise);
        LookDownZ();
    }
    void TearDown() override {
        delete hound;
        cache.Shutdown();
        coreModelCache = nullptr;
        textureCache.Clear();
        DrawTest::TearDown();
    }
    // The first row from the top that shows the fur, and how many pixels show it.
    static std::pair<int, int> Fur() {
        int top = kSize, count = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                if (devtest::SameRgb(Pixel(x, y), 0x6E6864, 12)) {
                    top = std::min(top, y);
                    ++count;
                }
            }
        }
        return {top, count};
    }
    void DrawHound() {
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        hound->FillVertexBuffers();
        hound->Render(hound->GetWorldMatrix(), 0);
    }

    InSourceFolder here;
    CoreModelCache cache;
    ModelInstance* hound = nullptr;
};

TEST_F(FightFigureDrawTest, TheHoundShowsItsFurAndLiesLowWhenDead) {
    hound = cache.CreateModelInstance("data\\models\\hound\\hound.mdl");
    ASSERT_NE(hound, nullptr);
    LoadPendingTextures();
    // Seen from the side, 150 units away, its feet a little below the middle of the frame.
    hound->position = {0, -20, -150};
    hound->direction = {1, 0, 0};
    ASSERT_TRUE(hound->PlayAnimByName(0, "idle", 0, 0, 1));
    hound->Update(0.1f);
    DrawHound();
    const auto [standingTop, standingCount] = Fur();
    EXPECT_GT(standingCount, 100);

    ASSERT_TRUE(hound->PlayAnimByName(0, "die", 0, 0, 1));
    hound->Update(hound->coreModel->GetAnim("die")->duration - 0.01f);
    DrawHound();
    const auto [deadTop, deadCount] = Fur();
    EXPECT_GT(deadCount, 30);
    EXPECT_GT(deadTop, standingTop + 3) << "standing " << standingTop << ", dead " << deadTop;
}

}  // namespace
