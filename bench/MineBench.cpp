// Fifty mines among two hundred actors on a 128 x 128 location: each mine's detection check through the
// game-object buckets round it, side by side with a scan of the location's every actor, checked to pick
// the same triggers.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "SideBySide.h"
#include "actors/Actors.h"
#include "foundation/Random.h"
#include "location/Location.h"
#include "objects/GoList.h"
#include "support/WalkGrid.h"

namespace {

constexpr int kSide = 128;  // squares of 10: 1280 x 1280 from (-640, -640)
constexpr int kActors = 200;
constexpr int kMines = 50;

struct Scene {
    bool ready = false;
    std::unique_ptr<Location> location;
    std::vector<Actor*> actors;
    std::vector<Mine*> mines;
    int64_t triggers = 0;
};

Scene& GetScene() {
    static Scene scene;
    static bool made = [] {
        SeedRand(116);
        scene.location = std::make_unique<Location>();
        walkgrid::Make(*scene.location, kSide, kSide);
        const float half = kSide * 10 * 0.5f - 20;
        for (int i = 0; i < kActors; ++i) {
            auto* actor = new Enemy();
            actor->location = scene.location.get();
            scene.location->Objects()->Add(actor, -1);
            const float x = RandomFloat(-half, half), z = RandomFloat(-half, half);
            actor->Pose().SetPositionAlone({x, 0, z});
            scene.location->Filing().AddGameObjectToBuckets(actor, x - 3, z - 3, x + 3, z + 3);
            scene.actors.push_back(actor);
        }
        // Mines anywhere: some hear an actor, most lie waiting.
        for (int i = 0; i < kMines; ++i) {
            auto* mine = new Mine();
            mine->location = scene.location.get();
            scene.location->Objects()->Add(mine, -1);
            mine->detectType = kKindEnemy | kKindHero;
            mine->Pose().SetPositionAlone({RandomFloat(-half, half), 0, RandomFloat(-half, half)});
            scene.mines.push_back(mine);
        }
        scene.ready = true;
        return true;
    }();
    (void)made;
    return scene;
}

// Every actor of the location's actor list, with the test the mine makes: of those heard, the one of the
// lowest id (the list is not kept in id order).
GameObject* ScanOf(Scene& s, const Mine& mine) {
    GameObject* first = nullptr;
    const GoList& objects = *s.location->Objects();
    for (int i = 0; i < objects.CountActors(); ++i) {
        GameObject* actor = objects.EntryActor(i);
        if (!actor || !(actor->kind & mine.detectType)) continue;
        if (first && first->id.Value() <= actor->id.Value()) continue;
        const Vector3 p = actor->GetPosition();
        const float dx = p.x - mine.GetPosition().x, dz = p.z - mine.GetPosition().z;
        if (std::sqrt(dx * dx + dz * dz) < mine.hearDist) first = actor;
    }
    return first;
}

void Buckets(Scene& s) {
    for (const Mine* mine : s.mines) s.triggers += mine->FindTrigger() != nullptr;
}

void Scan(Scene& s) {
    for (const Mine* mine : s.mines) s.triggers += ScanOf(s, *mine) != nullptr;
}

void BM_MineDetectionBucketsVsScan(benchmark::State& state) {
    Scene& s = GetScene();
    int heard = 0;
    for (const Mine* mine : s.mines) {
        GameObject* a = mine->FindTrigger();
        if (a != ScanOf(s, *mine)) {
            state.SkipWithError("the buckets picked other triggers than the scan");
            return;
        }
        heard += a != nullptr;
    }
    if (heard == 0 || heard == kMines) {
        state.SkipWithError("every mine or none hears an actor: nothing is compared");
        return;
    }
    state.counters["heard"] = heard;
    bench::SideBySide<Scene, GetScene, Buckets, Scan>(state, "bucketsMs", "scanMs");
}
BENCHMARK(BM_MineDetectionBucketsVsScan);

}  // namespace
