// The game values of the configuration file over arbitrary bytes, read as the game reads its "config.txt":
// every value stays in the range the game can live with whatever the file holds, and the kill comments'
// sample name, made from the file's format, never runs past its buffer. Parcon's fatal reports are the
// engine exception; a crash, a sanitizer report or a value out of range is a fault.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "actors/GameSettings.h"
#include "actors/KillSpeak.h"
#include "foundation/Exception.h"
#include "foundation/Parcon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::map<std::string, std::string> files{{"config.txt", std::string(reinterpret_cast<const char*>(data), size)}};
    Parcon parcon(MemoryFileOpener(&files));
    gameSettings = GameSettings();
    killSpeak.Clear();
    try {
        if (!parcon.Parse("config.txt", false)) return 0;
    } catch (const Exception&) {
        return 0;
    }
    ReadGameSettings(parcon.root);
    const GameSettings& s = gameSettings;
    if (!(s.expLevel1 >= 1) || !(s.qExp >= 1) || s.pointsOnNewLevel < 0 || !(s.maxResist >= 0 && s.maxResist <= 100) ||
        s.difficulty < 1 || s.difficulty > 3)
        __builtin_trap();
    for (int32_t points : s.pointsOnLevel1)
        if (points < 0) __builtin_trap();
    std::string sample;
    for (int i = 0; i < 8; ++i)
        if (killSpeak.NextComment(i % 2 ? 100.0f : 1.0f, 10.0f, &sample) && sample.size() > KillSpeak::kMaxFormat + 16)
            __builtin_trap();
    return 0;
}
