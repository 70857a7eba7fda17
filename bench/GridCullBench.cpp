// The view test of a 256 x 256 location grid on the real device (Mesa, offscreen): the terrain tree's cull,
// which settles whole blocks inside or outside the view at once, side by side with a test of every square's
// box; the setup checks that both leave the same squares in view.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "device_api/RenderDevice.h"
#include "graphics/DisplayMode.h"
#include "location/Location.h"
#include "platform/window/Window.h"

namespace {

constexpr int kSide = 256;
constexpr float kSquare = 10;

struct Scene {
    RenderDevice* pDevice = nullptr;
    Location location;
    bool ready = false;
};

// Every square's own view test, as the tree would give it without its blocks.
void CullEverySquare(Location& location) {
    for (auto& rect : location.Grid().Rects()) rect->Cull();
}

Scene& GetScene() {
    static Scene& scene = *[] {
        auto* s = new Scene;
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string error;
        if (!platform::InitVideo(&error)) return s;
        PrepareDeviceWindow();
        void* window = platform::CreateNativeWindow("bench", false, 0, 0, 256, 256);
        if (!window) return s;
        CreateRenderDevice(&s->pDevice);
        if (!s->pDevice || !s->pDevice->Init() ||
            s->pDevice->SetDisplayMode(window, s->pDevice->pAdapterList, -1, 1) != 0)
            return s;
        renderDevice = s->pDevice;
        // A camera 300 units above the grid looking down at a slant: a few thousand squares in view.
        const float zNear = 3, zFar = 3000, w = 2 * zNear;
        Vector3 eye{0, 0, zNear};
        s->pDevice->SetProjection(false, -w / 2, -w / 2, w / 2, w / 2, 0, zNear - zFar, &eye);
        // The device takes the direction from the scene toward the eye.
        Vector3 position{0, 300, -400}, direction{0, 0.6f, -0.8f}, up{0, 0.8f, 0.6f};
        s->pDevice->SetView(&position, &direction, &up);
        Location& location = s->location;
        location.CreateGrid(kSide, kSide, kSquare, kSquare, 1);
        for (auto& v : location.Grid().Vertices())
            v->position.y = 20 + std::sin(v->column * 0.21f) * 15 + std::cos(v->row * 0.17f) * 12;
        for (auto& rect : location.Grid().Rects()) rect->FlagBoundsDirty();
        location.Grid().TerrainTree()->UpdateBounds();
        // Same squares in view either way.
        location.Grid().TerrainTree()->Cull();
        std::vector<bool> inView;
        for (auto& rect : location.Grid().Rects()) inView.push_back(rect->visibility != 0);
        CullEverySquare(location);
        for (size_t i = 0; i < inView.size(); ++i) {
            if (inView[i] != (location.Grid().Rects()[i]->visibility != 0)) {
                std::fprintf(stderr, "square %zu: the tree and the square disagree\n", i);
                return s;
            }
        }
        s->ready = true;
        return s;
    }();
    return scene;
}

void BM_CullTree(benchmark::State& state) {
    Scene& s = GetScene();
    if (!s.ready) {
        state.SkipWithError("no render device");
        return;
    }
    for (auto _ : state) s.location.Grid().TerrainTree()->Cull();
    int shown = 0;
    for (auto& rect : s.location.Grid().Rects()) shown += rect->visibility != 0;
    state.counters["squares_in_view"] = shown;
}

void BM_CullEverySquare(benchmark::State& state) {
    Scene& s = GetScene();
    if (!s.ready) {
        state.SkipWithError("no render device");
        return;
    }
    for (auto _ : state) CullEverySquare(s.location);
}

}  // namespace

BENCHMARK(BM_CullTree);
BENCHMARK(BM_CullEverySquare);
