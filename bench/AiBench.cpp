// Two hundred minds on a 128 x 128 location. The AI's frame through Actor::Update (timers, the think
// cadence, the hearing scan and the choice of target) side by side with a plain loop doing the same timers,
// box tests and choice; and the hearing scan through the location's buckets side by side with a scan of every
// object, checked to pick the same targets.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "SideBySide.h"
#include "actors/Actors.h"
#include "actors/Ai.h"
#include "foundation/FrameClock.h"
#include "foundation/Random.h"
#include "location/Location.h"
#include "location/LocationLook.h"
#include "location/LocationQueries.h"
#include "support/WalkGrid.h"

namespace {

constexpr int kEnemies = 200;
constexpr int kHeroes = 20;
constexpr int kSide = 128;  // squares of 10: 1280 x 1280
constexpr float kFrame = 0.02f;

// An enemy that counts the targets its mind takes on, where the fight would start.
class CountingEnemy : public Enemy {
public:
    void AttackTarget(GameObject* /*target*/, bool /*noWalk*/) override { ++chosen; }
    static inline int64_t chosen = 0;
};

struct Scene {
    bool ready = false;
    std::unique_ptr<Location> location;
    std::vector<Actor*> enemies;
    std::vector<GameObject*> everyone;
    // The plain loop's own timers, one per enemy.
    struct Timer {
        float thinkTime = 0, thinkDelay = 0;
    };
    std::vector<Timer> timers;
    int64_t chosen = 0;
};

template <class T>
T* Stand(Scene& s, float x, float z, uint32_t enemyMask) {
    auto* actor = new T();
    actor->location = s.location.get();
    s.location->Objects()->Add(actor, -1);
    // Placed without a walker: a walker at the origin would carry the actor there on its first update.
    actor->Place(x, 0, z);
    actor->Vitals().SetHp(100);
    actor->state = Actor::kStateIdle;
    s.location->AddGameObjectToBuckets(actor, x - 2, z - 2, x + 2, z + 2);
    if (enemyMask) {
        auto ai = std::make_unique<Ai>(*actor);
        ai->enemyMask = static_cast<int32_t>(enemyMask);
        ai->hearDist = 100;
        ai->updateOutOfScreen = true;  // nothing is drawn here
        actor->SetAi(std::move(ai));
    }
    s.everyone.push_back(actor);
    return actor;
}

Scene& GetScene() {
    static Scene scene;
    static bool made = [] {
        SeedRand(7);
        scene.location = std::make_unique<Location>();
        walkgrid::Make(*scene.location, kSide, kSide);
        const float half = kSide * 10 * 0.5f - 20;
        for (int i = 0; i < kHeroes; ++i) Stand<Hero>(scene, RandomFloat(-half, half), RandomFloat(-half, half), 0);
        for (int i = 0; i < kEnemies; ++i)
            scene.enemies.push_back(
                Stand<CountingEnemy>(scene, RandomFloat(-half, half), RandomFloat(-half, half), kKindHero));
        scene.timers.resize(kEnemies);
        for (auto& timer : scene.timers) timer.thinkDelay = RandomFloat(1, 5) * 0.2f;
        frameClock.actFrameTime = kFrame;
        locationEditorEnabled = 0;  // minds think in the game, not in the location editor
        scene.ready = true;
        return true;
    }();
    (void)made;
    return scene;
}

// The nearest object of the kinds within the box round the actor, over every object of the location.
GameObject* EveryObjectScan(const Scene& s, const Actor& actor, uint32_t mask, float reach) {
    const Vector3 at = actor.GetPosition();
    GameObject* winner = nullptr;
    float nearest = 1.0e9f;
    for (GameObject* object : s.everyone) {
        if (object == &actor || !(object->kind & mask)) continue;
        const Vector3 p = object->GetPosition();
        if (std::fabs(p.x - at.x) > reach || std::fabs(p.y - at.y) > reach || std::fabs(p.z - at.z) > reach) continue;
        const float d = (p - at).Length();
        if (d < nearest) {
            nearest = d;
            winner = object;
        }
    }
    return winner;
}

// The enemies' frames through their update.
void ThroughUpdate(Scene& s) {
    for (Actor* enemy : s.enemies) enemy->Update();
}

// The same cadence, box query and choice in a plain loop.
void PlainLoop(Scene& s) {
    std::vector<GameObject*> heard;
    for (size_t i = 0; i < s.enemies.size(); ++i) {
        Scene::Timer& timer = s.timers[i];
        timer.thinkTime += kFrame;
        if (timer.thinkTime < timer.thinkDelay) continue;
        timer.thinkTime = std::fmod(timer.thinkTime, 0.2f);
        timer.thinkDelay = RandomFloat(1, 5) * 0.2f;
        const Actor& enemy = *s.enemies[i];
        const Vector3 at = enemy.GetPosition();
        const Vector3 reach{100, 100, 100};
        heard.clear();
        s.location->Queries().CollectGameObjectsInBox(
            at - reach, at + reach, heard, [](GameObject* o, void*) { return (o->kind & kKindHero) != 0; }, nullptr);
        GameObject* winner = nullptr;
        float nearest = 1.0e9f;
        for (GameObject* object : heard) {
            const Vector3 p = object->GetPosition();
            if (std::fabs(p.x - at.x) > 100 || std::fabs(p.z - at.z) > 100) continue;
            const float d = (p - at).Length();
            if (d < nearest) {
                nearest = d;
                winner = object;
            }
        }
        if (winner) ++s.chosen;
    }
}

void BM_AiThroughUpdateVsPlainLoop(benchmark::State& state) {
    bench::SideBySide<Scene, GetScene, ThroughUpdate, PlainLoop>(state, "updateMs", "plainMs");
}
BENCHMARK(BM_AiThroughUpdateVsPlainLoop);

void BucketScans(Scene& s) {
    for (Actor* enemy : s.enemies) benchmark::DoNotOptimize(enemy->GetAi()->HearingScan());
}

void EveryObjectScans(Scene& s) {
    for (Actor* enemy : s.enemies) benchmark::DoNotOptimize(EveryObjectScan(s, *enemy, kKindHero, 100));
}

void BM_HearingBucketsVsEveryObject(benchmark::State& state) {
    Scene& s = GetScene();
    int same = 0, found = 0;
    for (Actor* enemy : s.enemies) {
        GameObject* heard = enemy->GetAi()->HearingScan();
        same += heard == EveryObjectScan(s, *enemy, kKindHero, 100);
        found += heard != nullptr;
    }
    if (same != kEnemies) {
        state.SkipWithError("the bucket scan chose other targets than the scan of every object");
        return;
    }
    state.counters["heard"] = found;
    bench::SideBySide<Scene, GetScene, BucketScans, EveryObjectScans>(state, "bucketsMs", "everyMs");
}
BENCHMARK(BM_HearingBucketsVsEveryObject);

}  // namespace
