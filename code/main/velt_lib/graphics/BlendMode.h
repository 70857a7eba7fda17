#pragma once
// Blend modes as the model files name them.

#include <cstdint>

// The device blend value of a mode name ("zero" 1 ... "src_alpha_saturate" 11), compared without regard to
// case; 0x7FFFFFFF for any other name (null included).
int32_t BlendModeFromName(const char* name);
