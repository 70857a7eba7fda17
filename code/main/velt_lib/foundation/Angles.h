#pragma once
// Headings and rotations about the vertical axis, interpolation, box corners and segment tests
// against boxes and quads, and a colour test. The world is y-up; angles are
// degrees in the x-z plane unless a function says radians, with heading 0 along +x and 90 along +z.

#include <cmath>
#include <cstdint>

#include "base/Math3D.h"

// The engine's single-precision pi; degrees become radians as angle * kPi / 180.
constexpr float kPi = 3.14159265358979f;

void RotatePointXZ(float x, float z, float angle, float cx, float cz, float* outX, float* outZ);
// point turned by angle about the vertical line through centre; y stays.
Vector3 RotateAroundY(Vector3 point, float angle, Vector3 centre);
// (centre.x + cos(a) * distance, centre.y, centre.z + sin(a) * distance), a = angle in radians.
Vector3 PointOnCircleXZ(Vector3 centre, float angle, float distance);
inline Vector3 PointAtAngleXZ(Vector3 centre, float angle, float distance) {
    return PointOnCircleXZ(centre, angle, distance);
}

// The heading of a direction, in (-270, 90]; not wrapped, so compare headings with AngleDifference.
float HeadingDeg(Vector3 direction);
inline float HeadingBetween(Vector3 from, Vector3 to) { return HeadingDeg(to - from); }
// std::fmod(degrees, 360), which is exact: an angle within one turn either way is its own remainder, so the
// library call is left to the rest (turning objects ask this every frame).
inline float FmodDegrees(float degrees) {
    return degrees > -360.0f && degrees < 360.0f ? degrees : std::fmod(degrees, 360.0f);
}
// The signed shortest turn from a to b, within -180..180 (exactly 180 apart: -180 when b >= a).
float AngleDifference(float a, float b);
// The angle between two directions in radians; 0 when either is zero.
float AngleBetween(Vector3 a, Vector3 b);

// x and z interpolated, y taken from b.
Vector3 LerpXZ(Vector3 a, Vector3 b, float t);
// t limited to 0..1, then a * (1 - t) + b * t.
Vector3 LerpClamped(Vector3 a, Vector3 b, float t);
// A unit direction between the directions of a and b; a zero a gives b, a zero b gives a, and
// opposite directions jump from a to b at t = 0.5.
Vector3 LerpDirection(Vector3 a, Vector3 b, float t);

// Corners of the box (min, max), x y z from min and X Y Z from max, in the order
// (x,y,z) (x,y,Z) (X,y,Z) (X,y,z) (x,Y,z) (x,Y,Z) (X,Y,Z) (X,Y,z); with transform each becomes R*p + t of m.
Vector3* BoxCornersTransformed(const Vector3* min, const Vector3* max, const Matrix4x3* m, Vector3 out[8],
                               bool transform);
// Corners of the box (min, max) under m in the segment tests' order (below); every corner is exactly the
// point TransformPoint gives, the column products formed once.
void TransformBoxCorners(const Vector3& min, const Vector3& max, const Matrix4x3& m, Vector3 out[8]);
void ExpandBounds(const Vector3* p, Vector3* min, Vector3* max);
// The axis-aligned box around the box's corners transformed by m.
void TransformBounds(Vector3* min, Vector3* max, const Matrix4x3* m);

// Segment tests. Corner arrays here are ordered (x,y,z) (X,y,z) (X,y,Z) (x,y,Z) (x,Y,z) (X,Y,z) (X,Y,Z) (x,Y,Z).
// SegmentHitsBox tests the two vertical diagonal sections and the bottom and top faces only, so a
// segment lying wholly inside the box does not hit it.
bool SegmentHitsBox(Vector3 p0, Vector3 p1, Vector3 min, Vector3 max);
bool SegmentHitsCorners(Vector3 p0, Vector3 p1, const Vector3 corners[8]);
// Tests all six faces; each hit nearer than *distance replaces *hit and *distance. Answers how many
// times a nearer hit was found.
int NearestBoxHit(Vector3 p0, Vector3 p1, const Vector3 corners[8], Vector3* hit, float* distance);
// The triangles (a, b, c) and (a, c, d); true at the first hit.
bool SegmentHitsQuad(const Vector3* p0, const Vector3* p1, const Vector3* a, const Vector3* b, const Vector3* c,
                     const Vector3* d, Vector3* hit);

// The alpha byte of a packed colour is neither 0 nor 255.
inline bool IsTranslucent(uint32_t colour) {
    uint32_t alpha = colour >> 24;
    return alpha != 0 && alpha != 255;
}

// Resolves a position that a script gives by name. 0 means resolved, with the position in *out;
// *out is written on every path (the zero vector when nothing resolves it).
int CheckPositionName(const char* name, Vector3* out, int arg1, int arg2);
// The names are known to a later subsystem, which answers through foundationHooks.resolvePositionName;
// without it (and for a null name) every name is not found (non-zero) with the zero vector.
