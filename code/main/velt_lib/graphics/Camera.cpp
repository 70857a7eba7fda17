/*
 * Turns a camera into the projection, view and world settings of a render device, and fills
 * cameras from description files. Loading runs the shared description reader, derives the
 * perspective once the lines are read, and then takes the view rectangle from the device. Applying
 * sets the device's own projection and view first and builds the raw transforms from them last, so
 * that order must stay.
 */
#include "graphics/Camera.h"

#include <cmath>
#include <cstring>

#include "device_api/RenderDevice.h"
#include "foundation/Angles.h"
#include "foundation/DataFile.h"
#include "foundation/Exception.h"
#include "foundation/Paths.h"
#include "graphics/Background.h"
#include "graphics/DescriptionFile.h"

void MultiplyMatrix4x4(Matrix4* out, const Matrix4* a, const Matrix4* b) { *out = *a * *b; }

bool ParseFloat(const char* token, float* out) {
    const char* end = token;
    double value = TextToDouble(token, &end);
    // The token must be used up to its end: "1.5x" gives 0 and false, as does an empty token.
    if (end == token || *end != '\0') {
        *out = 0;
        return false;
    }
    *out = static_cast<float>(value);
    return true;
}

// The raw projection transform from the device's projection matrix P: the columns of P's rotation as
// rows, the depth axis turned round; a perspective projection then gets the depth mapping that puts the
// near plane at 0 and the far plane at 1 after the divide.
void LoadCameraTransforms(RenderDevice* pDevice) {
    void* pInterface = nullptr;
    if (!pDevice->GetInterface(kInterfaceTransforms, &pInterface) || !pInterface) return;
    auto* pTransforms = static_cast<DeviceTransforms*>(pInterface);
    pDevice->LoadTransform(kTransformView, &pDevice->view);

    const Matrix4x3& P = pDevice->projection;
    Matrix4 M;
    for (int r = 0; r < 3; ++r) {
        M.m[r][0] = P.m[0][r];
        M.m[r][1] = P.m[1][r];
        M.m[r][2] = -P.m[2][r];
    }
    M.m[3][0] = P.t.x;
    M.m[3][1] = P.t.y;
    M.m[3][2] = -P.t.z;
    M.m[3][3] = 1;
    // Parallel projections skip the divide, and a zero depth scale would make q infinite.
    if (pDevice->parallel == 0 && M.m[2][2] != 0) {
        float q = -1 / M.m[2][2], k = pDevice->nearValue;
        Matrix4 N;
        N.m[0][0] = q;
        N.m[1][1] = q;
        // Depth z comes out as (z + k) / ((1 + k) * z), in which q cancels: with k = -0.5, depth
        // 0.5 gives 0 and depth 1 gives 1.
        N.m[2][2] = q / (1 + k);
        N.m[2][3] = q;
        N.m[3][2] = q * k / (1 + k);
        MultiplyMatrix4x4(&M, &M, &N);
    }
    pTransforms->SetTransform(kTransformProjection, &M);
    // The interface obtained above is given back once the matrix has been handed over.
    pTransforms->Release();
}

bool Camera::Apply(RenderDevice* pDevice) {
    if (!pDevice) return false;
    // The filled rectangle is stored in the camera, so a later change of sx or sy does not move
    // it.
    if (viewLeft == 0 && viewRight == 0) viewRight = sx;
    if (viewTop == 0 && viewBottom == 0) viewBottom = sy;

    if (parallel == 0) {
        // fov * pi / 360 is half the angle in radians: 90 degrees and zNear 3 give a window 6
        // wide.
        float w = 2 * zNear * std::tan(fov * kPi / 360);
        float h = static_cast<float>(sy), t = static_cast<float>(viewTop), b = static_cast<float>(viewBottom);
        if (backgroundBottomMargin != 0 && pDevice->height != 0) {
            float k = static_cast<float>(backgroundBottomMargin) / static_cast<float>(pDevice->height);
            h = h - h * k;
            t = t - t * k;
            b = b - t * k;
        }
        // Without a direction or a reference screen there is no view to set: the device keeps its own.
        if (sx == 0 || h == 0 || Dot(dir, dir) == 0) return false;
        float fsx = static_cast<float>(sx);
        Vector3 eye{0, 0, zNear};
        // The whole screen spans -0.5w to 0.5w; on a 640 wide screen, a view from 0 to 320 spans 0
        // to 0.5w. The back clip counts from the window, hence zNear - zFar.
        pDevice->SetProjection(false, (0.5f - static_cast<float>(viewRight) / fsx) * w, (t / h - 0.5f) * w * aspect,
                               (0.5f - static_cast<float>(viewLeft) / fsx) * w, (b / h - 0.5f) * w * aspect, 0,
                               zNear - zFar, &eye);
        Vector3 d = dir;
        d.Normalize();
        // The view sits at the window's centre, zNear ahead of pos, and the projection's eye
        // offset of zNear leads back to pos.
        Vector3 position = pos + d * zNear;
        Vector3 back = d * -1.0f;
        pDevice->SetView(&position, &back, &up);
    } else {
        float a = rx * kPi / 180;
        Vector3 eye{0, -std::sin(a) * cf, std::cos(a) * cf};
        // Half the view in world units: 640 pixels at scale 0.5 give 160, which is also the
        // centre's x when viewLeft is 0.
        float halfW = static_cast<float>(viewRight - viewLeft) * scale * 0.5f;
        float halfH = static_cast<float>(viewBottom - viewTop) * scale * 0.5f;
        pDevice->SetProjection(true, -halfW, -halfH, halfW, halfH, cf, cb, &eye);
        float c = ry * kPi / 180;
        Vector3 position{static_cast<float>(viewLeft) * scale + halfW, 0, static_cast<float>(viewTop) * scale + halfH};
        Vector3 down{0, 1, 0}, turn{-std::sin(c), 0, -std::cos(c)};
        pDevice->SetView(&position, &down, &turn);
        // A front clip value of 0 leaves the eye without a length: heights then keep the tilt's cosine.
        Vector3 e = cf != 0 ? eye : Vector3{0, -std::sin(a), std::cos(a)};
        e.Normalize();
        worldMatrix.m[0][0] = 1;
        worldMatrix.m[0][1] = worldMatrix.m[0][2] = 0;
        worldMatrix.m[1][0] = worldMatrix.m[1][2] = 0;
        // Heights shrink by the cosine of the tilt: with a positive cf, rx 60 halves them. The
        // matrix's translation is not written here and stays as the scene set it.
        worldMatrix.m[1][1] = e.z;
        worldMatrix.m[2][0] = worldMatrix.m[2][1] = 0;
        worldMatrix.m[2][2] = 1;
        pDevice->SetWorldMatrix(&worldMatrix);
    }
    LoadCameraTransforms(pDevice);
    return true;
}

// ---- Camera files ------------------------------------------------------------------------------------

namespace {

// A camera file: the picture lines of a background description are passed over.
class CameraFileReader : public DescriptionReader {
public:
    CameraFileReader(Camera* pCamera, const char* path) : DescriptionReader(pCamera, path, false) {}

private:
    // The three picture keywords are accepted and the rest of their line dropped, so a background
    // description also loads as a camera; other words that arrive here are answered as unknown.
    Line ReadKeyword(const char* keyword) override {
        if (std::strcmp(keyword, "background") == 0 || std::strcmp(keyword, "bitmap") == 0 ||
            std::strcmp(keyword, "gradient") == 0)
            return Line::kSkipRest;
        return Line::kUnknown;
    }
};

}  // namespace

void Camera::Load(const char* path, RenderDevice* pDevice) {
    DataFile file;
    file.Open(path, 'r');
    if (file.GetError() != kStreamOk) Fatal("Could not open \"%s\".", path);
    LoadFrom(&file, path, pDevice);
}

void Camera::LoadFrom(DataStream* stream, const char* path, RenderDevice* pDevice) {
    fileName = path ? path : "";
    CameraFileReader reader(this, fileName.c_str());
    reader.Read(stream);
    // Closes the caller's stream, so nothing can be read from it after this call.
    stream->Close();

    reader.DerivePerspective();

    // Without a device the view rectangle becomes all 0, which Apply widens to the reference
    // screen. A 640 x 480 device with a bottom margin of 80 gives 640 x 400.
    int32_t width = pDevice ? pDevice->width : 0;
    int32_t height = pDevice ? pDevice->height - backgroundBottomMargin : 0;
    if (sx == 0) sx = width;
    if (sy == 0) sy = height;
    viewLeft = 0;
    viewTop = 0;
    viewRight = width;
    viewBottom = height;
}
