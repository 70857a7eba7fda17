// The animation layer over the library: file checks before the library's reader, core data built by the
// engine, the one-channel mixer and skinning.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "anim/AnimCoreModel.h"
#include "anim/AnimModel.h"

namespace {

// The file's bytes; the file is removed.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::remove(path.c_str());
    return bytes;
}

// Test programs run in parallel, one process per test: each writes files of its own.
std::string TempPath(const char* name) {
    return ::testing::TempDir() + "anim_" + std::to_string(getpid()) + "_" + name;
}

// Library files written by the library's own saver (through the layer): a two-bone chain, a triangle on bone 1, a one-track
// animation and a material with one map.
struct LibraryFiles {
    std::vector<uint8_t> skeleton, mesh, animation, material;

    LibraryFiles() {
        AnimCoreModel core("saved");
        AnimBoneDef root, arm;
        root.name = "root";
        arm.name = "arm";
        arm.parentId = 0;
        arm.translation = {2, 0, 0};
        arm.translationBoneSpace = {-2, 0, 0};
        core.SetSkeleton({root, arm});
        AnimSubmeshDef sub;
        sub.materialThread = 0;
        sub.uvSetCount = 1;
        const float xs[3][3] = {{2, 0, 0}, {3, 0, 0}, {2, 1, 0}};
        for (int i = 0; i < 3; ++i) {
            AnimVertexDef v;
            v.position = {xs[i][0], xs[i][1], xs[i][2]};
            v.normal = {0, 0, 1};
            v.influences = {{1, 1.0f}};
            sub.vertices.push_back(v);
            sub.uvs.insert(sub.uvs.end(), {0.25f * static_cast<float>(i), 0.5f});
        }
        sub.faces = {0, 1, 2};
        core.AddMesh({sub});
        AnimAnimationDef move;
        move.duration = 1;
        move.tracks = {{1, {{0, {2, 0, 0}, {}}, {1, {6, 0, 0}, {}}}}};
        core.AddAnimation(move);
        core.AddMaterial("skin.tga", 0);
        skeleton = Saved(core.SaveSkeleton(TempPath("s.csf").c_str()), TempPath("s.csf"));
        mesh = Saved(core.SaveMesh(0, TempPath("m.cmf").c_str()), TempPath("m.cmf"));
        animation = Saved(core.SaveAnimation(0, TempPath("a.caf").c_str()), TempPath("a.caf"));
        material = Saved(core.SaveMaterial(0, TempPath("r.crf").c_str()), TempPath("r.crf"));
    }

    static std::vector<uint8_t> Saved(bool saved, const std::string& path) {
        EXPECT_TRUE(saved) << path;
        return ReadBytes(path);
    }
};

const LibraryFiles& Files() {
    static const LibraryFiles files;
    return files;
}

void PutInt(std::vector<uint8_t>* bytes, size_t at, int32_t value) {
    for (int i = 0; i < 4; ++i)
        (*bytes)[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

TEST(AnimCheckFile, TheSaversFilesPassAndEveryShortenedOneFails) {
    const struct {
        AnimFileKind kind;
        const std::vector<uint8_t>* bytes;
    } files[] = {{AnimFileKind::kSkeleton, &Files().skeleton},
                 {AnimFileKind::kMesh, &Files().mesh},
                 {AnimFileKind::kAnimation, &Files().animation},
                 {AnimFileKind::kMaterial, &Files().material}};
    for (const auto& f : files) {
        ASSERT_TRUE(AnimCheckFile(f.kind, f.bytes->data(), f.bytes->size()));
        for (size_t cut = 0; cut < f.bytes->size(); ++cut)
            EXPECT_FALSE(AnimCheckFile(f.kind, f.bytes->data(), cut)) << "cut at " << cut;
    }
    EXPECT_FALSE(AnimCheckFile(AnimFileKind::kMesh, Files().skeleton.data(), Files().skeleton.size()));
}

// Fields the library's reader trusts, each damaged in a copy of a sound file.
TEST(AnimCheckFile, DamagedCountsIndicesAndLinksAreRefused) {
    // Mesh: magic, version, sub-mesh count, then thread, vertices, faces, lods, springs, uv sets at 12..32.
    const struct {
        const char* what;
        size_t at;
        int32_t value;
    } meshCases[] = {{"vertex count over the data", 16, 0x10000000},
                     {"negative face count", 20, -1},
                     {"uv sets beyond the limit", 32, 1 << 30},
                     {"sub-mesh count over the data", 8, 1000000}};
    for (const auto& c : meshCases) {
        std::vector<uint8_t> bytes = Files().mesh;
        PutInt(&bytes, c.at, c.value);
        EXPECT_FALSE(AnimCheckFile(AnimFileKind::kMesh, bytes.data(), bytes.size())) << c.what;
    }
    std::vector<uint8_t> face = Files().mesh;
    PutInt(&face, face.size() - 4, 3);  // the last index of the face names a fourth vertex
    EXPECT_FALSE(AnimCheckFile(AnimFileKind::kMesh, face.data(), face.size()));

    // Skeleton: bone 0 is "root\0" (length at 12, bytes 16..20), 14 floats, parent at 77, children at 81.
    std::vector<uint8_t> cycle = Files().skeleton;
    PutInt(&cycle, 77, 1);  // the root's parent is its own child
    EXPECT_FALSE(AnimCheckFile(AnimFileKind::kSkeleton, cycle.data(), cycle.size()));
    std::vector<uint8_t> unterminated = Files().skeleton;
    unterminated[20] = 'x';
    EXPECT_FALSE(AnimCheckFile(AnimFileKind::kSkeleton, unterminated.data(), unterminated.size()));
    std::vector<uint8_t> child = Files().skeleton;
    PutInt(&child, 85, 7);  // a child id outside the skeleton
    EXPECT_FALSE(AnimCheckFile(AnimFileKind::kSkeleton, child.data(), child.size()));

    std::vector<uint8_t> keys = Files().animation;
    PutInt(&keys, 20, 0x7FFFFFFF);  // keyframe count
    EXPECT_FALSE(AnimCheckFile(AnimFileKind::kAnimation, keys.data(), keys.size()));
    std::vector<uint8_t> version = Files().animation;
    PutInt(&version, 4, 1101);
    EXPECT_FALSE(AnimCheckFile(AnimFileKind::kAnimation, version.data(), version.size()));
}

AnimCoreModel* LibraryModel() {
    auto* core = new AnimCoreModel("test");
    EXPECT_TRUE(core->LoadSkeleton(Files().skeleton.data(), Files().skeleton.size()));
    EXPECT_EQ(core->LoadMesh(Files().mesh.data(), Files().mesh.size(), "m"), 0);
    EXPECT_EQ(core->LoadAnimation(Files().animation.data(), Files().animation.size(), "a"), 0);
    EXPECT_EQ(core->LoadMaterial(Files().material.data(), Files().material.size(), "r"), 0);
    return core;
}

TEST(AnimCoreModel, LibraryFilesLoadFromMemoryWithFacesAsShortIndices) {
    std::unique_ptr<AnimCoreModel> core(LibraryModel());
    EXPECT_EQ(core->BoneCount(), 2);
    EXPECT_STREQ(core->BoneName(1), "arm");
    EXPECT_EQ(core->BoneParent(1), 0);
    EXPECT_EQ(core->SubmeshVertexCount(0, 0), 3);
    int faces = 0;
    const uint16_t* indices = core->SubmeshFaces(0, 0, &faces);
    ASSERT_EQ(faces, 1);
    EXPECT_EQ(indices[0] + indices[1] + indices[2], 3);
    EXPECT_FLOAT_EQ(core->AnimationDuration(0), 1.0f);
    EXPECT_STREQ(core->MaterialMapFileName(0, 0), "skin.tga");
    EXPECT_TRUE(AnimModel::CanInstantiate(*core));
}

TEST(AnimCoreModel, EngineBuiltMeshesAreCheckedAndModelsNeedASkeleton) {
    AnimCoreModel core("built");
    AnimSubmeshDef sub;
    sub.vertices.resize(3);
    sub.faces = {0, 1, 3};
    EXPECT_EQ(core.AddMesh({sub}), -1);
    sub.faces = {0, 1, 2};
    sub.vertices[0].influences.push_back({5, 1.0f});
    EXPECT_EQ(core.AddMesh({sub}), 0);
    EXPECT_FALSE(AnimModel::CanInstantiate(core));  // no skeleton
    AnimBoneDef bone;
    bone.name = "only";
    ASSERT_TRUE(core.SetSkeleton({bone}));
    EXPECT_FALSE(AnimModel::CanInstantiate(core));  // an influence names bone 5
    AnimSubmeshDef big;
    big.vertices.resize(AnimCoreModel::kMaxSubmeshVertices + 1);
    EXPECT_EQ(core.AddMesh({big}), -1);
    AnimBoneDef loop = bone;
    loop.parentId = 0;
    EXPECT_FALSE(core.SetSkeleton({loop}));
}

float ArmX(AnimModel& model) {
    AnimVector t;
    model.GetBoneAbsolute(model.Bone(1), &t, nullptr);
    return t.x;
}

TEST(AnimModel, TimeGrowsAcrossLoopsUntilTheLimitAndThePoseHolds) {
    std::unique_ptr<AnimCoreModel> core(LibraryModel());
    AnimModel model(core.get());
    ASSERT_TRUE(model.AttachMesh(0));
    EXPECT_TRUE(model.Update(0));      // the first update poses the skeleton
    EXPECT_FALSE(model.Update(0.5f));  // nothing plays
    EXPECT_FLOAT_EQ(ArmX(model), 2.0f);
    ASSERT_TRUE(model.ExecuteAction(0, 0, 0, 0, 2.0f, 3.0f));
    EXPECT_FALSE(model.ExecuteAction(0, 7, 0, 0, 1, 1));
    EXPECT_TRUE(model.Update(0.625f));  // speed 2: time 1.25, a quarter into the second loop
    EXPECT_FLOAT_EQ(model.ChannelTime(0), 1.25f);
    EXPECT_NEAR(ArmX(model), 3.0f, 1e-4);
    EXPECT_TRUE(model.IsAnimating(0));
    EXPECT_TRUE(model.Update(1.0f));  // past the limit: ends at 3, on a loop boundary, at the last frame
    EXPECT_FALSE(model.IsAnimating(0));
    EXPECT_FLOAT_EQ(model.ChannelTime(0), 3.0f);
    EXPECT_NEAR(ArmX(model), 6.0f, 1e-4);
    EXPECT_FALSE(model.Update(1.0f));
    EXPECT_NEAR(ArmX(model), 6.0f, 1e-4);
}

TEST(AnimModel, StopHoldsThePoseAndTimeJumpsPose) {
    std::unique_ptr<AnimCoreModel> core(LibraryModel());
    AnimModel model(core.get());
    model.AttachMesh(0);
    model.Update(0);
    EXPECT_FALSE(model.SetAnimTime(0, 0.5f));  // no action yet
    model.ExecuteAction(0, 0, 0, 0, 1, AnimModel::kEndless);
    model.Update(0.25f);
    model.Stop(0);
    EXPECT_FALSE(model.IsAnimating(0));
    EXPECT_FALSE(model.Update(0.25f));
    EXPECT_NEAR(ArmX(model), 3.0f, 1e-4);
    EXPECT_TRUE(model.SetAnimTime(0, 2.5f));
    EXPECT_TRUE(model.PoseChanged());
    EXPECT_NEAR(ArmX(model), 4.0f, 1e-4);
}

TEST(AnimModel, FadeInBlendsFromThePoseShownWhenTheActionStarted) {
    std::unique_ptr<AnimCoreModel> core(LibraryModel());
    AnimModel model(core.get());
    model.AttachMesh(0);
    model.ExecuteAction(0, 0, 0, 0, 1, AnimModel::kEndless);
    model.Update(0.5f);  // arm at 4
    ASSERT_NEAR(ArmX(model), 4.0f, 1e-4);
    model.ExecuteAction(0, 0, 0.5f, 0, 1, AnimModel::kEndless);
    model.Update(0.25f);  // halfway through the fade: between 4 and the new pose at 3
    EXPECT_NEAR(ArmX(model), 3.5f, 1e-4);
    model.Update(0.5f);
    EXPECT_NEAR(ArmX(model), 5.0f, 1e-4);
}

TEST(AnimModel, FadeOutReturnsToTheRestPoseBeforeTheLimit) {
    std::unique_ptr<AnimCoreModel> core(LibraryModel());
    AnimModel model(core.get());
    model.AttachMesh(0);
    model.ExecuteAction(0, 0, 0, 0.5f, 1, 1.0f);
    model.Update(0.5f);  // the fade-out starts: the arm at 4, its own pose
    EXPECT_NEAR(ArmX(model), 4.0f, 1e-4);
    model.Update(0.25f);  // half faded: between the animation's 5 and the rest pose's 2
    EXPECT_NEAR(ArmX(model), 3.5f, 1e-4);
}

TEST(AnimModel, SkinningMovesVerticesWithTheirBoneAndFillsTheDeviceLayout) {
    std::unique_ptr<AnimCoreModel> core(LibraryModel());
    core->CreateMaterialThreads();
    core->SetMaterialMapUserData(0, 0, 0x1234);
    AnimModel model(core.get());
    model.AttachMesh(0);
    model.SetMaterialSet(0);
    EXPECT_EQ(model.SubmeshMapUserData(0, 0, 0), 0x1234u);
    model.ExecuteAction(0, 0, 0, 0, 1, AnimModel::kEndless);
    model.Update(0.5f);  // bone 1 moved by +2 in x
    AnimVertex v[3];
    ASSERT_EQ(model.Skin(0, 0, v, 0x80FF0000), 3);
    EXPECT_NEAR(v[0].x, 4.0f, 1e-4);
    EXPECT_NEAR(v[1].x, 5.0f, 1e-4);
    EXPECT_NEAR(v[2].y, 1.0f, 1e-4);
    EXPECT_NEAR(v[0].nz, 1.0f, 1e-4);
    EXPECT_EQ(v[1].color, 0x80FF0000u);
    EXPECT_FLOAT_EQ(v[1].u, 0.25f);
    EXPECT_FLOAT_EQ(v[1].v, 0.5f);
    EXPECT_EQ(model.Skin(0, 1, v, 0), 0);
}

// The layer's own blend gives the library routine's floats bit for bit: vertices of none to three
// influences, bones turned and moved by an animation, a sub-mesh with texture coordinates and one without.
TEST(AnimModel, SkinningGivesTheLibraryRoutinesVerticesBitForBit) {
    constexpr int kBones = 4, kVertices = 48;
    AnimCoreModel core("blend");
    std::vector<AnimBoneDef> chain(kBones);
    for (int b = 0; b < kBones; ++b) {
        const float f = static_cast<float>(b);
        chain[b].name = "b" + std::to_string(b);
        chain[b].parentId = b - 1;
        chain[b].translation = {b == 0 ? 0.0f : 1.0f, 0.25f, 0};
        chain[b].rotation = {std::sin(0.1f * f), 0, 0, std::cos(0.1f * f)};
        chain[b].translationBoneSpace = {-f, -0.25f * f, 0.5f};
        chain[b].rotationBoneSpace = {0, std::sin(0.05f * f), 0, std::cos(0.05f * f)};
    }
    ASSERT_TRUE(core.SetSkeleton(chain));
    AnimSubmeshDef textured, bare;
    textured.uvSetCount = 1;
    for (int i = 0; i < kVertices; ++i) {
        const float f = static_cast<float>(i) * 0.37f;
        AnimVertexDef v;
        v.position = {3 * std::sin(f), std::cos(1.3f * f), 0.1f * f};
        v.normal = {std::cos(f), std::sin(f), 0.5f};
        const int n = i % 4;
        for (int k = 0; k < n; ++k)
            v.influences.push_back({(i + k) % kBones, static_cast<float>(k + 1) / static_cast<float>(n * (n + 1) / 2)});
        textured.vertices.push_back(v);
        textured.uvs.insert(textured.uvs.end(), {f, 1 - f});
        bare.vertices.push_back(v);
    }
    textured.faces = bare.faces = {0, 1, 2};
    ASSERT_EQ(core.AddMesh({textured, bare}), 0);
    AnimAnimationDef turn;
    turn.duration = 1;
    for (int b = 0; b < kBones; ++b) {
        AnimTrackDef track{b, {}};
        for (int k = 0; k < 2; ++k) {
            const float angle = 0.4f * static_cast<float>(k + b);
            track.keyframes.push_back({static_cast<float>(k),
                                       {b == 0 ? 0.5f * static_cast<float>(k) : 1.0f, 0.25f, 0},
                                       {0, std::sin(angle / 2), std::sin(angle / 3), std::cos(angle / 2)}});
        }
        turn.tracks.push_back(track);
    }
    ASSERT_EQ(core.AddAnimation(turn), 0);
    AnimModel model(&core);
    ASSERT_TRUE(model.AttachMesh(0));
    model.ExecuteAction(0, 0, 0, 0, 1, AnimModel::kEndless);
    model.Update(0.3f);
    for (int sub = 0; sub < 2; ++sub) {
        SCOPED_TRACE(sub == 0 ? "textured" : "bare");
        std::vector<AnimVertex> ours(kVertices), library(kVertices);
        ASSERT_EQ(model.Skin(0, sub, ours.data(), 0xFF102030), kVertices);
        ASSERT_EQ(model.SkinThroughLibrary(0, sub, library.data(), 0xFF102030), kVertices);
        for (int i = 0; i < kVertices; ++i)
            EXPECT_EQ(std::memcmp(&ours[i], &library[i], sizeof(AnimVertex)), 0) << "vertex " << i;
        // The pose moved the vertices: the comparison is of skinned ones.
        EXPECT_NE(ours[5].x, textured.vertices[5].position.x);
        EXPECT_EQ(ours[7].u, sub == 0 ? textured.uvs[14] : 0.0f);
    }
}

TEST(AnimTypes, QuaternionHelpersFollowTheLibrary) {
    const float s = std::sqrt(0.5f);
    AnimQuaternion q{0, 0, s, s};
    AnimVector v{1, 0, 0};
    AnimRotate(v, q);
    // The library turns vectors by the conjugate: a quarter turn about z takes x to -y.
    EXPECT_NEAR(v.x, 0.0f, 1e-6);
    EXPECT_NEAR(std::fabs(v.y), 1.0f, 1e-6);
    float m[3][3];
    AnimRotationMatrix(q, m);
    // The matrix in storage order turns x the same way as AnimRotate.
    EXPECT_NEAR(m[1][0], v.y, 1e-6);
    AnimQuaternion p = q;
    AnimMultiply(p, q);  // half turn
    EXPECT_NEAR(std::fabs(p.z), 1.0f, 1e-6);
    AnimConjugate(p);
    EXPECT_NEAR(p.w, q.w * q.w - q.z * q.z, 1e-6);
}

}  // namespace
