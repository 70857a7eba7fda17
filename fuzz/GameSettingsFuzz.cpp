// The game values of the configuration file over arbitrary bytes, read as the game reads its "config.txt":
// every value stays in the range the game can live with whatever the file holds, and the kill comments'
// sample name, made from the file's format, never runs past its buffer; the enemies' increases stay within
// what the scaling can take and the game locations are kept sorted, each once. Parcon's fatal reports are
// the engine exception; a crash, a sanitizer report or a value out of range is a fault.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "actors/GameSettings.h"
#include "actors/KillSpeak.h"
#include "base/CaseFold.h"
#include "foundation/Exception.h"
#include "foundation/Parcon.h"
#include "gameflow/EnemyScaling.h"
#include "gameflow/GameManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::map<std::string, std::string> files{{"config.txt", std::string(reinterpret_cast<const char*>(data), size)}};
    Parcon parcon(MemoryFileOpener(&files));
    gameSettings = GameSettings();
    killSpeak.Clear();
    game.ClearConfig();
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
    enemyScaling.ReadConfig(parcon.root);
    game.ReadProgressConfig(parcon.root);
    for (float increase : {enemyScaling.charIncrMin, enemyScaling.charIncrMax, enemyScaling.energyDamIncr})
        if (!(increase >= 0 && increase <= 10)) __builtin_trap();
    const std::vector<std::string>& names = game.GameLocations();
    for (size_t i = 1; i < names.size(); ++i)
        if (CompareNoCase(names[i - 1], names[i]) >= 0) __builtin_trap();
    for (const std::string& name : names) {
        if (name.empty()) __builtin_trap();
        // A name with a folder never matches a file's base name; every other one is found.
        if (name.find_first_of("\\/") == std::string::npos && !game.IsGameLocation(name.c_str())) __builtin_trap();
    }
    std::string sample;
    for (int i = 0; i < 8; ++i)
        if (killSpeak.NextComment(i % 2 ? 100.0f : 1.0f, 10.0f, &sample) && sample.size() > KillSpeak::kMaxFormat + 16)
            __builtin_trap();
    return 0;
}
