/*
 * Implements the vector, matrix and quaternion arithmetic for the engine's column-vector matrices
 * and the device's row-vector ones. Matrix4::From and Quaternion::ToMatrix lead from the first
 * convention to the second, so their results look transposed beside a Matrix3x3 or Matrix4x3.
 * Slerp builds on SlerpRaw, and RotateByQuaternion goes through ToMatrix. The functions share no
 * state; each works on its arguments alone.
 */
#include "base/Math3D.h"

#include <cmath>

float Vector3::Length() const { return std::sqrt(x * x + y * y + z * z); }

void Vector3::Normalize() { *this = *this * (1.0f / Length()); }

Matrix3x3 Matrix3x3::Identity() {
    Matrix3x3 r;
    r.m[0][0] = r.m[1][1] = r.m[2][2] = 1;
    return r;
}

// The result is built in r and stored last, so out may be the same vector as v.
void Matrix3x3::Transform(const Matrix3x3& M, const Vector3& v, Vector3& out) {
    Vector3 r;
    r.x = M.m[0][0] * v.x + M.m[0][1] * v.y + M.m[0][2] * v.z;
    r.y = M.m[1][0] * v.x + M.m[1][1] * v.y + M.m[1][2] * v.z;
    r.z = M.m[2][0] * v.x + M.m[2][1] * v.y + M.m[2][2] * v.z;
    out = r;
}

void Matrix3x3::Multiply(Matrix3x3& out, const Matrix3x3& A, const Matrix3x3& B) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out.m[i][j] = A.m[i][0] * B.m[0][j] + A.m[i][1] * B.m[1][j] + A.m[i][2] * B.m[2][j];
}

// Divides the adjugate by the determinant. c00, c10 and c20 are plain minors of the first row; the
// minus sign of the middle one is applied in det and again in inv.m[1][0]. The result is collected
// in inv, so out may be M itself.
bool Matrix3x3::Inverse(const Matrix3x3& M, Matrix3x3& out) {
    const auto& m = M.m;
    float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    float c10 = m[1][0] * m[2][2] - m[1][2] * m[2][0];
    float c20 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    float det = c00 * m[0][0] - c10 * m[0][1] + c20 * m[0][2];
    if (det == 0) {
        out = Identity();
        return false;
    }
    float r = 1.0f / det;
    Matrix3x3 inv;
    inv.m[0][0] = c00 * r;
    inv.m[0][1] = -(m[0][1] * m[2][2] - m[0][2] * m[2][1]) * r;
    inv.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * r;
    inv.m[1][0] = -c10 * r;
    inv.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * r;
    inv.m[1][2] = -(m[0][0] * m[1][2] - m[0][2] * m[1][0]) * r;
    inv.m[2][0] = c20 * r;
    inv.m[2][1] = -(m[0][0] * m[2][1] - m[0][1] * m[2][0]) * r;
    inv.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * r;
    out = inv;
    return true;
}

Matrix4x3 Matrix4x3::Identity() {
    Matrix4x3 r;
    r.m[0][0] = r.m[1][1] = r.m[2][2] = 1;
    return r;
}

void Matrix4x3::TransformPoint(const Matrix4x3& M, Vector3& p) {
    Vector3 r;
    r.x = M.m[0][0] * p.x + M.m[0][1] * p.y + M.m[0][2] * p.z + M.t.x;
    r.y = M.m[1][0] * p.x + M.m[1][1] * p.y + M.m[1][2] * p.z + M.t.y;
    r.z = M.m[2][0] * p.x + M.m[2][1] * p.y + M.m[2][2] * p.z + M.t.z;
    p = r;
}

void Matrix4x3::Multiply(Matrix4x3& out, const Matrix4x3& A, const Matrix4x3& B) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out.m[i][j] = A.m[i][0] * B.m[0][j] + A.m[i][1] * B.m[1][j] + A.m[i][2] * B.m[2][j];
    // From A(B(p)) = A.R*(B.R*p + B.t) + A.t: B's translation is turned by A before A's own is
    // added.
    out.t.x = A.m[0][0] * B.t.x + A.m[0][1] * B.t.y + A.m[0][2] * B.t.z + A.t.x;
    out.t.y = A.m[1][0] * B.t.x + A.m[1][1] * B.t.y + A.m[1][2] * B.t.z + A.t.y;
    out.t.z = A.m[2][0] * B.t.x + A.m[2][1] * B.t.y + A.m[2][2] * B.t.z + A.t.z;
}

// Here c01 already carries its cofactor sign, unlike c10 in Matrix3x3::Inverse, so det is a plain
// sum and c01 enters r unchanged. The rotation part may hold scale, as this is a full inverse and
// not a transpose.
Matrix4x3 Matrix4x3::Inverse(const Matrix4x3& M) {
    const auto& m = M.m;
    float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    float det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    if (det == 0) return Identity();
    float s = 1 / det;
    Matrix4x3 r;
    r.m[0][0] = c00 * s;
    r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * s;
    r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * s;
    r.m[1][0] = c01 * s;
    r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * s;
    r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * s;
    r.m[2][0] = c02 * s;
    r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * s;
    r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * s;
    Vector3 t = M.t;
    // Since p' = R*p + t, the way back is R⁻¹*p' - R⁻¹*t. With R scaling by 2 and t = (4, 0, 0), r
    // scales by 0.5 and gets the translation (-2, 0, 0): 1 goes to 6, and 6 comes back as 3 - 2 =
    // 1.
    TransformPoint(r, t);  // r has no translation yet
    r.t = {-t.x, -t.y, -t.z};
    return r;
}

Matrix4 Matrix4::Identity() {
    Matrix4 r;
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1;
    return r;
}

// The swapped indices transpose the rotation for row vectors; the fourth column stays 0, 0, 0, 1,
// so an affine transform keeps w.
Matrix4 Matrix4::From(const Matrix4x3& M) {
    Matrix4 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = M.m[j][i];
    r.m[3][0] = M.t.x;
    r.m[3][1] = M.t.y;
    r.m[3][2] = M.t.z;
    r.m[3][3] = 1;
    return r;
}

void Matrix4::Multiply(Matrix4& out, const Matrix4& A, const Matrix4& B) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.m[i][j] = A.m[i][0] * B.m[0][j] + A.m[i][1] * B.m[1][j] + A.m[i][2] * B.m[2][j] + A.m[i][3] * B.m[3][j];
}

float Quaternion::Dot(const Quaternion& a, const Quaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

void Quaternion::Normalize(Quaternion& q) {
    float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // The test keeps a zero quaternion from being divided by zero.
    if (n > 0) {
        float s = 1.0f / std::sqrt(n);
        q.x *= s;
        q.y *= s;
        q.z *= s;
        q.w *= s;
    }
}

// The entries are a pure rotation only when q has unit length. A quarter turn about z has z = w =
// 0.7071, so m[0][1] is 1 and the row vector (1, 0, 0) becomes (0, 1, 0).
void Quaternion::ToMatrix(const Quaternion& q, Matrix4& out) {
    float x = q.x, y = q.y, z = q.z, w = q.w;
    out.m[0][0] = 1 - 2 * (y * y + z * z);
    out.m[0][1] = 2 * x * y + 2 * z * w;
    out.m[0][2] = 2 * x * z - 2 * y * w;
    out.m[0][3] = 0;
    out.m[1][0] = 2 * x * y - 2 * z * w;
    out.m[1][1] = 1 - 2 * (x * x + z * z);
    out.m[1][2] = 2 * y * z + 2 * x * w;
    out.m[1][3] = 0;
    out.m[2][0] = 2 * x * z + 2 * y * w;
    out.m[2][1] = 2 * y * z - 2 * x * w;
    out.m[2][2] = 1 - 2 * (x * x + y * y);
    out.m[2][3] = 0;
    out.m[3][0] = out.m[3][1] = out.m[3][2] = 0;
    out.m[3][3] = 1;
}

// Weights a and b by sines of the angle between them; both should be unit length, since c is used
// as a cosine. With c = 0.5 and t = 0.5, theta is 60 degrees and both weights are 0.5 / 0.866 =
// 0.577. b is copied first and each component of a is read before it is overwritten, so out may be
// either input.
void Quaternion::SlerpRaw(Quaternion& out, const Quaternion& a, const Quaternion& b, float t) {
    double bx = b.x, by = b.y, bz = b.z, bw = b.w;
    double c = static_cast<double>(a.x) * bx + a.y * by + a.z * bz + a.w * bw;
    if (c < 0) {
        // The shorter arc.
        bx = -bx, by = -by, bz = -bz, bw = -bw;
        c = -c;
    }
    double wa, wb;
    if (1 - c > 1e-6) {
        double theta = std::acos(c);
        double s = std::sin(theta);
        wa = std::sin((1 - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    } else {
        // Nearly equal: the linear blend is exact enough and avoids dividing by sin(0).
        wa = 1.0 - t;
        wb = t;
    }
    out.x = static_cast<float>(wa * a.x + wb * bx);
    out.y = static_cast<float>(wa * a.y + wb * by);
    out.z = static_cast<float>(wa * a.z + wb * bz);
    out.w = static_cast<float>(wa * a.w + wb * bw);
}

// Flipping a rather than b keeps the result on b's side: for inputs with a negative dot product, t
// = 1 ends at b, where SlerpRaw alone ends at -b. Both stand for the same rotation.
void Quaternion::Slerp(Quaternion& out, const Quaternion& a, const Quaternion& b, float t) {
    Quaternion start = a;
    if (Dot(a, b) < 0) start = {-a.x, -a.y, -a.z, -a.w};
    SlerpRaw(out, start, b, t);
    Normalize(out);
}

void QuaternionFromVectors(Quaternion& out, Vector3 from, Vector3 to) {
    Vector3 f = from * (1.0f / from.Length());
    Vector3 g = to * (1.0f / to.Length());
    // 1 + cos(angle), which falls to 0 as the directions become opposite; the general formula
    // below would then divide by nearly 0.
    float cosPlusOne = Dot(f, g) + 1;
    if (cosPlusOne <= 1e-6f) {
        // Opposite directions: every axis perpendicular to f gives the shortest turn; take the
        // one from crossing f with the world axis it is least aligned with.
        Vector3 pick;
        float ax = std::fabs(f.x), ay = std::fabs(f.y), az = std::fabs(f.z);
        if (ax <= ay && ax <= az)
            pick.Set(1, 0, 0);
        else if (ay <= az)
            pick.Set(0, 1, 0);
        else
            pick.Set(0, 0, 1);
        // For f = (1, 0, 0) the y axis is picked, and the cross product gives a half turn about z.
        // The least aligned axis keeps this product well away from zero length.
        Vector3 axis = Cross(f, pick);
        axis.Normalize();
        out = {axis.x, axis.y, axis.z, 0};
        return;
    }
    // s is twice the cosine of half the angle, so s / 2 is w, and the cross product, of length
    // sin(angle), divided by s has length sin(angle / 2). For 90 degrees s is 1.414, and both come
    // to 0.707.
    float s = std::sqrt(2 * cosPlusOne);
    Vector3 c = Cross(f, g);
    out = {c.x / s, c.y / s, c.z / s, s / 2};
}

// Multiplies v as a row vector, hence the sums down the columns of M; q should be of unit length,
// as ToMatrix does not normalise it.
void RotateByQuaternion(const Quaternion& q, Vector3& v) {
    Matrix4 M;
    Quaternion::ToMatrix(q, M);
    Vector3 r;
    r.x = v.x * M.m[0][0] + v.y * M.m[1][0] + v.z * M.m[2][0];
    r.y = v.x * M.m[0][1] + v.y * M.m[1][1] + v.z * M.m[2][1];
    r.z = v.x * M.m[0][2] + v.y * M.m[1][2] + v.z * M.m[2][2];
    v = r;
}
