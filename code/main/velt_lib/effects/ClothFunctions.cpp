#include "effects/ClothFunctions.h"

#include "script/ScriptHost.h"

std::span<const ScriptFunctionDef> ClothScriptFunctions() { return {}; }
