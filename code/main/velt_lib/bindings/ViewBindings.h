#pragma once
// The game API's view, display and option functions: the shadow type, the AI's idle walking, the difficulty
// and the cheat words.

#include <span>

#include "script/ScriptHost.h"

// ShadowsType, AiWalking, Difficulty, Cheat.
std::span<const ScriptFunctionDef> ViewBindingFunctions();
