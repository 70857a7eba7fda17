#pragma once
// The height grid's records: a vertex at every corner of the squares (height, normal, light, colour) and a
// half-cell at every corner, edge middle and centre of a square, where placed objects stand.

#include <cstdint>

#include "base/Math3D.h"

class BridgeView;
class TerrainSite;
class PtrArray;
class SceneObject;
class WaveEmitter;

// The location's sun as the vertices' light reads it: fetched once for a pass over many vertices.
struct TerrainSun {
    Vector3 direction;
    Vector3 color;
    float minLight = 0;

    static TerrainSun Of(const TerrainSite& site);
};

class TerrainVertex {
public:
    // position.y and the shadow point from the height fields.
    void UpdateHeight();
    void UpdateHeight(const Vector3& lightDir);
    // The normal from the quadrants around the vertex, then the light factor and the colour.
    void UpdateNormal();
    void UpdateNormal(const TerrainSun& sun);
    // The colour from the two light factors, never darker than the location's lowest light.
    void UpdateColor();
    void UpdateColor(const TerrainSun& sun);
    // staticLight from a ray toward the sun: shadowValue when the terrain or one of the objects (RayTestable*,
    // the placed objects over the shadow point; none when shadowValue is 0) is in the way, else 1. Then the
    // colour.
    void ComputeShadow(const Vector3& lightDir, float shadowValue, const PtrArray* objects);
    // The same with the location's placed objects over the shadow point (other than the editor's current
    // one); only the terrain when shadowValue is 0.
    void ComputeShadow(const Vector3& lightDir, float shadowValue);
    // Brings the half-cells and squares around the vertex in step after its height changed.
    void UpdateSurroundings(bool keepHeights);
    // tileGroundKey from the first of the up to four squares around the vertex whose tile gives a key.
    void UpdateTileGroundKey();

    int column = 0, row = 0;
    Vector3 position;
    Vector3 basePosition;
    int leftIndex = -1, upIndex = -1, rightIndex = -1, downIndex = -1;
    int groundKey = -1;
    int tileGroundKey = 0;
    int32_t groundType = 0;  // as the location text gives it
    int8_t heightSteps = 0;
    float lightFactor = 1.0f;
    float staticLight = 1.0f;
    uint32_t color = 0xFFFFFFFF;
    Vector3 normal{0, 1, 0};
    int8_t heightKind = -1;  // 2: half a step more, 3: three quarters
    uint8_t heightMode = 0;
    TerrainSite* pLocation = nullptr;
    float shadowX = 0, shadowZ = 0;
    // The shore's wave emitters standing at the vertex, one per side the waves come from (the location's).
    WaveEmitter* waveEmitters[4] = {};

    // Walk area: the ground walk index, the upper one (-1 when none; the ground one when a bridge surface
    // meets the ground here) and the surface above the vertex.
    int walkIndex = -1;
    int upperWalkIndex = -1;
    Vector3 upperPosition;
};

class TerrainCell {
public:
    static constexpr int kMaxVertexObjects = 3;  // "MAX_OBJECT_VERTEX"
    static constexpr int kMaxOverObjects = 4;    // "MAX_OBJECT_OVER"

    // Recentres the half-cell on the vertices it lies on.
    void Update(bool keepHeights);
    void ClearSlots();
    bool AddVertexObject(SceneObject* object);
    bool RemoveVertexObject(SceneObject* object);
    bool HasFreeVertexSlot() const;
    bool HasVertexObject() const;
    bool AddOverObject(SceneObject* object);
    bool RemoveOverObject(SceneObject* object);
    bool HasFreeOverSlot() const;
    // Some over slot is taken and, when object is given, holds it.
    bool HoldsOverObject(const SceneObject* object) const;
    // Some over object makes the ground (upper) level unwalkable.
    bool OverBlocksPath() const;
    bool OverBlocksUpperPath() const;

    int column = 0, row = 0;
    Vector3 centre;
    SceneObject* vertexObjects[kMaxVertexObjects] = {};
    SceneObject* overObjects[kMaxOverObjects] = {};
    BridgeView* bridge = nullptr;  // the bridge placed from this half-cell
    TerrainSite* pLocation = nullptr;
};
