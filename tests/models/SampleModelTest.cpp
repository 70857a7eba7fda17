// The sample model the repository ships (data/models/tail, written by tools/models/make_sample_model.sh).
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "ModelFixtures.h"
#include "anim/AnimCoreModel.h"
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

}  // namespace
