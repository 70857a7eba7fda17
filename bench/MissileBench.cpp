// Two hundred missiles over a 128 x 128 location with hills and 200 actors: each missile's sweep of one
// stretch of flight through the grid's square ranges and buckets, side by side with a brute force over
// every square and every object, checked to find the same hits.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "SideBySide.h"
#include "actors/Actors.h"
#include "actors/Missile.h"
#include "foundation/Geometry.h"
#include "foundation/Random.h"
#include "location/Location.h"
#include "support/WalkGrid.h"

namespace {

constexpr int kSide = 128;  // squares of 10: 1280 x 1280 from (-640, -640)
constexpr int kActors = 200;
constexpr int kMissiles = 200;
constexpr float kStretch = 12;  // a fast shot's flight in one frame

struct Shot {
    std::unique_ptr<Missile> missile;
    Vector3 from, to;
};

struct Hit {
    int found = 0;
    GameObject* object = nullptr;
    float nearest = 0;
};

struct Scene {
    bool ready = false;
    std::unique_ptr<Location> location;
    std::vector<Actor*> actors;  // in id order
    std::vector<Shot> shots;
    int64_t hits = 0;
};

Scene& GetScene() {
    static Scene scene;
    static bool made = [] {
        SeedRand(115);
        scene.location = std::make_unique<Location>();
        // Rolling hills up to 12 high, so that low shots meet the ground.
        walkgrid::Make(*scene.location, kSide, kSide, [](int c, int r) {
            return 6 + 6 * std::sin(static_cast<float>(c) * 0.3f) * std::cos(static_cast<float>(r) * 0.25f);
        });
        for (auto& rect : scene.location->Grid().Rects()) rect->UpdateBounds();  // the heights are new
        const float half = kSide * 10 * 0.5f - 20;
        for (int i = 0; i < kActors; ++i) {
            auto* actor = new Enemy();
            actor->location = scene.location.get();
            scene.location->Objects()->Add(actor, -1);
            const float x = RandomFloat(-half, half), z = RandomFloat(-half, half);
            actor->Pose().SetPositionAlone({x, 0, z});
            actor->Vitals().SetHp(100);
            for (int k = 0; k < 8; ++k) {
                const float dx = (k % 4 == 1 || k % 4 == 2) ? 3.0f : -3.0f;
                const float dz = (k % 4 >= 2) ? 3.0f : -3.0f;
                actor->Box().SetCorner(k, {x + dx, k < 4 ? 0.0f : 20.0f, z + dz});
            }
            actor->UpdateBoundsData();
            scene.location->Filing().AddGameObjectToBuckets(actor, x - 3, z - 3, x + 3, z + 3);
            scene.actors.push_back(actor);
        }
        // Half the shots start beside an actor and fly at it; the others fly anywhere.
        for (int i = 0; i < kMissiles; ++i) {
            Shot shot;
            shot.missile = std::make_unique<Missile>();
            shot.missile->location = scene.location.get();
            shot.missile->SetTargetTypes(kKindEnemy);
            Vector3 from{RandomFloat(-half, half), RandomFloat(14, 20), RandomFloat(-half, half)};
            float angle = RandomFloat(0, 6.2831853f);
            if (i % 2 == 0) {
                const Vector3 at = scene.actors[static_cast<size_t>(i) % scene.actors.size()]->GetPosition();
                angle = RandomFloat(0, 6.2831853f);
                from = {at.x - std::cos(angle) * 8, 10, at.z - std::sin(angle) * 8};
            }
            shot.from = from;
            shot.to = {from.x + std::cos(angle) * kStretch, from.y - RandomFloat(0, 4),
                       from.z + std::sin(angle) * kStretch};
            scene.shots.push_back(std::move(shot));
        }
        scene.ready = true;
        return true;
    }();
    (void)made;
    return scene;
}

Hit SweepOf(Scene& s, const Shot& shot) {
    Hit hit;
    Vector3 at = shot.to;
    hit.nearest = 1.0e30f;
    hit.found = shot.missile->Sweep(*s.location, shot.from, shot.to, &at, &hit.nearest, &hit.object);
    return hit;
}

// Every square of the grid and every actor, in id order, with the same tests the sweep makes.
Hit BruteOf(Scene& s, const Shot& shot) {
    Hit hit;
    Vector3 at = shot.to;
    hit.nearest = 1.0e30f;
    const Vector3 lo{std::min(shot.from.x, shot.to.x), std::min(shot.from.y, shot.to.y),
                     std::min(shot.from.z, shot.to.z)};
    const Vector3 hi{std::max(shot.from.x, shot.to.x), std::max(shot.from.y, shot.to.y),
                     std::max(shot.from.z, shot.to.z)};
    for (auto& rect : s.location->Grid().Rects())
        if (rect->CollideSegment(shot.from, shot.to, lo, hi, &at, &hit.nearest)) hit.found = 1;
    for (Actor* actor : s.actors) {
        if (!shot.missile->IsMissileTarget(*actor)) continue;
        const Cylinder cylinder{actor->Box().Centre(), actor->Box().Axis(), actor->Box().Height(),
                                actor->Box().CylinderRadius() + shot.missile->Radius()};
        if (SegmentHitsCylinder(shot.from, shot.to, cylinder, at, hit.nearest) != 0) {
            hit.object = actor;
            hit.found = 2;
        }
    }
    return hit;
}

void Sweeps(Scene& s) {
    for (const Shot& shot : s.shots) s.hits += SweepOf(s, shot).found;
}

void BruteForce(Scene& s) {
    for (const Shot& shot : s.shots) s.hits += BruteOf(s, shot).found;
}

void BM_MissileSweepVsBruteForce(benchmark::State& state) {
    Scene& s = GetScene();
    int objects = 0, blocked = 0;
    for (const Shot& shot : s.shots) {
        const Hit a = SweepOf(s, shot), b = BruteOf(s, shot);
        if (a.found != b.found || a.object != b.object || (a.found != 0 && a.nearest != b.nearest)) {
            state.SkipWithError("the sweep found other hits than the brute force");
            return;
        }
        objects += a.found == 2;
        blocked += a.found == 1;
    }
    if (objects == 0 || blocked == 0) {
        state.SkipWithError("the scene gives no object hits or no blocked shots: nothing is compared");
        return;
    }
    state.counters["objectHits"] = objects;
    state.counters["blocked"] = blocked;
    bench::SideBySide<Scene, GetScene, Sweeps, BruteForce>(state, "sweepMs", "bruteMs");
}
BENCHMARK(BM_MissileSweepVsBruteForce);

}  // namespace
