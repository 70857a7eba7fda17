#pragma once
// The scripts' functions for the current location's look, switches, names, music, texture groups and
// footsteps, and the engine's call-outs to the scripts' HUD and mouse-over texts.

#include <cstdint>
#include <span>

#include "script/ScriptHost.h"

// Fog ... SetStepSound.
std::span<const ScriptFunctionDef> LocationBindingFunctions();

// Calls the script function "MouseText" with the text, when both exist.
void CallMouseText(const char* text);
// Calls "HudText" (text, time, the colour as a colour value, 1 or nil for flag, the key or nil); without a
// text "HudTextRemove" (). A script function that is not defined is not called.
void CallHudText(const char* text, float time, uint32_t colour, bool flag, const char* key);
