// Skinning a 5000-vertex, 30-bone model: through the animation library and our layer (into the device's
// vertex layout) beside a plain linear-blend loop over the same bone transforms, also side by side in one
// run with the library's own per-vertex routine; and a second draw of the same pose, which only copies the
// vertices already skinned.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SideBySide.h"
#include "anim/AnimCoreModel.h"
#include "anim/AnimModel.h"
#include "device_api/Vertex.h"
#include "models/CoreModel.h"
#include "models/ModelInstance.h"

namespace {

// Builds two test models of 5000 vertices each and times ways of writing their vertices into a
// Vertex3D array. The first is assembled in code and posed once; Model() checks the layer's result
// against the plain loop's before handing it out. The second, from Instance(), is parsed from text
// held in a map, and its verticesDirty flag decides whether a fill skins again. Both live in
// function statics, so they are built once and shared.
constexpr int kBones = 30;
constexpr int kVertices = 5000;

// The model is given a pointer to core, so core is declared first and destroyed last. The bones
// array is a snapshot of one pose: another Update on the model would leave PlainSkin working from
// old transforms.
struct SkinnedModel {
    bool ready = true;
    AnimCoreModel core{"bench"};
    std::unique_ptr<AnimModel> model;
    std::vector<AnimVertexDef> vertices;
    std::vector<float> uvs;
    float bones[kBones][3][4];  // model space to posed model space, rows with translation last

    SkinnedModel() {
        std::vector<AnimBoneDef> chain(kBones);
        for (int b = 0; b < kBones; ++b) {
            chain[b].name = "b_" + std::to_string(b);
            chain[b].parentId = b - 1;
            // Each bone after the root sits one unit along x from its parent, so bone b rests at x
            // = b, and the bone-space offset of -b undoes that. Bone 3 rests at 0 + 1 + 1 + 1 = 3
            // and has the offset -3.
            chain[b].translation = {b == 0 ? 0.0f : 1.0f, 0, 0};
            chain[b].translationBoneSpace = {-static_cast<float>(b), 0, 0};
        }
        core.SetSkeleton(chain);
        AnimSubmeshDef sub;
        sub.uvSetCount = 1;
        for (int i = 0; i < kVertices; ++i) {
            AnimVertexDef v;
            const float x = static_cast<float>(i % 1000) * 0.03f;
            v.position = {x, static_cast<float>(i / 1000) * 0.2f, std::sin(x)};
            v.normal = {0, 0, 1};
            // The clamp leaves room for the second influence at b + 1. The largest x is 999 * 0.03
            // = 29.97, which would pick bone 29; clamped to 28, the vertex uses bones 28 and 29.
            // The weights add up to 1, as a linear blend needs.
            const int b = std::min(static_cast<int>(x), kBones - 2);
            v.influences = {{b, 0.7f}, {b + 1, 0.3f}};
            sub.vertices.push_back(v);
            sub.uvs.push_back(x);
            sub.uvs.push_back(0.5f);
        }
        for (int i = 0; i + 1002 < kVertices; i += 2) sub.faces.insert(sub.faces.end(), {i, i + 1, i + 1000});
        vertices = sub.vertices;
        uvs = sub.uvs;
        core.AddMesh({sub});
        AnimAnimationDef wave;
        wave.duration = 1;
        for (int b = 0; b < kBones; ++b) {
            AnimTrackDef track;
            track.boneId = b;
            for (int k = 0; k < 2; ++k) {
                // Neighbouring bones get different angles, which gives the blend two distinct
                // transforms to mix. Bone 2 turns from 0.10 to 0.15 radians about z between the
                // two keyframes; the quaternion takes half the angle.
                const float angle = 0.05f * static_cast<float>(k + b % 3);
                track.keyframes.push_back({static_cast<float>(k),
                                           {b == 0 ? 0.0f : 1.0f, 0, 0},
                                           {0, 0, std::sin(angle / 2), std::cos(angle / 2)}});
            }
            wave.tracks.push_back(track);
        }
        core.AddAnimation(wave);
        model = std::make_unique<AnimModel>(&core);
        model->AttachMesh(0);
        model->ExecuteAction(0, 0, 0, 0, 1, AnimModel::kEndless);
        // The only update, made before the bones are read below, so the library and the plain loop
        // share one fixed pose.
        model->Update(0.37f);
        // The same transforms the library skins with: bone space, then the bone's absolute pose.
        for (int b = 0; b < kBones; ++b) {
            AnimVector ta, tb;
            AnimQuaternion ra, rb;
            model->GetBoneAbsolute(model->Bone(b), &ta, &ra);
            core.GetBoneSpace(b, &tb, &rb);
            float ma[3][3], mb[3][3];
            AnimRotationMatrix(ra, ma);
            AnimRotationMatrix(rb, mb);
            const float t[3] = {tb.x, tb.y, tb.z}, a[3] = {ta.x, ta.y, ta.z};
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c) {
                    // A vertex goes through B p + t first and the absolute pose A, a second, which
                    // folds into (A B) p + (A t + a). With no rotation, bone 3 gives -3 + 3 = 0,
                    // so the rest pose leaves vertices where they were.
                    bones[b][r][c] = ma[r][0] * mb[0][c] + ma[r][1] * mb[1][c] + ma[r][2] * mb[2][c];
                }
                bones[b][r][3] = ma[r][0] * t[0] + ma[r][1] * t[1] + ma[r][2] * t[2] + a[r];
            }
        }
    }

    void PlainSkin(Vertex3D* out, uint32_t color) const {
        for (int i = 0; i < kVertices; ++i) {
            const AnimVertexDef& v = vertices[static_cast<size_t>(i)];
            float p[3] = {0, 0, 0}, n[3] = {0, 0, 0};
            for (const AnimInfluence& in : v.influences) {
                const float(*m)[4] = bones[in.boneId];
                for (int r = 0; r < 3; ++r) {
                    p[r] += in.weight *
                            (m[r][0] * v.position.x + m[r][1] * v.position.y + m[r][2] * v.position.z + m[r][3]);
                    n[r] += in.weight * (m[r][0] * v.normal.x + m[r][1] * v.normal.y + m[r][2] * v.normal.z);
                }
            }
            // Blending normals turned by different rotations shortens them, hence the rescale. The
            // length can't reach zero here: weights of 0.7 and 0.3 leave at least 0.4 even for
            // opposite unit normals.
            const float scale = 1.0f / std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            out[i] = {p[0], p[1], p[2], n[0] * scale, n[1] * scale, n[2] * scale, color, uvs[2 * i], uvs[2 * i + 1]};
        }
    }
};

SkinnedModel& Model() {
    static SkinnedModel model;
    static bool checked = [] {
        // Both loops give the same vertices, or the comparison means nothing.
        std::vector<Vertex3D> a(kVertices), b(kVertices);
        // The cast holds only while AnimVertex and Vertex3D share one layout; the other Skin calls
        // here lean on the same match.
        model.model->Skin(0, 0, reinterpret_cast<AnimVertex*>(a.data()), 0xFFFFFFFF);
        model.PlainSkin(b.data(), 0xFFFFFFFF);
        // A step of 97 samples 52 vertices across all five rows. The bones turn about z alone, so
        // x and y are the coordinates the pose changes.
        for (int i = 0; i < kVertices; i += 97) {
            if (std::fabs(a[i].x - b[i].x) > 1e-3f || std::fabs(a[i].y - b[i].y) > 1e-3f) {
                std::fprintf(stderr, "skinning differs at vertex %d\n", i);
                std::abort();
            }
        }
        return true;
    }();
    (void)checked;
    return model;
}

void SkinThroughTheLibrary(benchmark::State& state) {
    SkinnedModel& m = Model();
    std::vector<Vertex3D> out(kVertices);
    for (auto _ : state) {
        m.model->Skin(0, 0, reinterpret_cast<AnimVertex*>(out.data()), 0xFFFFFFFF);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(SkinThroughTheLibrary);

void SkinPlainLinearBlend(benchmark::State& state) {
    SkinnedModel& m = Model();
    std::vector<Vertex3D> out(kVertices);
    for (auto _ : state) {
        m.PlainSkin(out.data(), 0xFFFFFFFF);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(SkinPlainLinearBlend);

// The three in turn, timed by the thread's processor time (other programs' load stretches none of them
// more than another): the counter "ratio" is the layer's time over the plain loop's, "libraryRatio" that of
// the library's own per-vertex routine.
std::vector<Vertex3D>& SideBuffer() {
    // One buffer for all three sides, so they write to the same memory and none of them pays for
    // an allocation of its own.
    static std::vector<Vertex3D> out(kVertices);
    return out;
}
void SideLayer(SkinnedModel& m) {
    m.model->Skin(0, 0, reinterpret_cast<AnimVertex*>(SideBuffer().data()), 0xFFFFFFFF);
    benchmark::DoNotOptimize(SideBuffer().data());
}
void SideLibraryRoutine(SkinnedModel& m) {
    m.model->SkinThroughLibrary(0, 0, reinterpret_cast<AnimVertex*>(SideBuffer().data()), 0xFFFFFFFF);
    benchmark::DoNotOptimize(SideBuffer().data());
}
void SidePlain(SkinnedModel& m) {
    m.PlainSkin(SideBuffer().data(), 0xFFFFFFFF);
    benchmark::DoNotOptimize(SideBuffer().data());
}

void SkinSideBySide(benchmark::State& state) {
    std::array<double, 3> ms{};
    // A return of 0 leaves the counters unset. Otherwise ms holds milliseconds in the order of the
    // template arguments: layer, library routine, plain loop.
    if (bench::ThreadCpuSides<SkinnedModel, Model, SideLayer, SideLibraryRoutine, SidePlain>(state, ms) == 0) return;
    state.counters["layerUs"] = ms[0] * 1e3;
    state.counters["libraryRoutineUs"] = ms[1] * 1e3;
    state.counters["plainUs"] = ms[2] * 1e3;
    state.counters["ratio"] = ms[2] > 0 ? ms[0] / ms[2] : 0;
    state.counters["libraryRatio"] = ms[2] > 0 ? ms[1] / ms[2] : 0;
}
BENCHMARK(SkinSideBySide);

// An instance over the same kind of model, read from text files held in memory, drawn twice per pose:
// the first fill skins, a second only copies.
struct BenchInstance {
    // The opener below is given this map's address, so the map is declared ahead of the cache and
    // outlives it.
    std::map<std::string, std::string> files;
    CoreModelCache cache;
    ModelInstance* instance = nullptr;

    BenchInstance() {
        std::string skeleton;
        for (int part = 0; part < 2; ++part) {
            skeleton += "(Skeleton SkeletonName b" + std::to_string(part) + " BonesCount 15 (Bones";
            for (int b = 0; b < 15; ++b) skeleton += " len 1 QUATERNION 0 0 0 1 end";
            skeleton += "))\n";
        }
        std::string mesh = "SubMeshCount 1 (SubMesh id 0 VertexCount 5000 FacesCount 1 TextureCoordinateCount 1\n";
        char line[160];
        for (int i = 0; i < kVertices; ++i) {
            std::snprintf(line, sizeof line, "(vertex v %d OryginalId %d position %d %d 0 normal 0 0 1 uv 0 0)\n", i, i,
                          i % 100, i / 100);
            mesh += line;
            skeleton += " ";
        }
        mesh += "(face vertices 0 1 2))\n";
        files["b\\s.raw.skl"] = skeleton;
        files["b\\m.raw.msh"] = mesh;
        files["b\\b.mdl"] = "(skeleton s.raw.skl)\n(mesh m.raw.msh)\n";
        cache.Init();
        cache.fileOpener = MemoryFileOpener(&files);
        coreModelCache = &cache;
        instance = cache.CreateModelInstance("b\\b.mdl");
        if (!instance) std::abort();
    }
    // The instance goes first, while the cache is still up and the global pointer still refers to
    // it; the pointer is cleared last, before the cache itself is destroyed.
    ~BenchInstance() {
        delete instance;
        cache.Shutdown();
        coreModelCache = nullptr;
    }
};

BenchInstance& Instance() {
    static BenchInstance bench;
    return bench;
}

void DrawAfterAPoseChange(benchmark::State& state) {
    BenchInstance& bench = Instance();
    std::vector<Vertex3D> out(kVertices);
    for (auto _ : state) {
        bench.instance->verticesDirty = true;
        bench.instance->CopySubmeshVertices(out.data(), 0, 0, nullptr, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(DrawAfterAPoseChange);

void DrawTheSamePoseAgain(benchmark::State& state) {
    BenchInstance& bench = Instance();
    std::vector<Vertex3D> out(kVertices);
    // Cleared once before the loop, since the benchmark above may leave it raised, and nothing in
    // the loop raises it again.
    bench.instance->verticesDirty = false;
    for (auto _ : state) {
        bench.instance->CopySubmeshVertices(out.data(), 0, 0, nullptr, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(DrawTheSamePoseAgain);

}  // namespace
