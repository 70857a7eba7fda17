#pragma once
// The game API's functions for placed static models and extended models.

#include <span>

#include "lua4/Lua4.h"
#include "script/ScriptHost.h"

// LoadModel, LoadModelExt, PlayMDLAnim, MDLTexture, AddToAcceptPath, SubFromAcceptPath.
std::span<const ScriptFunctionDef> ModelBindingFunctions();
