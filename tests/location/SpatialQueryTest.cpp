// The location's answers about points and boxes on a generated grid: terrain heights and the game objects
// filed in the buckets a box covers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "location/BucketVisit.h"
#include "location/Location.h"
#include "objects/GameObject.h"

namespace {

// 3 x 3 squares of 10 from (-15, -15); vertex (c, r) stands c x 3 + r x 7 + c x r high.
class SpatialQuery : public ::testing::Test {
protected:
    void SetUp() override {
        location.CreateGrid(3, 3, 10, 10, 1);
        for (auto& v : location.Grid().Vertices()) v->position.y = Height(v->column, v->row);
        for (auto& rect : location.Grid().Rects()) rect->UpdateCorners();
    }
    static float Height(int column, int row) { return column * 3.0f + row * 7.0f + column * row; }

    Location location;
};

TEST_F(SpatialQuery, HeightsBlendTheCornersAndAreZeroOutside) {
    const LocationQueries& queries = location.Queries();
    for (auto& rect : location.Grid().Rects()) {
        SCOPED_TRACE(testing::Message() << "square " << rect->Column() << ", " << rect->Row());
        Vector3 cached[4];
        std::memcpy(cached, rect->GroundCorners(), sizeof cached);
        const float x0 = -15 + 10.0f * rect->Column(), z0 = -15 + 10.0f * rect->Row();
        const int c = rect->Column(), r = rect->Row();
        // Each corner answers its own vertex's height, the centre the mean of the four.
        EXPECT_FLOAT_EQ(queries.GroundHeightUnderRect(rect.get(), x0, z0), Height(c, r));
        EXPECT_FLOAT_EQ(queries.GroundHeightUnderRect(rect.get(), x0 + 10, z0), Height(c + 1, r));
        EXPECT_FLOAT_EQ(queries.GroundHeightUnderRect(rect.get(), x0 + 10, z0 + 10), Height(c + 1, r + 1));
        EXPECT_FLOAT_EQ(queries.GroundHeightUnderRect(rect.get(), x0, z0 + 10), Height(c, r + 1));
        const float mean = (Height(c, r) + Height(c + 1, r) + Height(c + 1, r + 1) + Height(c, r + 1)) / 4;
        EXPECT_FLOAT_EQ(queries.HeightAt(x0 + 5, z0 + 5), mean);
        // A query: the square's copies of its corners are as they were.
        EXPECT_EQ(std::memcmp(cached, rect->GroundCorners(), sizeof cached), 0);
    }
    // A quarter of the way across square (1, 1) in x, half-way in z.
    EXPECT_FLOAT_EQ(queries.HeightAt(-2.5f, 0),
                    0.75f * 0.5f * (Height(1, 1) + Height(1, 2)) + 0.25f * 0.5f * (Height(2, 1) + Height(2, 2)));
    for (const auto& [x, z] : {std::pair{-15.5f, 0.0f}, {0.0f, 15.0f}, {40.0f, 40.0f}, {0.0f, -100.0f}})
        EXPECT_EQ(queries.HeightAt(x, z), 0.0f) << x << ", " << z;
    EXPECT_EQ(queries.GroundHeightUnderRect(nullptr, 0, 0), 0.0f);
}

TEST_F(SpatialQuery, ObjectsInABoxAreListedOnceByIdAndFiltered) {
    location.CreateGrid(12, 12, 10, 10, 1);  // 4 x 4 buckets of 30 from (-60, -60)
    std::vector<GameObject> objects(4);
    const struct {
        int id;
        float x0, z0, x1, z1;
        uint32_t kind;
    } placed[] = {
        {9, -35, -35, -25, -25, kKindEnemy},  // across the four buckets round (-30, -30)
        {3, -50, -50, -45, -45, kKindNpc},    // in bucket (0, 0)
        {5, -10, -50, -5, -45, kKindEnemy},   // in bucket (1, 0)
        {2, 40, 40, 45, 45, kKindEnemy},      // far away, in bucket (3, 3)
    };
    for (size_t i = 0; i < objects.size(); ++i) {
        objects[i].id = GameObjectId(placed[i].id);
        objects[i].kind = placed[i].kind;
        location.Filing().AddGameObjectToBuckets(&objects[i], placed[i].x0, placed[i].z0, placed[i].x1, placed[i].z1);
    }
    auto ids = [](const std::vector<GameObject*>& list) {
        std::vector<int> out;
        for (const GameObject* o : list) out.push_back(o->id.Value());
        return out;
    };
    std::vector<GameObject*> list;
    // Buckets (0, 0) to (1, 1): the shared object once, in id order.
    EXPECT_EQ(location.Queries().CollectGameObjectsInBox({-59, 0, -59}, {-1, 0, -1}, list, nullptr, nullptr), 3);
    EXPECT_EQ(ids(list), (std::vector<int>{3, 5, 9}));

    // The filter with its data.
    list.clear();
    uint32_t mask = kKindEnemy;
    auto ofKind = [](GameObject* o, void* data) { return (o->kind & *static_cast<uint32_t*>(data)) != 0; };
    EXPECT_EQ(location.Queries().CollectGameObjectsInBox({-59, 0, -59}, {-1, 0, -1}, list, ofKind, &mask), 2);
    EXPECT_EQ(ids(list), (std::vector<int>{5, 9}));

    // A corner outside the grid widens the search to the grid's edge on its side.
    list.clear();
    EXPECT_EQ(location.Queries().CollectGameObjectsInBox({-40, 0, -40}, {500, 0, 500}, list, nullptr, nullptr), 4);
    EXPECT_EQ(ids(list), (std::vector<int>{2, 3, 5, 9}));
    list.clear();
    EXPECT_EQ(location.Queries().CollectGameObjectsInBox({31, 0, 31}, {59, 0, 59}, list, nullptr, nullptr), 1);
    for (GameObject& o : objects) location.Filing().RemoveGameObjectFromBuckets(&o);
}

// What a box holds read bucket by bucket, every bucket of the box opened: the walk the grid's bits shorten must
// hand over exactly this, in this order.
std::vector<GameObject*> ReadEveryBucket(const TerrainGrid& grid, const Vector3& minimum, const Vector3& maximum) {
    int firstColumn = 0, firstRow = 0, lastColumn = grid.NumGameBucketsX() - 1, lastRow = grid.NumGameBucketsZ() - 1;
    if (const GameObjectBucket* first = grid.GameObjectBucketAt(minimum.x, minimum.z)) {
        firstColumn = first->column;
        firstRow = first->row;
    }
    if (const GameObjectBucket* last = grid.GameObjectBucketAt(maximum.x, maximum.z)) {
        lastColumn = last->column;
        lastRow = last->row;
    }
    std::vector<GameObject*> out;
    for (int row = firstRow; row <= lastRow; ++row)
        for (int column = firstColumn; column <= lastColumn; ++column)
            for (GameObject* object :
                 grid.GameObjectBuckets()[static_cast<size_t>(row) * grid.NumGameBucketsX() + column]->gameObjects)
                out.push_back(object);
    return out;
}

TEST_F(SpatialQuery, BoxWalksSkipOnlyEmptyBucketsAsObjectsAreFiledMovedAndTakenOut) {
    // 67 x 3 buckets of 30 from (-1000, -45): a row of buckets takes two words of bits, the second from
    // column 64 (x 920); the last column is cut short by the grid's edge at 1000.
    location.CreateGrid(200, 9, 10, 10, 1);
    const TerrainGrid& grid = location.Grid();
    ASSERT_EQ(grid.NumGameBucketsX(), 67);
    ASSERT_EQ(grid.NumGameBucketsZ(), 3);
    std::vector<GameObject> objects(8);
    for (size_t i = 0; i < objects.size(); ++i) objects[i].id = GameObjectId(static_cast<int32_t>(10 - i));
    struct Rect {
        float x0, z0, x1, z1;
    };
    auto file = [&](size_t i, Rect r) {
        location.Filing().AddGameObjectToBuckets(&objects[i], r.x0, r.z0, r.x1, r.z1);
    };
    const Vector3 boxes[][2] = {
        {{-1000, 0, -45}, {1000, 0, 45}},    // the whole grid
        {{-990, 0, -40}, {-980, 0, -20}},    // one bucket, the first
        {{890, 0, -45}, {950, 0, 45}},       // across the words' border
        {{930, 0, 20}, {999, 0, 44}},        // the second word only, the last column
        {{-2000, 0, -100}, {-950, 0, 0}},    // a corner outside: from the grid's edge
        {{-20, 0, -20}, {5000, 0, 5000}},    // the other corner outside
        {{3000, 0, 3000}, {4000, 0, 4000}},  // both outside
        {{100, 0, 10}, {-100, 0, -10}},      // turned inside out: nothing
        {{-45, 0, -15}, {-15, 0, 15}},       // a bucket's borders exactly
    };
    auto checkAll = [&](const char* when) {
        SCOPED_TRACE(when);
        for (size_t b = 0; b < std::size(boxes); ++b) {
            SCOPED_TRACE(testing::Message() << "box " << b);
            const std::vector<GameObject*> expected = ReadEveryBucket(grid, boxes[b][0], boxes[b][1]);
            std::vector<GameObject*> walked;
            VisitGameObjectsInBox(grid, boxes[b][0], boxes[b][1], [&walked](GameObject* o) { walked.push_back(o); });
            EXPECT_EQ(walked, expected);
            std::vector<GameObject*> walkedByFunction;
            VisitGameObjectsInBox(
                grid, boxes[b][0], boxes[b][1],
                [](GameObject* o, void* data) { static_cast<std::vector<GameObject*>*>(data)->push_back(o); },
                &walkedByFunction);
            EXPECT_EQ(walkedByFunction, expected);
            // The merged list: each object once, by id.
            std::vector<GameObject*> merged = expected;
            std::sort(merged.begin(), merged.end(), [](const GameObject* a, const GameObject* c) {
                return a->id.Value() < c->id.Value() || (a->id.Value() == c->id.Value() && a < c);
            });
            merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
            std::vector<GameObject*> collected;
            location.Queries().CollectGameObjectsInBox(boxes[b][0], boxes[b][1], collected, nullptr, nullptr);
            EXPECT_EQ(collected, merged);
        }
        // Each bucket's bit says whether it holds objects.
        for (const auto& bucket : grid.GameObjectBuckets()) {
            const uint64_t word =
                grid.GameBucketsFilled()[static_cast<size_t>(bucket->row) * grid.GameBucketWordsPerRow() +
                                         bucket->column / 64];
            EXPECT_EQ((word >> (bucket->column % 64)) & 1, bucket->gameObjects.empty() ? 0u : 1u)
                << "bucket " << bucket->column << ", " << bucket->row;
        }
    };

    file(0, {-990, -40, -985, -35});  // bucket (0, 0)
    file(1, {-916, -16, -914, -14});  // on the corner of four buckets (2..3, 0..1)
    file(2, {915, 10, 925, 20});      // across the words' border: columns 63 and 64
    file(3, {990, 30, 999, 40});      // the last column
    file(4, {-400, -45, -80, 45});    // over more than nine buckets: filed in the first nine
    file(5, {915, 10, 925, 20});      // sharing buckets with object 2
    file(6, {-20, -20, 20, 20});      // three columns, two rows round the centre
    file(7, {-45, -15, -15, 15});     // a bucket's borders exactly
    checkAll("filed");

    file(2, {930, 10, 935, 20});      // moved off column 63: its bucket keeps object 5
    file(5, {-990, -40, -985, -35});  // moved next to object 0: column 63 and 64 now empty but for 2
    file(6, {-19, -19, -18, -18});    // moved within its buckets, shrinking to one
    location.Filing().RemoveGameObjectFromBuckets(&objects[0]);
    location.Filing().RemoveGameObjectFromBuckets(&objects[4]);
    location.Filing().RemoveGameObjectFromBuckets(&objects[3]);
    checkAll("moved and taken out");

    for (GameObject& o : objects) location.Filing().RemoveGameObjectFromBuckets(&o);
    checkAll("all taken out");
    for (const uint64_t word : grid.GameBucketsFilled()) EXPECT_EQ(word, 0u);
}

}  // namespace
