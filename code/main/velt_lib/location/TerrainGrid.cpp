/*
 * Lays out a terrain of w x h squares as flat, row-by-row arrays of vertices, cells, squares and
 * buckets, and hangs three quadtrees over them. Create runs Build, whose steps rely on their
 * order: the blocks give the storage, the vertices give the squares their corners, and the squares
 * and buckets become the leaves of the trees. Arrays, trees and neighbours all point into those
 * blocks, so the entries must stay in place until Free empties the grid. Lookups by column, row or
 * point then index the arrays directly, while Pick descends the terrain tree.
 */
#include "location/TerrainGrid.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "foundation/Exception.h"
#include "location/TerrainSite.h"

// The three roots are made once and outlast each Free, which only cuts their children off; the
// nodes below them come from the blocks that Build fills.
TerrainGrid::TerrainGrid()
    : terrainTree(std::make_unique<QuadInnerNode>()),
      walkTree(std::make_unique<WalkInnerNode>()),
      bucketTree(std::make_unique<QuadInnerNode>()) {}

TerrainGrid::~TerrainGrid() = default;

namespace {

// Builds a tree over an nx x nz grid of leaves (row by row): inner nodes from makeInner, the levels from the
// top down into nodes, each node under its parent. Answers the number of levels above the leaves.
// The levels BuildTree makes above the leaves of an nx x nz grid.
int TreeLevels(int nx, int nz) {
    // The root has 2 x 2 slots, so the top level may be at most 2 nodes wide, and each level
    // halves the width below it. For 5 x 3 leaves, 2 and 4 are too few and 8 is enough, which
    // gives 2 levels. Up to 2 x 2 leaves give 0 levels: the leaves hang on the root itself.
    const int n = std::max(nx, nz);
    for (int l = 0; l < 30; ++l)
        if (static_cast<int64_t>(n) <= 2 * (int64_t{1} << l)) return l;
    return 30;
}

// The inner nodes BuildTree makes over an nx x nz grid of leaves.
size_t InnerNodeCount(int nx, int nz) {
    // This must count just what BuildTree asks of makeInner, as the blocks are sized from it in
    // advance. Each level's sides are divided by 2^l and rounded up: 5 x 3 leaves give 2 x 1 nodes
    // on level 2 and 3 x 2 on level 1, 8 in all. The root and the leaves are not counted.
    size_t count = 0;
    for (int l = TreeLevels(nx, nz); l >= 1; --l)
        count += static_cast<size_t>((nx + (1 << l) - 1) >> l) * static_cast<size_t>((nz + (1 << l) - 1) >> l);
    return count;
}

// Goes level by level from the top, so a node's parent is already in nodes when the node is made.
// The list ends up holding the inner nodes and then the leaves, but not the root. topX and topZ
// receive the size of the top level, each 1 or 2.
int BuildTree(QuadInnerNode& root, const std::vector<QuadNode*>& leaves, int nx, int nz,
              const std::function<QuadNode*()>& makeInner, std::vector<QuadNode*>& nodes, uint8_t* topX,
              uint8_t* topZ) {
    const int levels = TreeLevels(nx, nz);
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
                    // The parent sits at half the column and row in the level above, and the odd
                    // or even remainder picks its slot. With 5 x 3 leaves, leaf column 4, row 2
                    // goes to parent column 2, row 1, which is entry 1 * 3 + 2 = 5 of that level,
                    // in slot 0.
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

std::string TerrainGrid::RefusedSize(int w, int h) {
    return "grid of " + std::to_string(w) + " x " + std::to_string(h) + " squares refused: sides run from 1 to " +
           std::to_string(kMaxGridSide) + ", " + std::to_string(kMaxGridSquares) + " squares in all at most";
}

void TerrainGrid::Create(TerrainSite* location, int w, int h, float sizeX, float sizeZ, float heightFactor,
                         bool settleLater) {
    // The node lists are appended to and only Free empties them, so a build has to start from an
    // empty grid. The exception goes on to the caller once the grid is empty again.
    try {
        Build(location, w, h, sizeX, sizeZ, heightFactor, settleLater);
    } catch (...) {
        // Stopped part way (the quit signal, no memory): nothing half made stays.
        Free();
        throw;
    }
}

void TerrainGrid::Build(TerrainSite* location, int w, int h, float sizeX, float sizeZ, float heightFactor,
                        bool settleLater) {
    // The sides are widened to size_t before they are multiplied, so the counts are not computed
    // in int. A grid of 3 x 2 squares has 4 x 3 = 12 vertices and 7 x 5 = 35 cells. Both sides
    // must be at least 1, since CreateVertices divides by them.
    const size_t sw = static_cast<size_t>(w), sh = static_cast<size_t>(h);
    numRectsX = w;
    numRectsZ = h;
    rectSizeX = sizeX;
    rectSizeZ = sizeZ;
    numVertsX = w + 1;
    numVertsZ = h + 1;
    const size_t numVertices = (sw + 1) * (sh + 1), numCells = (2 * sw + 1) * (2 * sh + 1), numRects = sw * sh;
    vertexBlock.Build(numVertices);
    cellBlock.Build(numCells);
    rectBlock.Build(numRects);
    vertices.resize(numVertices);
    cells.resize(numCells);
    rects.resize(numRects);
    CreateSquares(location, w, h);
    CreateVertices(location, w, h, sizeX, sizeZ, !settleLater);
    CreateCells(location, w, h, !settleLater);
    // The step is the mean side of a square times the factor: sides 10 and 14 with factor 0.5 give
    // 6. It is set before FinishSquares because the squares' corners are worked out with it.
    heightStep = (sizeX + sizeZ) * 0.5f * heightFactor;
    FinishSquares(location, w, h);
    CreateBuckets(w, h, sizeX, sizeZ);
    CreateTrees(location, w, h, !settleLater);
}

// Makes up for the cell updates that Build leaves out with settleLater, and is run once the
// heights are in place. Cells go first, then each square reads its corners again before its mesh
// is rebuilt, because the mesh is bent to those corners.
void TerrainGrid::SettleHeights() {
    for (auto& cell : cells) cell->Update(false);
    for (auto& rect : rects) {
        StopIfQuitting();
        rect->UpdateCorners();
        rect->FlagHeightDirty();
        rect->RebuildMesh();
    }
}

void TerrainGrid::FlagTerrainBounds() {
    // The node list holds the squares as well as the inner nodes but not the root, so the root is
    // flagged on its own.
    for (QuadNode* node : terrainNodes) node->boundsDirty = 1;
    terrainTree->boundsDirty = 1;
}

// The squares and their neighbours.
void TerrainGrid::CreateSquares(TerrainSite* location, int w, int h) {
    const size_t sw = static_cast<size_t>(w);
    for (int row = 0; row < h; ++row) {
        StopIfQuitting();
        for (int column = 0; column < w; ++column) {
            const size_t index = static_cast<size_t>(row) * sw + column;
            TerrainRect* rect = &rectBlock[index];
            rect->pLocation = location;
            rect->boundsDirty = 1;
            rect->Place(column, row, w);
            rects[index].reset(rect);
        }
    }
    // Neighbours need a second pass, since the squares to the right and below do not exist yet
    // while the first one runs. RectAt answers null past the edge, which leaves border squares
    // without a neighbour on that side.
    for (int row = 0; row < h; ++row) {
        for (int column = 0; column < w; ++column) {
            TerrainRect* rect = RectAt(column, row);
            rect->SetNeighbour(TerrainRect::kLeft, RectAt(column - 1, row));
            rect->SetNeighbour(TerrainRect::kRight, RectAt(column + 1, row));
            rect->SetNeighbour(TerrainRect::kUp, RectAt(column, row - 1));
            rect->SetNeighbour(TerrainRect::kDown, RectAt(column, row + 1));
        }
    }
}

void TerrainGrid::CreateVertices(TerrainSite* location, int w, int h, float sizeX, float sizeZ, bool normals) {
    const float W = w * sizeX, H = h * sizeZ;
    for (int row = 0; row <= h; ++row) {
        StopIfQuitting();
        for (int column = 0; column <= w; ++column) {
            int index = row * (w + 1) + column;
            TerrainVertex* vertex = &vertexBlock[static_cast<size_t>(index)];
            vertex->pLocation = location;
            vertex->column = column;
            vertex->row = row;
            // The grid is centred on the origin. With 4 squares of size 10, W is 40: column 0 lies
            // at -20, column 3 at 10 and column 4 at 20. A neighbour index of -1 below means that
            // the edge of the grid is there.
            vertex->basePosition = {-W / 2 + W * column / w, 0, -H / 2 + H * row / h};
            vertex->position = vertex->basePosition;
            vertex->groundKey = 1;
            vertex->leftIndex = column >= 1 ? index - 1 : -1;
            vertex->upIndex = row >= 1 ? index - (w + 1) : -1;
            vertex->rightIndex = column < w ? index + 1 : -1;
            vertex->downIndex = row < h ? index + (w + 1) : -1;
            vertices[static_cast<size_t>(index)].reset(vertex);
        }
    }
    // The first and last vertices are opposite corners, so they give the x/z bounds. They are
    // taken while the ground is flat, so both heights are 0 and say nothing about the terrain's
    // real height.
    boundsMin = vertices.front()->position;
    boundsMax = vertices.back()->position;
    // Normals wait until all vertices are placed and linked. Without a location there is no sun to
    // read, so they are skipped then too.
    if (normals && location) {
        const TerrainSun sun = TerrainSun::Of(*location);
        for (auto& vertex : vertices) vertex->UpdateNormal(sun);
    }
}

void TerrainGrid::CreateCells(TerrainSite* location, int w, int h, bool update) {
    const size_t sw = static_cast<size_t>(w);
    for (int row = 0; row <= 2 * h; ++row) {
        StopIfQuitting();
        for (int column = 0; column <= 2 * w; ++column) {
            const size_t index = static_cast<size_t>(row) * (2 * sw + 1) + column;
            TerrainCell* cell = &cellBlock[index];
            cell->pLocation = location;
            cell->column = column;
            cell->row = row;
            if (update) cell->Update(false);
            cells[index].reset(cell);
        }
    }
}

// The squares' corners from the vertices (with the height step), their map frames and reveal icons.
void TerrainGrid::FinishSquares(TerrainSite* location, int w, int h) {
    for (auto& rect : rects) {
        StopIfQuitting();
        rect->UpdateCorners();
        Vector3 centre = (rect->GroundCorners()[0] + rect->GroundCorners()[2]) * 0.5f;
        // The sides tell which border the square touches: -1 for the first column or row, 1 for
        // the last, 0 for neither. The first is tested before the last, so a grid one square wide
        // gives -1. Inner squares get no frame.
        int sideX = rect->Column() == 0 ? -1 : rect->Column() == w - 1 ? 1 : 0;
        int sideZ = rect->Row() == 0 ? -1 : rect->Row() == h - 1 ? 1 : 0;
        if (sideX || sideZ) {
            rect->AddFrame().Build(centre, sideX, sideZ, location);
        }
        rect->RevealIcon().UpdateQuad(centre, 0, 1.0f, 8, 8, location);
    }
}

void TerrainGrid::CreateBuckets(int w, int h, float sizeX, float sizeZ) {
    const Vector3 origin = vertices.front()->position;
    // A bucket covers 3 x 3 squares, rounded up so that a remainder gets its own: 7 squares need 3
    // buckets, and the last one then reaches past the edge of the grid.
    numGameBucketsX = numObjectBucketsX = (w + 2) / 3;
    numGameBucketsZ = numObjectBucketsZ = (h + 2) / 3;
    const size_t count = static_cast<size_t>(numGameBucketsX) * static_cast<size_t>(numGameBucketsZ);
    gameBucketBlock.Build(count);
    objectBucketBlock.Build(count);
    gameObjectBuckets.resize(count);
    objectBuckets.resize(count);
    // One bit per bucket, with each row starting on a new word. 70 buckets across take 2 words,
    // and column 65 is bit 1 of the second. The buckets keep pointers into this array, so it gets
    // its full size before the loop and must not be resized while they live.
    gameBucketWordsPerRow = (numGameBucketsX + 63) / 64;
    gameBucketsFilled.assign(static_cast<size_t>(gameBucketWordsPerRow) * static_cast<size_t>(numGameBucketsZ), 0);
    for (int r = 0; r < numGameBucketsZ; ++r) {
        for (int c = 0; c < numGameBucketsX; ++c) {
            const size_t index = static_cast<size_t>(r) * numGameBucketsX + c;
            GameObjectBucket* bucket = &gameBucketBlock[index];
            bucket->column = c;
            bucket->row = r;
            bucket->minX = origin.x + 3 * c * sizeX;
            bucket->maxX = origin.x + 3 * (c + 1) * sizeX;
            bucket->minZ = origin.z + 3 * r * sizeZ;
            bucket->maxZ = origin.z + 3 * (r + 1) * sizeZ;
            bucket->filledWord = &gameBucketsFilled[static_cast<size_t>(r) * gameBucketWordsPerRow + c / 64];
            bucket->filledBit = uint64_t{1} << (c % 64);
            ObjectBucket* objectBucket = &objectBucketBlock[index];
            objectBucket->column = c;
            objectBucket->row = r;
            objectBucket->minX = bucket->minX;
            objectBucket->maxX = bucket->maxX;
            objectBucket->minZ = bucket->minZ;
            objectBucket->maxZ = bucket->maxZ;
            objectBucket->boundsDirty = 1;
            objectBucket->boundsMin = {bucket->minX, 0, bucket->minZ};
            objectBucket->boundsMax = {bucket->maxX, 0, bucket->maxZ};
            gameObjectBuckets[index].reset(bucket);
            objectBuckets[index].reset(objectBucket);
        }
    }
}

void TerrainGrid::CreateTrees(TerrainSite* location, int w, int h, bool bounds) {
    // The bucket tree and the terrain tree share one block and one running index, so the block is
    // sized for both together. Its size is fixed before the first node is handed out, as the trees
    // keep the addresses.
    innerBlock.Build(InnerNodeCount(numObjectBucketsX, numObjectBucketsZ) + InnerNodeCount(w, h));
    walkInnerBlock.Build(InnerNodeCount(w, h));
    size_t inner = 0, walkInner = 0;
    auto makeInner = [this, &inner]() -> QuadNode* { return &innerBlock[inner++]; };
    auto makeWalkInner = [this, &walkInner]() -> QuadNode* { return &walkInnerBlock[walkInner++]; };
    std::vector<QuadNode*> leaves;
    for (auto& bucket : objectBuckets) leaves.push_back(bucket.get());
    treeLevels = static_cast<uint8_t>(BuildTree(*bucketTree, leaves, numObjectBucketsX, numObjectBucketsZ, makeInner,
                                                bucketNodes, &bucketTopX, &bucketTopZ));
    bucketTree->SetLocation(location);
    bucketTree->visibility = 1;
    // The buckets' boxes come from the grid's layout alone, so this tree gets its bounds even when
    // the heights are settled later.
    bucketTree->UpdateBounds();

    leaves.clear();
    for (auto& rect : rects) leaves.push_back(rect.get());
    BuildTree(*terrainTree, leaves, w, h, makeInner, terrainNodes, &terrainTopX, &terrainTopZ);
    leaves.clear();
    // A node has a single parent pointer, so a square that already hangs in the terrain tree
    // enters the walk tree through a leaf of its own.
    for (auto& rect : rects) leaves.push_back(&rect->WalkLeaf());
    uint8_t walkTopX = 0, walkTopZ = 0;
    treeLevels =
        static_cast<uint8_t>(BuildTree(*walkTree, leaves, w, h, makeWalkInner, walkNodes, &walkTopX, &walkTopZ));
    for (QuadInnerNode* root : {terrainTree.get(), static_cast<QuadInnerNode*>(walkTree.get())}) {
        root->SetLocation(location);
        root->visibility = 1;
        if (bounds) root->UpdateBounds();
    }
}

void TerrainGrid::Free() {
    // Cells give up their slots first, while everything else still stands. An entry can be null
    // here when the build stopped before reaching it.
    for (auto& cell : cells)
        if (cell) cell->ClearSlots();
    // Each array of pointers is emptied before the block its entries live in is destroyed.
    vertices.clear();
    vertexBlock.Destroy();
    cells.clear();
    cellBlock.Destroy();
    terrainNodes.clear();
    walkNodes.clear();
    bucketNodes.clear();
    innerBlock.Destroy();
    walkInnerBlock.Destroy();
    rects.clear();
    rectBlock.Destroy();
    gameObjectBuckets.clear();
    gameBucketBlock.Destroy();
    gameBucketsFilled.clear();
    gameBucketWordsPerRow = 0;
    objectBuckets.clear();
    objectBucketBlock.Destroy();
    // The roots live on, so their children are cut off here. A smaller grid built next may fill
    // fewer slots, and an old pointer left in one would lead into a destroyed block.
    for (QuadInnerNode* root : {terrainTree.get(), static_cast<QuadInnerNode*>(walkTree.get()), bucketTree.get()})
        std::fill(std::begin(root->children), std::end(root->children), nullptr);
    numRectsX = numRectsZ = numVertsX = numVertsZ = 0;
    numGameBucketsX = numGameBucketsZ = numObjectBucketsX = numObjectBucketsZ = 0;
    treeLevels = terrainTopX = terrainTopZ = bucketTopX = bucketTopZ = 0;
    heightStep = 0;
}

TerrainVertex* TerrainGrid::VertexAt(int column, int row) const {
    if (column < 0 || row < 0 || column >= numVertsX || row >= numVertsZ) return nullptr;
    return vertices[static_cast<size_t>(row) * numVertsX + column].get();
}

TerrainRect* TerrainGrid::RectAt(int column, int row) const {
    if (column < 0 || row < 0 || column >= numRectsX || row >= numRectsZ) return nullptr;
    return rects[static_cast<size_t>(row) * numRectsX + column].get();
}

TerrainCell* TerrainGrid::CellAt(int column, int row) const {
    int across = 2 * numRectsX + 1;
    // An empty grid would still count as one cell across, so cell 0, 0 would pass the other tests
    // and read an empty array; the test on numRectsX stops that.
    if (numRectsX == 0 || column < 0 || row < 0 || column >= across || row > 2 * numRectsZ) return nullptr;
    return cells[static_cast<size_t>(row) * across + column].get();
}

TerrainRect* TerrainGrid::RectAtPoint(float x, float z) const {
    if (rects.empty()) return nullptr;
    // Rounded down, not toward zero as the index: a point before the grid's edge lies on no square.
    float c = std::floor((x - boundsMin.x) / rectSizeX), r = std::floor((z - boundsMin.z) / rectSizeZ);
    // Tested as floats and negated, so that NaN and values too large for an int are refused before
    // the cast. With the edge at -20 and squares of 10, x = -21 gives -1 and no square; a point
    // right on the far edge is outside too.
    if (!(c >= 0 && r >= 0 && c < numRectsX && r < numRectsZ)) return nullptr;
    return RectAt(static_cast<int>(c), static_cast<int>(r));
}

bool TerrainGrid::GameBucketIndexAt(float x, float z, int* column, int* row) const {
    // Rounding toward zero lets a point less than one bucket before the edge count as bucket 0:
    // with the edge at -20 and buckets 30 wide, x = -21 gives 0, but x = -51 gives -1 and fails.
    // On failure column and row stay untouched, which GameBucketsUnder relies on.
    const int c = TruncatedIndex((x - boundsMin.x) / (3 * rectSizeX)),
              r = TruncatedIndex((z - boundsMin.z) / (3 * rectSizeZ));
    if (c < 0 || r < 0 || c >= numGameBucketsX || r >= numGameBucketsZ) return false;
    *column = c;
    *row = r;
    return true;
}

GameObjectBucket* TerrainGrid::GameObjectBucketAt(float x, float z) const {
    int c = 0, r = 0;
    if (gameObjectBuckets.empty() || !GameBucketIndexAt(x, z, &c, &r)) return nullptr;
    return gameObjectBuckets[static_cast<size_t>(r) * numGameBucketsX + static_cast<size_t>(c)].get();
}

TerrainGrid::GameBucketSpan TerrainGrid::GameBucketsUnder(const Vector3& minimum, const Vector3& maximum) const {
    // The span starts as the whole grid. A corner outside it leaves its column and row at that
    // limit, even if only one of them is out, so the span may be too wide but does not miss a
    // bucket. An empty grid ends at -1, so a loop over it does nothing.
    GameBucketSpan span{0, 0, numGameBucketsX - 1, numGameBucketsZ - 1};
    // The bucket under each corner as GameObjectBucketAt finds it, without reading the bucket.
    GameBucketIndexAt(minimum.x, minimum.z, &span.firstColumn, &span.firstRow);
    GameBucketIndexAt(maximum.x, maximum.z, &span.lastColumn, &span.lastRow);
    return span;
}

bool TerrainGrid::Pick(const Vector3& from, const Vector3& to, Vector3* hit, int* square, int* vertex, int* cell,
                       bool visibleOnly) const {
    float nearest = 1e30f;
    int found = -1;
    int v = -1, c = -1;
    // On an empty grid the outputs are left as they were; after a miss square, vertex and cell are
    // written as -1.
    if (rects.empty()) return false;
    // Heights set since the last frame must be in the boxes the pick passes over.
    terrainTree->RefreshBounds();
    terrainTree->Pick(from, to, hit, &nearest, &found, &v, &c, visibleOnly);
    if (square) *square = found;
    if (vertex) *vertex = v;
    if (cell) *cell = c;
    return found != -1;
}
