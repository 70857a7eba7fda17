#pragma once
// Whether a placed object's box is in view, and where it lies on the screen: what the fade over the hero
// compares.

#include <cstdint>

#include "base/Math3D.h"

// Through the device's view with the world matrix set: the box (in the object's own space) is in view; its
// screen rectangle (left, top, right, bottom) is then written to screenRect. True without a device.
bool BoxOnScreen(const Matrix4x3& world, const Vector3& min, const Vector3& max, int32_t screenRect[4]);
