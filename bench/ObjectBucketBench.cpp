// A 256 x 256 location grid with 4,096 game objects of two kinds: the game objects of one kind in a box over
// 3 x 3 buckets, from the buckets (CollectGameObjectsInBox) side by side with a scan of every object under
// the same filter (the setup checks that both list the same objects), and the cost of a moving object filing
// itself again in its buckets and squares.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "SideBySide.h"
#include "location/Location.h"
#include "objects/GameObject.h"

namespace {

constexpr int kSide = 256;
constexpr float kSquare = 10;
constexpr float kBucket = 3 * kSquare;
constexpr int kObjects = 4096;

bool OfKind(GameObject* object, void* kind) { return (object->kind & *static_cast<uint32_t*>(kind)) != 0; }

struct Scene {
    bool ready = false;
    Location location;
    std::vector<std::unique_ptr<GameObject>> objects;  // ids 1 .. 4096, in id order
    std::vector<std::array<float, 4>> boxes;           // each object's x/z box
    std::vector<std::pair<Vector3, Vector3>> queries;  // boxes over 3 x 3 buckets
    std::vector<GameObject*> list;
    uint32_t kind = kKindEnemy;
    size_t next = 0;
    std::unique_ptr<GameObject> mover;
    float moverX = 0;

    Scene() {
        location.CreateGrid(kSide, kSide, kSquare, kSquare, 1);
        const float half = kSide * kSquare / 2;
        std::mt19937 random(7);
        std::uniform_real_distribution<float> across(-half + 20, half - 20), size(2, 12);
        for (int i = 0; i < kObjects; ++i) {
            auto object = std::make_unique<GameObject>();
            object->id = GameObjectId(i + 1);
            object->kind = i % 3 == 0 ? kKindActor | kKindEnemy : kKindObject3D;
            const float x = across(random), z = across(random), r = size(random);
            boxes.push_back({x - r, z - r, x + r, z + r});
            location.Filing().AddGameObjectToBuckets(object.get(), x - r, z - r, x + r, z + r);
            objects.push_back(std::move(object));
        }
        // Each query box reaches from inside one bucket to inside the bucket two columns and rows on.
        std::uniform_int_distribution<int> bucketAt(1, (kSide + 2) / 3 - 3);
        for (int i = 0; i < 512; ++i) {
            const float x = -half + bucketAt(random) * kBucket + 5, z = -half + bucketAt(random) * kBucket + 5;
            queries.push_back({{x, 0, z}, {x + 2 * kBucket, 0, z + 2 * kBucket}});
        }
        mover = std::make_unique<GameObject>();
        mover->id = GameObjectId(kObjects + 1);
        size_t found = 0;
        for (size_t i = 0; i < queries.size(); ++i) {
            std::vector<GameObject*> scanned;
            Scan(queries[i], scanned);
            FromBuckets(queries[i]);
            found += list.size();
            if (list != scanned) {
                std::fprintf(stderr, "buckets and scan differ at query %zu\n", i);
                std::abort();
            }
        }
        if (found == 0) {
            std::fprintf(stderr, "no query found anything\n");
            std::abort();
        }
        ready = true;
    }
    ~Scene() {
        for (auto& object : objects) location.Filing().RemoveGameObjectFromBuckets(object.get());
        location.Filing().RemoveGameObjectFromBuckets(mover.get());
        location.Filing().RemoveGameObjectFromRects(mover.get());
    }

    void FromBuckets(const std::pair<Vector3, Vector3>& box) {
        list.clear();
        location.Queries().CollectGameObjectsInBox(box.first, box.second, list, OfKind, &kind);
    }
    // Every object of the kind filed in one of the box's buckets: its own box reaches the buckets' columns
    // and rows (objects lie wholly inside the grid, so nothing is clamped).
    void Scan(const std::pair<Vector3, Vector3>& box, std::vector<GameObject*>& out) const {
        const float origin = -kSide * kSquare / 2;
        auto bucket = [origin](float v) { return static_cast<int>((v - origin) / kBucket); };
        const int c0 = bucket(box.first.x), c1 = bucket(box.second.x);
        const int r0 = bucket(box.first.z), r1 = bucket(box.second.z);
        out.clear();
        uint32_t wanted = kind;
        for (size_t k = 0; k < objects.size(); ++k) {
            const auto& b = boxes[k];
            if (bucket(b[2]) >= c0 && bucket(b[0]) <= c1 && bucket(b[3]) >= r0 && bucket(b[1]) <= r1 &&
                OfKind(objects[k].get(), &wanted))
                out.push_back(objects[k].get());
        }
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

void QueryBuckets(Scene& s) {
    s.FromBuckets(s.queries[s.next % s.queries.size()]);
    benchmark::DoNotOptimize(s.list.data());
}
void QueryScan(Scene& s) {
    s.Scan(s.queries[s.next++ % s.queries.size()], s.list);
    benchmark::DoNotOptimize(s.list.data());
}

void BM_BoxOf3x3BucketsVsScanOfEveryObject(benchmark::State& state) {
    bench::SideBySide<Scene, TheScene, QueryBuckets, QueryScan>(state, "bucketsMs", "scanMs");
}

// A moving object 8 across stepping 1.5 along x each time: filed again in its buckets and its squares.
void BM_MovingObjectFiledAgain(benchmark::State& state) {
    Scene& s = TheScene();
    const float half = kSide * kSquare / 2 - 20;
    for (auto _ : state) {
        s.moverX += 1.5f;
        if (s.moverX > half) s.moverX = -half;
        s.location.Filing().AddGameObjectToBuckets(s.mover.get(), s.moverX - 4, -4, s.moverX + 4, 4);
        s.location.Filing().AddGameObjectToRects(s.mover.get(), s.moverX - 4, -4, s.moverX + 4, 4);
        benchmark::DoNotOptimize(s.mover->NumBuckets());
    }
}

BENCHMARK(BM_BoxOf3x3BucketsVsScanOfEveryObject);
BENCHMARK(BM_MovingObjectFiledAgain);

}  // namespace
