// Model instances: placement, playback, boxes, events and bones.
#include <cmath>
#include <filesystem>

#include "ModelFixtures.h"
#include "anim/AnimCoreModel.h"
#include "models/ModelBoxFile.h"

namespace {

using modeltest::AnimationList;
using modeltest::ModelTest;
using modeltest::RawBoneText;
using modeltest::SkeletonList;

// Every event due now for an owner with the key, in the order handed out (at most 100).
std::vector<const AnimEvent*> Drain(ModelInstance* instance, int32_t key = 0) {
    std::vector<const AnimEvent*> events;
    // The cap ends the loop even when an instance keeps handing out events, so a test then fails
    // on its count instead of hanging.
    for (int guard = 0; guard < 100; ++guard) {
        // Both outputs restart at 0 in each round, so no search position carries over. What stops
        // an event from coming twice is the instance's own eventCounters, and a second Drain at
        // the same time therefore comes back empty.
        int index = 0, channel = 0;
        const AnimEvent* event = instance->NextDueEvent(&index, &channel, key);
        if (!event) break;
        events.push_back(event);
    }
    return events;
}

// Packs text into the key that Drain passes on. strlen leaves the terminating zero out of the
// packed length.
int32_t Code(const char* text) { return PackAnimCode(text, std::strlen(text)); }

TEST_F(ModelTest, AModelFacingStraightUpStillGetsAnOrthonormalWorldMatrix) {
    WriteChainModel();
    ModelInstance* instance = Create("m\\chain.mdl");
    ASSERT_NE(instance, nullptr);
    // Straight up and straight down are parallel to the y axis, where a cross product with a
    // vertical up vector gives zero. The second and third vectors are also not of unit length, so
    // the matrix may not take its scale from the direction.
    for (Vector3 facing : {Vector3{0, 1, 0}, Vector3{0, -2, 0}, Vector3{1, 0, 1}}) {
        instance->direction = facing;
        instance->position.Set(5, 6, 7);
        // GetWorldMatrix keeps its last result while this flag is set, so code that writes
        // direction or position directly has to clear it.
        instance->worldMatrixValid = false;
        const Matrix4x3& W = instance->GetWorldMatrix();
        for (int a = 0; a < 3; ++a) {
            for (int b = 0; b < 3; ++b) {
                // The dot product of columns a and b: 1 for a column with itself and 0 for two
                // different ones, which together mean unit length and right angles.
                const float dot = W.m[0][a] * W.m[0][b] + W.m[1][a] * W.m[1][b] + W.m[2][a] * W.m[2][b];
                EXPECT_NEAR(dot, a == b ? 1.0f : 0.0f, 1e-5);
            }
        }
        // Only the loop's copy is normalised, since the matrix holds unit axes: (0, -2, 0) must
        // show up as y = -1.
        facing.Normalize();
        EXPECT_NEAR(W.m[1][2], facing.y, 1e-6);  // model z turns to the facing
        EXPECT_FLOAT_EQ(W.t.z, 7.0f);
    }
    // Moving without clearing the flag keeps the old matrix.
    instance->position.Set(100, 0, 0);
    EXPECT_FLOAT_EQ(instance->GetWorldMatrix().t.x, 5.0f);
}

TEST_F(ModelTest, ScalePivotAndQuarterTurnFormThePreTransform) {
    WriteChainModel("(scale 2)\n(pivot 1 0 0)\n(rotate90 1)\n");
    ModelInstance* instance = Create("m\\chain.mdl");
    ASSERT_NE(instance, nullptr);
    // The instance's own scale multiplies the one from the description, here on x only: 2 * 3 = 6,
    // while y and z keep 2. It is set before this test first asks for the world matrix, because a
    // matrix already built would be kept.
    instance->scale[0] = 3;
    Vector3 p{0, 0, 1};  // model z turns to -y... then scaled: x by 6, y and z by 2
    Matrix4x3::TransformPoint(instance->GetWorldMatrix(), p);
    EXPECT_NEAR(p.x, 6.0f, 1e-5);  // the pivot, scaled
    EXPECT_NEAR(p.y, 2.0f, 1e-5);
    EXPECT_NEAR(p.z, 0.0f, 1e-5);
}

TEST_F(ModelTest, TransformedCopiesArePushedAlongTheirNormalsAndRecoloured) {
    WriteChainModel();
    ModelInstance* instance = Create("m\\chain.mdl");
    ASSERT_NE(instance, nullptr);
    SubmeshBuffer* buffer = instance->GetSubmeshBuffer(0, 0);
    ASSERT_NE(buffer, nullptr);
    Matrix4x3 M = Matrix4x3::Identity();
    M.t.Set(0, 10, 0);
    // Reads the buffer's vertices and writes the results to work. After the matrix come the push
    // along the normal, the replacement colour and the offsets added to u and v. The matrix moves
    // only y and the push only z, so each effect can be checked apart.
    TransformSubmeshVertices(buffer, M, 0.5f, 0x80112233, 0.25f, -0.5f);
    const Vertex3D& v = buffer->vertices[2];
    const Vertex3D& w = buffer->work[2];
    EXPECT_FLOAT_EQ(w.x, v.x);
    EXPECT_FLOAT_EQ(w.y, v.y + 10);
    EXPECT_FLOAT_EQ(w.z, v.z + 0.5f);  // the quad's normal is +z
    EXPECT_EQ(w.color, 0x80112233u);
    EXPECT_FLOAT_EQ(w.u, v.u + 0.25f);
    EXPECT_FLOAT_EQ(w.v, v.v - 0.5f);
    EXPECT_EQ(v.color, 0xFFFFFFFFu);  // the skinned vertices stay
}

TEST_F(ModelTest, PlaybackCutsTheBlendToTheDurationAndPlaysEndlessLimits) {
    WriteChainModel("(animation move.raw.anm idle)\n(animationGroup rest idle 10:3)\n");
    ModelInstance* instance = Create("m\\chain.mdl");
    ASSERT_NE(instance, nullptr);
    ModelAnim* move = instance->GetAnim("move");
    // A blend of 5 s is longer than the 1 s animation and is cut to 1. The limit of -1 is stored
    // here exactly as given, unlike in PlayAnimByName below.
    instance->PlayAnim(0, move, 5.0f, -1, 2.0f);
    EXPECT_FLOAT_EQ(move->blendIn, 1.0f);
    EXPECT_FLOAT_EQ(move->effectiveSpeed, 2.0f);
    EXPECT_STREQ(instance->channels[0].animName, "move");
    EXPECT_FLOAT_EQ(instance->channels[0].limit, -1.0f);

    // PlayAnimByName takes 0.001 off the limit, so 0 becomes -0.001 and counts as endless, just
    // like -1. A limit of 2 becomes 1.999: after 2.5 s the channel has stopped with its time held
    // at 1.999, and after 1.5 s it still runs.
    const struct {
        float limit;
        float after;
        bool animating;
    } cases[] = {{0, 100, true}, {-1, 100, true}, {2, 2.5f, false}, {2, 1.5f, true}};
    for (const auto& c : cases) {
        ASSERT_TRUE(instance->PlayAnimByName(0, "move", 0, c.limit, 1));
        EXPECT_FLOAT_EQ(instance->channels[0].limit, c.limit - 0.001f);
        EXPECT_FLOAT_EQ(move->limit, c.limit - 0.001f);
        // Played under its own name, the animation belongs to no group; the group's name further
        // down sets this pointer.
        EXPECT_EQ(move->group, nullptr);
        instance->Update(c.after);
        EXPECT_EQ(instance->IsAnimating(0), c.animating) << c.limit << " " << c.after;
        EXPECT_FLOAT_EQ(instance->channels[0].time, c.animating ? c.after : c.limit - 0.001f);
    }
    // An unknown name is refused without disturbing the channel, which still names the animation
    // played before.
    EXPECT_FALSE(instance->PlayAnimByName(0, "nothing", 0, 0, 1));
    EXPECT_STREQ(instance->channels[0].animName, "move");
    // The name of a group works like that of an animation: its one member, idle, is put on the
    // channel and gets the 3 from "10:3" as its group duration.
    ASSERT_TRUE(instance->PlayAnimByName(0, "rest", 0, 0, 1));
    ModelAnim* idle = instance->GetAnim("idle");
    EXPECT_EQ(instance->channelAnims[0], idle);
    EXPECT_FLOAT_EQ(idle->groupDuration, 3.0f);
    EXPECT_EQ(idle->group, instance->coreModel->groups[0].get());
    instance->StopAnim(0);
    EXPECT_FALSE(instance->IsAnimating(0));
    // Stopping ends the playback but leaves the pointer in place, so a set channelAnims entry does
    // not mean that the channel is playing. Ask IsAnimating for that.
    EXPECT_EQ(instance->channelAnims[0], idle);
}

TEST_F(ModelTest, TheBoxFollowsTheNearestFrameOfThePlayingAnimation) {
    WriteChainModel();
    Write("m/chain.box", FormatModelBox({{-9, -9, -9}, {9, 9, 9}}));
    std::vector<ModelBox> boxes;
    // Each box has its own index as max.x, so the box's width tells which frame was picked.
    for (int i = 0; i < 3; ++i) boxes.push_back({{0, 0, 0}, {static_cast<float>(i), 0, 0}});
    Write("m/move.raw.box", FormatAnimBoxes(boxes, 0));
    ModelInstance* instance = Create("m\\chain.mdl");
    ASSERT_NE(instance, nullptr);
    EXPECT_FLOAT_EQ(instance->box.max.x, 9.0f);  // the model's box until an animation plays
    instance->PlayAnimByName(0, "move", 0, -1, 1);
    // Three boxes over 1 s stand at 0, 0.5 and 1, so the index is time * 2 rounded to the nearest.
    // 0.26 gives 0.52 and box 1, while 0.25 lies exactly halfway and stays with box 0. 1.3 is past
    // the end of the animation and changes nothing.
    const struct {
        float time;
        float boxX;  // -1: the box stays as it was
    } cases[] = {{0, 0}, {0.26f, 1}, {0.25f, 0}, {1.0f, 2}, {0.74f, 1}, {1.3f, -1}, {0.76f, 2}};
    float previous = instance->box.max.x;
    for (const auto& c : cases) {
        instance->SetAnimTime(0, c.time);
        const float expected = c.boxX < 0 ? previous : c.boxX;
        EXPECT_FLOAT_EQ(instance->box.max.x, expected) << c.time;
        previous = instance->box.max.x;
    }
}

// Gives its tests a chain model with two more animations made from the same movement file: "ev"
// with four unkeyed events, and "half" with an unkeyed event and a sound keyed STEP, both at 0.5.
// The fixture plays neither; each test starts the one it needs.
class EventTest : public ModelTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, because it installs the console and the model cache
        // that Create works with.
        ModelTest::SetUp();
        WriteChainModel(
            "(animation move.raw.anm ev (step 0.1) (step 0.2) (step 0.25) (step 0.6))\n"
            "(animation move.raw.anm half (step 0.5 1) (sound STEP 0.5 foot.wav))\n");
        instance = Create("m\\chain.mdl");
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use the pointer
        // without checking it again.
        ASSERT_NE(instance, nullptr);
    }
    // Borrowed: Create put it on the base class's list, and TearDown deletes it from there.
    ModelInstance* instance = nullptr;
};

TEST_F(EventTest, EventsFallDueOncePerLoopAndOncePerMissedLoop) {
    instance->PlayAnimByName(0, "half", 0, 0, 1);
    // The times reached are 0.25, 2.75, 3.0, 3.5, 3.75 and 4.5. The second step passes 0.5, 1.5
    // and 2.5 and so owes three events. Landing exactly on 3.5 already counts as due.
    const struct {
        float step;
        size_t due;
    } steps[] = {{0.25f, 0}, {2.5f, 3}, {0.25f, 0}, {0.5f, 1}, {0.25f, 0}, {0.75f, 1}};
    for (const auto& s : steps) {
        instance->Update(s.step);
        EXPECT_EQ(Drain(instance).size(), s.due) << instance->channels[0].time;
    }
    // The keyed sound falls due for its owner only, and was kept for it.
    EXPECT_EQ(Drain(instance, Code("STEP")).size(), 5u);  // 0.5, 1.5, ... 4.5
    // Restarting resets the counters: the event is due again from the start.
    instance->PlayAnimByName(0, "half", 0, 0, 1);
    instance->Update(0.6f);
    EXPECT_EQ(Drain(instance).size(), 1u);
    instance->StopAnim(0);
    instance->Update(5.0f);
    EXPECT_TRUE(Drain(instance).empty());  // a channel that does not play gives nothing
}

TEST_F(EventTest, ATimeJumpRecomputesTheCounters) {
    instance->PlayAnimByName(0, "ev", 0, 0, 1);
    ASSERT_TRUE(instance->SetAnimTime(0, 1.25f));
    // A counter holds how often its event's time was passed before the new time. At 1.25 the
    // events at 0.1 and 0.2 were passed twice, and the one at 0.6 once. The one at 0.25 also
    // counts once, because its second time is exactly now, and that is the single event Drain then
    // returns.
    EXPECT_EQ(instance->eventCounters[0], (std::vector<int32_t>{2, 2, 1, 1}));
    std::vector<const AnimEvent*> due = Drain(instance);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_FLOAT_EQ(due[0]->time, 0.25f);
    // The time goes to 1.65 and passes 1.6, the second turn of the event at 0.6.
    instance->Update(0.4f);
    ASSERT_EQ(Drain(instance).size(), 1u);
}

TEST_F(ModelTest, AnAnimationWithoutDurationFiresEachEventOnceAndKeepsItsBox) {
    RawBoneText bone;
    Write("m/still.raw.anm", AnimationList(0, {{bone, bone}, {bone, bone}}, {0, 0}));
    // The boxes reach to 5 and 6, so a box taken from this file would show in the comparison with
    // the width before playing.
    Write("m/still.raw.box", FormatAnimBoxes({{{0, 0, 0}, {5, 5, 5}}, {{0, 0, 0}, {6, 6, 6}}}, 0));
    WriteChainModel("(animation still.raw.anm still (step 0) (step 0.5))\n");
    ModelInstance* instance = Create("m\\chain.mdl");
    ASSERT_NE(instance, nullptr);
    const float before = instance->box.max.x;
    instance->PlayAnimByName(0, "still", 0, 0, 1);
    // With a duration of 0 there are no loops to count, so event times are compared with the plain
    // channel time: at 1.0 both 0 and 0.5 have passed, and a further second brings nothing new.
    instance->Update(1.0f);
    EXPECT_EQ(Drain(instance).size(), 2u);
    instance->Update(1.0f);
    EXPECT_TRUE(Drain(instance).empty());
    EXPECT_FLOAT_EQ(instance->box.max.x, before);
    ASSERT_TRUE(instance->SetAnimTime(0, 0.3f));
    // At 0.3 only the event at 0 lies behind. The update then reaches 0.8, which makes the one at
    // 0.5 due.
    EXPECT_EQ(instance->eventCounters[0], (std::vector<int32_t>{1, 0}));
    instance->Update(0.5f);
    EXPECT_EQ(Drain(instance).size(), 1u);
}

TEST_F(ModelTest, AStallOverATinyDurationHandsOutABoundedNumberOfMissedLoops) {
    RawBoneText bone;
    // std::to_string writes six decimals, so 1e-6 is the smallest duration that this text can
    // carry; a much smaller one would be written as 0.
    Write("m/tiny.raw.anm", AnimationList(1e-6f, {{bone, bone}, {bone, bone}}, {0, 1e-6f}));
    WriteChainModel("(animation tiny.raw.anm tiny (step 0))\n");
    ModelInstance* instance = Create("m\\chain.mdl");
    ASSERT_NE(instance, nullptr);
    instance->PlayAnimByName(0, "tiny", 0, 0, 1);
    instance->Update(1.0f);
    // One second is about a million loops here. The 16 is the instance's own bound, as Drain would
    // go on to 100.
    EXPECT_EQ(Drain(instance).size(), 16u);
    EXPECT_TRUE(instance->SetAnimTime(0, 1e30f));
    // The jump covers about 1e36 loops, far beyond an int32_t. The loop count stops at 1000000000,
    // and the event at time 0 adds one for the loop under way.
    EXPECT_EQ(instance->eventCounters[0][0], 1000000001);  // bounded, not an overflow
}

// Bones named by the library's saver: chains, duplicates and rest rotations of several sizes.
void WriteBoneModel() {
    // The skeleton is saved straight to a path, before ScratchDirectory has written anything to m,
    // so the folder must be made first.
    std::filesystem::create_directories("m");
    // With x, y and z at 0, w alone is the length of the rotation. The sizes lie on both sides of
    // the tolerance: 0.97 and 1.03 are reported, 0.98 and 1.02 pass.
    const struct {
        const char* name;
        float w;
    } bones[] = {{"arm_0", 0.97f}, {"arm_1", 1.03f}, {"arm_2", 0.98f}, {"leg_0", 1.02f}, {"leg_1", 1},
                 {"spine", 1},     {"_x", 1},        {"a_b_3", 1},     {"spine", 1}};
    std::vector<AnimBoneDef> defs;
    for (int i = 0; i < 9; ++i) {
        AnimBoneDef bone;
        bone.name = bones[i].name;
        // The x position is the bone's index in the table, so a position read back tells which
        // bone it came from.
        bone.translation = {static_cast<float>(i), 1, 0};
        bone.rotation = {0, 0, 0, bones[i].w};
        defs.push_back(bone);
    }
    AnimCoreModel core("bones");
    core.SetSkeleton(defs);
    // ASSERT macros return from the function they stand in, so this helper has to return void.
    ASSERT_TRUE(core.SaveSkeleton("m/bones.csf"));
    ScratchDirectory::Write("m/bones.mdl", "(skeleton bones.csf)\n");
}

TEST_F(ModelTest, BoneChainsNamesAndTheRotationCheck) {
    WriteBoneModel();
    ModelInstance* instance = Create("m\\bones.mdl");
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(ConsoleHas("Bone <arm_0> in object <m\\bones.mdl> has incorrect rotation, cant be animated!"));
    EXPECT_TRUE(ConsoleHas("Bone <arm_1> in object"));
    EXPECT_FALSE(ConsoleHas("Bone <arm_2>"));
    EXPECT_FALSE(ConsoleHas("Bone <leg_0>"));
    EXPECT_FALSE(instance->CheckBoneRotations());
    std::vector<BoneChain> chains;
    ASSERT_TRUE(instance->CollectBoneChain(&chains));
    // A chain is a name cut at its last underscore with a number behind it: "a_b_3" gives "a_b".
    // "spine" has no underscore and "_x" no number, so neither forms one.
    ASSERT_EQ(chains.size(), 3u);
    EXPECT_EQ(chains[0].prefix, "arm");
    EXPECT_EQ(chains[0].count, 3);
    EXPECT_EQ(chains[1].prefix, "leg");
    EXPECT_EQ(chains[1].count, 2);
    EXPECT_EQ(chains[2].prefix, "a_b");
    EXPECT_EQ(instance->FindBone("Arm_0"), nullptr);
    ModelBone spine = instance->FindBone("spine");
    ASSERT_NE(spine, nullptr);
    Vector3 position, direction;
    instance->GetBonePosition(spine, &position, &direction);
    EXPECT_FLOAT_EQ(position.x, 5.0f);  // the first of the two
    EXPECT_FLOAT_EQ(direction.x, 1.0f);
    Matrix4x3 T;
    ModelBone arm = instance->FindBone("arm_2");
    // Attaching a bone to itself must cancel out, leaving no turn and no offset.
    instance->GetAttachmentMatrix(&T, arm, arm);
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(T.m[i][k], i == k ? 1.0f : 0.0f, 1e-5);
    }
    EXPECT_NEAR(T.t.x, 0.0f, 1e-5);
    // A model attached with its bone leg_1 on this model's arm_2 puts leg_1 where arm_2 is.
    instance->GetBoneTransform(arm, instance->FindBone("leg_1"), instance->FindBone("leg_1"), &position, nullptr);
    // On its own leg_1 stands at x = 4 and arm_2 at 2, so 2 shows that the attachment decides the
    // place. The direction is not wanted here and is passed as null.
    EXPECT_NEAR(position.x, 2.0f, 1e-5);
}

// Records what DrawBoneChains draws and checks the colours and the cross size on the way. The
// functions are static and have no object to write to, so the lists are static too; they keep
// their content between tests, and another test that draws must empty them first.
struct ChainDrawing {
    static inline std::vector<std::pair<Vector3, Vector3>> lines;
    static inline std::vector<Vector3> crosses;
    static void Line(const Vector3& a, const Vector3& b, uint32_t color) {
        EXPECT_EQ(color, 0xFFFFFF00u);
        lines.emplace_back(a, b);
    }
    static void Cross(const Vector3& p, uint32_t color, float size) {
        EXPECT_EQ(color, 0xFFFF0000u);
        EXPECT_FLOAT_EQ(size, 1.5f);
        crosses.push_back(p);
    }
};

TEST_F(ModelTest, BoneChainsDrawACrossPerLinkAndALineBetweenLinks) {
    WriteBoneModel();
    ModelInstance* instance = Create("m\\bones.mdl");
    ASSERT_NE(instance, nullptr);
    instance->DrawBoneChains({ChainDrawing::Line, ChainDrawing::Cross});
    // arm 3 links, leg 2, a_b 1 (its only bone is numbered 3: no link 0, nothing drawn).
    EXPECT_EQ(ChainDrawing::crosses.size(), 5u);
    // A chain of n links has n - 1 lines: two for arm and one for leg. The first runs from arm_0
    // at x = 0 to arm_1 at x = 1.
    ASSERT_EQ(ChainDrawing::lines.size(), 3u);
    EXPECT_FLOAT_EQ(ChainDrawing::lines[0].first.x, 0.0f);
    EXPECT_FLOAT_EQ(ChainDrawing::lines[0].second.x, 1.0f);
}

TEST_F(ModelTest, TextSkeletonBonesStandWhereTheChainPutsThem) {
    // The root at (1, 2, 3), turned a quarter about z, length 4; then a bone of length 2 and a third.
    RawBoneText root;
    root.origin[0] = 1;
    root.origin[1] = 2;
    root.origin[2] = 3;
    root.length = 4;
    // z and w both at the root of one half make a quarter turn about z, which takes the x axis to
    // y. Only the relative rotation is set; the absolute one stays at identity.
    root.rotation[2] = std::sqrt(0.5f);
    root.rotation[3] = std::sqrt(0.5f);
    RawBoneText second;
    second.length = 2;
    Write("m/turn.raw.skl", SkeletonList("Body", {root, second, RawBoneText{}}));
    Write("m/turn.mdl", "(skeleton turn.raw.skl)\n");
    ModelInstance* instance = Create("m\\turn.mdl");
    ASSERT_NE(instance, nullptr);
    // Each bone starts where the one before it ends, along the turned x axis: 2 + 4 = 6 for the
    // second and 6 + 2 = 8 for the third. The names are the skeleton's name with the bone's index.
    const struct {
        const char* bone;
        Vector3 at;
    } cases[] = {{"Body_0", {1, 2, 3}}, {"Body_1", {1, 6, 3}}, {"Body_2", {1, 8, 3}}};
    for (const auto& c : cases) {
        Vector3 position, direction;
        ModelBone bone = instance->FindBone(c.bone);
        ASSERT_NE(bone, nullptr);
        instance->GetBonePosition(bone, &position, &direction);
        EXPECT_NEAR(position.x, c.at.x, 1e-5) << c.bone;
        EXPECT_NEAR(position.y, c.at.y, 1e-5) << c.bone;
        EXPECT_NEAR(position.z, c.at.z, 1e-5) << c.bone;
        // The second and third bones have no turn of their own, so they point up only because they
        // inherit the root's.
        EXPECT_NEAR(direction.y, 1.0f, 1e-5) << c.bone;  // the chain's x axis points up
    }
}

}  // namespace
