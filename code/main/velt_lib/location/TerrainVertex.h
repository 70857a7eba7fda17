#pragma once
// The height grid's records: a vertex at every corner of the squares (height, normal, light, colour) and a
// half-cell at every corner, edge middle and centre of a square, where placed objects stand.

#include <cstdint>

#include "foundation/Math3D.h"

class BridgeView;
class Location;
class PtrArray;
class SceneObject;

class TerrainVertex {
public:
    // position.y and the shadow point from the height fields.
    void UpdateHeight();
    // The normal from the quadrants around the vertex, then the light factor and the colour.
    void UpdateNormal();
    // The colour from the two light factors, never darker than the location's lowest light.
    void UpdateColor();
    // staticLight from a ray toward the sun: shadowValue when the terrain or one of the objects (RayTestable*,
    // the placed objects over the shadow point; none when shadowValue is 0) is in the way, else 1. Then the
    // colour.
    void ComputeShadow(const Vector3& lightDir, float shadowValue, const PtrArray* objects);
    // Brings the half-cells and squares around the vertex in step after its height changed.
    void UpdateSurroundings(bool keepHeights);

    int column = 0, row = 0;
    Vector3 position;
    Vector3 basePosition;
    int leftIndex = -1, upIndex = -1, rightIndex = -1, downIndex = -1;
    int groundKey = -1;
    int tileGroundKey = 0;
    int8_t heightSteps = 0;
    float lightFactor = 1.0f;
    float staticLight = 1.0f;
    uint32_t color = 0xFFFFFFFF;
    Vector3 normal{0, 1, 0};
    int8_t heightKind = -1;  // 2: half a step more, 3: three quarters
    uint8_t heightMode = 0;
    Location* pLocation = nullptr;
    float shadowX = 0, shadowZ = 0;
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

    int column = 0, row = 0;
    Vector3 centre;
    SceneObject* vertexObjects[kMaxVertexObjects] = {};
    SceneObject* overObjects[kMaxOverObjects] = {};
    BridgeView* bridge = nullptr;  // the bridge placed from this half-cell
    Location* pLocation = nullptr;
};
