// A location of 256 x 256 squares with 2,000 placed models and its side files, read by the location side by
// side with the cost floor of parsing the same text with Parcon and reading the side files raw; and the save
// of the same location (its text, light and walk-area files made whole).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "PlacedPosts.h"
#include "SideBySide.h"
#include "foundation/Parcon.h"
#include "foundation/WholeFile.h"
#include "location/Location.h"
#include "support/LocationFileHooks.h"
#include "support/Mdl2Writer.h"

namespace {

constexpr int kSide = 256, kModels = 2000;
constexpr size_t kMaxBytes = size_t{1} << 30;

struct Scene {
    bool ready = false;
    Location location;
    std::filesystem::path folder;
};

Scene& GetScene() {
    static Scene& scene = *[] {
        auto* s = new Scene;
        InstallLocationFileHooks();
        std::string pattern = (std::filesystem::temp_directory_path() / "veltrane-location-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return s;
        s->folder = pattern;
        std::filesystem::current_path(s->folder);
        std::filesystem::create_directories("m");
        std::filesystem::create_directories("loc");
        const std::string model = mdl2test::WriteMdl2(
            {mdl2test::Rectangle("post.tga", -1, 0, 1, 20, -1), mdl2test::Rectangle("post.tga", -1, 0, 1, 20, 1)});
        FILE* file = std::fopen("m/post.mdl", "wb");
        if (!file) return s;
        std::fwrite(model.data(), 1, model.size(), file);
        std::fclose(file);

        // The location made once, lit, saved; the files read from then on are the saved ones.
        Location& location = s->location;
        SetCurrentLocation(&location);
        location.CreateGrid(kSide, kSide, 10, 10, 0.5f);
        location.Tiles().AddTextureRecord("grass", 1, 1, 1, 1, 100);
        unsigned seed = 7;
        auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
        for (auto& vertex : location.Grid().Vertices()) {
            vertex->heightSteps = static_cast<int8_t>(next() % 4);
            vertex->UpdateHeight();
        }
        static_cast<LocationFileSite&>(location).TextureAllRects();
        bench::PlacePosts(location, kSide, kModels, next, true);
        location.WalkArea().Build(true);
        if (!location.Files().Save("loc\\bench.trn", false)) return s;
        s->ready = true;
        return s;
    }();
    return scene;
}

void LoadLocation(Scene& s) {
    s.location.Files().Load("loc\\bench.trn", 0, 0, nullptr);
    benchmark::DoNotOptimize(s.location.Placed().objects.size());
}

void ParseAndReadRaw(Scene&) {
    Parcon parcon;
    benchmark::DoNotOptimize(parcon.Parse("loc\\bench.trn", true));
    std::string col, area;
    benchmark::DoNotOptimize(LoadTextFile("loc\\bench.col", &col, kMaxBytes));
    benchmark::DoNotOptimize(LoadTextFile("loc\\bench.area", &area, kMaxBytes));
}

void LoadSideBySideWithParsing(benchmark::State& state) {
    bench::SideBySide<Scene, GetScene, LoadLocation, ParseAndReadRaw>(state, "loadMs", "parseMs");
}
BENCHMARK(LoadSideBySideWithParsing)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same, timed by the thread's processor time: both sides run on this thread alone, and on a loaded machine
// the clock's figure mostly measures the other programs.
void LoadSideBySideWithParsingThreadCpu(benchmark::State& state) {
    bench::SideBySideThreadCpu<Scene, GetScene, LoadLocation, ParseAndReadRaw>(state, "loadMs", "parseMs");
}
BENCHMARK(LoadSideBySideWithParsingThreadCpu)->Unit(benchmark::kMillisecond)->Iterations(5);

// What the load's first entry costs alone: the empty grid of that size, its trees and buckets.
void CreateGridAlone(benchmark::State& state) {
    Location location;
    for (auto _ : state) location.CreateGrid(kSide, kSide, 10, 10, 0.5f);
}
BENCHMARK(CreateGridAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

void SaveLocation(benchmark::State& state) {
    Scene& s = GetScene();
    if (!s.ready) {
        state.SkipWithError("the location could not be made");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(s.location.Files().Save("loc\\bench.trn", false));
}
BENCHMARK(SaveLocation)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
