#pragma once
// The script functions over items and model layers: loading layer lists and random item definitions, and
// generating a random item in the current location.

#include <span>

#include "script/ScriptHost.h"

// AddLayers, LoadRandomItemDefs, GenerateItem.
std::span<const ScriptFunctionDef> ItemBindingFunctions();
