// Terrain effects side by side: fog layers and torch flames, each 20 Hz step animated through their own
// update and drawn through their passes, against a plain loop filling the same vertices (the fog's quads
// with their wobbling texture coordinates and colours, the flames' billboards with their frames) and
// drawing them the same way. The cost the effects' own bookkeeping adds to the geometry they draw. Each
// frame ends with glFinish, so the rasteriser's work is counted in the frame that asked for it.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "EngineDevice.h"
#include "SideBySide.h"
#include "foundation/FrameClock.h"
#include "graphics/Camera.h"
#include "graphics/DebugDraw.h"
#include "graphics/Projection.h"
#include "graphics/TextureCache.h"
#include "graphics/TextureSet.h"
#include "location_objects/terrain_effects/TeFog.h"
#include "location_objects/terrain_effects/Torch.h"
#include "objects/Object3D.h"
#include "platform/files/PathResolver.h"
#include "support/ImageFixtures.h"

namespace {

constexpr int kFogs = 4, kLayersEach = 5;  // 20 fog layers
constexpr int kTorches = 20;

// The definitions and frames in a folder of the benchmark's own, made the working folder.
bool MakeFiles() {
    std::string pattern = (std::filesystem::temp_directory_path() / "veltrane-tebench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return false;
    std::filesystem::current_path(pattern);
    std::filesystem::create_directories("te");
    for (int i = 0; i < 8; ++i)
        std::ofstream("te/fl0" + std::to_string(i) + ".tga", std::ios::binary)
            << fixtures::PlainTga(0xFF000000u | static_cast<uint32_t>(0x202000 * i + 0xFF));
    std::ofstream("te/mist.tga", std::ios::binary) << fixtures::PlainTga(0xFFC0C0D0u);
    std::ofstream("te/fog.txt")
        << "(width 40) (divisions " << kLayersEach
        << ") (bitmap \"te\\mist.tga\") (telight 0) (colorLeftTop 1 1 1 0.6)"
           " (colorRightTop 1 1 1 0.6) (colorRightBottom 1 1 1 0.6) (colorLeftBottom 1 1 1 0.6)\n";
    std::ofstream("te/torch.txt") << "(fileNameMask \"te\\fl%02d.tga\" 8) (frameTime 2 0.1)\n";
    pathResolver.ForgetAll();
    return true;
}

struct Scene {
    bool ready = false;
    std::vector<std::unique_ptr<TeFog>> fogs;
    std::vector<std::unique_ptr<Torch>> torches;
    // The plain loop's own copies of the same state.
    std::vector<FogLayers> plainFogs;
    std::vector<int> plainFrames;
    TextureSet* plainFlames = nullptr;
    TextureEntry* plainMist = nullptr;
    int steps = 0;
};

Scene& TheScene() {
    static Scene scene;
    static bool made = [] {
        if (!MakeFiles() || !bench::OpenEngineDevice(320, 240)) return false;
        Camera camera;
        camera.dir = {0, 0, -1};
        camera.zFar = 2000;
        camera.sx = 320;
        camera.sy = 240;
        if (!camera.Apply(renderDevice)) return false;
        fxDetailFlags = 31;
        for (int i = 0; i < kFogs; ++i) {
            auto fog = std::make_unique<TeFog>();
            fog->Load("te\\fog.txt");
            fog->SetPosition({static_cast<float>(i) * 50 - 75, -20, -150});
            fog->SetScale({1, 0.2f, 1});
            fog->SetDirection({0, 1, 0});
            fog->frame.up = {0, 0, -1};
            scene.plainFogs.push_back(fog->layers);
            scene.fogs.push_back(std::move(fog));
        }
        for (int i = 0; i < kTorches; ++i) {
            auto torch = std::make_unique<Torch>();
            torch->Load("te\\torch.txt");
            torch->SetPosition({static_cast<float>(i % 10) * 16 - 72, static_cast<float>(i / 10) * 30 - 10, -120});
            scene.plainFrames.push_back(torch->flameFrames.current);
            scene.torches.push_back(std::move(torch));
        }
        scene.plainFlames = new TextureSet;
        for (int i = 0; i < 8; ++i)
            scene.plainFlames->textures.Append(textureCache.Get(0, ("te\\fl0" + std::to_string(i) + ".tga").c_str()));
        scene.plainMist = textureCache.Get(0, "te\\mist.tga");
        LoadPendingTextures();
        return true;
    }();
    scene.ready = made;
    return scene;
}

// A 20 Hz step and a drawn frame through the effects' own operations.
void EffectsFrame(Scene& s) {
    frameClock.gameTime += 0.05;
    for (auto& fog : s.fogs) fog->StepVisible();
    for (auto& torch : s.torches) torch->StepVisible();
    for (auto& fog : s.fogs) fog->Render(1, 0);
    for (auto& torch : s.torches) torch->Render(1, 0);
    glFinish();
}

// The same vertices filled and drawn by a plain loop: the quads' positions, colours and texture coordinates
// computed in place, the flames' frames counted on.
void PlainFrame(Scene& s) {
    const double t = frameClock.gameTime;
    const auto cosT = static_cast<float>(std::cos(t)), sinT = static_cast<float>(std::sin(t));
    for (size_t f = 0; f < s.fogs.size(); ++f) {
        FogLayers& layers = s.plainFogs[f];
        const auto count = static_cast<uint32_t>(layers.vertices.size());
        int32_t first = 0;
        auto* v = static_cast<Vertex3D*>(renderDevice->LockVertexBuffer(vertexBuffer3D, &first, count));
        if (!v) continue;
        for (size_t k = 0; k < layers.layers.size(); ++k) {
            FogLayers::Layer& layer = layers.layers[k];
            layer.phase += 0.01f;
            const float u = std::sin(layer.phase) / 40;
            const uint32_t colour = layer.litColours[k % 4];
            const float uv[4][2] = {{u + 0.01f, 0.01f},
                                    {u + 0.99f, 0.01f - 0.1f * cosT},
                                    {u + 0.99f, 0.99f + 0.03f * sinT},
                                    {u + 0.01f, 0.99f + 0.03f * sinT}};
            for (int i = 0; i < 4; ++i) {
                const Vector3& p = layer.corners[i];
                *v++ = {p.x, p.y, p.z, 0, 0, 1, colour, uv[i][0], uv[i][1]};
            }
        }
        renderDevice->UnlockVertexBuffer(vertexBuffer3D);
        renderDevice->SetTexture(0, s.plainMist->texture);
        renderDevice->SetWorldMatrix(&s.fogs[f]->frame.GetWorldMatrix());
        renderDevice->DrawIndexedPrimitive(kPrimTriangleList, vertexBuffer3D, static_cast<uint32_t>(first), count,
                                           layers.indices.data(), static_cast<uint32_t>(layers.indices.size()));
    }
    for (size_t i = 0; i < s.torches.size(); ++i) {
        s.plainFrames[i] = (s.plainFrames[i] + 1) % 8;
        s.plainFlames->Bind(s.plainFrames[i]);
        const Torch& torch = *s.torches[i];
        const Vector3 centre = torch.GetPosition() + Vector3{0, torch.flameOffset, 0};
        DrawRotatedBillboard(&centre, torch.flameWidth, torch.flameHeight, 0, 0xFFFFFFFF, nullptr);
    }
    glFinish();
}

void BM_TerrainEffectsVsPlain(benchmark::State& state) {
    bench::SideBySide<Scene, TheScene, EffectsFrame, PlainFrame>(state, "effectsMs", "plainMs");
}
BENCHMARK(BM_TerrainEffectsVsPlain)->Unit(benchmark::kMillisecond);

}  // namespace
