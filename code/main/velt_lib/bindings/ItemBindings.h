#pragma once
// The script functions over the followed actor, the hero's run mode and free points, the active actors'
// walk, a model's animation names, items and model layers: loading layer lists and random item definitions, and
// generating a random item in the current location.

#include <span>

#include "script/ScriptHost.h"

// TraceActor, FreePoints, _WalkActivesToCursor, GetObject3DAnimList, GetObject3DFastAnimList, RunMode,
// AddLayers, LoadRandomItemDefs, GenerateItem.
std::span<const ScriptFunctionDef> ItemBindingFunctions();
