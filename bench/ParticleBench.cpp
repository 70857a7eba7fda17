// Particles, rain and the cloth side by side with plain loops over the same arrays. Two thousand particles
// (four generators of 500, emission off once full) updated, their quads filled and drawn, against a loop
// that moves the same positions and draws the same quads; 1,600 rain drops falling against a plain loop;
// one cloth step against a plain spring loop over the same 33 x 20 grid. Drawn frames end with glFinish.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "EngineDevice.h"
#include "SideBySide.h"
#include "effects/Cloth.h"
#include "effects/Particle.h"
#include "effects/Weather.h"
#include "foundation/FrameClock.h"
#include "foundation/Random.h"
#include "graphics/Camera.h"
#include "graphics/DisplayMode.h"
#include "graphics/Projection.h"
#include "platform/files/PathResolver.h"

namespace {

// Measures three engine effects against hand-written loops that work on their own copies of the
// starting data. For each pair a scene getter runs its static lambda once to set up the engine
// side and copy its state, and reports the outcome through ready. From then on the two sides
// advance separately, so neither disturbs the other's data, though both particle frames draw
// through the same renderDevice.
constexpr int kGenerators = 4;
constexpr float kDt = 0.033f;

struct ParticleScene {
    bool ready = false;
    std::unique_ptr<ParticleGenerator> chain;
    // The plain loop's copy of the same particles.
    std::vector<Vector3> positions, velocities;
    std::vector<double> ages;
};

// The order of the set-up matters: the new folder becomes current before the relative g.txt is
// written and loaded, the device is open before the camera is applied to it, and the seed is set
// before particles are born. A failed folder, device or camera, or a wrong particle count, leaves
// ready false.
ParticleScene& Particles() {
    static ParticleScene scene;
    static bool made = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltrane-partbench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return false;
        std::filesystem::current_path(pattern);
        pathResolver.ForgetAll();
        std::ofstream file("g.txt");
        for (int i = 0; i < kGenerators; ++i)
            file << "generator\nflow , 0 , 0 , 100000\nangle , 0 , 0 , 0 , 60\ninitvel , 0 , 0 , 0.01 , 0.05\n"
                    "radius , 0 , 0 , 0.5\nradius , 100000000 , 0 , 0.5\nalpha , 0 , 0 , 128\n"
                    "color , 0 , 0 , ff8040\n";
        // Closing flushes the text; Load opens the file by name and could otherwise find it
        // incomplete.
        file.close();
        if (!bench::OpenEngineDevice(320, 240)) return false;
        Camera camera;
        camera.dir = {0, 0, -1};
        camera.zFar = 2000;
        camera.sx = 320;
        camera.sy = 240;
        if (!camera.Apply(renderDevice)) return false;
        SeedRand(1);
        scene.chain = std::make_unique<ParticleGenerator>();
        scene.chain->Load("g.txt", true);
        scene.chain->ResetAll(1);
        // Emission has to run for this one update to fill the rings; it is then switched off so
        // that the timed updates work on a fixed set.
        scene.chain->Update({0, 0, -60}, {0, 1, 0}, {1, 0, 0}, 0.01f);
        scene.chain->SetEnabledAll(false);
        for (ParticleGenerator* g = scene.chain.get(); g; g = g->next.get())
            g->ForEachLive([&](const ParticleRecord& p) {
                scene.positions.push_back(p.position);
                scene.velocities.push_back(p.velocity);
                scene.ages.push_back(p.age);
            });
        return scene.chain->LiveCountAll() == kGenerators * ParticleGenerator::kRingSize;
    }();
    scene.ready = made;
    return scene;
}

void EngineParticles(ParticleScene& s) {
    s.chain->Update({0, 0, -60}, {0, 1, 0}, {1, 0, 0}, kDt);
    s.chain->FillBuffer();
    s.chain->Render(0, 255);
    glFinish();
}

// The same motion and quads written straight: 500 quads a draw, as the generators draw.
void PlainParticles(ParticleScene& s) {
    const Matrix4x3& view = renderDevice->view;
    // Half of each of the view matrix's first two rows is the offset from a particle's centre to
    // its corners; rows of length 1 give a quad 1 by 1.
    const Vector3 right = Vector3{view.m[0][0], view.m[0][1], view.m[0][2]} * 0.5f;
    const Vector3 up = Vector3{view.m[1][0], view.m[1][1], view.m[1][2]} * 0.5f;
    renderDevice->SetWorldMatrix(&identityMatrix);
    const size_t n = s.positions.size();
    for (size_t first = 0; first < n; first += ParticleGenerator::kRingSize) {
        const size_t last = std::min(n, first + ParticleGenerator::kRingSize);
        int32_t start = 0;
        auto* v = static_cast<Vertex3D*>(
            renderDevice->LockVertexBuffer(vertexBuffer3D, &start, static_cast<uint32_t>((last - first) * 6)));
        if (!v) return;
        for (size_t i = first; i < last; ++i) {
            s.ages[i] += kDt;
            // The velocity is a distance per update, so it is not scaled by kDt; only the age
            // counts in seconds.
            s.positions[i] += s.velocities[i];
            const Vector3 p = s.positions[i];
            // The corners go out as c0 c0 c1 c2 c3 c3. Repeating the first and last makes
            // triangles of no area between one quad and the next, so a single strip holds the
            // whole batch. Six vertices a quad is an even number, which keeps the winding the same
            // for each quad.
            const Vector3 c[4] = {p - right + up, p - right - up, p + right + up, p + right - up};
            const uint32_t colour = 0x80ff8040;
            *v++ = {c[0].x, c[0].y, c[0].z, 0, 0, 1, colour, 0, 0};
            *v++ = {c[0].x, c[0].y, c[0].z, 0, 0, 1, colour, 0, 0};
            *v++ = {c[1].x, c[1].y, c[1].z, 0, 0, 1, colour, 0, 1};
            *v++ = {c[2].x, c[2].y, c[2].z, 0, 0, 1, colour, 1, 0};
            *v++ = {c[3].x, c[3].y, c[3].z, 0, 0, 1, colour, 1, 1};
            *v++ = {c[3].x, c[3].y, c[3].z, 0, 0, 1, colour, 1, 1};
        }
        renderDevice->UnlockVertexBuffer(vertexBuffer3D);
        renderDevice->DrawPrimitive(kPrimTriangleStrip, vertexBuffer3D, static_cast<uint32_t>(start),
                                    static_cast<uint32_t>((last - first) * 6));
    }
    glFinish();
}

void BM_ParticlesVsPlain(benchmark::State& state) {
    bench::SideBySide<ParticleScene, Particles, EngineParticles, PlainParticles>(state, "particlesMs", "plainMs");
}
BENCHMARK(BM_ParticlesVsPlain)->Unit(benchmark::kMillisecond);

// ---- rain ----

struct RainScene {
    bool ready = true;
    Rain rain;
    std::vector<RainDrop> drops;  // the plain loop's copy of the same drops
};

RainScene& Drops() {
    static RainScene scene;
    static bool made = [] {
        SeedRand(2);
        frameClock.gameTime = 1000;
        scene.rain.Reset();
        scene.rain.Start(1e7f, 1e9f, -1e30f, 0.1f, 0.2f, 1, 2, {0, -1, 0});
        // The clock moves on by 1 between Start and the first Update, and the timed functions
        // leave it there, so later updates see the same game time.
        frameClock.gameTime += 1;
        scene.rain.Update();  // a full ring, falling for ever
        scene.drops.assign(scene.rain.drops.get(), scene.rain.drops.get() + Rain::kRingSize);
        return scene.rain.liveCount == Rain::kRingSize;
    }();
    scene.ready = made;
    return scene;
}

void EngineRain(RainScene& s) { s.rain.Update(); }

// The same fall and landing test over the same drops, front to back.
void PlainRain(RainScene& s) {
    for (RainDrop& d : s.drops) {
        // A vertical speed of zero marks a drop that has landed. The test below sets it at the
        // ground height that was passed to Start, -1e30.
        if (d.velocity.y == 0) continue;
        d.position += d.velocity;
        if (d.position.y < -1e30f) {
            d.position.y = -1e30f;
            d.velocity.y = 0;
        }
    }
    benchmark::DoNotOptimize(s.drops.data());
}

void BM_RainVsPlain(benchmark::State& state) {
    bench::SideBySide<RainScene, Drops, EngineRain, PlainRain>(state, "rainMs", "plainMs");
}
BENCHMARK(BM_RainVsPlain)->Unit(benchmark::kMicrosecond);

// ---- cloth ----

struct ClothScene {
    bool ready = true;
    Vector3 points[ClothSheet::kColumns][ClothSheet::kRows];
    Vector3 speeds[ClothSheet::kColumns][ClothSheet::kRows];
    Vector3 next[ClothSheet::kColumns][ClothSheet::kRows];
};

ClothScene& Sheets() {
    static ClothScene scene;
    static bool made = [] {
        InitCloth();
        // These three values are repeated as literals in PlainCloth; change both together or the
        // two sides compute different springs.
        cloth.gravity = -0.001f;
        cloth.damping = 0.95f;
        cloth.stiffness = 0.3f;
        std::copy(&cloth.points[0][0], &cloth.points[0][0] + ClothSheet::kColumns * ClothSheet::kRows,
                  &scene.points[0][0]);
        return true;
    }();
    scene.ready = made;
    return scene;
}

// The engine steps the global cloth, so the scene parameter is there only to match the signature
// of PlainCloth.
void EngineCloth(ClothScene&) { StepCloth(400, 300, 3); }

void PlainCloth(ClothScene& s) {
    constexpr int kC = ClothSheet::kColumns, kR = ClothSheet::kRows;
    for (int i = 0; i < kC; ++i)
        for (int j = 0; j < kR; ++j) {
            Vector3 force{0, -0.001f, 0};
            const int around[4][2] = {{i - 1, j}, {i + 1, j}, {i, j + 1}, {i, j - 1}};
            for (const auto& n : around) {
                if (n[0] < 0 || n[0] >= kC || n[1] < 0 || n[1] >= kR) continue;
                const Vector3 d = s.points[i][j] - s.points[n[0]][n[1]];
                const float l = d.Length();
                // The rest length is 1. At l = 2 the factor is 1 / 4 * 0.3 = 0.075, a pull of
                // length 0.15; at l = 1 it is zero, and below 1 it turns negative and pushes the
                // points apart.
                force += d * ((l - 1.0f) / (l * l) * 0.3f);
            }
            // Damping keeps 95% of the old speed, so a constant force f levels off at 20 f. The
            // speed is subtracted from the point, which is why a force pointing away from a
            // neighbour draws the two together.
            s.speeds[i][j] = s.speeds[i][j] * 0.95f + force;
            s.next[i][j] = s.points[i][j] - s.speeds[i][j];
        }
    // New positions are copied back only after the whole grid is done; writing them in place would
    // let later points see neighbours that had already moved.
    std::copy(&s.next[0][0], &s.next[0][0] + kC * kR, &s.points[0][0]);
    benchmark::DoNotOptimize(s.points);
}

void BM_ClothStepVsPlain(benchmark::State& state) {
    bench::SideBySide<ClothScene, Sheets, EngineCloth, PlainCloth>(state, "clothMs", "plainMs");
}
BENCHMARK(BM_ClothStepVsPlain)->Unit(benchmark::kMicrosecond);

}  // namespace
