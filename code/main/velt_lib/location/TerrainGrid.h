#pragma once
// The location's height grid. It owns the vertices, the squares and the half-cells, the three quadtrees
// built over them (terrain, walk surface, object buckets) with their inner nodes, and the two bucket grids
// (game objects and placed objects, one bucket per 3 x 3 squares). It answers the grid's lookups and picks;
// what is filed in the buckets and squares is the location's business.

#include <bit>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/Math3D.h"
#include "collision/Area.h"
#include "foundation/Exception.h"
#include "location/ObjectBuckets.h"
#include "location/QuadNode.h"
#include "location/TerrainRect.h"
#include "location/TerrainVertex.h"

class TerrainSite;

// The grid's vertices, squares and half-cells live in one block per kind (a 256 x 256 grid has some 400,000 of
// them, and a load builds them all again); the grid's element lists point into the blocks and own nothing.
template <class T>
struct GridBlockElement {
    void operator()(T*) const noexcept {}
};
template <class T>
using GridElementPtr = std::unique_ptr<T, GridBlockElement<T>>;

// Storage for one kind of grid element, kept from one grid to the next: a location loaded again (or another
// of the same size) builds its elements in memory already mapped, not in 90 MB of fresh pages.
template <class T>
class GridBlock {
public:
    GridBlock() = default;
    GridBlock(const GridBlock&) = delete;
    GridBlock& operator=(const GridBlock&) = delete;
    ~GridBlock() {
        Destroy();
        ::operator delete (storage, std::align_val_t{alignof(T)});
    }

    T& operator[](size_t i) { return storage[i]; }
    const T& operator[](size_t i) const { return storage[i]; }
    // n default-constructed elements in place of the ones held.
    void Build(size_t n) {
        Destroy();
        if (n > capacity) {
            ::operator delete (storage, std::align_val_t{alignof(T)});
            storage = nullptr;
            capacity = 0;
            storage = static_cast<T*>(::operator new (n * sizeof(T), std::align_val_t{alignof(T)}));
            capacity = n;
        }
        // A large grid takes seconds to construct: a quit signal stops it part way (the elements made so far
        // are counted, so Destroy takes them).
        for (; count < n; ++count) {
            if (count % 4096 == 0) StopIfQuitting();
            new (storage + count) T;
        }
    }
    // Destroys the elements; the memory stays for the next Build.
    void Destroy() {
        std::destroy_n(storage, count);
        count = 0;
    }

private:
    T* storage = nullptr;
    size_t capacity = 0, count = 0;
};

// f truncated toward zero as a grid index; beyond +-1e9 (and NaN, below) it stays +-1e9, outside every grid.
inline int TruncatedIndex(float f) { return f > -1e9f ? (f < 1e9f ? static_cast<int>(f) : 1000000000) : -1000000000; }

class TerrainGrid {
public:
    static constexpr float kDefaultRectSize = 1.0f;
    // A grid costs some 1.8 KB a square with its vertices, half-cells, trees and walk area: sides far above
    // any real location's, and a total that stays within half a gigabyte.
    static constexpr int kMaxGridSide = 1024;
    static constexpr int64_t kMaxGridSquares = int64_t{512} * 512;
    // True for sides of 1..kMaxGridSide whose product is at most kMaxGridSquares.
    static bool SizeAllowed(int w, int h) {
        return w >= 1 && h >= 1 && w <= kMaxGridSide && h <= kMaxGridSide && int64_t{w} * h <= kMaxGridSquares;
    }
    // What the log says of a size refused.
    static std::string RefusedSize(int w, int h);

    TerrainGrid();
    ~TerrainGrid();
    TerrainGrid(const TerrainGrid&) = delete;
    TerrainGrid& operator=(const TerrainGrid&) = delete;

    // A new grid of w x h squares of sizeX x sizeZ, centred on the origin, its elements and trees seeing
    // location. The size must be allowed (SizeAllowed) and the grid empty (the location checks and frees).
    // A quit signal stops the build with the quit exception, the grid left empty.
    // With settleLater (a reader about to set every height) the vertex normals, the half-cells and the
    // terrain and walk trees' bounds are left for Settle: they would all be computed again.
    void Create(TerrainSite* location, int w, int h, float sizeX, float sizeZ, float heightFactor,
                bool settleLater = false);
    // The half-cells and the squares' corners and meshes brought in step with the heights as they now are.
    void SettleHeights();
    // Every square's box and the terrain tree's taken again at the tree's next refresh (a grid made with
    // settleLater has none yet).
    void FlagTerrainBounds();
    // Releases every element, node and bucket; the square sizes stay as they were.
    void Free();

    // Null outside the grid.
    TerrainVertex* VertexAt(int column, int row) const;
    TerrainRect* RectAt(int column, int row) const;
    TerrainCell* CellAt(int column, int row) const;
    // The square under the x/z point, or null.
    TerrainRect* RectAtPoint(float x, float z) const;
    TerrainRect* RectAt(float x, float z) const { return RectAtPoint(x, z); }
    GameObjectBucket* GameObjectBucketAt(float x, float z) const;
    // The column and row of the game-object bucket under the point; false (both left as they were) outside
    // the grid.
    bool GameBucketIndexAt(float x, float z, int* column, int* row) const;
    // The half-cell nearest the point (half-way between two: the lower); null outside, never clamped.
    TerrainCell* CellAtPoint(float x, float z) const;
    // The walk surface under the point: 2 with the walk triangle hit (walkHit, triangle), 1 for the ground
    // (only with groundHit), 0 for nothing or outside the grid. With groundHit the ground is the square's
    // corner triangles and only the walk triangle over the one hit is tested; without it the first walk
    // triangle, then the second. The triangle is the last one tested, also when it was missed.
    int DropPoint(const Vector3& point, Vector3* groundHit, Vector3* walkHit, const void** triangle) const;
    // The point 0.1 inside its square and off its diagonal, where the square's walk triangles do not meet.
    static Vector3 InsideSquare(const TerrainRect& rect, const Vector3& point);
    // The point moved inside the given square (InsideSquare) and dropped onto its walk triangles: the point
    // on them and the triangle; false when none is under it.
    bool DropInSquare(const TerrainRect& rect, const Vector3& point, Vector3* out, const void** triangle) const;
    // The square under the mean of the triangle's corners in the walk area; null for no triangle, a corner
    // the walk area does not hold or outside the grid.
    TerrainRect* RectOfTriangle(const Area& walkArea, const AreaTriangle* triangle) const;
    // The index of the square under the point, -1 outside. Column and row (always written) are truncated
    // toward zero, so a point less than a square before the origin still counts as column or row 0.
    int RectIndexAt(float x, float z, int* column, int* row) const;
    ObjectBucket* ObjectBucketAt(float x, float z) const;
    // The cells under the two corners of the box clamped 0.001 inside the grid; nothing is written for a box
    // wholly outside (callers start from null).
    void GetRectRange(TerrainRect** first, TerrainRect** last, float minX, float minZ, float maxX, float maxZ) const;
    void GetGameObjectBucketRange(GameObjectBucket** first, GameObjectBucket** last, float minX, float minZ, float maxX,
                                  float maxZ) const;
    void GetObjectBucketRange(ObjectBucket** first, ObjectBucket** last, float minX, float minZ, float maxX,
                              float maxZ) const;
    // Columns and rows of game-object buckets, first to last.
    struct GameBucketSpan {
        int firstColumn, firstRow, lastColumn, lastRow;
    };
    // The buckets from the one under the box's minimum to the one under its maximum; a corner outside the grid
    // reaches the grid's edge on that side.
    GameBucketSpan GameBucketsUnder(const Vector3& minimum, const Vector3& maximum) const;
    // Hands visit each game-object bucket holding objects in the span (inside the grid), row by row and in
    // each row by column, the order of a walk over them all; the empty ones it passes by their bits without
    // reading them, most of a location's buckets being empty.
    template <class Visit>
    void ForEachFilledGameBucket(const GameBucketSpan& span, Visit&& visit) const {
        const int firstColumn = span.firstColumn, lastColumn = span.lastColumn;
        if (firstColumn > lastColumn) return;
        const int firstWord = firstColumn >> 6, lastWord = lastColumn >> 6;
        for (int row = span.firstRow; row <= span.lastRow; ++row) {
            const size_t rowStart = static_cast<size_t>(row) * static_cast<size_t>(gameBucketWordsPerRow);
            for (int word = firstWord; word <= lastWord; ++word) {
                uint64_t bits = gameBucketsFilled[rowStart + static_cast<size_t>(word)];
                if (word == firstWord) bits &= ~uint64_t{0} << (firstColumn & 63);
                if (word == lastWord) bits &= ~uint64_t{0} >> (63 - (lastColumn & 63));
                for (; bits; bits &= bits - 1) {
                    const int column = word * 64 + std::countr_zero(bits);
                    // Straight from the block the buckets lie in (the element pointers point there).
                    visit(gameBucketBlock[static_cast<size_t>(row) * static_cast<size_t>(numGameBucketsX) +
                                          static_cast<size_t>(column)]);
                }
            }
        }
    }
    // The point's own square when a walk surface is laid over it, else the one of the 3 x 3 around it whose
    // surface centre is nearest (the first found on a tie); null when none.
    TerrainRect* NearestUpperRect(const Vector3& point) const;
    // The nearest square met by from-to: its index, the nearest corner vertex and half-cell; false when none.
    bool Pick(const Vector3& from, const Vector3& to, Vector3* hit, int* square, int* vertex, int* cell,
              bool visibleOnly) const;

    // The grid's size: squares and vertices along x and z, a square's sides, a height step's height and the
    // box around the whole grid.
    int NumRectsX() const { return numRectsX; }
    int NumRectsZ() const { return numRectsZ; }
    int NumVertsX() const { return numVertsX; }
    float RectSizeX() const { return rectSizeX; }
    float RectSizeZ() const { return rectSizeZ; }
    void SetRectSize(float x, float z) {
        rectSizeX = x;
        rectSizeZ = z;
    }
    float HeightStep() const { return heightStep; }
    void SetHeightStep(float step) { heightStep = step; }
    const Vector3& BoundsMin() const { return boundsMin; }
    const Vector3& BoundsMax() const { return boundsMax; }

    // The elements, by index (see the lists below).
    const std::vector<GridElementPtr<TerrainVertex>>& Vertices() const { return vertices; }
    const std::vector<GridElementPtr<TerrainRect>>& Rects() const { return rects; }
    const std::vector<GridElementPtr<TerrainCell>>& Cells() const { return cells; }

    // The three trees, their nodes level by level and their shape.
    QuadInnerNode* TerrainTree() const { return terrainTree.get(); }
    WalkInnerNode* WalkTree() const { return walkTree.get(); }
    QuadInnerNode* BucketTree() const { return bucketTree.get(); }
    const std::vector<QuadNode*>& TerrainNodes() const { return terrainNodes; }
    const std::vector<QuadNode*>& WalkNodes() const { return walkNodes; }
    const std::vector<QuadNode*>& BucketNodes() const { return bucketNodes; }
    uint8_t TreeLevels() const { return treeLevels; }
    uint8_t TerrainTopX() const { return terrainTopX; }
    uint8_t TerrainTopZ() const { return terrainTopZ; }
    uint8_t BucketTopX() const { return bucketTopX; }
    uint8_t BucketTopZ() const { return bucketTopZ; }

    // The two bucket grids and the game-object buckets' filled bits.
    int NumGameBucketsX() const { return numGameBucketsX; }
    int NumGameBucketsZ() const { return numGameBucketsZ; }
    const std::vector<GridElementPtr<GameObjectBucket>>& GameObjectBuckets() const { return gameObjectBuckets; }
    const std::vector<uint64_t>& GameBucketsFilled() const { return gameBucketsFilled; }
    int GameBucketWordsPerRow() const { return gameBucketWordsPerRow; }
    int NumObjectBucketsX() const { return numObjectBucketsX; }
    const std::vector<GridElementPtr<ObjectBucket>>& ObjectBuckets() const { return objectBuckets; }

private:
    int numRectsX = 0, numRectsZ = 0;
    int numVertsX = 0, numVertsZ = 0;
    float rectSizeX = kDefaultRectSize;
    float rectSizeZ = kDefaultRectSize;
    float heightStep = 0;
    std::vector<GridElementPtr<TerrainVertex>> vertices;  // row x (w + 1) + column
    std::vector<GridElementPtr<TerrainRect>> rects;       // row x w + column
    std::vector<GridElementPtr<TerrainCell>> cells;       // row x (2w + 1) + column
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
    std::vector<GridElementPtr<GameObjectBucket>> gameObjectBuckets;
    // One bit a game-object bucket, row by row (gameBucketWordsPerRow words a row), set while the bucket
    // holds objects: the buckets keep them in step as objects are filed and taken out.
    std::vector<uint64_t> gameBucketsFilled;
    int gameBucketWordsPerRow = 0;
    int numObjectBucketsX = 0, numObjectBucketsZ = 0;
    std::vector<GridElementPtr<ObjectBucket>> objectBuckets;

    // The phases of Create, in order.
    void Build(TerrainSite* location, int w, int h, float sizeX, float sizeZ, float heightFactor, bool settleLater);
    void CreateSquares(TerrainSite* location, int w, int h);
    void CreateVertices(TerrainSite* location, int w, int h, float sizeX, float sizeZ, bool normals);
    void CreateCells(TerrainSite* location, int w, int h, bool update);
    void FinishSquares(TerrainSite* location, int w, int h);
    void CreateBuckets(int w, int h, float sizeX, float sizeZ);
    void CreateTrees(TerrainSite* location, int w, int h, bool bounds);

    // The inner nodes of the three trees (the leaves belong to the squares and buckets), kept from one grid to
    // the next like the elements: tens of thousands of nodes a large location would allocate one by one.
    GridBlock<QuadInnerNode> innerBlock;
    GridBlock<WalkInnerNode> walkInnerBlock;
    // What vertices, rects and cells point into.
    GridBlock<TerrainVertex> vertexBlock;
    GridBlock<TerrainRect> rectBlock;
    GridBlock<TerrainCell> cellBlock;
    // The buckets side by side: a box query runs along their rows.
    GridBlock<GameObjectBucket> gameBucketBlock;
    GridBlock<ObjectBucket> objectBucketBlock;
};
