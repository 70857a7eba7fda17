#include "location/Location.h"

#include <cmath>
#include <cstring>
#include <functional>

#include "foundation/Log.h"
#include "foundation/PtrArray.h"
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
    bucketRecords.clear();
    rectRecords.clear();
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

namespace {

// A walker on flat ground: it never stands on a walk triangle.
class FlatWalker : public WalkerView {
public:
    void Reset() override {}
    void ClearTriangle() override {}
    bool Triangle(int32_t* /*reserved*/, Vector3* /*corners*/) const override { return false; }
};

void FileRecord(std::vector<Location::GridRecord>& records, GameObject* object, float x0, float z0, float x1,
                float z1) {
    for (Location::GridRecord& record : records) {
        if (record.object == object) {
            record = {object, x0, z0, x1, z1};
            return;
        }
    }
    records.push_back({object, x0, z0, x1, z1});
}

}  // namespace

bool Location::DropPoint(const Vector3& point, WalkerView* walker) {
    if (walker) walker->position = {point.x, 0, point.z};
    return walker != nullptr;
}

bool Location::DropOnGround(const Vector3& point, Vector3* out) {
    if (out) *out = {point.x, 0, point.z};
    return true;
}

float Location::SurfaceHeightAt(float /*x*/, float /*z*/) const { return 0.0f; }

WalkerView* Location::NewWalker() {
    walkers.push_back(std::make_unique<FlatWalker>());
    return walkers.back().get();
}

void Location::DeleteWalker(WalkerView* walker) {
    std::erase_if(walkers, [walker](const std::unique_ptr<WalkerView>& w) { return w.get() == walker; });
}

namespace {

const Location::GridRecord* FindRecord(const std::vector<Location::GridRecord>& records, const GameObject* object) {
    for (const Location::GridRecord& record : records)
        if (record.object == object) return &record;
    return nullptr;
}

}  // namespace

bool CoveredRange(float origin, float step, int count, float a, float b, int* first, int* last) {
    float lo = std::floor((std::min(a, b) - origin) / step), hi = std::floor((std::max(a, b) - origin) / step);
    if (!(hi >= 0 && lo < count)) return false;
    *first = static_cast<int>(std::max(lo, 0.0f));
    *last = static_cast<int>(std::min(hi, static_cast<float>(count - 1)));
    return true;
}

void Location::FileInRects(GameObject* object, float x0, float z0, float x1, float z1, bool add) {
    int c0, c1, r0, r1;
    if (rects.empty() || !CoveredRange(boundsMin.x, rectSizeX, numRectsX, x0, x1, &c0, &c1) ||
        !CoveredRange(boundsMin.z, rectSizeZ, numRectsZ, z0, z1, &r0, &r1))
        return;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            add ? RectAt(c, r)->AddGameObject(object) : RectAt(c, r)->RemoveGameObject(object);
}

void Location::FileInBuckets(GameObject* object, float x0, float z0, float x1, float z1, bool add) {
    int c0, c1, r0, r1;
    if (gameObjectBuckets.empty() || !CoveredRange(boundsMin.x, 3 * rectSizeX, numGameBucketsX, x0, x1, &c0, &c1) ||
        !CoveredRange(boundsMin.z, 3 * rectSizeZ, numGameBucketsZ, z0, z1, &r0, &r1))
        return;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            GameObjectBucket* bucket = gameObjectBuckets[static_cast<size_t>(r) * numGameBucketsX + c].get();
            add ? bucket->Add(object) : bucket->Remove(object);
        }
    }
}

void Location::AddGameObjectToBuckets(GameObject* object, float x0, float z0, float x1, float z1) {
    RemoveGameObjectFromBuckets(object);
    FileRecord(bucketRecords, object, x0, z0, x1, z1);
    FileInBuckets(object, x0, z0, x1, z1, true);
}

void Location::AddGameObjectToRects(GameObject* object, float x0, float z0, float x1, float z1) {
    RemoveGameObjectFromRects(object);
    FileRecord(rectRecords, object, x0, z0, x1, z1);
    FileInRects(object, x0, z0, x1, z1, true);
}

void Location::RemoveGameObjectFromBuckets(GameObject* object) {
    if (const GridRecord* record = FindRecord(bucketRecords, object))
        FileInBuckets(object, record->x0, record->z0, record->x1, record->z1, false);
    std::erase_if(bucketRecords, [object](const GridRecord& r) { return r.object == object; });
}

void Location::RemoveGameObjectFromRects(GameObject* object) {
    if (const GridRecord* record = FindRecord(rectRecords, object))
        FileInRects(object, record->x0, record->z0, record->x1, record->z1, false);
    std::erase_if(rectRecords, [object](const GridRecord& r) { return r.object == object; });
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

void InstallLocationModelHooks() {
    staticModelHooks.currentLocation = []() -> ModelLocation* { return currentLocation; };
    staticModelHooks.fxDetailFlags = []() { return fxDetailFlags; };
}
