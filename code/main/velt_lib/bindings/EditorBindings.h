#pragma once
// The scripts' functions for the location editor's tools: the static lighting, the object groups' files
// and the terrain brush's size, shape and falloff.

#include <span>

#include "script/ScriptHost.h"

// ComputeLights, LoadGroup, SaveGroup, BrushSize, BrushShape, BrushSmooth.
std::span<const ScriptFunctionDef> EditorBindingFunctions();
