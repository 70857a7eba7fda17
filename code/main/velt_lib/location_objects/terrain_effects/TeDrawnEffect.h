#pragma once
// What the drawn terrain effects (fire strips, shock waves and the like) share beyond the terrain-effect
// base: the draw-pass rule of a transparent effect, the log line for an effect whose frame list is empty,
// and the bound on strip divisions that keeps a strip inside the shared vertex buffer.

#include <cstdint>
#include <string>

#include "graphics/DisplayMode.h"

// A transparent effect draws only in the transparent passes (1 and 2); an opaque one in any pass.
inline bool TeDrawsInPass(bool transparent, int pass) { return !transparent || pass == 1 || pass == 2; }

// Logs, once per definition file and class, that the effect has no frames and is drawn without a texture.
void LogNoFramesOnce(const char* className, const std::string& file);

// The most quads one strip may hold: four vertices each must fit the shared 3D vertex buffer, and six
// 16-bit indices each must address them.
inline constexpr int kMaxStripQuads = static_cast<int>(kVertexBuffer3DSize / 4);
// A division count from data: negative as 0, and at most kMaxStripQuads.
int ClampDivisions(int32_t divisions);
