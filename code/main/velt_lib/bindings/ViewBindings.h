#pragma once
// The game API's view, display, sound and option functions: the 3-D view's margins and the screen's scale, the
// standard camera's file, screenshots, display modes, antialiasing and gamma, dynamic lights, the shadow type,
// font textures, the listener's gain, the AI's idle walking, the difficulty and the cheat words.

#include <span>

#include "script/ScriptHost.h"

// ShadowsType, AiWalking, Difficulty, Cheat, Margin3D ... SoundsClear.
std::span<const ScriptFunctionDef> ViewBindingFunctions();
