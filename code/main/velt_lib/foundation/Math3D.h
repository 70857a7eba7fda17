#pragma once
// The engine's small value types for positions and orientations, all in single-precision floats.
// The engine's own matrices are row-major and apply to column vectors (p' = R*p + t); the render
// device's 4x4 matrices are row-major and apply to row vectors (p' = p*M).

struct Vector3 {
    float x = 0, y = 0, z = 0;
};
static_assert(sizeof(Vector3) == 12);

struct Matrix3x3 {
    float m[3][3] = {};
};
static_assert(sizeof(Matrix3x3) == 36);

// Rotation rows R, then the translation t.
struct Matrix4x3 {
    float m[3][3] = {};
    Vector3 t;
};
static_assert(sizeof(Matrix4x3) == 48);

// The render device's 4x4 matrix (Direct3D 7 layout: row vectors, translation in the fourth row).
struct Matrix4 {
    float m[4][4] = {};
};
static_assert(sizeof(Matrix4) == 64);

// w is the scalar part.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
};
static_assert(sizeof(Quaternion) == 16);
