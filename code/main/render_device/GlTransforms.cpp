// Projection, view and world transforms of the OpenGL render device, the screen mapping the engine
// reads, frustum tests, and the raw transform interface.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "render_device/GlRenderDevice.h"

namespace render_gl {

static Vector3 UnitVector(Vector3 v) {
    float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len == 0) return v;
    return {v.x / len, v.y / len, v.z / len};
}

static Vector3 CrossProduct(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Camera space: origin on the projection window, z back towards the eye. The projection maps it to a
// normalised space: perspective (x, y) = screen position scaled by u and z = -u, where u is the distance
// from the eye over the far distance (so the far plane is z = -1 and the window z = nearValue); parallel
// (x, y) = screen position and z from 0 (near) to -1 (far). GL's clip space follows from it with the
// depth the engine's own projection transform gives: (u + k) / ((1 + k) u), k = nearValue.
void GlRenderDevice::SetProjection(bool isParallel, float left, float bottom, float right, float top, float nearZ,
                                   float farZ, const Vector3* pEye) {
    if (right == left || top == bottom || nearZ == farZ) return;
    Vector3 e = pEye ? *pEye : Vector3{0, 0, 1};
    float w = right - left, h = top - bottom;
    Matrix4x3 p;
    Matrix4 g;  // columns: clip x, y, z, w as functions of the camera point (row vector)
    if (!isParallel) {
        float windowDistance = e.z - nearZ, farDistance = e.z - farZ;
        if (windowDistance <= 0 || farDistance <= windowDistance) return;
        float sx = 2 * e.x - right - left, sy = 2 * e.y - top - bottom;
        p.m[0][0] = 2 * windowDistance / (w * farDistance);
        p.m[0][2] = -sx / (w * farDistance);
        p.t.x = (sx * e.z - 2 * e.x * windowDistance) / (w * farDistance);
        p.m[1][1] = 2 * windowDistance / (h * farDistance);
        p.m[1][2] = -sy / (h * farDistance);
        p.t.y = (sy * e.z - 2 * e.y * windowDistance) / (h * farDistance);
        p.m[2][2] = 1 / farDistance;
        p.t.z = -e.z / farDistance;
        nearValue = -windowDistance / farDistance;
    } else {
        // Oblique: points slide along the eye direction onto the plane z = 0.
        float shearX = e.z != 0 ? -e.x / e.z : 0, shearY = e.z != 0 ? -e.y / e.z : 0;
        p.m[0][0] = 2 / w;
        p.m[0][2] = 2 * shearX / w;
        p.t.x = -(right + left) / w;
        p.m[1][1] = 2 / h;
        p.m[1][2] = 2 * shearY / h;
        p.t.y = -(top + bottom) / h;
        p.m[2][2] = 1 / (nearZ - farZ);
        p.t.z = -nearZ / (nearZ - farZ);
        nearValue = 0;
    }
    for (int i = 0; i < 2; ++i) {
        g.m[0][i] = p.m[i][0];
        g.m[1][i] = p.m[i][1];
        g.m[2][i] = p.m[i][2];
    }
    g.m[3][0] = p.t.x;
    g.m[3][1] = p.t.y;
    if (!isParallel) {
        float k = nearValue, a = (1 - k) / (1 + k), b = 2 * k / (1 + k);
        // w = u = -z'
        g.m[0][3] = -p.m[2][0];
        g.m[1][3] = -p.m[2][1];
        g.m[2][3] = -p.m[2][2];
        g.m[3][3] = -p.t.z;
        for (int r = 0; r < 4; ++r) g.m[r][2] = a * g.m[r][3];
        g.m[3][2] += b;
    } else {
        // depth = -z' from 0 to 1: clip z = -2 z' - 1
        for (int r = 0; r < 3; ++r) g.m[r][2] = -2 * p.m[2][r];
        g.m[3][2] = -2 * p.t.z - 1;
        g.m[3][3] = 1;
    }
    projection = p;
    parallel = isParallel ? 1 : 0;
    projectionGl = g;
    rawProjection = g;
    for (int r = 0; r < 4; ++r) rawProjection.m[r][2] = (g.m[r][2] + g.m[r][3]) * 0.5f;
    UpdateScreenMapping();
    matricesDirty = frustumDirty = worldToCameraDirty = cameraToWorldDirty = true;
}

void GlRenderDevice::SetView(const Vector3* pPosition, const Vector3* pDirection, const Vector3* pUp) {
    if (!pPosition || !pDirection || !pUp) return;
    Vector3 z = UnitVector(*pDirection);
    Vector3 x = UnitVector(CrossProduct(*pUp, z));
    Vector3 y = CrossProduct(z, x);
    Matrix4x3 v;
    const Vector3 axes[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        v.m[i][0] = axes[i].x;
        v.m[i][1] = axes[i].y;
        v.m[i][2] = axes[i].z;
    }
    v.t = {-(x.x * pPosition->x + x.y * pPosition->y + x.z * pPosition->z),
           -(y.x * pPosition->x + y.y * pPosition->y + y.z * pPosition->z),
           -(z.x * pPosition->x + z.y * pPosition->y + z.z * pPosition->z)};
    view = v;
    viewGl = Matrix4::From(v);
    matricesDirty = frustumDirty = lightsDirty = worldToCameraDirty = cameraToWorldDirty = true;
}

void GlRenderDevice::SetWorldMatrix(const Matrix4x3* pMatrix) {
    // No matrix is no transform: the callers that pass none mean the identity, and a matrix left over from
    // the last object would cull and pick the terrain in the wrong place.
    const Matrix4x3 matrix = pMatrix ? *pMatrix : Matrix4x3::Identity();
    // The terrain's culling sets the identity for every box it tests: the same matrix again keeps the
    // frustum and the matrices GL has.
    if (worldGlFromWorld && std::memcmp(&matrix, &world, sizeof matrix) == 0) return;
    world = matrix;
    worldGl = Matrix4::From(world);
    worldGlFromWorld = true;
    matricesDirty = frustumDirty = worldToCameraDirty = cameraToWorldDirty = true;
}

void GlRenderDevice::LoadTransform(uint32_t state, const Matrix4x3* pMatrix) {
    if (!pMatrix) return;
    if (state == kTransformWorld) {
        worldGl = Matrix4::From(*pMatrix);
        worldGlFromWorld = false;
    } else if (state == kTransformView) {
        viewGl = Matrix4::From(*pMatrix);
        lightsDirty = true;
    } else {
        return;
    }
    matricesDirty = true;
}

bool GlRenderDevice::SetRawTransform(uint32_t state, const Matrix4* pMatrix) {
    if (!pMatrix) return false;
    switch (state) {
    case kTransformWorld:
        worldGl = *pMatrix;
        worldGlFromWorld = false;
        break;
    case kTransformView:
        viewGl = *pMatrix;
        lightsDirty = true;
        break;
    case kTransformProjection:
        // Depth 0..1 becomes GL's -1..1: clip z = 2 z - w.
        rawProjection = *pMatrix;
        projectionGl = *pMatrix;
        for (int r = 0; r < 4; ++r) projectionGl.m[r][2] = 2 * pMatrix->m[r][2] - pMatrix->m[r][3];
        break;
    default: return false;
    }
    matricesDirty = true;
    return true;
}

bool GlRenderDevice::GetRawTransform(uint32_t state, Matrix4* pMatrix) const {
    if (!pMatrix) return false;
    switch (state) {
    case kTransformWorld: *pMatrix = worldGl; return true;
    case kTransformView: *pMatrix = viewGl; return true;
    case kTransformProjection: *pMatrix = rawProjection; return true;
    default: return false;
    }
}

bool GlRenderDevice::ProcessVertices(const Vector3* pIn, ScreenVertex* pOut, uint32_t count) {
    if (!pIn || !pOut) return false;
    Matrix4 m = worldGl * viewGl * projectionGl;
    float x0 = static_cast<float>(viewport.x), y0 = static_cast<float>(viewport.y);
    float w = static_cast<float>(viewport.width), h = static_cast<float>(viewport.height);
    for (uint32_t i = 0; i < count; ++i) {
        const Vector3& p = pIn[i];
        float c[4];
        for (int j = 0; j < 4; ++j) c[j] = p.x * m.m[0][j] + p.y * m.m[1][j] + p.z * m.m[2][j] + m.m[3][j];
        float rhw = c[3] != 0 ? 1 / c[3] : 0;
        pOut[i].x = x0 + (1 + c[0] * rhw) * w * 0.5f;
        pOut[i].y = y0 + (1 - c[1] * rhw) * h * 0.5f;
        pOut[i].z = viewport.minZ + (viewport.maxZ - viewport.minZ) * (c[2] * rhw + 1) * 0.5f;
        pOut[i].rhw = rhw;
    }
    return true;
}

void GlRenderDevice::SetViewport(const Viewport* pViewport) {
    if (!pViewport) return;
    Viewport v = *pViewport;
    v.x = std::min<uint32_t>(v.x, static_cast<uint32_t>(std::max(width, 0)));
    v.y = std::min<uint32_t>(v.y, static_cast<uint32_t>(std::max(height, 0)));
    v.width = std::min<uint32_t>(v.width, static_cast<uint32_t>(width) - v.x);
    v.height = std::min<uint32_t>(v.height, static_cast<uint32_t>(height) - v.y);
    viewport = v;
    UpdateScreenMapping();
    matricesDirty = true;
}

void GlRenderDevice::UpdateScreenMapping() {
    float w = static_cast<float>(viewport.width), h = static_cast<float>(viewport.height);
    screen.scaleX = w * 0.5f;
    screen.offsetX = static_cast<float>(viewport.x) + w * 0.5f;
    screen.scaleY = -h * 0.5f;
    screen.offsetY = static_cast<float>(viewport.y) + h * 0.5f;
    float range = viewport.maxZ - viewport.minZ, k = nearValue;
    screen.scaleZ = -range / (1 + k);
    screen.offsetZ = viewport.minZ + range * k / (1 + k);
}

void GlRenderDevice::UpdateWorldToScreen() {
    if (!worldToCameraDirty) return;
    worldToCamera = projection * (view * world);
    worldToCameraDirty = false;
}

void GlRenderDevice::UpdateScreenToWorld() {
    if (!cameraToWorldDirty) return;
    UpdateWorldToScreen();
    cameraToWorld = Matrix4x3::Inverse(worldToCamera);
    cameraToWorldDirty = false;
}

void GlRenderDevice::UpdateFrustumPlanes() {
    frustumDirty = false;
    UpdateWorldToScreen();
    const Matrix4x3& a = worldToCamera;
    // Each plane is coefficients (cx, cy, cz, c1) over the normalised point: cx*x + cy*y + cz*z + c1 >= 0.
    const float k = nearValue;
    const float persp[6][4] = {{1, 0, -1, 0},  {-1, 0, -1, 0}, {0, 1, -1, 0},
                               {0, -1, -1, 0}, {0, 0, -1, k},  {0, 0, 1, 1}};
    const float par[6][4] = {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, -1, 0}, {0, 0, 1, 1}};
    const auto& c = parallel ? par : persp;
    for (int i = 0; i < 6; ++i) {
        Plane& plane = frustum[i];
        plane.n.x = c[i][0] * a.m[0][0] + c[i][1] * a.m[1][0] + c[i][2] * a.m[2][0];
        plane.n.y = c[i][0] * a.m[0][1] + c[i][1] * a.m[1][1] + c[i][2] * a.m[2][1];
        plane.n.z = c[i][0] * a.m[0][2] + c[i][1] * a.m[1][2] + c[i][2] * a.m[2][2];
        plane.d = c[i][0] * a.t.x + c[i][1] * a.t.y + c[i][2] * a.t.z + c[i][3];
    }
}

int32_t GlRenderDevice::TestBox(const Vector3* pMin, const Vector3* pMax, uint32_t) {
    if (!pMin || !pMax) return 0;
    if (frustumDirty) UpdateFrustumPlanes();
    int32_t result = 2;
    for (const Plane& plane : frustum) {
        // The corner farthest along the normal, and the one farthest against it.
        Vector3 inner{plane.n.x >= 0 ? pMax->x : pMin->x, plane.n.y >= 0 ? pMax->y : pMin->y,
                      plane.n.z >= 0 ? pMax->z : pMin->z};
        Vector3 outer{plane.n.x >= 0 ? pMin->x : pMax->x, plane.n.y >= 0 ? pMin->y : pMax->y,
                      plane.n.z >= 0 ? pMin->z : pMax->z};
        if (plane.n.x * inner.x + plane.n.y * inner.y + plane.n.z * inner.z + plane.d < 0) return 0;
        if (plane.n.x * outer.x + plane.n.y * outer.y + plane.n.z * outer.z + plane.d < 0) result = 1;
    }
    return result;
}

// GL's matrices for the kind of vertices about to be drawn. Screen-space vertices map pixel centres
// (integers here) to GL's pixel centres (half-integers); transformed ones get the same half-pixel shift.
// GL's y runs up, so its tie rule for a pixel centre exactly on an edge falls on the other side of
// the rectangle than the engine's (top and left edges inclusive): a thirty-second of a pixel upwards
// puts such centres on the side the engine expects.
static constexpr float kEdgeBias = 1.0f / 32.0f;
void GlRenderDevice::LoadMatrices() {
    matricesDirty = false;
    if (pretransformedMode) {
        glViewport(0, 0, width, height);
        glDepthRange(0.0, 1.0);
        Matrix4 ortho;
        float w = static_cast<float>(width), h = static_cast<float>(height);
        ortho.m[0][0] = 2 / w;
        ortho.m[1][1] = -2 / h;
        ortho.m[2][2] = 2;
        ortho.m[3][0] = 1 / w - 1;
        ortho.m[3][1] = 1 - (1 - 2 * kEdgeBias) / h;
        ortho.m[3][2] = -1;
        ortho.m[3][3] = 1;
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(&ortho.m[0][0]);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        return;
    }
    glViewport(static_cast<GLint>(viewport.x), height - static_cast<GLint>(viewport.y + viewport.height),
               static_cast<GLsizei>(viewport.width), static_cast<GLsizei>(viewport.height));
    glDepthRange(viewport.minZ, viewport.maxZ);
    Matrix4 p = projectionGl;
    float w = std::max(1.0f, static_cast<float>(viewport.width)),
          h = std::max(1.0f, static_cast<float>(viewport.height));
    for (int r = 0; r < 4; ++r) {
        p.m[r][0] += p.m[r][3] / w;
        p.m[r][1] -= p.m[r][3] * (1 - 2 * kEdgeBias) / h;
    }
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(&p.m[0][0]);
    if (lightsDirty && rs[kRsLighting]) UploadLights();
    glMatrixMode(GL_MODELVIEW);
    Matrix4 modelView = worldGl * viewGl;
    glLoadMatrixf(&modelView.m[0][0]);
}

}  // namespace render_gl
