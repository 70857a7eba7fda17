// The saved record of an attached effect under arbitrary text: read, made again from its class (one of a
// file per kind, or the name it gives), resumed in a location and run for a hundred updates and drawing
// passes; then written out and read back, which must give the same record.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "EffectFuzz.h"
#include "foundation/Exception.h"
#include "foundation/Parcon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static EffectFuzzWorld world;
    static bool written = [] {
        EffectFuzzWorld::Write("s.fxanim", "(lifeTime 2)(width 8)(height 8)(globalLifeTime 3)\n");
        EffectFuzzWorld::Write("s.fxlight", "(range 50)(blink 1)\n");
        EffectFuzzWorld::Write("s.fxwshaftEx", "(lifeTime 1)(width 2)\n");
        EffectFuzzWorld::Write("s.fxmpmodel", "(lifeTime 1)\n");
        return true;
    }();
    (void)written;
    std::map<std::string, std::string> files{{"rec", std::string(reinterpret_cast<const char*>(data), size)}};
    SavedEffectRecord record;
    try {
        Parcon parcon(MemoryFileOpener(&files));
        if (!parcon.Parse("rec", false)) return 0;
        ReadSavedEffect(parcon.root, &record);
        ResumeSavedFx(record, &world.location);
    } catch (const Exception&) {
        world.List().Clear();
        return 0;
    }
    world.Run();
    // The text form reads back as it was written.
    std::map<std::string, std::string> again{{"rec", SavedEffectText(record)}};
    Parcon parcon(MemoryFileOpener(&again));
    if (!parcon.Parse("rec", true)) __builtin_trap();
    SavedEffectRecord reread;
    ReadSavedEffect(parcon.root, &reread);
    if (reread.serial != record.serial) __builtin_trap();
    return 0;
}
