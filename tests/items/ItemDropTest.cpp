// Where a dropped item lands: the ring order it tries (the cell the direction points to first, then both
// ways round the block's border, nearer cells first, each border cell once), and the first free square of
// that order on a location's walk grid.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "items/ItemDrop.h"
#include "location/Location.h"
#include "location/TerrainGrid.h"
#include "location/TerrainRect.h"
#include "objects/Object3D.h"
#include "support/ScratchDirectory.h"
#include "support/WalkGrid.h"

namespace {

std::vector<std::pair<int, int>> Pairs(const std::vector<GridCell>& cells) {
    std::vector<std::pair<int, int>> out;
    for (const GridCell& c : cells) out.emplace_back(c.column, c.row);
    return out;
}

}  // namespace

TEST(DropSpotSearch, ThreeByThreeRingsStartWhereTheDirectionPoints) {
    struct Case {
        const char* what;
        Vector3 direction;
        std::vector<std::pair<int, int>> order;  // offsets from the centre
    };
    const Case cases[] = {
        {"toward +z: last row, the first walk up the row",
         {0, 0, 1},
         {{0, 1}, {1, 1}, {-1, 1}, {1, 0}, {-1, 0}, {1, -1}, {-1, -1}, {0, -1}}},
        {"toward -x: first column, the first walk up the column",
         {-5, 0, 0},
         {{-1, 0}, {-1, 1}, {-1, -1}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {1, 0}}},
        {"toward +x+z: the last corner, where the row ends the first walk turns down the column",
         {1, 7, 1},  // y does not count
         {{1, 1}, {1, 0}, {0, 1}, {1, -1}, {-1, 1}, {0, -1}, {-1, 0}, {-1, -1}}},
        {"toward -x-z: the first corner, the first walk up the row",
         {-1, 0, -1},
         {{-1, -1}, {0, -1}, {-1, 0}, {1, -1}, {-1, 1}, {1, 0}, {0, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        std::vector<GridCell> cells;
        ASSERT_TRUE(DropSpotSearch(10, 20, 3, c.direction, &cells)) << c.what;
        std::vector<std::pair<int, int>> expected;
        for (auto [dc, dr] : c.order) expected.emplace_back(10 + dc, 20 + dr);
        EXPECT_EQ(Pairs(cells), expected) << c.what;
    }
}

TEST(DropSpotSearch, EveryBorderCellOnceNearerFirst) {
    for (int size = 2; size <= 9; ++size) {
        for (int angle = 0; angle < 360; angle += 15) {
            const float a = static_cast<float>(angle) * 3.14159265f / 180;
            std::vector<GridCell> cells;
            ASSERT_TRUE(DropSpotSearch(0, 0, size, {std::cos(a), 0, std::sin(a)}, &cells));
            const int lo = -(size / 2), hi = size / 2 - (size % 2 == 0 ? 1 : 0);
            const size_t border = size == 1 ? 1 : static_cast<size_t>(4 * (size - 1));
            ASSERT_EQ(cells.size(), border) << size << " " << angle;
            std::set<std::pair<int, int>> seen;
            for (const GridCell& c : cells) {
                EXPECT_TRUE(c.column == lo || c.column == hi || c.row == lo || c.row == hi) << size << " " << angle;
                EXPECT_TRUE(c.column >= lo && c.column <= hi && c.row >= lo && c.row <= hi);
                seen.insert({c.column, c.row});
            }
            EXPECT_EQ(seen.size(), border) << size << " " << angle;
            // Consecutive pairs after the start are the two walks' k-th cells: both k steps from the start
            // along the border, so neighbours of the cells before them.
            for (size_t i = 1; i + 2 < cells.size(); i += 2) {
                auto touches = [](const GridCell& p, const GridCell& q) {
                    return std::abs(p.column - q.column) + std::abs(p.row - q.row) == 1;
                };
                const GridCell& before1 = i == 1 ? cells[0] : cells[i - 2];
                const GridCell& before2 = i == 1 ? cells[0] : cells[i - 1];
                EXPECT_TRUE(touches(cells[i], before1)) << size << " " << angle << " " << i;
                EXPECT_TRUE(touches(cells[i + 1], before2)) << size << " " << angle << " " << i;
            }
        }
    }
}

TEST(DropSpotSearch, NothingWithoutAHorizontalDirectionOrBelowSizeTwo) {
    std::vector<GridCell> cells{{1, 1}};
    EXPECT_FALSE(DropSpotSearch(0, 0, 3, {0, 1, 0}, &cells));  // straight up
    EXPECT_TRUE(cells.empty());
    EXPECT_FALSE(DropSpotSearch(0, 0, 1, {0, 0, 1}, &cells));
    EXPECT_FALSE(DropSpotSearch(0, 0, 0, {1, 0, 0}, &cells));
    EXPECT_TRUE(cells.empty());
}

// ---- free squares on a location ----

namespace {

class FindDropPointTest : public ::testing::Test {
protected:
    void SetUp() override {
        walkgrid::Make(location, 6, 6);
        location.WalkArea().Build(true);
    }
    void TearDown() override { location.Objects()->Clear(); }
    // Files an object in the square, so that it is no longer free.
    void Occupy(int column, int row) {
        auto* object = new Object3D();
        location.Objects()->Add(object, -1);
        const Vector3 c = walkgrid::Centre(location, column, row);
        location.Filing().AddGameObjectToRects(object, c.x - 1, c.z - 1, c.x + 1, c.z + 1);
    }
    // The square the point lies in, as (column, row).
    std::pair<int, int> SquareOf(const Vector3& point) const {
        int column = -1, row = -1;
        location.Grid().RectIndexAt(point.x, point.z, &column, &row);
        return {column, row};
    }
    Location location;
};

}  // namespace

TEST_F(FindDropPointTest, TheFirstFreeSquareInRingOrder) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> occupied;
        bool towardMinusX;
        int rings;
        std::pair<int, int> landed;
    };
    const Case cases[] = {
        {"own square free", {}, false, 1, {2, 2}},
        {"own taken: toward +z first", {{2, 2}}, false, 1, {2, 3}},
        {"then the first walk", {{2, 2}, {2, 3}}, false, 1, {3, 3}},
        {"then the second walk", {{2, 2}, {2, 3}, {3, 3}}, false, 1, {1, 3}},
        {"toward -x", {{2, 2}}, true, 1, {1, 2}},
        {"ring 2 when ring 1 is full",
         {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}},
         false,
         2,
         {2, 4}},
    };
    for (const Case& c : cases) {
        location.Objects()->Clear();
        for (auto [column, row] : c.occupied) Occupy(column, row);
        const Vector3 at = walkgrid::Centre(location, 2, 2);
        const Vector3 toward = at + Vector3{-30, 0, 0};
        Vector3 out{-1, -1, -1};
        ASSERT_TRUE(FindDropPoint(location, at, c.rings, c.towardMinusX ? &toward : nullptr, nullptr, &out)) << c.what;
        EXPECT_EQ(SquareOf(out), c.landed) << c.what;
        const Vector3 middle = walkgrid::Centre(location, c.landed.first, c.landed.second);
        EXPECT_NEAR(out.x, middle.x, 0.01f) << c.what;
        EXPECT_NEAR(out.z, middle.z, 0.01f) << c.what;
        EXPECT_NEAR(out.y, 0, 0.01f) << c.what;
    }
}

TEST_F(FindDropPointTest, NoSpotLeavesThePointAsAsked) {
    // Ring 1 full and only one ring allowed; a point outside the grid; squares off the grid are skipped.
    for (int column = 1; column <= 3; ++column)
        for (int row = 1; row <= 3; ++row) Occupy(column, row);
    const Vector3 at = walkgrid::Centre(location, 2, 2);
    Vector3 out{7, 8, 9};
    EXPECT_FALSE(FindDropPoint(location, at, 1, nullptr, nullptr, &out));
    EXPECT_FALSE(FindDropPoint(location, {1000, 0, 1000}, 2, nullptr, nullptr, &out));
    EXPECT_EQ(out.x, 7);
    EXPECT_EQ(out.z, 9);
    // Straight above the spot: no direction, so no ring lists anything.
    const Vector3 above = at + Vector3{0, 50, 0};
    EXPECT_FALSE(FindDropPoint(location, at, 2, &above, nullptr, &out));

    location.Objects()->Clear();
    Occupy(0, 0);
    const Vector3 corner = walkgrid::Centre(location, 0, 0);
    const Vector3 west = corner + Vector3{-30, 0, 0};
    ASSERT_TRUE(FindDropPoint(location, corner, 1, &west, nullptr, &out));
    EXPECT_EQ(SquareOf(out), std::make_pair(0, 1)) << "(-1, 0) and (-1, 1) lie off the grid";
}

// The sample's quarry: a plank bridge spans the sluice's race, its deck walked over water whose bed lies far
// below. An item put down on the deck stays on it, where the player can see and take it; one put down on a
// bank or in the pool's shallows lies on the ground as before.
TEST(QuarryDropPointTest, AnItemPutDownOnTheBridgeLiesOnItsDeckNotOnTheRaceBed) {
    ScratchDirectory scratch;
    std::filesystem::create_directory_symlink(std::filesystem::path(std::getenv("VELT_SOURCE_DIR")) / "data", "data");
    Location location;
    location.Files().Load("data\\locations\\forge_quarry.trn", 0, 0, nullptr);
    const TerrainGrid& grid = location.Grid();
    ASSERT_GT(grid.HeightStep(), 0.0f);
    struct Case {
        const char* what;
        Vector3 at;
        bool onDeck;
    };
    const Case cases[] = {
        {"the deck's west planks over the race", {-260, 0, 240}, true},
        {"the deck's east planks over the race", {-220, 0, 240}, true},
        {"the deck over the race's south bank", {-220, 0, 180}, true},
        {"the dry bank by the chest", {140, 0, 380}, false},
        {"the pool's shallows by its west shore", {-180, 0, -60}, false},
        {"the pool's floor in its middle", {-100, 0, -40}, false},
    };
    for (const Case& c : cases) {
        Vector3 out{-1, -1000, -1};
        ASSERT_TRUE(FindDropPoint(location, c.at, 1, nullptr, nullptr, &out)) << c.what;
        int column = -1, row = -1;
        ASSERT_GE(grid.RectIndexAt(out.x, out.z, &column, &row), 0) << c.what;
        const TerrainRect* rect = grid.RectAt(column, row);
        ASSERT_TRUE(rect) << c.what;
        // The ground straight below the spot, and where the walk area stands there.
        Vector3 ground;
        float nearest = 1000000.0f;
        ASSERT_TRUE(rect->RaySurface({out.x, 10000, out.z}, {out.x, -10000, out.z}, &ground, &nearest)) << c.what;
        if (c.onDeck) {
            // The race's bed and its banks' faces lie well below the deck, which stands level with the banks.
            EXPECT_GT(out.y, ground.y + grid.HeightStep()) << c.what;
            EXPECT_GT(out.y, -0.5f * grid.HeightStep()) << c.what;
        } else {
            EXPECT_NEAR(out.y, ground.y, 0.01f) << c.what;
        }
    }
}
