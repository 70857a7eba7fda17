// A generated 64 x 64 location with 300 placed models, water and fog, drawn at 1024 x 768 on the real
// device. Side by side: the location's frame (its passes, states, fog and shadows) against the same draws
// issued raw; and, with a quarter of the location in view, the frame after the view test against one that
// draws every square and every model; the game's frame with the models drawn before the ground against after
// it; and the water pass with its squares gathered against drawn one by one.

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
#include "graphics/Background.h"
#include "graphics/TextureCache.h"
#include "location/Location.h"
#include "location/LocationLook.h"
#include "location_objects/LocationModel.h"
#include "support/ImageFixtures.h"
#include "support/Mdl2Writer.h"

namespace {

constexpr int kSide = 64;
constexpr float kSquare = 10;
constexpr int kModels = 300;

struct Scene {
    bool ready = false;
    std::unique_ptr<Location> location;
    std::vector<SceneObject*> allModels;
};

// Straight down on the point from the height, 90 degrees wide: the view spans twice the height.
void LookDownOn(float x, float z, float height) {
    const float zNear = 3, w = 2 * zNear;
    Vector3 eye{0, 0, zNear};
    renderDevice->SetProjection(false, -w / 2, -w / 2, w / 2, w / 2, 0, zNear - 2000, &eye);
    Vector3 position{x, height, z}, direction{0, 1, 0}, up{0, 0, 1};
    renderDevice->SetView(&position, &direction, &up);
}

Scene& GetScene() {
    static Scene scene;
    static bool made = [] {
        if (!bench::OpenEngineDevice(1024, 768)) return false;
        static bench::ScratchFolder folder("veltrane-location-render-bench");
        std::filesystem::current_path(folder.path);
        std::filesystem::create_directories("m");
        std::ofstream("m/ground.tga", std::ios::binary) << fixtures::PlainTga(0xFF608040);
        std::ofstream("m/water.tga", std::ios::binary) << fixtures::PlainTga(0x804060C0);
        using mdl2test::Rectangle;
        std::ofstream("m/rock.mdl", std::ios::binary)
            << mdl2test::WriteMdl2({Rectangle("a.tga", -1, 0, 1, 2), Rectangle("b.tga", -1, 0, 1, 2, -0.5f),
                                    Rectangle("c.tga", -0.5f, 2, 0.5f, 3)});
        scene.location = std::make_unique<Location>();
        Location& location = *scene.location;
        location.CreateGrid(kSide, kSide, kSquare, kSquare, 0.1f);
        TextureEntry* ground = textureCache.Get(0, "m\\ground");
        TextureEntry* water = textureCache.Get(0, "m\\water");
        LoadPendingTextures();
        for (auto& v : location.Grid().Vertices()) v->color = 0xFFFFFFFF;
        // Water over every other band of rows.
        for (auto& rect : location.Grid().Rects()) {
            rect->SetLayerTexture(0, ground);
            if (rect->Row() / 8 % 2 == 0) {
                rect->SetWater(1, 1);
            }
            rect->UpdateCorners();
        }
        location.Water().waterTextures[0] = water;
        location.Water().numWaterTextures = 1;
        location.Water().waterTextureIndex = 0;
        location.Look().fog.startRatio = 0.5f;
        location.Look().fog.endFactor = 0.95f;
        background.cs.zFar = 1500;
        // 300 models spread evenly over the ground.
        const float half = kSide * kSquare / 2;
        for (int i = 0; i < kModels; ++i) {
            auto* model = new LocationModel;
            model->SetLocation(&location);
            model->part.SetModelByName("m\\rock.mdl");
            model->SetPosition(
                {-half + 10 + static_cast<float>(i % 20) * 31, 0, -half + 10 + static_cast<float>(i / 20) * 41});
            model->part.GetWorldMatrix();
            location.Placed().Add(model);
            scene.allModels.push_back(model);
        }
        for (auto& rect : location.Grid().Rects()) rect->FlagBoundsDirty();
        location.Grid().TerrainTree()->UpdateBounds();
        // A quarter of the location in view: the view spans half of each side.
        LookDownOn(-half / 2, -half / 2, half / 2);
        scene.ready = true;
        return true;
    }();
    (void)made;
    return scene;
}

void Present() { renderDevice->Present(false); }

void Clear() { renderDevice->Clear(kClearTarget | kClearZBuffer | kClearStencil, 0xFF000000, 1, 0); }

// Everything in view, every model in the render list.
void ShowEverything(Scene& s) {
    s.location->Grid().TerrainTree()->SetCulled(1);
    s.location->Lists().renderList = s.allModels;
}

// The frame as the location draws it.
void LocationFrame(Scene& s) {
    ShowEverything(s);
    Clear();
    s.location->Render();
    Present();
}

// The same terrain and model draws with nothing around them.
void RawFrame(Scene& s) {
    ShowEverything(s);
    Clear();
    Location& location = *s.location;
    location.RenderTerrain(0);
    for (SceneObject* model : s.allModels) model->Render(0, 0);
    renderDevice->SetTexture(0, location.Water().waterTextures[0]->texture);
    location.RenderTerrain(1);
    for (SceneObject* model : s.allModels) model->Render(1, 0);
    Present();
}

// The view test first: the squares and models outside the view are left out.
void CulledFrame(Scene& s) {
    Location& location = *s.location;
    location.Grid().TerrainTree()->Cull();
    location.Lists().renderList.clear();
    for (SceneObject* model : s.allModels)
        if (static_cast<LocationModel*>(model)->UpdateVisibility()) location.Lists().renderList.push_back(model);
    Clear();
    location.Render();
    Present();
}

void FrameOverRaw(benchmark::State& state) {
    bench::SideBySide<Scene, GetScene, LocationFrame, RawFrame>(state, "frameMs", "rawMs");
}

void CulledOverEverything(benchmark::State& state) {
    bench::SideBySide<Scene, GetScene, CulledFrame, LocationFrame>(state, "culledMs", "everythingMs");
}

// The game's frame (editor off) with the opaque models drawn before the ground, against after it.
void GameFrame(Scene& s, bool objectsFirst) {
    const uint8_t editor = locationEditorEnabled;
    locationEditorEnabled = 0;
    s.location->Look().objectsBeforeGround = objectsFirst;
    LocationFrame(s);
    locationEditorEnabled = editor;
}
void ObjectsFirst(Scene& s) { GameFrame(s, true); }
void GroundFirst(Scene& s) { GameFrame(s, false); }

void ObjectsFirstOverGroundFirst(benchmark::State& state) {
    bench::SideBySide<Scene, GetScene, ObjectsFirst, GroundFirst>(state, "objectsFirstMs", "groundFirstMs");
}

// The water pass alone over the bands of level water: its squares gathered against drawn one by one.
void WaterFrame(Scene& s, bool gathered) {
    ShowEverything(s);
    Clear();
    Location& location = *s.location;
    location.Look().groundBatching = gathered;
    renderDevice->SetTexture(0, location.Water().waterTextures[0]->texture);
    location.RenderTerrain(1);
    location.Look().groundBatching = true;
    Present();
}
void WaterGathered(Scene& s) { WaterFrame(s, true); }
void WaterSquareBySquare(Scene& s) { WaterFrame(s, false); }

void WaterGatheredOverSquareBySquare(benchmark::State& state) {
    bench::SideBySide<Scene, GetScene, WaterGathered, WaterSquareBySquare>(state, "gatheredMs", "squareBySquareMs");
}

BENCHMARK(FrameOverRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(CulledOverEverything)->Unit(benchmark::kMillisecond);
BENCHMARK(ObjectsFirstOverGroundFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(WaterGatheredOverSquareBySquare)->Unit(benchmark::kMillisecond);

}  // namespace
