#pragma once
// The location: the place the game runs in, with its object manager, its height grid of vertices, squares
// and half-cells, the three quadtrees over them (terrain, walk surface, object buckets) and the two object
// grids. What the game objects reach of it (the manager, the map colour, the square size, the editor's
// picked object, its path) and what the static models' light needs (the sun, the shadow factor, the
// force-alpha levels, the ray tests, the terrain between a point and the sun) go through the two views.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Math3D.h"
#include "location/BridgeDefinition.h"
#include "location/BridgeView.h"
#include "location/DevObjectView.h"
#include "location/ObjectBuckets.h"
#include "location/QuadNode.h"
#include "location/TerrainRect.h"
#include "location/TerrainVertex.h"
#include "location/TileTables.h"
#include "models/ModelHooks.h"
#include "objects/GoList.h"
#include "objects/LocationView.h"
#include "objects/Object3D.h"
#include "objects/SceneObject.h"

class BoxSelection;
class DevObject;
class ObjectGroup;
class LocationObject;
class PlacedObject;
class PtrArray;
class ParconCursor;

// What the location's ray tests ask of a placed object.
class RayTestable {
public:
    virtual ~RayTestable() = default;
    // Casts shadows and is not hidden.
    virtual bool CastsShadow() const = 0;
    // True when start-end meets the object nearer than *distance (then updated, with hit when given). skip
    // (an object whose own shadow does not count) is for the object to recognise as itself or a part.
    virtual bool RayTest(const Vector3& start, const Vector3& end, Vector3* hit, float* distance, const void* skip) = 0;
};

class Location : public LocationView, public ModelLocation {
public:
    static constexpr float kDefaultRectSize = 40.0f;
    static constexpr uint32_t kDefaultMapColor = 0xFFFFFFFF;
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

    // First form of the walk surface: flat ground at height 0 under every point, walkers standing on it
    // without triangles.
    bool DropPoint(const Vector3& point, WalkerView* walker) override;
    bool DropOnGround(const Vector3& point, Vector3* out) override;
    float SurfaceHeightAt(float x, float z) const override;
    WalkerView* NewWalker() override;
    void DeleteWalker(WalkerView* walker) override;
    // First form of the grids: the rectangles objects are filed under are recorded, one per object.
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

    static Vector3 DefaultLightDir();
    uint8_t modelViewFlags = 1;
    struct GridRecord {
        GameObject* object;
        float x0, z0, x1, z1;
    };
    std::vector<GridRecord> bucketRecords;
    std::vector<GridRecord> rectRecords;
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

    // Object groups and the editor's box selection. The selection is made by the location objects on first use
    // (EditorBoxSelection); the location frees it with its objects.
    std::unique_ptr<BoxSelection, void (*)(BoxSelection*)> boxSelection{nullptr, nullptr};
    // Clears every editor reference to the placed object, takes it out of its cells and buckets and out of the
    // location; deletes it when asked, else leaves it without location and id.
    void RemoveObject(LocationObject* object, bool deleteIt);
    // Drops the held object and loads the group file into the location: the group (owned by its members), or
    // null when nothing could be read. The first object becomes the held and current object.
    ObjectGroup* LoadGroup(const char* fileName);
    // Appends one "obj" entry of the location text for the object to the file's text.
    static void WriteObjectEntry(std::string& file, LocationObject* object);
    // The placed object of an "obj" entry (cursor on its keyword), not yet added; null for an unknown class or
    // failing creation arguments. Dev objects of dev models are appended to devObjects.
    LocationObject* CreateObjectFromEntry(ParconCursor& cursor, std::vector<DevObject*>* devObjects);
    // The bridge of a "brid" entry (cursor on its keyword), its part ids resolved among the objects read from
    // the same file, not yet added; null when an id names no bridge part of them.
    BridgeView* CreateBridgeFromEntry(ParconCursor& cursor, const std::vector<LocationObject*>& objects);
    // Appends one "brid" entry; without its parts the segment count is 0 and no segment ids follow.
    static void WriteBridgeEntry(std::string& file, const BridgeView* bridge, bool withParts);
    LocationObject* heldObject = nullptr;  // the editor's held object

    // Registries of placed objects, the render list, ground types and tile tables (the bridge definitions'
    // counts are kept by GetBridgeDef and ReleaseBridgeDef below).
    // Takes a placed object into the location, which owns it from now on: its id (counting from 1, never
    // reused), or 0 for null or an object the location already holds.
    int32_t AddObject(PlacedObject* object);
    // Null for 0 or an id never handed out.
    PlacedObject* FindObject(int32_t id) const;
    // Name order without regard to case, unnamed objects last.
    void SortObjectsByName();
    PlacedObject* FindObjectByName(const char* text);
    // Renames the object (when given) and flags the name indexes unsorted.
    void RenameObject(PlacedObject* object, const char* text);
    // Takes the object of that id out of the location: deleted with deleteObject, else handed back without
    // location and id. False when the location does not hold it.
    bool RemoveObjectById(int32_t id, bool deleteObject);
    // Every object of objects forgets its half-cells.
    void ClearObjectCells();
    // Detaches and deletes every placed object and empties the lists.
    void FreeObjects();
    // When renderListDirty: the objects in view, farthest first.
    void RebuildRenderList();
    // Farthest first; equal distances keep their order, an unknown distance (NaN) counts as farthest.
    static void SortByCameraDistance(std::vector<PlacedObject*>& list);
    // Draws the objects in the pass, from the last to the first when backwards; in the editor tinted by their
    // selection state (the editor switches below).
    void DrawObjectList(const std::vector<PlacedObject*>& list, int pass, bool backwards);
    // The editor overlay of every object, in order.
    void DrawObjectOverlays(const std::vector<PlacedObject*>& list);
    GroundTypeEntry* AddGroundType(int32_t key, const char* text, int32_t groundType);
    GroundTypeEntry* FindGroundType(int32_t key) const;
    // FindGroundType, or a new entry (key, no name, type 0).
    GroundTypeEntry* GroundTypeFor(int32_t key);
    void FreeGroundTypes() { groundTypes.Free(); }
    ModelTile* AddModelTile(const char* meshName, int tileSet, int corner0, int corner1, int corner2, int corner3,
                            int groundKey, int drawMode, int byHeightKind, const char* mapTexture);
    const ModelTile* FindModelTile(int tileSet, int c0, int c1, int c2, int c3, int byHeightKind, int* rotation) const;
    // A record with the texture and the corner codes, its codes' texture groups added; nothing when the
    // table is full.
    void AddTextureRecord(const char* textureName, int c0, int c1, int c2, int c3, int weight);
    const TextureRecord* ChooseRectTexture(int c0, int c1, int c2, int c3, float* uv, int* rotation,
                                           const TextureEntry* current, bool backwards) const;
    void AddTextureGroup(const char* text, int group, bool keepExisting) {
        textureGroups.Add(text, group, keepExisting);
    }
    // The model tiles, texture records and ground types.
    void FreeTileTables();

    int32_t nextObjectId = 0;                        // the last id handed out
    std::vector<PlacedObject*> objects;              // not dev models, by id
    std::vector<PlacedObject*> devModels;            // by id
    std::vector<DevObjectView*> mouseActionObjects;  // the MOUSE_ACTION dev objects of the dev models
    std::vector<PlacedObject*> objectsByName;        // every placed object, sorted by name on demand
    uint8_t objectsByNameSorted = 1;
    std::vector<PlacedObject*> renderList;  // farthest first
    std::vector<DevObjectView*> visibleMouseActions;
    uint8_t renderListDirty = 1;
    // The editor's drawing switches: selected objects drawn untinted (mapImageMode), unselected objects not
    // drawn (groupImageMode), the current object untinted (heldPlaceable).
    uint8_t mapImageMode = 0, groupImageMode = 0, heldPlaceable = 0;
    GroundTypeTable groundTypes;
    TextureGroupList textureGroups;
    TextureRecordTable textureRecords;
    ModelTileTable modelTiles;

    // Bridges: the definitions they share (a counted cache), the bridges in the order added and their
    // registration on the half-cells and squares they cover.
    BridgeDef* GetBridgeDef(const char* name);
    void ReleaseBridgeDef(const char* name);
    BridgeView* LoadBridge(const char* name);
    BridgeView* CreateBridge(BridgeDef* definition);
    void AdoptBridge(BridgeView* bridge);
    TerrainCell* FindBridgeCell(const BridgeView* bridge) const;
    void RemoveBridgeFromGrid(BridgeView* bridge);
    void DeleteBridge(BridgeView* bridge);
    // The half-cell takes the bridge and every square it covers from there records the bridge and its kind.
    bool PlaceBridgeInCells(BridgeView* bridge, int cell);
    // Detaches, releases and deletes every bridge, then the definitions.
    void FreeBridges();
    int32_t nextBridgeId = 0;
    std::vector<std::unique_ptr<BridgeView>> bridges;
    std::vector<std::unique_ptr<BridgeDef>> bridgeDefs;  // by path, without regard to case
    BridgeView* heldBridge = nullptr;                    // the editor's held bridge

    // Developer objects, in the order added; the location deletes them.
    void AddDevObject(DevObjectView* object);
    void RemoveDevObject(DevObjectView* object, bool destroy);
    // Appends every developer object sharing a kind bit with the mask, in list order; how many.
    int CollectDevObjects(uint32_t kindMask, std::vector<DevObjectView*>& list) const;
    void FreeDevObjects();
    std::vector<std::unique_ptr<DevObjectView>> devObjects;
    int32_t nextDevObjectId = 0;

private:
    // The inner nodes of the three trees (the leaves belong to the squares and buckets).
    std::vector<std::unique_ptr<QuadNode>> innerNodes;
    void FileInRects(GameObject* object, float x0, float z0, float x1, float z1, bool add);
    void FileInBuckets(GameObject* object, float x0, float z0, float x1, float z1, bool add);
};

// The range of grid cells of size step from origin that a..b covers, limited to 0..count-1; false when none.
bool CoveredRange(float origin, float step, int count, float a, float b, int* first, int* last);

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
