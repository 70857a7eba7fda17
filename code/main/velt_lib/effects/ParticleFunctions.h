#pragma once
// The script functions over particle generators and systems, snow and rain: the script host's particle,
// snow and rain groups (each with its tag's garbage-collection method).

#include <span>

struct ScriptFunctionDef;

std::span<const ScriptFunctionDef> ParticleScriptFunctions();
std::span<const ScriptFunctionDef> SnowScriptFunctions();
std::span<const ScriptFunctionDef> RainScriptFunctions();
