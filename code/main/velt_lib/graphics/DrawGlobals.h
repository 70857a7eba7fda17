#pragma once
// Colours and switches the drawing of the game's models reads.

#include <cstdint>

extern uint32_t vertexColor;  // the colour immediate and model drawing writes into its vertices
extern uint32_t shadowColor;  // of projected model shadows
extern uint8_t showBoxes;     // developer switch: models draw their bounding boxes

// The colour the next immediate or model drawing writes into its vertices.
inline void SetDrawVertexColor(uint32_t argb) { vertexColor = argb; }

// The colour's alpha is neither 0 nor 255.
inline bool IsTranslucentColor(uint32_t argb) {
    const uint32_t alpha = argb >> 24;
    return alpha != 0 && alpha != 255;
}
