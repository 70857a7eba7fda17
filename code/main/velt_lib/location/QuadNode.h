#pragma once
// The location's quadtrees: one node class for the terrain tree over the squares, the walk-surface tree over
// the walk triangles of each square and the tree over the location-object buckets. Inner nodes pass every
// operation to their four children; the leaves (squares, walk leaves, buckets) answer it themselves.

#include <cstdint>
#include <vector>

#include "base/Math3D.h"

class GroundBatch;
class LightManager;
class LocationWater;
class TerrainSite;
class SceneObject;

// What a drawing pass over the terrain tree reads of the location, fetched once for the pass.
struct TerrainPass {
    int pass = 0;
    LightManager* lights = nullptr;        // null: drawn unlit
    GroundBatch* batch = nullptr;          // the batch the pass gathers into, or null
    uint8_t showRectObjects = 0;           // the squares' debug views (TerrainSite::ShowRectObjects)
    const LocationWater* water = nullptr;  // the water colours
};

// The x/z rectangle covered by the eight corners of the box minimum..maximum projected along direction onto
// the height levelY; a light along the ground leaves the corners where they are.
void BoxShadowRect(const Vector3& minimum, const Vector3& maximum, float* minX, float* minZ, float* maxX, float* maxZ,
                   float levelY, const Vector3& direction);

class QuadNode {
public:
    enum Kind : uint8_t { kBucket = 0, kInner = 1, kSquare = 2, kWalkInner = 4, kWalkLeaf = 8 };

    explicit QuadNode(uint8_t nodeKind) : kind(nodeKind) {}
    virtual ~QuadNode() = default;
    QuadNode(const QuadNode&) = delete;
    QuadNode& operator=(const QuadNode&) = delete;

    virtual void RenderSecondPass() {}
    virtual void SetLocation(TerrainSite* location) { pLocation = location; }
    virtual void Render(const TerrainPass& /*pass*/) {}
    virtual void UpdateBounds() {}
    // Only the heights of the bounds, after height edits (the whole bounds where a node keeps no other way).
    virtual void UpdateHeightBounds() { UpdateBounds(); }
    // The view test, into visibility: 0 outside, 1 inside, 2 partly inside.
    virtual void Cull();
    virtual void SetCulled(int value) { visibility = value; }
    // The same for the map pass, into mapVisibility; answers it.
    virtual int CullForMap();
    virtual int SetMapCulled(int value) { return mapVisibility = value; }
    virtual bool Pick(const Vector3& /*from*/, const Vector3& /*to*/, Vector3* /*hit*/, float* /*nearest*/,
                      int* /*square*/, int* /*vertex*/, int* /*cell*/, bool /*visibleOnly*/) {
        return false;
    }
    // Meets from-to a node's contents, nearer than *nearest (then updated)? triangle gets what was met.
    virtual bool RayTest(const Vector3& /*from*/, const Vector3& /*to*/, Vector3* /*hit*/, float* /*nearest*/,
                         const void** /*triangle*/, bool /*visibleOnly*/) {
        return false;
    }
    // The placed objects of the buckets in view, merged into the id-sorted list.
    virtual void CollectVisible(std::vector<SceneObject*>& /*list*/) {}
    virtual bool HitTestPoint(const Vector3& /*from*/, const Vector3& /*to*/, float /*groundX*/, float /*groundZ*/) {
        return false;
    }
    // True when something below the node stands between the point and the sun. ground: where the shadow
    // line through the point reaches height 0, computed when null.
    bool RayToLight(const Vector3& point, const float* ground = nullptr);

    // Flags the node and every ancestor.
    void FlagBoundsDirty();
    void FlagHeightDirty();
    // A root brings its boxes up to date: all of them after bounds changed, the heights after heights did.
    void RefreshBounds();
    // True when the ground point lies in the node's shadow rectangle.
    bool ShadowContains(float x, float z) const {
        return x >= shadowMinX && x <= shadowMaxX && z >= shadowMinZ && z <= shadowMaxZ;
    }
    // The shadow rectangle from the box, projected along the location's light onto height 0.
    void ShadowFromBox();
    // Starts the box empty (from start to -start) and grows it to take in points.
    void ResetBox(float start) {
        boundsMin = {start, start, start};
        boundsMax = {-start, -start, -start};
    }
    void GrowBox(const Vector3& p);

    Vector3 boundsMin;
    Vector3 boundsMax;
    Vector3 centre;
    QuadNode* pParent = nullptr;
    int visibility = 0;
    int mapVisibility = 0;
    uint8_t boundsDirty = 1;
    uint8_t heightDirty = 0;
    uint8_t kind;
    TerrainSite* pLocation = nullptr;
    float shadowMinX = 0, shadowMinZ = 0, shadowMaxX = 0, shadowMaxZ = 0;
};

class QuadInnerNode : public QuadNode {
public:
    explicit QuadInnerNode(uint8_t nodeKind = kInner) : QuadNode(nodeKind) {}

    void RenderSecondPass() override;
    void SetLocation(TerrainSite* location) override;
    void Render(const TerrainPass& pass) override;
    void UpdateBounds() override;
    void UpdateHeightBounds() override;
    void Cull() override;
    void SetCulled(int value) override;
    int CullForMap() override;
    int SetMapCulled(int value) override;
    bool Pick(const Vector3& from, const Vector3& to, Vector3* hit, float* nearest, int* square, int* vertex, int* cell,
              bool visibleOnly) override;
    bool HitTestPoint(const Vector3& from, const Vector3& to, float groundX, float groundZ) override;
    void CollectVisible(std::vector<SceneObject*>& list) override;

    QuadNode* children[4] = {};
};

// Inner node of the walk-surface tree: merges only the boxes and passes ray tests down.
class WalkInnerNode : public QuadInnerNode {
public:
    WalkInnerNode() : QuadInnerNode(kWalkInner) {}
    void UpdateBounds() override;
    bool RayTest(const Vector3& from, const Vector3& to, Vector3* hit, float* nearest, const void** triangle,
                 bool visibleOnly) override;
};

// The walk-surface leaf of a square: the two walk-area triangles over it.
class WalkNode : public QuadNode {
public:
    WalkNode() : QuadNode(kWalkLeaf) {}
    void UpdateBounds() override;
    bool RayTest(const Vector3& from, const Vector3& to, Vector3* hit, float* nearest, const void** triangle,
                 bool visibleOnly) override;

    const void* pTriangle1 = nullptr;
    const void* pTriangle2 = nullptr;
    Vector3 cornerA, cornerB, cornerC, cornerD;
};

// Where the line from point toward the sun (point - lightDir) reaches height 0.
void ShadowGroundPoint(const Vector3& point, const Vector3& end, float* x, float* z);
