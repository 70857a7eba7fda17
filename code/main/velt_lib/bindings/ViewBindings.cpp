#include "bindings/ViewBindings.h"

#include <algorithm>

#include "actors/Ai.h"
#include "actors/GameSettings.h"
#include "gameflow/GameManager.h"
#include "lua4/Lua4.h"
#include "objects/Object3D.h"
#include "script/ScriptArgs.h"

namespace {

// ShadowsType ([type]): with a number the shadow type becomes it, truncated and kept within 0..4; answers
// the type.
int ShadowsType(lua4::State* state) {
    if (lua4::GetTop(state) >= 1 && lua4::IsNumber(state, 1))
        shadowType = std::clamp(TruncateToInt(lua4::ToNumber(state, 1)), 0, 4);
    lua4::PushNumber(state, shadowType);
    return 1;
}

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

// Cheat (word): the game manager's cheat of that word.
int Cheat(lua4::State* state) {
    if (lua4::GetTop(state) < 1 || !lua4::IsString(state, 1)) ScriptArgError(state, 1, nullptr);
    game.Cheat(lua4::ToString(state, 1));
    return 0;
}

const ScriptFunctionDef kViewFunctions[] = {
    {"ShadowsType", ShadowsType},
    {"AiWalking", AiWalking},
    {"Difficulty", Difficulty},
    {"Cheat", Cheat},
};

}  // namespace

std::span<const ScriptFunctionDef> ViewBindingFunctions() { return kViewFunctions; }
