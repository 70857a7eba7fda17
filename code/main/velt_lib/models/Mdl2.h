#pragma once
// MDL2: the binary static models (placed location models, terrain-square meshes, morph frames) with their
// loader, the per-mesh replacement position buffers, the one drawing function and the ray test.
//
// File: "MDL2", box min and max (ignored), int32 mesh count, then per mesh: 64 UTF-16LE name units (low
// bytes kept), mesh box, int32 vertex, index, UV-set and frame counts, positions and normals (12 bytes
// each, frame by frame), the UV sets (8 bytes a vertex), one colour a vertex, int32 indices.
// Meshes are chained from the last one of the file to the first; every per-mesh index counts along
// that chain.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Math3D.h"
#include "foundation/PtrArray.h"
#include "graphics/Material.h"

class DataStream;
class LightManager;
struct TextureEntry;

inline constexpr int kMdl2MaxUvSets = 4;
inline constexpr int kMdl2MaxVertices = 65536;  // what 16-bit indices (0 to 65535) can address
inline constexpr int kMdl2NameUnits = 64;
inline constexpr int kMdl2HeaderBytes = 32;
inline constexpr int kMdl2MeshHeaderBytes = 2 * kMdl2NameUnits + 24 + 16;

// Arrays filled from a file right after they are sized: sizing does not zero them first (the elements are
// plain aggregates, which the copy from the stream brings to life).
template <typename T>
struct FillAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = FillAllocator<U>;
    };
    FillAllocator() = default;
    template <typename U>
    FillAllocator(const FillAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* /*p*/) noexcept {}
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
template <typename T>
using FileArray = std::vector<T, FillAllocator<T>>;

struct Mdl2Uv {
    float u = 0, v = 0;
};
static_assert(sizeof(Mdl2Uv) == 8);

enum class Mdl2MeshRead { kRead, kLeftOut, kBroken };

struct Mdl2Mesh {
    Mdl2Mesh() = default;
    ~Mdl2Mesh() { FreeData(); }
    Mdl2Mesh(const Mdl2Mesh&) = delete;
    Mdl2Mesh& operator=(const Mdl2Mesh&) = delete;

    // Gives the texture back and empties the mesh (the chain link stays).
    void FreeData();
    // Reads one mesh record. Broken (the mesh emptied) when a count does not fit the bytes left, a count is
    // out of range or an index names no vertex; left out (empty, the stream after the record) when it holds
    // more vertices than 16-bit indices address. Either is logged.
    Mdl2MeshRead Read(DataStream* stream);
    int ColourBytes() const { return 4 * vertexCount; }

    char name[kMdl2NameUnits] = {};
    Material material;
    Vector3 bboxMin, bboxMax;
    int32_t vertexCount = 0, indexCount = 0, uvSetCount = 0, frameCount = 0;
    FileArray<Vector3> positions;  // vertexCount x frameCount, frame by frame
    FileArray<Vector3> normals;    // frame 0's are unit length
    FileArray<Mdl2Uv> uvSets[kMdl2MaxUvSets];
    FileArray<uint32_t> colours;
    FileArray<uint16_t> indices;
    Mdl2Mesh* next = nullptr;  // owned by the model
};

class Mdl2Model {
public:
    Mdl2Model() = default;
    ~Mdl2Model() { Free(); }
    Mdl2Model(const Mdl2Model&) = delete;
    Mdl2Model& operator=(const Mdl2Model&) = delete;

    // Releases the materials, the meshes and the name: the constructed state.
    void Free();
    // False (an empty model) on a wrong magic or a mesh that does not read; the reason goes to the log. A mesh
    // of more vertices than 16-bit indices address is left out and the others stay.
    bool Read(DataStream* stream);
    // Every mesh takes the texture "directory\name" from the texture cache, then the pending textures load.
    void LoadTextures(const char* directory);
    bool HasBlendedMaterial() const;
    // Sizes the set for the meshes and names its entries after them, in chain order; the mesh count.
    int FillSubmeshNames(class SubmeshSet* set) const;
    // Mesh i of the chain, or null.
    const Mdl2Mesh* Mesh(int i) const;
    int MeshCountInChain() const;
    // True when the ray start-end meets a triangle (Mdl2Model::IntersectRay in the engine's terms): with hit,
    // the nearest hit in world coordinates; with maxDistance, only hits nearer than it (which it then holds).
    bool IntersectRay(const Matrix4x3& matrix, const Vector3& start, const Vector3& end, Vector3* hit,
                      float* maxDistance, const struct Mdl2FrameBuffer* frameBuffers) const;

    Vector3 bboxMin, bboxMax;
    int32_t meshCount = 0;
    Mdl2Mesh* meshes = nullptr;  // owned chain
    PtrArray materials;          // Material*, from the ".mat" file
    std::string fileName;
    int32_t refCount = 0;
};

// Loads path into a fresh model, then its ".mat" file and its textures. True only when the file opened
// and read; the model is usable either way.
bool LoadMdl2(Mdl2Model* model, const char* path);

// Positions standing in for a mesh chain's frame-0 positions (morph frames, projected shadows); link i
// belongs to mesh i.
struct Mdl2FrameBuffer {
    Mdl2FrameBuffer() = default;
    ~Mdl2FrameBuffer();
    Mdl2FrameBuffer(const Mdl2FrameBuffer&) = delete;
    Mdl2FrameBuffer& operator=(const Mdl2FrameBuffer&) = delete;

    void Resize(int n);
    // This link and the following ones take the mesh chain's frame-0 positions and boxes.
    void CopyFrom(const Mdl2Mesh* mesh);
    // meshA's positions and box blended toward meshB's by t, along both chains. Where B has fewer
    // vertices or links than A, A's positions stand.
    void Lerp(const Mdl2Mesh* meshA, const Mdl2Mesh* meshB, float t);

    Vector3 bboxMin, bboxMax;
    int32_t vertexCount = 0;
    std::vector<Vector3> positions;
    std::unique_ptr<Mdl2FrameBuffer> next;
};

struct Mdl2UvOffset {
    float u = 0, v = 0;
};
static_assert(sizeof(Mdl2UvOffset) == 8);

using BakedColours = std::vector<std::vector<uint32_t>>;

// What DrawMdl2 is asked to draw; the per-mesh arrays are indexed along the mesh chain.
struct Mdl2DrawArgs {
    int pass = 0;  // 0 opaque, 1 (2) blended or faded, other: everything
    const BakedColours* baked = nullptr;
    uint32_t colour = 0;         // 0: none
    uint8_t alpha = 255;         // 255: not faded
    uint32_t materialFlags = 0;  // 0: each mesh's own
    bool noTexture = false;
    TextureEntry* const* textures = nullptr;  // null entries: the mesh's own texture
    const Mdl2UvOffset* uvOffsets = nullptr;
    const Vector3* sway = nullptr;
    int swayFromTop = 0;
    const Mdl2FrameBuffer* frameBuffers = nullptr;
    const uint32_t* meshColours = nullptr;
    bool cullTest = false;
    const LightManager* lights = nullptr;
};

// The vertices of mesh i (at least its vertex count of them) as DrawMdl2 sends them: colour is the mesh's
// constant colour after the per-mesh colours (0: none), link its frame-buffer link or null.
void FillMdl2Vertices(const Mdl2Model& model, const Mdl2Mesh& mesh, int i, const Matrix4x3& matrix,
                      const Mdl2DrawArgs& args, const Mdl2FrameBuffer* link, uint32_t colour, struct Vertex3D* out);

// Fills the device's shared 3D vertex buffer mesh by mesh, one indexed triangle list each.
void DrawMdl2(const Mdl2Model& model, const Matrix4x3& matrix, const Mdl2DrawArgs& args);

// The inverse of an affine matrix; false (with a zero translation) when the rotation part is singular.
bool InvertAffine(const Matrix4x3& matrix, Matrix4x3* out);

// The file name a printf-style mask gives for the number i. The mask may hold exactly one integer
// conversion (flags and width allowed) and any "%%"; any other mask is used as it stands (logged once).
std::string FormatNumberedName(const char* mask, int i);
