#pragma once
// The engine's small value types for positions and orientations, all in single-precision floats.
// The engine's own matrices are row-major and apply to column vectors (p' = R*p + t); the render
// device's 4x4 matrices are row-major and apply to row vectors (p' = p*M).
// Nothing here checks for zero: normalising a zero vector gives a non-finite result.

struct Vector3 {
    float x = 0, y = 0, z = 0;

    Vector3& Set(float newX, float newY, float newZ) {
        x = newX;
        y = newY;
        z = newZ;
        return *this;
    }
    Vector3& operator+=(const Vector3& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vector3 operator+(const Vector3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    Vector3 operator-(const Vector3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    // Division multiplies by the reciprocal rounded to float, as the engine always has.
    Vector3 operator/(float s) const { return *this * (1.0f / s); }

    float Length() const;
    static float Length(const Vector3& v) { return v.Length(); }
    // Multiplies by the reciprocal of the length; the vector must not be zero.
    void Normalize();
};
static_assert(sizeof(Vector3) == 12);

inline float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// x, y and z exactly equal.
inline bool Vec3Equal(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

struct Matrix3x3 {
    float m[3][3] = {};

    static Matrix3x3 Identity();
    // out = M*v.
    static void Transform(const Matrix3x3& M, const Vector3& v, Vector3& out);
    // out = A*B; out must not be A or B.
    static void Multiply(Matrix3x3& out, const Matrix3x3& A, const Matrix3x3& B);
    // out = M's inverse and true; false with out = identity when the determinant is exactly 0.
    static bool Inverse(const Matrix3x3& M, Matrix3x3& out);
};
static_assert(sizeof(Matrix3x3) == 36);

// Rotation rows R, then the translation t.
struct Matrix4x3 {
    float m[3][3] = {};
    Vector3 t;

    static Matrix4x3 Identity();
    // p = R*p + t.
    static void TransformPoint(const Matrix4x3& M, Vector3& p);
    // out = A*B: applying out applies B first, then A. out must not be A or B.
    static void Multiply(Matrix4x3& out, const Matrix4x3& A, const Matrix4x3& B);
    // The inverse transform; the identity when the rotation part is singular.
    static Matrix4x3 Inverse(const Matrix4x3& M);
};
inline Matrix4x3 operator*(const Matrix4x3& A, const Matrix4x3& B) {
    Matrix4x3 r;
    Matrix4x3::Multiply(r, A, B);
    return r;
}
static_assert(sizeof(Matrix4x3) == 48);

// Writes v into one column of a row-major 3x3 rotation (element [column] = x, [column + 3] = y,
// [column + 6] = z), so a frame can be built from its axis vectors. Columns other than 0..2 are ignored.
inline void SetMatrixColumn(float (&m)[3][3], int column, const Vector3& v) {
    if (column < 0 || column > 2) return;
    m[0][column] = v.x;
    m[1][column] = v.y;
    m[2][column] = v.z;
}
inline void SetMatrixColumn(Matrix3x3& M, int column, const Vector3& v) { SetMatrixColumn(M.m, column, v); }
inline void SetMatrixColumn(Matrix4x3& M, int column, const Vector3& v) { SetMatrixColumn(M.m, column, v); }

// The render device's 4x4 matrix (Direct3D 7 layout: row vectors, translation in the fourth row).
struct Matrix4 {
    float m[4][4] = {};

    static Matrix4 Identity();
    // The same transform for row vectors: the rotation transposed, the translation in the fourth row.
    static Matrix4 From(const Matrix4x3& M);
    // out = A*B: for row vectors, applying out applies A first, then B. out must not be A or B.
    static void Multiply(Matrix4& out, const Matrix4& A, const Matrix4& B);
};
inline Matrix4 operator*(const Matrix4& A, const Matrix4& B) {
    Matrix4 r;
    Matrix4::Multiply(r, A, B);
    return r;
}
static_assert(sizeof(Matrix4) == 64);

// w is the scalar part; (a*sin(angle/2), cos(angle/2)) turns by angle about the unit axis a,
// right-handed (about z, x turns towards y).
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    static float Dot(const Quaternion& a, const Quaternion& b);
    // Scales to unit length; a zero quaternion stays as it is.
    static void Normalize(Quaternion& q);
    // The device's row-vector rotation matrix of q (q is not normalised first): v*out = R(q)*v.
    static void ToMatrix(const Quaternion& q, Matrix4& out);
    // Spherical interpolation along the shorter arc, normalised.
    static void Slerp(Quaternion& out, const Quaternion& a, const Quaternion& b, float t);
    // The same without the normalisation and without first flipping a.
    static void SlerpRaw(Quaternion& out, const Quaternion& a, const Quaternion& b, float t);
};
static_assert(sizeof(Quaternion) == 16);

// The shortest rotation turning the direction of from into that of to (neither need be unit length).
// Opposite directions give a half turn about an axis perpendicular to from.
void QuaternionFromVectors(Quaternion& out, Vector3 from, Vector3 to);
// v rotated by q, in place.
void RotateByQuaternion(const Quaternion& q, Vector3& v);
