#pragma once
// What the two editors of this folder (the area mesh editor and the collision-block editor) share about
// the view: the mouse in the full-screen projection coordinates picking works in (every pick under the mouse
// takes it from here), the point of a working plane under it, and panning the background's view with the
// arrow keys.

#include "base/Math3D.h"

class Background;
class InputFrame;

// The frame's mouse position mapped from the inset view (inside the background's margins) to full-screen
// projection coordinates, as picking expects; the identity without margins.
void MouseImagePoint(const InputFrame& input, int* x, int* y);
// The point of the horizontal plane y = height under the frame's mouse.
Vector3 MousePlanePoint(const InputFrame& input, float height);
// The arrow keys held move the view's viewport origin by step pixels; the viewport keeps the screen's
// size and the camera is applied again.
void PanView(Background* view, int step, const InputFrame& input);
