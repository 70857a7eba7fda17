#pragma once
// The cloth script functions (ClothUpdate, ClothRender, ClothInit, ClothStop, ClothCalcNormals), the script
// host's cloth group.

#include <span>

struct ScriptFunctionDef;

std::span<const ScriptFunctionDef> ClothScriptFunctions();
