#pragma once
// One square of the location's grid and a leaf of its terrain tree: its corner vertices, its ground quad,
// its neighbours, its walk-surface leaf and the two object lists kept sorted by id.

#include <cstdint>
#include <memory>
#include <vector>

#include "location/QuadNode.h"
#include "objects/SceneObject.h"

class BridgeView;
class GameObject;
class TerrainRectMesh;

// The map's frame beside a border square: a quad of one square over it, turned to face out of the grid.
struct MapFrame {
    // sideX, sideZ: -1, 0 or +1, the grid's border the square lies on along x and z.
    void Build(const Vector3& centre, int sideX, int sideZ, const Location* location);

    bool cornerTexture = false;  // the map's corner texture, else its edge texture
    float angle = 0;
    Vector3 corners[4];
    uint8_t shown = 0;
    const Location* pLocation = nullptr;
};

class TerrainRect : public QuadNode {
public:
    enum Side { kLeft = 0, kRight = 1, kUp = 2, kDown = 3 };

    TerrainRect() : QuadNode(kSquare) {}

    void SetLocation(Location* location) override;
    void UpdateBounds() override;
    void UpdateBounds2() override;
    void Cull() override;
    void SetCulled(int value) override;
    int Cull2() override;
    int SetCulled2(int value) override;
    bool Pick(const Vector3& from, const Vector3& to, Vector3* hit, float* nearest, int* square, int* vertex, int* cell,
              bool visibleOnly) override;
    bool HitTestPoint(const Vector3& from, const Vector3& to, float groundX, float groundZ) override;
    void RenderSecondPass() override;

    // minStep, maxStep and the ground quad from the corner vertices, then the water corners.
    void UpdateCorners();
    void UpdateWaterCorners();
    // The texture coordinates of corners 0..3 (u, v pairs) for a layer turned by rotation quarter turns.
    static void SetLayerRotation(float* coordinates, int rotation);
    // The ground key most corners give (their tile's key, else their own); a tie goes to the smaller key.
    int GroundKey() const;
    // Shows the square (its icons and frame) on the location map.
    void SetRevealed(bool flag);
    // True when the corner heights differ by more than 0.9 squares.
    bool IsBlocked() const;
    // The nearer of the two ground triangles that from-to meets within *nearest (then updated).
    bool CollideSegment(const Vector3& from, const Vector3& to, const Vector3& boxMin, const Vector3& boxMax,
                        Vector3* hit, float* nearest) const;

    // Sorted by the game objects' manager ids; negative ids and doubles refused.
    bool AddGameObject(GameObject* object);
    bool RemoveGameObject(GameObject* object);
    void FreeGameObjects() { gameObjects.clear(); }
    // Sorted by location id.
    bool AddPathObject(SceneObject* object);
    bool RemovePathObject(SceneObject* object);

    int corners[4] = {-1, -1, -1, -1};
    TerrainRectMesh* pMesh = nullptr;
    TerrainRect* neighbours[4] = {};
    uint8_t hasWater = 0;
    int8_t waterLevel = 0;
    int8_t minStep = 0, maxStep = 0;
    Vector3 groundCorners[4];
    Vector3 waterCorners[4];
    int column = 0, row = 0;
    // The bridge covering the square and the cover kind of its footprint there.
    BridgeView* pCover = nullptr;
    int8_t coverKind = 0;
    WalkNode walkNode;
    std::unique_ptr<MapFrame> pMapFrame;  // border squares only
    MapIcon tileIcon;
    MapIcon revealIcon;
    std::vector<GameObject*> gameObjects;
    std::vector<SceneObject*> pathObjects;

private:
    // The corner vertices' position i.
    const Vector3& Corner(int i) const;
    bool RayGround(const Vector3& from, const Vector3& to, Vector3* hit, float* nearest) const;
};
