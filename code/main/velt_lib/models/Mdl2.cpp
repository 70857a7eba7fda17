/*
 * Reads MDL2 models from a stream, blends their meshes into frame buffers, draws them and tests
 * rays against them. LoadMdl2 runs the whole load: Mdl2Model::Read builds a chain of meshes, then
 * textures and material flags are attached. DrawMdl2 walks that chain and has FillMdl2Vertices
 * write each mesh into the shared vertex buffer. Frame buffers form a parallel chain, one link per
 * mesh in the same order, and both drawing and IntersectRay take positions from them when they are
 * large enough. Per-mesh arrays in the draw arguments follow the chain order too.
 */
#include "models/Mdl2.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "device_api/Vertex.h"
#include "foundation/DataFile.h"
#include "foundation/Geometry.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "graphics/DisplayMode.h"
#include "graphics/Projection.h"
#include "graphics/TextureCache.h"
#include "models/ModelsHooks.h"

namespace {

// The four letters in file order, read as one little-endian value: 0x324C444D.
constexpr uint32_t kMdl2Magic = 'M' | ('D' << 8) | ('L' << 16) | (static_cast<uint32_t>('2') << 24);
// Top bit of the material flags: a mesh that has it is drawn in the blended pass.
constexpr uint32_t kBlendedBit = 0x80000000u;

// Signed and 64 bits wide, so a position past the end gives a negative number instead of wrapping.
int64_t BytesLeft(const DataStream* stream) { return static_cast<int64_t>(stream->Size()) - stream->Tell(); }

// Reads count little-endian 32-bit values (floats or integers) into dst.
template <typename T>
void ReadArray(DataStream* stream, T* dst, size_t count) {
    // Byte swapping works on whole 32-bit words, so an element must consist of them. The byte
    // count is cast to int, so callers check it against the bytes left first.
    static_assert(sizeof(T) % 4 == 0);
    stream->Read(dst, static_cast<int>(count * sizeof(T)));
    if constexpr (std::endian::native == std::endian::big) {
        auto* words = reinterpret_cast<uint32_t*>(dst);
        for (size_t k = 0; k < count * sizeof(T) / 4; ++k) words[k] = __builtin_bswap32(words[k]);
    }
}

// One statement per component keeps the reads in file order.
Vector3 ReadVector(DataStream* stream) {
    Vector3 v;
    v.x = stream->ReadF32();
    v.y = stream->ReadF32();
    v.z = stream->ReadF32();
    return v;
}

void Transform(const Matrix4x3& m, Vector3& p) { Matrix4x3::TransformPoint(m, p); }

// Frame 0's normals to unit length (zero ones stay zero), four at a time so that the compiler can use
// packed square roots.
void NormaliseAll(Vector3* normals, int count) {
    static_assert(sizeof(Vector3) == 3 * sizeof(float));
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        Vector3* n = normals + k;
        float scale[4];
        for (int j = 0; j < 4; ++j) {
            float length = std::sqrt(n[j].x * n[j].x + n[j].y * n[j].y + n[j].z * n[j].z);
            // A factor of 1 leaves a zero normal as it is and avoids dividing by zero.
            scale[j] = length > 0 ? 1.0f / length : 1.0f;
        }
        for (int j = 0; j < 4; ++j) n[j] = n[j] * scale[j];
    }
    for (; k < count; ++k) {
        float length =
            std::sqrt(normals[k].x * normals[k].x + normals[k].y * normals[k].y + normals[k].z * normals[k].z);
        if (length > 0) normals[k] = normals[k] * (1.0f / length);
    }
}

// Also sizes a buffer on the stack: 4096 values of 4 bytes take 16 KB.
constexpr int kIndexChunk = 4096;

// Low 16 bits of each index; answers the highest. Called with the constant chunk size, the inlined loop has
// a fixed count the compiler vectorises.
inline uint32_t NarrowIndices(const int32_t* wide, uint16_t* out, int n) {
    uint32_t highest = 0;
    for (int c = 0; c < n; ++c) {
        // Going through unsigned makes the result definite for negative values: -1 becomes 65535,
        // and 65537 becomes 1.
        uint32_t index = static_cast<uint32_t>(wide[c]) & 0xFFFF;
        out[c] = static_cast<uint16_t>(index);
        highest = index > highest ? index : highest;
    }
    return highest;
}

}  // namespace

// ---- Meshes ---------------------------------------------------------------------------------------

void Mdl2Mesh::FreeData() {
    // Leaves next alone, so a mesh that is already linked into a model stays in its chain.
    material.Release();
    material.flags = 0;
    std::memset(name, 0, sizeof name);
    vertexCount = indexCount = uvSetCount = frameCount = 0;
    positions = {};
    normals = {};
    for (auto& set : uvSets) set = {};
    colours = {};
    indices = {};
}

// Everything is checked before the arrays are allocated, and the arrays are then read in the order
// the file stores them. kLeftOut means the stream stands at the next mesh record; after kBroken
// its position is of no use, and the caller must give up the model.
Mdl2MeshRead Mdl2Mesh::Read(DataStream* stream) {
    FreeData();
    if (BytesLeft(stream) < kMdl2MeshHeaderBytes) {
        appLog->Printf("MDL2: mesh record cut short\n");
        return Mdl2MeshRead::kBroken;
    }
    // One element longer than the name and zeroed, so a name that fills all its units is still
    // terminated.
    char stored[kMdl2NameUnits + 1] = {};
    for (int k = 0; k < kMdl2NameUnits; ++k) stored[k] = static_cast<char>(stream->ReadU16() & 0xFF);
    std::string shortName = FileNamePart(stored, true);
    // Copies at most one byte less than the field; the final zero comes from the memset in
    // FreeData.
    std::strncpy(name, shortName.c_str(), sizeof name - 1);
    bboxMin = ReadVector(stream);
    bboxMax = ReadVector(stream);
    int32_t v = stream->ReadI32(), i = stream->ReadI32(), u = stream->ReadI32(), f = stream->ReadI32();

    // Counts come from outside: every one is checked against its range and the bytes left before anything
    // is allocated.
    if (v < 0 || i < 0 || u < 0 || u > kMdl2MaxUvSets || f < 0 || (v > 0 && f == 0)) {
        appLog->Printf("MDL2: mesh \"%s\" has bad counts (V %d, I %d, U %d, F %d)\n", name, v, i, u, f);
        FreeData();
        return Mdl2MeshRead::kBroken;
    }
    const auto left = static_cast<uint64_t>(std::max<int64_t>(BytesLeft(stream), 0));
    // The frames' positions and normals alone would not fit (checked by division: the product may not).
    const bool framesFit = f == 0 || static_cast<uint64_t>(v) <= left / (24ull * static_cast<uint64_t>(f));
    // Per vertex and frame 24 bytes (position and normal), then 8 per vertex and UV set, 4 per
    // colour and 4 per index. V 100, F 2, U 1, I 300 needs 4800 + 800 + 400 + 1200 = 7200 bytes.
    // Counts that fail the division test get the largest value, so the next check refuses them
    // without multiplying.
    const uint64_t need =
        framesFit ? 24ull * static_cast<uint64_t>(v) * static_cast<uint64_t>(f) + 8ull * v * u + 4ull * v + 4ull * i
                  : UINT64_MAX;
    if (need > left) {
        if (framesFit)
            appLog->Printf("MDL2: mesh \"%s\" needs %llu bytes, the file holds %lld\n", name,
                           static_cast<unsigned long long>(need), static_cast<long long>(left));
        else
            appLog->Printf("MDL2: mesh \"%s\" needs more bytes than the file holds (%lld)\n", name,
                           static_cast<long long>(left));
        FreeData();
        return Mdl2MeshRead::kBroken;
    }
    // A whole mesh that 16-bit indices cannot address: passed over, so that the model's other meshes stay.
    if (v > kMdl2MaxVertices) {
        appLog->Printf("MDL2: mesh \"%s\" has %d vertices, more than 16-bit indices reach (%d): left out\n", name, v,
                       kMdl2MaxVertices);
        // The size is known to lie within the bytes left, so the jump lands exactly on the next
        // mesh record.
        stream->Seek(stream->Tell() + static_cast<int>(need));
        FreeData();
        return stream->GetError() == kStreamOk ? Mdl2MeshRead::kLeftOut : Mdl2MeshRead::kBroken;
    }
    // The members are set only now, so a mesh refused above never shows counts without data behind
    // them.
    vertexCount = v;
    indexCount = i;
    uvSetCount = u;
    frameCount = f;
    // All frames' positions come first, then all frames' normals; frame 0 is the first v entries
    // of each.
    size_t frameValues = static_cast<size_t>(v) * static_cast<size_t>(f);
    positions.resize(frameValues);
    ReadArray(stream, positions.data(), frameValues);
    normals.resize(frameValues);
    ReadArray(stream, normals.data(), frameValues);
    // Only frame 0, the one whose normals are drawn.
    NormaliseAll(normals.data(), v);
    for (int set = 0; set < u; ++set) {
        uvSets[set].resize(v);
        ReadArray(stream, uvSets[set].data(), static_cast<size_t>(v));
    }
    colours.resize(v);
    ReadArray(stream, colours.data(), static_cast<size_t>(v));
    indices.resize(i);
    int32_t wide[kIndexChunk];
    for (int k = 0; k < i; k += kIndexChunk) {
        int chunk = std::min(i - k, kIndexChunk);
        ReadArray(stream, wide, static_cast<size_t>(chunk));
        // The engine keeps the low 16 bits; what they give must still name a vertex.
        uint32_t highest = chunk == kIndexChunk ? NarrowIndices(wide, indices.data() + k, kIndexChunk)
                                                : NarrowIndices(wide, indices.data() + k, chunk);
        // Checked after narrowing, so with 10 vertices 65537 passes as 1 while 10 fails. A mesh
        // without vertices fails on its first index, since even 0 is not below 0.
        if (highest >= static_cast<uint32_t>(v)) {
            appLog->Printf("MDL2: mesh \"%s\": an index names no vertex (%d vertices)\n", name, v);
            FreeData();
            return Mdl2MeshRead::kBroken;
        }
    }
    // A read error shows up only here, with the arrays already filled; Mdl2Model::Read then frees
    // the mesh with the rest of the model.
    return stream->GetError() == kStreamOk ? Mdl2MeshRead::kRead : Mdl2MeshRead::kBroken;
}

// ---- Models ---------------------------------------------------------------------------------------

void Mdl2Model::Free() {
    FreeMaterialList(&materials);
    // The model owns its meshes through plain pointers, so next must be saved before the mesh is
    // deleted.
    while (meshes) {
        Mdl2Mesh* next = meshes->next;
        delete meshes;
        meshes = next;
    }
    bboxMin = bboxMax = Vector3();
    meshCount = 0;
    fileName.clear();
}

bool Mdl2Model::Read(DataStream* stream) {
    // Free clears the file name, so it is set aside and put back, here and again when a mesh is
    // broken.
    std::string keptName = std::move(fileName);
    Free();
    fileName = std::move(keptName);
    if (BytesLeft(stream) < kMdl2HeaderBytes || stream->ReadU32() != kMdl2Magic) return false;
    // These two vectors are read only to get past them; the model's box is built from its meshes
    // below.
    ReadVector(stream);
    ReadVector(stream);
    int32_t count = stream->ReadI32();
    // Each mesh needs at least a header, which bounds the count by the bytes left before the loop
    // starts.
    if (count < 0 || static_cast<int64_t>(count) * kMdl2MeshHeaderBytes > BytesLeft(stream)) {
        appLog->Printf("MDL2: bad mesh count %d\n", count);
        return false;
    }
    meshCount = count;
    // An inside-out box, so the first mesh sets every side. If no mesh is kept it stays inside out
    // and its height is negative, which FillMdl2Vertices takes as no sway.
    bboxMin.Set(1e15f, 1e15f, 1e15f);
    bboxMax.Set(-1e15f, -1e15f, -1e15f);
    for (int m = 0; m < count; ++m) {
        auto* mesh = new Mdl2Mesh;
        // Linked at the head, so the chain runs opposite to the file: meshes A, B, C end up as C,
        // B, A. Mesh(0) and entry 0 of the per-mesh draw arrays therefore mean the last mesh read.
        mesh->next = meshes;
        meshes = mesh;
        const Mdl2MeshRead read = mesh->Read(stream);
        if (read == Mdl2MeshRead::kLeftOut) {
            // The mesh just read is still the head, so unlinking it takes one step. The count goes
            // down with it, to stay equal to the chain's length.
            meshes = mesh->next;
            delete mesh;
            --meshCount;
            continue;
        }
        // One broken mesh empties the whole model, because where the next record starts is no
        // longer known.
        if (read == Mdl2MeshRead::kBroken) {
            keptName = std::move(fileName);
            Free();
            fileName = std::move(keptName);
            return false;
        }
        // fmin and fmax pass over a NaN, so a bad corner in one mesh does not spoil the model's
        // box.
        bboxMin.x = std::fmin(bboxMin.x, mesh->bboxMin.x);
        bboxMin.y = std::fmin(bboxMin.y, mesh->bboxMin.y);
        bboxMin.z = std::fmin(bboxMin.z, mesh->bboxMin.z);
        bboxMax.x = std::fmax(bboxMax.x, mesh->bboxMax.x);
        bboxMax.y = std::fmax(bboxMax.y, mesh->bboxMax.y);
        bboxMax.z = std::fmax(bboxMax.z, mesh->bboxMax.z);
    }
    return true;
}

void Mdl2Model::LoadTextures(const char* directory) {
    for (Mdl2Mesh* mesh = meshes; mesh; mesh = mesh->next) {
        std::string path = std::string(directory) + "\\" + mesh->name;
        // Gives back the texture held before, so the function can be called again on the same
        // model.
        mesh->material.Release();
        mesh->material.texture = textureCache.Get(0, path.c_str());
        mesh->material.flags = 0;
    }
    DataFile file;
    // Run once after all the requests, so one file object serves every texture still waiting.
    textureCache.LoadPending(&file, "");
}

bool Mdl2Model::HasBlendedMaterial() const {
    for (const Mdl2Mesh* mesh = meshes; mesh; mesh = mesh->next)
        if (mesh->material.flags & kBlendedBit) return true;
    return false;
}

// Walks the chain, so the cost grows with i. A negative index skips the loop and fails the final
// test, and one past the end runs into the null link; both give null.
const Mdl2Mesh* Mdl2Model::Mesh(int i) const {
    const Mdl2Mesh* mesh = meshes;
    for (; mesh && i > 0; --i) mesh = mesh->next;
    return i == 0 ? mesh : nullptr;
}

int Mdl2Model::MeshCountInChain() const {
    int n = 0;
    for (const Mdl2Mesh* mesh = meshes; mesh; mesh = mesh->next) ++n;
    return n;
}

// The result tells only whether the mesh data was read; materials and textures are attempted
// either way. For "data\models\tree.mdl" the material list is "data\models\tree.mat", and a mesh
// named "bark" is looked up as "data\models\bark".
bool LoadMdl2(Mdl2Model* model, const char* path) {
    bool result = false;
    {
        DataFile file;
        file.Open(path, 'r');
        if (file.GetError() == kStreamOk) {
            result = model->Read(&file);
            file.Close();
        }
    }
    model->fileName = path;
    std::string matPath = StripExtension(model->fileName) + ".mat";
    // Has to follow Read, which frees the material list along with the old meshes.
    LoadMat(&model->materials, matPath.c_str());
    size_t slash = matPath.rfind('\\');
    std::string directory = slash == std::string::npos ? std::string() : matPath.substr(0, slash);
    model->LoadTextures(directory.c_str());
    // Has to follow LoadTextures, which sets the flags to 0. A mesh that the list does not name
    // keeps that 0.
    for (Mdl2Mesh* mesh = model->meshes; mesh; mesh = mesh->next) {
        std::string key = directory + "\\" + mesh->name;
        if (const Material* material = FindMaterial(&model->materials, key.c_str()))
            mesh->material.flags = material->flags;
    }
    return result;
}

// ---- Frame buffers --------------------------------------------------------------------------------

Mdl2FrameBuffer::~Mdl2FrameBuffer() {
    // Unlinked one by one: a long chain must not recurse.
    std::unique_ptr<Mdl2FrameBuffer> link = std::move(next);
    while (link) link = std::move(link->next);
}

void Mdl2FrameBuffer::Resize(int n) {
    // With the same size the old positions stay in place; the callers overwrite all of them.
    if (vertexCount == n && !positions.empty()) return;
    vertexCount = n;
    positions.assign(static_cast<size_t>(n), Vector3());
}

// Takes frame 0 of each mesh from this one to the end of the chain. Links already there are
// reused, missing ones are made and surplus ones dropped, so the two chains end with equal length.
// The mesh must not be null.
void Mdl2FrameBuffer::CopyFrom(const Mdl2Mesh* mesh) {
    Mdl2FrameBuffer* link = this;
    for (;;) {
        link->Resize(mesh->vertexCount);
        std::copy_n(mesh->positions.begin(), mesh->vertexCount, link->positions.begin());
        link->bboxMin = mesh->bboxMin;
        link->bboxMax = mesh->bboxMax;
        mesh = mesh->next;
        if (!mesh) {
            link->next.reset();
            return;
        }
        if (!link->next) link->next = std::make_unique<Mdl2FrameBuffer>();
        link = link->next.get();
    }
}

// Blends frame 0 of two chains: t = 0 gives A and t = 1 gives B, with no clamping. A decides the
// number of meshes and vertices, and whatever B lacks stays as in A: with 10 vertices against 6,
// vertices 0 to 5 are mixed and 6 to 9 copied.
void Mdl2FrameBuffer::Lerp(const Mdl2Mesh* meshA, const Mdl2Mesh* meshB, float t) {
    Mdl2FrameBuffer* link = this;
    auto mix = [t](const Vector3& a, const Vector3& b) { return a + (b - a) * t; };
    for (;;) {
        int n = meshA->vertexCount;
        link->Resize(n);
        int blended = meshB ? std::min(n, meshB->vertexCount) : 0;
        for (int k = 0; k < blended; ++k) link->positions[k] = mix(meshA->positions[k], meshB->positions[k]);
        for (int k = blended; k < n; ++k) link->positions[k] = meshA->positions[k];
        link->bboxMin = meshB ? mix(meshA->bboxMin, meshB->bboxMin) : meshA->bboxMin;
        link->bboxMax = meshB ? mix(meshA->bboxMax, meshB->bboxMax) : meshA->bboxMax;
        meshA = meshA->next;
        meshB = meshB ? meshB->next : nullptr;
        if (!meshA) {
            link->next.reset();
            return;
        }
        if (!link->next) link->next = std::make_unique<Mdl2FrameBuffer>();
        link = link->next.get();
    }
}

// ---- Drawing --------------------------------------------------------------------------------------

namespace {

// Borrowed pointers, valid for one fill. Positions may come from a frame buffer while normals and
// UVs still come from the mesh, so all of them must hold count entries.
struct FillSource {
    const Vector3* positions;
    const Vector3* normals;
    const Mdl2Uv* uvs;  // null: (0, 0)
    float du, dv;
    int count;
};

template <bool kUv>
inline void FillCommon(Vertex3D& out, const FillSource& s, int k, const Vector3& p) {
    out.x = p.x;
    out.y = p.y;
    out.z = p.z;
    out.nx = s.normals[k].x;
    out.ny = s.normals[k].y;
    out.nz = s.normals[k].z;
    if constexpr (kUv) {
        out.u = s.du + s.uvs[k].u;
        // V is flipped before the offset is added: 0.25 with an offset of 0.1 gives 0.75 + 0.1 =
        // 0.85.
        out.v = (1.0f - s.uvs[k].v) + s.dv;
    } else {
        out.u = 0;
        out.v = 0;
    }
}

// The path without baked colours: positions go out unswayed, and every vertex gets the colour
// exactly as passed.
template <bool kUv>
void FillConstant(Vertex3D* out, const FillSource& s, uint32_t colour) {
    for (int k = 0; k < s.count; ++k) {
        FillCommon<kUv>(out[k], s, k, s.positions[k]);
        out[k].color = colour;
    }
}

struct BakedExtras {
    const uint32_t* baked;
    const Matrix4x3* matrix;
    const LightManager* lights;
    Vector3 sway;
    // The sway weight is (z * swayScale + swayOffset) squared: the height above the bottom (or below the
    // top) over the model's height.
    float swayScale, swayOffset;
    // A factor from 0 to 1 for the alpha in the top byte: 200 at a fade of 128/255 becomes 100.
    float fade;
};

// The flags are template parameters, so the loop holds no tests. The order of steps matters: sway
// moves the point, light is taken where the swayed point lies, and the fade comes last so that it
// also applies to the alpha the tint returns.
template <bool kUv, bool kSway, bool kLit, bool kFaded>
void FillBaked(Vertex3D* out, const FillSource& s, const BakedExtras& e) {
    for (int k = 0; k < s.count; ++k) {
        Vector3 p = s.positions[k];
        if constexpr (kSway) {
            float w = p.z * e.swayScale + e.swayOffset;
            p += e.sway * (w * w);
        }
        uint32_t c = e.baked[k];
        if constexpr (kLit) {
            // A copy goes to world space for the lights; the vertex itself stays in model space,
            // since the device applies the world matrix.
            Vector3 world = p;
            Transform(*e.matrix, world);
            c = staticModelHooks.tintColor(e.lights, world, c);
        }
        if constexpr (kFaded)
            c = (c & 0x00FFFFFF) | (static_cast<uint32_t>(static_cast<float>(c >> 24) * e.fade) << 24);
        FillCommon<kUv>(out[k], s, k, p);
        out[k].color = c;
    }
}

using BakedFill = void (*)(Vertex3D*, const FillSource&, const BakedExtras&);

// The vertex loop for each combination, chosen once per mesh.
BakedFill PickBakedFill(bool uv, bool sway, bool lit, bool faded) {
    static constexpr BakedFill table[16] = {
        FillBaked<false, false, false, false>, FillBaked<false, false, false, true>,
        FillBaked<false, false, true, false>,  FillBaked<false, false, true, true>,
        FillBaked<false, true, false, false>,  FillBaked<false, true, false, true>,
        FillBaked<false, true, true, false>,   FillBaked<false, true, true, true>,
        FillBaked<true, false, false, false>,  FillBaked<true, false, false, true>,
        FillBaked<true, false, true, false>,   FillBaked<true, false, true, true>,
        FillBaked<true, true, false, false>,   FillBaked<true, true, false, true>,
        FillBaked<true, true, true, false>,    FillBaked<true, true, true, true>,
    };
    // The bits must match the order of the table: UV and lights without sway or fade give 8 + 2 =
    // 10, which is FillBaked<true, false, true, false>.
    return table[(uv ? 8 : 0) | (sway ? 4 : 0) | (lit ? 2 : 0) | (faded ? 1 : 0)];
}

}  // namespace

// The buffer must have room for all the mesh's vertices, and i must be the mesh's place in the
// chain. The baked list is checked against i, but the UV offsets are not, so that array needs an
// entry for each mesh.
void FillMdl2Vertices(const Mdl2Model& model, const Mdl2Mesh& mesh, int i, const Matrix4x3& matrix,
                      const Mdl2DrawArgs& args, const Mdl2FrameBuffer* link, uint32_t colour, Vertex3D* out) {
    int n = mesh.vertexCount;
    bool faded = args.alpha != 255;
    float fade = faded ? static_cast<float>(args.alpha) / 255.0f : 1.0f;
    // The light count is asked for only once both hooks are known to exist; with no lights the
    // cheaper loop is chosen.
    bool lit = args.lights && staticModelHooks.lightCount && staticModelHooks.tintColor &&
               staticModelHooks.lightCount(args.lights) > 0;
    float height = model.bboxMax.z - model.bboxMin.z;
    // A flat model has no height to divide by, so it does not sway.
    bool sway = args.sway && height > 0;

    FillSource source;
    // A buffer with too few positions is passed over in favour of the mesh's own frame 0.
    source.positions = link && link->vertexCount >= n ? link->positions.data() : mesh.positions.data();
    source.normals = mesh.normals.data();
    source.uvs = mesh.uvSetCount > 0 ? mesh.uvSets[0].data() : nullptr;
    source.du = args.uvOffsets ? args.uvOffsets[i].u : 0.0f;
    source.dv = args.uvOffsets ? args.uvOffsets[i].v : 0.0f;
    source.count = n;

    const uint32_t* baked = nullptr;
    // Baked colours are used only without an overriding colour and when they cover every vertex;
    // otherwise one colour fills the whole mesh.
    if (args.baked && colour == 0 && static_cast<size_t>(i) < args.baked->size() &&
        (*args.baked)[i].size() >= static_cast<size_t>(n))
        baked = (*args.baked)[i].data();
    if (!baked) {
        // Colour 0 stands for "none given" and becomes opaque white.
        uint32_t c = colour ? colour : 0xFFFFFFFF;
        if (source.uvs)
            FillConstant<true>(out, source, c);
        else
            FillConstant<false>(out, source, c);
        return;
    }
    BakedExtras extras;
    extras.baked = baked;
    extras.matrix = &matrix;
    extras.lights = args.lights;
    extras.sway = sway ? *args.sway : Vector3();
    bool fromTop = args.swayFromTop == 1;
    // For a model from z = 0 to 10 swaying from the bottom, scale is 0.1 and offset 0: z = 5 gives
    // 0.5, squared 0.25, so the middle moves a quarter as far as the top. From the top, scale is
    // -0.1 and offset 1, so z = 10 stays still and z = 0 moves fully.
    extras.swayScale = sway ? (fromTop ? -1.0f : 1.0f) / height : 0.0f;
    extras.swayOffset = sway ? (fromTop ? model.bboxMax.z : -model.bboxMin.z) / height : 0.0f;
    extras.fade = fade;
    PickBakedFill(source.uvs != nullptr, sway, lit, faded)(out, source, extras);
}

void DrawMdl2(const Mdl2Model& model, const Matrix4x3& matrix, const Mdl2DrawArgs& args) {
    RenderDevice* device = renderDevice;
    if (!device) return;
    // Pass 0 draws the opaque meshes, 1 and 2 the blended ones, and any other value draws both
    // kinds. Fading moves the whole model into the blended pass.
    int pass = args.pass == 2 ? 1 : args.pass;
    bool faded = args.alpha != 255;
    device->SetWorldMatrix(&matrix);

    const Mdl2FrameBuffer* link = args.frameBuffers;
    int i = 0;
    // Index and link advance in the loop header, so each continue below keeps them in step with
    // the mesh.
    for (const Mdl2Mesh* mesh = model.meshes; mesh; mesh = mesh->next, ++i, link = link ? link->next.get() : nullptr) {
        uint32_t flags = args.materialFlags ? args.materialFlags : mesh->material.flags;
        bool blended = (flags & kBlendedBit) != 0;
        if (pass == 0 && (blended || faded)) continue;
        if (pass == 1 && !(blended || faded)) continue;
        // A mesh is skipped only when both its blended box and its own box fail the test, so one
        // that has moved out of its resting box is still drawn.
        if (args.cullTest && !(link && device->TestBox(&link->bboxMin, &link->bboxMax, 0)) &&
            !device->TestBox(&mesh->bboxMin, &mesh->bboxMax, 0))
            continue;
        ApplyBlendState(&mesh->material, args.materialFlags, faded, args.textures ? args.textures[i] : nullptr);
        // Comes after ApplyBlendState so that it has the last word on the texture.
        if (args.noTexture) device->SetTexture(0, 0);
        uint32_t colour = args.colour;
        // A colour for the whole model wins over the colours of single meshes.
        if (args.meshColours && colour == 0) colour = args.meshColours[i];
        int n = mesh->vertexCount;
        if (n == 0) continue;
        int32_t first = 0;
        // Sets first to where the block starts in the shared buffer. It goes to the draw call as
        // the base, so the mesh's indices can keep counting from 0.
        auto* out = static_cast<Vertex3D*>(device->LockVertexBuffer(vertexBuffer3D, &first, static_cast<uint32_t>(n)));
        if (!out) continue;

        FillMdl2Vertices(model, *mesh, i, matrix, args, link, colour, out);
        device->UnlockVertexBuffer(vertexBuffer3D);
        device->DrawIndexedPrimitive(kPrimTriangleList, vertexBuffer3D, static_cast<uint32_t>(first),
                                     static_cast<uint32_t>(n), mesh->indices.data(),
                                     static_cast<uint32_t>(mesh->indexCount));
    }
}

// ---- Ray test -------------------------------------------------------------------------------------

bool InvertAffine(const Matrix4x3& matrix, Matrix4x3* out) {
    Matrix3x3 rotation, inverse;
    std::memcpy(rotation.m, matrix.m, sizeof rotation.m);
    bool ok = Matrix3x3::Inverse(rotation, inverse);
    std::memcpy(out->m, inverse.m, sizeof inverse.m);
    if (!ok) {
        out->t = Vector3();
        return false;
    }
    Vector3 t;
    Matrix3x3::Transform(inverse, matrix.t, t);
    out->t = t * -1.0f;
    return true;
}

// Moves the segment into model space once instead of moving every triangle into the world. Without
// hit, the first triangle struck answers true and maxDistance is not looked at. With both,
// maxDistance is a limit on entry and the new distance on success, so calling this for several
// models in turn keeps the nearest.
bool Mdl2Model::IntersectRay(const Matrix4x3& matrix, const Vector3& start, const Vector3& end, Vector3* hit,
                             float* maxDistance, const Mdl2FrameBuffer* frameBuffers) const {
    Matrix4x3 inverse;
    if (!InvertAffine(matrix, &inverse)) inverse = Matrix4x3::Identity();
    Vector3 a = start, b = end;
    Transform(inverse, a);
    Transform(inverse, b);
    float best = 1e9f;
    bool found = false;
    Vector3 kept;
    const Mdl2FrameBuffer* link = frameBuffers;
    for (const Mdl2Mesh* mesh = meshes; mesh; mesh = mesh->next, link = link ? link->next.get() : nullptr) {
        // The same choice of positions as in drawing, so a blended model is struck where its
        // blended shape is.
        const Vector3* p =
            link && link->vertexCount >= mesh->vertexCount ? link->positions.data() : mesh->positions.data();
        // One or two indices left over at the end form no triangle and are ignored.
        for (int k = 0; k + 2 < mesh->indexCount; k += 3) {
            Vector3 point;
            if (!IntersectSegmentTriangle(&point, &p[mesh->indices[k]], &p[mesh->indices[k + 1]],
                                          &p[mesh->indices[k + 2]], &a, &b, 1e-6f))
                continue;
            if (!hit) return true;
            Vector3 d = point - a;
            // Squared model-space distance is enough to rank the hits: they lie on one line, and
            // the matrix keeps the order of points along it.
            float d2 = Dot(d, d);
            if (d2 < best) {
                best = d2;
                kept = point;
                found = true;
            }
        }
    }
    if (!found) return false;
    Transform(matrix, kept);
    if (maxDistance) {
        // Measured in world space, since the matrix may scale. When the limit is not beaten, both
        // outputs stay unchanged.
        float d = (start - kept).Length();
        if (d >= *maxDistance) return false;
        *maxDistance = d;
    }
    *hit = kept;
    return true;
}

// ---- Numbered names -------------------------------------------------------------------------------

std::string FormatNumberedName(const char* mask, int i) {
    if (!mask) return std::string();
    const char* conversion = nullptr;
    size_t conversionLength = 0;
    bool usable = true;
    for (const char* p = mask; *p && usable; ++p) {
        if (*p != '%') continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        const char* q = p + 1;
        while (*q && std::strchr("-+ #0", *q)) ++q;
        const char* width = q;
        while (std::isdigit(static_cast<unsigned char>(*q))) ++q;
        // Refuses precision, length modifiers, other letters, a second conversion and widths over
        // two digits, so the number takes at most 99 characters. The end of the text needs its own
        // test because strchr also finds the terminating zero.
        if (q - width > 2 || !*q || !std::strchr("diuxXo", *q) || conversion) {
            usable = false;
            break;
        }
        conversion = p;
        conversionLength = static_cast<size_t>(q - p + 1);
        // Leaves p on the conversion letter, so the loop goes on with the text after it.
        p = q;
    }
    if (!usable || !conversion) {
        appLog->Printf("Name mask \"%s\" is not a mask with one number; used as it stands\n", mask);
        return mask;
    }
    // The text around the number does not pass through snprintf, so "%%" is turned into "%" by
    // hand. The bound keeps the look ahead within the piece.
    auto unescape = [](const char* from, const char* to) {
        std::string text;
        for (const char* p = from; p < to; ++p) {
            text += *p;
            if (*p == '%' && p + 1 < to && p[1] == '%') ++p;
        }
        return text;
    };
    std::string spec(conversion, conversionLength);
    char number[128];
    // The argument's type must match the conversion: u, x, X and o take an unsigned value, so -1
    // with "%x" prints as ffffffff.
    bool isSigned = spec.back() == 'd' || spec.back() == 'i';
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    if (isSigned)
        std::snprintf(number, sizeof number, spec.c_str(), i);
    else
        std::snprintf(number, sizeof number, spec.c_str(), static_cast<unsigned>(i));
#pragma GCC diagnostic pop
    return unescape(mask, conversion) + number + unescape(conversion + conversionLength, mask + std::strlen(mask));
}
