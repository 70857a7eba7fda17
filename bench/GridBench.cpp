// A 256 x 256 location grid of hills: the terrain tree's pick and sun ray side by side with a test of every
// square (the setup checks that both give the same answers), and the game-object buckets' box query side by
// side with a scan of every object.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "location/Location.h"
#include "objects/GameObject.h"

namespace {

// The ground spans 2560 x 2560 units, 65,536 squares of 10 x 10, with x and z running from -1280
// to 1280 around the middle.
constexpr int kSide = 256;
constexpr float kSquare = 10;

struct Scene {
    Location location;
    // Segment ends as from and to, not an origin and a direction.
    std::vector<std::pair<Vector3, Vector3>> picks;
    std::vector<Vector3> sunPoints;
    std::vector<std::unique_ptr<GameObject>> objects;
    // Kept in step with objects by index, each as least x, least z, greatest x, greatest z. The
    // scan reads these copies instead of asking the objects.
    std::vector<std::array<float, 4>> boxes;  // each object's x/z box

    Scene() {
        location.CreateGrid(kSide, kSide, kSquare, kSquare, 1);
        // Heights stay between -7 and 47 (20, give or take 15 and 12). They are written straight
        // into the vertices, so the squares are flagged next and the tree refreshed last; picking
        // before that would work from the bounds of the flat grid.
        for (auto& v : location.Grid().Vertices())
            v->position.y = 20 + std::sin(v->column * 0.21f) * 15 + std::cos(v->row * 0.17f) * 12;
        for (auto& rect : location.Grid().Rects()) rect->FlagBoundsDirty();
        location.Grid().TerrainTree()->UpdateBounds();
        // A fixed seed gives the same picks, sun points and boxes on every run of one build, so
        // timings stay comparable. Changing the order of the draws changes the scene.
        std::mt19937 random(3);
        float half = kSide * kSquare / 2;
        std::uniform_real_distribution<float> across(-half, half);
        for (int i = 0; i < 1024; ++i) {
            // Starts above the highest hill and ends at y = -80, below the lowest ground. The
            // sideways drift is at most 64 units (1280 * 0.05), so a pick near the rim may leave
            // the grid and find no square.
            Vector3 from{across(random), 120, across(random)};
            picks.push_back({from, from + Vector3{across(random) * 0.05f, -200, across(random) * 0.05f}});
            sunPoints.push_back({across(random), 12, across(random)});
        }
        for (int i = 0; i < 4000; ++i) {
            objects.push_back(std::make_unique<GameObject>());
            objects.back()->id = GameObjectId(i);
            float x = across(random), z = across(random);
            boxes.push_back({x - 5, z - 5, x + 5, z + 5});
            location.Filing().AddGameObjectToBuckets(objects.back().get(), x - 5, z - 5, x + 5, z + 5);
        }
        // Runs before the first timing: one differing answer aborts the whole program, as a faster
        // but wrong tree would make the comparison worthless.
        for (size_t i = 0; i < picks.size(); ++i) {
            if (TreePick(i) != BrutePick(i) ||
                static_cast<ModelLocation&>(location).RayToLight(sunPoints[i]) != BruteSun(sunPoints[i])) {
                std::fprintf(stderr, "tree and brute force differ at %zu\n", i);
                std::abort();
            }
        }
    }

    // Gives the index of the square hit, or -1 when the segment misses the ground; a miss must
    // look the same here as in BrutePick.
    int TreePick(size_t i) const {
        int square = -1;
        Vector3 hit;
        location.Grid().Pick(picks[i].first, picks[i].second, &hit, &square, nullptr, nullptr, false);
        return square;
    }
    int BrutePick(size_t i) const {
        // Handed on from square to square and not reset, so the last square whose Pick returns
        // true is the answer. Resetting it inside the loop would lose the nearest hit so far.
        float nearest = 1e30f;
        int square = -1;
        Vector3 hit;
        for (const auto& rect : location.Grid().Rects()) {
            int found = -1;
            if (rect->Pick(picks[i].first, picks[i].second, &hit, &nearest, &found, nullptr, nullptr, false))
                square = found;
        }
        return square;
    }
    bool BruteSun(const Vector3& point) const {
        // LightDir points away from the light, so subtracting it leads toward the sun; 100000
        // units reach far past the 2560-unit grid.
        Vector3 end = point - location.LightDir() * 100000.0f, hit;
        for (const auto& rect : location.Grid().Rects()) {
            // Fresh for each square, unlike in BrutePick: whether anything blocks the ray matters,
            // not which square is nearest, so the first hit ends the loop.
            float nearest = 1e30f;
            if (rect->CollideSegment(point, end, {-1e9f, -1e9f, -1e9f}, {1e9f, 1e9f, 1e9f}, &hit, &nearest))
                return true;
        }
        return false;
    }
};

// Built on the first call and shared by all six benchmarks. Each calls it ahead of its timed loop,
// which keeps the costly setup out of the figures.
Scene& TheScene() {
    static Scene scene;
    return scene;
}

void BM_PickTree(benchmark::State& state) {
    Scene& s = TheScene();
    size_t i = 0;
    // Cycles through the 1024 prepared segments, so the time is an average over hits and misses
    // all over the grid.
    for (auto _ : state) benchmark::DoNotOptimize(s.TreePick(i++ % s.picks.size()));
}
void BM_PickEverySquare(benchmark::State& state) {
    Scene& s = TheScene();
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(s.BrutePick(i++ % s.picks.size()));
}
void BM_SunRayTree(benchmark::State& state) {
    Scene& s = TheScene();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            static_cast<ModelLocation&>(s.location).RayToLight(s.sunPoints[i++ % s.sunPoints.size()]));
}
void BM_SunRayEverySquare(benchmark::State& state) {
    Scene& s = TheScene();
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(s.BruteSun(s.sunPoints[i++ % s.sunPoints.size()]));
}

// The game objects whose boxes reach a 60 x 60 box around a point.
void BM_BoxQueryBuckets(benchmark::State& state) {
    Scene& s = TheScene();
    size_t i = 0;
    // Declared outside the loop because clear keeps the capacity: after the first few queries the
    // list seldom allocates.
    std::vector<GameObject*> list;
    for (auto _ : state) {
        const Vector3& p = s.sunPoints[i++ % s.sunPoints.size()];
        list.clear();
        // Steps of 30 units from -30 to +60 around the point, four along each axis, so up to 16
        // lookups. Near the rim a lookup may give null, which is skipped.
        for (float z = p.z - 30; z <= p.z + 30 + 3 * kSquare; z += 3 * kSquare)
            for (float x = p.x - 30; x <= p.x + 30 + 3 * kSquare; x += 3 * kSquare)
                if (GameObjectBucket* bucket = s.location.Grid().GameObjectBucketAt(x, z))
                    bucket->CollectGameObjects(list, [](const GameObject*) { return true; });
        benchmark::DoNotOptimize(list.data());
    }
}
void BM_BoxQueryScan(benchmark::State& state) {
    Scene& s = TheScene();
    size_t i = 0;
    std::vector<GameObject*> list;
    for (auto _ : state) {
        const Vector3& p = s.sunPoints[i++ % s.sunPoints.size()];
        list.clear();
        for (size_t k = 0; k < s.objects.size(); ++k) {
            const auto& b = s.boxes[k];
            // Boxes overlap unless one lies wholly beyond the other on some axis; touching edges
            // count. An object centred 35 units to the right has its left edge at 30 and is taken,
            // one at 36 is not.
            if (b[2] >= p.x - 30 && b[0] <= p.x + 30 && b[3] >= p.z - 30 && b[1] <= p.z + 30)
                list.push_back(s.objects[k].get());
        }
        benchmark::DoNotOptimize(list.data());
    }
}

BENCHMARK(BM_PickTree);
BENCHMARK(BM_PickEverySquare);
BENCHMARK(BM_SunRayTree);
BENCHMARK(BM_SunRayEverySquare);
BENCHMARK(BM_BoxQueryBuckets);
BENCHMARK(BM_BoxQueryScan);

}  // namespace
