#include "graphics/Camera.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "foundation/Angles.h"
#include "foundation/DataFile.h"
#include "foundation/Exception.h"
#include "foundation/Paths.h"
#include "foundation/Tokenizer.h"
#include "graphics/Background.h"
#include "graphics/RenderDevice.h"

void MultiplyMatrix4x4(Matrix4* out, const Matrix4* a, const Matrix4* b) { *out = *a * *b; }

bool ParseFloat(const char* token, float* out) {
    const char* end = token;
    double value = TextToDouble(token, &end);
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
    if (pDevice->parallel == 0 && M.m[2][2] != 0) {
        float q = -1 / M.m[2][2], k = pDevice->nearValue;
        Matrix4 N;
        N.m[0][0] = q;
        N.m[1][1] = q;
        N.m[2][2] = q / (1 + k);
        N.m[2][3] = q;
        N.m[3][2] = q * k / (1 + k);
        MultiplyMatrix4x4(&M, &M, &N);
    }
    pTransforms->SetTransform(kTransformProjection, &M);
    pTransforms->Release();
}

bool Camera::Apply(RenderDevice* pDevice) {
    if (!pDevice) return false;
    if (viewLeft == 0 && viewRight == 0) viewRight = sx;
    if (viewTop == 0 && viewBottom == 0) viewBottom = sy;

    if (parallel == 0) {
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
        pDevice->SetProjection(false, (0.5f - static_cast<float>(viewRight) / fsx) * w, (t / h - 0.5f) * w * aspect,
                               (0.5f - static_cast<float>(viewLeft) / fsx) * w, (b / h - 0.5f) * w * aspect, 0,
                               zNear - zFar, &eye);
        Vector3 d = dir;
        d.Normalize();
        Vector3 position = pos + d * zNear;
        Vector3 back = d * -1.0f;
        pDevice->SetView(&position, &back, &up);
    } else {
        float a = rx * kPi / 180;
        Vector3 eye{0, -std::sin(a) * cf, std::cos(a) * cf};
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

constexpr int kLineSize = 1024;

class CameraFileReader {
public:
    CameraFileReader(Camera* pCamera, const char* path) : camera(*pCamera), fileName(path) {}

    void Read(DataStream* stream);

    Vector3 aim, p0, p1, p2, origin;
    float dist = 0, scale = 1;

private:
    enum class Fault { kMissing, kUnknownParameter, kUnknownKeyword, kNotANumber };
    [[noreturn]] void Error(Fault fault, const char* what) const {
        switch (fault) {
        case Fault::kMissing:
            Fatal("Background::Load() : missing parameter for \"%s\" keyword\nfile \"%s\", line %d", what, fileName,
                  lineNumber);
        case Fault::kUnknownParameter:
            Fatal("Background::Load() : unknown parameter \"%s\"\nfile \"%s\", line %d", what, fileName, lineNumber);
        case Fault::kUnknownKeyword:
            Fatal("Background::Load() : unknown keyword \"%s\"\nfile \"%s\", line %d", what, fileName, lineNumber);
        case Fault::kNotANumber:
            Fatal("Background::Load() : expected number, found \"%s\"\nfile \"%s\", line %d", what, fileName,
                  lineNumber);
        }
        Fatal("%s", what);
    }
    // The next token, which a keyword needs.
    void Argument(const char* keyword, char (&token)[kLineSize]) {
        rest = NextToken(token, rest);
        if (!rest) Error(Fault::kMissing, keyword);
    }
    float Number(const char* keyword) {
        char token[kLineSize];
        Argument(keyword, token);
        float value = 0;
        if (!ParseFloat(token, &value)) Error(Fault::kNotANumber, token);
        return value;
    }
    Vector3 Point(const char* keyword) {
        Vector3 p;
        p.x = Number(keyword);
        p.y = Number(keyword);
        p.z = Number(keyword);
        return p;
    }
    int32_t Integer(const char* keyword) {
        char token[kLineSize];
        Argument(keyword, token);
        int32_t value = TextToInt(token);
        if (value == 0 && std::strcmp(token, "0") != 0) Error(Fault::kNotANumber, token);
        return value;
    }
    // Nothing may follow a complete line.
    void LineEnds() {
        char token[kLineSize];
        if (rest && NextToken(token, rest)) Error(Fault::kUnknownParameter, token);
    }
    void ReadBlockLine(const char* keyword);

    Camera& camera;
    const char* fileName;
    int lineNumber = 0;
    const char* rest = nullptr;
};

void CameraFileReader::ReadBlockLine(const char* keyword) {
    if (std::strcmp(keyword, "pos") == 0) {
        camera.pos = Point(keyword);
    } else if (std::strcmp(keyword, "aim") == 0) {
        aim = Point(keyword);
    } else if (std::strcmp(keyword, "fov") == 0) {
        camera.fov = Number(keyword);
    } else if (std::strcmp(keyword, "aspect") == 0) {
        camera.aspect = Number(keyword);
    } else if (std::strcmp(keyword, "p0") == 0) {
        p0 = Point(keyword);
    } else if (std::strcmp(keyword, "p1") == 0) {
        p1 = Point(keyword);
    } else if (std::strcmp(keyword, "p2") == 0) {
        p2 = Point(keyword);
    } else if (std::strcmp(keyword, "dist") == 0) {
        dist = Number(keyword);
    } else {
        Error(Fault::kUnknownKeyword, keyword);
    }
}

void CameraFileReader::Read(DataStream* stream) {
    char line[kLineSize];
    char keyword[kLineSize];
    bool inBlock = false;
    while (stream->ReadLine(line, kLineSize)) {
        ++lineNumber;
        rest = NextToken(keyword, line);
        if (!rest) continue;
        if (inBlock) {
            if (std::strcmp(keyword, "end") == 0) {
                inBlock = false;
                LineEnds();
            } else {
                ReadBlockLine(keyword);  // further tokens on a block line are passed over
            }
            continue;
        }
        if (std::strcmp(keyword, "background") == 0 || std::strcmp(keyword, "bitmap") == 0 ||
            std::strcmp(keyword, "gradient") == 0) {
            continue;
        } else if (std::strcmp(keyword, "sx") == 0) {
            camera.sx = Integer(keyword);
        } else if (std::strcmp(keyword, "sy") == 0) {
            camera.sy = Integer(keyword);
        } else if (std::strcmp(keyword, "camera") == 0) {
            inBlock = true;
        } else if (std::strcmp(keyword, "origin") == 0) {
            origin = Point(keyword);
        } else if (std::strcmp(keyword, "scale") == 0) {
            scale = Number(keyword);
            if (scale == 0) scale = 1;
        } else {
            Error(Fault::kUnknownKeyword, keyword);
        }
        LineEnds();
    }
    // A block the file leaves open ends with the file, as if its last line had been "end".
    if (inBlock) LineEnds();
}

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
    stream->Close();

    dir = reader.aim - pos;
    // Three points that span no plane give no distances: the near and far values stay as they are.
    Vector3 n = Cross(reader.p1 - reader.p0, reader.p2 - reader.p0);
    bool hasPlane = Dot(n, n) != 0;
    if (hasPlane) {
        n.Normalize();
        if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z)) hasPlane = false;
    }
    if (hasPlane) {
        zFar = Dot(n, pos) - Dot(n, reader.p0);
        zNear = reader.dist + zFar;
        if (zNear > zFar) std::swap(zNear, zFar);
        zNear *= reader.scale;
        zFar *= reader.scale;
    }
    pos = (pos - reader.origin) * reader.scale;

    int32_t width = pDevice ? pDevice->width : 0;
    int32_t height = pDevice ? pDevice->height - backgroundBottomMargin : 0;
    if (sx == 0) sx = width;
    if (sy == 0) sy = height;
    viewLeft = 0;
    viewTop = 0;
    viewRight = width;
    viewBottom = height;
}
