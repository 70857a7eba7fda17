// A location's objects brought back from their saved records (2,000: actors carrying weapons and items, items
// lying about, chests holding an item to drop, 3D objects), restoring timed by phase: the objects made from
// their class files and added to the location, their saved state applied (the actors' items made again and
// placed), and the links between them mapped. The location is emptied between runs, untimed.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../tests/models/ModelFixtures.h"
#include "ScratchFolder.h"
#include "actors/ActorState.h"
#include "actors/Actors.h"
#include "gameflow/WorldState.h"
#include "items/ItemRecord.h"
#include "items/Items.h"
#include "location/Location.h"
#include "objects/Chest.h"
#include "objects/GoList.h"
#include "objects/LocationState.h"
#include "support/WalkGrid.h"

namespace {

// GetScene writes the class files once, builds two locations of the same size, and has MakeSource
// fill the source and capture it into state. RestoreByPhase then recreates those records in the
// target, over and over, in three passes that share one array of object pointers. A record and its
// object have the same index in every pass, so the order of the records must stay as captured. The
// scene is static and is reused if the benchmark function is entered again.
constexpr int kObjects = 2000;
constexpr int kSide = 40;

// Members are destroyed in reverse order, so the captured state and both locations go before the
// buffers and the model cache declared ahead of them.
struct Scene {
    bool ready = false;
    CoreModelCache cache;
    walkgrid::SharedBuffers buffers;
    std::unique_ptr<Location> source, target;
    LocationState state;
};

// Objects fill the grid row by row and start over after 1,600 squares: n = 1650 lands on column
// 10, row 1, the same square as n = 50. An object that is not an Object3D is returned unplaced,
// and a failed creation comes back as null for the caller to test.
GameObject* Make(Location& location, const char* file, int n) {
    GameObject* object = location.Objects()->CreateObject(file, nullptr, true);
    if (auto* shown = dynamic_cast<Object3D*>(object))
        shown->Place(walkgrid::Centre(location, n % kSide, (n / kSide) % kSide).x, 0,
                     walkgrid::Centre(location, n % kSide, (n / kSide) % kSide).z);
    return object;
}

// The four kinds take turns by n % 4, 500 of each, so record 0 is expected to be an actor and
// record 2 a chest, which the check in RestoreByPhase relies on. It returns false as soon as an
// object cannot be made or an item is not taken.
bool MakeSource(Scene& s) {
    Location& location = *s.source;
    for (int n = 0; n < kObjects; ++n) {
        switch (n % 4) {
        case 0: {
            auto* actor = dynamic_cast<Actor*>(Make(location, "data\\walker.enemy", n));
            if (!actor) return false;
            for (const char* file : {"data\\items\\blade.weapon", "data\\items\\coin.item", "data\\items\\coin.item"}) {
                // Carried items and the chests' drop items are created with false as the last
                // argument, unlike the objects from Make.
                GameObject* item = location.Objects()->CreateObject(file, nullptr, false);
                auto* carried = dynamic_cast<ItemView*>(item);
                if (!carried || actor->Equipment().AddItem(carried) < 0) return false;
            }
            break;
        }
        case 1:
            if (!Make(location, "data\\items\\blade.weapon", n)) return false;
            break;
        case 2: {
            auto* chest = dynamic_cast<ToDestroy*>(Make(location, "data\\box.chest", n));
            if (!chest) return false;
            chest->SetDropItem(location.Objects()->CreateObject("data\\items\\coin.item", nullptr, false));
            break;
        }
        default:
            if (!Make(location, "data\\post.object3d", n)) return false;
        }
    }
    CaptureLocation(s.state, location, "data\\locations\\camp.trn");
    // The 1,500 carried items and 500 drop items must not appear as dynamic records of their own,
    // or the count would exceed kObjects.
    return static_cast<int>(s.state.dynamicRecords.size()) == kObjects;
}

Scene& GetScene() {
    static Scene scene;
    // The static initialiser runs the setup once; its own value is unused, and success is told by
    // scene.ready.
    static const bool made = [] {
        static bench::ScratchFolder folder("veltrane-restore-bench");
        // The data paths below are relative, so the working directory has to change before the
        // files are written and loaded. The folder is static to last as long as the scene.
        std::filesystem::current_path(folder.path);
        modeltest::WriteChainModel("(animation move.raw.anm idle)\n(animation move.raw.anm walk)\n");
        ScratchDirectory::Write("data/walker.enemy", "(model \"m\\\\chain.mdl\") (walkSpeed 60) (hp 40)\n");
        ScratchDirectory::Write("data/box.chest", "(model \"m\\\\chain.mdl\") (hp 20)\n");
        ScratchDirectory::Write("data/post.object3d", "(model \"m\\\\chain.mdl\")\n");
        ScratchDirectory::Write("data/items/blade.weapon", "(model \"m\\\\chain.mdl\") (damage 2 5)\n");
        ScratchDirectory::Write("data/items/coin.item", "(model \"m\\\\chain.mdl\") (itemType MONEY)\n");
        scene.cache.Init();
        // The global cache pointer and the registrations have to be in place before MakeSource
        // creates the first object.
        coreModelCache = &scene.cache;
        RegisterObjectRecords();
        RegisterActorRecords();
        RegisterItemRecords();
        RegisterActorClasses();
        RegisterItemClasses();
        for (auto* location : {&scene.source, &scene.target}) {
            *location = std::make_unique<Location>();
            walkgrid::Make(**location, kSide, kSide);
            (*location)->WalkArea().Build(true);
        }
        scene.ready = MakeSource(scene);
        return true;
    }();
    (void)made;
    return scene;
}

// The three phases one after the other over the records, as the location's restore runs them, each timed.
void RestoreByPhase(benchmark::State& state) {
    Scene& s = GetScene();
    if (!s.ready) {
        state.SkipWithError("the location's objects could not be made");
        return;
    }
    using Clock = std::chrono::steady_clock;
    // Totals over all iterations, divided by their number at the end.
    Clock::duration made{}, applied{}, linked{};
    GoList& objects = *s.target->Objects();
    std::vector<GameObject*> restored(s.state.dynamicRecords.size());
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (size_t i = 0; i < restored.size(); ++i) {
            const StateRecord& record = *s.state.dynamicRecords[i];
            restored[i] = objects.CreateObject(record.classFile ? record.classFile->c_str() : nullptr, nullptr, true);
        }
        auto t1 = Clock::now();
        // A separate pass, so that each object exists before any state is applied; an object that
        // could not be made is a null slot and is skipped.
        for (size_t i = 0; i < restored.size(); ++i)
            if (restored[i]) restored[i]->RestoreState(*s.state.dynamicRecords[i]);
        auto t2 = Clock::now();
        // Links come last because a record may refer to an object further down the list; merged
        // into the earlier loops, it could look for one not yet made.
        for (size_t i = 0; i < restored.size(); ++i)
            if (restored[i]) restored[i]->RestoreLinks(*s.state.dynamicRecords[i], s.state);
        auto t3 = Clock::now();
        made += t1 - t0;
        applied += t2 - t1;
        linked += t3 - t2;
        // The check and the clearing stay outside both the benchmark's own time and the phase
        // totals.
        state.PauseTiming();
        // What was measured brought the objects back: the actor's items and the chest's drop item.
        const auto* actor = dynamic_cast<const Actor*>(restored[0]);
        const auto* chest = dynamic_cast<const ToDestroy*>(restored[2]);
        // The three items are the blade and two coins; the sum counts them whether they ended up
        // in the backpack or attached.
        if (!actor || actor->Equipment().Backpack().size() + actor->Equipment().AttachedItems().size() != 3 || !chest ||
            !chest->DropItem()) {
            state.SkipWithError("the restore did not bring the objects back");
            break;
        }
        // Without this the target would gain another 2,000 objects with each iteration. The
        // pointers left in restored are not read again before the next pass overwrites them.
        objects.Clear();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    // Mean milliseconds per iteration: 30 ms summed over 3 iterations is reported as 10.
    auto ms = [n](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count() / n; };
    state.counters["madeMs"] = ms(made);
    state.counters["stateMs"] = ms(applied);
    state.counters["linksMs"] = ms(linked);
}
BENCHMARK(RestoreByPhase)->Unit(benchmark::kMillisecond);

}  // namespace
