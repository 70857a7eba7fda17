// A hundred actors walking paths back and forth over a location with queued commands and animations,
// updated through the object manager (queue, think, walk, animation), side by side with the same walks and
// model updates made in a plain loop over a second, identical location's walkers and models.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "../tests/models/ModelFixtures.h"
#include "ScratchFolder.h"
#include "SideBySide.h"
#include "actors/Actors.h"
#include "collision/PathBuffer.h"
#include "collision/PathPos.h"
#include "foundation/FrameClock.h"
#include "location/Location.h"
#include "location/LocationWalker.h"
#include "models/ModelInstance.h"
#include "objects/LocationView.h"
#include "support/WalkGrid.h"

namespace {

constexpr int kActors = 100;
constexpr int kSide = 40;
constexpr float kFrame = 0.02f;

// Where a plain walker is in its round: the wave to start, the wave playing, the walk.
enum class Phase { kStart, kWave, kWalk };

// A location with its hundred actors, each with its two end points (the next goal in goals).
struct Crowd {
    std::unique_ptr<Location> location;
    std::vector<Actor*> actors;
    std::vector<Vector3> starts, goals;
    // The plain loop's own: each walker's path and phase, and the actor's model it drives.
    std::vector<PathBuffer*> paths;
    std::vector<Phase> phases;
    std::vector<ModelInstance*> models;
};

struct Scene {
    ~Scene() {
        for (PathBuffer* path : plain.paths) FreePathBuffer(path);
    }
    bool ready = false;
    CoreModelCache cache;
    walkgrid::SharedBuffers buffers;
    Crowd engine, plain;
};

// An actor whose model the plain loop drives directly, as the engine's update does from inside the object.
class PlainActor : public Actor {
public:
    // Its own constructor: `new PlainActor()` then runs Actor's alone, as `new Actor()` does, without first
    // zero-filling the object (what value-initialising a class with an implicit constructor does).
    PlainActor() {}
    ModelInstance* DrivenModel() { return model; }
};

bool MakeCrowd(Crowd& crowd, bool plain) {
    crowd.location = std::make_unique<Location>();
    walkgrid::Make(*crowd.location, kSide, kSide);
    crowd.location->WalkArea().Build(true);
    for (int i = 0; i < kActors; ++i) {
        Actor* actor = plain ? new PlainActor() : new Actor();
        actor->location = crowd.location.get();
        if (!actor->Load("data\\walker.actor", false)) return false;
        actor->Footing().SetWalkerRadius(2);
        crowd.location->Objects()->Add(actor, -1);
        // Three columns of walkers, each walking ten squares across and seven along: well inside an actor's
        // path search window, so every walk is a path walk over the walk area.
        const int row = i % kSide, column = 1 + 13 * (i / kSide);
        const int goalRow = row + 7 < kSide ? row + 7 : row - 7;
        crowd.starts.push_back(walkgrid::Centre(*crowd.location, column, row));
        crowd.goals.push_back(walkgrid::Centre(*crowd.location, column + 10, goalRow));
        actor->PlaceOnArea(crowd.starts.back(), false);
        static_cast<LocationWalker*>(actor->Footing().Walker())->Sync();
        // The radii the actor is filed with, which the engine's update takes from the walker every frame and
        // the plain loop uses as they stand.
        actor->UpdateBoundsData();
        walkgrid::File(*crowd.location, actor);
        crowd.actors.push_back(actor);
        crowd.paths.push_back(NewPathBuffer(MovingObject::kPathPoints));
        crowd.phases.push_back(Phase::kStart);
        if (plain) crowd.models.push_back(static_cast<PlainActor*>(actor)->DrivenModel());
    }
    return true;
}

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
        if (!MakeCrowd(scene.engine, false) || !MakeCrowd(scene.plain, true)) return false;
        frameClock.actFrameTime = kFrame;
        scene.ready = true;
        return true;
    }();
    (void)made;
    return scene;
}

// Each actor with nothing left to do gets a queued wave, a wait for it, a walk to its far point and a wait
// for the walk; start and goal then swap.
void Refill(Crowd& c, size_t i) {
    Actor* actor = c.actors[i];
    if (!actor->Commands().IsEmpty() || actor->IsMoving()) return;
    actor->Commands().QueueAnim("wave", 0.1f, 1.0f, 4.0f);
    actor->Commands().QueueWait(kCommandWaitAnim);
    actor->Commands().QueueWalk(c.goals[i]);
    actor->Commands().QueueWait(kCommandWaitStop);
    std::swap(c.starts[i], c.goals[i]);
}

void ThroughObjects(Scene& s) {
    Crowd& c = s.engine;
    for (size_t i = 0; i < c.actors.size(); ++i) Refill(c, i);
    c.location->Objects()->UpdateAll(false);
    for (Actor* actor : c.actors) actor->AdvanceAnimation();
}

// The same rounds on the second location, written out for these actors alone (they stand in that location's
// object list, so the sidesteps find them in its buckets, but its update never runs): the wave played and waited
// for, the path found over the walk area, the walker stepped along it (stepping round the others as the
// engine's walk does), the idle animation at the end. A walk's end state is the actor standing where its
// walker stands, turned its way, filed into the location's buckets and collision rects under its new place:
// the engine's update makes all of these for a moved actor, so the plain loop makes them too. The plain loop
// turns the model at once where the engine turns it by its turning speed, and has no command queue,
// thinking or animation events (it runs no commands).
// (An earlier form shared the engine side's actors and only stepped walkers already walking a path; its
// goals lay outside the actors' path search window, so every walk was a straight move the loop did not make,
// and it compared the engine's walks against no walking at all.)
void PlainLoop(Scene& s) {
    Crowd& c = s.plain;
    Location& location = *c.location;
    PathFinder& paths = location.Paths();
    for (size_t i = 0; i < c.actors.size(); ++i) {
        Actor* actor = c.actors[i];
        ModelInstance* model = c.models[i];
        PathPos* walker = static_cast<LocationWalker*>(actor->Footing().Walker())->areaWalker;
        Phase& phase = c.phases[i];
        if (phase == Phase::kStart) {
            model->PlayAnimByName(0, "wave", 0.1f, 1.0f, 4.0f);
            phase = Phase::kWave;
        } else if (phase == Phase::kWave && !model->IsAnimating(0)) {
            Vector3 goal;
            AreaTriangle* triangle = nullptr;
            if (static_cast<LocationView&>(location).DropPointOnArea(c.goals[i], &goal, &triangle) &&
                paths.FindPath(walker, goal, triangle, c.paths[i], actor->PathRadius(), true)) {
                model->PlayAnimByName(0, "walk", 0.15f, -1.0f, 1.0f);
                phase = Phase::kWalk;
            }
            std::swap(c.starts[i], c.goals[i]);
        }
        if (phase == Phase::kWalk) {
            if (!paths.RequestPath(walker, actor->Motion().WalkSpeed() * kFrame, actor->PathRadius(), true)) {
                model->PlayAnimByName(0, "idle", 0.12f, -1.0f, 1.0f);
                phase = Phase::kStart;
            }
            const Vector3 p = walker->pos;
            actor->Pose().SetPositionAlone(p);
            model->position = p;
            model->direction = walker->dir;
            model->worldMatrixValid = false;
            const float r = actor->Box().BucketRadius(), q = actor->Box().CollisionRadius() / 4;
            location.Filing().AddGameObjectToBuckets(actor, p.x - r, p.z - r, p.x + r, p.z + r);
            location.Filing().AddGameObjectToRects(actor, p.x - q, p.z - q, p.x + q, p.z + q);
        }
        // The model's step and the frame its bounds are taken from, as every object's update makes them.
        model->Update(kFrame);
        model->UpdateFrame();
    }
}

void BM_ActorsThroughObjectsVsPlainLoop(benchmark::State& state) {
    bench::SideBySideThreadCpu<Scene, GetScene, ThroughObjects, PlainLoop>(state, "objectsMs", "plainMs");
}
BENCHMARK(BM_ActorsThroughObjectsVsPlainLoop);

}  // namespace
