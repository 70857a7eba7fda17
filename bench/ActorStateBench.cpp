// Saving and restoring 200 actors of a saved game: each with an equipped sword, a backpack of two items and
// its running state, written into its D_ACT record and put back onto freshly loaded actors.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "ScratchFolder.h"
#include "actors/ActorState.h"
#include "actors/Actors.h"
#include "items/Items.h"
#include "support/ScratchDirectory.h"

namespace {

// Times the two directions of actor state apart. GetScene builds the shared actors on its first
// call, from small definition files written to a scratch folder that becomes the working
// directory; LoadActor uses a relative path, so it depends on that having happened. The save
// benchmark makes new records every round, while the restore benchmark fills one set before timing
// and applies it to new actors every round.
constexpr int kActors = 200;

struct Scene {
    std::vector<std::unique_ptr<Actor>> actors;
};

std::unique_ptr<Actor> LoadActor() {
    auto actor = std::make_unique<Actor>();
    actor->Load("data\\a.actor", false);
    return actor;
}

Scene& GetScene() {
    static Scene scene;
    // The static initialiser runs the lambda once, so both benchmarks share one set of actors. The
    // folder is static too and lives until the process ends, since restoring loads from it every
    // round.
    static bool made = [] {
        static bench::ScratchFolder folder("veltrane-actor-state-bench");
        std::filesystem::current_path(folder.path);
        RegisterActorClasses();
        RegisterItemClasses();
        ScratchDirectory::Write("data/items/fist.weapon", "(itemType WEAPON_HIT_MACE)\n");
        ScratchDirectory::Write("data/items/sword.weapon", "(itemType WEAPON_HIT_SWORD1)\n");
        ScratchDirectory::Write("data/items/kit.item", "(itemType MEDKIT)\n");
        ScratchDirectory::Write("data/items/cell.item", "(itemType BATTERY)\n");
        // Four backslashes in this source leave two in the file's text.
        ScratchDirectory::Write("data/a.actor", "(standardWeapon \"data\\\\items\\\\fist.weapon\")\n(hp 80)\n");
        for (int i = 0; i < kActors; ++i) {
            auto actor = LoadActor();
            ItemView* sword = LoadItemFile("data\\items\\sword.weapon");
            actor->Equipment().AttachItem(sword);
            actor->Equipment().EquipWeapon(sword);
            actor->Equipment().AddItem(LoadItemFile("data\\items\\kit.item"));
            actor->Equipment().AddItem(LoadItemFile("data\\items\\cell.item"));
            // Conditions run from 0 to 49 and start over: actor 73 gets 23.
            actor->Stats().SetCondition(static_cast<float>(i % 50));
            scene.actors.push_back(std::move(actor));
        }
        return true;
    }();
    (void)made;
    return scene;
}

void BM_Save200Actors(benchmark::State& state) {
    Scene& scene = GetScene();
    for (auto _ : state) {
        // Declared inside the loop, so growing the vector and destroying its records count towards
        // the time.
        StateRecords records;
        for (const auto& actor : scene.actors) {
            records.emplace_back(actor->NewStateRecord());
            actor->SaveState(*records.back());
        }
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * kActors);
}
BENCHMARK(BM_Save200Actors);

void BM_Restore200Actors(benchmark::State& state) {
    Scene& scene = GetScene();
    // Filled once and reused by every round, so RestoreState must leave a record fit to be read
    // again.
    StateRecords records;
    for (const auto& actor : scene.actors) {
        records.emplace_back(actor->NewStateRecord());
        actor->SaveState(*records.back());
    }
    for (auto _ : state) {
        // A restore puts the state onto actors freshly loaded from their definitions, as a saved game does.
        state.PauseTiming();
        std::vector<std::unique_ptr<Actor>> fresh;
        for (int i = 0; i < kActors; ++i) fresh.push_back(LoadActor());
        state.ResumeTiming();
        for (int i = 0; i < kActors; ++i) fresh[static_cast<size_t>(i)]->RestoreState(*records[static_cast<size_t>(i)]);
        benchmark::DoNotOptimize(fresh.data());
        state.PauseTiming();
        // Destroys the actors while timing is paused; left to the end of the loop body, that would
        // run after timing had resumed.
        fresh.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kActors);
}
BENCHMARK(BM_Restore200Actors);

}  // namespace
