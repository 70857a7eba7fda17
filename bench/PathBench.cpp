// Paths on a 128 x 128 location with scattered walls: the location's square search side by side with a plain
// A* over the same square graph and window (the setup checks that both find paths of the same number of
// squares), for goals within a moving object's planning radius (12 squares) and for goals across the whole
// grid; then a full path with smoothing, and the walking step per walker and frame.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <queue>
#include <random>
#include <vector>

#include "collision/PathBuffer.h"
#include "location/Location.h"
#include "support/WalkGrid.h"

namespace {

constexpr int kSide = 128;
constexpr int kPairs = 256;
constexpr int kWalkers = 32;
constexpr int kPlanningRadius = 12;

using Pairs = std::vector<std::pair<TerrainRect*, TerrainRect*>>;

struct Scene {
    Location location;
    Pairs pairs;     // connected squares 6 to 12 squares apart, found within the planning radius
    Pairs farPairs;  // connected squares at least a quarter of the grid apart, over the whole grid
    // A*'s per-square records; a search's own stamp marks those it wrote.
    std::vector<int> cost;
    std::vector<uint32_t> seen;
    std::vector<uint8_t> closed;
    uint32_t stamp = 0;

    Scene() {
        std::mt19937 random(11);
        std::uniform_int_distribution<int> percent(0, 99);
        walkgrid::Make(location, kSide, kSide, [&](int, int) { return percent(random) < 4 ? walkgrid::kWall : 0.0f; });
        location.WalkArea().Build(true);
        pathBuffer = NewPathBuffer(kSharedPathPoints);
        detourPathBuffer = NewPathBuffer(kSharedPathPoints);
        cost.assign(location.Grid().Rects().size(), 0);
        seen.assign(location.Grid().Rects().size(), 0);
        closed.assign(location.Grid().Rects().size(), 0);
        std::uniform_int_distribution<int> across(0, kSide - 1), near(-kPlanningRadius, kPlanningRadius);
        std::vector<TerrainRect*> list;
        auto collect = [&](Pairs& out, int radius, auto pick) {
            while (out.size() < kPairs) {
                auto [a, b] = pick();
                if (!a || !b || !a->GroundWalkable() || !b->GroundWalkable()) continue;
                if (!location.Paths().FindRectPath(a, b, &list, radius, 0)) continue;
                int steps = AStar(a, b, radius);
                if (steps != static_cast<int>(list.size())) {
                    std::fprintf(stderr, "square search %zu squares, A* %d\n", list.size(), steps);
                    std::abort();
                }
                out.push_back({a, b});
            }
        };
        collect(pairs, kPlanningRadius, [&] {
            TerrainRect* a = location.Grid().RectAt(across(random), across(random));
            TerrainRect* b = location.Grid().RectAt(a->Column() + near(random), a->Row() + near(random));
            bool apart = b && std::abs(a->Column() - b->Column()) + std::abs(a->Row() - b->Row()) >= 6;
            return std::make_pair(a, apart ? b : nullptr);
        });
        collect(farPairs, kSide, [&] {
            TerrainRect* a = location.Grid().RectAt(across(random), across(random));
            TerrainRect* b = location.Grid().RectAt(across(random), across(random));
            return std::make_pair(a, std::abs(a->Column() - b->Column()) >= kSide / 4 ? b : nullptr);
        });
    }
    ~Scene() {
        FreePathBuffer(pathBuffer);
        FreePathBuffer(detourPathBuffer);
        pathBuffer = detourPathBuffer = nullptr;
    }

    int Index(const TerrainRect* rect) const { return rect->Row() * kSide + rect->Column(); }

    // A* with the Manhattan distance over the squares and their open sides inside the window of radius
    // squares around the start; the number of squares of the path (start and goal included), 0 when none.
    int AStar(const TerrainRect* start, const TerrainRect* goal, int radius) {
        ++stamp;
        auto costOf = [&](int at) { return seen[at] == stamp ? cost[at] : INT32_MAX; };
        auto isClosed = [&](int at) { return seen[at] == stamp && closed[at]; };
        auto setCost = [&](int at, int value) {
            if (seen[at] != stamp) closed[at] = 0;
            seen[at] = stamp;
            cost[at] = value;
        };
        using Entry = std::pair<int, const TerrainRect*>;  // estimated total, square
        auto later = [](const Entry& a, const Entry& b) { return a.first > b.first; };
        std::priority_queue<Entry, std::vector<Entry>, decltype(later)> open(later);
        auto guess = [goal](const TerrainRect* r) {
            return std::abs(r->Column() - goal->Column()) + std::abs(r->Row() - goal->Row());
        };
        setCost(Index(start), 0);
        open.push({guess(start), start});
        while (!open.empty()) {
            const TerrainRect* rect = open.top().second;
            open.pop();
            int at = Index(rect);
            if (isClosed(at)) continue;
            if (rect == goal) return cost[at] + 1;
            closed[at] = 1;
            for (int side = 0; side < 4; ++side) {
                const TerrainRect* next = rect->Neighbours()[side];
                if (!next || !rect->OpenSides()[side] || next->WalkTriangleIndex1() < 0) continue;
                if (std::abs(next->Column() - start->Column()) > radius ||
                    std::abs(next->Row() - start->Row()) > radius)
                    continue;
                int to = Index(next);
                if (isClosed(to) || cost[at] + 1 >= costOf(to)) continue;
                setCost(to, cost[at] + 1);
                open.push({cost[to] + guess(next), next});
            }
        }
        return 0;
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

void FindRectPaths(benchmark::State& state, const Pairs& pairs, int radius) {
    Scene& s = TheScene();
    std::vector<TerrainRect*> list;
    size_t i = 0;
    for (auto _ : state) {
        auto [a, b] = pairs[i++ % pairs.size()];
        benchmark::DoNotOptimize(s.location.Paths().FindRectPath(a, b, &list, radius, 0));
    }
}
void PlainAStar(benchmark::State& state, const Pairs& pairs, int radius) {
    Scene& s = TheScene();
    size_t i = 0;
    for (auto _ : state) {
        auto [a, b] = pairs[i++ % pairs.size()];
        benchmark::DoNotOptimize(s.AStar(a, b, radius));
    }
}
void BM_FindRectPath(benchmark::State& state) { FindRectPaths(state, TheScene().pairs, kPlanningRadius); }
void BM_PlainAStar(benchmark::State& state) { PlainAStar(state, TheScene().pairs, kPlanningRadius); }
void BM_FindRectPathAcross(benchmark::State& state) { FindRectPaths(state, TheScene().farPairs, kSide); }
void BM_PlainAStarAcross(benchmark::State& state) { PlainAStar(state, TheScene().farPairs, kSide); }

// Planning a walker's smoothed path between the pairs' squares.
void BM_FindPathSmoothed(benchmark::State& state) {
    Scene& s = TheScene();
    PathPos* walker = s.location.WalkArea().area.NewPathPos();
    PathBuffer* path = NewPathBuffer(kSharedPathPoints);
    size_t i = 0;
    for (auto _ : state) {
        auto [a, b] = s.pairs[i++ % s.pairs.size()];
        walker->pos = walkgrid::Centre(s.location, a->Column(), a->Row()) + Vector3{1, 0, -1};
        walker->pTri = static_cast<AreaTriangle*>(const_cast<void*>(a->WalkLeaf().pTriangle1));
        Vector3 goal = walkgrid::Centre(s.location, b->Column(), b->Row()) + Vector3{1, 0, -1};
        auto* goalTriangle = static_cast<AreaTriangle*>(const_cast<void*>(b->WalkLeaf().pTriangle1));
        benchmark::DoNotOptimize(s.location.Paths().FindPath(walker, goal, goalTriangle, path, kPlanningRadius, true));
    }
    s.location.WalkArea().area.DeletePathPos(walker);
    FreePathBuffer(path);
}

// kWalkers walkers crossing one area toward each other's starts, one walking step each per frame; the time
// is per walker and frame (a walk that ends is planned again).
void BM_RequestPathPerWalker(benchmark::State& state) {
    Scene& s = TheScene();
    struct Walk {
        PathPos* walker;
        Object3D* object;  // the walker's, filed in the buckets after each step as a moving object files itself
        PathBuffer* path;
        std::pair<TerrainRect*, TerrainRect*> ends;
        bool back = false;
    };
    std::vector<Walk> walks;
    auto plan = [&](Walk& w) {
        TerrainRect* to = w.back ? w.ends.first : w.ends.second;
        Vector3 goal = walkgrid::Centre(s.location, to->Column(), to->Row()) + Vector3{1, 0, -1};
        auto* goalTriangle = static_cast<AreaTriangle*>(const_cast<void*>(to->WalkLeaf().pTriangle1));
        if (!w.walker->pTri ||
            !s.location.Paths().FindPath(w.walker, goal, goalTriangle, w.path, kPlanningRadius, true)) {
            TerrainRect* from = w.back ? w.ends.second : w.ends.first;
            static_cast<LocationView&>(s.location)
                .DropPointOnArea(walkgrid::Centre(s.location, from->Column(), from->Row()) + Vector3{1, 0, -1},
                                 &w.walker->pos, &w.walker->pTri);
            s.location.Paths().FindPath(w.walker, goal, goalTriangle, w.path, kPlanningRadius, true);
        }
        w.back = !w.back;
    };
    for (int i = 0; i < kWalkers; ++i) {
        const auto& ends = s.pairs[static_cast<size_t>(i)];
        Object3D* object = nullptr;
        PathPos* walker = walkgrid::ObjectWalkerAtPoint(
            s.location, walkgrid::Centre(s.location, ends.first->Column(), ends.first->Row()) + Vector3{1, 0, -1}, 4,
            &object);
        Walk w{walker, object, NewPathBuffer(kSharedPathPoints), ends};
        plan(w);
        walks.push_back(w);
    }
    for (auto _ : state) {
        for (Walk& w : walks) {
            if (!s.location.Paths().RequestPath(w.walker, 1.5f, kPlanningRadius, true)) plan(w);
            walkgrid::File(s.location, w.object);
        }
    }
    state.SetItemsProcessed(state.iterations() * kWalkers);
    for (Walk& w : walks) FreePathBuffer(w.path);
    s.location.Objects()->Clear();  // the objects with their walkers
}

BENCHMARK(BM_FindRectPath);
BENCHMARK(BM_PlainAStar);
BENCHMARK(BM_FindRectPathAcross);
BENCHMARK(BM_PlainAStarAcross);
BENCHMARK(BM_FindPathSmoothed);
BENCHMARK(BM_RequestPathPerWalker);

}  // namespace
