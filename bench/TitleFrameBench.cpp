// The sample game's title screen at 1024 x 768: a pass of the main loop over the title (its scripts, the forge
// picture with its depth, the stage, the texts) side by side with an empty frame of the same program (the
// clear and the present alone); and the background's picture pass alone (clear, the picture with its depth,
// present) beside the same empty frame. What the title costs over a frame is the first ratio; the picture
// pass's share of it the second.

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "EngineDevice.h"
#include "ScratchFolder.h"
#include "SideBySide.h"
#include "app/AppShell.h"
#include "app/Resources.h"
#include "device_api/RenderDevice.h"
#include "foundation/AppState.h"
#include "foundation/CommandLine.h"
#include "foundation/FrameClock.h"
#include "gameflow/GameFrame.h"
#include "gameflow/GameManager.h"
#include "graphics/Background.h"
#include "graphics/DisplayMode.h"
#include "platform/window/Window.h"

namespace {

// Frames the title takes to bring its stage, pictures and fonts in before it is measured.
constexpr int kWarmUpFrames = 60;

// Then at most this many frames more until the title has settled: its fade in from dark done and its lines
// all in (the last 2 s of game time after the start). The passes measured alone run no frame of the game: a
// fade left half done would have every one of them also put the frame through a gamma ramp, and the title's
// frames would be measured partly without their texts.
constexpr int kMaxSettlingFrames = 2000;
constexpr double kSettledGameSeconds = 3;

bool Settled() {
    return frameClock.gameTime >= kSettledGameSeconds &&
           std::none_of(std::begin(background.gammaFader.speed), std::end(background.gammaFader.speed),
                        [](float speed) { return speed != 0; });
}

struct Scene {
    bool ready = false;
    bench::ScratchFolder folder{"veltrane-title-frame-bench"};
    std::unique_ptr<Resources> resources;
    FrameDriver frame;
};

Scene& GetScene() {
    static Scene& scene = *[] {
        auto* s = new Scene;
        std::filesystem::current_path(s->folder.path);
        setenv("XDG_CONFIG_HOME", (s->folder.path / "config").c_str(), 1);
        std::error_code linked;
        std::filesystem::create_directory_symlink(std::filesystem::path(VELT_SOURCE_DIR) / "data", "data", linked);
        if (linked || !bench::StartProgram(1024, 768, s->resources)) return s;
        // The program comes down as the game's does (the music's stream and the stage go before the statics
        // they use).
        static std::unique_ptr<Resources>* resources = &s->resources;
        std::atexit([] { AppShutdown(*resources); });
        bool running = true;
        for (int i = 0; i < kWarmUpFrames && running; ++i) running = RunFrame(s->frame);
        for (int i = 0; i < kMaxSettlingFrames && running && !Settled(); ++i) running = RunFrame(s->frame);
        s->ready = running && Settled() && background.image != nullptr;
        return s;
    }();
    return scene;
}

// A frame counts until the device has drawn it: the rasterizer draws a presented frame on its own threads
// while the program goes on, and without the wait one frame's drawing would be timed as part of the next.
void Drawn() { glFinish(); }

void TitleFrame(Scene& s) {
    RunFrame(s.frame);
    Drawn();
}

void EmptyFrame(Scene&) {
    renderDevice->Clear(kClearTarget | kClearZBuffer | kClearStencil, 0xFF000000u, 1.0f, 0);
    PresentFrame(true);
    Drawn();
}

void PicturePass(Scene&) {
    renderDevice->Clear(kClearTarget | kClearZBuffer | kClearStencil, 0xFF000000u, 1.0f, 0);
    DrawBackgroundFrame();
    PresentFrame(true);
    Drawn();
}

void TitleSideBySideWithAnEmptyFrameProcessCpu(benchmark::State& state) {
    bench::SideBySide<Scene, GetScene, TitleFrame, EmptyFrame, bench::ProcessCpuMs>(state, "titleMs", "emptyMs");
}
BENCHMARK(TitleSideBySideWithAnEmptyFrameProcessCpu)->Unit(benchmark::kMillisecond)->MinTime(3);

void PicturePassSideBySideWithAnEmptyFrameProcessCpu(benchmark::State& state) {
    bench::SideBySide<Scene, GetScene, PicturePass, EmptyFrame, bench::ProcessCpuMs>(state, "pictureMs", "emptyMs");
}
BENCHMARK(PicturePassSideBySideWithAnEmptyFrameProcessCpu)->Unit(benchmark::kMillisecond)->MinTime(3);

void TitleSideBySideWithAnEmptyFrame(benchmark::State& state) {
    bench::SideBySide<Scene, GetScene, TitleFrame, EmptyFrame>(state, "titleMs", "emptyMs");
}
BENCHMARK(TitleSideBySideWithAnEmptyFrame)->Unit(benchmark::kMillisecond)->MinTime(3);

void PicturePassSideBySideWithAnEmptyFrame(benchmark::State& state) {
    bench::SideBySide<Scene, GetScene, PicturePass, EmptyFrame>(state, "pictureMs", "emptyMs");
}
BENCHMARK(PicturePassSideBySideWithAnEmptyFrame)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
