// A hundred actors walking back and forth over a location with queued commands and animations, updated
// through the object manager (queue, think, walk, animation), side by side with the same walks and model
// updates made in a plain loop over the location's walkers and the models.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "../tests/models/ModelFixtures.h"
#include "ScratchFolder.h"
#include "SideBySide.h"
#include "actors/Actors.h"
#include "foundation/FrameClock.h"
#include "location/Location.h"
#include "models/ModelInstance.h"
#include "objects/LocationView.h"
#include "support/WalkGrid.h"

namespace {

constexpr int kActors = 100;
constexpr int kSide = 40;

struct Scene {
    bool ready = false;
    CoreModelCache cache;
    walkgrid::SharedBuffers buffers;
    std::unique_ptr<Location> location;
    std::vector<Actor*> actors;
    std::vector<Vector3> starts, goals;
};

Scene& GetScene() {
    static Scene scene;
    static bool made = [] {
        static bench::ScratchFolder folder("veltrane-actors-bench");
        std::filesystem::current_path(folder.path);
        modeltest::WriteChainModel(
            "(animation move.raw.anm idle)\n(animation move.raw.anm walk)\n(animation move.raw.anm wave)\n");
        ScratchDirectory::Write("data/walker.actor", "(model \"m\\\\chain.mdl\") (walkSpeed 60)\n");
        scene.cache.Init();
        coreModelCache = &scene.cache;
        scene.location = std::make_unique<Location>();
        walkgrid::Make(*scene.location, kSide, kSide);
        scene.location->WalkArea().Build(true);
        for (int i = 0; i < kActors; ++i) {
            auto* actor = new Actor();
            actor->location = scene.location.get();
            if (!actor->Load("data\\walker.actor", false)) return false;
            actor->walkerRadius = 2;
            scene.location->Objects()->Add(actor, -1);
            const int row = i % kSide;
            scene.starts.push_back(walkgrid::Centre(*scene.location, 1, row));
            scene.goals.push_back(walkgrid::Centre(*scene.location, kSide - 2, (row + 7) % kSide));
            actor->PlaceOnArea(scene.starts.back(), false);
            walkgrid::File(*scene.location, actor);
            scene.actors.push_back(actor);
        }
        frameClock.actFrameTime = 0.02;
        scene.ready = true;
        return true;
    }();
    (void)made;
    return scene;
}

// Each actor with nothing left to do gets a queued wave, a wait for it, a walk to its far point and a wait
// for the walk; start and goal then swap.
void Refill(Scene& s, size_t i) {
    Actor* actor = s.actors[i];
    if (!actor->Commands().IsEmpty() || actor->IsMoving()) return;
    actor->Commands().QueueAnim("wave", 0.1f, 1.0f, 4.0f);
    actor->Commands().QueueWait(kCommandWaitAnim);
    actor->Commands().QueueWalk(s.goals[i]);
    actor->Commands().QueueWait(kCommandWaitStop);
    std::swap(s.starts[i], s.goals[i]);
}

void ThroughObjects(Scene& s) {
    for (size_t i = 0; i < s.actors.size(); ++i) Refill(s, i);
    s.location->Objects()->UpdateAll(false);
    for (Actor* actor : s.actors) actor->AdvanceAnimation();
}

// The same walks as plain walker steps and the models advanced, without the actors' update. A walk's end
// state is the actor standing where its walker stands, turned its way, filed into the location's buckets and
// collision rects under its new place: the engine's update makes all of these for a moved actor, so the
// plain loop makes them too (it once left out the following, the turn and the rects, comparing unequal work).
// The command queue, thinking and the animation events stay out: the plain loop has no commands to run.
void PlainLoop(Scene& s) {
    Location& location = *s.location;
    for (size_t i = 0; i < s.actors.size(); ++i) {
        Actor* actor = s.actors[i];
        if (actor->walker && actor->moveState == MovingObject::kWalk) {
            if (!location.RequestPath(actor->walker, actor->movingSpeed * 0.02f, actor->pathRadius))
                actor->moveState = MovingObject::kIdle;
            const Vector3 p = actor->walker->position;
            actor->position = p;
            if (actor->model) {
                actor->model->position = p;
                actor->model->direction = actor->walker->direction;
                actor->model->worldMatrixValid = false;
            }
            const float r = actor->walker->radius, q = actor->collisionRadius / 4;
            location.AddGameObjectToBuckets(actor, p.x - r, p.z - r, p.x + r, p.z + r);
            location.AddGameObjectToRects(actor, p.x - q, p.z - q, p.x + q, p.z + q);
        }
        // The model's step and the frame its bounds are taken from, as every object's update makes them.
        if (actor->model) {
            actor->model->Update(0.02f);
            actor->model->UpdateFrame();
        }
    }
}

void BM_ActorsThroughObjectsVsPlainLoop(benchmark::State& state) {
    bench::SideBySideThreadCpu<Scene, GetScene, ThroughObjects, PlainLoop>(state, "objectsMs", "plainMs");
}
BENCHMARK(BM_ActorsThroughObjectsVsPlainLoop);

}  // namespace
