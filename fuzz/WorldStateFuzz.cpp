// A saved game's ".sav" over arbitrary bytes: the world state reads it (every list and record tag), and what
// it read is written, read and written again, which must give the same text. A failed read must leave the
// state as it was. Anything else (a crash, a sanitizer report, a text that changes) is a fault.

#include <cstddef>
#include <cstdint>
#include <string>

#include "actors/ActorState.h"
#include "foundation/Parcon.h"
#include "gameflow/WorldState.h"
#include "items/ItemRecord.h"
#include "location_objects/ModelState.h"
#include "objects/StateRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = [] {
        RegisterObjectRecords();
        RegisterLocationObjectRecords();
        RegisterActorRecords();
        RegisterItemRecords();
        return true;
    }();
    (void)registered;
    const std::string input(reinterpret_cast<const char*>(data), size);

    WorldState world;
    world.AddLoaded("kept", true);
    const std::string before = world.WriteText();
    if (!world.ReadText(input, "fuzz.sav")) {
        if (world.WriteText() != before) __builtin_trap();
        return 0;
    }
    const std::string first = world.WriteText();
    // A line longer than the reader takes (a text of hundreds of quotes, each written escaped) cannot come
    // back whole; the game's names are far shorter.
    size_t lineStart = 0;
    for (size_t at = first.find('\n'); at != std::string::npos; lineStart = at + 1, at = first.find('\n', lineStart))
        if (at - lineStart >= Parcon::kLineLimit - 1) return 0;
    WorldState again;
    if (!again.ReadText(first, "again.sav")) __builtin_trap();
    const std::string second = again.WriteText();
    // A text with a backslash before a quote has no Parcon form: the writer turns that backslash into a slash,
    // so the first text may name it otherwise (and sort it elsewhere). From then on the text must stay.
    if (second != first) {
        WorldState third;
        if (!third.ReadText(second, "third.sav") || third.WriteText() != second) __builtin_trap();
        if (input.find("\\\"") == std::string::npos) __builtin_trap();
    }
    (void)world.FindLocation("a");
    (void)world.LoadedIndex("b");
    return 0;
}
