// The cheat words the scripts and the console hand to the game manager.

#include "gameflow/Cheats.h"
#include "actors/Actor.h"
#include "base/CaseFold.h"
#include "foundation/AppState.h"
#include "gameflow/GameManager.h"

// Recognises no console line as a code.
bool CheckConsoleCode(const char* /*line*/) { return false; }

void ApplyCheat(const char* word) {
    if (!word || !*word) return;
    // Each switch has two rows that share a flag. A row stores a fixed value instead of toggling,
    // so giving the same word twice changes nothing more.
    static constexpr struct {
        const char* word;
        uint8_t* flag;
        uint8_t value;
    } kSwitches[] = {
        {"ai on", &cheatAiOff, 0},
        {"ai off", &cheatAiOff, 1},
        {"mortal", &cheatImmortal, 0},
        {"immortal", &cheatImmortal, 1},
        {"super items", &cheatSuperItems, 1},
        {"normal items", &cheatSuperItems, 0},
        {"super damage", &cheatSuperDamage, 1},
        {"normal damage", &cheatSuperDamage, 0},
    };
    for (const auto& row : kSwitches) {
        if (!EqualNoCase(row.word, word)) continue;
        *row.flag = row.value;
        return;
    }
    if (EqualNoCase("resurrect", word)) {
        // The cast gives null when there is no hero or the hero is not an Actor, and the word then
        // does nothing.
        if (auto* hero = dynamic_cast<Actor*>(game.GetHero())) hero->Resurrect();
    } else if (EqualNoCase("off", word)) {
        cheatAiOff = cheatImmortal = cheatSuperItems = cheatSuperDamage = 0;
    }
}
