// 500 placed models of one small static model: the opaque pass through each model's Render after the
// location's object lighting, beside the same ModelPart::Draw calls in a plain loop. The difference is what
// the placed model adds to drawing its part.

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "EngineDevice.h"
#include "ScratchFolder.h"
#include "SideBySide.h"
#include "device_api/RenderDevice.h"
#include "location/Location.h"
#include "location_objects/LocationModel.h"
#include "models/ModelsHooks.h"
#include "support/Mdl2Writer.h"

namespace {

constexpr int kModels = 500;

struct Scene {
    bool ready = false;
    std::unique_ptr<Location> location;
    std::vector<LocationModel*> models;
};

Scene& GetScene() {
    static Scene scene;
    static bool made = [] {
        if (!bench::OpenEngineDevice(256, 256)) return false;
        static bench::ScratchFolder folder("veltrane-placed-bench");
        std::filesystem::current_path(folder.path);
        std::filesystem::create_directories("m");
        using mdl2test::Rectangle;
        std::ofstream("m/rock.mdl", std::ios::binary)
            << mdl2test::WriteMdl2({Rectangle("a.tga", -1, 0, 1, 2), Rectangle("b.tga", -1, 0, 1, 2, -0.5f),
                                    Rectangle("c.tga", -0.5f, 2, 0.5f, 3)});
        const float zNear = 3;
        Vector3 eye{0, 0, zNear};
        renderDevice->SetProjection(false, -zNear, -zNear, zNear, zNear, 0, zNear - 1000, &eye);
        Vector3 position{0, 0, -zNear}, direction{0, 0, 1}, up{0, 1, 0};
        renderDevice->SetView(&position, &direction, &up);
        scene.location = std::make_unique<Location>();
        for (int i = 0; i < kModels; ++i) {
            auto* model = new LocationModel;
            model->SetLocation(scene.location.get());
            model->part.SetModelByName("m\\rock.mdl");
            model->SetPosition({static_cast<float>(i % 25) * 2 - 25, static_cast<float>(i / 25) * 2 - 20, -60});
            model->part.GetWorldMatrix();  // baked once, as after loading
            scene.location->Placed().Add(model);
            scene.models.push_back(model);
        }
        scene.ready = true;
        return true;
    }();
    (void)made;
    return scene;
}

// Pass 0 of the placed models as the location draws them.
void PlacedFrame(Scene& s) {
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0);
    for (LocationModel* model : s.models) {
        s.location->ObjectLighting().Apply(model);
        model->Render(0, 0);
    }
    renderDevice->Present(false);
}

// The same part draws in a plain loop.
void PlainFrame(Scene& s) {
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0);
    Mdl2DrawArgs args;
    for (LocationModel* model : s.models) model->part.Draw(args);
    renderDevice->Present(false);
}

// Both frames in turn, the counter "ratio" the placed models' time over the loop's.
void PlacedOverPlainLoop(benchmark::State& state) {
    bench::SideBySide<Scene, GetScene, PlacedFrame, PlainFrame>(state, "placedMs", "plainLoopMs");
}

BENCHMARK((bench::Frames<Scene, GetScene, PlacedFrame>))->Name("PlacedModels")->Unit(benchmark::kMillisecond);
BENCHMARK((bench::Frames<Scene, GetScene, PlainFrame>))->Name("PlainLoop")->Unit(benchmark::kMillisecond);
BENCHMARK(PlacedOverPlainLoop)->Unit(benchmark::kMillisecond);

}  // namespace
