#pragma once
// The engine's one description of a view: a perspective camera (eye, direction, up, field of view, near
// and far distances) or a parallel, oblique camera over a pre-rendered picture (tilt, turn, clip and
// depth-gradient values), with the rectangle of a reference screen that the view shows. Apply is the only
// way a camera reaches the render device. Camera files (Load) describe a perspective camera for a
// pre-rendered picture in the keywords of the background descriptions.

#include <cstdint>
#include <string>

#include "base/Math3D.h"

class DataStream;
class RenderDevice;

struct Camera {
    int32_t parallel = 0;   // 0 perspective, else parallel
    Vector3 pos;            // eye (perspective)
    Vector3 dir{0, 0, -1};  // viewing direction, any length (perspective)
    Vector3 up{0, 1, 0};
    float fov = 90.0f;    // degrees; horizontal window extent = 2 * zNear * tan(fov / 2)
    float aspect = 1.0f;  // vertical extent = horizontal extent * aspect
    float zNear = 3.0f;   // eye to the projection window, which is also the near clip plane
    float zFar = 1250.0f;
    int32_t sx = 0, sy = 0;  // reference screen size in pixels
    // The shown rectangle of the reference screen; right and bottom exclusive. All 0: the whole screen.
    int32_t viewLeft = 0, viewTop = 0, viewRight = 0, viewBottom = 0;
    std::string fileName;  // the camera file that filled the camera, empty for any other
    float scale = 1.0f;    // parallel: world units per reference pixel
    float rx = 0, ry = 0;  // parallel: tilt of the projection direction and turn about the vertical, degrees
    float gb = 0, gf = 0;  // parallel: back and front ends of the depth-gradient range
    float cb = 0, cf = 0;  // parallel: back clip value and front clip value (also the eye distance)
    Matrix4x3 worldMatrix = Matrix4x3::Identity();  // the scene's base world transform

    // Every field back to its default.
    void Init() { *this = Camera{}; }
    void Free() { fileName.clear(); }

    // Sets the device's projection, view, (parallel) world transform and the raw view and projection
    // transforms. Fills a zero view rectangle from sx, sy first. False, with the device untouched, when
    // the camera cannot be applied: a perspective camera without a direction, or a reference screen of
    // no width or height.
    bool Apply(RenderDevice* pDevice);

    // Fills the camera from a camera file; fields the file does not set keep their values. Errors are
    // fatal and name the keyword, the file and the line.
    void Load(const char* path, RenderDevice* pDevice);
    void LoadFrom(DataStream* stream, const char* path, RenderDevice* pDevice);
};

// A number token of a description file, read in the "C" locale: true when the whole token is a number,
// else *out = 0 and false.
bool ParseFloat(const char* token, float* out);

// Loads the device's view matrix and the projection transform built from its projection matrix into the
// device's raw transforms (the last step of Apply); nothing when the device has no raw transforms.
void LoadCameraTransforms(RenderDevice* pDevice);

// out = a * b for the device's row-major 4x4 matrices; out may be a or b.
void MultiplyMatrix4x4(Matrix4* out, const Matrix4* a, const Matrix4* b);
