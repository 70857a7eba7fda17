#pragma once
// The game API's functions for terrain effects: CreateTerrainEffect (the editor's way of placing one from
// its definition), EnableParticle and EnableTEObj (switching emitters and moving effects on and off).

#include <span>

#include "script/ScriptHost.h"

std::span<const ScriptFunctionDef> TerrainEffectBindingFunctions();
