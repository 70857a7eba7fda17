// Two hundred minds on a 128 x 128 location. The AI's frame through Actor::Update (timers, the think
// cadence, the hearing scan and the choice of target) side by side with a plain loop doing the same timers,
// hearing tests and choice; and the hearing scan through the location's buckets side by side with a scan of
// every object of the location's object list, checked to pick the same targets.
//
// The AI's share of the update is the update's time less that of the same enemies without a mind: twins
// standing in a location of their own, made the same way, whose update runs every other part of the actor's
// and the object's frame. The counter "ratio" is that share over the plain loop's time; "wholeRatio" is the
// whole update's time over the plain loop's, for what the rest of the frame costs beside it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "SideBySide.h"
#include "actors/Actors.h"
#include "actors/Ai.h"
#include "actors/HearingTest.h"
#include "foundation/FrameClock.h"
#include "foundation/Random.h"
#include "location/Location.h"
#include "location/LocationLook.h"
#include "objects/GoList.h"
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
    // Whether every actor stands where it was placed: the hearing and the choices mean nothing otherwise.
    bool standing = true;
    std::unique_ptr<Location> location;
    std::vector<Actor*> enemies;
    // The enemies' twins without minds, in a location of their own.
    std::unique_ptr<Location> bareLocation;
    std::vector<Actor*> bareEnemies;
    // The plain loop's own copies of the mind's timers, one set per enemy.
    struct Timer {
        float thinkTime = 0, thinkDelay = 0;
        float alertTime = 0, ignoreHologramsTime = 0, pauseTime = 0, timeSinceAction = 1000, breakTime = 0;
        bool alerted = false;
    };
    std::vector<Timer> timers;
    int64_t chosen = 0;
};

template <class T>
T* Stand(Location& location, float x, float z, uint32_t enemyMask) {
    auto* actor = new T();
    actor->location = &location;
    location.Objects()->Add(actor, -1);
    // Placed on the walk area, with a walker there, as a game's actors stand: every update follows it. (Where
    // the area has no triangle the actor would stay where its new walker starts, at the origin.)
    actor->Place(x, 0, z);
    actor->Vitals().SetHp(100);
    actor->state = Actor::kStateIdle;
    location.Filing().AddGameObjectToBuckets(actor, x - 2, z - 2, x + 2, z + 2);
    if (enemyMask) {
        auto ai = std::make_unique<Ai>(*actor);
        ai->SetEnemyMask(enemyMask);
        ai->SetHearDist(100);
        ai->SetUpdateOutOfScreen(true);  // nothing is drawn here
        actor->SetAi(std::move(ai));
    }
    return actor;
}

Scene& GetScene() {
    static Scene scene;
    static bool made = [] {
        // The same heroes and enemies at the same places in either location: the enemies with minds in the
        // scene's location, their twins without in a location of their own. (The places are drawn first:
        // making a mind draws numbers too.)
        SeedRand(7);
        const float half = kSide * 10 * 0.5f - 20;
        std::vector<std::pair<float, float>> places(kHeroes + kEnemies);
        for (auto& [x, z] : places) {
            x = RandomFloat(-half, half);
            z = RandomFloat(-half, half);
        }
        auto populate = [&places](std::unique_ptr<Location>& location, std::vector<Actor*>& enemies, uint32_t minds) {
            location = std::make_unique<Location>();
            walkgrid::Make(*location, kSide, kSide);
            location->WalkArea().Build(true);
            for (int i = 0; i < kHeroes + kEnemies; ++i) {
                const auto [x, z] = places[static_cast<size_t>(i)];
                Actor* actor = i < kHeroes ? static_cast<Actor*>(Stand<Hero>(*location, x, z, 0))
                                           : Stand<CountingEnemy>(*location, x, z, minds);
                const Vector3 at = actor->GetPosition();
                if (std::fabs(at.x - x) > 0.01f || std::fabs(at.z - z) > 0.01f) scene.standing = false;
                if (i >= kHeroes) enemies.push_back(actor);
            }
        };
        populate(scene.bareLocation, scene.bareEnemies, 0);
        populate(scene.location, scene.enemies, kKindHero);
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

// What the engine would do without buckets: the same hearing test over every object of the location's own
// object list, as its passes walk it. (This scan once walked a packed vector of exactly the scene's actors,
// every one in cache: no list the engine keeps.) Both sides run the same test, HearingTest::Consider,
// defined in its header so that either loop may inline it.
GameObject* EveryObjectScan(const Scene& s, const Actor& actor) {
    HearingTest test(*actor.GetAi());
    if (!test.Listens()) return nullptr;
    const GoList& objects = *s.location->Objects();
    for (int i = 0; i < objects.SlotsEnd(); ++i) {
        const GoSlot& slot = objects.Slot(i);
        // Hidden objects are in no bucket: neither side hears them.
        if (slot.object && !slot.hidden) test.Consider(slot.object);
    }
    return test.Winner();
}

// The enemies' frames through their update.
void ThroughUpdate(Scene& s) {
    for (Actor* enemy : s.enemies) enemy->Update();
}

// The frames of their twins without minds.
void BareUpdate(Scene& s) {
    for (Actor* enemy : s.bareEnemies) enemy->Update();
}

// The same timers, cadence, hearing and choice in a plain loop. The timers are the mind's own (the alert and
// the ignored holograms counting down, the pause and the time since the last action, the break before the
// next). The hearing is the mind's own scan of the same buckets (HearingTest::ScanBuckets), so the two sides
// test the same candidates the same way.
void PlainLoop(Scene& s) {
    for (size_t i = 0; i < s.enemies.size(); ++i) {
        Scene::Timer& timer = s.timers[i];
        if (timer.alerted) {
            timer.alertTime -= kFrame;
            if (timer.alertTime <= 0) timer.alerted = false;
        }
        if (timer.ignoreHologramsTime != 0)
            timer.ignoreHologramsTime = std::fmax(0.0f, timer.ignoreHologramsTime - kFrame);
        timer.thinkTime += timer.alerted ? 2 * kFrame : kFrame;
        if (timer.thinkTime < timer.thinkDelay) continue;
        const float rest = std::fmod(timer.thinkTime, 0.2f);
        const float elapsed = timer.thinkTime - rest;
        timer.thinkTime = rest;
        timer.thinkDelay = RandomFloat(1, 5) * 0.2f;
        timer.pauseTime = std::fmax(0.0f, timer.pauseTime - elapsed);
        timer.timeSinceAction += elapsed;
        if (timer.timeSinceAction <= 0.7f * timer.breakTime) continue;
        const Actor& enemy = *s.enemies[i];
        HearingTest test(*enemy.GetAi());
        if (!test.Listens()) continue;
        test.ScanBuckets();
        if (test.Winner()) ++s.chosen;
    }
}

void BM_AiThroughUpdateVsPlainLoop(benchmark::State& state) {
    if (!GetScene().standing) {
        state.SkipWithError("an actor does not stand where it was placed");
        return;
    }
    const int64_t updateBefore = CountingEnemy::chosen, plainBefore = GetScene().chosen;
    std::array<double, 3> ms{};
    const int64_t ran = bench::ThreadCpuSides<Scene, GetScene, ThroughUpdate, BareUpdate, PlainLoop>(state, ms);
    if (ran == 0) return;
    const double updateMs = ms[0], bareMs = ms[1], plainMs = ms[2];
    state.counters["updateMs"] = updateMs;
    state.counters["bareMs"] = bareMs;
    state.counters["aiMs"] = updateMs - bareMs;
    state.counters["plainMs"] = plainMs;
    state.counters["ratio"] = plainMs > 0 ? (updateMs - bareMs) / plainMs : 0;
    state.counters["wholeRatio"] = plainMs > 0 ? updateMs / plainMs : 0;
    // Targets taken on per frame by each side: near each other, or the two sides do not do the same work.
    const double frames = static_cast<double>(ran);
    state.counters["updateChose"] = static_cast<double>(CountingEnemy::chosen - updateBefore) / frames;
    state.counters["plainChose"] = static_cast<double>(GetScene().chosen - plainBefore) / frames;
}
BENCHMARK(BM_AiThroughUpdateVsPlainLoop);

void BucketScans(Scene& s) {
    for (Actor* enemy : s.enemies) benchmark::DoNotOptimize(enemy->GetAi()->HearingScan());
}

void EveryObjectScans(Scene& s) {
    for (Actor* enemy : s.enemies) benchmark::DoNotOptimize(EveryObjectScan(s, *enemy));
}

void BM_HearingBucketsVsEveryObject(benchmark::State& state) {
    Scene& s = GetScene();
    if (!s.standing) {
        state.SkipWithError("an actor does not stand where it was placed");
        return;
    }
    int same = 0, found = 0;
    for (Actor* enemy : s.enemies) {
        GameObject* heard = enemy->GetAi()->HearingScan();
        same += heard == EveryObjectScan(s, *enemy);
        found += heard != nullptr;
    }
    if (same != kEnemies) {
        state.SkipWithError("the bucket scan chose other targets than the scan of every object");
        return;
    }
    state.counters["heard"] = found;
    bench::SideBySideThreadCpu<Scene, GetScene, BucketScans, EveryObjectScans>(state, "bucketsMs", "everyMs");
}
BENCHMARK(BM_HearingBucketsVsEveryObject);

}  // namespace
