#pragma once
// The script functions over the hero's run mode, items and model layers: loading layer lists and random item definitions, and
// generating a random item in the current location.

#include <span>

#include "script/ScriptHost.h"

// RunMode, AddLayers, LoadRandomItemDefs, GenerateItem.
std::span<const ScriptFunctionDef> ItemBindingFunctions();
