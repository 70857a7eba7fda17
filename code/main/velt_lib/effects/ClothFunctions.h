#pragma once
// The cloth script functions, the script host's cloth group; they come with the effects, until then the
// group is empty.

#include <span>

struct ScriptFunctionDef;

std::span<const ScriptFunctionDef> ClothScriptFunctions();
