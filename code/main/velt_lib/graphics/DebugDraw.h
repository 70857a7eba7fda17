#pragma once
// Immediate drawing of lines, boxes, markers, quads, beams, billboards and screen quads: each call writes
// its vertices into the shared dynamic vertex buffer and draws them with the bound texture and states.
// A buffer that cannot be locked draws nothing. Colours are packed 0xAARRGGBB; texture coordinates, when
// given, are u, v per vertex in vertex order.

#include <cstdint>

#include "base/Math3D.h"
#include "device_api/Vertex.h"
#include "graphics/Projection.h"

// A textured rectangle in screen pixels (y down), clipped to the screen with the texture following.
void DrawScreenQuad(float x0, float y0, float x1, float y1, float z);
// The four vertices DrawScreenQuad draws on a screen of width x height; false when nothing is visible.
bool ScreenQuadVertices(float x0, float y0, float x1, float y1, float z, float width, float height, Vertex2D out[4]);

void DrawLine3D(const Vector3* a, const Vector3* b, uint32_t colour);
void DrawMarker3D(const Vector3* centre, uint32_t colour, float size);
void DrawTriangle3D(const Vector3* a, const Vector3* b, const Vector3* c, uint32_t colour, const float* uv);
void DrawTriangleColors3D(const Vector3* a, const Vector3* b, const Vector3* c, const uint32_t colours[3],
                          const float* uv);
void DrawQuad3D(const Vector3* corner, float width, float height, uint32_t colour, const float* uv);
void DrawBoxLines3D(const Vector3* min, const Vector3* max, uint32_t colour);
// A textured beam of two crossed rectangles from from to to, halfWidth to each side.
void DrawCross3D(const Vector3* from, const Vector3* to, const Vector3* up, uint32_t colour, float halfWidth);
void DrawQuadOutline(const ScreenRect* rect, uint32_t colour);
// Covers left..right and top..bottom - 1 inclusive.
void FillRectQuad(const ScreenRect* rect, uint32_t colour, const float* uv, float z);
void DrawQuadTriangles(Vector3 c0, Vector3 c1, Vector3 c2, Vector3 c3, const uint32_t colours[4], const float uv[8]);
void DrawQuadColorsUv(Vector3 c0, Vector3 c1, Vector3 c2, Vector3 c3, const uint32_t colours[4], const float uv[8]);
void DrawQuadPlain(Vector3 c0, Vector3 c1, Vector3 c2, Vector3 c3, uint32_t colour);
void DrawQuadColorsUvFlipped(Vector3 c0, Vector3 c1, Vector3 c2, Vector3 c3, const uint32_t colours[4],
                             const float uv[8]);
void DrawQuadPlainFlipped(Vector3 c0, Vector3 c1, Vector3 c2, Vector3 c3, uint32_t colour);
void DrawBox(const Vector3* min, const Vector3* max, uint32_t colour, const Matrix4x3* transform);
void DrawBoxCorners(const Vector3 corners[8], uint32_t colour, const Matrix4x3* transform);
// A rectangle in the x-y plane turned by angleDegrees about its centre.
void DrawRotatedRect(const Vector3* corner, float width, float height, float angleDegrees, uint32_t colour,
                     const float* uv);

// Camera-facing rectangles: centred on the point, or standing on it (the middle of the lower edge).
void DrawRotatedBillboard(const Vector3* centre, float width, float height, float angleRadians, uint32_t colour,
                          const float* uv);
void DrawBillboardQuad(const Vector3* bottomCentre, float width, float height, float angleRadians, uint32_t colour,
                       const float* uv);
// Vertical rectangles standing on base, turned about the vertical to face the game camera.
void DrawUprightQuadOneColor(const Vector3* base, float width, float height, uint32_t colour, const float* uv);
void DrawUprightQuad(const Vector3* base, float width, float height, const uint32_t* colours, const float* uv);
bool SegmentHitsUprightQuad(const Vector3* p0, const Vector3* p1, const Vector3* base, float width, float height,
                            Vector3* hit);
