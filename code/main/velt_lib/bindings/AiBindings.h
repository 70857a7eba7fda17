#pragma once
// The script functions over the actors' minds and the game's difficulty.

#include <span>

#include "script/ScriptHost.h"

// AiWalking, Difficulty.
std::span<const ScriptFunctionDef> AiBindingFunctions();
