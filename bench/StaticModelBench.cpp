// Static models, side by side in one run: DrawMdl2's vertex fill on the baked path (plain, with sway, with
// dynamic lights) against a plain loop filling the same Vertex3D array; and MDL2 loading against a raw read
// of the same bytes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "device_api/Vertex.h"
#include "foundation/FileStream.h"
#include "models/Mdl2.h"
#include "models/ModelsHooks.h"

namespace {

// Builds an MDL2 file image in memory, parses it once, and times two things against a plain
// counterpart: filling the device vertices of one mesh, and loading all the meshes. ModelBytes(),
// Model() and Baked() each keep their result in a static, so the benchmarks share one input. Both
// fill benchmarks take the same argument, 0 for a plain fill, 1 for sway and 2 for lights, so
// their results pair up by it.
constexpr int kVertices = 16384;
constexpr int kMeshes = 16;

// Low byte first whatever the machine's own order: 16384 is 0x4000 and becomes the bytes 00 40 00
// 00.
void U32(std::string& bytes, uint32_t v) {
    for (int k = 0; k < 4; ++k) bytes += static_cast<char>((v >> (8 * k)) & 0xFF);
}
void F32(std::string& bytes, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    U32(bytes, bits);
}

// kMeshes meshes of kVertices vertices in a grid with one UV set and two triangles a grid cell.
const std::string& ModelBytes() {
    static const std::string bytes = [] {
        std::string b = "MDL2";
        for (int k = 0; k < 6; ++k) F32(b, 0);
        U32(b, kMeshes);
        // kVertices must equal side * side, here 128 * 128 = 16384, as the index loops below reach
        // the last row and column.
        const int side = 128;
        for (int m = 0; m < kMeshes; ++m) {
            b += std::string(128, '\0');
            for (float v : {0.f, 0.f, 0.f, 127.f, 1.f, 127.f}) F32(b, v);
            int indices = (side - 1) * (side - 1) * 6;
            U32(b, kVertices);
            U32(b, static_cast<uint32_t>(indices));
            U32(b, 1);
            U32(b, 1);
            // Each attribute is written as a whole array: positions, normals, texture coordinates,
            // colours, then indices. Vertex 300 is column 300 % 128 = 44 and row 300 / 128 = 2.
            for (int k = 0; k < kVertices; ++k) {
                F32(b, static_cast<float>(k % side));
                F32(b, 0.5f);
                F32(b, static_cast<float>(k / side));
            }
            for (int k = 0; k < kVertices; ++k) {
                F32(b, 0);
                F32(b, -2);
                F32(b, 0.1f);
            }
            for (int k = 0; k < kVertices; ++k) {
                F32(b, static_cast<float>(k % side) / side);
                F32(b, static_cast<float>(k / side) / side);
            }
            for (int k = 0; k < kVertices; ++k) U32(b, 0xFFFFFFFF);
            for (int z = 0; z + 1 < side; ++z)
                for (int x = 0; x + 1 < side; ++x) {
                    uint32_t a = static_cast<uint32_t>(z * side + x);
                    // Two triangles share the diagonal from a to a + side + 1; the first cell
                    // gives 0, 1, 129 and 0, 129, 128. Indices start from 0 again in each mesh.
                    for (uint32_t i : {a, a + 1, a + side + 1, a, a + side + 1, a + side}) U32(b, i);
                }
        }
        return b;
    }();
    return bytes;
}

const Mdl2Model& Model() {
    static Mdl2Model* model = [] {
        auto* m = new Mdl2Model;
        FileStream stream;
        stream.OpenMemory(ModelBytes().data(), static_cast<int>(ModelBytes().size()));
        m->Read(&stream);
        return m;
    }();
    return *model;
}

const BakedColours& Baked() {
    static const BakedColours baked(kMeshes, std::vector<uint32_t>(kVertices, 0xFF808080));
    return baked;
}

// Ignores the light manager, so a null or a made-up pointer will do for it. Past x = 64 the red
// byte is filled: 0xFF808080 becomes 0xFFFF8080.
uint32_t Tint(const LightManager*, const Vector3& world, uint32_t c) { return world.x > 64 ? c | 0x00FF0000 : c; }

// The same vertices written by a plain loop doing the same work: 0 copies, 1 adds the sway, 2 tints each
// colour at the vertex's world position through the same hook.
void PlainLoop(benchmark::State& state) {
    const Mdl2Mesh& mesh = *Model().meshes;
    const std::vector<uint32_t>& colours = Baked()[0];
    std::vector<Vertex3D> out(kVertices);
    const int mode = static_cast<int>(state.range(0));
    const Vector3 sway{1, 0, 0};
    const float height = Model().bboxMax.z - Model().bboxMin.z, bottom = Model().bboxMin.z;
    const Matrix4x3 matrix = Matrix4x3::Identity();
    // The volatile pointer makes the compiler load the address for each call, so Tint can't be
    // inlined and costs an indirect call, as it does through the hook.
    uint32_t (*volatile tint)(const LightManager*, const Vector3&, uint32_t) = Tint;
    for (auto _ : state) {
        const Vector3* p = mesh.positions.data();
        const Vector3* n = mesh.normals.data();
        const Mdl2Uv* uv = mesh.uvSets[0].data();
        for (int k = 0; k < kVertices; ++k) {
            Vertex3D& v = out[k];
            Vector3 q = p[k];
            uint32_t c = colours[k];
            if (mode == 1) {
                float w = (q.z - bottom) / height;
                q += sway * (w * w);
            } else if (mode == 2) {
                // TransformPoint changes its argument in place, so a copy goes in and q stays in
                // model space for the output.
                Vector3 world = q;
                Matrix4x3::TransformPoint(matrix, world);
                c = tint(nullptr, world, c);
            }
            v.x = q.x;
            v.y = q.y;
            v.z = q.z;
            v.nx = n[k].x;
            v.ny = n[k].y;
            v.nz = n[k].z;
            v.color = c;
            v.u = uv[k].u;
            v.v = 1.0f - uv[k].v;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
    state.SetLabel(mode == 0 ? "baked" : mode == 1 ? "baked+sway" : "baked+lights");
}
BENCHMARK(PlainLoop)->Arg(0)->Arg(1)->Arg(2);

void DrawMdl2Fill(benchmark::State& state) {
    const Mdl2Model& model = Model();
    std::vector<Vertex3D> out(kVertices);
    Mdl2DrawArgs args;
    args.baked = &Baked();
    Vector3 sway{1, 0, 0};
    if (state.range(0) == 1) args.sway = &sway;
    if (state.range(0) == 2) {
        staticModelHooks.lightCount = [](const LightManager*) { return 1; };
        staticModelHooks.tintColor = Tint;
        // Only a non-null handle: both hooks set above ignore the pointer.
        args.lights = reinterpret_cast<const LightManager*>(&model);
    }
    Matrix4x3 matrix = Matrix4x3::Identity();
    for (auto _ : state) {
        FillMdl2Vertices(model, *model.meshes, 0, matrix, args, nullptr, 0, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // The hooks are global, so without this reset the lit case would carry over into benchmarks
    // run later.
    staticModelHooks = StaticModelHooks{};
    state.SetItemsProcessed(state.iterations() * kVertices);
    state.SetLabel(state.range(0) == 0 ? "baked" : state.range(0) == 1 ? "baked+sway" : "baked+lights");
}
BENCHMARK(DrawMdl2Fill)->Arg(0)->Arg(1)->Arg(2);

// The floor of any loader: the bytes read into memory allocated for them (as a load allocates its arrays).
void RawRead(benchmark::State& state) {
    const std::string& bytes = ModelBytes();
    for (auto _ : state) {
        FileStream stream;
        stream.OpenMemory(bytes.data(), static_cast<int>(bytes.size()));
        // The array is left uninitialised, so the time covers the allocation and the copy but no
        // zeroing.
        std::unique_ptr<char[]> buffer(new char[bytes.size()]);
        stream.Read(buffer.get(), static_cast<int>(bytes.size()));
        benchmark::DoNotOptimize(buffer.get());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(RawRead)->Unit(benchmark::kMillisecond);

void LoadMdl2Bytes(benchmark::State& state) {
    const std::string& bytes = ModelBytes();
    for (auto _ : state) {
        FileStream stream;
        stream.OpenMemory(bytes.data(), static_cast<int>(bytes.size()));
        // A new model each time, so allocating and freeing its arrays is part of what is measured.
        Mdl2Model model;
        benchmark::DoNotOptimize(model.Read(&stream));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(LoadMdl2Bytes)->Unit(benchmark::kMillisecond);

}  // namespace
