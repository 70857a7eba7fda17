// ComputeLights on a location of 128 x 128 squares over rolling ground with 300 placed posts and 20 light
// points: the casters of each vertex and model found by their shadow rectangles, side by side with the same
// pass trying every other object as a caster (the colours are checked equal before timing). Then the
// editor's autosave of that location (its text, light and walk-area files), which stalls the frame it
// falls on.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "SideBySide.h"
#include "foundation/AppState.h"
#include "foundation/FrameClock.h"
#include "foundation/InputFrame.h"
#include "location/Location.h"
#include "location_objects/DevLightPoint.h"
#include "location_objects/DevModel.h"
#include "location_objects/EditorInput.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/LocationModel.h"
#include "support/LocationFileHooks.h"
#include "support/Mdl2Writer.h"

namespace {

constexpr int kSide = 128, kModels = 300, kLights = 20;

struct Scene {
    bool ready = false;
    Location location;
};

// What the lighting leaves: every vertex colour and every model's baked colours.
std::vector<uint32_t> Colours(Location& location) {
    std::vector<uint32_t> colours;
    for (const auto& v : location.Grid().Vertices()) colours.push_back(v->color);
    for (PlacedObject* object : location.Placed().objects)
        if (auto* model = dynamic_cast<LocationModel*>(object); model && model->BakedLight())
            for (const auto& mesh : *model->BakedLight()) colours.insert(colours.end(), mesh.begin(), mesh.end());
    return colours;
}

Scene& GetScene() {
    static Scene& scene = *[] {
        auto* s = new Scene;
        static bench::ScratchFolder folder("veltrane-lights-bench");
        std::filesystem::current_path(folder.path);
        InstallLocationFileHooks();
        std::filesystem::create_directories("m");
        const std::string model = mdl2test::WriteMdl2(
            {mdl2test::Rectangle("post.tga", -1, 0, 1, 20, -1), mdl2test::Rectangle("post.tga", -1, 0, 1, 20, 1)});
        FILE* file = std::fopen("m/post.mdl", "wb");
        if (!file) return s;
        std::fwrite(model.data(), 1, model.size(), file);
        std::fclose(file);

        Location& location = s->location;
        SetCurrentLocation(&location);
        location.CreateGrid(kSide, kSide, 10, 10, 0.5f);
        unsigned seed = 11;
        auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
        for (auto& vertex : location.Grid().Vertices()) {
            vertex->heightSteps = static_cast<int8_t>((vertex->column / 16 + vertex->row / 16) % 3);
            vertex->UpdateHeight();
        }
        for (auto& cell : location.Grid().Cells()) cell->Update(false);
        for (auto& rect : location.Grid().Rects()) rect->UpdateCorners();
        const float half = kSide * 10 / 2.0f - 20;
        auto anywhere = [&] { return static_cast<float>(next() % 10000) / 10000 * 2 * half - half; };
        for (int i = 0; i < kModels; ++i) {
            auto* placed = new LocationModel;
            placed->part.SetModelByName("m\\post.mdl");
            placed->SetLocation(&location);
            placed->SetPosition({anywhere(), 0, anywhere()});
            AddPlacedObject(&location, placed);
            placed->Refresh(0);
        }
        for (int i = 0; i < kLights; ++i) {
            auto* light = new DevLightPoint;
            auto* shown = new DevModel;
            const Vector3 at{anywhere(), 15, anywhere()};
            shown->SetLocation(&location);
            shown->SetPosition(at);
            shown->SetDevObject(light);
            AddPlacedObject(&location, shown);
            location.DevObjects().Add(light);
            light->light = {0xFFFFB060, 120, 0, 1, 0.5f, at};
        }
        // The two passes must agree before either is timed.
        location.Lighting().Run(true);
        const std::vector<uint32_t> byRectangles = Colours(location);
        location.Lighting().everyObjectCasts = true;
        location.Lighting().Run(true);
        location.Lighting().everyObjectCasts = false;
        if (Colours(location) != byRectangles) return s;
        s->ready = true;
        return s;
    }();
    return scene;
}

void ByShadowRectangles(Scene& s) { s.location.Lighting().Run(true); }

void TryingEveryObject(Scene& s) {
    s.location.Lighting().everyObjectCasts = true;
    s.location.Lighting().Run(true);
    s.location.Lighting().everyObjectCasts = false;
}

// The counter "ratio": the pass by shadow rectangles over the pass trying every object (at most 0.2 wanted).
void ComputeLightsSideBySide(benchmark::State& state) {
    bench::SideBySide<Scene, GetScene, ByShadowRectangles, TryingEveryObject>(state, "rectanglesMs", "everyObjectMs");
}
BENCHMARK(ComputeLightsSideBySide)->Unit(benchmark::kMillisecond)->Iterations(3);

// The editor's autosave of the lit location, in the folder the editor uses.
void Autosave(benchmark::State& state) {
    Scene& s = GetScene();
    if (!s.ready) {
        state.SkipWithError("the location could not be made, or the two passes disagree");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(s.location.Files().Save("data\\locations\\autosave\\bench_autosave.trn", false));
}
BENCHMARK(Autosave)->Unit(benchmark::kMillisecond)->Iterations(5);

// The editor's frame the autosave falls on (the save through the editor's own path, under the name's file)
// side by side with an ordinary editor frame of the same location: the stall one frame in every
// autosaveSetting seconds carries.
void EditorFrame(Scene& s, float timer) {
    autosaveSetting = 60;
    frameClock.actFrameTime = 0.05;
    s.location.Editor().autosaveStarted = true;
    s.location.Editor().autosaveTimer = timer;
    EditorUpdate(s.location, InputFrame::Devices());
}
void AutosavingFrame(Scene& s) { EditorFrame(s, 0.01f); }
void OrdinaryFrame(Scene& s) { EditorFrame(s, 60); }

// The counter "ratio": the autosaving frame over the ordinary one.
void EditorAutosaveFrameSideBySide(benchmark::State& state) {
    GetScene().location.SetName("bench");
    bench::SideBySide<Scene, GetScene, AutosavingFrame, OrdinaryFrame>(state, "autosaveFrameMs", "plainFrameMs");
}
BENCHMARK(EditorAutosaveFrameSideBySide)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
