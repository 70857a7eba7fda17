// Placing 1,000 extended models whose variant fills a circle of half-cells, beside placing the same models
// in their one centre half-cell, on a generated location of 80 x 80 squares. The counters report the
// half-cells the circle placements covered and the models placed.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "ScratchFolder.h"
#include "location/Location.h"
#include "location/LocationPicks.h"
#include "location_objects/LocationModel.h"
#include "models/ExtendedModel.h"
#include "support/Mdl2Writer.h"
#include "support/PlacedObjectHooks.h"

namespace {

constexpr int kModels = 1000;
constexpr int kSquares = 80;
constexpr int kColumns = 2 * kSquares + 1;

struct Scene {
    bool ready = false;
    std::unique_ptr<Location> location;
    std::vector<ExtendedModel*> models;
    std::vector<int> centres;
    int coveredCells = 0;
    int placed = 0;
};

Scene& GetScene() {
    static Scene scene;
    static bool made = [] {
        static bench::ScratchFolder folder("veltrane-extmodel-bench");
        std::filesystem::current_path(folder.path);
        std::filesystem::create_directories("m");
        std::filesystem::create_directories("defs");
        std::ofstream("m/rock.mdl", std::ios::binary)
            << mdl2test::WriteMdl2({mdl2test::Rectangle("a.tga", -1, 0, 1, 2)});
        // Radius 10 at size 12: the 13 half-cells within two of the centre.
        std::ofstream("defs/rock.txt") << "(mdl (fileName \"m\\\\rock.mdl\") (size 12) (fillType \"circle\" 10))\n";
        InstallPlacedObjectHooks();
        scene.location = std::make_unique<Location>();
        scene.location->CreateGrid(kSquares, kSquares, 10, 10, 1);
        for (int i = 0; i < kModels; ++i) {
            auto* model = new ExtendedModel;
            model->SetLocation(scene.location.get());
            if (!model->Create("defs\\rock.txt", 0)) return false;
            // Five half-cells apart: the circles never share a half-cell.
            const int c = 5 + 5 * (i % 32), r = 5 + 5 * (i / 32);
            model->SetPosition(scene.location->Grid().CellAt(c, r)->centre);
            scene.location->Placed().Add(model);
            scene.models.push_back(model);
            scene.centres.push_back(r * kColumns + c);
        }
        scene.ready = true;
        return true;
    }();
    (void)made;
    return scene;
}

// Every model placed in its cells: with the circle fill, or in its one centre half-cell as a model without
// a fill is. Answers the models placed.
int Place(Scene& s, bool fill) {
    LocationPicks& picks = s.location->Picks();
    int placed = 0;
    for (size_t i = 0; i < s.models.size(); ++i) {
        ExtendedModel* model = s.models[i];
        if (fill) {
            placed += picks.PlaceObjectInCells(model, s.centres[i], false, nullptr) ? 1 : 0;
            continue;
        }
        TerrainCell* cell = s.location->Grid().Cells()[static_cast<size_t>(s.centres[i])].get();
        std::vector<CoveredCell> cells;
        if (model->GetCoveredCells(cell->column, cell->row, cells, false, false) && cell->AddVertexObject(model))
            ++placed;
    }
    return placed;
}

// The half-cells holding a model, then every model out of the cells again (not timed).
void Clear(Scene& s) {
    s.coveredCells = 0;
    for (const auto& cell : s.location->Grid().Cells())
        for (SceneObject* over : cell->overObjects) s.coveredCells += over ? 1 : 0;
    for (ExtendedModel* model : s.models) s.location->Picks().RemoveObjectFromCells(model);
}

// Placing with circles and placing in the centres, each timed on its own in every iteration, the counter
// "ratio" the circles' time over the centres'; the counters report the models placed and the half-cells
// the circles covered.
void CirclesBesideCentres(benchmark::State& state) {
    Scene& s = GetScene();
    if (!s.ready) {
        state.SkipWithError("the scene could not be made");
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration circles{}, centres{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        s.placed = Place(s, true);
        circles += Clock::now() - t0;
        state.PauseTiming();
        Clear(s);
        state.ResumeTiming();
        t0 = Clock::now();
        Place(s, false);
        centres += Clock::now() - t0;
        state.PauseTiming();
        const int covered = s.coveredCells;
        Clear(s);
        s.coveredCells = covered;
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["circlesMs"] = std::chrono::duration<double, std::milli>(circles).count() / n;
    state.counters["centresMs"] = std::chrono::duration<double, std::milli>(centres).count() / n;
    state.counters["ratio"] =
        centres.count() > 0 ? static_cast<double>(circles.count()) / static_cast<double>(centres.count()) : 0;
    state.counters["placed"] = s.placed;
    state.counters["coveredCells"] = s.coveredCells;
}

// A fixed count: taking the models out again is far slower than placing them and is not timed.
BENCHMARK(CirclesBesideCentres)->Name("Place1000ExtendedModels")->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
