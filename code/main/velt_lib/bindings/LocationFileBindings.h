#pragma once
// The script functions that load locations: TerrainLoad, CreateNewLocation, TerrainReLoad.

#include <span>

#include "script/ScriptHost.h"

std::span<const ScriptFunctionDef> LocationFileBindingFunctions();
