#pragma once
// The location: the place the game runs in, with its object manager, its height grid of vertices, squares
// and half-cells, the three quadtrees over them (terrain, walk surface, object buckets) and the two object
// grids. What the game objects reach of it (the manager, the map colour, the square size, the editor's
// picked object, its path) and what the static models' light needs (the sun, the shadow factor, the
// force-alpha levels, the ray tests, the terrain between a point and the sun) go through the two views.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "collision/Area.h"
#include "foundation/Math3D.h"
#include "location/ObjectBuckets.h"
#include "location/QuadNode.h"
#include "location/TerrainRect.h"
#include "location/TerrainVertex.h"
#include "models/ModelHooks.h"
#include "objects/GoList.h"
#include "objects/LocationView.h"
#include "objects/Object3D.h"
#include "objects/SceneObject.h"

class PtrArray;
class LightManager;
struct TextureEntry;

// What the location's ray tests ask of a placed object.
class RayTestable {
public:
    virtual ~RayTestable() = default;
    // Casts shadows and is not hidden.
    virtual bool CastsShadow() const = 0;
    // True when start-end meets the object nearer than *distance (then updated, with hit when given). skip
    // (an object whose own shadow does not count) is for the object to recognise as itself or a part.
    virtual bool RayTest(const Vector3& start, const Vector3& end, Vector3* hit, float* distance, const void* skip) = 0;
    // The x/z rectangle (minimum x, z and maximum x, z) the object's shadow covers on the ground; false
    // when the object keeps none.
    virtual bool ShadowRect(float /*min*/[2], float /*max*/[2]) const { return false; }
    // The x/z rectangle (minimum x, z and maximum x, z) of the object's box; false when it keeps none.
    virtual bool BoxRect(float /*min*/[2], float /*max*/[2]) const { return false; }
    // Lying over a half-cell, the object makes the ground (upper) level of the squares there unwalkable.
    virtual bool ClearsPath() const { return false; }
    virtual bool ClearsUpperPath() const { return false; }
    // With path control on, the zone bits walkers on the squares under the object must accept (into mask).
    virtual bool PathControl(int32_t* /*mask*/) const { return false; }
    // A solid surface that can be walked on (bridge parts).
    virtual bool IsSurface() const { return false; }
    // The lowest and highest y of the object's box; false when it keeps none.
    virtual bool BoxYRange(float* /*lowest*/, float* /*highest*/) const { return false; }
    // Standing on a half-cell: the object's position and its height above the half-cell; false for an
    // object that does not stand (then never moved by the half-cell).
    virtual bool StandingPlace(Vector3* /*position*/, float* /*heightOffset*/) const { return false; }
    virtual void SetHeightOffset(float /*heightOffset*/) {}
    virtual void PlaceStanding(const Vector3& /*position*/) {}
};

// What the location keeps of a dev object (markers, lights, mouse actions shown by dev models): its kind
// bits and the id and location the location gives it.
class DevObjectRecord {
public:
    virtual ~DevObjectRecord() = default;
    uint32_t kindFlags = 0;
    int32_t devId = 0;
    Location* devLocation = nullptr;
};

// The ground types of the walk surface: "GROUND" 0 .. "TECH" 10, without regard to case; -1 for any other
// name.
int GroundTypeFromName(const char* name);

class Location : public LocationView, public ModelLocation {
public:
    static constexpr float kDefaultRectSize = 1.0f;
    static constexpr uint32_t kDefaultMapColor = 0xAAFFEEBB;
    static constexpr float kDefaultShadowLight = 0.5f;
    static constexpr uint8_t kDefaultForceAlphaLo = 102;
    static constexpr uint8_t kDefaultForceAlphaHi = 34;
    static constexpr uint8_t kDefaultForceAlphaVhi = 17;

    Location();
    ~Location() override;

    uint32_t MapColor() const override { return mapColor; }
    float RectSizeX() const override { return rectSizeX; }
    GoList* Objects() override { return goList.get(); }
    const SceneObject* CurrentObject() const override { return currentObject; }
    void SetCurrentObject(SceneObject* object) override { currentObject = object; }
    const char* Path() const override { return path.c_str(); }
    void DetachGameObject(GameObject* object) override;
    void RemoveFromModelRecords(GameObject* /*object*/) override {}

    // The static models' view of the location.
    Vector3 LightDir() const override { return lightDir; }
    Vector3 LightColor() const override { return lightColor; }
    float ShadowLight() const override { return shadowLight; }
    uint8_t ForceAlphaLevel(const char* name) const override;
    bool RayTestObjects(const PtrArray* objects, const Vector3& start, const Vector3& end,
                        const void* skip) const override;
    bool RayToLight(const Vector3& start) const override;

    // The nearest object of the list (RayTestable*) that start-end meets within *distance (then updated),
    // or null. shadowTest considers only the objects that cast shadows.
    RayTestable* RayTestObjects(const PtrArray* objects, const Vector3& start, const Vector3& end, Vector3* hit,
                                float* distance, bool shadowTest, const void* skip) const;

    // Takes a placed location object (model, dev object) into the location, which owns it from now on; its
    // location id, counting from 1.
    int32_t AddObject(SceneObject* object);
    // The walk surface under the point (no walk triangles: nothing); walkers are the first form, standing
    // without triangles.
    bool DropPoint(const Vector3& point, WalkerView* walker) override;
    bool DropOnGround(const Vector3& point, Vector3* out) override;
    float SurfaceHeightAt(float x, float z) const override;
    WalkerView* NewWalker() override;
    void DeleteWalker(WalkerView* walker) override;
    // Files the object in the buckets (at most nine) and squares its rectangle touches, recorded in the
    // object's links; each first takes it out of where it was.
    void AddGameObjectToBuckets(GameObject* object, float x0, float z0, float x1, float z1) override;
    void AddGameObjectToRects(GameObject* object, float x0, float z0, float x1, float z1) override;
    void RemoveGameObjectFromBuckets(GameObject* object) override;
    void RemoveGameObjectFromRects(GameObject* object) override;
    uint8_t ModelViewFlags() const override { return modelViewFlags; }

    // The per-frame update of the location's objects; paused while the game is frozen.
    void Update(bool paused);

    // A new, empty grid of w x h squares of sizeX x sizeZ, centred on the origin. Sizes below 1 or above
    // kMaxGridSide are ignored (with a log line) and leave the location as it was.
    static constexpr int kMaxGridSide = 4096;
    void CreateGrid(int w, int h, float sizeX, float sizeZ, float heightFactor);
    // Releases the grid, the trees, the buckets and every object, leaving the location as constructed.
    void Free();
    // Null outside the grid.
    TerrainVertex* VertexAt(int column, int row) const;
    TerrainRect* RectAt(int column, int row) const;
    TerrainCell* CellAt(int column, int row) const;
    // The square under the x/z point, or null.
    TerrainRect* RectAtPoint(float x, float z) const;
    GameObjectBucket* GameObjectBucketAt(float x, float z) const;
    // The nearest square met by from-to: its index, the nearest corner vertex and half-cell; false when none.
    bool Pick(const Vector3& from, const Vector3& to, Vector3* hit, int* square, int* vertex, int* cell,
              bool visibleOnly) const;

    std::string name;
    std::string path;
    uint32_t mapColor = kDefaultMapColor;
    float rectSizeX = kDefaultRectSize;
    float rectSizeZ = kDefaultRectSize;
    SceneObject* currentObject = nullptr;  // the editor's picked object
    Vector3 lightDir = DefaultLightDir();  // from the sun into the scene
    Vector3 lightColor{1, 1, 1};
    float shadowLight = kDefaultShadowLight;
    uint8_t forceAlphaLo = kDefaultForceAlphaLo;
    uint8_t forceAlphaHi = kDefaultForceAlphaHi;
    uint8_t forceAlphaVhi = kDefaultForceAlphaVhi;
    std::unique_ptr<GoList> goList;
    std::vector<std::unique_ptr<SceneObject>> placedObjects;
    int32_t nextObjectId = 1;

    static Vector3 DefaultLightDir();
    uint8_t modelViewFlags = 1;
    std::vector<std::unique_ptr<WalkerView>> walkers;

    // The grid (empty until CreateGrid).
    int numRectsX = 0, numRectsZ = 0;
    int numVertsX = 0, numVertsZ = 0;
    float heightStep = 0;
    float minLight = 0.25f;
    std::vector<std::unique_ptr<TerrainVertex>> vertices;  // row x (w + 1) + column
    std::vector<std::unique_ptr<TerrainRect>> rects;       // row x w + column
    std::vector<std::unique_ptr<TerrainCell>> cells;       // row x (2w + 1) + column
    Vector3 boundsMin, boundsMax;
    std::unique_ptr<QuadInnerNode> terrainTree;
    std::unique_ptr<WalkInnerNode> walkTree;
    std::unique_ptr<QuadInnerNode> bucketTree;
    // Every node of each tree, level by level from the top, leaves included.
    std::vector<QuadNode*> terrainNodes, walkNodes, bucketNodes;
    uint8_t treeLevels = 0;
    uint8_t terrainTopX = 0, terrainTopZ = 0;
    uint8_t bucketTopX = 0, bucketTopZ = 0;
    int numGameBucketsX = 0, numGameBucketsZ = 0;
    std::vector<std::unique_ptr<GameObjectBucket>> gameObjectBuckets;
    int numObjectBucketsX = 0, numObjectBucketsZ = 0;
    std::vector<std::unique_ptr<ObjectBucket>> objectBuckets;

    // Terrain drawing, water and the grid's queries.
    static constexpr int kMaxWaterTextures = 50;
    // The walk surface under the point: 2 with the walk triangle hit (walkHit, triangle), 1 for the ground
    // (only with groundHit), 0 for nothing or outside the grid.
    int DropPoint(const Vector3& point, Vector3* groundHit, Vector3* walkHit, const void** triangle) const;
    // The point moved 0.1 inside its square (off the square's diagonal) and dropped onto the walk surface.
    bool DropOnGround(const Vector3& point, Vector3* out, const void** triangle) const;
    TerrainRect* RectAt(float x, float z) const { return RectAtPoint(x, z); }
    // The square under the triangle's centroid (the mean of its corners, kept by the linked walk area);
    // null for no triangle or outside the grid.
    TerrainRect* RectOfTriangle(const AreaTriangle* triangle) const;
    // The placed objects other than the editor's current one whose shadow rectangle meets the x/z
    // rectangle minimum..maximum (edges included).
    void CollectShadowCasters(std::vector<RayTestable*>& list, const Vector3& minimum, const Vector3& maximum) const;
    // The placed objects other than the editor's current one whose box rectangle holds the x/z point (edges
    // included), as RayTestable*.
    void CollectObjectsOverPoint(float x, float z, PtrArray& list) const;
    // The dev objects sharing a kind bit with the mask, in the location's order; how many were appended.
    int CollectDevObjects(uint32_t kindMask, std::vector<DevObjectRecord*>& list) const;
    // Gives the dev object the next dev id and this location; the location does not own it.
    void AddDevObject(DevObjectRecord* object);
    // Device lighting for drawing the object (null: off): on for game objects, which then choose their
    // lights from the location's light manager; off for the others.
    void ApplyObjectLighting(const GameObject* object) override;
    void ApplySceneObjectLighting(SceneObject* object);
    // Records a texture group; index below 0 adds nothing.
    void AddTextureGroup(const char* groupName, int index, bool keepExisting);
    void SetSmokeColor(int r, int g, int b);
    // The water colour, and from it and the light colour the low, high and overlay water colours.
    void SetWaterColor(int r, int g, int b);
    // Draws the terrain tree's squares: pass 0 the ground, pass 1 the overlays and water.
    void RenderTerrain(int pass);
    // The ground type key gives (0 when unknown).
    int GroundTypeOfKey(int key) const;

    uint8_t showRectObjects = 0;               // 1 mesh normals, 2 squares holding game objects
    TextureEntry* mapEdgeTexture = nullptr;    // the map frame beside edge squares, held
    TextureEntry* mapCornerTexture = nullptr;  // and beside corner squares
    LightManager* pLightManager = nullptr;
    uint32_t lastLightingFamily = 0;
    float smokeColor[3] = {1, 1, 1};
    int waterColor[3] = {0, 34, 153};
    uint32_t waterColorLow = 0, waterColorHigh = 0, waterOverlayColor = 0;
    TextureEntry* waterTextures[kMaxWaterTextures] = {};
    int numWaterTextures = 0;
    int waterTextureIndex = -1;
    struct TextureGroup {
        int index;
        std::string name;
        bool keepExisting;
    };
    std::vector<TextureGroup> textureGroups;
    std::vector<DevObjectRecord*> devObjects;
    int32_t nextDevObjectId = 0;
    // Ground key to ground type, sorted by key.
    std::vector<std::pair<int, int>> groundTypeKeys;
    bool renderListDirty = true;
    // Placed objects in the object buckets under their box, and path-controlling objects in the squares
    // under their rectangle (their walk zones then recomputed); each first taken out of where it was.
    void AddObjectToBuckets(SceneObject* object, const Vector3& minimum, const Vector3& maximum);
    void RemoveObjectFromBuckets(SceneObject* object);
    void AddObjectToPathRects(SceneObject* object, float x0, float z0, float x1, float z1);
    void RemoveObjectFromPathRects(SceneObject* object);
    // Places the object in the half-cell (row x (2w + 1) + column): on the ground level as its standing
    // object, which a half-cell holding one refuses; on the upper level over it. False for no object, an
    // index outside the half-cells or a full or taken half-cell.
    bool PlaceObjectInCells(SceneObject* object, int cellIndex, bool upper);
    // Takes the object out of every half-cell.
    void RemoveObjectFromCells(SceneObject* object);
    std::unordered_map<const SceneObject*, std::vector<ObjectBucket*>> objectBucketLinks;
    std::unordered_map<const SceneObject*, std::vector<TerrainRect*>> pathRectLinks;
    // Chooses a square's texture layers again from its corners' ground keys (square index); the tile tables
    // set it.
    void (*textureRectHook)(Location* location, int square) = nullptr;

private:
    // The inner nodes of the three trees (the leaves belong to the squares and buckets).
    std::vector<std::unique_ptr<QuadNode>> innerNodes;
};

// The effects-detail bits (fxDetailFlags, with the objects): 1 water layer, 2 waves, 4 terrain-effect
// animation, 8 animated terrain effects, 16 object effects.
// Levels 1..4 (0, 1, 23 and 31); other levels change nothing.
void SetFxDetail(int level);
// The level of fxDetailFlags; an unknown value becomes 31 (level 4).
int GetFxDetail();

// The loaded location and its object manager; null when none is loaded.
extern Location* currentLocation;
extern GoList* goList;
// Makes the location current (null: none).
void SetCurrentLocation(Location* location);
// Gives the static models the current location (staticModelHooks.currentLocation).
void InstallLocationModelHooks();
