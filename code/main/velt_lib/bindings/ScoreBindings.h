#pragma once
// The mini-games' high-score files (three little-endian 32-bit entries, best first) and the file "mg_av" in
// the saved-games folder that says which mini-games the player has made available (five bytes).

#include <array>
#include <cstdint>
#include <span>

#include "script/ScriptHost.h"

std::span<const ScriptFunctionDef> ScoreBindingFunctions();

// The three entries of a high-score file as raw 32-bit values: a missing file gives three empty entries (-1, or
// the bits of -1.0 for a float file); a short file gives the whole entries it holds, the rest empty.
std::array<uint32_t, 3> ReadHighScores(const char* file, bool floats);
// Exactly 12 bytes, through the engine's writer; false when refused or failed.
bool WriteHighScores(const char* file, const std::array<uint32_t, 3>& entries);
