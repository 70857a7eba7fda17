#include "bindings/AiBindings.h"

#include <algorithm>

#include "actors/Ai.h"
#include "actors/GameSettings.h"
#include "lua4/Lua4.h"
#include "script/ScriptArgs.h"

namespace {

// AiWalking ([on]): with a value, patrols and wander walks are allowed (non-zero) or not; answers the switch.
int AiWalking(lua4::State* state) {
    if (lua4::GetTop(state) >= 1 && !lua4::IsNil(state, 1)) aiWalkingEnabled = lua4::ToNumber(state, 1) != 0 ? 1 : 0;
    lua4::PushNumber(state, aiWalkingEnabled);
    return 1;
}

// Difficulty ([level]): with a number, the game's difficulty (1 easy, 2 normal, 3 hard) becomes it, taken as
// a whole number and held to that range; answers the difficulty.
int Difficulty(lua4::State* state) {
    const int top = lua4::GetTop(state);
    if (top >= 1 && lua4::IsNumber(state, 1))
        gameSettings.difficulty =
            std::clamp(GetIntArg(state, 1, top), GameSettings::kMinDifficulty, GameSettings::kMaxDifficulty);
    lua4::PushNumber(state, gameSettings.difficulty);
    return 1;
}

const ScriptFunctionDef kAiFunctions[] = {
    {"AiWalking", AiWalking},
    {"Difficulty", Difficulty},
};

}  // namespace

std::span<const ScriptFunctionDef> AiBindingFunctions() { return kAiFunctions; }
