// The game settings over arbitrary bytes, "killSpeak" above all: its sample format comes from data and is
// formatted with a number, so a format that would read more than one integer must turn the comments off.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "actors/GameSettings.h"
#include "foundation/Exception.h"
#include "foundation/Parcon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::map<std::string, std::string> files{{"c", std::string(reinterpret_cast<const char*>(data), size)}};
    gameSettings = GameSettings();
    try {
        Parcon parcon(MemoryFileOpener(&files));
        if (parcon.Parse("c", false)) ReadGameSettings(parcon.root);
    } catch (const Exception&) {}
    for (int32_t n : {0, -1, 7, 2147483647}) {
        const std::string name = KillSpeakSampleName(n);
        if (name.size() >= 256) std::abort();
    }
    return 0;
}
