#pragma once
// The device's view straight down on the origin from 50 units up, 90 degrees wide (it sees about 50 units
// to each side at ground level): what the location tests cull against.

#include "base/Math3D.h"
#include "device_api/RenderDevice.h"

inline void LookStraightDown(RenderDevice* device) {
    const float zNear = 3, zFar = 1000, w = 2 * zNear;
    Vector3 eye{0, 0, zNear};
    device->SetProjection(false, -w / 2, -w / 2, w / 2, w / 2, 0, zNear - zFar, &eye);
    Vector3 position{0, 50, 0}, direction{0, 1, 0}, up{0, 0, 1};
    device->SetView(&position, &direction, &up);
}
