// Plants, fire strips, shock waves, light shafts and waterfalls side by side: 500 plants of 4 blades, 50 fire
// strips of three strips, 50 shock waves, 50 shafts and 10 waterfalls, each frame animated through their own
// update and drawn through their passes, against a plain loop filling the same vertices (the blades with their
// swayed texture, the fire's quads strip by strip, the rings with their scrolled texture, the shafts' two
// triangles with their colours, the waterfall sheet three times with its scrolled v) and drawing them the
// same way. The cost the effects' own
// bookkeeping adds to the geometry they draw. Each frame ends with glFinish, so the rasteriser's work is
// counted in the frame that asked for it.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "EngineDevice.h"
#include "SideBySide.h"
#include "device_api/Vertex.h"
#include "foundation/FrameClock.h"
#include "graphics/Camera.h"
#include "graphics/DisplayMode.h"
#include "graphics/Projection.h"
#include "graphics/TextureCache.h"
#include "graphics/TextureSet.h"
#include "location_objects/terrain_effects/Shaft.h"
#include "location_objects/terrain_effects/TePlant.h"
#include "location_objects/terrain_effects/TeShockWave.h"
#include "location_objects/terrain_effects/TeWeaponFire.h"
#include "location_objects/terrain_effects/Waterfall.h"
#include "models/Mdl2.h"
#include "objects/Object3D.h"
#include "platform/files/PathResolver.h"
#include "support/ImageFixtures.h"
#include "support/Mdl2Writer.h"

namespace {

// Draws one frame of five kinds of effect in two ways and compares the times. The scene is made
// once: asset files, a render device and camera, the effect objects, then copies of their geometry
// and world matrices. EffectsFrame steps and renders the objects, while PlainFrame writes the
// copied vertices into the same vertex buffer and issues the draws itself. PlainFrame still reads
// the shafts' vertices and the first waterfall's mesh from the objects, so those must stay alive.
// Only EffectsFrame moves game time on, and PlainFrame takes its scrolling from that time.
constexpr int kPlants = 500;
constexpr int kFires = 50;
constexpr int kWaves = 50;
constexpr int kShafts = 50;
constexpr int kFalls = 10;
constexpr int kSheetCells = 16;  // the waterfall sheet: 16 x 16 quads, 289 vertices

// A sheet of cells x cells quads in the plane y = 0 of model space (z up), 2 wide and 1 high.
mdl2test::MeshSpec Sheet(int cells) {
    mdl2test::MeshSpec m;
    m.name = "water.tga";
    std::vector<float> uv;
    for (int r = 0; r <= cells; ++r)
        for (int c = 0; c <= cells; ++c) {
            const float u = static_cast<float>(c) / static_cast<float>(cells), v = static_cast<float>(r) / cells;
            // v serves as both the texture coordinate and the height. The sine bends the sheet by
            // at most 0.05 to either side, which is the depth the box below allows for.
            m.positions.push_back({2 * u - 1, 0.05f * std::sin(6 * v), v});
            m.normals.push_back({0, -1, 0});
            uv.push_back(u);
            uv.push_back(v);
        }
    m.uvSets = {uv};
    for (int r = 0; r < cells; ++r)
        for (int c = 0; c < cells; ++c) {
            // a is the quad's first corner and b the one a row further on. With 16 cells a row has
            // 17 vertices, so r = 1, c = 2 gives a = 19 and b = 36, and the triangles 19, 20, 37
            // and 19, 37, 36.
            const int a = r * (cells + 1) + c, b = a + cells + 1;
            for (int i : {a, a + 1, b + 1, a, b + 1, b}) m.indices.push_back(i);
        }
    m.boxMin = {-1, -0.05f, 0};
    m.boxMax = {1, 0.05f, 1};
    return m;
}

// The definitions, frames and model in a folder of the benchmark's own, made the working folder.
bool MakeFiles() {
    std::string pattern = (std::filesystem::temp_directory_path() / "veltrane-drawnbench-XXXXXX").string();
    // mkdtemp writes the real folder name over the X characters in place, so pattern holds the
    // usable path afterwards.
    if (!::mkdtemp(pattern.data())) return false;
    std::filesystem::current_path(pattern);
    std::filesystem::create_directories("te");
    auto picture = [](uint8_t r, uint8_t g, uint8_t b) {
        // BMP stores each pixel as blue, green, red, so the arguments are turned round here. The
        // row is two equal pixels.
        const std::vector<uint8_t> row{b, g, r, b, g, r};
        return fixtures::BmpFile(24, 2, 2, 0, {}, {row, row});
    };
    // Writes gr00 to gr03 with green at 120, 150, 180 and 210, the four frames that the masks in
    // the definitions below count through.
    for (int i = 0; i < 4; ++i)
        std::ofstream("te/gr0" + std::to_string(i) + ".bmp", std::ios::binary)
            << picture(0, static_cast<uint8_t>(120 + 30 * i), 40);
    std::ofstream("te/water.bmp", std::ios::binary) << picture(80, 120, 255);
    std::ofstream("te/shaft.bmp", std::ios::binary) << picture(255, 255, 200);
    std::ofstream("te/sheet.mdl", std::ios::binary) << mdl2test::WriteMdl2({Sheet(kSheetCells)});
    // PlainFrame repeats several of these values by hand: four frames at 10 a second and a sway
    // speed of 2. A change here needs the same change there, or the two sides no longer draw
    // alike.
    std::ofstream("te/plant.txt") << "(fileNameMask \"te\\gr%02d\" 4) (frameRate 10) (width 3) (height 6)"
                                     " (divisions 4) (moveTop 1) (moveSpeed 2)\n";
    std::ofstream("te/shaft.txt") << "(img \"te\\shaft\") (height 3)\n";
    std::ofstream("te/fire.txt") << "(fileNameMask \"te\\gr%02d\" 4) (fileNameMask1 \"te\\gr%02d\" 4)"
                                    " (fileNameMask2 \"te\\gr%02d\" 4) (frameRate 10 10 10) (width 4) (height 6)"
                                    " (divisions 3) (width1 3) (height1 10) (divisions1 3) (width2 2) (height2 4)"
                                    " (divisions2 3)\n";
    // The moveSide and moveDown values reappear in PlainFrame as the ring's scroll rates, 0.5 and
    // 0.2.
    std::ofstream("te/wave.txt") << "(fileNameMask \"te\\gr%02d\" 4) (frameRate 10) (size 1) (thickness 0.3)"
                                    " (moveSide 0.5) (moveDown 0.2)\n";
    std::ofstream("te/fall.txt") << "(model \"te\\sheet.mdl\") (img \"te\\water\") (speed 1)\n";
    // Comes after the working folder has changed and the files have been written, so that paths
    // are looked up afresh.
    pathResolver.ForgetAll();
    return true;
}

// The effect vectors own their objects. The plain loop's vectors run parallel to them by index, so
// entry i of plantMatrices, plainFrames, plainElapsed and plainPhase belongs to plant i. The
// exception is fallMatrices, which holds one matrix per layer of each waterfall.
struct Scene {
    bool ready = false;
    std::vector<std::unique_ptr<TePlant>> plants;
    std::vector<std::unique_ptr<TeWeaponFire>> fires;
    std::vector<std::unique_ptr<TeShockWave>> waves;
    std::vector<std::unique_ptr<Shaft>> shafts;
    std::vector<std::unique_ptr<Waterfall>> falls;
    // The plain loop's own copies of the same state.
    std::vector<Vertex3D> plainBlades;  // one plant's 16 vertices
    std::vector<uint16_t> plainIndices;
    std::vector<int> plainFrames;
    std::vector<float> plainElapsed, plainPhase;
    std::vector<Matrix4x3> plantMatrices, fireMatrices, waveMatrices, shaftMatrices, fallMatrices;
    std::vector<Vertex3D> plainFire[TeWeaponFire::kStrips];  // one fire's quads, strip by strip
    std::vector<uint16_t> plainFireIndices;
    std::vector<Vertex3D> plainRing;  // one ring's vertices at time 0
    // Count calls of PlainFrame, from which it works out the fire's and the ring's texture frame.
    int plainFireCalls = 0, plainWaveCalls = 0;
    TextureSet* plainGrass = nullptr;
    TextureEntry* plainWater = nullptr;
    TextureEntry* plainShaft = nullptr;
};

// The setup runs on the first call only, and its result is kept. After a failure ready stays false
// on every later call and the scene may be partly filled, so ready has to be checked before the
// vectors are used.
Scene& TheScene() {
    static Scene scene;
    static bool made = [] {
        if (!MakeFiles() || !bench::OpenEngineDevice(320, 240)) return false;
        Camera camera;
        // Looks along negative z, where the effects are placed at depths from -130 to -170.
        camera.dir = {0, 0, -1};
        camera.zFar = 2000;
        camera.sx = 320;
        camera.sy = 240;
        if (!camera.Apply(renderDevice)) return false;
        fxDetailFlags = 31;
        frameClock.actFrameTime = 0.02;
        for (int i = 0; i < kPlants; ++i) {
            auto plant = std::make_unique<TePlant>();
            plant->Load("te\\plant.txt");
            // Rows of 25 plants, 6 apart in x and 3 apart in y. The last one, i = 499, stands at x
            // = 72, y = 17.
            plant->SetPosition({static_cast<float>(i % 25) * 6 - 72, static_cast<float>(i / 25) * 3 - 40, -150});
            // Taken after SetPosition, because PlainFrame places its copy of the blades with this
            // matrix alone.
            scene.plantMatrices.push_back(plant->frame.GetWorldMatrix());
            scene.plainFrames.push_back(0);
            scene.plainElapsed.push_back(0);
            scene.plainPhase.push_back(0);
            scene.plants.push_back(std::move(plant));
        }
        // One plant's vertices serve for all 500, since every plant loads the same definition and
        // differs only in its matrix and sway.
        scene.plainBlades = scene.plants.front()->vertices;
        for (int i = 0; i < kFires; ++i) {
            auto fire = std::make_unique<TeWeaponFire>();
            fire->Load("te\\fire.txt");
            fire->SetPosition({static_cast<float>(i % 10) * 14 - 65, static_cast<float>(i / 10) * 14 - 35, -160});
            scene.fireMatrices.push_back(fire->frame.GetWorldMatrix());
            scene.fires.push_back(std::move(fire));
        }
        const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
        for (int strip = 0; strip < TeWeaponFire::kStrips; ++strip) {
            // Four vertices for each quad of the strip. They are filled once, in white, and
            // PlainFrame copies them unchanged every frame.
            scene.plainFire[strip].resize(4 * scene.fires.front()->quads[strip].size());
            scene.fires.front()->FillStrip(strip, scene.plainFire[strip].data(), white);
        }
        // Indices for three quads, matching the three divisions of each strip in fire.txt. The
        // quad starting at vertex 4 gives 6, 5, 4 and 7, 6, 4.
        for (uint16_t b = 0; b < 4 * 3; b += 4)
            for (int k : {2, 1, 0, 3, 2, 0}) scene.plainFireIndices.push_back(static_cast<uint16_t>(b + k));
        for (int i = 0; i < kWaves; ++i) {
            auto wave = std::make_unique<TeShockWave>();
            wave->Load("te\\wave.txt");
            wave->SetPosition({static_cast<float>(i % 10) * 14 - 65, static_cast<float>(i / 10) * 14 - 30, -140});
            scene.waveMatrices.push_back(wave->frame.GetWorldMatrix());
            scene.waves.push_back(std::move(wave));
        }
        scene.plainRing.resize(TeShockWave::kVertices);
        // Filled for time 0, so PlainFrame can add the whole scroll for the current time to it.
        scene.waves.front()->FillRing(scene.plainRing.data(), white, 0);
        scene.plainIndices = scene.plants.front()->indices;
        for (int i = 0; i < kShafts; ++i) {
            auto shaft = std::make_unique<Shaft>();
            shaft->Load("te\\shaft.txt");
            shaft->SetPosition({static_cast<float>(i % 10) * 15 - 70, static_cast<float>(i / 10) * 10 - 20, -130});
            shaft->SetDirection({0, -1, -0.3f});
            // Read once both position and direction are set, so the copied matrix includes the
            // shaft's tilt.
            scene.shaftMatrices.push_back(shaft->frame.GetWorldMatrix());
            scene.shafts.push_back(std::move(shaft));
        }
        for (int i = 0; i < kFalls; ++i) {
            auto fall = std::make_unique<Waterfall>();
            fall->Load("te\\fall.txt");
            fall->SetPosition({static_cast<float>(i) * 16 - 72, -30, -170});
            fall->SetScale({6, 40, 6});
            // Waterfall i's layers lie side by side, so a layer's matrix is at i * kLayers +
            // layer, as PlainFrame reads it. Position and scale have to be set before this.
            for (int layer = 0; layer < Waterfall::kLayers; ++layer)
                scene.fallMatrices.push_back(fall->GetLayerMatrix(layer));
            // PlainFrame follows model and meshes of the first waterfall without a check, so a
            // model that did not load fails the whole setup here.
            if (!fall->model || !fall->model->meshes) return false;
            scene.falls.push_back(std::move(fall));
        }
        // The plain loop uses this one set for the plants, the fires and the rings, whose
        // definitions all name the same four pictures.
        scene.plainGrass = new TextureSet;
        for (int i = 0; i < 4; ++i)
            scene.plainGrass->textures.Append(textureCache.Get(0, ("te\\gr0" + std::to_string(i)).c_str()));
        scene.plainWater = textureCache.Get(0, "te\\water");
        scene.plainShaft = textureCache.Get(0, "te\\shaft");
        // Done in the setup, after the last texture has been asked for, so that this loading is
        // not timed as part of a frame.
        LoadPendingTextures();
        return true;
    }();
    scene.ready = made;
    return scene;
}

// A 20 Hz step and a drawn frame through the effects' own operations.
void EffectsFrame(Scene& s) {
    frameClock.gameTime += 0.05;
    // All effects are stepped before any is drawn, so every draw of the frame sees the same game
    // time.
    for (auto& plant : s.plants) plant->TickVisible();
    for (auto& fire : s.fires) fire->TickVisible();
    for (auto& wave : s.waves) wave->TickVisible();
    for (auto& shaft : s.shafts) shaft->StepVisible();
    for (auto& fall : s.falls) fall->StepVisible();
    for (auto& plant : s.plants) plant->Render(0, 0);
    for (auto& fire : s.fires) fire->Render(0, 0);
    for (auto& wave : s.waves) wave->Render(0, 0);
    for (auto& shaft : s.shafts) shaft->Render(1, 0);
    for (auto& fall : s.falls) fall->Render(1, 0);
    glFinish();
}

// The same vertices filled and drawn by a plain loop.
void PlainFrame(Scene& s) {
    // Reads the clock without moving it, so after an EffectsFrame both sides scroll to the same
    // time.
    const auto t = static_cast<float>(frameClock.gameTime);
    const float dt = static_cast<float>(frameClock.actFrameTime);
    std::vector<Vertex3D>& blades = s.plainBlades;
    for (size_t i = 0; i < s.plants.size(); ++i) {
        s.plainElapsed[i] += dt;
        // Restarts from 0 and drops any excess over 0.1 s. With steps of 0.02 s a picture lasts
        // about five calls.
        if (s.plainElapsed[i] >= 0.1f) {
            s.plainElapsed[i] = 0;
            s.plainFrames[i] = (s.plainFrames[i] + 1) % 4;
        }
        s.plainPhase[i] += 2 * dt;
        // Sways by at most 0.05 of the texture's width. After five calls the phase is 0.2 and the
        // shift about 0.0099.
        const float shift = std::sin(s.plainPhase[i]) * 0.05f;
        for (size_t k = 0; k < blades.size(); k += 4) {
            // Only the third and fourth vertex of each blade shift, while the other two keep their
            // u. The values are set from constants, not added to, so the shared blades carry
            // nothing over from one plant to the next.
            blades[k + 2].u = 0.99f + shift;
            blades[k + 3].u = 0.01f + shift;
        }
        s.plainGrass->Bind(s.plainFrames[i]);
        renderDevice->SetWorldMatrix(&s.plantMatrices[i]);
        int32_t first = 0;
        // The lock reports in first where this plant's vertices begin in the shared buffer, and
        // the draw below needs that, since the indices count from 0 for each plant. When the lock
        // yields null the plant is left out of this frame, though its animation has already moved
        // on.
        auto* v = static_cast<Vertex3D*>(
            renderDevice->LockVertexBuffer(vertexBuffer3D, &first, static_cast<uint32_t>(blades.size())));
        if (!v) continue;
        std::copy(blades.begin(), blades.end(), v);
        renderDevice->UnlockVertexBuffer(vertexBuffer3D);
        renderDevice->DrawIndexedPrimitive(kPrimTriangleList, vertexBuffer3D, static_cast<uint32_t>(first),
                                           static_cast<uint32_t>(blades.size()), s.plainIndices.data(),
                                           static_cast<uint32_t>(s.plainIndices.size()));
    }
    // The fire's and the ring's frames turn every second call (0.1 s frames, 0.05 s a call).
    const int fireFrame = ++s.plainFireCalls / 2 % 4, waveFrame = ++s.plainWaveCalls / 2 % 4;
    // Set once for the fires, rings, shafts and waterfalls that follow, which are drawn without
    // culling.
    renderDevice->SetRenderState(kRsCullMode, kCullNone);
    for (size_t i = 0; i < s.fires.size(); ++i) {
        // Every strip has its own bind, lock and draw, so the 50 fires of three strips make 150
        // draws.
        for (const std::vector<Vertex3D>& strip : s.plainFire) {
            s.plainGrass->Bind(fireFrame);
            renderDevice->SetWorldMatrix(&s.fireMatrices[i]);
            int32_t first = 0;
            const auto n = static_cast<uint32_t>(strip.size());
            auto* v = static_cast<Vertex3D*>(renderDevice->LockVertexBuffer(vertexBuffer3D, &first, n));
            if (!v) continue;
            std::copy(strip.begin(), strip.end(), v);
            renderDevice->UnlockVertexBuffer(vertexBuffer3D);
            // Six indices for every four vertices: a strip of 12 vertices draws 18 indices, the
            // length of plainFireIndices.
            renderDevice->DrawIndexedPrimitive(kPrimTriangleList, vertexBuffer3D, static_cast<uint32_t>(first), n,
                                               s.plainFireIndices.data(), n / 4 * 6);
        }
    }
    // At t = 2 the ring's texture has moved by 1 in u and 0.4 in v.
    const float ringU = 0.5f * t, ringV = 0.2f * t;
    for (size_t i = 0; i < s.waves.size(); ++i) {
        renderDevice->SetWorldMatrix(&s.waveMatrices[i]);
        s.plainGrass->Bind(waveFrame);
        int32_t first = 0;
        auto* v =
            static_cast<Vertex3D*>(renderDevice->LockVertexBuffer(vertexBuffer3D, &first, TeShockWave::kVertices));
        if (!v) continue;
        for (size_t k = 0; k < s.plainRing.size(); ++k) {
            // The stored ring is copied first and the scroll added to the copy, so plainRing keeps
            // its values for time 0 and the shift never builds up from frame to frame.
            v[k] = s.plainRing[k];
            v[k].u += ringU;
            v[k].v += ringV;
        }
        renderDevice->UnlockVertexBuffer(vertexBuffer3D);
        // Drawn without indices, as the ring's vertices already stand three to a triangle.
        renderDevice->DrawPrimitive(kPrimTriangleList, vertexBuffer3D, static_cast<uint32_t>(first),
                                    TeShockWave::kVertices);
    }
    // Bound once, since all the shafts share one picture.
    renderDevice->SetTexture(0, s.plainShaft->texture);
    for (size_t i = 0; i < s.shafts.size(); ++i) {
        const Shaft& shaft = *s.shafts[i];
        renderDevice->SetWorldMatrix(&s.shaftMatrices[i]);
        int32_t first = 0;
        auto* v = static_cast<Vertex3D*>(renderDevice->LockVertexBuffer(vertexBuffer3D, &first, 6));
        if (!v) continue;
        for (int k = 0; k < 6; ++k) {
            v[k] = shaft.vertices[k];
            // Vertices 0 and 3, the first of each triangle, get 0x50 in the top byte and the other
            // four only 0x0A, so each triangle fades away from its first corner.
            v[k].color = k % 3 == 0 ? 0x50FFFFFFu : 0x0AFFFFFFu;
            v[k].v += t / 1000;
        }
        renderDevice->UnlockVertexBuffer(vertexBuffer3D);
        renderDevice->DrawPrimitive(kPrimTriangleList, vertexBuffer3D, static_cast<uint32_t>(first), 6);
    }
    renderDevice->SetTexture(0, s.plainWater->texture);
    // Every waterfall loads the same definition, so the first one's mesh stands in for all of them
    // and only the matrices differ.
    const Mdl2Mesh& mesh = *s.falls.front()->model->meshes;
    const auto n = static_cast<uint32_t>(mesh.vertexCount);
    for (size_t i = 0; i < s.falls.size(); ++i)
        for (int layer = 0; layer < Waterfall::kLayers; ++layer) {
            renderDevice->SetWorldMatrix(&s.fallMatrices[i * Waterfall::kLayers + static_cast<size_t>(layer)]);
            int32_t first = 0;
            auto* v = static_cast<Vertex3D*>(renderDevice->LockVertexBuffer(vertexBuffer3D, &first, n));
            if (!v) continue;
            // The divisor grows with the layer, so later layers scroll more slowly: at t = 3 layer
            // 0 has moved by 6, layer 1 by 2 and layer 2 by 1.2.
            const float scroll = t / (static_cast<float>(layer) + 0.5f);
            // The middle layer is white, and the ones on either side of it share the darker tint.
            const uint32_t colour = layer == 1 ? 0x66FFFFFFu : 0x60002299u;
            for (uint32_t j = 0; j < n; ++j) {
                const Vector3& p = mesh.positions[j];
                const Vector3& nn = mesh.normals[j];
                const Mdl2Uv& uv = mesh.uvSets[0][j];
                // v is turned upside down and then scrolled: a model v of 0.25 with a scroll of 2
                // becomes -1.25. The mesh itself is left as it is, so each layer starts from the
                // same coordinates.
                v[j] = {p.x, p.y, p.z, nn.x, nn.y, nn.z, colour, uv.u, 1 - uv.v - scroll};
            }
            renderDevice->UnlockVertexBuffer(vertexBuffer3D);
            renderDevice->DrawIndexedPrimitive(kPrimTriangleList, vertexBuffer3D, static_cast<uint32_t>(first), n,
                                               mesh.indices.data(), static_cast<uint32_t>(mesh.indexCount));
        }
    glFinish();
}

void BM_DrawnEffectsVsPlain(benchmark::State& state) {
    bench::SideBySide<Scene, TheScene, EffectsFrame, PlainFrame>(state, "effectsMs", "plainMs");
}
BENCHMARK(BM_DrawnEffectsVsPlain)->Unit(benchmark::kMillisecond);

}  // namespace
