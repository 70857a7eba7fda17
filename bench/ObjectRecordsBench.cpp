// A location's saved objects of every record kind (2,000 of them: actors with the items they carry and their AI,
// items lying about, chests, missiles with flying effects, 3D objects with attached effects, placed models)
// side by side with the cost floor: written (the text made, written aside, synced, renamed over the old file)
// against a raw synced write and rename of the same bytes; read back into a fresh state against a bare Parcon
// parse of the text.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "SavedTextFloor.h"
#include "ScratchFolder.h"
#include "SideBySide.h"
#include "actors/ActorState.h"
#include "actors/Missile.h"
#include "foundation/DataStream.h"
#include "foundation/GameFileWriter.h"
#include "foundation/Parcon.h"
#include "gameflow/WorldState.h"
#include "item_types/ItemTypes.h"
#include "items/ItemRecord.h"
#include "location_objects/ModelState.h"
#include "objects/Object3DState.h"
#include "platform/files/PathResolver.h"

namespace {

constexpr int kObjects = 2000;

struct Scene {
    bool ready = false;
    bench::ScratchFolder folder{"velt-objectrecords"};
    WorldState world;
    std::string text;
    std::map<std::string, std::string> files;
};

SavedEffectRecord Effect(int n) {
    SavedEffectRecord effect;
    effect.serial = static_cast<uint32_t>(n);
    effect.fileName = "data\\fx_class\\fire_" + std::to_string(n % 5) + ".fxstech";
    effect.position = {1.5f * static_cast<float>(n % 40), 2, 0.5f * static_cast<float>(n % 30)};
    effect.time = 0.25f * static_cast<float>(n % 8);
    return effect;
}

InventoryEntry Carried(int n, int handle) {
    const uint32_t kinds[] = {kKindItem | kKindWeapon, kKindItem | kKindArmour, kKindItem | kKindHiTech, kKindItem};
    InventoryEntry entry(kinds[n % 4]);
    entry.file = "data\\items\\item_" + std::to_string(n % 17) + ".item";
    entry.itemData.quantity = 1 + n % 3;
    entry.itemData.price = 40 + n;
    entry.itemData.durability = 12;
    entry.itemData.maxDurability = 30;
    entry.savedId = handle;
    entry.guiPlace.guiName = "inventory";
    entry.guiPlace.placeName = "backpack";
    entry.guiPlace.placePos[0] = entry.guiPlace.placePos[2] = n % 8;
    return entry;
}

std::unique_ptr<StateRecord> Record(int n) {
    switch (n % 6) {
    case 0: {
        auto actor = std::make_unique<ActorRecord>();
        actor->SetClassFile("data\\actors\\enemy.enemy");
        for (int i = 0; i < 6; ++i) (i < 2 ? actor->attItems : actor->invItems).push_back(Carried(n + i, i + 1));
        actor->weapon = StandardWeaponState{2, 6, kEnergyEn1};
        std::strcpy(actor->lastActAnim, "attack2");
        actor->energyBase = 100;
        actor->ai.emplace();
        actor->ai->state = 2;
        return actor;
    }
    case 1: {
        auto item = std::make_unique<ItemRecord>(kKindItem | kKindWeapon);
        item->SetClassFile("data\\items\\sword.weapon");
        item->data->damageMin = 3;
        item->data->damageMax = 9;
        return item;
    }
    case 2: {
        auto chest = std::make_unique<ToDestroyRecord>();
        chest->SetClassFile("data\\objects\\chest.chest");
        chest->hp = chest->maxHp = 40;
        return chest;
    }
    case 3: {
        auto missile = std::make_unique<MissileRecord>();
        missile->SetClassFile("data\\missiles\\arrow.missile");
        missile->targetSavedId = n - 3;
        missile->ownerSavedId = n - 6;
        missile->hitSavedIds = {n - 1, n - 2};
        missile->flyFx.push_back(Effect(n));
        return missile;
    }
    case 4: {
        auto object = std::make_unique<Object3DRecord>();
        object->SetClassFile("data\\objects\\torch.object3d");
        object->effects.push_back(Effect(n));
        return object;
    }
    default: {
        auto model = std::make_unique<S_MODEL>();
        model->texture = "stone";
        return model;
    }
    }
}

void MakeScene(Scene& made) {
    RegisterObjectRecords();
    RegisterLocationObjectRecords();
    RegisterActorRecords();
    RegisterItemRecords();
    std::filesystem::current_path(made.folder.path);
    pathResolver.ForgetAll();
    auto state = std::make_unique<LocationState>();
    state->name = "data\\locations\\camp.trn";
    for (int n = 1; n <= kObjects; ++n) {
        std::unique_ptr<StateRecord> record = Record(n);
        record->savedId = n;
        state->AddRecord(std::move(record));
    }
    made.world.AddLocation(std::move(state));
    made.world.AddLoaded("data\\locations\\camp.trn", true);
    made.text = made.world.WriteText();
    made.files["world.sav"] = made.text;
    made.ready = true;
}

Scene& GetScene() { return bench::SceneOnce<Scene, MakeScene>(); }

constexpr auto WriteObjects = bench::WriteWorldText<Scene>;
constexpr auto ReadObjects = bench::ReadWorldText<Scene>;
constexpr auto WriteRaw = bench::WriteTextRaw<Scene>;
constexpr auto ParseOnly = bench::ParseTextBare<Scene>;

void WriteSideBySide(benchmark::State& state) {
    bench::SideBySide<Scene, GetScene, WriteObjects, WriteRaw>(state, "objectsMs", "rawMs");
}
BENCHMARK(WriteSideBySide)->Unit(benchmark::kMillisecond);

void ReadSideBySide(benchmark::State& state) {
    bench::SideBySide<Scene, GetScene, ReadObjects, ParseOnly>(state, "objectsMs", "parseMs");
}
BENCHMARK(ReadSideBySide)->Unit(benchmark::kMillisecond);

// The same pair by the thread's processor time: reading is work on one thread, and on a loaded machine the
// clock's time of either side takes in whatever else ran on its core meanwhile.
void ReadSideBySideThreadCpu(benchmark::State& state) {
    bench::SideBySideThreadCpu<Scene, GetScene, ReadObjects, ParseOnly>(state, "objectsMs", "parseMs");
}
BENCHMARK(ReadSideBySideThreadCpu)->Unit(benchmark::kMillisecond);

}  // namespace
