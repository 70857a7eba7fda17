#include "location/Location.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <strings.h>

#include "device_api/RenderDevice.h"
#include "foundation/Log.h"
#include "foundation/PtrArray.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Lights.h"
#include "graphics/TextureCache.h"
#include "location/PlacedObject.h"
#include "location/RectMesh.h"
#include "objects/GameObject.h"

Location* currentLocation = nullptr;
GoList* goList = nullptr;

void SetFxDetail(int level) {
    switch (level) {
    case 1: fxDetailFlags = 0; break;
    case 2: fxDetailFlags = 1; break;
    case 3: fxDetailFlags = 23; break;
    case 4: fxDetailFlags = 31; break;
    default: break;
    }
}

int GetFxDetail() {
    switch (fxDetailFlags) {
    case 0: return 1;
    case 1: return 2;
    case 23: return 3;
    case 31: return 4;
    default: fxDetailFlags = 31; return 4;
    }
}

Location::Location()
    : goList(std::make_unique<GoList>()),
      terrainTree(std::make_unique<QuadInnerNode>()),
      walkTree(std::make_unique<WalkInnerNode>()),
      bucketTree(std::make_unique<QuadInnerNode>()) {
    goList->location = this;
    SetSmokeColor(255, 255, 255);
    SetWaterColor(0, 34, 153);
}

Location::~Location() {
    if (currentLocation == this) SetCurrentLocation(nullptr);
    // The objects go first: their unloads still reach the location.
    goList->Clear();
    // The bridges forget their parts before the location deletes them.
    FreeBridges();
    FreeObjects();
    Free();
}

namespace {

// Builds a tree over an nx x nz grid of leaves (row by row): inner nodes from makeInner, the levels from the
// top down into nodes, each node under its parent. Answers the number of levels above the leaves.
int BuildTree(QuadInnerNode& root, const std::vector<QuadNode*>& leaves, int nx, int nz,
              const std::function<QuadNode*()>& makeInner, std::vector<QuadNode*>& nodes, uint8_t* topX,
              uint8_t* topZ) {
    int n = std::max(nx, nz);
    int levels = 30;
    for (int l = 0; l < 30; ++l) {
        if (static_cast<int64_t>(n) <= 2 * (int64_t{1} << l)) {
            levels = l;
            break;
        }
    }
    size_t aboveStart = 0;
    int aboveWidth = 0;
    for (int l = levels; l >= 0; --l) {
        int across = static_cast<int>((nx + (1 << l) - 1) >> l);
        int down = static_cast<int>((nz + (1 << l) - 1) >> l);
        size_t start = nodes.size();
        if (l == levels) {
            *topX = static_cast<uint8_t>(across);
            *topZ = static_cast<uint8_t>(down);
        }
        for (int r = 0; r < down; ++r) {
            for (int c = 0; c < across; ++c) {
                QuadNode* node = l == 0 ? leaves[static_cast<size_t>(r) * nx + c] : makeInner();
                if (l == levels) {
                    root.children[r * 2 + c] = node;
                    node->pParent = &root;
                } else {
                    auto* parent = static_cast<QuadInnerNode*>(
                        nodes[aboveStart + static_cast<size_t>(c / 2) + static_cast<size_t>(r / 2) * aboveWidth]);
                    parent->children[(r % 2) * 2 + (c % 2)] = node;
                    node->pParent = parent;
                }
                nodes.push_back(node);
            }
        }
        aboveStart = start;
        aboveWidth = across;
    }
    return levels;
}

}  // namespace

void Location::CreateGrid(int w, int h, float sizeX, float sizeZ, float heightFactor) {
    if (w < 1 || h < 1 || w > kMaxGridSide || h > kMaxGridSide) {
        if (appLog) appLog->Printf("Location grid %d x %d ignored: sides run from 1 to %d\n", w, h, kMaxGridSide);
        return;
    }
    Free();
    const size_t sw = static_cast<size_t>(w), sh = static_cast<size_t>(h);
    numRectsX = w;
    numRectsZ = h;
    rectSizeX = sizeX;
    rectSizeZ = sizeZ;
    numVertsX = w + 1;
    numVertsZ = h + 1;
    vertices.resize((sw + 1) * (sh + 1));
    cells.resize((2 * sw + 1) * (2 * sh + 1));
    rects.resize(sw * sh);

    for (int row = 0; row < h; ++row) {
        for (int column = 0; column < w; ++column) {
            auto rect = std::make_unique<TerrainRect>();
            rect->pLocation = this;
            rect->boundsDirty = 1;
            rect->column = column;
            rect->row = row;
            rect->corners[0] = row * (w + 1) + column;
            rect->corners[1] = row * (w + 1) + column + 1;
            rect->corners[2] = (row + 1) * (w + 1) + column + 1;
            rect->corners[3] = (row + 1) * (w + 1) + column;
            rects[static_cast<size_t>(row) * sw + column] = std::move(rect);
        }
    }
    for (int row = 0; row < h; ++row) {
        for (int column = 0; column < w; ++column) {
            TerrainRect* rect = RectAt(column, row);
            rect->neighbours[TerrainRect::kLeft] = RectAt(column - 1, row);
            rect->neighbours[TerrainRect::kRight] = RectAt(column + 1, row);
            rect->neighbours[TerrainRect::kUp] = RectAt(column, row - 1);
            rect->neighbours[TerrainRect::kDown] = RectAt(column, row + 1);
        }
    }

    const float W = w * sizeX, H = h * sizeZ;
    for (int row = 0; row <= h; ++row) {
        for (int column = 0; column <= w; ++column) {
            auto vertex = std::make_unique<TerrainVertex>();
            int index = row * (w + 1) + column;
            vertex->pLocation = this;
            vertex->column = column;
            vertex->row = row;
            vertex->basePosition = {-W / 2 + W * column / w, 0, -H / 2 + H * row / h};
            vertex->position = vertex->basePosition;
            vertex->groundKey = 1;
            vertex->leftIndex = column >= 1 ? index - 1 : -1;
            vertex->upIndex = row >= 1 ? index - (w + 1) : -1;
            vertex->rightIndex = column < w ? index + 1 : -1;
            vertex->downIndex = row < h ? index + (w + 1) : -1;
            vertices[static_cast<size_t>(index)] = std::move(vertex);
        }
    }
    boundsMin = vertices.front()->position;
    boundsMax = vertices.back()->position;
    for (auto& vertex : vertices) vertex->UpdateNormal();

    for (int row = 0; row <= 2 * h; ++row) {
        for (int column = 0; column <= 2 * w; ++column) {
            auto cell = std::make_unique<TerrainCell>();
            cell->pLocation = this;
            cell->column = column;
            cell->row = row;
            cell->Update(false);
            cells[static_cast<size_t>(row) * (2 * sw + 1) + column] = std::move(cell);
        }
    }
    heightStep = (sizeX + sizeZ) * 0.5f * heightFactor;

    for (auto& rect : rects) {
        rect->UpdateCorners();
        Vector3 centre = (rect->groundCorners[0] + rect->groundCorners[2]) * 0.5f;
        int sideX = rect->column == 0 ? -1 : rect->column == w - 1 ? 1 : 0;
        int sideZ = rect->row == 0 ? -1 : rect->row == h - 1 ? 1 : 0;
        if (sideX || sideZ) {
            rect->pMapFrame = std::make_unique<MapFrame>();
            rect->pMapFrame->Build(centre, sideX, sideZ, this);
        }
        rect->revealIcon.UpdateQuad(centre, 0, 1.0f, 8, 8, this);
    }

    const Vector3 origin = vertices.front()->position;
    numGameBucketsX = numObjectBucketsX = (w + 2) / 3;
    numGameBucketsZ = numObjectBucketsZ = (h + 2) / 3;
    for (int r = 0; r < numGameBucketsZ; ++r) {
        for (int c = 0; c < numGameBucketsX; ++c) {
            auto bucket = std::make_unique<GameObjectBucket>();
            bucket->column = c;
            bucket->row = r;
            bucket->minX = origin.x + 3 * c * sizeX;
            bucket->maxX = origin.x + 3 * (c + 1) * sizeX;
            bucket->minZ = origin.z + 3 * r * sizeZ;
            bucket->maxZ = origin.z + 3 * (r + 1) * sizeZ;
            auto objectBucket = std::make_unique<ObjectBucket>();
            objectBucket->column = c;
            objectBucket->row = r;
            objectBucket->minX = bucket->minX;
            objectBucket->maxX = bucket->maxX;
            objectBucket->minZ = bucket->minZ;
            objectBucket->maxZ = bucket->maxZ;
            objectBucket->boundsDirty = 1;
            objectBucket->boundsMin = {bucket->minX, 0, bucket->minZ};
            objectBucket->boundsMax = {bucket->maxX, 0, bucket->maxZ};
            gameObjectBuckets.push_back(std::move(bucket));
            objectBuckets.push_back(std::move(objectBucket));
        }
    }

    auto makeInner = [this]() -> QuadNode* {
        innerNodes.push_back(std::make_unique<QuadInnerNode>());
        return innerNodes.back().get();
    };
    auto makeWalkInner = [this]() -> QuadNode* {
        innerNodes.push_back(std::make_unique<WalkInnerNode>());
        return innerNodes.back().get();
    };
    std::vector<QuadNode*> leaves;
    for (auto& bucket : objectBuckets) leaves.push_back(bucket.get());
    treeLevels = static_cast<uint8_t>(BuildTree(*bucketTree, leaves, numObjectBucketsX, numObjectBucketsZ, makeInner,
                                                bucketNodes, &bucketTopX, &bucketTopZ));
    bucketTree->SetLocation(this);
    bucketTree->visibility = 1;
    bucketTree->UpdateBounds();

    leaves.clear();
    for (auto& rect : rects) leaves.push_back(rect.get());
    BuildTree(*terrainTree, leaves, w, h, makeInner, terrainNodes, &terrainTopX, &terrainTopZ);
    leaves.clear();
    for (auto& rect : rects) leaves.push_back(&rect->walkNode);
    uint8_t walkTopX = 0, walkTopZ = 0;
    treeLevels =
        static_cast<uint8_t>(BuildTree(*walkTree, leaves, w, h, makeWalkInner, walkNodes, &walkTopX, &walkTopZ));
    for (QuadInnerNode* root : {terrainTree.get(), static_cast<QuadInnerNode*>(walkTree.get())}) {
        root->SetLocation(this);
        root->visibility = 1;
        root->UpdateBounds();
    }
}

void Location::Free() {
    FreeBridges();
    FreeDevObjects();
    FreeWaveEmitters();
    for (auto& cell : cells)
        if (cell) cell->ClearSlots();
    vertices.clear();
    cells.clear();
    terrainNodes.clear();
    walkNodes.clear();
    bucketNodes.clear();
    innerNodes.clear();
    rects.clear();
    FreeTileTables();
    gameObjectBuckets.clear();
    objectBuckets.clear();
    bridgeDefs.clear();
    textureGroups.Free();
    goList->DropGridLinksAll();
    objectBucketLinks.clear();
    pathRectLinks.clear();
    for (int i = 0; i < numWaterTextures && i < kMaxWaterTextures; ++i)
        if (waterTextures[i]) textureCache.Release(waterTextures[i]);
    std::fill(std::begin(waterTextures), std::end(waterTextures), nullptr);
    numWaterTextures = 0;
    waterTextureIndex = -1;
    for (TextureEntry** texture : {&mapEdgeTexture, &mapCornerTexture}) {
        if (*texture) textureCache.Release(*texture);
        *texture = nullptr;
    }
    currentObject = nullptr;
    boxSelection.reset();
    heldObject = nullptr;
    goList->Clear();
    ClearObjectCells();
    FreeObjects();
    for (QuadInnerNode* root : {terrainTree.get(), static_cast<QuadInnerNode*>(walkTree.get()), bucketTree.get()})
        std::fill(std::begin(root->children), std::end(root->children), nullptr);
    nextObjectId = 0;
    renderListDirty = 1;
    numRectsX = numRectsZ = numVertsX = numVertsZ = 0;
    numGameBucketsX = numGameBucketsZ = numObjectBucketsX = numObjectBucketsZ = 0;
    treeLevels = terrainTopX = terrainTopZ = bucketTopX = bucketTopZ = 0;
    heightStep = 0;
    // The walk area's triangles hang on the squares: gone with them, the walkers off the mesh.
    walkArea.Clear();
    walkArea.ResnapWalkers();
    walkAreaLinked = 0;
}

TerrainVertex* Location::VertexAt(int column, int row) const {
    if (column < 0 || row < 0 || column >= numVertsX || row >= numVertsZ) return nullptr;
    return vertices[static_cast<size_t>(row) * numVertsX + column].get();
}

TerrainRect* Location::RectAt(int column, int row) const {
    if (column < 0 || row < 0 || column >= numRectsX || row >= numRectsZ) return nullptr;
    return rects[static_cast<size_t>(row) * numRectsX + column].get();
}

TerrainCell* Location::CellAt(int column, int row) const {
    int across = 2 * numRectsX + 1;
    if (numRectsX == 0 || column < 0 || row < 0 || column >= across || row > 2 * numRectsZ) return nullptr;
    return cells[static_cast<size_t>(row) * across + column].get();
}

TerrainRect* Location::RectAtPoint(float x, float z) const {
    if (rects.empty()) return nullptr;
    float c = std::floor((x - boundsMin.x) / rectSizeX), r = std::floor((z - boundsMin.z) / rectSizeZ);
    if (!(c >= 0 && r >= 0 && c < numRectsX && r < numRectsZ)) return nullptr;
    return RectAt(static_cast<int>(c), static_cast<int>(r));
}

GameObjectBucket* Location::GameObjectBucketAt(float x, float z) const {
    if (gameObjectBuckets.empty()) return nullptr;
    float c = std::floor((x - boundsMin.x) / (3 * rectSizeX)), r = std::floor((z - boundsMin.z) / (3 * rectSizeZ));
    if (!(c >= 0 && r >= 0 && c < numGameBucketsX && r < numGameBucketsZ)) return nullptr;
    return gameObjectBuckets[static_cast<size_t>(r) * numGameBucketsX + static_cast<size_t>(c)].get();
}

bool Location::Pick(const Vector3& from, const Vector3& to, Vector3* hit, int* square, int* vertex, int* cell,
                    bool visibleOnly) const {
    float nearest = 1e30f;
    int found = -1;
    int v = -1, c = -1;
    if (rects.empty()) return false;
    terrainTree->Pick(from, to, hit, &nearest, &found, &v, &c, visibleOnly);
    if (square) *square = found;
    if (vertex) *vertex = v;
    if (cell) *cell = c;
    return found != -1;
}

void Location::DetachGameObject(GameObject* object) {
    if (!object) return;
    if (currentObject == object) currentObject = nullptr;
    RemoveGameObjectFromBuckets(object);
    RemoveGameObjectFromRects(object);
    object->location = nullptr;
}

int Location::DropPoint(const Vector3& point, Vector3* groundHit, Vector3* walkHit, const void** triangle) const {
    TerrainRect* rect = RectAtPoint(point.x, point.z);
    if (!rect) return 0;
    const Vector3 top{point.x, 100000, point.z}, bottom{point.x, -100000, point.z};
    float nearest = 1e30f;
    Vector3 walkPoint;
    const void* walkTriangle = nullptr;
    bool onWalk = rect->walkNode.RayTest(top, bottom, &walkPoint, &nearest, &walkTriangle, false);
    if (groundHit) {
        float groundNearest = 1e30f;
        Vector3 ground;
        if (!rect->RaySurface(top, bottom, &ground, &groundNearest)) return 0;
        *groundHit = ground;
        // A walk triangle above the ground (a bridge deck) is where the point lands.
        if (onWalk && walkPoint.y >= ground.y) {
            if (walkHit) *walkHit = walkPoint;
            if (triangle) *triangle = walkTriangle;
            return 2;
        }
        return 1;
    }
    if (!onWalk) return 0;
    if (walkHit) *walkHit = walkPoint;
    if (triangle) *triangle = walkTriangle;
    return 2;
}

bool Location::DropOnGround(const Vector3& point, Vector3* out, const void** triangle) const {
    TerrainRect* rect = RectAtPoint(point.x, point.z);
    if (!rect) return false;
    const float x0 = rect->groundCorners[0].x, z0 = rect->groundCorners[0].z;
    const float x1 = rect->groundCorners[2].x, z1 = rect->groundCorners[2].z;
    Vector3 p = point;
    const float margin = 0.1f;
    if (x1 - x0 > 2 * margin) p.x = std::clamp(p.x, x0 + margin, x1 - margin);
    if (z1 - z0 > 2 * margin) p.z = std::clamp(p.z, z0 + margin, z1 - margin);
    // Off the square's diagonal, where its two walk triangles meet.
    if (std::fabs((p.x - x0) - (p.z - z0)) < 0.01f) p.x += 0.05f;
    Vector3 hit;
    const void* found = nullptr;
    if (DropPoint(p, nullptr, &hit, &found) != 2) return false;
    if (out) *out = hit;
    if (triangle) *triangle = found;
    return true;
}

bool Location::DropPoint(const Vector3& point, WalkerView* walker) {
    Vector3 hit;
    const bool found = DropPoint(point, nullptr, &hit, nullptr) == 2;
    if (!walker) return found;
    // Without a walk surface under it the walker stands at the point, off the walk area.
    walker->position = found ? hit : point;
    // The location's walkers look for their triangle again at their next walk operation.
    if (auto* onArea = dynamic_cast<LocationWalker*>(walker)) onArea->Replaced();
    return found;
}

bool Location::DropOnGround(const Vector3& point, Vector3* out) { return DropOnGround(point, out, nullptr); }

float Location::SurfaceHeightAt(float x, float z) const {
    TerrainRect* rect = RectAtPoint(x, z);
    if (!rect) return 0.0f;
    const Vector3 top{x, 100000, z}, bottom{x, -100000, z};
    float nearest = 1e30f;
    Vector3 hit;
    if (rect->walkNode.RayTest(top, bottom, &hit, &nearest, nullptr, false)) return hit.y;
    nearest = 1e30f;
    if (rect->RaySurface(top, bottom, &hit, &nearest)) return hit.y;
    return rect->groundCorners[0].y;
}

TerrainRect* Location::RectOfTriangle(const AreaTriangle* triangle) const {
    if (!triangle) return nullptr;
    // From the corners themselves: a walk area built without links keeps no centroids.
    float x = 0, z = 0;
    for (int32_t index : triangle->v) {
        if (index < 0 || index >= walkArea.vertices.Count()) return nullptr;
        x += walkArea.vertices[index].x;
        z += walkArea.vertices[index].z;
    }
    return RectAtPoint(x / 3, z / 3);
}

void Location::CollectShadowCasters(std::vector<RayTestable*>& list, const Vector3& minimum,
                                    const Vector3& maximum) const {
    for (PlacedObject* placed : objects) {
        if (static_cast<SceneObject*>(placed) == currentObject) continue;
        float lo[2], hi[2];
        if (!placed->ShadowRect(lo, hi)) continue;
        if (lo[0] <= maximum.x && hi[0] >= minimum.x && lo[1] <= maximum.z && hi[1] >= minimum.z)
            list.push_back(placed);
    }
}

void Location::CollectObjectsOverPoint(float x, float z, PtrArray& list) const {
    for (PlacedObject* placed : objects) {
        if (static_cast<SceneObject*>(placed) == currentObject) continue;
        float lo[2], hi[2];
        if (placed->BoxRect(lo, hi) && x >= lo[0] && x <= hi[0] && z >= lo[1] && z <= hi[1])
            list.Append(static_cast<RayTestable*>(placed));
    }
}

void Location::ApplyObjectLighting(const GameObject* object) {
    // Choosing lights changes only the object's own light set.
    ApplySceneObjectLighting(const_cast<GameObject*>(object));
}

void Location::ApplySceneObjectLighting(SceneObject* object) {
    RenderDevice* device = renderDevice;
    if (!object || !pLightManager) {
        if (device) device->SetRenderState(kRsLighting, 0);
        lastLightingFamily = 0;
        return;
    }
    if (object->familyFlags != lastLightingFamily) {
        lastLightingFamily = object->familyFlags;
        bool on = (object->familyFlags & kFamilyGameObject) != 0;
        if (device) device->SetRenderState(kRsLighting, on ? 1 : 0);
        if (!on) return;
    }
    object->SelectLights(pLightManager);
}

void Location::SetSmokeColor(int r, int g, int b) {
    const int rgb[3] = {r, g, b};
    for (int i = 0; i < 3; ++i) smokeColor[i] = static_cast<float>(std::clamp(rgb[i], 0, 255)) / 255.0f;
}

void Location::SetWaterColor(int r, int g, int b) {
    waterColor[0] = std::clamp(r, 0, 255);
    waterColor[1] = std::clamp(g, 0, 255);
    waterColor[2] = std::clamp(b, 0, 255);
    auto lightByte = [](float f) { return static_cast<uint32_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
    const uint32_t light[4] = {255, lightByte(lightColor.x), lightByte(lightColor.y), lightByte(lightColor.z)};
    // Deep water: the colour under the light, nearly opaque; shallow water: the same, faint.
    uint32_t channels[4] = {0xDD, 0, 0, 0};
    for (int i = 0; i < 3; ++i) channels[i + 1] = static_cast<uint32_t>(waterColor[i]) * light[i + 1] / 255;
    auto pack = [](const uint32_t c[4]) { return c[0] << 24 | c[1] << 16 | c[2] << 8 | c[3]; };
    waterColorLow = pack(channels);
    waterColorHigh = (waterColorLow & 0x00FFFFFF) | 0x60000000u;
    // The moving layer: halfway toward the light where the light is brighter, then halfway toward white.
    uint32_t high[4];
    for (int i = 0; i < 4; ++i) {
        uint32_t c = channels[i];
        if (light[i] > c) c = static_cast<uint32_t>(c + (light[i] - c) * 0.5f);
        high[i] = static_cast<uint32_t>(c + (255 - c) * 0.5f);
    }
    waterOverlayColor = pack(high);
}

void Location::RenderTerrain(int pass) {
    if (rects.empty()) return;
    terrainTree->Render(pass);
}

int GroundTypeFromName(const char* name) {
    static const char* const kNames[] = {"GROUND",   "SAND",  "ROCK", "GRASS", "SWAMP", "METAL",
                                         "CONCRETE", "ALIEN", "SNOW", "WATER", "TECH"};
    if (!name) return -1;
    for (int i = 0; i < 11; ++i)
        if (strcasecmp(name, kNames[i]) == 0) return i;
    return -1;
}

bool CoveredRange(float origin, float step, int count, float a, float b, int* first, int* last) {
    float lo = std::floor((std::min(a, b) - origin) / step), hi = std::floor((std::max(a, b) - origin) / step);
    if (!(hi >= 0 && lo < count)) return false;
    *first = static_cast<int>(std::max(lo, 0.0f));
    *last = static_cast<int>(std::min(hi, static_cast<float>(count - 1)));
    return true;
}

void Location::FileInObjectBuckets(SceneObject* object, const Vector3& minimum, const Vector3& maximum,
                                   std::vector<ObjectBucket*>& links) {
    UnfileFromObjectBuckets(object, links);
    int c0, c1, r0, r1;
    if (!object || objectBuckets.empty() ||
        !CoveredRange(boundsMin.x, 3 * rectSizeX, numObjectBucketsX, minimum.x, maximum.x, &c0, &c1) ||
        !CoveredRange(boundsMin.z, 3 * rectSizeZ, numObjectBucketsZ, minimum.z, maximum.z, &r0, &r1))
        return;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            ObjectBucket* bucket = objectBuckets[static_cast<size_t>(r) * numObjectBucketsX + c].get();
            if (bucket->Add(object)) links.push_back(bucket);
        }
    }
}

void Location::UnfileFromObjectBuckets(SceneObject* object, std::vector<ObjectBucket*>& links) {
    for (ObjectBucket* bucket : links) bucket->Remove(object);
    links.clear();
}

void Location::FileInPathRects(SceneObject* object, float x0, float z0, float x1, float z1,
                               std::vector<TerrainRect*>& links) {
    UnfileFromPathRects(object, links);
    int c0, c1, r0, r1;
    if (!object || rects.empty() || !CoveredRange(boundsMin.x, rectSizeX, numRectsX, x0, x1, &c0, &c1) ||
        !CoveredRange(boundsMin.z, rectSizeZ, numRectsZ, z0, z1, &r0, &r1))
        return;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            TerrainRect* rect = RectAt(c, r);
            if (!rect->AddPathObject(object)) continue;
            links.push_back(rect);
            rect->UpdateWalkZone();
        }
    }
}

void Location::UnfileFromPathRects(SceneObject* object, std::vector<TerrainRect*>& links) {
    for (TerrainRect* rect : links) rect->RemovePathObject(object);
    links.clear();
}

void Location::AddObjectToBuckets(SceneObject* object, const Vector3& minimum, const Vector3& maximum) {
    if (!object) return;
    FileInObjectBuckets(object, minimum, maximum, objectBucketLinks[object]);
}

void Location::RemoveObjectFromBuckets(SceneObject* object) {
    auto it = objectBucketLinks.find(object);
    if (it == objectBucketLinks.end()) return;
    UnfileFromObjectBuckets(object, it->second);
    objectBucketLinks.erase(it);
}

void Location::AddObjectToPathRects(SceneObject* object, float x0, float z0, float x1, float z1) {
    if (!object) return;
    FileInPathRects(object, x0, z0, x1, z1, pathRectLinks[object]);
}

void Location::RemoveObjectFromPathRects(SceneObject* object) {
    auto it = pathRectLinks.find(object);
    if (it == pathRectLinks.end()) return;
    UnfileFromPathRects(object, it->second);
    pathRectLinks.erase(it);
}

bool Location::PlaceObjectInCells(SceneObject* object, int cellIndex, bool upper) {
    if (!object || cellIndex < 0 || static_cast<size_t>(cellIndex) >= cells.size()) return false;
    TerrainCell& cell = *cells[static_cast<size_t>(cellIndex)];
    if (upper) return cell.AddOverObject(object);
    if (cell.HasVertexObject()) return false;
    return cell.AddVertexObject(object);
}

void Location::RemoveObjectFromCells(SceneObject* object) {
    if (!object) return;
    for (auto& cell : cells) {
        cell->RemoveVertexObject(object);
        cell->RemoveOverObject(object);
    }
}

void Location::AddGameObjectToBuckets(GameObject* object, float x0, float z0, float x1, float z1) {
    if (!object) return;
    RemoveGameObjectFromBuckets(object);
    int c0, c1, r0, r1;
    if (gameObjectBuckets.empty() || !CoveredRange(boundsMin.x, 3 * rectSizeX, numGameBucketsX, x0, x1, &c0, &c1) ||
        !CoveredRange(boundsMin.z, 3 * rectSizeZ, numGameBucketsZ, z0, z1, &r0, &r1))
        return;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            // The object keeps nine bucket links: a box over more buckets is filed in the first nine only,
            // so that every bucket holding it can be told when it moves or goes.
            if (object->numBuckets >= GameObject::kMaxBuckets) return;
            GameObjectBucket* bucket = gameObjectBuckets[static_cast<size_t>(r) * numGameBucketsX + c].get();
            bucket->Add(object);
            object->buckets[object->numBuckets++] = bucket;
        }
    }
}

void Location::RemoveGameObjectFromBuckets(GameObject* object) {
    if (!object) return;
    for (int i = 0; i < object->numBuckets; ++i) object->buckets[i]->Remove(object);
    std::fill(std::begin(object->buckets), std::end(object->buckets), nullptr);
    object->numBuckets = 0;
}

void Location::AddGameObjectToRects(GameObject* object, float x0, float z0, float x1, float z1) {
    if (!object) return;
    RemoveGameObjectFromRects(object);
    int c0, c1, r0, r1;
    if (rects.empty() || !CoveredRange(boundsMin.x, rectSizeX, numRectsX, x0, x1, &c0, &c1) ||
        !CoveredRange(boundsMin.z, rectSizeZ, numRectsZ, z0, z1, &r0, &r1))
        return;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            TerrainRect* rect = RectAt(c, r);
            rect->AddGameObject(object);
            object->squares.Append(rect);
        }
    }
}

void Location::RemoveGameObjectFromRects(GameObject* object) {
    if (!object) return;
    for (int i = 0; i < object->squares.count; ++i)
        static_cast<TerrainRect*>(object->squares[i])->RemoveGameObject(object);
    object->squares.Free();
}

void Location::Update(bool paused) { goList->UpdateAll(paused); }

void SetCurrentLocation(Location* location) {
    currentLocation = location;
    goList = location ? location->goList.get() : nullptr;
}

Vector3 Location::DefaultLightDir() {
    Vector3 light{0.9f, -1, 0.9f};
    light.Normalize();
    return light;
}

uint8_t Location::ForceAlphaLevel(const char* name) const {
    if (!name) return 0;
    if (std::strcmp(name, "FORCE_ALPHA_LO") == 0) return forceAlphaLo;
    if (std::strcmp(name, "FORCE_ALPHA_HI") == 0) return forceAlphaHi;
    if (std::strcmp(name, "FORCE_ALPHA_VHI") == 0) return forceAlphaVhi;
    return 0;
}

RayTestable* Location::RayTestObjects(const PtrArray* objects, const Vector3& start, const Vector3& end, Vector3* hit,
                                      float* distance, bool shadowTest, const void* skip) const {
    if (!objects) return nullptr;
    float limit = distance ? *distance : 1e9f;
    RayTestable* nearest = nullptr;
    for (int i = 0; i < objects->count; ++i) {
        auto* object = static_cast<RayTestable*>((*objects)[i]);
        if (!object || (shadowTest && !object->CastsShadow())) continue;
        if (object->RayTest(start, end, hit, &limit, skip)) nearest = object;
    }
    if (nearest && distance) *distance = limit;
    return nearest;
}

bool Location::RayTestObjects(const PtrArray* objects, const Vector3& start, const Vector3& end,
                              const void* skip) const {
    float distance = 1e9f;
    return RayTestObjects(objects, start, end, nullptr, &distance, true, skip) != nullptr;
}

bool Location::RayToLight(const Vector3& start) const { return !rects.empty() && terrainTree->RayToLight(start); }

ModelLocation* CurrentLocationForModels() { return currentLocation; }
