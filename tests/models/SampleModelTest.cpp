// The sample models the repository ships: data/models/tail (written by tools/models/make_sample_model.sh) and
// the apprentice of data/models/apprentice (tools/models/make_apprentice.sh).
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "ModelFixtures.h"
#include "anim/AnimCoreModel.h"
#include "graphics/Material.h"
#include "graphics/TextureCache.h"
#include "platform/files/PathResolver.h"

namespace {

class SampleModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(std::getenv("VELT_SOURCE_DIR"));
        pathResolver.ForgetAll();
        cache.Init();
        coreModelCache = &cache;
    }
    void TearDown() override {
        delete instance;
        cache.Shutdown();
        coreModelCache = nullptr;
        std::filesystem::current_path(previous);
        pathResolver.ForgetAll();
    }
    std::filesystem::path previous;
    CoreModelCache cache;
    ModelInstance* instance = nullptr;
};

TEST_F(SampleModelTest, TheTailLoadsAndItsAnimationsMoveIt) {
    instance = cache.CreateModelInstance("data\\models\\tail\\tail.mdl");
    ASSERT_NE(instance, nullptr);
    CoreModel& core = *instance->coreModel;
    AnimCoreModel& cal = *core.calCoreModel;
    EXPECT_EQ(cal.BoneCount(), 3);
    EXPECT_EQ(cal.SubmeshVertexCount(0, 0), 14);
    ASSERT_EQ(core.anims.size(), 2u);
    EXPECT_EQ(core.anims[0]->events.size(), 2u);
    EXPECT_EQ(core.anims[0]->boxes.size(), 9u);
    EXPECT_TRUE(core.hasBox);
    EXPECT_FLOAT_EQ(core.box.max.x, 6.0f);
    // The joint between bones 0 and 1 (column 2) follows both, half each.
    const std::vector<AnimInfluence>* joint = cal.VertexInfluences(0, 0, 4);
    ASSERT_NE(joint, nullptr);
    ASSERT_EQ(joint->size(), 2u);
    EXPECT_FLOAT_EQ((*joint)[1].weight, 0.5f);

    // "sway" (the library's format, played at half speed): a quarter in, the chain has turned 0.5 rad.
    ASSERT_TRUE(instance->PlayAnimByName(0, "sway", 0, 0, 1));
    instance->Update(0.5f);
    int count = 0;
    Vertex3D* v = instance->GetSubmeshVertices(0, 0, &count, nullptr, nullptr);
    ASSERT_EQ(count, 14);
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    EXPECT_NEAR(v[12].x, 6 * c + 0.5f * s, 1e-4);  // the tip's lower corner, (6, -0.5) turned
    EXPECT_NEAR(v[12].y, 6 * s - 0.5f * c, 1e-4);

    // "wave" moves the tip off the axis and the box follows its frames.
    ASSERT_TRUE(instance->PlayAnimByName(0, "wave", 0, 0, 1));
    instance->Update(0.75f);
    ModelBone tip = instance->FindBone("Tail_2");
    ASSERT_NE(tip, nullptr);
    Vector3 position;
    instance->GetBonePosition(tip, &position, nullptr);
    EXPECT_GT(std::fabs(position.y), 0.1f);
    EXPECT_FLOAT_EQ(instance->box.max.y, core.anims[0]->boxes[3].max.y);
    ASSERT_TRUE(instance->PlayAnimByName(0, "idle", 0, 0, 1));
    EXPECT_NE(instance->channelAnims[0]->group, nullptr);
}

// The mean of a box's corners: the apprentice's mesh is one rigid box of 24 vertices after another.
Vector3 PieceCentre(const Vertex3D* v, int piece) {
    Vector3 sum{0, 0, 0};
    for (int i = piece * 24; i < piece * 24 + 24; ++i) sum = sum + Vector3{v[i].x, v[i].y, v[i].z};
    return sum * (1.0f / 24);
}

TEST_F(SampleModelTest, TheApprenticeStandsOnItsNamedBonesAndItsLegsSwingWhenItWalks) {
    instance = cache.CreateModelInstance("data\\models\\apprentice\\apprentice.mdl");
    ASSERT_NE(instance, nullptr);
    CoreModel& core = *instance->coreModel;
    EXPECT_TRUE(core.rotate90);
    EXPECT_FLOAT_EQ(core.scale, 100.0f);
    ASSERT_NE(core.GetAnim("idle"), nullptr);
    ASSERT_NE(core.GetAnim("walk"), nullptr);
    for (const char* bone : {"pelvis", "head", "hand_l", "hand_r", "shin_l", "shin_r"})
        EXPECT_NE(instance->FindBone(bone), nullptr) << bone;
    // The mesh wears the texture its description names, from the model's folder.
    ASSERT_EQ(instance->submeshBuffers.size(), 1u);
    const Material* material = instance->submeshBuffers[0][0].material;
    ASSERT_NE(material, nullptr);
    ASSERT_NE(material->texture, nullptr);
    EXPECT_STREQ(material->texture->name, "data\\models\\apprentice\\apprentice");
    EXPECT_TRUE(core.hasBox);
    EXPECT_FLOAT_EQ(core.box.min.z, 0.0f);
    EXPECT_FLOAT_EQ(core.box.max.z, 1.8f);

    // The pieces of the left and right toe caps (12 and 15) and the head (3).
    constexpr int kToeL = 12, kToeR = 15, kHead = 3;
    int count = 0;
    ASSERT_TRUE(instance->PlayAnimByName(0, "idle", 0, 0, 1));
    instance->Update(0.5f);
    Vertex3D* v = instance->GetSubmeshVertices(0, 0, &count, nullptr, nullptr);
    ASSERT_EQ(count, 16 * 24);
    // Standing: both feet on the ground, side by side, the head on top.
    EXPECT_NEAR(PieceCentre(v, kToeL).z, 0.04f, 0.02f);
    EXPECT_NEAR(PieceCentre(v, kToeL).y, PieceCentre(v, kToeR).y, 0.02f);
    EXPECT_GT(PieceCentre(v, kHead).z, 1.6f);

    // A quarter into the stride the left leg has swung one way and the right the other; three quarters in,
    // the other way round.
    ASSERT_TRUE(instance->PlayAnimByName(0, "walk", 0, 0, 1));
    instance->Update(0.25f);
    v = instance->GetSubmeshVertices(0, 0, &count, nullptr, nullptr);
    const float quarter = PieceCentre(v, kToeL).y - PieceCentre(v, kToeR).y;
    instance->Update(0.5f);
    v = instance->GetSubmeshVertices(0, 0, &count, nullptr, nullptr);
    const float threeQuarters = PieceCentre(v, kToeL).y - PieceCentre(v, kToeR).y;
    EXPECT_GT(std::fabs(quarter), 0.3f);
    EXPECT_LT(quarter * threeQuarters, 0.0f) << quarter << " " << threeQuarters;
}

}  // namespace
