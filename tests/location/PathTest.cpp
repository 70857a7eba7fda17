// Paths over a location's walk area: the square search and its window, reachability, far squares and random
// targets, the triangle chain and its points, both smoothing passes with the resampling between them, the
// unsmoothed path while "shift" is held, and the walking step that stops short of an occupied goal or steps
// aside from another walker.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "collision/PathBuffer.h"
#include "foundation/Random.h"
#include "location/Location.h"
#include "support/SyntheticInput.h"
#include "support/WalkGrid.h"

namespace {

using walkgrid::kSquare;
using walkgrid::kWall;

class Path : public testing::Test {
protected:
    void TearDown() override {
        walkgrid::DeleteWalkers(location);
        keyboard.Reset();
    }
    // A built, linked w x h area; walls at the listed vertices.
    void Build(int w, int h, std::vector<std::pair<int, int>> walls = {}) {
        walkgrid::Make(location, w, h, [&](int column, int row) {
            for (auto [c, r] : walls)
                if (c == column && r == row) return kWall;
            return 0.0f;
        });
        location.WalkArea().Build(true);
    }
    TerrainRect* At(int column, int row) { return location.Grid().RectAt(column, row); }
    // A wall across the middle rows: the unsmoothed path from the left to the right zigzags through edge
    // middles round its end.
    struct Zigzag {
        Vector3 goal;
        AreaTriangle* goalTriangle = nullptr;
        PathPos* walker = nullptr;
        PathBuffer* raw = nullptr;  // the unsmoothed path's points
    };
    void BuildZigzag(Zigzag* z) {
        Build(8, 8, {{3, 2}, {3, 3}, {3, 4}, {3, 5}});
        ASSERT_TRUE(walkgrid::DropAt(location, 6, 3, 0.6f, 0.4f, &z->goal, &z->goalTriangle));
        z->walker = walkgrid::WalkerAt(location, 0, 4, 0.5f, 0.4f);
        z->raw = NewPathBuffer(kSharedPathPoints);
        ASSERT_TRUE(location.Paths().BuildPathPoints(z->walker, z->goal, z->goalTriangle, z->raw, 10, 0));
    }
    static AreaTriangle* First(const TerrainRect* rect) {
        return static_cast<AreaTriangle*>(const_cast<void*>(rect->WalkLeaf().pTriangle1));
    }
    static AreaTriangle* Second(const TerrainRect* rect) {
        return static_cast<AreaTriangle*>(const_cast<void*>(rect->WalkLeaf().pTriangle2));
    }
    // Every consecutive pair of points is joined by a straight walk on the area.
    void ExpectWalkable(const PathBuffer* path) {
        PathBuffer* scratch = NewPathBuffer(256);
        for (int i = 1; i < path->len; ++i) {
            scratch->len = 0;
            float length = 0;
            EXPECT_TRUE(location.WalkArea().area.WalkStraight(path->points[i - 1], path->points[i], length, scratch, 0))
                << "segment " << i;
        }
        FreePathBuffer(scratch);
    }

    walkgrid::SharedBuffers buffers;
    Location location;
};

using Squares = std::vector<std::pair<int, int>>;

Squares Columns(const std::vector<TerrainRect*>& list) {
    Squares out;
    for (const TerrainRect* rect : list) out.push_back({rect->Column(), rect->Row()});
    return out;
}

TEST_F(Path, SquareSearchWindowNeighbourOrderAndTies) {
    struct Case {
        const char* name;
        int w, h;
        std::vector<std::pair<int, int>> walls;
        std::pair<int, int> start, goal;
        int radius;
        bool found;
        Squares path;  // checked when not empty
    };
    const Case cases[] = {
        {"start is the goal", 3, 3, {}, {1, 1}, {1, 1}, 0, true, {{1, 1}}},
        // Back from the goal the left neighbour wins over the one above at equal levels.
        {"tie goes left first", 2, 2, {}, {0, 0}, {1, 1}, 5, true, {{0, 0}, {0, 1}, {1, 1}}},
        {"tie goes left first, mirrored", 2, 2, {}, {1, 1}, {0, 0}, 5, true, {{1, 1}, {1, 0}, {0, 0}}},
        {"goal at the radius", 9, 9, {}, {4, 4}, {8, 0}, 4, true, {}},
        {"goal past the radius", 9, 9, {}, {4, 4}, {8, 3}, 3, false, {}},
        {"negative radius", 3, 3, {}, {1, 1}, {1, 1}, -1, false, {}},
        // A wall makes the way round leave the window.
        {"detour outside the window", 5, 5, {{2, 1}, {2, 2}, {2, 3}}, {0, 0}, {3, 0}, 3, false, {}},
        {"detour inside the window",
         5,
         4,
         {{2, 1}, {2, 2}},
         {0, 0},
         {3, 0},
         3,
         true,
         {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}, {3, 2}, {3, 1}, {3, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.w, c.h, c.walls);
        std::vector<TerrainRect*> list{At(0, 0)};
        bool found = location.Paths().FindRectPath(At(c.start.first, c.start.second), At(c.goal.first, c.goal.second),
                                                   &list, c.radius, 0);
        EXPECT_EQ(found, c.found);
        if (!c.path.empty()) {
            EXPECT_EQ(Columns(list), c.path);
        }
        if (found) {
            // One square at a time, each through an open side.
            EXPECT_EQ(Columns(list).front(), c.start);
            EXPECT_EQ(Columns(list).back(), c.goal);
            for (size_t i = 1; i < list.size(); ++i)
                EXPECT_EQ(
                    std::abs(list[i]->Column() - list[i - 1]->Column()) + std::abs(list[i]->Row() - list[i - 1]->Row()),
                    1);
        }
        EXPECT_EQ(location.Paths().IsReachable(walkgrid::Centre(location, c.start.first, c.start.second),
                                               walkgrid::Centre(location, c.goal.first, c.goal.second), c.radius, 0),
                  c.found);
    }
}

// The reference: levels breadth-first from the start inside the window, then back from the goal to the
// first neighbour (left, right, up, down) of the lowest lower level.
Squares BreadthFirstPath(const Location& location, const TerrainRect* start, const TerrainRect* goal, int radius,
                         int mask) {
    const int w = location.Grid().NumRectsX(), h = location.Grid().NumRectsZ();
    auto inside = [&](const TerrainRect* r) {
        return std::abs(r->Column() - start->Column()) <= radius && std::abs(r->Row() - start->Row()) <= radius;
    };
    auto open = [&](const TerrainRect* r) {
        auto* t = static_cast<const AreaTriangle*>(r->WalkLeaf().pTriangle1);
        return t && (mask == 0 || (t->zone & mask) != 0);
    };
    std::vector<int> level(static_cast<size_t>(w * h), -1);
    auto at = [&](const TerrainRect* r) -> int& { return level[static_cast<size_t>(r->Row() * w + r->Column())]; };
    std::vector<const TerrainRect*> queue{start};
    at(start) = 0;
    for (size_t i = 0; i < queue.size(); ++i)
        for (int side = 0; side < 4; ++side) {
            const TerrainRect* n = queue[i]->Neighbours()[side];
            if (!n || !queue[i]->OpenSides()[side] || !inside(n) || !open(n) || at(n) >= 0) continue;
            at(n) = at(queue[i]) + 1;
            queue.push_back(n);
        }
    if (!inside(goal) || at(goal) < 0) return {};
    Squares path{{goal->Column(), goal->Row()}};
    for (const TerrainRect* r = goal; at(r) > 0;) {
        const TerrainRect* best = nullptr;
        for (int side = 0; side < 4; ++side) {
            const TerrainRect* n = r->Neighbours()[side];
            if (n && r->OpenSides()[side] && inside(n) && at(n) >= 0 && at(n) < at(r) && (!best || at(n) < at(best)))
                best = n;
        }
        r = best;
        path.insert(path.begin(), {r->Column(), r->Row()});
    }
    return path;
}

// Random walls and zones: every search gives the breadth-first path, or fails where that finds none.
TEST_F(Path, SquareSearchGivesTheBreadthFirstPath) {
    std::mt19937 random(5);
    for (int grid = 0; grid < 6; ++grid) {
        std::uniform_int_distribution<int> percent(0, 99);
        walkgrid::Make(location, 24, 20, [&](int, int) { return percent(random) < 3 + grid * 2 ? kWall : 0.0f; });
        location.WalkArea().Build(true);
        for (auto& rect : location.Grid().Rects())
            if (rect->WalkLeaf().pTriangle1 && percent(random) < 10) First(rect.get())->zone = 2;
        std::uniform_int_distribution<int> column(0, 23), row(0, 19), radius(0, 24), mask(0, 3);
        std::vector<TerrainRect*> list;
        for (int i = 0; i < 300; ++i) {
            TerrainRect* a = At(column(random), row(random));
            TerrainRect* b = At(column(random), row(random));
            int r = radius(random), m = mask(random);
            Squares expected = BreadthFirstPath(location, a, b, r, m);
            SCOPED_TRACE(testing::Message() << grid << ": " << a->Column() << "," << a->Row() << " -> " << b->Column()
                                            << "," << b->Row() << " radius " << r << " mask " << m);
            list.clear();
            ASSERT_EQ(location.Paths().FindRectPath(a, b, &list, r, m), !expected.empty());
            EXPECT_EQ(Columns(list), expected);
        }
    }
}

// On a wide open grid every square has the same sum of distances to a far corner: the search still keeps
// within its frontiers.
TEST_F(Path, SquareSearchAcrossAWideOpenGrid) {
    Build(150, 150);
    std::vector<TerrainRect*> list;
    ASSERT_TRUE(location.Paths().FindRectPath(At(0, 0), At(149, 149), &list, 149, 0));
    EXPECT_EQ(list.size(), 299u);
    // Ties go left first from the goal: from the start the path runs down the first column, then along the
    // last row.
    EXPECT_EQ(list[150]->Column(), 1);
    EXPECT_EQ(list[150]->Row(), 149);
}

// Zones close squares under a mask: a closed goal is never reached, a closed start still searches outward.
TEST_F(Path, ZoneMaskClosesSquaresButNotTheStart) {
    Build(5, 1);
    First(At(2, 0))->zone = 2;
    First(At(0, 0))->zone = 2;
    EXPECT_FALSE(location.Paths().FindRectPath(At(0, 0), At(2, 0), nullptr, 5, 1));
    EXPECT_FALSE(location.Paths().FindRectPath(At(0, 0), At(4, 0), nullptr, 5, 1));  // behind the closed square
    EXPECT_TRUE(location.Paths().FindRectPath(At(0, 0), At(1, 0), nullptr, 5, 1));   // the closed start searches
    EXPECT_TRUE(location.Paths().FindRectPath(At(0, 0), At(4, 0), nullptr, 5, 2 | 1));
    EXPECT_TRUE(location.Paths().FindRectPath(At(0, 0), At(4, 0), nullptr, 5, 0));
    EXPECT_EQ(At(2, 0)->SearchLevel(), 2);
}

TEST_F(Path, PickFarRectTakesTheLastLevel) {
    struct Case {
        const char* name;
        std::pair<int, int> start;
        PathFinder::RectWindow window;
        int radius;
        bool found;
        std::pair<int, int> far;
    };
    Build(6, 1);
    const Case corridor[] = {
        {"end of the corridor", {0, 0}, {-5, -5, 50, 50}, 10, true, {5, 0}},
        {"radius bounds the search", {0, 0}, {0, 0, 5, 0}, 2, true, {2, 0}},
        {"window bounds the search", {1, 0}, {0, 0, 3, 0}, 10, true, {3, 0}},
        {"start outside the window", {5, 0}, {0, 0, 3, 0}, 10, false, {}},
    };
    for (const Case& c : corridor) {
        SCOPED_TRACE(c.name);
        PathFinder::RectWindow window = c.window;
        TerrainRect* far = location.Paths().PickFarRect(At(c.start.first, c.start.second), &window, c.radius, 0);
        ASSERT_EQ(far != nullptr, c.found);
        if (far) {
            EXPECT_EQ(std::make_pair(far->Column(), far->Row()), c.far);
        }
        EXPECT_GE(window.minColumn, 0);
        EXPECT_LE(window.maxColumn, 5);
        EXPECT_LE(window.maxRow, 0);
    }
    // An isolated start is its own farthest square: walls block its left and upper neighbours.
    Build(5, 5, {{3, 5}, {5, 3}});
    PathFinder::RectWindow window{0, 0, 4, 4};
    ASSERT_TRUE(At(4, 4)->GroundWalkable());
    EXPECT_EQ(location.Paths().PickFarRect(At(4, 4), &window, 5, 0), At(4, 4));
    // Among several squares of the last level any may come.
    Build(3, 3);
    window = {0, 0, 2, 2};
    for (int i = 0; i < 20; ++i) {
        TerrainRect* far = location.Paths().PickFarRect(At(1, 1), &window, 1, 0);
        ASSERT_NE(far, nullptr);
        EXPECT_EQ(std::abs(far->Column() - 1) + std::abs(far->Row() - 1), 2);
    }
}

TEST_F(Path, RandomWalkTargetsLieOnTheWalkAreaAtLeastOneSquareAway) {
    Build(7, 7);
    SeedRand(7);
    const Vector3 centre = walkgrid::Centre(location, 3, 3);
    struct Case {
        const char* name;
        float areaRadius, walkDistance;
        const Vector3* awayFrom;
        int levels;  // the target's square lies this many steps from the start's
    };
    const Vector3 west = walkgrid::Centre(location, 0, 3);
    const Case cases[] = {
        // The search box of one square around the start ends at its corners.
        {"below one square walks one", 0.5f, 0.5f, nullptr, 2},
        {"two squares", 100, 2 * kSquare + 1, nullptr, 4},
        {"away from a point stays on the far half", 100, 3 * kSquare, &west, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 10; ++i) {
            Vector3 target;
            ASSERT_TRUE(location.Paths().FindRandomWalkTarget(&target, centre, centre, c.areaRadius, c.walkDistance, 0,
                                                              c.awayFrom));
            const TerrainRect* rect = location.Grid().RectAtPoint(target.x, target.z);
            ASSERT_NE(rect, nullptr);
            EXPECT_EQ(std::abs(rect->Column() - 3) + std::abs(rect->Row() - 3), c.levels);
            EXPECT_FLOAT_EQ(target.y, 0);
            if (c.awayFrom) {
                EXPECT_GE(rect->Column(), 3);
            }
        }
    }
    Vector3 target;
    EXPECT_FALSE(location.Paths().FindRandomWalkTarget(&target, centre, {1000, 0, 1000}, 10, 10, 0, nullptr));
}

TEST_F(Path, PointsThroughTheMiddlesOfTheEdgesCrossed) {
    Build(4, 2);
    struct Case {
        const char* name;
        std::pair<int, int> goalSquare;
        float fx, fz;  // the goal within its square
        int points;
    };
    const Case cases[] = {
        {"same triangle", {1, 1}, 0.6f, 0.3f, 2},
        {"other triangle of the square", {1, 1}, 0.3f, 0.6f, 3},
        {"next square to the right", {2, 1}, 0.3f, 0.6f, 3},
        {"three squares on", {3, 0}, 0.6f, 0.3f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathPos* walker = walkgrid::WalkerAt(location, 1, 1, 0.7f, 0.2f);
        Vector3 goal;
        AreaTriangle* goalTriangle = nullptr;
        ASSERT_TRUE(
            walkgrid::DropAt(location, c.goalSquare.first, c.goalSquare.second, c.fx, c.fz, &goal, &goalTriangle));
        PathBuffer* out = NewPathBuffer(64);
        ASSERT_TRUE(location.Paths().BuildPathPoints(walker, goal, goalTriangle, out, 5, 0));
        if (c.points) {
            EXPECT_EQ(out->len, c.points);
        }
        EXPECT_EQ(out->points[0].pTri, walker->pTri);
        EXPECT_EQ(out->points[0].x, walker->pos.x);
        EXPECT_EQ(out->points[out->len - 1].pTri, goalTriangle);
        EXPECT_EQ(out->points[out->len - 1].z, goal.z);
        // Each middle point halves the edge its triangle shares with the next point's triangle.
        for (int i = 1; i + 1 < out->len; ++i) {
            const AreaTriangle* t = out->points[i].pTri;
            const AreaTriangle* u = out->points[i + 1].pTri;
            int edge = t->pNeighbour[0] == u ? 0 : t->pNeighbour[1] == u ? 1 : t->pNeighbour[2] == u ? 2 : -1;
            ASSERT_GE(edge, 0) << i;
            Vector3 middle = (location.WalkArea().area.vertices[t->v[edge]] +
                              location.WalkArea().area.vertices[t->v[(edge + 1) % 3]]) *
                             0.5f;
            EXPECT_EQ(out->points[i].x, middle.x);
            EXPECT_EQ(out->points[i].z, middle.z);
        }
        if (c.points == 3 && c.goalSquare == std::make_pair(1, 1)) {
            // The middle of the square's diagonal.
            Vector3 middle = walkgrid::Centre(location, 1, 1);
            EXPECT_FLOAT_EQ(out->points[1].x, middle.x);
            EXPECT_FLOAT_EQ(out->points[1].z, middle.z);
        }
        // A buffer too small for the path ends at its capacity.
        PathBuffer* small = NewPathBuffer(2);
        EXPECT_TRUE(location.Paths().BuildPathPoints(walker, goal, goalTriangle, small, 5, 0));
        EXPECT_EQ(small->len, std::min(2, out->len));
        FreePathBuffer(small);
        FreePathBuffer(out);
        location.WalkArea().area.DeletePathPos(walker);
    }
    // No chain: an empty buffer.
    PathPos* walker = walkgrid::WalkerAt(location, 0, 0);
    PathBuffer* out = NewPathBuffer(8);
    out->len = 3;
    EXPECT_FALSE(location.Paths().BuildPathPoints(walker, {}, First(At(3, 1)), out, 1, 0));
    EXPECT_EQ(out->len, 0);
    EXPECT_EQ(location.Paths().FindTrianglePath(walker->pTri, nullptr, 5, 0), nullptr);
    FreePathBuffer(out);
}

TEST_F(Path, TriangleChainRunsThroughBothTrianglesWhereNeeded) {
    Build(3, 3);
    // From the first triangle of (0,0) down to the first of (0,2): in by the up side (the first triangle),
    // out by the down side (the second).
    AreaTriangle* start = First(At(0, 0));
    AreaTriangle* goal = First(At(0, 2));
    ASSERT_EQ(location.Paths().FindTrianglePath(start, goal, 3, 0), start);
    std::vector<const AreaTriangle*> chain;
    for (const AreaTriangle* t = start; t && chain.size() < 20; t = t->pPathNext) chain.push_back(t);
    std::vector<const AreaTriangle*> expected{First(At(0, 0)), Second(At(0, 0)), First(At(0, 1)), Second(At(0, 1)),
                                              First(At(0, 2))};
    EXPECT_EQ(chain, expected);
}

// Walls make the unsmoothed path zigzag through edge middles; smoothing straightens it.
TEST_F(Path, SmoothingShortensThePathAndShiftShowsItUnsmoothed) {
    Zigzag z;
    ASSERT_NO_FATAL_FAILURE(BuildZigzag(&z));
    auto& [goal, goalTriangle, walker, raw] = z;

    PathBuffer* smooth = NewPathBuffer(kSharedPathPoints);
    ASSERT_TRUE(location.Paths().FindPath(walker, goal, goalTriangle, smooth, 10, true));
    EXPECT_EQ(walker->pPath, smooth);
    EXPECT_LT(PathLength(smooth), PathLength(raw) * 0.9f);
    EXPECT_EQ(smooth->points[smooth->len - 1].x, goal.x);
    EXPECT_EQ(smooth->points[0].x, walker->pos.x);
    ExpectWalkable(smooth);
    // The resampled path the second pass read stays in pathBuffer: steps of 2 along the first pass's path
    // (shorter where it turns a corner).
    ASSERT_GT(pathBuffer->len, 10);
    int full = 0;
    for (int i = 1; i < 10; ++i) {
        const PathPoint& a = pathBuffer->points[i - 1];
        const PathPoint& b = pathBuffer->points[i];
        float step = std::hypot(a.x - b.x, a.z - b.z);
        EXPECT_LE(step, 2.001f) << i;
        full += std::fabs(step - 2.0f) < 0.001f ? 1 : 0;
    }
    EXPECT_GE(full, 7);

    // Shift held: the caller asks for no smoothing.
    PathBuffer* held = NewPathBuffer(kSharedPathPoints);
    ASSERT_TRUE(location.Paths().FindPath(walker, goal, goalTriangle, held, 10, false));
    ASSERT_EQ(held->len, raw->len);
    for (int i = 0; i < raw->len; ++i) {
        EXPECT_EQ(held->points[i].x, raw->points[i].x);
        EXPECT_EQ(held->points[i].pTri, raw->points[i].pTri);
    }
    // No way there: the walker is reset.
    ASSERT_TRUE(walkgrid::DropAt(location, 6, 3, 0.5f, 0.5f, &goal, &goalTriangle));
    EXPECT_FALSE(location.Paths().FindPath(walker, goal, goalTriangle, held, 2, true));
    EXPECT_EQ(walker->pPath, nullptr);
    FreePathBuffer(raw);
    FreePathBuffer(smooth);
    FreePathBuffer(held);
}

// A walk longer than the 50 resampling steps: the corners of the first pass still ahead follow the last
// step taken, never one behind it.
TEST_F(Path, ResamplingNeverStepsBack) {
    Build(24, 1);
    for (float start : {0.1f, 0.25f, 0.4f, 0.55f, 0.7f, 0.85f}) {
        SCOPED_TRACE(start);
        PathPos* walker = walkgrid::WalkerAt(location, 0, 0, start, 0.6f);
        Vector3 goal;
        AreaTriangle* goalTriangle = nullptr;
        ASSERT_TRUE(walkgrid::DropAt(location, 23, 0, 0.9f, 0.3f, &goal, &goalTriangle));
        PathBuffer* out = NewPathBuffer(kSharedPathPoints);
        ASSERT_TRUE(location.Paths().FindPath(walker, goal, goalTriangle, out, 24, true));
        ASSERT_GT(pathBuffer->len, 51);
        for (int i = 1; i < pathBuffer->len; ++i) EXPECT_GT(pathBuffer->points[i].x, pathBuffer->points[i - 1].x) << i;
        EXPECT_EQ(pathBuffer->points[pathBuffer->len - 1].x, goal.x);
        // The walk itself is one straight line.
        for (int i = 1; i < out->len; ++i) EXPECT_GT(out->points[i].x, out->points[i - 1].x) << i;
        EXPECT_EQ(out->points[out->len - 1].x, goal.x);
        FreePathBuffer(out);
        location.WalkArea().area.DeletePathPos(walker);
    }
}

// A triangle the walk may not enter in the middle of the chain: the straight walks cannot reach even the
// next point, and both passes end with the path copied.
TEST_F(Path, SmoothingEndsWhenNotEvenTheNextPointIsReachable) {
    Build(5, 1);
    Second(At(2, 0))->zone = 2;
    PathPos* walker = walkgrid::WalkerAt(location, 0, 0, 0.8f, 0.2f);
    walker->acceptMask = 1;
    Vector3 goal;
    AreaTriangle* goalTriangle = nullptr;
    ASSERT_TRUE(walkgrid::DropAt(location, 4, 0, 0.6f, 0.4f, &goal, &goalTriangle));
    PathBuffer* raw = NewPathBuffer(64);
    ASSERT_TRUE(location.Paths().BuildPathPoints(walker, goal, goalTriangle, raw, 5, 1));
    PathBuffer* out = NewPathBuffer(64);
    ASSERT_TRUE(location.Paths().FindPath(walker, goal, goalTriangle, out, 5, true));
    ASSERT_GE(out->len, 2);
    EXPECT_EQ(out->points[0].x, walker->pos.x);
    EXPECT_EQ(out->points[out->len - 1].x, goal.x);
    // From the closed triangle on, the unsmoothed points are kept as they were.
    int closed = 0;
    while (closed < raw->len && raw->points[closed].pTri != Second(At(2, 0))) ++closed;
    ASSERT_LT(closed, raw->len);
    for (int i = closed; i < raw->len; ++i) {
        bool kept = false;
        for (int k = 0; k < out->len && !kept; ++k)
            kept = raw->points[i].x == out->points[k].x && raw->points[i].z == out->points[k].z &&
                   raw->points[i].pTri == out->points[k].pTri;
        EXPECT_TRUE(kept) << i;
    }
    FreePathBuffer(raw);
    FreePathBuffer(out);
}

// The caller decides the smoothing: a Shift held on the keyboard does not change a search asked to smooth,
// and a search asked for no smoothing gives the edge middles with nothing held.
TEST_F(Path, TheSmoothingFollowsItsArgumentWhateverTheKeyboardHolds) {
    Zigzag z;
    ASSERT_NO_FATAL_FAILURE(BuildZigzag(&z));
    auto& [goal, goalTriangle, walker, raw] = z;
    struct Case {
        bool shiftHeld;
        bool smooth;
    };
    for (const Case c : {Case{false, true}, Case{true, true}, Case{false, false}, Case{true, false}}) {
        keyboard.Reset();
        if (c.shiftHeld) synthetic::Feed(synthetic::Key(true, SDL_SCANCODE_LSHIFT));
        keyboard.Update();
        PathBuffer* out = NewPathBuffer(kSharedPathPoints);
        ASSERT_TRUE(location.Paths().FindPath(walker, goal, goalTriangle, out, 10, c.smooth));
        const bool asRaw = out->len == raw->len && PathLength(out) == PathLength(raw);
        EXPECT_EQ(asRaw, !c.smooth) << "shift held " << c.shiftHeld << ", smooth " << c.smooth;
        if (c.smooth) {
            EXPECT_LT(PathLength(out), PathLength(raw) * 0.9f);
        }
        FreePathBuffer(out);
    }
    keyboard.Reset();
    FreePathBuffer(raw);
}

TEST_F(Path, RequestPathStopsShortOfAnOccupiedGoal) {
    Build(8, 1);
    PathPos* walker = walkgrid::WalkerAt(location, 0, 0, 0.5f, 0.4f, 4);
    PathPos* holder = walkgrid::ObjectWalkerAt(location, 6, 0, 0.5f, 0.4f, 4);
    PathBuffer* path = NewPathBuffer(64);
    ASSERT_TRUE(location.Paths().FindPath(walker, holder->pos, holder->pTri, path, 10, true));
    int steps = 0;
    Vector3 before = walker->pos;
    while (location.Paths().RequestPath(walker, 1.0f, 10, true) && steps < 200) {
        before = walker->pos;
        ++steps;
    }
    EXPECT_LT(steps, 200);
    // Put back where it stood: just outside the overlap (half the radii, 4 units).
    EXPECT_EQ(walker->pos.x, before.x);
    EXPECT_GE(Vec3Distance(walker->pos, holder->pos), 4.0f);
    EXPECT_LT(Vec3Distance(walker->pos, holder->pos), 5.0f);
    FreePathBuffer(path);
}

TEST_F(Path, RequestPathSidestepsOnlyWithAShortDetour) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> walls;
        float step, radius;
        bool sidestepped;           // the walker leaves its straight line
        bool objectBlocker = true;  // the other walker is a game object's, filed in the buckets
    };
    // Wall rows on both sides of the walkers' row (4): squares of rows 2, 3, 5 and 6 are blocked, from
    // column lastWall on the way round through rows 2 and 3 is open.
    auto band = [](int lastWall) {
        std::vector<std::pair<int, int>> walls;
        for (int c = 0; c <= lastWall; ++c) walls.insert(walls.end(), {{c, 3}, {c, 6}});
        return walls;
    };
    const Case cases[] = {
        {"open ground", {}, 3, 6, true},
        {"open ground, long steps", {}, 40, 30, true},
        {"the side points off the walk area", band(16), 8, 12, false},
        {"the way round too long", band(8), 40, 30, false},
        {"only game objects' walkers are stepped round", {}, 3, 6, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(16, 9, c.walls);
        PathPos* walker = walkgrid::WalkerAt(location, 1, 4, 0.5f, 0.5f, c.radius);
        PathPos* blocker = c.objectBlocker ? walkgrid::ObjectWalkerAt(location, 6, 4, 0.3f, 0.4f, c.radius)
                                           : walkgrid::WalkerAt(location, 6, 4, 0.3f, 0.4f, c.radius);
        Vector3 goal;
        AreaTriangle* goalTriangle = nullptr;
        ASSERT_TRUE(walkgrid::DropAt(location, 14, 4, 0.6f, 0.5f, &goal, &goalTriangle));
        PathBuffer* path = NewPathBuffer(256);
        ASSERT_TRUE(location.Paths().FindPath(walker, goal, goalTriangle, path, 16, true));
        const float lineZ = walker->pos.z;
        bool left = false, arrived = false;
        for (int step = 0; step < 400; ++step) {
            if (!location.Paths().RequestPath(walker, c.step, 16, true)) {
                arrived = Vec3Distance(walker->pos, goal) < 0.01f;
                break;
            }
            left = left || std::fabs(walker->pos.z - lineZ) > 1.0f;
        }
        EXPECT_EQ(left, c.sidestepped);
        EXPECT_TRUE(arrived);
        location.WalkArea().area.DeletePathPos(walker);
        if (!c.objectBlocker) location.WalkArea().area.DeletePathPos(blocker);
        walkgrid::DeleteWalkers(location);
        FreePathBuffer(path);
    }
}

}  // namespace
