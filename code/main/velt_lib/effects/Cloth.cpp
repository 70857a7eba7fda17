/*
 * Simulates, shades and draws a hanging sheet whose whole state sits in the global cloth. A step
 * turns the old positions into spring and gravity forces, adds them to the damped speeds, and puts
 * the moved points back only once all are worked out. CalcClothNormals then leaves a grey value
 * for each strip vertex, which DrawClothMesh reads, so it belongs between StepCloth and
 * RenderCloth. Neighbouring rest points lie exactly 1 apart, the length at which a spring pulls
 * nothing.
 */
#include "effects/Cloth.h"

#include <algorithm>
#include <cmath>

#include "device_api/RenderDevice.h"
#include "foundation/Random.h"
#include "graphics/Camera.h"
#include "graphics/DisplayMode.h"
#include "graphics/Projection.h"
#include "script/ScreenFunctions.h"

ClothSheet cloth;

namespace {

constexpr int kC = ClothSheet::kColumns;
constexpr int kR = ClothSheet::kRows;
// Springs shorter than this have no direction to pull along.
constexpr float kMinSpringLength = 1e-6f;

// Columns run from x = 16 down to -16 and rows from y = 11 down to -8, so a higher column number
// means a smaller x.
Vector3 RestPoint(int i, int j) { return {static_cast<float>(16 - i), static_cast<float>(11 - j), 0}; }

float RandomFactor() { return static_cast<float>(Rand() & 255) / 256.0f - 0.5f; }

// The light must already have length 1, which CalcClothNormals sees to first. With the default (0,
// 0.1, 1) left unscaled, a face turned straight to it would give 1.00499 * 255, cut to 256, and
// the mask in DrawClothMesh would turn that into black.
int Shade(const Vector3& normal) {
    const float length = normal.Length();
    if (!(length > 0.0001f)) return 0;
    const float s = Dot(normal * (1.0f / length), cloth.light);
    return s > 0 ? static_cast<int>(s * 255) : 0;
}

}  // namespace

void InitCloth() {
    for (int i = 0; i < kC; ++i)
        for (int j = 0; j < kR; ++j) {
            cloth.points[i][j] = RestPoint(i, j);
            cloth.speeds[i][j] = {};
        }
}

void StepCloth(int x, int y, int kind) {
    const float fx = std::min(static_cast<float>(x) / 800.1f, 1.0f);
    const float fy = std::min(static_cast<float>(y) / 600.1f, 1.0f);
    static constexpr float kPush[3] = {0.001f, 0.005f, 0.02f};
    if (kind >= 0 && kind <= 2) {
        cloth.push = kPush[kind];
        PushCloth(fx, fy);
    }
    static constexpr int kNeighbour[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    for (int i = 0; i < kC; ++i)
        for (int j = 0; j < kR; ++j) {
            const Vector3& p = cloth.points[i][j];
            Vector3 force{0, cloth.gravity, 0};
            for (const auto& n : kNeighbour) {
                const int ni = i + n[0], nj = j + n[1];
                if (ni < 0 || ni >= kC || nj < 0 || nj >= kR) continue;
                const Vector3 d = p - cloth.points[ni][nj];
                const float length = d.Length();
                if (!(length > kMinSpringLength)) continue;
                // The pull is (length - 1) / length times the stiffness: half the stiffness at
                // length 2, and below 1 it changes sign and drives the points apart. It points
                // away from the neighbour because the speed is subtracted below, which also makes
                // a positive gravity lower y.
                force += d * ((length - 1.0f) / (length * length) * cloth.stiffness);
            }
            Vector3& speed = cloth.speeds[i][j];
            speed = speed * cloth.damping + force;
            // Kept apart from points, since later points in this pass still need their neighbours'
            // old positions.
            cloth.next[i][j] = p - speed;
        }
    for (int i = 0; i < kC; ++i)
        for (int j = 0; j < kR; ++j) cloth.points[i][j] = cloth.next[i][j];
    for (int i = 0; i < kC; ++i) {
        cloth.points[i][0] = RestPoint(i, 0);
        cloth.points[i][kR - 1].z += (i & 1) ? 0.05f : -0.05f;
    }
}

void PushCloth(float fx, float fy) {
    const float r1 = RandomFactor(), r2 = RandomFactor(), r3 = RandomFactor();
    // Counts down because column 0 has the largest x. For fx = fy = 0.5 this gives column 15 and
    // row 9, and the loops push cells 15 and 14 of rows 9 and 8; cells past an edge are skipped.
    const int gi = 31 - static_cast<int>(std::floor(fx * 31 + 0.5f));
    const int gj = static_cast<int>(std::floor(fy * 18 + 0.5f));
    for (int j = gj; j >= gj - 1; --j)
        for (int i = gi; i >= gi - 1; --i) {
            if (i < 0 || j < 0 || i + 1 >= kC || j + 1 >= kR) continue;
            const Vector3 a = cloth.points[i][j] - cloth.points[i][j + 1];
            const Vector3 b = cloth.points[i + 1][j] - cloth.points[i][j + 1];
            Vector3 n = Cross(a, b);
            n = {n.x * r1, n.y * r2, n.z * r3};
            const float length = n.Length();
            if (!(length > 0.0001f)) continue;
            n = n * (1.0f / length);
            // Multiplying by n.z cancels the random sign of the depth part: a flat cell gets (0,
            // 0, 1.1 * push) whether r3 is negative or positive.
            const Vector3 impulse = n * (n.z * 1.1f) * cloth.push;
            cloth.speeds[i][j] += impulse;
            cloth.speeds[i + 1][j] += impulse;
            cloth.speeds[i][j + 1] += impulse;
            cloth.speeds[i + 1][j + 1] += impulse;
        }
}

void CalcClothNormals() {
    const float length = cloth.light.Length();
    if (length > 0) cloth.light = cloth.light * (1.0f / length);
    for (int i = 0; i < kC - 1; ++i) {
        cloth.faceShade[2 * i][0] = cloth.faceShade[2 * i + 1][0] = 255;
        for (int j = 1; j < kR; ++j) {
            const Vector3& p = cloth.points[i][j];
            cloth.faceShade[2 * i][j] = Shade(Cross(cloth.points[i][j - 1] - p, cloth.points[i + 1][j - 1] - p));
            const Vector3& q = cloth.points[i + 1][j - 1];
            cloth.faceShade[2 * i + 1][j] = Shade(Cross(cloth.points[i + 1][j] - q, cloth.points[i][j] - q));
        }
    }
    // The last column has no strip beyond it, so its faces are averaged with a copy of themselves.
    std::copy(cloth.faceShade[63], cloth.faceShade[63] + kR, cloth.faceShade[64]);
    std::copy(cloth.faceShade[0], cloth.faceShade[0] + kR, cloth.vertexShade[0]);
    // The second edge of one strip and the first edge of the next are the same points, so both get
    // one average: indexes 1 and 2 share faces 1 and 2. Different values would show as a seam.
    for (int c = 2; c <= 64; c += 2)
        for (int j = 0; j < kR; ++j)
            cloth.vertexShade[c - 1][j] = cloth.vertexShade[c][j] =
                (cloth.faceShade[c - 1][j] + cloth.faceShade[c][j]) / 2;
}

void DrawClothMesh() {
    if (!renderDevice) return;
    constexpr int kPerStrip = 2 * kR;
    int32_t first = 0;
    auto* v = static_cast<Vertex3D*>(
        renderDevice->LockVertexBuffer(vertexBuffer3D, &first, static_cast<uint32_t>(kC * kPerStrip)));
    if (!v) return;
    for (int i = 0; i < kC - 1; ++i)
        for (int j = kR - 1; j >= 0; --j) {
            const float vCoord = static_cast<float>(j) / static_cast<float>(kR - 1);
            for (int side = 0; side < 2; ++side) {
                const Vector3& p = cloth.points[i + side][j];
                const auto s = static_cast<uint32_t>(cloth.vertexShade[2 * i + side][j] & 0xFF);
                const float u = static_cast<float>(i + side) * 0.03125f;
                *v++ = {p.x, p.y, p.z, 0, 0, 1, 0xff000000u + s * 0x010101u, u, vCoord};
            }
        }
    renderDevice->UnlockVertexBuffer(vertexBuffer3D);
    renderDevice->SetRenderState(kRsZWriteEnable, 1);
    renderDevice->SetRenderState(kRsZFunc, 4);
    renderDevice->SetRenderState(kRsCullMode, kCullNone);
    renderDevice->SetRenderState(kRsAmbient, 0xff000000u);
    for (int i = 0; i < kC - 1; ++i)
        renderDevice->DrawPrimitive(kPrimTriangleStrip, vertexBuffer3D, static_cast<uint32_t>(first + i * kPerStrip),
                                    kPerStrip);
    renderDevice->SetRenderState(kRsCullMode, 2);
    renderDevice->SetRenderState(kRsAmbient, ambientColor);
}

void RenderCloth() {
    // A width of 0 would otherwise be divided by in the aspect.
    if (!renderDevice || renderDevice->width <= 0 || renderDevice->height <= 0) return;
    Camera camera;
    camera.Init();
    camera.pos = {0, -1, 15.4f};
    camera.aspect = static_cast<float>(renderDevice->height) / static_cast<float>(renderDevice->width);
    camera.sx = renderDevice->width;
    camera.sy = renderDevice->height;
    camera.viewRight = renderDevice->width;
    camera.viewBottom = renderDevice->height;
    renderDevice->Clear(2, 0xff000000u, 1.0f, 0);
    camera.Apply(renderDevice);
    renderDevice->SetWorldMatrix(&identityMatrix);
    DrawClothMesh();
    Begin2D(0, 0);
    camera.Free();
}

// The sheet is one global object that holds nothing to release.
void StopCloth() {}
