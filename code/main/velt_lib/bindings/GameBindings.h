#pragma once
// The game API as one registration group: the object functions, the localised texts and the scripts'
// camera path.

#include <span>

#include "script/ScriptHost.h"

// LocalText.
std::span<const ScriptFunctionDef> TextBindingFunctions();
// CamPathInit ... CamPathLoad.
std::span<const ScriptFunctionDef> CameraPathBindingFunctions();
// Every function of the game API in place, in one list.
std::span<const ScriptFunctionDef> GameBindingFunctions();
