// A frame of the running program over a generated location of 96 x 96 squares with 300 placed models, no
// windows, at 1024 x 768: the main loop's pass (messages, clock, the fixed steps owed, the game's update
// with its script "Update", the render through the game's stages, the present) side by side with the
// location's own step, update and render (its scene and its screen overlay) called directly, with the same
// number of steps and the same clear and present. What the pass adds over the location is the ratio's excess over 1.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "EngineDevice.h"
#include "PlacedPosts.h"
#include "ScratchFolder.h"
#include "SideBySide.h"
#include "app/AppShell.h"
#include "app/Resources.h"
#include "device_api/RenderDevice.h"
#include "foundation/AppState.h"
#include "foundation/CommandLine.h"
#include "foundation/FrameClock.h"
#include "foundation/InputFrame.h"
#include "gameflow/GameFrame.h"
#include "gameflow/GameManager.h"
#include "graphics/Background.h"
#include "graphics/DisplayMode.h"
#include "graphics/Projection.h"
#include "location/Location.h"
#include "platform/window/Window.h"
#include "support/GameTexts.h"
#include "support/Mdl2Writer.h"

namespace {

constexpr int kSide = 96, kModels = 300;

struct Scene {
    bool ready = false;
    bench::ScratchFolder folder{"veltrane-game-frame-bench"};
    std::unique_ptr<Resources> resources;
    FrameDriver frame;
    int stepsLastPass = 1;
};

bool WriteFile(const char* path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

bool WriteLocation(const char* path) {
    Location location;
    SetCurrentLocation(&location);
    location.CreateGrid(kSide, kSide, 10, 10, 0.5f);
    unsigned seed = 5;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    bench::PlacePosts(location, kSide, kModels, next);
    const bool saved = location.Files().Save(path, false);
    location.Free();
    SetCurrentLocation(nullptr);
    return saved;
}

Scene& GetScene() {
    static Scene& scene = *[] {
        auto* s = new Scene;
        std::filesystem::current_path(s->folder.path);
        setenv("XDG_CONFIG_HOME", (s->folder.path / "config").c_str(), 1);
        if (!WriteFile("m/post.mdl", mdl2test::WriteMdl2({mdl2test::Rectangle("post.tga", -1, 0, 1, 20, -1)})) ||
            !WriteFile("data/lua_scripts/_main.lua", "function Update() end\nfunction Render() end\n"))
            return s;
        WriteGameTexts();
        if (!bench::StartProgram(1024, 768, s->resources) || !WriteLocation("loc\\a.trn")) return s;
        game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
        // The location goes before the program's other statics it uses.
        std::atexit([] { game.FreeLocations(); });
        s->ready = game.Current() != nullptr && RunFrame(s->frame);
        return s;
    }();
    return scene;
}

void MainLoopPass(Scene& s) {
    const int before = frameClock.frameCount;
    RunFrame(s.frame);
    s.stepsLastPass = frameClock.frameCount - before;
}

// The location's own calls: as many steps as the pass took, its update, its render between the same clear
// and present.
void LocationAlone(Scene& s) {
    Location* location = game.Current();
    for (int i = 0; i < s.stepsLastPass; ++i) location->Step();
    location->Update(InputFrame::Devices(), nullptr);
    if (uint32_t flags = background.FrameClearFlags()) renderDevice->Clear(flags, background.ClearColor(), 1.0f, 0);
    DrawBackgroundFrame();
    location->Render();
    Begin2D(0, 0);
    location->DrawEditorOverlay();
    End2D();
    PresentFrame(true);
}

void PassSideBySideWithTheLocationAlone(benchmark::State& state) {
    bench::SideBySide<Scene, GetScene, MainLoopPass, LocationAlone>(state, "passMs", "locationMs");
}
BENCHMARK(PassSideBySideWithTheLocationAlone)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
