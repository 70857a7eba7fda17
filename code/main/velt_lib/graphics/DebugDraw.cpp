/*
 * Draws simple shapes, from single lines to boxes and camera-facing rectangles, by writing a few
 * vertices into a vertex buffer shared between calls and drawing them at once. A 3D shape goes
 * through LockVertices, which yields null without a device or room, then MakeVertex, then Draw or
 * DrawIndexed, which unlock before drawing. Shapes built in a local frame set the device's world
 * matrix and put identityMatrix back afterwards, because the other shapes pass their points on
 * without setting a matrix. ScreenQuadVertices and SegmentHitsUprightQuad draw nothing: they
 * supply the geometry of a clipped screen rectangle and a hit test.
 */
#include "graphics/DebugDraw.h"

#include <cmath>

#include "foundation/Angles.h"
#include "graphics/DisplayMode.h"
#include "graphics/GraphicsHooks.h"

namespace {

// Pairs of u and v for corners listed top left, bottom left, bottom right, top right, the order
// DrawFan's callers use.
constexpr float kDefaultQuadUv[8] = {0, 0, 0, 1, 1, 1, 1, 0};
// Goes round the other way, along the top edge first, to match the corner order of UprightCorners.
constexpr float kPlainQuadUv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
constexpr float kTriangleUv[6] = {0, 0, 0, 1, 1, 1};

// n vertices of the shared 3D buffer, or null when there is no device or no room.
Vertex3D* LockVertices(uint32_t n, int32_t* pFirst) {
    // This is the device check for the 3D helpers: a caller that gets null returns before it
    // reaches Unlock or a draw call, which use renderDevice unchecked.
    if (!renderDevice) return nullptr;
    return static_cast<Vertex3D*>(renderDevice->LockVertexBuffer(vertexBuffer3D, pFirst, n));
}

void Unlock() { renderDevice->UnlockVertexBuffer(vertexBuffer3D); }

// The count is in vertices, not primitives: a line passes 2 and a four-cornered fan 4. The buffer
// has to be unlocked before the device draws from it.
void Draw(uint32_t type, int32_t first, uint32_t count) {
    Unlock();
    renderDevice->DrawPrimitive(type, vertexBuffer3D, static_cast<uint32_t>(first), count);
}

// Indices count from the shape's own first vertex, so the constant tables starting at 0 work
// wherever in the buffer the lock placed the vertices.
void DrawIndexed(uint32_t type, int32_t first, uint32_t count, const uint16_t* indices, uint32_t numIndices) {
    Unlock();
    renderDevice->DrawIndexedPrimitive(type, vertexBuffer3D, static_cast<uint32_t>(first), count, indices, numIndices);
}

// Line shapes pass 0 for nz, while filled shapes keep the default 1.
Vertex3D MakeVertex(const Vector3& p, uint32_t colour, float u, float v, float nz = 1) {
    return Vertex3D{p.x, p.y, p.z, 0, 0, nz, colour, u, v};
}

// The device keeps this matrix for later draws, so each caller sets identityMatrix again once its
// shape is drawn.
void SetWorld(const Matrix4x3& frame) {
    Matrix4x3 world;
    Matrix4x3::Multiply(world, identityMatrix, frame);
    renderDevice->SetWorldMatrix(&world);
}

// A quad of four corners with four colours, as an indexed triangle list in the given index order.
void IndexedQuad(const Vector3 c[4], const uint32_t colours[4], const float uv[8], const uint16_t indices[6]) {
    int32_t first = 0;
    Vertex3D* v = LockVertices(4, &first);
    if (!v) return;
    for (int i = 0; i < 4; ++i) v[i] = MakeVertex(c[i], colours[i], uv[2 * i], uv[2 * i + 1]);
    DrawIndexed(kPrimTriangleList, first, 4, indices, 6);
}

constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
// The same two triangles as kQuadIndices with each winding reversed, so that with back-face
// culling the quad shows from its other side.
constexpr uint16_t kQuadIndicesFlipped[6] = {2, 1, 0, 3, 2, 0};

}  // namespace

// Clips a rectangle to the screen and returns false, leaving out untouched, when it lies wholly
// outside or only touches an edge. The test is written so that a NaN coordinate also fails it.
bool ScreenQuadVertices(float x0, float y0, float x1, float y1, float z, float width, float height, Vertex2D out[4]) {
    if (!(x1 > 0 && y1 > 0 && x0 < width && y0 < height)) return false;
    // Taken from the unclipped size, before the edges move. A zero-width rectangle makes du
    // infinite, but it is never used then: clipping needs one edge inside the screen and the other
    // outside, hence a width above 0. The same holds for dv.
    float du = 1 / (x1 - x0), dv = 1 / (y1 - y0);
    float uLeft = 0, uRight = 1, vTop = 0, vBottom = 1;
    // At a clipped edge the texture keeps its place: the coordinate of the unclipped rectangle at the
    // screen edge, plus half a pixel's worth.
    if (x1 > width) {
        // With x0 = 600, x1 = 700 and width = 640, du is 0.01 and uRight becomes 40.5 * 0.01 =
        // 0.405. The right edge must be handled before the left, because this needs the x0 that
        // the left clip overwrites with 0.
        uRight = (width - x0 + 0.5f) * du;
        x1 = width;
    }
    if (x0 < 0) {
        // For x0 = -20 and x1 = 80 this gives 20.5 * 0.01 = 0.205; it has to be read before x0 is
        // set to 0.
        uLeft = (0.5f - x0) * du;
        x0 = 0;
    }
    if (y1 > height) {
        // Bottom before top for the same reason: y0 must still be the unclipped value here.
        vBottom = (height - y0 + 0.5f) * dv;
        y1 = height;
    }
    if (y0 < 0) {
        vTop = (0.5f - y0) * dv;
        y0 = 0;
    }
    // The corners run round the rectangle, as the triangle fan in DrawScreenQuad requires.
    out[0] = {x0, y0, z, 1.0f, uLeft, vTop};
    out[1] = {x0, y1, z, 1.0f, uLeft, vBottom};
    out[2] = {x1, y1, z, 1.0f, uRight, vBottom};
    out[3] = {x1, y0, z, 1.0f, uRight, vTop};
    return true;
}

void DrawScreenQuad(float x0, float y0, float x1, float y1, float z) {
    RenderDevice* d = renderDevice;
    if (!d) return;
    Vertex2D quad[4];
    // Clipping comes before the lock, so a rectangle off the screen takes no room in the buffer.
    if (!ScreenQuadVertices(x0, y0, x1, y1, z, static_cast<float>(d->width), static_cast<float>(d->height), quad))
        return;
    int32_t first = 0;
    auto* v = static_cast<Vertex2D*>(d->LockVertexBuffer(vertexBuffer2D, &first, 4));
    if (!v) return;
    for (int i = 0; i < 4; ++i) v[i] = quad[i];
    d->UnlockVertexBuffer(vertexBuffer2D);
    d->DrawPrimitive(kPrimTriangleFan, vertexBuffer2D, static_cast<uint32_t>(first), 4);
}

// Each call locks the buffer and issues a draw of its own, so a long polyline such as the one from
// CameraPath::Draw costs one draw call per piece.
void DrawLine3D(const Vector3* a, const Vector3* b, uint32_t colour) {
    int32_t first = 0;
    Vertex3D* v = LockVertices(2, &first);
    if (!v) return;
    v[0] = MakeVertex(*a, colour, 0, 0, 0);
    v[1] = MakeVertex(*b, colour, 0, 0, 0);
    Draw(kPrimLineList, first, 2);
}

void DrawQuadOutline(const ScreenRect* rect, uint32_t colour) {
    auto left = static_cast<float>(rect->left), top = static_cast<float>(rect->top);
    auto right = static_cast<float>(rect->right), bottom = static_cast<float>(rect->bottom);
    // The first corner is repeated at the end so that the loop's fourth line closes the outline.
    const Vector3 corners[5] = {{left, top, 0}, {right, top, 0}, {right, bottom, 0}, {left, bottom, 0}, {left, top, 0}};
    for (int i = 0; i < 4; ++i) DrawLine3D(&corners[i], &corners[i + 1], colour);
}

// Three lines parallel to the axes cross at the centre. The size is half a line's length: size 2
// at x = 10 runs from 8 to 12.
void DrawMarker3D(const Vector3* centre, uint32_t colour, float size) {
    int32_t first = 0;
    Vertex3D* v = LockVertices(6, &first);
    if (!v) return;
    const Vector3& c = *centre;
    const float s = size;
    const Vector3 points[6] = {{c.x - s, c.y, c.z}, {c.x + s, c.y, c.z}, {c.x, c.y - s, c.z},
                               {c.x, c.y + s, c.z}, {c.x, c.y, c.z - s}, {c.x, c.y, c.z + s}};
    for (int i = 0; i < 6; ++i) v[i] = MakeVertex(points[i], colour, 0, 0, 0);
    Draw(kPrimLineList, first, 6);
}

void DrawTriangleColors3D(const Vector3* a, const Vector3* b, const Vector3* c, const uint32_t colours[3],
                          const float* uv) {
    int32_t first = 0;
    Vertex3D* v = LockVertices(3, &first);
    if (!v) return;
    const float* t = uv ? uv : kTriangleUv;
    const Vector3* points[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) v[i] = MakeVertex(*points[i], colours[i], t[2 * i], t[2 * i + 1]);
    Draw(kPrimTriangleFan, first, 3);
}

void DrawTriangle3D(const Vector3* a, const Vector3* b, const Vector3* c, uint32_t colour, const float* uv) {
    const uint32_t colours[3] = {colour, colour, colour};
    DrawTriangleColors3D(a, b, c, colours, uv);
}

// Four corners as a fan, with the default quad coordinates unless uv is given.
static void DrawFan(const Vector3 corners[4], uint32_t colour, const float* uv) {
    int32_t first = 0;
    Vertex3D* v = LockVertices(4, &first);
    if (!v) return;
    const float* t = uv ? uv : kDefaultQuadUv;
    for (int i = 0; i < 4; ++i) v[i] = MakeVertex(corners[i], colour, t[2 * i], t[2 * i + 1]);
    // The fan makes triangles 0, 1, 2 and 0, 2, 3, so the corners must follow the outline; a
    // crosswise order would fold the quad over itself.
    Draw(kPrimTriangleFan, first, 4);
}

// The corner is the one with the smallest x and y for positive sizes, and v = 0 falls on the edge
// at y + height.
void DrawQuad3D(const Vector3* corner, float width, float height, uint32_t colour, const float* uv) {
    const Vector3& c = *corner;
    const Vector3 corners[4] = {
        {c.x, c.y + height, c.z}, {c.x, c.y, c.z}, {c.x + width, c.y, c.z}, {c.x + width, c.y + height, c.z}};
    DrawFan(corners, colour, uv);
}

void FillRectQuad(const ScreenRect* rect, uint32_t colour, const float* uv, float z) {
    auto left = static_cast<float>(rect->left), top = static_cast<float>(rect->top);
    // Where top has the larger y, the quad reaches one unit past the rectangle on these two sides:
    // left 10, right 20, top 50, bottom 30 fills x from 10 to 21 and y from 50 to 29.
    auto right = static_cast<float>(rect->right + 1), bottom = static_cast<float>(rect->bottom - 1);
    const Vector3 corners[4] = {{left, top, z}, {left, bottom, z}, {right, bottom, z}, {right, top, z}};
    DrawFan(corners, colour, uv);
}

void DrawRotatedRect(const Vector3* corner, float width, float height, float angleDegrees, uint32_t colour,
                     const float* uv) {
    // Width and height count both end positions: a corner at x = 10 with width 5 gives hw = 2 and
    // cx = 12, so the unturned points lie at 10 and 14.
    float hw = (width - 1) * 0.5f, hh = (height - 1) * 0.5f;
    float cx = corner->x + hw, cy = corner->y + hh;
    const float points[4][2] = {{cx - hw, cy + hh}, {cx - hw, cy - hh}, {cx + hw, cy - hh}, {cx + hw, cy + hh}};
    Vector3 corners[4];
    for (int i = 0; i < 4; ++i) {
        // The helper turns a pair of plane coordinates; here they are x and y, turned about the
        // rectangle's centre, and z comes from the corner unchanged.
        RotatePointXZ(points[i][0], points[i][1], angleDegrees, cx, cy, &corners[i].x, &corners[i].y);
        corners[i].z = corner->z;
    }
    DrawFan(corners, colour, uv);
}

void DrawBoxLines3D(const Vector3* min, const Vector3* max, uint32_t colour) {
    // Four edges round corners 0 to 3, four round 4 to 7, and four joining each corner to the one
    // numbered 4 higher. The table depends on BoxCorners filling the array in that order.
    static constexpr uint16_t kEdges[24] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};
    Vector3 corners[8];
    BoxCorners(min, max, corners, false);
    int32_t first = 0;
    Vertex3D* v = LockVertices(8, &first);
    if (!v) return;
    for (int i = 0; i < 8; ++i) v[i] = MakeVertex(corners[i], colour, 0, 0, 0);
    DrawIndexed(kPrimLineList, first, 8, kEdges, 24);
}

void DrawBoxCorners(const Vector3 corners[8], uint32_t colour, const Matrix4x3* transform) {
    // Two triangles for each of the six faces, using the same corner numbering as kEdges in
    // DrawBoxLines3D. Callers passing their own corners must keep to it.
    static constexpr uint16_t kFaces[36] = {5, 2, 6, 5, 1, 2, 6, 3, 7, 6, 2, 3, 7, 0, 4, 7, 3, 0,
                                            4, 1, 5, 4, 0, 1, 4, 6, 7, 4, 5, 6, 0, 2, 1, 0, 3, 2};
    int32_t first = 0;
    Vertex3D* v = LockVertices(8, &first);
    if (!v) return;
    for (int i = 0; i < 8; ++i) {
        // Works on a copy, so the caller's corners stay as they were; the transform is applied
        // here and the device's world matrix is not touched.
        Vector3 p = corners[i];
        if (transform) Matrix4x3::TransformPoint(*transform, p);
        v[i] = MakeVertex(p, colour, 0, 0);
    }
    DrawIndexed(kPrimTriangleList, first, 8, kFaces, 36);
}

void DrawBox(const Vector3* min, const Vector3* max, uint32_t colour, const Matrix4x3* transform) {
    Vector3 corners[8];
    BoxCorners(min, max, corners, false);
    DrawBoxCorners(corners, colour, transform);
}

// Draws two rectangles that cross at right angles along the line between the end points. They are
// built along local z from 0 to length, and the world matrix then moves them into place.
void DrawCross3D(const Vector3* from, const Vector3* to, const Vector3* up, uint32_t colour, float halfWidth) {
    static constexpr uint16_t kIndices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    Vector3 span = *to - *from;
    float length = span.Length();
    int32_t first = 0;
    Vertex3D* v = LockVertices(8, &first);
    if (!v) return;
    const float a = halfWidth;
    const Vector3 points[8] = {{-a, 0, 0}, {-a, 0, length}, {a, 0, length}, {a, 0, 0},
                               {0, -a, 0}, {0, -a, length}, {0, a, length}, {0, a, 0}};
    const float uv[4][2] = {{0.99f, 0.01f}, {0.01f, 0.01f}, {0.01f, 0.99f}, {0.99f, 0.99f}};
    for (int i = 0; i < 8; ++i) v[i] = MakeVertex(points[i], colour, uv[i % 4][0], uv[i % 4][1]);
    Unlock();
    Vector3 d = span;
    d.Normalize();
    // The up vector need not be at right angles to the span, only point another way, since u is
    // recomputed from d and s. With d = (0, 0, 1) and up = (0, 1, 0), s is (1, 0, 0) and u is (0,
    // 1, 0) again.
    Vector3 s = Cross(*up, d);
    s.Normalize();
    Vector3 u = Cross(d, s);
    Matrix4x3 frame;
    const Vector3 axes[3] = {s, u, d};
    for (int i = 0; i < 3; ++i) {
        // The axes become the columns, so local (0, 0, length) lands on the end point once the
        // origin is moved to the start.
        frame.m[0][i] = axes[i].x;
        frame.m[1][i] = axes[i].y;
        frame.m[2][i] = axes[i].z;
    }
    frame.t = *from;
    SetWorld(frame);
    // Calls the device directly because the buffer was already unlocked above, and DrawIndexed
    // would unlock it a second time.
    renderDevice->DrawIndexedPrimitive(kPrimTriangleList, vertexBuffer3D, static_cast<uint32_t>(first), 8, kIndices,
                                       12);
    renderDevice->SetWorldMatrix(&identityMatrix);
}

void DrawQuadColorsUv(Vector3 c0, Vector3 c1, Vector3 c2, Vector3 c3, const uint32_t colours[4], const float uv[8]) {
    const Vector3 c[4] = {c0, c1, c2, c3};
    IndexedQuad(c, colours, uv, kQuadIndices);
}

void DrawQuadColorsUvFlipped(Vector3 c0, Vector3 c1, Vector3 c2, Vector3 c3, const uint32_t colours[4],
                             const float uv[8]) {
    const Vector3 c[4] = {c0, c1, c2, c3};
    IndexedQuad(c, colours, uv, kQuadIndicesFlipped);
}

void DrawQuadPlain(Vector3 c0, Vector3 c1, Vector3 c2, Vector3 c3, uint32_t colour) {
    const Vector3 c[4] = {c0, c1, c2, c3};
    const uint32_t colours[4] = {colour, colour, colour, colour};
    IndexedQuad(c, colours, kPlainQuadUv, kQuadIndices);
}

void DrawQuadPlainFlipped(Vector3 c0, Vector3 c1, Vector3 c2, Vector3 c3, uint32_t colour) {
    const Vector3 c[4] = {c0, c1, c2, c3};
    const uint32_t colours[4] = {colour, colour, colour, colour};
    IndexedQuad(c, colours, kPlainQuadUv, kQuadIndicesFlipped);
}

// Splits the quad along corners 1 and 3, where the indexed quads split along 0 and 2. With four
// different colours the middle therefore blends corners 1 and 3. The triangles wind the same way
// as kQuadIndicesFlipped.
void DrawQuadTriangles(Vector3 c0, Vector3 c1, Vector3 c2, Vector3 c3, const uint32_t colours[4], const float uv[8]) {
    const uint32_t first[3] = {colours[0], colours[3], colours[1]};
    // Colours and coordinates are reordered along with the corners: the second vertex is corner 3,
    // whose pair is uv[6] and uv[7].
    const float firstUv[6] = {uv[0], uv[1], uv[6], uv[7], uv[2], uv[3]};
    DrawTriangleColors3D(&c0, &c3, &c1, first, firstUv);
    const uint32_t second[3] = {colours[1], colours[3], colours[2]};
    const float secondUv[6] = {uv[2], uv[3], uv[6], uv[7], uv[4], uv[5]};
    DrawTriangleColors3D(&c1, &c3, &c2, second, secondUv);
}

namespace {

// A rectangle in the plane facing the camera, its corner at (-width / 2, cornerY) of the frame at point,
// turned in that plane by angleRadians.
void DrawFacingQuad(const Vector3* point, float cornerY, float width, float height, float angleRadians, uint32_t colour,
                    const float* uv) {
    // Needed ahead of the check in LockVertices, because the view matrix is read from the device
    // first.
    if (!renderDevice) return;
    // The camera's right, up and backward axes as columns.
    const Matrix4x3& view = renderDevice->view;
    // The view's rotation takes world directions to camera directions; its transpose is the
    // inverse and takes them back.
    Matrix3x3 b;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) b.m[i][j] = view.m[j][i];
    if (angleRadians != 0) {
        Matrix3x3 rz, turned;
        float c = std::cos(angleRadians), s = std::sin(angleRadians);
        rz.m[0][0] = c;
        rz.m[0][1] = -s;
        rz.m[1][0] = s;
        rz.m[1][1] = c;
        rz.m[2][2] = 1;
        // With the turn on the right it acts in the rectangle's own plane, before the camera axes
        // apply. At 90 degrees the local x axis ends up along the camera's up axis.
        Matrix3x3::Multiply(turned, b, rz);
        b = turned;
    }
    Matrix4x3 frame;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) frame.m[i][j] = b.m[i][j];
    frame.t = *point;
    SetWorld(frame);
    // Relative to the point, which is the frame's origin: the rectangle is centred sideways on it,
    // and any turn pivots about it.
    Vector3 corner{-width / 2, cornerY, 0};
    DrawQuad3D(&corner, width, height, colour, uv);
    renderDevice->SetWorldMatrix(&identityMatrix);
}

}  // namespace

void DrawRotatedBillboard(const Vector3* centre, float width, float height, float angleRadians, uint32_t colour,
                          const float* uv) {
    // Starting half the height below puts the point in the middle, so the rectangle spins about
    // its centre.
    DrawFacingQuad(centre, -height / 2, width, height, angleRadians, colour, uv);
}

void DrawBillboardQuad(const Vector3* bottomCentre, float width, float height, float angleRadians, uint32_t colour,
                       const float* uv) {
    // Starting at 0 puts the point on the middle of the bottom edge, which stays fixed as the
    // rectangle turns.
    DrawFacingQuad(bottomCentre, 0, width, height, angleRadians, colour, uv);
}

namespace {

// The corners of a vertical rectangle on base facing the game camera: top A, top B, B, A.
bool UprightCorners(const Vector3* base, float width, float height, Vector3 out[4]) {
    Vector3 eye;
    // Without a camera hook, or when the hook reports no eye, there are no corners: nothing is
    // drawn and the hit test misses.
    if (!drawingHooks.gameCameraEye || !drawingHooks.gameCameraEye(&eye)) return false;
    Vector3 d = *base - eye;
    // Dropping the height difference keeps the rectangle upright however far the eye is above or
    // below it.
    d.y = 0;
    float length = std::sqrt(d.x * d.x + d.z * d.z);
    // Straight below the eye the rectangle has no preferred side: it faces along z.
    d = length != 0 ? d * (1 / length) : Vector3{0, 0, 1};
    d = d * (width / 2);
    // A step of half the width along the view direction, turned a quarter circle about base, gives
    // one bottom corner.
    Vector3 a = RotateAroundY(*base + d, 90, *base);
    // The opposite corner is the mirror image through base: with base x = 10 and a.x = 13, b.x is
    // 7.
    Vector3 b{2 * base->x - a.x, base->y, 2 * base->z - a.z};
    out[0] = a + Vector3{0, height, 0};
    out[1] = b + Vector3{0, height, 0};
    out[2] = b;
    out[3] = a;
    return true;
}

}  // namespace

void DrawUprightQuad(const Vector3* base, float width, float height, const uint32_t* colours, const float* uv) {
    Vector3 c[4];
    if (!UprightCorners(base, width, height, c)) return;
    static constexpr uint32_t kWhite[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    // Null colours mean opaque white and null uv the plain coordinates, which put v = 0 along the
    // top edge.
    DrawQuadColorsUv(c[0], c[1], c[2], c[3], colours ? colours : kWhite, uv ? uv : kPlainQuadUv);
}

void DrawUprightQuadOneColor(const Vector3* base, float width, float height, uint32_t colour, const float* uv) {
    const uint32_t colours[4] = {colour, colour, colour, colour};
    DrawUprightQuad(base, width, height, colours, uv);
}

// Tests against the corners DrawUprightQuad would use for the same arguments, so the result
// matches the drawn rectangle as long as the game camera's eye has not moved in between.
bool SegmentHitsUprightQuad(const Vector3* p0, const Vector3* p1, const Vector3* base, float width, float height,
                            Vector3* hit) {
    Vector3 c[4];
    if (!UprightCorners(base, width, height, c)) return false;
    return SegmentHitsQuad(p0, p1, &c[0], &c[1], &c[2], &c[3], hit);
}
