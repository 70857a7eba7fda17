// A switch between two generated locations of 128 x 128 squares with 500 placed models each, made by the
// game manager at its update: into a location loaded from its files (the one left before dropped) side by
// side with a re-entry of a location still loaded.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "PlacedPosts.h"
#include "ScratchFolder.h"
#include "SideBySide.h"
#include "foundation/InputFrame.h"
#include "gameflow/GameManager.h"
#include "location/Location.h"
#include "location_objects/DevModel.h"
#include "location_objects/LocationModel.h"
#include "support/LocationFileHooks.h"
#include "support/Mdl2Writer.h"

namespace {

constexpr int kSide = 128, kModels = 500;

struct Scene {
    bool ready = false;
    bench::ScratchFolder folder{"veltrane-travel-bench"};
};

bool WriteLocation(const char* path, unsigned seed) {
    Location location;
    SetCurrentLocation(&location);
    location.CreateGrid(kSide, kSide, 10, 10, 0.5f);
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    bench::PlacePosts(location, kSide, kModels, next);
    auto* point = new DevPoint;
    auto* model = new DevModel;
    model->SetLocation(&location);
    model->SetDevObject(point);
    AddPlacedObject(&location, model);
    location.DevObjects().Add(point);
    point->SetName("p");
    const bool saved = location.Files().Save(path, false);
    location.Free();
    SetCurrentLocation(nullptr);
    return saved;
}

Scene& GetScene() {
    static Scene& scene = *[] {
        auto* s = new Scene;
        InstallLocationFileHooks();
        std::filesystem::current_path(s->folder.path);
        std::filesystem::create_directories("m");
        std::filesystem::create_directories("loc");
        const std::string model = mdl2test::WriteMdl2({mdl2test::Rectangle("post.tga", -1, 0, 1, 20, -1)});
        FILE* file = std::fopen("m/post.mdl", "wb");
        if (!file) return s;
        std::fwrite(model.data(), 1, model.size(), file);
        std::fclose(file);
        if (!WriteLocation("loc\\a.trn", 7) || !WriteLocation("loc\\b.trn", 11)) return s;
        game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
        // The locations go before the program's other statics they use.
        std::atexit([] { game.FreeLocations(); });
        s->ready = game.Current() != nullptr;
        return s;
    }();
    return scene;
}

// From a into b, which is not loaded: b is read from its files.
void FreshLoad(Scene&) {
    game.DropLocation(game.FindLoaded("loc\\b.trn"));
    game.RequestTeleport("loc\\b.trn", "p", 0);
    game.Update(InputFrame::Devices());
    benchmark::DoNotOptimize(game.Current());
}

// From b back into a, still loaded.
void ReEntry(Scene&) {
    game.RequestTeleport("loc\\a.trn", "p", 0);
    game.Update(InputFrame::Devices());
    benchmark::DoNotOptimize(game.Current());
}

void SwitchFreshSideBySideWithReEntry(benchmark::State& state) {
    bench::SideBySide<Scene, GetScene, FreshLoad, ReEntry>(state, "freshMs", "reEntryMs");
}
BENCHMARK(SwitchFreshSideBySideWithReEntry)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
