// Actor definition files over arbitrary bytes: every actor key ("itemChuck", "standardWeapon", "points",
// ranges, "resist", ...) with those of the classes below, then copies, frames with queued commands and
// unloading. A key without its value in a base class is the engine exception; anything else is a fault.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "DefinitionFromMemory.h"
#include "actors/Actors.h"
#include "foundation/Exception.h"
#include "foundation/FrameClock.h"
#include "foundation/Parcon.h"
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
    DefinitionFromMemory<Actor> actor(files);
    try {
        actor.Load("def", false);
    } catch (const Exception&) {}
    Actor copy;
    // The copy makes its own drop item from the file the definition names, which may be as broken as the
    // definition itself: the engine's data error, as a load gives it.
    try {
        copy.CopyFrom(actor);
    } catch (const Exception&) {}
    actor.Commands().QueueAnim("idle", 0.1f, 1, 1);
    actor.Commands().QueueWait(kCommandWaitAnim);
    actor.Commands().QueueDelay(0.1f);
    for (int i = 0; i < 6; ++i) {
        actor.Update();
        copy.Update();
    }
    static_cast<SceneObject&>(actor).Unload();
    return 0;
}
