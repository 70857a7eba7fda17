// Enemy definition files over arbitrary bytes: "charFactors" with every actor key, then a copy, a few
// frames and the health-bar rule. A key without its value is the engine exception; anything else is a fault.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "DefinitionFromMemory.h"
#include "actors/Actors.h"
#include "foundation/Exception.h"
#include "foundation/FrameClock.h"
#include "items/Items.h"

namespace {

std::map<std::string, std::string> files;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = [] {
        RegisterActorClasses();
        RegisterItemClasses();
        return true;
    }();
    (void)registered;
    files["def"] = std::string(reinterpret_cast<const char*>(data), size);
    frameClock.actFrameTime = 0.05;
    DefinitionFromMemory<Enemy> enemy(files);
    try {
        enemy.Load("def", false);
    } catch (const Exception&) {}
    Enemy copy;
    // The copy makes its own drop item from the file the definition names, which may be as broken as the
    // definition itself: the engine's data error, as a load gives it.
    try {
        copy.CopyFrom(enemy);
    } catch (const Exception&) {}
    for (int i = 0; i < 4; ++i) {
        enemy.Update();
        copy.Update();
    }
    (void)Enemy::HealthBarAlpha(copy.IsDead(), true, true);
    static_cast<SceneObject&>(enemy).Unload();
    return 0;
}
