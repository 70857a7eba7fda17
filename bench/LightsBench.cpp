// The light manager's per-frame work side by side: choosing the device lights for one drawn object
// (SelectNear, run for every object in every frame) and lighting a piece of static geometry in software
// (CollectSoftwareLights once, then TintColor per vertex), for scenes with few and with many lights. No
// device is brought up: this is the manager's own cost.
#include <benchmark/benchmark.h>

#include <deque>

#include "graphics/Lights.h"

namespace {

// Lights on a grid 100 units apart, every one dynamic, range 250.
struct Scene {
    explicit Scene(int numLights) {
        manager.Reset();
        for (int i = 0; i < numLights; ++i) {
            DeviceLight& light = lights.emplace_back();
            FillPointLight(&light, {static_cast<float>(i % 8) * 100, 50, static_cast<float>(i / 8) * 100}, 0xFFFFE0C0,
                           250, 0, 1, 0.75f, 0.4f);
            manager.Add(&light, kLightFlagDynamic);
        }
    }
    std::deque<DeviceLight> lights;
    LightManager manager;
};

void BM_SelectNear(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    float x = 0;
    for (auto _ : state) {
        x = x > 700 ? 0 : x + 13;
        benchmark::DoNotOptimize(scene.manager.SelectNear({x, 0, 150}, 40, 8));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SelectNear)->Arg(4)->Arg(24)->Arg(64);

// One piece of static geometry of 64 vertices.
void BM_SoftwareTint64(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    float x = 0;
    for (auto _ : state) {
        x = x > 700 ? 0 : x + 13;
        scene.manager.CollectSoftwareLights({x, 0, 150}, 60, 8);
        uint32_t sum = 0;
        for (int v = 0; v < 64; ++v)
            sum += scene.manager.TintColor({x + static_cast<float>(v % 8) * 7, 0, 150 + static_cast<float>(v / 8) * 7},
                                           0xFF404040);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SoftwareTint64)->Arg(4)->Arg(24)->Arg(64);

}  // namespace
