#pragma once
// The mesh of a raised terrain square: a small static model (a model tile) turned by quarter turns, scaled
// to the square, moved to its centre and bent to the heights and normals of its four corners. The bent
// meshes are kept as world copies, lit once, drawn without a world matrix and ray-tested directly.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Math3D.h"
#include "location/LightFile.h"
#include "location/TileTables.h"
#include "models/Mdl2.h"

class TerrainSite;
class LightManager;
struct TextureEntry;
struct PointLight;

class TerrainRectMesh {
public:
    // Only the model's first two meshes are fitted, drawn and tested; further meshes are left out.
    static constexpr int kMeshes = 2;
    static constexpr uint8_t kNoUvMesh = 255;
    static constexpr uint8_t kAllMeshes = 0x80;

    TerrainRectMesh() = default;
    ~TerrainRectMesh() { Free(); }
    TerrainRectMesh(const TerrainRectMesh&) = delete;
    TerrainRectMesh& operator=(const TerrainRectMesh&) = delete;

    // Takes the tile's model from the model cache and fits it; corners and normals in the square's corner
    // order. The location is set before.
    void Init(const ModelTile* newTile, int newRotation, const Vector3 corners[4], const Vector3 normals[4]);
    // Fits the model again to the corners (after the corner vertices changed), then lights it.
    void Build(const Vector3 corners[4], const Vector3 normals[4]);
    // The model's placement for the square's scale and up (0, 1, 0).
    void BuildMatrix(Matrix4x3* out, const Vector3& position, const Vector3& direction) const;
    // Texture coordinates spanning the square for mesh 0 or 1.
    void MakeUVs(int meshIndex);
    // Sets the x (y) of the normals near the model's smallest or largest x (y) to 0, in the shared model.
    void FlattenBorderNormals();
    // The sun on the bent meshes, with the shadows of the location's placed objects when asked.
    void ComputeLighting(bool withShadows);
    void AddLight(const PointLight& light);
    void FreeLighting();
    // Baked light read for the square: kept when it fits the meshes lit here, else the mesh lights itself.
    void TakeBakedLight(LightBlock&& block);
    // meshSelect: kAllMeshes, or the one mesh to draw. texture: null for each mesh's own.
    void Draw(uint8_t meshSelect, const TextureEntry* texture, const LightManager* lights) const;
    // The nearest triangle of the bent meshes that start-end meets nearer than *nearest (then updated).
    // Without hit the first hit answers.
    bool IntersectRay(const Vector3& start, const Vector3& end, Vector3* hit, float* nearest) const;
    void Free();
    void FreeDeformed();
    void FreeUVs();

    // Mesh i (0 or 1) of the model's chain, or null.
    const Mdl2Mesh* Mesh(int i) const;
    // The bent positions (normals) of mesh i, or the mesh's frame 0 when it has none.
    const Vector3* Positions(int i) const;
    const Vector3* Normals(int i) const;

    const ModelTile* tile = nullptr;
    Mdl2Model* model = nullptr;  // one model-cache reference
    struct Deformed {
        std::vector<Vector3> positions, normals;
    };
    std::unique_ptr<Deformed> deformed[kMeshes];
    uint8_t rotation = 0;
    Vector3 scale{1, 1, 1};
    Matrix4x3 matrix = Matrix4x3::Identity();
    std::unique_ptr<BakedColours> bakedColours;
    std::vector<int32_t> bakedSizes;
    std::vector<Mdl2Uv> uvs;
    uint8_t uvMesh = kNoUvMesh;
    TerrainSite* location = nullptr;
    Vector3 boxMin, boxMax;
    float footprintMin[2] = {}, footprintMax[2] = {};
};
