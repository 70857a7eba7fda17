// A 256 x 256 basin flooded from its centre and drained again (each with the shore's wave emitters made
// anew), side by side with the same squares filled and dried in a plain loop with the same shore passes:
// what the depth-first walk over the squares costs above touching each square once.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "SideBySide.h"
#include "location/Location.h"

namespace {

constexpr int kSide = 256;

struct Basin {
    Location location;
    bool ready = false;
    int centre = 0;

    Basin() {
        location.CreateGrid(kSide, kSide, 10, 10, 1);
        // A bowl: the rim at 40 steps, the floor sinking toward the middle, an island of 20 in the centre.
        for (auto& v : location.Grid().Vertices()) {
            const int dx = std::abs(v->column - kSide / 2), dz = std::abs(v->row - kSide / 2);
            const int d = std::max(dx, dz);
            v->heightSteps = static_cast<int8_t>(d >= kSide / 2 ? 40 : d < 4 ? 20 : d / 16);
        }
        for (auto& rect : location.Grid().Rects()) rect->UpdateCorners();
        centre = (kSide / 2) * kSide + kSide / 2 + 10;
        location.Ground().FloodWater(centre, 10, true);
        int wet = 0;
        for (auto& rect : location.Grid().Rects()) wet += rect->HasWater() ? 1 : 0;
        location.Ground().DrainWater(centre, true);
        // The island stays dry, everything else floods.
        ready = wet > kSide * kSide / 2 && wet < kSide * kSide;
    }
};

Basin& TheBasin() {
    static Basin basin;
    return basin;
}

void FloodAndDrain(Basin& b) {
    b.location.Ground().FloodWater(b.centre, 10, true);
    b.location.Ground().DrainWater(b.centre, true);
}

void PlainLoop(Basin& b) {
    const int level = 10 + b.location.Grid().Rects()[static_cast<size_t>(b.centre)]->MinStep();
    for (auto& rect : b.location.Grid().Rects()) {
        if (level - rect->MinStep() <= 0) continue;
        rect->SetWater(static_cast<uint8_t>(level - rect->MinStep()), static_cast<int8_t>(level - 1));
        rect->UpdateWaterCorners();
        rect->UpdateBounds();
    }
    b.location.Ground().SetWaterWavesGenerators();
    for (auto& rect : b.location.Grid().Rects()) {
        if (!rect->HasWater()) continue;
        rect->Drain();
        rect->UpdateWaterCorners();
        rect->UpdateBounds();
    }
    b.location.Ground().SetWaterWavesGenerators();
}

void BM_FloodBasin(benchmark::State& state) { bench::Frames<Basin, TheBasin, FloodAndDrain>(state); }
void BM_FloodBasinVsPlainLoop(benchmark::State& state) {
    bench::SideBySide<Basin, TheBasin, FloodAndDrain, PlainLoop>(state, "floodMs", "loopMs");
}

BENCHMARK(BM_FloodBasin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodBasinVsPlainLoop)->Unit(benchmark::kMillisecond);

}  // namespace
