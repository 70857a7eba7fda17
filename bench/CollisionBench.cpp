// Nearest-hit rays through our collision library's box tree on a generated 20,000-triangle model, side by
// side with a loop over every triangle (both must give the same answers; the setup checks that), and the
// walk area's drop and linking on 2,000 triangles.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "coldet/ColDet.h"
#include "collision/Area.h"

namespace {

// Times nearest-hit ray queries and walk-area work on generated geometry. One scene is built on
// first use and shared by both ray benchmarks, which step through the same rays in the same order.
// The box-tree benchmark compares every eighth ray with the loop over all triangles before its own
// timing starts. The walk-area benchmarks each fill an Area of their own and share only the
// function that fills it.
struct Tri {
    Vector3 a, b, c;
};

struct Ray {
    Vector3 origin, direction;
};

// A hilly 100 x 100 height field (20,000 triangles) and 4,096 rays: half falling onto it from above, half
// skimming across in any direction.
struct Scene {
    std::vector<Tri> tris;
    std::vector<Ray> rays;
    std::unique_ptr<CollisionModel3D> model;

    Scene() {
        // Stays between -7 and 7 (4 plus 3), so the rays below, which start at heights 20 and 8,
        // begin above the ground.
        auto height = [](int x, int z) { return std::sin(x * 0.3f) * 4 + std::cos(z * 0.2f) * 3; };
        for (int z = 0; z < 100; ++z)
            for (int x = 0; x < 100; ++x) {
                Vector3 p00{float(x), height(x, z), float(z)}, p10{float(x + 1), height(x + 1, z), float(z)};
                Vector3 p01{float(x), height(x, z + 1), float(z + 1)},
                    p11{float(x + 1), height(x + 1, z + 1), float(z + 1)};
                // Cell (x, z) yields triangles 2 * (z * 100 + x) and the one after it.
                tris.push_back({p00, p01, p11});
                tris.push_back({p00, p11, p10});
            }
        model.reset(newCollisionModel3D(true));
        model->setTriangleNumber(static_cast<int>(tris.size()));
        // Added in the order of tris, so the triangle index the model reports can be compared with
        // the one the loop returns.
        for (const Tri& t : tris) model->addTriangle(t.a, t.b, t.c);
        model->finalize();
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> unit(0, 1);
        for (int i = 0; i < 4096; ++i) {
            Ray r;
            if (i % 2 == 0) {
                r.origin = {unit(rng) * 100, 20, unit(rng) * 100};
                // Falling from 20 to the lowest possible ground at -7 drifts at most 27 / 4 = 6.75
                // along x or z, so only rays that start near the border can miss.
                r.direction = {unit(rng) - 0.5f, -2, unit(rng) - 0.5f};
            } else {
                r.origin = {unit(rng) * 100, 8, unit(rng) * 100};
                r.direction = {unit(rng) - 0.5f, (unit(rng) - 0.5f) * 0.2f, unit(rng) - 0.5f};
            }
            r.direction.Normalize();
            rays.push_back(r);
        }
    }
};

const Scene& TheScene() {
    static const Scene scene;
    return scene;
}

// Longer than the model's ground diagonal of about 141, so a skimming ray can cross all of it.
constexpr float kRayLength = 200;

// The nearest hit by testing every triangle: its index, -1 for none.
int BruteForceNearest(const Scene& scene, const Ray& r, double* t) {
    int best = -1;
    for (int i = 0; i < static_cast<int>(scene.tris.size()); ++i) {
        double hit;
        const Tri& tri = scene.tris[static_cast<size_t>(i)];
        // *t is read only once best is set, so the caller's starting value never matters. On equal
        // distances the earlier triangle stays.
        if (RayHitsTriangle(r.origin, r.direction, tri.a, tri.b, tri.c, 0, kRayLength, &hit) &&
            (best < 0 || hit < *t)) {
            best = i;
            *t = hit;
        }
    }
    return best;
}

void RaysBoxTree(benchmark::State& state) {
    const Scene& scene = TheScene();
    // Same answers as the loop, ray for ray.
    for (size_t i = 0; i < scene.rays.size(); i += 8) {
        const Ray& r = scene.rays[i];
        double t = 0;
        int expected = BruteForceNearest(scene, r, &t);
        bool hit = scene.model->rayCollision(r.origin, r.direction, true, 0, kRayLength);
        // The triangle index is compared only after a hit. It belongs to the rayCollision call
        // just above, so no other query may come between them.
        if (hit != (expected >= 0) || (hit && scene.model->getCollisionTriangle() != expected)) {
            state.SkipWithError("the box tree and the loop disagree");
            return;
        }
    }
    size_t next = 0;
    int hits = 0;
    for (auto _ : state) {
        const Ray& r = scene.rays[next++ % scene.rays.size()];
        hits += scene.model->rayCollision(r.origin, r.direction, true, 0, kRayLength);
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RaysBoxTree);

void RaysBruteForce(benchmark::State& state) {
    const Scene& scene = TheScene();
    size_t next = 0;
    int hits = 0;
    for (auto _ : state) {
        const Ray& r = scene.rays[next++ % scene.rays.size()];
        double t = 0;
        hits += BruteForceNearest(scene, r, &t) >= 0;
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RaysBruteForce);

// 2,000 walk triangles: a 50 x 20 grid of cells.
void FillWalkArea(Area& area) {
    for (int z = 0; z <= 20; ++z)
        for (int x = 0; x <= 50; ++x) area.vertices.Append(Vector3{float(x), std::sin(x * 0.5f), float(z)});
    for (int z = 0; z < 20; ++z)
        for (int x = 0; x < 50; ++x) {
            // A row holds 51 vertices for 50 cells. Cell x = 3, z = 2 gives v00 = 105, v10 = 106,
            // v01 = 156 and v11 = 157.
            int v00 = z * 51 + x, v10 = v00 + 1, v01 = v00 + 51, v11 = v01 + 1;
            AreaTriangle t;
            t.v[0] = v00, t.v[1] = v01, t.v[2] = v10;
            area.triangles.Append(t);
            // Both triangles run the v01-v10 edge in opposite directions, which gives them the
            // same winding.
            t.v[0] = v10, t.v[1] = v01, t.v[2] = v11;
            area.triangles.Append(t);
        }
}

void DropToArea(benchmark::State& state) {
    Area area(0, 0, 0);
    FillWalkArea(area);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> unit(0, 1);
    int found = 0;
    // The drop starts at height 1, the peak of the sine surface. The random draws are timed with
    // it.
    for (auto _ : state) found += area.DropToArea({unit(rng) * 50, 1, unit(rng) * 20}, 0).pTri != nullptr;
    benchmark::DoNotOptimize(found);
    state.counters["triangles"] = static_cast<double>(area.triangles.Count());
}
BENCHMARK(DropToArea);

void Link(benchmark::State& state) {
    Area area(0, 0, 0);
    FillWalkArea(area);
    // Each pass after the first links an area that is already linked.
    for (auto _ : state) area.Link();
    state.counters["triangles"] = static_cast<double>(area.triangles.Count());
}
BENCHMARK(Link)->Unit(benchmark::kMillisecond);

}  // namespace
