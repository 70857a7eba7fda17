// The key map's loader over arbitrary bytes: the input holds up to two configuration files separated by a
// NUL byte, read in order into one map as the game's and the language's "config.txt" are (every top-level
// list named "shortCutKeys" is loaded). Parcon's fatal reports are the engine exception; a crash, a
// sanitizer report or a map out of order (two bindings of one name, or unsorted) is a fault.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "base/CaseFold.h"
#include "foundation/Exception.h"
#include "foundation/KeyMap.h"
#include "foundation/Keyboard.h"
#include "foundation/Parcon.h"

namespace {

void LoadConfig(KeyMap& map, const std::string& text) {
    std::map<std::string, std::string> files{{"config.txt", text}};
    Parcon parcon(MemoryFileOpener(&files));
    try {
        if (!parcon.Parse("config.txt", false)) return;
    } catch (const Exception&) {
        return;
    }
    map.LoadConfig(parcon.root);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    KeyMap map;
    LoadConfig(map, input.substr(0, split));
    if (split != std::string::npos) LoadConfig(map, input.substr(split + 1));

    for (int i = 0; i < map.Count(); ++i) {
        const char* name = map[i].Name();
        if (!name) __builtin_trap();
        if (i > 0 && CompareNoCase(map[i - 1].Name(), name) >= 0) __builtin_trap();
        // Found again in other letters, with and without its name.
        std::string other = name;
        for (char& c : other) c = static_cast<char>(c ^ ((c >= 'a' && c <= 'z') ? 0x20 : 0));
        KeyBinding found;
        if (map.Find(&found, other.c_str(), i % 2 == 0) != &found) __builtin_trap();
        if (found.Keys() != map[i].Keys()) __builtin_trap();
        std::unique_ptr<KeyBinding> copy = found.Clone(true);
        (void)copy->FirstStruckKey(keyboard);
    }
    KeyBinding untouched;
    (void)map.Find(&untouched, "", true);
    return 0;
}
