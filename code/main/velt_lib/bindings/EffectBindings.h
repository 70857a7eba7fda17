#pragma once
// The effects' script functions of the game API: CreateLightning and RemoveLightning.

#include <span>

#include "script/ScriptHost.h"

std::span<const ScriptFunctionDef> EffectBindingFunctions();
