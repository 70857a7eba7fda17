// The stencil shadows' darkening at 1024 x 768 on the real device, as the game draws it each frame: a few
// characters' shadows marked in the stencil, then the overlay in screen pixels. Side by side: the overlay over
// the whole screen (the shadows cannot say where they lie) against the overlay over the rectangle their boxes
// reach. Both frames draw the same pixels.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "EngineDevice.h"
#include "SideBySide.h"
#include "device_api/RenderDevice.h"
#include "graphics/DebugDraw.h"
#include "graphics/Projection.h"
#include "graphics/RenderStates.h"
#include "location/Location.h"

namespace {

// A character's shadow: a flat quad on the ground, said to lie in its box or anywhere.
class Shadow : public SceneObject {
public:
    Shadow(Vector3 lo, Vector3 hi) : lo(lo), hi(hi) {}
    void RenderShadow(uint32_t) override {
        DrawQuadPlain({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, 0xFFFFFFFF);
    }
    ShadowReach ShadowBox(Vector3* boxLo, Vector3* boxHi) const override {
        if (anywhere) return ShadowReach::kAnywhere;
        *boxLo = lo;
        *boxHi = hi;
        return ShadowReach::kBox;
    }
    bool anywhere = false;

private:
    Vector3 lo, hi;
};

struct Scene {
    bool ready = false;
    std::unique_ptr<Location> location;
    std::vector<std::unique_ptr<Shadow>> shadows;
};

Scene& GetScene() {
    static Scene scene;
    static bool made = [] {
        if (!bench::OpenEngineDevice(1024, 768)) return false;
        scene.location = std::make_unique<Location>();
        // Three characters' shadows, a little over a metre long, near the middle of the view.
        for (const float x : {-300.0f, 0.0f, 250.0f}) {
            scene.shadows.push_back(std::make_unique<Shadow>(Vector3{x, 1, 300}, Vector3{x + 120, 1, 360}));
            scene.location->Lists().renderList.push_back(scene.shadows.back().get());
        }
        scene.ready = true;
        return true;
    }();
    (void)made;
    return scene;
}

void ShadowFrame(Scene& s, bool anywhere) {
    for (auto& shadow : s.shadows) shadow->anywhere = anywhere;
    renderDevice->Clear(kClearTarget | kClearZBuffer | kClearStencil, 0xFF406080, 1, 0);
    bench::SlantedGroundCamera();
    SetRenderStateString("zw0 cm0");
    SetBlendingString("0 1");
    s.location->DrawShadowsStencil();
    SetBlendingString("sa 1-sa");
    Begin2D(0, 0);
    s.location->DrawShadowOverlay();
    End2D();
    // The second presentation waits until this frame is drawn: each side's time is its own frame's.
    renderDevice->Present(false);
    renderDevice->Present(false);
}

void WholeScreen(Scene& s) { ShadowFrame(s, true); }
void ShadowsRectangle(Scene& s) { ShadowFrame(s, false); }

void WholeScreenOverShadowsRectangle(benchmark::State& state) {
    bench::SideBySide<Scene, GetScene, WholeScreen, ShadowsRectangle>(state, "wholeScreenMs", "rectangleMs");
}

BENCHMARK(WholeScreenOverShadowsRectangle)->Unit(benchmark::kMillisecond);

}  // namespace
