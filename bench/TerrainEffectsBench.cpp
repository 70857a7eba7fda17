// Terrain effects side by side: 200 sprites, 20 fog layers, 20 torch flames and 10 particle emitters, each
// frame animated through their own update and drawn through their passes, against a plain loop filling the
// same vertices (the sprites' and flames' billboards with their frames, the fog's quads with their wobbling
// texture coordinates and colours, the particle systems updated and drawn straight) and drawing them the
// same way. The cost the effects' own bookkeeping adds to the geometry they draw. Each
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
#include "effects/PlacedEffectParts.h"
#include "foundation/FrameClock.h"
#include "graphics/Camera.h"
#include "graphics/DebugDraw.h"
#include "graphics/Projection.h"
#include "graphics/TextureCache.h"
#include "graphics/TextureSet.h"
#include "location_objects/terrain_effects/TeAnim.h"
#include "location_objects/terrain_effects/TeFog.h"
#include "location_objects/terrain_effects/TeParticle.h"
#include "location_objects/terrain_effects/Torch.h"
#include "objects/Object3D.h"
#include "objects/ObjectEffects.h"
#include "objects/ObjectsHooks.h"
#include "platform/files/PathResolver.h"
#include "support/ImageFixtures.h"

namespace {

// Times a frame of terrain effects against a plain loop that draws matching geometry. TheScene()
// sets up once: it writes the definition files into a temporary folder, opens the device, sets the
// camera, then loads the effects and gives the plain side its own copy of their state. From then
// on EffectsFrame and PlainFrame each advance their own copy, sharing the game clock, which
// EffectsFrame moves, and the placement read from the effects. A failed check during setup leaves
// ready false for the rest of the run.
constexpr int kFogs = 4, kLayersEach = 5;  // 20 fog layers
constexpr int kTorches = 20;
constexpr int kSprites = 200;
constexpr int kEmitters = 10;

// The definitions and frames in a folder of the benchmark's own, made the working folder.
bool MakeFiles() {
    // mkdtemp fills in the X's in place, so the path is built as a string that can be written to,
    // and the same string then names the new folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "veltrane-tebench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return false;
    std::filesystem::current_path(pattern);
    std::filesystem::create_directories("te");
    // 2 x 2 pictures of one colour each.
    auto picture = [](uint8_t r, uint8_t g, uint8_t b) {
        // Bitmap rows hold blue, green, red, so the arguments are turned round: picture(255, 30,
        // 0) gives 0, 30, 255 twice.
        const std::vector<uint8_t> row{b, g, r, b, g, r};
        return fixtures::BmpFile(24, 2, 2, 0, {}, {row, row});
    };
    // Names run from fl00 to fl07 to match the mask fl%02d with its count of 8. Green goes from 0
    // to 7 * 30 = 210, so it fits a byte and no two frames look alike.
    for (int i = 0; i < 8; ++i)
        std::ofstream("te/fl0" + std::to_string(i) + ".bmp", std::ios::binary)
            << picture(255, static_cast<uint8_t>(30 * i), 0);
    std::ofstream("te/mist.bmp", std::ios::binary) << picture(192, 192, 208);
    std::ofstream("te/fog.txt")
        << "(width 40) (divisions " << kLayersEach
        << ") (bitmap \"te\\mist\") (telight 0) (colorLeftTop 1 1 1 0.6)"
           " (colorRightTop 1 1 1 0.6) (colorRightBottom 1 1 1 0.6) (colorLeftBottom 1 1 1 0.6)\n";
    std::ofstream("te/torch.txt") << "(fileNameMask \"te\\fl%02d\" 8) (frameTime 2 0.1)\n";
    std::ofstream("te/sprite.txt") << "(billboard 1) (width 6) (height 6) (fileNameMask \"te\\fl%02d\" 8)\n";
    std::ofstream("te/sparks.txt")
        << "generator\nflow , 0 , 0 , 40\nangle , 0 , 0 , 0 , 60\ninitvel , 0 , 0 , 0.01 , 0.05\n"
           "radius , 0 , 0 , 0.5\nalpha , 0 , 0 , 128\ncolor , 0 , 0 , ff8040\n";
    std::ofstream("te/emitter.txt") << "(name \"te\\sparks.txt\") (texture \"te\\mist\") (alwaysUpdate 0)\n";
    pathResolver.ForgetAll();
    return true;
}

// The plain side's entries match the effects by index: plainFogs[i] belongs to fogs[i], and the
// frame numbers to the torches and sprites in the same way.
struct Scene {
    bool ready = false;
    std::vector<std::unique_ptr<TeFog>> fogs;
    std::vector<std::unique_ptr<Torch>> torches;
    std::vector<std::unique_ptr<TeAnim>> sprites;
    std::vector<std::unique_ptr<TeParticle>> emitters;
    // The plain loop's own copies of the same state.
    std::vector<FogLayers> plainFogs;
    std::vector<int> plainFrames, plainSpriteFrames;
    std::vector<std::unique_ptr<ObjectParticles>> plainSystems;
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
            // A copy, taken before the fog is moved away, so the plain side can advance the
            // layers' phases without touching the effect's.
            scene.plainFogs.push_back(fog->layers);
            scene.fogs.push_back(std::move(fog));
        }
        for (int i = 0; i < kTorches; ++i) {
            auto torch = std::make_unique<Torch>();
            torch->Load("te\\torch.txt");
            // Ten to a row: torch 13 is column 3 of row 1, at x = 3 * 16 - 72 = -24 and y = 30 -
            // 10 = 20.
            torch->SetPosition({static_cast<float>(i % 10) * 16 - 72, static_cast<float>(i / 10) * 30 - 10, -120});
            scene.plainFrames.push_back(torch->flameFrames.current);
            scene.torches.push_back(std::move(torch));
        }
        for (int i = 0; i < kSprites; ++i) {
            auto sprite = std::make_unique<TeAnim>();
            sprite->Load("te\\sprite.txt");
            sprite->SetPosition({static_cast<float>(i % 20) * 8 - 76, static_cast<float>(i / 20) * 8 - 40, -160});
            scene.plainSpriteFrames.push_back(sprite->frames.current);
            scene.sprites.push_back(std::move(sprite));
        }
        // Installed before the emitters are loaded, so a system made through the hook is of the
        // same kind as those the plain side makes by calling NewPlacedParticles itself.
        objectEffectHooks.newParticles = NewPlacedParticles;
        for (int i = 0; i < kEmitters; ++i) {
            const Vector3 at{static_cast<float>(i) * 16 - 72, -30, -140};
            auto emitter = std::make_unique<TeParticle>();
            emitter->Load("te\\emitter.txt");
            emitter->SetPosition(at);
            // An emitter without particles would draw less than its plain counterpart, so the
            // scene counts as failed.
            if (!emitter->Particles()) return false;
            scene.emitters.push_back(std::move(emitter));
            scene.plainSystems.emplace_back(NewPlacedParticles("te\\sparks.txt", at, {0, 0, 1}, "te\\mist", 0, false));
        }
        scene.plainFlames = new TextureSet;
        // Appended in frame order, so Bind(3) shows the picture fl03.
        for (int i = 0; i < 8; ++i)
            scene.plainFlames->textures.Append(textureCache.Get(0, ("te\\fl0" + std::to_string(i)).c_str()));
        scene.plainMist = textureCache.Get(0, "te\\mist");
        LoadPendingTextures();
        return true;
    }();
    scene.ready = made;
    return scene;
}

// A 20 Hz step and a drawn frame through the effects' own operations.
void EffectsFrame(Scene& s) {
    // 1 / 20 = 0.05 seconds. PlainFrame reads the same clock without advancing it, so its fog sees
    // the time this function last set.
    frameClock.gameTime += 0.05;
    for (auto& fog : s.fogs) fog->StepVisible();
    for (auto& torch : s.torches) torch->StepVisible();
    for (auto& sprite : s.sprites) sprite->TickVisible();
    for (auto& emitter : s.emitters) emitter->TickVisible();
    for (auto& fog : s.fogs) fog->Render(1, 0);
    for (auto& torch : s.torches) torch->Render(1, 0);
    for (auto& sprite : s.sprites) sprite->Render(0, 0);
    for (auto& emitter : s.emitters) emitter->Render(1, 0);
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
        // A null lock skips this fog only. The loop writes four vertices per layer, so count has
        // to be four times the number of layers: 20 for five.
        auto* v = static_cast<Vertex3D*>(renderDevice->LockVertexBuffer(vertexBuffer3D, &first, count));
        if (!v) continue;
        for (size_t k = 0; k < layers.layers.size(); ++k) {
            FogLayers::Layer& layer = layers.layers[k];
            layer.phase += 0.01f;
            // The sine is between -1 and 1, so the texture slides by at most 1 / 40 = 0.025 either
            // way.
            const float u = std::sin(layer.phase) / 40;
            const uint32_t colour = layer.litColours[k % 4];
            // At time 0, cosT is 1 and sinT is 0, so the second corner's v is 0.01 - 0.1 = -0.09
            // and the last two stay at 0.99.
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
        // The corners are relative to the fog's own frame, so its world matrix is set before the
        // draw.
        renderDevice->SetWorldMatrix(&s.fogs[f]->frame.GetWorldMatrix());
        renderDevice->DrawIndexedPrimitive(kPrimTriangleList, vertexBuffer3D, static_cast<uint32_t>(first), count,
                                           layers.indices.data(), static_cast<uint32_t>(layers.indices.size()));
    }
    for (size_t i = 0; i < s.torches.size(); ++i) {
        // Wraps at the eight pictures: after 7 comes 0.
        s.plainFrames[i] = (s.plainFrames[i] + 1) % 8;
        s.plainFlames->Bind(s.plainFrames[i]);
        const Torch& torch = *s.torches[i];
        const Vector3 centre = torch.GetPosition() + Vector3{0, torch.flameOffset, 0};
        DrawRotatedBillboard(&centre, torch.flameWidth, torch.flameHeight, 0, 0xFFFFFFFF, nullptr);
    }
    renderDevice->SetWorldMatrix(&identityMatrix);
    for (size_t i = 0; i < s.sprites.size(); ++i) {
        s.plainSpriteFrames[i] = (s.plainSpriteFrames[i] + 1) % 8;
        s.plainFlames->Bind(s.plainSpriteFrames[i]);
        const Vector3 at = s.sprites[i]->GetPosition();
        // 6 by 6 repeats the width and height in sprite.txt; change both together or the two sides
        // cover different areas.
        DrawRotatedBillboard(&at, 6, 6, 0, 0xFFFFFFFF, nullptr);
    }
    for (auto& system : s.plainSystems) {
        system->Update(0);
        system->Render(0, 255);
    }
    glFinish();
}

void BM_TerrainEffectsVsPlain(benchmark::State& state) {
    // The two labels follow the order of the frame functions before them.
    bench::SideBySide<Scene, TheScene, EffectsFrame, PlainFrame>(state, "effectsMs", "plainMs");
}
BENCHMARK(BM_TerrainEffectsVsPlain)->Unit(benchmark::kMillisecond);

}  // namespace
