// The ground pass of a generated 64 x 64 location at 1024 x 768 on the real device, seen at a slant as the
// game's camera sees its ground: eight ground textures, one to three layers a square, hills and lit corners.
// Side by side: the layers gathered and drawn a texture at a time against the same squares drawn one by one.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "EngineDevice.h"
#include "ScratchFolder.h"
#include "SideBySide.h"
#include "device_api/RenderDevice.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureCache.h"
#include "location/Location.h"
#include "support/ImageFixtures.h"

namespace {

constexpr int kSide = 64;
constexpr float kSquare = 100;
constexpr int kTextures = 8;

struct Scene {
    bool ready = false;
    std::unique_ptr<Location> location;
};

Scene& GetScene() {
    static Scene scene;
    static bool made = [] {
        if (!bench::OpenEngineDevice(1024, 768)) return false;
        static bench::ScratchFolder folder("veltrane-ground-batch-bench");
        std::filesystem::current_path(folder.path);
        std::filesystem::create_directories("g");
        std::vector<TextureEntry*> textures;
        for (int i = 0; i < kTextures; ++i) {
            const std::string name = "g/" + std::to_string(i);
            const uint32_t alpha = i < 4 ? 0xFF000000u : 0x80000000u;
            std::ofstream(name + ".tga", std::ios::binary) << fixtures::PlainTga(alpha | (0x203040u * (i + 1)));
            textures.push_back(textureCache.Get(0, ("g\\" + std::to_string(i)).c_str()));
        }
        LoadPendingTextures();
        scene.location = std::make_unique<Location>();
        Location& location = *scene.location;
        location.CreateGrid(kSide, kSide, kSquare, kSquare, 0.05f);
        for (auto& v : location.Grid().Vertices()) {
            v->heightSteps = static_cast<int8_t>((v->column * 3 + v->row * 5) % 9 - 4);
            v->UpdateHeight();
            v->color = 0xFF808080u | static_cast<uint32_t>(v->column * 2) << 16 | static_cast<uint32_t>(v->row * 2);
        }
        // Ground patches of a few squares in one base texture, with blended layers over some of them.
        for (auto& rect : location.Grid().Rects()) {
            const int patch = rect->Column() / 4 + rect->Row() / 4 * 16;
            rect->SetLayerTexture(0, textures[static_cast<size_t>(patch % 4)]);
            const int over = (rect->Column() + 2 * rect->Row()) % 5;
            if (over >= 3) rect->SetLayerTexture(1, textures[static_cast<size_t>(4 + patch % 4)]);
            if (over == 4) rect->SetLayerTexture(2, textures[static_cast<size_t>(4 + (patch + 1) % 4)]);
            rect->UpdateCorners();
            rect->FlagBoundsDirty();
        }
        location.Grid().TerrainTree()->UpdateBounds();
        bench::SlantedGroundCamera();
        location.Grid().TerrainTree()->Cull();
        renderDevice->SetTextureStageState(0, kTssColorArg1, kTaTexture);
        renderDevice->SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
        renderDevice->SetTextureStageState(0, kTssColorOp, kTopModulate);
        renderDevice->SetRenderState(kRsLighting, 0);
        SetRenderStateString("cm1 zw1 zf1");
        scene.ready = true;
        return true;
    }();
    (void)made;
    return scene;
}

void GroundFrame(Scene& s, bool batched) {
    s.location->Look().groundBatching = batched;
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0);
    s.location->RenderTerrain(0);
    renderDevice->Present(false);
}

void Gathered(Scene& s) { GroundFrame(s, true); }
void SquareBySquare(Scene& s) { GroundFrame(s, false); }

void GatheredOverSquareBySquare(benchmark::State& state) {
    bench::SideBySide<Scene, GetScene, Gathered, SquareBySquare>(state, "gatheredMs", "squareBySquareMs");
    if (Scene& s = GetScene(); s.ready) {
        int shown = 0;
        for (auto& rect : s.location->Grid().Rects()) shown += rect->visibility != 0;
        state.counters["squaresShown"] = shown;
    }
}

BENCHMARK(GatheredOverSquareBySquare)->Unit(benchmark::kMillisecond);

}  // namespace
