// Model descriptions and the engine's text formats, from fixtures the tests write.
#include <cmath>
#include <filesystem>

#include "ModelFixtures.h"
#include "anim/AnimCoreModel.h"
#include "models/ModelBoxFile.h"
#include "models/ModelsHooks.h"

namespace {

using modeltest::AnimationList;
using modeltest::ModelTest;
using modeltest::QuadInfluences;
using modeltest::QuadSubmesh;
using modeltest::RawBoneText;
using modeltest::SkeletonList;

// Packs the whole text, without its terminator, so expected keys come from the same PackAnimCode
// routine instead of being written out as numbers.
int32_t Code(const char* text) { return PackAnimCode(text, std::strlen(text)); }

// Tests reach the loader by two routes. Load calls LoadMdl directly and hands back the core model
// for inspection, while Create goes through the cache and gives an instance. Both work on the
// fixture's one cache, so influences left pending by a Load stay visible there until something
// takes or clears them.
class MdlTest : public ModelTest {
protected:
    // Loads the description into a core model of its own (not through the cache).
    std::unique_ptr<CoreModel> Load(const char* path, bool* pResult = nullptr) {
        auto core = std::make_unique<CoreModel>(path);
        // LoadMdl puts bones, meshes and animations into calCoreModel, so it is created before the
        // call.
        core->calCoreModel = std::make_unique<AnimCoreModel>(path);
        const bool result = cache.LoadMdl(path, core.get());
        // The core is returned whether or not loading succeeded. A test that cares about failure
        // has to pass pResult, because the pointer returned here is not null either way.
        if (pResult) *pResult = result;
        return core;
    }
    // modelHooks is global, so hooks installed by a test here would otherwise still be in place
    // for suites that run later in the same process.
    static void TearDownTestSuite() { modelHooks = ModelHooks{}; }
};

TEST_F(MdlTest, KeywordsSettingsAndEventsWithKeyCodes) {
    WriteChainModel(
        "(animation move.raw.anm walk (speed 2) (pr 40) (step 0.5 3) (step -1 0.75) (sound STEP 0.25 foot.wav 2)"
        " (sound 0.3 hit.wav 4 0.5) (attack 0.4) (rotate 0.2 3.5) (die 1.5) (missile_hand 0.6) (fx 0.1 spark.fx"
        " hand_0) (fx 0.2 glow.fx 1.5) (water 0.9 splash.fx big) (nothing 1))\n"
        "(animation move.raw.anm)\n(scale 2)\n(scale 3)\n(pivot 1 2 3)\n(rotate90 1)\nloose atoms\n(unknown 5)\n");
    // The description mixes valid entries with loose atoms, an unknown keyword and an unknown
    // event (nothing 1). None of them may fail the load, and the unknown event adds nothing to the
    // eleven counted below.
    bool loaded = false;
    auto core = Load("m\\chain.mdl", &loaded);
    ASSERT_TRUE(loaded);
    // The text above lists two animations. The third is the one at index 0, which comes with the
    // chain model, so walk is found at index 1.
    ASSERT_EQ(core->anims.size(), 3u);
    // A repeated setting overwrites the earlier one: scale 2 followed by scale 3 leaves 3.
    EXPECT_FLOAT_EQ(core->scale, 3.0f);
    EXPECT_FLOAT_EQ(core->pivot.z, 3.0f);
    EXPECT_TRUE(core->rotate90);
    const ModelAnim& walk = *core->anims[1];
    EXPECT_EQ(walk.name, "walk");
    EXPECT_EQ(walk.path, "m\\move.raw.anm");
    EXPECT_FLOAT_EQ(walk.speed, 2.0f);
    EXPECT_EQ(walk.weight, 40);
    EXPECT_EQ(core->anims[2]->name, "move.raw.anm");  // only a file: named after it
    ASSERT_EQ(walk.events.size(), 11u);
    // Events keep the order of the description. An atom before the time becomes the key: (sound
    // STEP 0.25 ...) has the key STEP and the time 0.25, while (sound 0.3 ...) starts with its
    // time and has key 0. The -1 in (step -1 0.75) is taken as a key too, although it looks like a
    // number, so the time is 0.75.
    const struct {
        int32_t kind;
        float time;
        int32_t key;
    } expected[] = {{kEventStep, 0.5f, 0},  {kEventStep, 0.75f, Code("-1")}, {kEventSound, 0.25f, Code("STEP")},
                    {kEventSound, 0.3f, 0}, {kEventAttack, 0.4f, 0},         {kEventRotate, 0.2f, 0},
                    {kEventDie, 1.5f, 0},   {kEventMissileHand, 0.6f, 0},    {kEventFx, 0.1f, 0},
                    {kEventFx, 0.2f, 0},    {kEventWater, 0.9f, 0}};
    for (size_t i = 0; i < 11; ++i) {
        EXPECT_EQ(walk.events[i].kind, expected[i].kind) << i;
        EXPECT_FLOAT_EQ(walk.events[i].time, expected[i].time) << i;
        EXPECT_EQ(walk.events[i].key, expected[i].key) << i;
        // An event carries the id of the animation it belongs to, so it can be traced back without
        // the list that holds it.
        EXPECT_EQ(walk.events[i].animId, walk.coreAnimId);
    }
    EXPECT_EQ(static_cast<StepEventData*>(walk.events[0].data.get())->value, 3);
    // Nothing follows the time in (step -1 0.75), and the value reads -1, whereas (step 0.5 3)
    // gives 3.
    EXPECT_EQ(static_cast<StepEventData*>(walk.events[1].data.get())->value, -1);
    auto* sound = static_cast<SoundEventData*>(walk.events[2].data.get());
    EXPECT_EQ(sound->name, "foot.wav");
    EXPECT_EQ(sound->value, 2);
    // The level is optional: foot.wav stops after its value 2 and gets 1.0, while hit.wav states
    // 0.5.
    EXPECT_FLOAT_EQ(sound->level, 1.0f);
    EXPECT_FLOAT_EQ(static_cast<SoundEventData*>(walk.events[3].data.get())->level, 0.5f);
    // (attack 0.4) has a time and nothing else, so its value falls back to 1.0.
    EXPECT_FLOAT_EQ(static_cast<AttackEventData*>(walk.events[4].data.get())->value, 1.0f);
    EXPECT_FLOAT_EQ(static_cast<RotateEventData*>(walk.events[5].data.get())->value, 3.5f);
    // A die event has no data object at all, so code that casts an event's data must look at the
    // kind or test for null first.
    EXPECT_EQ(walk.events[6].data, nullptr);
    // No effects subsystem: the classes cannot be had, the events stay without them and spawn nothing.
    EXPECT_EQ(static_cast<FxEventData*>(walk.events[8].data.get())->ClassName(), nullptr);
    EXPECT_EQ(walk.events[8].SpawnEffect(Vector3{}, Vector3{}), nullptr);
}

// Stands in for the effects subsystem by counting references. Get adds one only when asked to and
// when the class exists, and Release takes one away. broken.fx is refused before the count
// changes, so a refused class must not be released later. The count is never reset, so it has to
// come back to 0 by itself.
struct FxHookLog {
    static inline int references = 0;
    static bool Get(const char* file, bool add) {
        if (std::string(file) == "broken.fx") return false;
        if (add) ++references;
        return true;
    }
    static void Release(const char*) { --references; }
};

TEST_F(MdlTest, EffectEventsHoldTheirClassWhileTheyLive) {
    // The hooks must be in place before the description is loaded, because the events ask for
    // their classes during loading.
    modelHooks.getFxClass = FxHookLog::Get;
    modelHooks.releaseFxClass = FxHookLog::Release;
    WriteChainModel(
        "(animation move.raw.anm a (fx 0.1 spark.fx hand_0) (fx 0.2 glow.fx 1.5) (water 0.3 splash.fx "
        "big) (fx 0.4 broken.fx))\n");
    {
        // The inner block destroys the core model, and its events with it, before the count is
        // checked again below. Without it the three references would still be held at that point.
        auto core = Load("m\\chain.mdl");
        // Four effect events ask for a class and broken.fx is refused, which leaves three
        // references: spark.fx, glow.fx and splash.fx.
        EXPECT_EQ(FxHookLog::references, 3);
        const ModelAnim& a = *core->anims[1];
        auto* hand = static_cast<FxEventData*>(a.events[0].data.get());
        EXPECT_STREQ(hand->ClassName(), "spark.fx");
        EXPECT_EQ(hand->boneName, "hand_0");
        auto* glow = static_cast<FxEventData*>(a.events[1].data.get());
        // The atom after the effect file is read in two ways: text such as hand_0 is a bone name,
        // and a number such as 1.5 is a height that leaves the bone name empty.
        EXPECT_TRUE(glow->boneName.empty());
        EXPECT_FLOAT_EQ(glow->height, 1.5f);
        EXPECT_EQ(static_cast<WaterEventData*>(a.events[2].data.get())->second, "big");
        // A refused class does not remove the event; it stays in the list and reports a null class
        // name.
        EXPECT_EQ(static_cast<FxEventData*>(a.events[3].data.get())->ClassName(), nullptr);
    }
    EXPECT_EQ(FxHookLog::references, 0);
    // The hooks are reset only after the core model is gone, since its events still need the
    // release hook while they are destroyed.
    modelHooks = ModelHooks{};
}

TEST_F(MdlTest, GroupsTakeWeightsWithFactorsAndLeaveOutUnknownMembers) {
    WriteChainModel(
        "(animation move.raw.anm walk)\n(animation move.raw.anm run)\n"
        "(animationGroup idle walk 40:2.5 run 40 missing 7 late 5)\n(animation move.raw.anm late)\n");
    auto core = Load("m\\chain.mdl");
    // Unknown members do not make the group fail: it is still created with the members that were
    // found.
    ASSERT_EQ(core->groups.size(), 1u);
    const AnimGroup& idle = *core->groups[0];
    EXPECT_EQ(idle.name, "idle");
    ASSERT_EQ(idle.members.size(), 2u);
    EXPECT_EQ(idle.members[0].anim->name, "walk");
    EXPECT_EQ(idle.members[0].weight, 40);
    EXPECT_FLOAT_EQ(idle.members[0].factor, 2.5f);
    // In 40:2.5 the part after the colon is the factor. run gives a plain 40, so its factor is the
    // default 5.0.
    EXPECT_FLOAT_EQ(idle.members[1].factor, 5.0f);
    // Skipped members must not count towards the total: 40 + 40 is 80, without the 7 of missing
    // and the 5 of late.
    EXPECT_EQ(idle.totalWeight, 80);
    EXPECT_TRUE(ConsoleHas("Animation in animationGroup not found. missing"));
    // late does exist, but it is declared after the group. Members are looked up among the
    // animations read so far, so the order of lines in a description matters.
    EXPECT_TRUE(ConsoleHas("Animation in animationGroup not found. late"));
}

TEST_F(MdlTest, BoxFilesGiveTheModelBoxAndAnimationBoxesBoundedByTheFile) {
    WriteChainModel("(animation move.raw.anm long)\n");
    ModelBox box{{-1, -2, -3}, {1, 2, 3}};
    // Box files are found by name: chain.box belongs to chain.mdl, and move.raw.box to the
    // animation file move.raw.anm.
    Write("m/chain.box", FormatModelBox(box));
    std::vector<ModelBox> boxes = {{{0, 0, 0}, {1, 1, 1}}, {{0, 0, 0}, {2, 2, 2}}, {{0, 0, 0}, {3, 3, 3}}};
    Write("m/move.raw.box", FormatAnimBoxes(boxes, 0xABCD));
    auto core = Load("m\\chain.mdl");
    EXPECT_TRUE(core->hasBox);
    EXPECT_FLOAT_EQ(core->box.min.y, -2.0f);
    EXPECT_FLOAT_EQ(core->box.max.z, 3.0f);
    ASSERT_EQ(core->anims[0]->boxes.size(), 3u);
    EXPECT_FLOAT_EQ(core->anims[0]->boxes[2].max.x, 3.0f);
    EXPECT_EQ(core->anims[0]->boxWord, 0xABCDu);

    // A count beyond the file's size reads only the boxes that are there; a short model box is none.
    std::string lying = FormatAnimBoxes(boxes, 1);
    // The count is stored low byte first, so the bytes E8 03 read as 0x03E8, which is 1000.
    lying[0] = '\xE8';
    lying[1] = '\x03';  // 1000 boxes claimed
    std::vector<ModelBox> read;
    uint32_t word = 0;
    // Cutting five bytes off the end leaves the third box incomplete. The reader must stop after
    // the two whole ones, whatever the count claims.
    ParseAnimBoxes(reinterpret_cast<const uint8_t*>(lying.data()), lying.size() - 5, &read, &word);
    EXPECT_EQ(read.size(), 2u);
    ModelBox untouched{{9, 9, 9}, {9, 9, 9}};
    // 31 bytes are too few for a model box. The call must report that and leave the caller's box
    // as it was, which the nines make visible.
    EXPECT_FALSE(ParseModelBox(reinterpret_cast<const uint8_t*>(lying.data()), 31, &untouched));
    EXPECT_FLOAT_EQ(untouched.min.x, 9.0f);
    // Only the last extension is replaced, so .raw stays in move.raw.box; a path without an
    // extension gets .box added.
    EXPECT_EQ(BoxPathOf("m\\walk"), "m\\walk.box");
    EXPECT_EQ(BoxPathOf("m\\walk.raw.anm"), "m\\walk.raw.box");
}

TEST_F(MdlTest, MaterialFlagsOfDescriptionsAndTextMeshes) {
    // The source factor sits from bit 20 and the destination factor from bit 16. For src_alpha one
    // that is 5 << 20 plus 2 << 16, and with the top bit set the word is 0x80520000. The pair one
    // zero gives the default blending, sort and twosided each add a bit of their own, and an
    // unknown word such as other changes nothing.
    const struct {
        const char* options;
        uint32_t flags;
    } cases[] = {
        {"", kDefaultModelMaterialFlags},
        {"blendFunc src_alpha one", (5u << 20) | (2u << 16) | 0x80000000u},
        {"blendFunc one zero sort", kDefaultModelMaterialFlags | 0x40000000u},
        {"twosided other", kDefaultModelMaterialFlags | 2u},
        // An unknown factor keeps the default blending instead of a value that fits no field.
        {"blendFunc src_alpha halfway", kDefaultModelMaterialFlags},
    };
    for (const auto& c : cases) {
        Write("m/quad.raw.msh", "SubMeshCount 1\n" + QuadSubmesh(0, 0, std::string("skin.tga [") + c.options + "]"));
        Write("m/chain.raw.skl", SkeletonList("Body", {RawBoneText{}}));
        // A text mesh takes its flags from the brackets after its texture name. The material list
        // in the description asks for sort, and the first case proves that it is ignored here,
        // since the sort bit is not set.
        Write("m/chain.mdl", "(skeleton chain.raw.skl)\n(mesh quad.raw.msh (ignored skin.tga sort))\n");
        auto core = Load("m\\chain.mdl");
        ASSERT_EQ(core->calCoreModel->MaterialCount(), 1) << c.options;
        EXPECT_EQ(core->calCoreModel->MaterialMapUserData(0, 0), c.flags) << c.options;
        EXPECT_STREQ(core->calCoreModel->MaterialMapFileName(0, 0), "skin.tga");
        EXPECT_EQ(core->calCoreModel->SubmeshMaterialThread(0, 0), 0);
    }
    // The message quotes both factors, although only the second one is unknown.
    EXPECT_TRUE(ConsoleHas("Unknown blend mode \"src_alpha halfway\""));
}

// Library files written by the library's saver, named by a description.
void WriteLibraryModel() {
    // The library's saver is called directly with paths below m, so the directory has to exist
    // before the first save.
    std::filesystem::create_directories("m");
    AnimCoreModel core("lib");
    AnimBoneDef root;
    root.name = "root";
    core.SetSkeleton({root});
    std::vector<AnimSubmeshDef> submeshes(2);
    for (int k = 0; k < 2; ++k) {
        AnimSubmeshDef& sub = submeshes[static_cast<size_t>(k)];
        // The two sub-meshes use material threads 0 and 1, so a test can tell whether materials
        // are handed out in order.
        sub.materialThread = k;
        sub.uvSetCount = 1;
        for (int i = 0; i < 3; ++i) {
            AnimVertexDef v;
            // The three vertices form a triangle at (0,0), (1,0) and (0,1).
            v.position = {static_cast<float>(i % 2), static_cast<float>(i / 2), 0};
            v.normal = {0, 0, 1};
            v.influences = {{0, 1.0f}};
            sub.vertices.push_back(v);
            // A v of 0.25 is not its own mirror image, so one flip (0.75) can be told from none or
            // from two (0.25).
            sub.uvs.insert(sub.uvs.end(), {0, 0.25f});
        }
        sub.faces = {0, 1, 2};
    }
    core.AddMesh(submeshes);
    AnimAnimationDef run;
    run.duration = 2;
    // One track for bone 0 with a single keyframe at time 0; the duration of 2 is set separately
    // and does not come from the keys.
    run.tracks = {{0, {{0, {}, {}}}}};
    core.AddAnimation(run);
    core.AddMaterial("extra.tga", 0);
    // A failed ASSERT returns from this function only, which is why it must return void; the test
    // that called it carries on.
    ASSERT_TRUE(core.SaveSkeleton("m/lib.csf"));
    ASSERT_TRUE(core.SaveMesh(0, "m/lib.cmf"));
    ASSERT_TRUE(core.SaveAnimation(0, "m/lib.caf"));
    ASSERT_TRUE(core.SaveMaterial(0, "m/lib.crf"));
}

TEST_F(MdlTest, LibraryFilesLoadWithTheirMaterialsInOrder) {
    WriteLibraryModel();
    Write("m/lib.mdl",
          "(skeleton lib.csf)\n(mesh lib.cmf (m skin.tga blendFunc src_alpha one_minus_src_alpha twosided) (short) "
          "(m2 \"sub\\cloth.tga\" sort))\n(animation lib.caf run)\n(material lib.crf)\n(material absent.crf)\n");
    bool loaded = false;
    auto core = Load("m\\lib.mdl", &loaded);
    ASSERT_TRUE(loaded);
    AnimCoreModel& cal = *core->calCoreModel;
    EXPECT_EQ(cal.BoneCount(), 1);
    // The mesh's list supplies materials 0 and 1, because (short) has too few atoms to make one.
    // lib.crf then becomes material 2. The absent .crf adds none and, unlike a missing skeleton or
    // mesh, does not stop the load.
    ASSERT_EQ(cal.MaterialCount(), 3);
    EXPECT_EQ(cal.MaterialMapUserData(0, 0), (5u << 20) | (6u << 16) | 0x80000000u | 2u);
    EXPECT_STREQ(cal.MaterialMapFileName(1, 0), "sub\\cloth.tga");
    EXPECT_EQ(cal.MaterialMapUserData(1, 0), kDefaultModelMaterialFlags | 0x40000000u);
    EXPECT_STREQ(cal.MaterialMapFileName(2, 0), "extra.tga");
    EXPECT_FLOAT_EQ(core->anims[0]->duration, 2.0f);
    EXPECT_EQ(core->anims[0]->name, "run");

    // Through the cache: the sub-meshes take materials 0 and 1 and their coordinates are flipped once.
    ModelInstance* instance = Create("m\\lib.mdl");
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->submeshBuffers[0].size(), 2u);
    EXPECT_EQ(instance->submeshBuffers[0][0].material->flags, (5u << 20) | (6u << 16) | 0x80000000u | 2u);
    EXPECT_EQ(instance->submeshBuffers[0][1].material->flags, kDefaultModelMaterialFlags | 0x40000000u);
    // The saved v of 0.25 has become 1 - 0.25 = 0.75 in the vertex buffer.
    EXPECT_FLOAT_EQ(instance->submeshBuffers[0][0].vertices[0].v, 0.75f);
    // Creating the same model again must not flip the core model's coordinates a second time,
    // which would turn 0.75 back into 0.25.
    Create("m\\lib.mdl");
    EXPECT_FLOAT_EQ(instance->coreModel->calCoreModel->SubmeshVertexCount(0, 0), 3);
    float u = 0, v = 0;
    ASSERT_TRUE(instance->coreModel->calCoreModel->GetTextureCoordinate(0, 1, 0, 0, &u, &v));
    EXPECT_FLOAT_EQ(v, 0.75f);
}

TEST_F(MdlTest, BrokenLibraryFilesAreFatalWithTheirMessages) {
    WriteLibraryModel();
    std::string mesh = ScratchDirectory::Read("m/lib.cmf");
    mesh[16] = '\x7F';  // the first sub-mesh claims far more vertices than the file holds
    Write("m/bad.cmf", mesh);
    // The message depends on how far loading got. A file that is there but cannot be parsed as the
    // wanted kind, damaged or simply of another kind, gives a parser message; a missing file gives
    // the shorter file message. Both name the path joined to the description's folder.
    const struct {
        const char* description;
        const char* message;
    } cases[] = {
        {"(skeleton lib.csf)\n(mesh bad.cmf)\n", "Cal3d parser mesh: m\\bad.cmf load error."},
        {"(skeleton lib.cmf)\n", "Cal3d parser skeleton: m\\lib.cmf load error."},
        {"(animation lib.crf)\n", "Cal3d parser skeleton: m\\lib.crf load error."},
        {"(skeleton gone.csf)\n", "Cal3d file: m\\gone.csf load error."},
    };
    for (const auto& c : cases) {
        Write("m/broken.mdl", c.description);
        EXPECT_EQ(FatalOf([&] { Load("m\\broken.mdl"); }), c.message);
    }
}

TEST_F(MdlTest, AFatalLoadLeavesNoInfluencesForTheNextDescription) {
    // The skeleton leaves influences waiting for a mesh, and the mesh that should take them is
    // missing, so the fatal error strikes while the list is filled.
    Write("m/s.raw.skl", SkeletonList("B", {RawBoneText{}}, QuadInfluences(0)));
    Write("m/f.mdl", "(skeleton s.raw.skl)\n(mesh gone.cmf)\n");
    EXPECT_EQ(FatalOf([&] { Create("m\\f.mdl"); }), "Cal3d file: m\\gone.cmf load error.");
    // Influences left over here would be attached to the first text mesh of whichever description
    // is loaded next.
    EXPECT_TRUE(cache.pendingInfluences.empty());
    // The model that failed half way must not remain in the cache either, or a later request could
    // find it.
    EXPECT_TRUE(cache.models.empty());
}

TEST_F(MdlTest, TextSkeletonsChainTheirBonesAndLeaveInfluencesForTheMesh) {
    RawBoneText root;
    root.origin[0] = 1;
    root.origin[1] = 2;
    root.origin[2] = 3;
    root.length = 4;
    RawBoneText second;
    second.length = 2;
    // Two lists in one file: Body with three bones and Arm with two. Influences number bones
    // within their own list, so b 1 means a different bone in each.
    Write("m/s.raw.skl", SkeletonList("Body", {root, second, RawBoneText{}}, " Influence 0 v 10 b 1 w 1.0 x 0\n") +
                             SkeletonList("Arm", {RawBoneText{}, RawBoneText{}}, " Influence 0 v 11 b 1 w 0.5 x 0\n"));
    Write("m/s.mdl", "(skeleton s.raw.skl)\n");
    auto core = Load("m\\s.mdl");
    AnimCoreModel& cal = *core->calCoreModel;
    ASSERT_EQ(cal.BoneCount(), 5);
    const char* names[] = {"Body_0", "Body_1", "Body_2", "Arm_0", "Arm_1"};
    // A bone's parent is the one before it in the same list. The first bone of each list is a root
    // with parent -1, so Arm_0 does not hang on Body_2.
    const int parents[] = {-1, 0, 1, -1, 3};
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(cal.BoneName(i), names[i]);
        EXPECT_EQ(cal.BoneParent(i), parents[i]);
    }
    AnimVector t;
    cal.GetBone(0, &t, nullptr);
    // A root bone is placed at its own origin.
    EXPECT_FLOAT_EQ(t.y, 2.0f);
    cal.GetBone(1, &t, nullptr);
    // A child sits at the end of its parent, so its x offset is the parent's length: 4 for bone 1
    // and 2 for bone 2.
    EXPECT_FLOAT_EQ(t.x, 4.0f);
    cal.GetBone(2, &t, nullptr);
    EXPECT_FLOAT_EQ(t.x, 2.0f);
    // Model space to bone space of bone 2 undoes the chain: (1 + 4 + 2, 2, 3).
    cal.GetBoneSpace(2, &t, nullptr);
    EXPECT_FLOAT_EQ(t.x, -7.0f);
    EXPECT_FLOAT_EQ(t.z, -3.0f);
    ASSERT_EQ(cache.pendingInfluences.size(), 2u);
    EXPECT_EQ(cache.pendingInfluences[0].bone, 1);
    EXPECT_EQ(cache.pendingInfluences[1].bone, 4);  // after the three bones of the first list
    // This description has no mesh to take the influences, so the test empties the shared list
    // itself.
    cache.pendingInfluences.clear();
}

TEST_F(MdlTest, TextMeshInfluencesAreSplitEvenlyAndConsumedByTheFirstMesh) {
    Write("m/s.raw.skl", SkeletonList("B", {RawBoneText{}, RawBoneText{}},
                                      " Influence 0 v 10 b 0 w 1.0 x 0 Influence 0 v 10 b 1 w 1.0 x 0\n"
                                      " Influence 0 v 11 b 0 w 0.6 x 0 Influence 0 v 11 b 1 w 0.4 x 0\n"
                                      " Influence 5 v 12 b 0 w 1.0 x 0\n"));
    Write("m/q.raw.msh", "SubMeshCount 1\n" + QuadSubmesh(0, 0));
    Write("m/s.mdl", "(skeleton s.raw.skl)\n(mesh q.raw.msh)\n(mesh q.raw.msh)\n");
    auto core = Load("m\\s.mdl");
    AnimCoreModel& cal = *core->calCoreModel;
    // A weight is divided by the number of influences on its vertex and not normalised: 1.0 and
    // 1.0 become 0.5 each, while 0.6 and 0.4 become 0.3 and 0.2. The influence for v 12 starts
    // with 5 where the others have 0, and it reaches no vertex. The second mesh is the same file,
    // yet it gets nothing because the first one used the list up.
    const struct {
        int mesh, vertex;
        std::vector<float> weights;
    } cases[] = {{0, 0, {0.5f, 0.5f}}, {0, 1, {0.3f, 0.2f}}, {0, 2, {}}, {1, 0, {}}};
    for (const auto& c : cases) {
        const std::vector<AnimInfluence>* influences = cal.VertexInfluences(c.mesh, 0, c.vertex);
        ASSERT_NE(influences, nullptr);
        ASSERT_EQ(influences->size(), c.weights.size()) << c.mesh << " " << c.vertex;
        for (size_t i = 0; i < c.weights.size(); ++i) {
            EXPECT_FLOAT_EQ((*influences)[i].weight, c.weights[i]);
            // Influences keep the order of the file, bone 0 before bone 1, so the index equals the
            // bone id.
            EXPECT_EQ((*influences)[i].boneId, static_cast<int>(i));
        }
    }
    EXPECT_TRUE(cache.pendingInfluences.empty());
    // Materials take consecutive ids across meshes.
    EXPECT_EQ(cal.SubmeshMaterialThread(1, 0), 1);
}

TEST_F(MdlTest, TextAnimationsHangBonesOnTheirParentsAndCountFromTheBoneBase) {
    RawBoneText a, b;
    a.length = 3;
    b.origin[0] = 50;  // not used: bone 1 hangs at the end of bone 0
    std::vector<std::vector<RawBoneText>> frames = {{a, b}, {a, b}, {a, b}};
    // The parent's length changes in the last frame only, so the child's translation must be
    // worked out per frame: 3, 3, then 5.
    frames[2][0].length = 5;
    Write("m/a.raw.anm", AnimationList(2.0f, frames, {0.0f, 1.0f, 2.0f}));
    // The first list has no frames and adds no animation, but its BonesCount of 4 moves the base.
    // The two bones of the next list therefore drive bones 4 and 5.
    Write("m/b.raw.anm", "(Animation duration 0 BonesCount 4)\n" + AnimationList(1.0f, {{a, b}}, {0.5f}));
    Write("m/a.mdl", "(animation a.raw.anm a)\n(animation b.raw.anm b)\n");
    auto core = Load("m\\a.mdl");
    AnimCoreModel& cal = *core->calCoreModel;
    ASSERT_EQ(cal.AnimationCount(), 2);
    EXPECT_FLOAT_EQ(cal.AnimationDuration(0), 2.0f);
    ASSERT_EQ(cal.AnimationTrackCount(0), 2);
    AnimTrackDef track;
    ASSERT_TRUE(cal.GetTrack(0, 1, &track));
    EXPECT_EQ(track.boneId, 1);
    ASSERT_EQ(track.keyframes.size(), 3u);
    EXPECT_FLOAT_EQ(track.keyframes[1].time, 1.0f);
    EXPECT_FLOAT_EQ(track.keyframes[1].translation.x, 3.0f);
    EXPECT_FLOAT_EQ(track.keyframes[2].translation.x, 5.0f);
    ASSERT_TRUE(cal.GetTrack(1, 0, &track));
    EXPECT_EQ(track.boneId, 4);
    ASSERT_TRUE(cal.GetTrack(1, 1, &track));
    EXPECT_EQ(track.boneId, 5);
}

// Malformed text files make the description fail to load, not read past what they hold.
TEST_F(MdlTest, MalformedTextFilesAreRefused) {
    std::vector<RawBoneText> seventeen(17);
    const std::string okSkeleton = SkeletonList("B", {RawBoneText{}});
    const std::string okMesh = "SubMeshCount 1\n" + QuadSubmesh(0, 0);
    const std::string okAnimation = AnimationList(1, {{RawBoneText{}}}, {0});
    // Each case spoils one of the three files and keeps the other two sound, so a refusal can be
    // pinned on that file. In the case that raises VertexCount, the count goes from 0 to 9 and a
    // vertex 5 follows: it lies below the new count but beyond room reserved for the old one, so
    // checking against the latest count alone would let it through.
    const struct {
        const char* what;
        std::string skeleton, mesh, animation;
    } cases[] = {
        {"17 bones", SkeletonList("B", seventeen), okMesh, okAnimation},
        {"bones unlike BonesCount", SkeletonList("B", {RawBoneText{}}, "", 2), okMesh, okAnimation},
        {"sub-meshes unlike SubMeshCount", okSkeleton, "SubMeshCount 2\n" + QuadSubmesh(0, 0), okAnimation},
        {"vertices unlike VertexCount", okSkeleton, "SubMeshCount 1\n" + QuadSubmesh(0, 0, "t x", 5), okAnimation},
        {"faces unlike FacesCount", okSkeleton, "SubMeshCount 1\n" + QuadSubmesh(0, 0, "t x", 4, 3), okAnimation},
        {"huge VertexCount", okSkeleton, "SubMeshCount 1\n" + QuadSubmesh(0, 0, "t x", 1 << 30), okAnimation},
        {"VertexCount raised after the reserve", okSkeleton,
         "SubMeshCount 1\n(SubMesh VertexCount 0 TextureCoordinateCount 0 VertexCount 9 (vertex v 5))", okAnimation},
        {"frames unlike Frames", okSkeleton, okMesh, AnimationList(1, {{RawBoneText{}}}, {0}, -1, 2)},
        {"frame bones unlike BonesCount", okSkeleton, okMesh, AnimationList(1, {{RawBoneText{}}}, {0}, 2)},
        {"frame of 17 bones", okSkeleton, okMesh, AnimationList(1, {seventeen}, {0})},
        {"Frames 0", okSkeleton, okMesh, AnimationList(1, {}, {}, 1, 0)},
    };
    for (const auto& c : cases) {
        Write("m/x.raw.skl", c.skeleton);
        Write("m/x.raw.msh", c.mesh);
        Write("m/x.raw.anm", c.animation);
        Write("m/x.mdl", "(skeleton x.raw.skl)\n(mesh x.raw.msh)\n(animation x.raw.anm)\n");
        // Starts as true, so a false below can only have come from LoadMdl.
        bool loaded = true;
        Load("m\\x.mdl", &loaded);
        EXPECT_FALSE(loaded) << c.what;
        // Through the cache the same refusal shows as a null instance instead of a fatal error.
        EXPECT_EQ(Create("m\\x.mdl"), nullptr) << c.what;
        EXPECT_TRUE(cache.pendingInfluences.empty());
    }
    // The sound files load.
    Write("m/x.raw.skl", okSkeleton);
    Write("m/x.raw.msh", okMesh);
    Write("m/x.raw.anm", okAnimation);
    // The same description path has failed in every case above, so this also shows that a failure
    // is not remembered once the files are repaired.
    EXPECT_NE(Create("m\\x.mdl"), nullptr);
}

// Lists where the formats want a name read as an empty name; a second "uv" of a vertex replaces the first.
TEST_F(MdlTest, ListsInPlaceOfNamesAndRepeatedKeysStayInBounds) {
    Write("m/l.mdl", "(skeleton [x])\n");
    EXPECT_EQ(FatalOf([&] { Load("m\\l.mdl"); }), "Cal3d file: m\\ load error.");
    Write("m/l.raw.skl", "(Skeleton SkeletonName (x) BonesCount 1 (Bones end))");
    Write("m/l.raw.msh",
          "SubMeshCount 1 (SubMesh id 0 VertexCount 1 FacesCount 0 TextureCoordinateCount 1"
          " (vertex v 0 uv 0.25 0.5 uv 0.75 1))");
    Write("m/l.mdl", "(skeleton l.raw.skl)\n(mesh l.raw.msh)\n(animation l.raw.skl (sound 0.5 (x)))\n");
    bool loaded = false;
    auto core = Load("m\\l.mdl", &loaded);
    ASSERT_TRUE(loaded);
    // With an empty skeleton name the bone name is just the underscore and the index.
    EXPECT_STREQ(core->calCoreModel->BoneName(0), "_0");
    float u = 0, v = 0;
    ASSERT_TRUE(core->calCoreModel->GetTextureCoordinate(0, 0, 0, 0, &u, &v));
    // The sub-mesh declares one coordinate set, so the second uv has to overwrite the first;
    // adding it would go beyond the declared count.
    EXPECT_FLOAT_EQ(u, 0.75f);
    // No name before its event lists: the animation is named after its file and keeps its first event.
    EXPECT_EQ(core->anims[0]->name, "l.raw.skl");
    EXPECT_EQ(static_cast<SoundEventData*>(core->anims[0]->events[0].data.get())->name, "");
}

TEST_F(MdlTest, ASubmeshWithAFaceOutsideItsVerticesIsLeftOut) {
    Write("m/x.raw.skl", SkeletonList("B", {RawBoneText{}}));
    // The first sub-mesh declares three faces and has three, the quad's two and the extra one, so
    // it passes the count check. The fault is index 4, as four vertices allow only 0 to 3.
    Write("m/x.raw.msh",
          "SubMeshCount 2\n" + QuadSubmesh(0, 0, "t x", 4, 3, " (face vertices 0 1 4)") + QuadSubmesh(5, 0));
    Write("m/x.mdl", "(skeleton x.raw.skl)\n(mesh x.raw.msh)\n");
    bool loaded = false;
    auto core = Load("m\\x.mdl", &loaded);
    // A bad face index costs only its own sub-mesh, whereas a count that does not match fails the
    // whole description.
    ASSERT_TRUE(loaded);
    ASSERT_EQ(core->calCoreModel->SubmeshCount(0), 1);
    EXPECT_TRUE(ConsoleHas("face outside its vertices"));
}

}  // namespace
