#pragma once
// The script functions of sound, music and speech, and Clear (the console): thin calls of the sound
// manager's flat interface with the scripts' volume scale.

#include <cstdint>
#include <span>

#include "script/ScriptHost.h"

// A script volume 0 (silent end) .. 100 (full), truncated, in hundredths of a decibel: (v - 100) x 30,
// kept within -10000 .. 10000.
int32_t ScriptVolume(double v);

std::span<const ScriptFunctionDef> SoundScriptFunctions();
