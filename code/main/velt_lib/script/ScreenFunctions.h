#pragma once
// Screen size and frame rate, conversions between world, screen and background coordinates, the camera
// position, and the render states, blending and colours scripts set for their own drawing.

#include <cstdint>
#include <span>

#include "graphics/DrawGlobals.h"
#include "script/ScriptHost.h"

// The ambient light colour last set (SetAmbientLight, or a location's light), 0xAARRGGBB.
extern uint32_t ambientColor;
inline void SetAmbientColor(uint32_t argb) { ambientColor = argb; }
// The vertex colour model and object drawing apply (SetVertexColor) is graphics' vertexColor.

// GetFPS ... SetVertexColor.
std::span<const ScriptFunctionDef> ScreenScriptFunctions();
