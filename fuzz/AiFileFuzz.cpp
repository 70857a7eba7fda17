// AI files over arbitrary bytes: every key with the wander list, then copies, timers, thoughts and a
// possession on an actor outside any location. A key without its value is the engine exception; anything
// else is a fault.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "actors/Actors.h"
#include "foundation/Exception.h"
#include "foundation/FrameClock.h"
#include "foundation/Parcon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::map<std::string, std::string> files{{"ai", std::string(reinterpret_cast<const char*>(data), size)}};
    frameClock.actFrameTime = 0.05;
    Actor owner;
    Ai ai(owner);
    try {
        Parcon parcon(MemoryFileOpener(&files));
        if (parcon.Parse("ai", false)) ai.LoadFrom(parcon.root);
    } catch (const Exception&) {}
    Actor other;
    std::unique_ptr<Ai> copy = ai.CloneFor(other);
    for (int i = 0; i < 8; ++i) {
        ai.Advance(0.05f);
        ai.Tick(0.05f);
        copy->Tick(0.3f);
    }
    ai.Think(1);
    ai.StartPossession(0.1f, 0);
    ai.Advance(0.2f);
    ai.Reset();
    return 0;
}
