// The sample game's loads at 1024 x 768 as the player waits for them, each side by side with its floor in one
// run: a location's load (the forge yard, the path) with its load screen and progress bar, beside the same
// load with nothing drawn (the same files read, the same textures uploaded); and a saved game's load up to its
// first frame, beside the same with the location's load screen and bar left out (the saved game's own two
// load-screen frames stay on both sides). The counter "ratio" is the load's time over its floor's.

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

#include "EngineDevice.h"
#include "ScratchFolder.h"
#include "SideBySide.h"
#include "app/AppShell.h"
#include "app/Resources.h"
#include "device_api/RenderDevice.h"
#include "foundation/FrameClock.h"
#include "gameflow/GameFrame.h"
#include "gameflow/GameManager.h"
#include "graphics/Background.h"
#include "location/LocationHooks.h"
#include "objects/ObjectsHooks.h"

namespace {

const char* const kPlaces[] = {"data\\locations\\forge_yard.trn", "data\\locations\\forge_path.trn"};

// The title's frames until it has settled: its fade in done, 3 s of game time after the start.
constexpr int kMaxSettlingFrames = 2000;
bool Settled() {
    return frameClock.gameTime >= 3 &&
           std::none_of(std::begin(background.gammaFader.speed), std::end(background.gammaFader.speed),
                        [](float speed) { return speed != 0; });
}

struct Scene {
    bool ready = false;
    bool saved = false;
    bench::ScratchFolder folder{"veltrane-load-bench"};
    std::unique_ptr<Resources> resources;
    FrameDriver frame;
    std::string saves[2];  // a game saved in each place
};

Scene& GetScene() {
    static Scene& scene = *[] {
        auto* s = new Scene;
        std::filesystem::current_path(s->folder.path);
        setenv("XDG_CONFIG_HOME", (s->folder.path / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (s->folder.path / "home").c_str(), 1);
        std::error_code linked;
        std::filesystem::create_directory_symlink(std::filesystem::path(VELT_SOURCE_DIR) / "data", "data", linked);
        if (linked || !bench::StartProgram(1024, 768, s->resources)) return s;
        static std::unique_ptr<Resources>* resources = &s->resources;
        std::atexit([] { AppShutdown(*resources); });
        // The title settles first (its fade in from dark, a gamma ramp put over every frame while it runs).
        bool running = true;
        for (int i = 0; i < kMaxSettlingFrames && running && !Settled(); ++i) running = RunFrame(s->frame);
        const bool settled = Settled();
        // Each place loaded once before anything is measured (the driver's first use of its states), and a
        // game saved in it.
        s->saved = true;
        for (int i = 0; i < 2 && running; ++i) {
            game.FreeLocations();
            game.LoadLocation(kPlaces[i], 0, 0, nullptr, false);
            running = RunFrame(s->frame);
            s->saves[i] = game.Saves().GetSaveDir(true) + (i ? "bench_path.sav" : "bench_yard.sav");
            s->saved = s->saved && game.SaveGame(s->saves[i].c_str(), "bench", false);
        }
        s->ready = running && settled && game.Current() != nullptr;
        return s;
    }();
    return scene;
}

// The load's drawing left out while it lives: the load screen, its picture and the progress bars.
class NothingDrawn {
public:
    NothingDrawn() : load(locationLoadHooks), bar(objectHooks.drawProgressBar) {
        locationLoadHooks.showLoadScreen = nullptr;
        locationLoadHooks.holdLoadPicture = nullptr;
        objectHooks.drawProgressBar = nullptr;
    }
    ~NothingDrawn() {
        locationLoadHooks = load;
        objectHooks.drawProgressBar = bar;
    }
    NothingDrawn(const NothingDrawn&) = delete;
    NothingDrawn& operator=(const NothingDrawn&) = delete;

private:
    LocationLoadHooks load;
    decltype(ObjectHooks::drawProgressBar) bar;
};

// A side counts until the device has drawn what it asked for.
void Drawn() { glFinish(); }

void LoadPlace(int which) {
    game.LoadLocation(kPlaces[which], 0, 0, nullptr, false);
    Drawn();
}

void LoadSave(Scene& s, int which) {
    game.LoadGame(s.saves[which].c_str());
    RunFrame(s.frame);
    Drawn();
}

// Rounds of the load and its floor in turn; the time of each, its place freed before it outside the time.
void SideBySideWithFloor(benchmark::State& state, bool savedGame, int which) {
    Scene& s = GetScene();
    if (!s.ready || (savedGame && !s.saved)) {
        state.SkipWithError("the scene could not be made (no render device, the sample's data or a save missing)");
        return;
    }
    double loadMs = 0, floorMs = 0;
    int round = 0;
    for (auto _ : state) {
        for (bool drawing : {true, false}) {
            state.PauseTiming();
            // A saved game read last is not read again: the two saves take turns, each side loading each.
            const int save = (which + round + (drawing ? 0 : 1)) % 2;
            if (!savedGame) game.FreeLocations();
            Drawn();
            state.ResumeTiming();
            const double t0 = bench::ClockMs();
            {
                std::unique_ptr<NothingDrawn> floor(drawing ? nullptr : new NothingDrawn);
                if (savedGame)
                    LoadSave(s, save);
                else
                    LoadPlace(which);
            }
            (drawing ? loadMs : floorMs) += bench::ClockMs() - t0;
        }
        ++round;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["loadMs"] = loadMs / n;
    state.counters["floorMs"] = floorMs / n;
    state.counters["ratio"] = floorMs > 0 ? loadMs / floorMs : 0;
}

void YardLoadSideBySideWithItsFloor(benchmark::State& state) { SideBySideWithFloor(state, false, 0); }
BENCHMARK(YardLoadSideBySideWithItsFloor)->Unit(benchmark::kMillisecond)->Iterations(8);

void PathLoadSideBySideWithItsFloor(benchmark::State& state) { SideBySideWithFloor(state, false, 1); }
BENCHMARK(PathLoadSideBySideWithItsFloor)->Unit(benchmark::kMillisecond)->Iterations(8);

void SavedGameLoadSideBySideWithItsFloor(benchmark::State& state) { SideBySideWithFloor(state, true, 0); }
BENCHMARK(SavedGameLoadSideBySideWithItsFloor)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
