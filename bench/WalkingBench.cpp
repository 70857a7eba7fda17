// Game objects walking on a location's walk area, side by side with the same walks made on the walk area's
// own walkers: one walking step per walker and frame through the objects' walkers (each step first brings
// every walker of the location up to what its object wrote) against the location's step on the area
// walkers directly. A walk that ends is planned again back to where it started, the same in both; after each
// step the object is filed in the buckets under its walker, as a moving object files itself.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "collision/PathPos.h"
#include "location/Location.h"
#include "location/LocationWalker.h"
#include "objects/MovingObject.h"
#include "support/WalkGrid.h"

namespace {

constexpr int kSide = 48;
constexpr int kRadius = 60;  // squares: every search reaches across the grid
constexpr float kStep = 1.0f;

struct Scene {
    walkgrid::SharedBuffers buffers;
    Location location;
    std::vector<MovingObject*> movers;
    std::vector<Vector3> starts, goals;
    std::vector<std::unique_ptr<PathView>> paths;

    explicit Scene(int count) {
        // Pillars every fourth vertex of every fourth row: the walks wind between them.
        walkgrid::Make(location, kSide, kSide,
                       [](int column, int row) { return column % 4 == 2 && row % 4 == 2 ? walkgrid::kWall : 0.0f; });
        location.WalkArea().Build(true);
        for (int i = 0; i < count; ++i) {
            auto* mover = new MovingObject();
            mover->Footing().SetWalkerRadius(4);
            mover->SetPathRadius(kRadius);
            location.Objects()->Add(mover, -1);
            const int row = (i * 7) % kSide;
            mover->PlaceOnArea(walkgrid::Centre(location, 0, row), false);
            static_cast<LocationWalker*>(mover->Footing().Walker())->Sync();
            walkgrid::File(location, mover);
            movers.push_back(mover);
            starts.push_back(walkgrid::Centre(location, 0, row));
            goals.push_back(walkgrid::Centre(location, kSide - 1, (row + kSide / 2) % kSide));
            paths.emplace_back(static_cast<LocationView&>(location).NewPath(MovingObject::kPathPoints));
        }
    }
    ~Scene() { paths.clear(); }

    // Plans walker i's walk toward its goal (and swaps goal and start for the next one).
    template <class Plan>
    void Replan(size_t i, Plan plan) {
        Vector3 goal;
        AreaTriangle* triangle = nullptr;
        if (static_cast<LocationView&>(location).DropPointOnArea(goals[i], &goal, &triangle)) plan(goal, triangle);
        std::swap(starts[i], goals[i]);
    }
};

void BM_WalkStepThroughObjects(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    Location& location = scene.location;
    for (size_t i = 0; i < scene.movers.size(); ++i)
        scene.Replan(i, [&](const Vector3& goal, AreaTriangle* triangle) {
            static_cast<LocationView&>(location).FindPath(scene.movers[i]->Footing().Walker(), goal, triangle,
                                                          scene.paths[i].get(), kRadius, true);
        });
    for (auto _ : state) {
        for (size_t i = 0; i < scene.movers.size(); ++i) {
            WalkerView* walker = scene.movers[i]->Footing().Walker();
            if (!static_cast<LocationView&>(location).RequestPath(walker, kStep, kRadius))
                scene.Replan(i, [&](const Vector3& goal, AreaTriangle* triangle) {
                    static_cast<LocationView&>(location).FindPath(walker, goal, triangle, scene.paths[i].get(), kRadius,
                                                                  true);
                });
            walkgrid::File(location, scene.movers[i]);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene.movers.size()));
}
BENCHMARK(BM_WalkStepThroughObjects)->Arg(16)->Arg(64);

void BM_WalkStepOnAreaWalkers(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    Location& location = scene.location;
    std::vector<PathPos*> walkers;
    for (MovingObject* mover : scene.movers) {
        PathPos* walker = static_cast<LocationWalker*>(mover->Footing().Walker())->Sync();
        walkers.push_back(walker);
    }
    auto buffer = [&](size_t i) { return static_cast<LocationPath*>(scene.paths[i].get())->buffer; };
    for (size_t i = 0; i < walkers.size(); ++i)
        scene.Replan(i, [&](const Vector3& goal, AreaTriangle* triangle) {
            location.Paths().FindPath(walkers[i], goal, triangle, buffer(i), kRadius, true);
        });
    for (auto _ : state) {
        for (size_t i = 0; i < walkers.size(); ++i) {
            if (!location.Paths().RequestPath(walkers[i], kStep, kRadius, true))
                scene.Replan(i, [&](const Vector3& goal, AreaTriangle* triangle) {
                    location.Paths().FindPath(walkers[i], goal, triangle, buffer(i), kRadius, true);
                });
            walkgrid::File(location, scene.movers[i]);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(walkers.size()));
}
BENCHMARK(BM_WalkStepOnAreaWalkers)->Arg(16)->Arg(64);

}  // namespace
