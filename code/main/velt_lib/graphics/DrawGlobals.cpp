/*
 * Defines the drawing globals: opaque white vertices, faint black shadows, no boxes.
 */
#include "graphics/DrawGlobals.h"

uint32_t vertexColor = 0xFFFFFFFF;
uint32_t shadowColor = 0x4F000000;
uint8_t showBoxes = 0;
