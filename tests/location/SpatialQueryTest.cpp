// The location's answers about points and boxes on a generated grid: terrain heights and the game objects
// filed in the buckets a box covers.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "location/Location.h"
#include "objects/GameObject.h"

namespace {

// 3 x 3 squares of 10 from (-15, -15); vertex (c, r) stands c x 3 + r x 7 + c x r high.
class SpatialQuery : public ::testing::Test {
protected:
    void SetUp() override {
        location.CreateGrid(3, 3, 10, 10, 1);
        for (auto& v : location.Grid().vertices) v->position.y = Height(v->column, v->row);
        for (auto& rect : location.Grid().rects) rect->UpdateCorners();
    }
    static float Height(int column, int row) { return column * 3.0f + row * 7.0f + column * row; }

    Location location;
};

TEST_F(SpatialQuery, HeightsBlendTheCornersAndAreZeroOutside) {
    const LocationQueries& queries = location.Queries();
    for (auto& rect : location.Grid().rects) {
        SCOPED_TRACE(testing::Message() << "square " << rect->column << ", " << rect->row);
        Vector3 cached[4];
        std::memcpy(cached, rect->groundCorners, sizeof cached);
        const float x0 = -15 + 10.0f * rect->column, z0 = -15 + 10.0f * rect->row;
        const int c = rect->column, r = rect->row;
        // Each corner answers its own vertex's height, the centre the mean of the four.
        EXPECT_FLOAT_EQ(queries.GroundHeightUnderRect(rect.get(), x0, z0), Height(c, r));
        EXPECT_FLOAT_EQ(queries.GroundHeightUnderRect(rect.get(), x0 + 10, z0), Height(c + 1, r));
        EXPECT_FLOAT_EQ(queries.GroundHeightUnderRect(rect.get(), x0 + 10, z0 + 10), Height(c + 1, r + 1));
        EXPECT_FLOAT_EQ(queries.GroundHeightUnderRect(rect.get(), x0, z0 + 10), Height(c, r + 1));
        const float mean = (Height(c, r) + Height(c + 1, r) + Height(c + 1, r + 1) + Height(c, r + 1)) / 4;
        EXPECT_FLOAT_EQ(queries.HeightAt(x0 + 5, z0 + 5), mean);
        // A query: the square's copies of its corners are as they were.
        EXPECT_EQ(std::memcmp(cached, rect->groundCorners, sizeof cached), 0);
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
        location.AddGameObjectToBuckets(&objects[i], placed[i].x0, placed[i].z0, placed[i].x1, placed[i].z1);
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
    for (GameObject& o : objects) location.RemoveGameObjectFromBuckets(&o);
}

}  // namespace
