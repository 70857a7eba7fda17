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
struct ModelTile;
struct TextureEntry;

// The map's frame beside a border square: a quad of one square over it, turned to face out of the grid.
struct MapFrame {
    // sideX, sideZ: -1, 0 or +1, the grid's border the square lies on along x and z.
    void Build(const Vector3& centre, int sideX, int sideZ, const TerrainSite* location);
    // The location's edge or corner texture, or null.
    TextureEntry* Texture() const;
    // The quad in the map colour, when shown and the texture is loaded.
    void Draw() const;

    bool cornerTexture = false;  // the map's corner texture, else its edge texture
    float angle = 0;
    Vector3 corners[4];
    uint8_t shown = 0;
    const TerrainSite* pLocation = nullptr;
};

class TerrainRect : public QuadNode {
public:
    enum Side { kLeft = 0, kRight = 1, kUp = 2, kDown = 3 };

    TerrainRect();
    ~TerrainRect() override;

    void SetLocation(TerrainSite* location) override;
    void UpdateBounds() override;
    void UpdateHeightBounds() override;
    void Cull() override;
    void SetCulled(int value) override;
    int CullForMap() override;
    int SetMapCulled(int value) override;
    bool Pick(const Vector3& from, const Vector3& to, Vector3* hit, float* nearest, int* square, int* vertex, int* cell,
              bool visibleOnly) override;
    bool HitTestPoint(const Vector3& from, const Vector3& to, float groundX, float groundZ) override;
    void RenderSecondPass() override;
    // Pass 0: the mesh and the ground layers; pass 1: the game-object outline and the water.
    void Render(const TerrainPass& pass) override;

    // minStep, maxStep and the ground quad from the corner vertices, then the water corners.
    void UpdateCorners();
    void UpdateWaterCorners();
    // The texture coordinates of corners 0..3 (u, v pairs) for a layer turned by rotation quarter turns.
    static void SetLayerRotation(float* coordinates, int rotation);
    // Corner i's ground key: its tile's when the tile gives one, else its own.
    int CornerKey(int i) const;
    // The ground key most corners give (their tile's key, else their own); a tie goes to the smaller key.
    int GroundKey() const;
    // Shows the square (its icons and frame) on the location map.
    void SetRevealed(bool flag);
    // True when the square has a mesh or a bridge over it, its corner heights differ by more than 0.9
    // squares, or an object over one of its half-cells clears the ground path.
    bool IsBlocked() const;
    // An object over one of its half-cells clears the upper (bridge) path.
    bool IsUpperBlocked() const;
    // The zone bits every path-controlling object on the square accepts (-1 with none).
    int32_t ComputeZone() const;
    // Both walk triangles over the square take the zone (when the square has them).
    void UpdateWalkZone();
    // The covering bridge's ground type when it gives one, else the ground type of the square's ground key
    // (0 when the key is unknown).
    int GetGroundType() const;
    // The walk leaf's corners from the location's walk area through the two walk triangles (corner 2, 1, 0
    // of the first, corner 0 of the second); nothing unless both are set and their corners exist.
    void LinkWalkTriangles();
    // Replaces the mesh by one from the tile (none: no mesh and no map icon), then the corner vertices'
    // tile ground keys and, with updateNeighbours, the layers of the 3 x 3 squares around.
    void SetTile(const ModelTile* tile, int rotation, bool updateNeighbours);
    // Fits the mesh again to the square's ground corners and its corner vertices' normals.
    void RebuildMesh();
    // The ground triangles, or the mesh when there is one.
    bool RaySurface(const Vector3& from, const Vector3& to, Vector3* hit, float* nearest) const;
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

    // The square's column and row in the grid and its corner vertices (the grid's indices, counter-clockwise
    // from the one at its column and row), which the grid sets as it builds its squares.
    int Column() const { return column; }
    int Row() const { return row; }
    const auto& Corners() const { return corners; }
    void Place(int atColumn, int atRow, int gridWidth) {
        column = atColumn;
        row = atRow;
        corners[0] = row * (gridWidth + 1) + column;
        corners[1] = row * (gridWidth + 1) + column + 1;
        corners[2] = (row + 1) * (gridWidth + 1) + column + 1;
        corners[3] = (row + 1) * (gridWidth + 1) + column;
    }
    const auto& Neighbours() const { return neighbours; }
    void SetNeighbour(Side side, TerrainRect* rect) { neighbours[side] = rect; }

    // The texture layers, their records and turns, and the texture coordinates of each layer's corners.
    const auto& Layers() const { return layers; }
    const auto& LayerTiles() const { return layerTile; }
    const auto& LayerRotations() const { return layerRotation; }
    void SetLayer(int layer, TextureEntry* texture, int32_t tile, uint8_t rotation) {
        layers[layer] = texture;
        layerTile[layer] = tile;
        layerRotation[layer] = rotation;
    }
    // The texture alone, its record and turn kept.
    void SetLayerTexture(int layer, TextureEntry* texture) { layers[layer] = texture; }
    float* LayerUvs(int layer) { return layerUvs[layer]; }
    const float* LayerUvs(int layer) const { return layerUvs[layer]; }

    TerrainRectMesh* Mesh() const { return pMesh; }
    int8_t MinStep() const { return minStep; }
    int8_t MaxStep() const { return maxStep; }
    const auto& GroundCorners() const { return groundCorners; }

    // The water: its depth byte (0: none) and level; UpdateWaterCorners lays the corners at the level.
    uint8_t HasWater() const { return hasWater; }
    int8_t WaterLevel() const { return waterLevel; }
    void SetWater(uint8_t depth, int8_t level) {
        hasWater = depth;
        waterLevel = level;
    }
    void Drain() { hasWater = 0; }
    const auto& WaterCorners() const { return waterCorners; }
    void SetWaterCorner(int i, const Vector3& at) { waterCorners[i] = at; }

    BridgeView* Cover() const { return pCover; }
    int8_t CoverKind() const { return coverKind; }
    void SetCover(BridgeView* bridge, int8_t kind) {
        pCover = bridge;
        coverKind = kind;
    }

    WalkNode& WalkLeaf() { return walkNode; }
    const WalkNode& WalkLeaf() const { return walkNode; }
    MapFrame* Frame() const { return pMapFrame.get(); }
    // A border square's frame, made new.
    MapFrame& AddFrame() {
        pMapFrame = std::make_unique<MapFrame>();
        return *pMapFrame;
    }
    MapIcon& TileIcon() { return tileIcon; }
    const MapIcon& TileIcon() const { return tileIcon; }
    MapIcon& RevealIcon() { return revealIcon; }
    const MapIcon& RevealIcon() const { return revealIcon; }
    const std::vector<GameObject*>& GameObjects() const { return gameObjects; }
    const std::vector<SceneObject*>& PathObjects() const { return pathObjects; }

    // The walk area's view of the square: the levels walkable on it, its sides open to each neighbour and
    // its two walk triangles' indices (-1: none).
    int GroundWalkable() const { return groundWalkable; }
    uint8_t UpperWalkable() const { return upperWalkable; }
    void SetWalkable(int ground, uint8_t upper) {
        groundWalkable = ground;
        upperWalkable = upper;
    }
    const auto& OpenSides() const { return openSides; }
    void SetOpenSide(int side, uint8_t open) { openSides[side] = open; }
    int WalkTriangleIndex1() const { return walkTriangleIndex1; }
    int WalkTriangleIndex2() const { return walkTriangleIndex2; }
    void SetWalkTriangles(int first, int second) {
        walkTriangleIndex1 = first;
        walkTriangleIndex2 = second;
    }

    // The path search's level on the square and the search it belongs to.
    int SearchLevel() const { return searchLevel; }
    uint64_t SearchStamp() const { return searchStamp; }
    void SetSearchLevel(int level) { searchLevel = level; }
    void SetSearch(uint64_t stamp, int level) {
        searchStamp = stamp;
        searchLevel = level;
    }

    // The flood walks' visit value and the square a walk came from.
    int FloodVisit() const { return floodVisit; }
    TerrainRect* FloodParent() const { return floodParent; }
    void SetFloodVisit(int value) { floodVisit = value; }
    void SetFloodParent(TerrainRect* parent) { floodParent = parent; }

private:
    int corners[4] = {-1, -1, -1, -1};
    float layerUvs[4][8] = {};
    TextureEntry* layers[4] = {};  // 0 the base, 1..3 blended over it; null ends the list
    // The texture record of each layer (-1: none) and the quarter turns it is laid with, as the location
    // text gives them.
    int32_t layerTile[4] = {-1, -1, -1, -1};
    uint8_t layerRotation[4] = {};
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

    // Walk area and path search: the walk levels, the sides shared with each neighbour (indexed like
    // neighbours: left, right, up, down), the breadth-first level and the two walk triangles (the first
    // borders the up and right sides, the second the down and left ones).
    int groundWalkable = 0;
    uint8_t upperWalkable = 0;
    uint8_t openSides[4] = {};
    int searchLevel = 0;
    uint64_t searchStamp = 0;  // the search searchLevel belongs to
    int walkTriangleIndex1 = -1, walkTriangleIndex2 = -1;
    // The flood walks (Location::FloodWater, DrainWater): the visit value and the square the walk came from.
    int floodVisit = 0;
    TerrainRect* floodParent = nullptr;

    // Some half-cell of the 3 x 3 around the square (corners, edge middles, centre) answers test.
    template <class Test>
    bool AnyHalfCell(Test test) const;
    // The corner vertices' position i.
    const Vector3& Corner(int i) const;
    bool RayGround(const Vector3& from, const Vector3& to, Vector3* hit, float* nearest) const;
};
