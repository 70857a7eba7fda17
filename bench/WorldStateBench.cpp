// A saved game's world state of 20 locations of 500 records each, side by side with its cost floor: written
// (text made, written aside, synced, renamed over the old file, the folder synced) against a raw synced write
// and rename of the same bytes; read back whole into a fresh state against a bare Parcon parse of the text.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "SavedTextFloor.h"
#include "ScratchFolder.h"
#include "SideBySide.h"
#include "foundation/DataStream.h"
#include "foundation/GameFileWriter.h"
#include "foundation/Parcon.h"
#include "gameflow/WorldState.h"
#include "objects/Object3DState.h"
#include "platform/files/PathResolver.h"

namespace {

constexpr int kLocations = 20;
constexpr int kRecords = 500;

struct Scene {
    bool ready = false;
    bench::ScratchFolder folder{"velt-worldstate"};
    WorldState world;
    std::string text;
    std::map<std::string, std::string> files;
};

void MakeScene(Scene& made) {
    RegisterObjectRecords();
    std::filesystem::current_path(made.folder.path);
    pathResolver.ForgetAll();
    for (int l = 0; l < kLocations; ++l) {
        auto state = std::make_unique<LocationState>();
        state->name = "data\\locations\\area_" + std::to_string(l) + ".trn";
        state->cameraDirection = {0.2f, -0.7f, 0.68f};
        for (int r = 1; r <= kRecords; ++r) {
            if (r % 2) {
                auto placed = std::make_unique<S_OBJ>();
                placed->savedId = r * 7;
                placed->acceptOnPath = r % 5 ? -1 : 0x3F;
                placed->mapVis = r % 3 == 0;
                state->AddRecord(std::move(placed));
            } else {
                auto object = std::make_unique<ToDestroyRecord>();
                object->savedId = 4096 * (r % 4) + r;
                object->SetClassFile(
                    (std::string("data\\objects\\barrel_") + std::to_string(r % 9) + ".object3d").c_str());
                state->AddRecord(std::move(object));
            }
        }
        for (int square = 0; square < 400; square += 3) state->rectsOnMapVis.push_back(square);
        made.world.AddLocation(std::move(state));
        made.world.AddLoaded(("data\\locations\\area_" + std::to_string(l) + ".trn").c_str(), l == 0);
    }
    made.text = made.world.WriteText();
    made.files["world.sav"] = made.text;
    made.ready = true;
}

Scene& GetScene() { return bench::SceneOnce<Scene, MakeScene>(); }

constexpr auto WriteWorld = bench::WriteWorldText<Scene>;
constexpr auto ReadWorld = bench::ReadWorldText<Scene>;
constexpr auto WriteRaw = bench::WriteTextRaw<Scene>;
constexpr auto ParseOnly = bench::ParseTextBare<Scene>;

void WriteSideBySide(benchmark::State& state) {
    bench::SideBySide<Scene, GetScene, WriteWorld, WriteRaw>(state, "worldMs", "rawMs");
}
BENCHMARK(WriteSideBySide)->Unit(benchmark::kMillisecond);

// The same pair the other way round: each sync pays for what the other left to the disk before it.
void WriteSideBySideRawFirst(benchmark::State& state) {
    bench::SideBySide<Scene, GetScene, WriteRaw, WriteWorld>(state, "rawMs", "worldMs");
}
BENCHMARK(WriteSideBySideRawFirst)->Unit(benchmark::kMillisecond);

void ReadSideBySide(benchmark::State& state) {
    bench::SideBySide<Scene, GetScene, ReadWorld, ParseOnly>(state, "worldMs", "parseMs");
}
BENCHMARK(ReadSideBySide)->Unit(benchmark::kMillisecond);

// The same pair by the thread's processor time: reading is work on one thread, and on a loaded machine the
// clock's time of either side takes in whatever else ran on its core meanwhile.
void ReadSideBySideThreadCpu(benchmark::State& state) {
    bench::SideBySideThreadCpu<Scene, GetScene, ReadWorld, ParseOnly>(state, "worldMs", "parseMs");
}
BENCHMARK(ReadSideBySideThreadCpu)->Unit(benchmark::kMillisecond);

}  // namespace
