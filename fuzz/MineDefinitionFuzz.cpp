// Mine definition files over arbitrary bytes, then a mine state record (D_MIN) from the same bytes: the mine
// is loaded in a small flat location beside an enemy filed in the buckets, copied, run for a second of
// frames (detection, arming, the explosion with its shrapnel and area damage), hit, restored from the
// record and killed. Its shrapnel file "s.missile" exists in the working folder; other names do not. A key
// without its value, or a file that is not there, is the engine exception; anything else is a fault.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "DefinitionFromMemory.h"
#include "FuzzReader.h"
#include "actors/Actors.h"
#include "foundation/Exception.h"
#include "foundation/FrameClock.h"
#include "support/WalkGrid.h"

namespace {

std::map<std::string, std::string> files;

// A flat 120 x 120 location from (-60, -60) with its walk area, made once.
Location& World() {
    static walkgrid::SharedBuffers buffers;
    static Location* location = [] {
        std::filesystem::path dir = std::filesystem::temp_directory_path() / ("mine-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        std::ofstream("s.missile") << "(lifeTime 0.5) (speed 100) (targetType ENEMY)";
        auto* made = new Location();
        walkgrid::Make(*made, 12, 12);
        made->WalkArea().Build(true);
        return made;
    }();
    return *location;
}

void Frames(Mine& mine, int n) {
    for (int i = 0; i < n && !mine.removeRequested; ++i) {
        mine.Update();
        mine.UpdateShadow();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = [] {
        RegisterActorClasses();
        return true;
    }();
    (void)registered;
    Location& location = World();
    frameClock.actFrameTime = 0.05;
    FuzzReader in{data, size};
    const float x = in.Signed(60), z = in.Signed(60), y = in.Signed(50);
    MineRecord record;
    record.damageMin = in.Float();
    record.damageMax = in.Float();
    record.chargeVisible = in.Byte();
    const float hit = in.Float();
    files["def"] = std::string(reinterpret_cast<const char*>(data) + in.at, size - in.at);

    auto* enemy = new Enemy();
    enemy->location = &location;
    location.Objects()->Add(enemy, -1);
    enemy->Footing().SetWalkerRadius(2);
    enemy->Footing().CreateWalker();
    enemy->PlaceOnArea({in.Signed(60), 0, in.Signed(60)}, false);
    walkgrid::File(location, enemy);

    auto* mine = new DefinitionFromMemory<Mine>(files);
    mine->location = &location;
    try {
        mine->Load("def", false);
    } catch (const Exception&) {}
    location.Objects()->Add(mine, -1);
    mine->Place(x, y, z);
    try {
        auto* copy = static_cast<Mine*>(mine->Clone());
        Frames(*copy, 25);
        Frames(*mine, 25);
        mine->Damage(hit, nullptr, enemy, 0, 0, false);
        mine->RestoreState(record);
        mine->SaveState(record);
        Frames(*mine, 5);
        mine->Die();
        Frames(*mine, 5);
    } catch (const Exception&) {}
    location.Objects()->Clear();
    return 0;
}
