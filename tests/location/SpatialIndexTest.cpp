// The grid's lookups by point and by box on a generated location, the registration of game objects in the
// buckets and squares their boxes cover, and the nearest square with a walk surface over it.

#include <gtest/gtest.h>

#include <vector>

#include "location/Location.h"
#include "objects/GameObject.h"

namespace {

// 4 x 4 squares of 10 from (-20, -20) to (20, 20): half-cells every 5, buckets of 30 (2 x 2).
class SpatialIndex : public ::testing::Test {
protected:
    void SetUp() override { location.CreateGrid(4, 4, 10, 10, 1); }

    int RectIndex(const TerrainRect* rect) const { return rect ? rect->Row() * 4 + rect->Column() : -1; }
    static int BucketIndex(const GameObjectBucket* bucket) { return bucket ? bucket->row * 2 + bucket->column : -1; }
    int CellIndex(float x, float z) const {
        const TerrainCell* cell = location.Grid().CellAtPoint(x, z);
        return cell ? cell->row * 9 + cell->column : -1;
    }
    // The buckets (as indices) whose lists hold the object.
    std::vector<int> ListedIn(const GameObject& object) const {
        std::vector<int> found;
        for (const auto& bucket : location.Grid().GameObjectBuckets())
            for (const GameObject* o : bucket->gameObjects)
                if (o == &object) found.push_back(BucketIndex(bucket.get()));
        return found;
    }
    int SquaresListing(const GameObject& object) const {
        int count = 0;
        for (const auto& rect : location.Grid().Rects())
            for (const GameObject* o : rect->GameObjects()) count += o == &object;
        return count;
    }

    Location location;
};

TEST_F(SpatialIndex, PointsMapToHalfCellsSquaresAndBuckets) {
    struct Case {
        const char* what;
        float x, z;
        int cell, rect, column, row, bucket;
    };
    const Case cases[] = {
        {"the origin vertex", -20, -20, 0, 0, 0, 0, 0},
        {"half-way between half-cell nodes: the lower", -17.5f, -17.5f, 0, 0, 0, 0, 0},
        {"just past half-way: the upper", -17.4f, -17.5f, 1, 0, 0, 0, 0},
        {"half a square before the origin", -25, -15, -1, 0, 0, 0, 0},
        {"a square and a half before the origin: still in the first bucket", -35, -15, -1, -1, -1, 0, 0},
        {"a bucket and a half before the origin", -65, -15, -1, -1, -4, 0, -1},
        {"the middle of the grid", 1, 1, 4 * 9 + 4, 2 * 4 + 2, 2, 2, 0},
        {"the grid's far corner", 20, 20, 80, -1, 4, 4, 3},
        {"beyond the far corner", 23, 23, -1, -1, 4, 4, 3},
        {"into the fourth bucket", 11, -9, 2 * 9 + 6, 4 + 3, 3, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CellIndex(c.x, c.z), c.cell);
        int column = 99, row = 99;
        EXPECT_EQ(location.Grid().RectIndexAt(c.x, c.z, &column, &row), c.rect);
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(BucketIndex(location.Grid().GameObjectBucketAt(c.x, c.z)), c.bucket);
        const ObjectBucket* bucket = location.Grid().ObjectBucketAt(c.x, c.z);
        EXPECT_EQ(bucket ? bucket->row * 2 + bucket->column : -1, c.bucket);
    }
}

TEST_F(SpatialIndex, BoxRangesAreClampedInsideTheGridOrEmpty) {
    struct Case {
        const char* what;
        float minX, minZ, maxX, maxZ;
        int firstRect, lastRect, firstBucket, lastBucket;  // -1: nothing written
    };
    const Case cases[] = {
        {"inside", -15, -15, -5, 5, 0, 2 * 4 + 1, 0, 0},
        {"reaching exactly to the grid's maximum", -5, -5, 20, 20, 4 + 1, 15, 0, 3},
        {"over the whole grid and beyond", -100, -100, 100, 100, 0, 15, 0, 3},
        {"touching the grid's minimum edge only", -30, -30, -20, -20, 0, 0, 0, 0},
        {"wholly beyond the maximum x", 20.5f, 0, 30, 5, -1, -1, -1, -1},
        {"wholly before the minimum z", 0, -40, 5, -20.5f, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TerrainRect *first = nullptr, *last = nullptr;
        location.Grid().GetRectRange(&first, &last, c.minX, c.minZ, c.maxX, c.maxZ);
        EXPECT_EQ(RectIndex(first), c.firstRect);
        EXPECT_EQ(RectIndex(last), c.lastRect);
        GameObjectBucket *firstBucket = nullptr, *lastBucket = nullptr;
        location.Grid().GetGameObjectBucketRange(&firstBucket, &lastBucket, c.minX, c.minZ, c.maxX, c.maxZ);
        EXPECT_EQ(BucketIndex(firstBucket), c.firstBucket);
        EXPECT_EQ(BucketIndex(lastBucket), c.lastBucket);
        ObjectBucket *firstObjects = nullptr, *lastObjects = nullptr;
        location.Grid().GetObjectBucketRange(&firstObjects, &lastObjects, c.minX, c.minZ, c.maxX, c.maxZ);
        EXPECT_EQ(firstObjects ? firstObjects->row * 2 + firstObjects->column : -1, c.firstBucket);
        EXPECT_EQ(lastObjects ? lastObjects->row * 2 + lastObjects->column : -1, c.lastBucket);
    }
}

TEST_F(SpatialIndex, GameObjectsAreFiledOncePerCellAndLeaveWhatTheyNoLongerCover) {
    GameObject walker;
    walker.id = GameObjectId(7);
    // Over the four buckets and the 2 x 2 squares round (10, 10), twice: each still lists it once.
    for (int pass = 0; pass < 2; ++pass) {
        location.Filing().AddGameObjectToBuckets(&walker, 5, 5, 15, 15);
        location.Filing().AddGameObjectToRects(&walker, 5, 5, 15, 15);
    }
    EXPECT_EQ(ListedIn(walker), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(walker.NumBuckets(), 4);
    EXPECT_EQ(SquaresListing(walker), 4);
    EXPECT_EQ(walker.Squares().count, 4);

    // Up to the grid's far corner: the last bucket and the last square only.
    location.Filing().AddGameObjectToBuckets(&walker, 15, 15, 20, 20);
    location.Filing().AddGameObjectToRects(&walker, 15, 15, 20, 20);
    EXPECT_EQ(ListedIn(walker), (std::vector<int>{3}));
    EXPECT_EQ(location.Grid().Rects()[15]->GameObjects(), (std::vector<GameObject*>{&walker}));
    EXPECT_EQ(SquaresListing(walker), 1);

    // Wholly outside: filed nowhere, the old filing gone.
    location.Filing().AddGameObjectToBuckets(&walker, 25, 25, 30, 30);
    location.Filing().AddGameObjectToRects(&walker, 25, 25, 30, 30);
    EXPECT_TRUE(ListedIn(walker).empty());
    EXPECT_EQ(walker.NumBuckets(), 0);
    EXPECT_EQ(SquaresListing(walker), 0);
    EXPECT_EQ(walker.Squares().count, 0);

    // Without an id nothing lists it, though it remembers what its box covers.
    GameObject unnamed;
    location.Filing().AddGameObjectToBuckets(&unnamed, 5, 5, 15, 15);
    location.Filing().AddGameObjectToRects(&unnamed, 5, 5, 15, 15);
    EXPECT_TRUE(ListedIn(unnamed).empty());
    EXPECT_EQ(SquaresListing(unnamed), 0);
    EXPECT_EQ(unnamed.NumBuckets(), 4);
    EXPECT_EQ(unnamed.Squares().count, 4);
    location.Filing().RemoveGameObjectFromBuckets(&unnamed);
    location.Filing().RemoveGameObjectFromRects(&unnamed);
    EXPECT_EQ(unnamed.NumBuckets(), 0);
}

TEST_F(SpatialIndex, NearestUpperRectTakesTheOwnSquareElseTheNearestSurfaceAround) {
    AreaTriangle triangle;
    // A walk surface over square (column, row) at height y: its corners those of the square.
    auto lay = [&](int column, int row, float y) {
        TerrainRect* rect = location.Grid().RectAt(column, row);
        rect->WalkLeaf().pTriangle1 = rect->WalkLeaf().pTriangle2 = &triangle;
        const float x0 = -20 + 10.0f * column, z0 = -20 + 10.0f * row;
        rect->WalkLeaf().cornerA = {x0, y, z0};
        rect->WalkLeaf().cornerB = {x0 + 10, y, z0};
        rect->WalkLeaf().cornerC = {x0 + 10, y, z0 + 10};
        rect->WalkLeaf().cornerD = {x0, y, z0 + 10};
        return rect;
    };
    EXPECT_EQ(location.Grid().NearestUpperRect({1, 0, 1}), nullptr) << "no surface anywhere";
    TerrainRect* right = lay(3, 2, 0);
    TerrainRect* below = lay(2, 3, 0);
    // From square (2, 2): the right one's centre (15, 5) is nearer to (8, 2) than the lower one's (5, 15).
    EXPECT_EQ(location.Grid().NearestUpperRect({8, 0, 2}), right);
    EXPECT_EQ(location.Grid().NearestUpperRect({2, 0, 8}), below);
    // Equally near both: the first found, row by row.
    EXPECT_EQ(location.Grid().NearestUpperRect({5, 0, 5}), right);
    // Height counts: a high deck loses to a low one farther along the ground.
    lay(3, 2, 40);
    EXPECT_EQ(location.Grid().NearestUpperRect({8, 0, 2}), below);
    // A square with a surface of its own answers itself.
    TerrainRect* own = lay(2, 2, 0);
    EXPECT_EQ(location.Grid().NearestUpperRect({8, 0, 2}), own);
    // Two squares out it looks no farther than the squares next to its own.
    EXPECT_EQ(location.Grid().NearestUpperRect({-15, 0, -15}), nullptr);
    // Before the origin the truncated column 0 still searches the first columns.
    TerrainRect* corner = lay(0, 0, 0);
    EXPECT_EQ(location.Grid().NearestUpperRect({-25, 0, -15}), corner);
    EXPECT_EQ(location.Grid().NearestUpperRect({-45, 0, -15}), nullptr);
}

}  // namespace
