// The "ai" block of an actor's save text over arbitrary bytes: read into an AI, written and read again, the
// second reading writing what the first did; then the saved game's record out and back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "actors/Actors.h"
#include "actors/WalkingPath.h"
#include "foundation/Exception.h"
#include "foundation/Parcon.h"

namespace {

// The first list of the text read into the AI; a missing include is the engine exception: nothing read. A
// walking path that lacks a value it must have stops the game with the engine's fatal error: false.
bool ReadBlock(Ai& ai, const std::string& text) {
    const std::map<std::string, std::string> files{{"t", text}};
    Parcon parcon(MemoryFileOpener(&files));
    try {
        if (!parcon.Parse("t", false)) return true;
    } catch (const Exception&) {
        return true;
    }
    ParconCursor root(parcon.root);
    while (root.Next()) {
        if (!root.IsList()) continue;
        try {
            ai.LoadSaved(ParconCursor(root.GetList()));
        } catch (const Exception&) {
            return false;
        }
        break;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Actor owner;
    Ai first(owner);
    if (!ReadBlock(first, std::string(reinterpret_cast<const char*>(data), size))) return 0;
    std::string text;
    first.Save(text);
    Ai second(owner);
    if (!ReadBlock(second, text)) std::abort();  // what the AI writes must read back
    std::string again;
    second.Save(again);
    if (again != text) std::abort();
    AiState state;
    second.SaveState(state);
    Ai third(owner);
    third.RestoreState(state);
    std::string restored;
    third.Save(restored);
    if (restored != text) std::abort();
    return 0;
}
