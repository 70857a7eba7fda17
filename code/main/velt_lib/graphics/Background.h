#pragma once
// The 2D background with depth. First form: the scene camera, the clear colour, the reference depths of
// the depth layers, and the view-margin state the overlay and the camera read; loading and drawing come
// with backgrounds.

#include <cstdint>

#include "graphics/Camera.h"

class Background {
public:
    void Free() {}

    // The whole screen (2D overlay drawing).
    void ResetViewport();
    // The view inset by the margins, with the screen mapping kept on the full screen.
    void ApplyMarginViewport();
    // The scene camera's field of view and aspect follow the inset view.
    void UpdateMarginCamera();

    Camera cs;                 // the scene camera
    float refDepth[256] = {};  // screen depth (0..1) of each depth layer
    uint32_t clearColor = 0xFF000000;
    int32_t marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;
    int32_t marginVertical = 0, marginHorizontal = 0;
    uint8_t innerHeightOn = 1, innerWidthOn = 1, marginsActive = 1;
};

extern Background background;
// Pixels at the bottom of the screen the background does not cover.
extern int32_t backgroundBottomMargin;
// Set once backgrounds are drawn by copying picture and depth; the tile passes then stay off.
extern uint8_t old2dMode;
