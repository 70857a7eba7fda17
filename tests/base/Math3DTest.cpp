#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "base/Math3D.h"

namespace {

const float kHalfSqrt2 = std::sqrt(0.5f);

void ExpectNear(const Vector3& v, float x, float y, float z, float eps = 1e-5f) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

void ExpectNear(const Quaternion& q, float x, float y, float z, float w, float eps = 1e-5f) {
    EXPECT_NEAR(q.x, x, eps);
    EXPECT_NEAR(q.y, y, eps);
    EXPECT_NEAR(q.z, z, eps);
    EXPECT_NEAR(q.w, w, eps);
}

Matrix3x3 RotationZ90() {
    // Column-vector convention: x turns to y.
    Matrix3x3 r;
    r.m[0][1] = -1;
    r.m[1][0] = 1;
    r.m[2][2] = 1;
    return r;
}

// Rodrigues' rotation of v about a unit axis by angle (right-handed), as an independent reference.
Vector3 Rotate(const Vector3& v, const Vector3& axis, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return v * c + Cross(axis, v) * s + axis * (Dot(axis, v) * (1 - c));
}

Quaternion AxisAngle(Vector3 axis, float angle) {
    axis.Normalize();
    float s = std::sin(angle / 2);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2)};
}

}  // namespace

TEST(Vector3, ArithmeticAndLength) {
    Vector3 a{1, 2, 3};
    Vector3 b{4, -5, 6};
    ExpectNear(a + b, 5, -3, 9);
    ExpectNear(a - b, -3, 7, -3);
    ExpectNear(a * 2, 2, 4, 6);
    a += b;
    ExpectNear(a, 5, -3, 9);
    a -= b;
    ExpectNear(a, 1, 2, 3);
    EXPECT_FLOAT_EQ((Vector3{3, 4, 12}.Length()), 13);
    Vector3 n{0, 3, 4};
    n.Normalize();
    ExpectNear(n, 0, 0.6f, 0.8f);
    // Division is multiplication by the reciprocal rounded to float.
    Vector3 v{1, 10, 7};
    Vector3 d = v / 3;
    float r = 1.0f / 3;
    EXPECT_EQ(d.x, v.x * r);
    EXPECT_EQ(d.y, v.y * r);
    EXPECT_EQ(d.z, v.z * r);
    EXPECT_EQ(&v.Set(7, 8, 9), &v);
    ExpectNear(v, 7, 8, 9, 0);
}

TEST(Matrix3x3, ColumnVectorConventionAndProductOrder) {
    Vector3 out;
    Matrix3x3::Transform(RotationZ90(), {1, 0, 0}, out);
    ExpectNear(out, 0, 1, 0);

    Matrix3x3 scaleX = Matrix3x3::Identity();
    scaleX.m[0][0] = 2;
    // A*B applies B first: scale then rotate takes x to 2y; rotate then scale takes x to y.
    Matrix3x3 ab;
    Matrix3x3::Multiply(ab, RotationZ90(), scaleX);
    Matrix3x3::Transform(ab, {1, 0, 0}, out);
    ExpectNear(out, 0, 2, 0);
    Matrix3x3 ba;
    Matrix3x3::Multiply(ba, scaleX, RotationZ90());
    Matrix3x3::Transform(ba, {1, 0, 0}, out);
    ExpectNear(out, 0, 1, 0);
}

TEST(Matrix3x3, Inverse) {
    Matrix3x3 inv;
    EXPECT_TRUE(Matrix3x3::Inverse(Matrix3x3::Identity(), inv));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(inv.m[i][j], i == j ? 1.0f : 0.0f);

    Matrix3x3 singular;  // two equal rows
    const float rows[3][3] = {{1, 2, 3}, {1, 2, 3}, {4, 5, 6}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) singular.m[i][j] = rows[i][j];
    inv.m[0][1] = 42;
    EXPECT_FALSE(Matrix3x3::Inverse(singular, inv));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(inv.m[i][j], i == j ? 1.0f : 0.0f);

    std::mt19937 rng(3);
    std::uniform_real_distribution<float> dist(-3, 3);
    for (int trial = 0; trial < 20; ++trial) {
        Matrix3x3 m;
        for (auto& row : m.m)
            for (float& f : row) f = dist(rng);
        m.m[0][0] += 5;  // keep it well conditioned
        m.m[1][1] += 5;
        m.m[2][2] += 5;
        ASSERT_TRUE(Matrix3x3::Inverse(m, inv));
        Matrix3x3 product;
        Matrix3x3::Multiply(product, m, inv);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(product.m[i][j], i == j ? 1.0f : 0.0f, 1e-5f);
    }
}

TEST(Matrix4x3, TransformAndProductOrder) {
    Matrix4x3 translate = Matrix4x3::Identity();
    translate.t = {1, 2, 3};
    Vector3 p{0, 0, 0};
    Matrix4x3::TransformPoint(translate, p);
    ExpectNear(p, 1, 2, 3);

    Matrix4x3 shiftX = Matrix4x3::Identity();
    shiftX.t = {1, 0, 0};
    Matrix4x3 rotate;
    Matrix3x3 rz = RotationZ90();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) rotate.m[i][j] = rz.m[i][j];
    rotate.t = {0, 0, 5};
    Matrix4x3 out;
    Matrix4x3::Multiply(out, shiftX, rotate);
    p = {1, 0, 0};
    Matrix4x3::TransformPoint(out, p);
    ExpectNear(p, 1, 1, 5);  // rotation (with its own translation) first, then the shift

    // The product equals applying the two in turn for an arbitrary point.
    Vector3 q{0.3f, -2, 7}, step = q;
    Matrix4x3::TransformPoint(rotate, step);
    Matrix4x3::TransformPoint(shiftX, step);
    Matrix4x3::TransformPoint(out, q);
    ExpectNear(q, step.x, step.y, step.z);
}

// A frame built from its axes maps each unit axis onto the matching column, in the flat row-major
// layout [column], [column + 3], [column + 6]; a column outside 0..2 changes nothing.
TEST(Matrix3x3, SetMatrixColumnBuildsAFrame) {
    const Vector3 axes[3] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
    Matrix3x3 frame;
    for (int c = 0; c < 3; ++c) SetMatrixColumn(frame, c, axes[c]);
    const float* flat = &frame.m[0][0];
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(flat[c], axes[c].x);
        EXPECT_EQ(flat[c + 3], axes[c].y);
        EXPECT_EQ(flat[c + 6], axes[c].z);
        Vector3 unit, out;
        (&unit.x)[c] = 1;
        Matrix3x3::Transform(frame, unit, out);
        ExpectNear(out, axes[c].x, axes[c].y, axes[c].z);
    }

    Matrix4x3 placed = Matrix4x3::Identity();
    placed.t = {4, 5, 6};
    SetMatrixColumn(placed, 2, {7, 8, 9});
    SetMatrixColumn(placed, 3, {-1, -1, -1});
    SetMatrixColumn(placed, -1, {-1, -1, -1});
    Vector3 p{0, 0, 1};
    Matrix4x3::TransformPoint(placed, p);
    ExpectNear(p, 11, 13, 15);
    EXPECT_EQ(placed.m[0][0], 1);
    EXPECT_EQ(placed.m[1][1], 1);
}

// The inverse undoes the transform; the device's row-vector form applies the same transform, and its
// products apply the left matrix first.
TEST(Matrix4x3, InverseAndTheDevicesRowVectorForm) {
    Matrix4x3 m;
    Matrix3x3 rz = RotationZ90();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.m[i][j] = rz.m[i][j] * 2;  // scaled too
    m.t = {4, -1, 0.5f};
    Vector3 p{0.3f, -2, 7}, q = p;
    Matrix4x3::TransformPoint(m, q);
    Matrix4x3::TransformPoint(Matrix4x3::Inverse(m), q);
    ExpectNear(q, p.x, p.y, p.z);

    Matrix4x3 singular = m;
    for (float& v : singular.m[2]) v = 0;
    Matrix4x3 identity = Matrix4x3::Inverse(singular);
    EXPECT_EQ(identity.m[0][0], 1);
    EXPECT_EQ(identity.m[0][1], 0);
    ExpectNear(identity.t, 0, 0, 0, 0);

    auto rowApply = [](const Matrix4& r, const Vector3& v) {
        return Vector3{v.x * r.m[0][0] + v.y * r.m[1][0] + v.z * r.m[2][0] + r.m[3][0],
                       v.x * r.m[0][1] + v.y * r.m[1][1] + v.z * r.m[2][1] + r.m[3][1],
                       v.x * r.m[0][2] + v.y * r.m[1][2] + v.z * r.m[2][2] + r.m[3][2]};
    };
    Matrix4x3 shift = Matrix4x3::Identity();
    shift.t = {1, 0, 0};
    Vector3 twice = p;
    Matrix4x3::TransformPoint(m, twice);
    Matrix4x3::TransformPoint(shift, twice);
    Vector3 viaRows = rowApply(Matrix4::From(m) * Matrix4::From(shift), p);  // m first, then the shift
    ExpectNear(viaRows, twice.x, twice.y, twice.z);
    Matrix4 unit = Matrix4::Identity() * Matrix4::From(m);
    ExpectNear(rowApply(unit, p), rowApply(Matrix4::From(m), p).x, rowApply(Matrix4::From(m), p).y,
               rowApply(Matrix4::From(m), p).z);
}

TEST(Quaternion, ToMatrixIsTheDevicesRowVectorForm) {
    Matrix4 m;
    Quaternion::ToMatrix(Quaternion(), m);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(m.m[i][j], i == j ? 1.0f : 0.0f);

    Quaternion::ToMatrix({0, 0, kHalfSqrt2, kHalfSqrt2}, m);
    const float row0[4] = {0, 1, 0, 0};
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(m.m[0][j], row0[j], 1e-6f);
    EXPECT_EQ(m.m[3][3], 1.0f);

    // A row vector times the matrix rotates right-handed, matching an independent formula.
    struct Case {
        Vector3 axis;
        float angle;
        Vector3 v;
    };
    const Case cases[] = {
        {{0, 0, 1}, 1.5707964f, {1, 0, 0}},
        {{0, 1, 0}, 0.7f, {1, 2, 3}},
        {{1, 0, 0}, -2.2f, {0, 1, 0}},
        {{1, 2, -1}, 2.9f, {-4, 0.5f, 1}},
    };
    for (const Case& c : cases) {
        Vector3 axis = c.axis;
        axis.Normalize();
        Quaternion q = AxisAngle(axis, c.angle);
        Vector3 v = c.v;
        RotateByQuaternion(q, v);
        Vector3 expected = Rotate(c.v, axis, c.angle);
        ExpectNear(v, expected.x, expected.y, expected.z, 1e-5f);
        Quaternion::ToMatrix(q, m);
        Vector3 row{c.v.x * m.m[0][0] + c.v.y * m.m[1][0] + c.v.z * m.m[2][0] + m.m[3][0],
                    c.v.x * m.m[0][1] + c.v.y * m.m[1][1] + c.v.z * m.m[2][1] + m.m[3][1],
                    c.v.x * m.m[0][2] + c.v.y * m.m[1][2] + c.v.z * m.m[2][2] + m.m[3][2]};
        ExpectNear(row, expected.x, expected.y, expected.z, 1e-5f);
    }
}

TEST(Quaternion, Normalize) {
    Quaternion q{0, 0, 0, 0};
    Quaternion::Normalize(q);
    ExpectNear(q, 0, 0, 0, 0, 0);
    q = {1, 2, 2, 4};
    Quaternion::Normalize(q);
    ExpectNear(q, 0.2f, 0.4f, 0.4f, 0.8f);
}

TEST(Quaternion, Slerp) {
    const Quaternion identity;
    const Quaternion quarterZ = AxisAngle({0, 0, 1}, 1.5707964f);
    Quaternion out;

    Quaternion::Slerp(out, identity, quarterZ, 0.5f);
    Quaternion eighth = AxisAngle({0, 0, 1}, 0.78539819f);
    ExpectNear(out, eighth.x, eighth.y, eighth.z, eighth.w);

    // t = 0 gives a, normalised; flipped when it lies on the far side of b.
    Quaternion::Slerp(out, {0, 0, 0, 2}, quarterZ, 0);
    ExpectNear(out, 0, 0, 0, 1);
    Quaternion::Slerp(out, {0, 0, 0, -2}, quarterZ, 0);
    ExpectNear(out, 0, 0, 0, 1);
    // Equal inputs take the linear path without dividing by sin(0).
    Quaternion::Slerp(out, {0, 0, 0, 3}, {0, 0, 0, 3}, 0.3f);
    ExpectNear(out, 0, 0, 0, 1);
    // The other end, and a point between two distant rotations stays a unit rotation.
    Quaternion::Slerp(out, identity, quarterZ, 1);
    ExpectNear(out, quarterZ.x, quarterZ.y, quarterZ.z, quarterZ.w);
    Quaternion::Slerp(out, AxisAngle({1, 0, 0}, 2), AxisAngle({0, 1, 1}, -1.5f), 0.37f);
    EXPECT_NEAR(Quaternion::Dot(out, out), 1, 1e-6f);

    // The raw form takes the shorter arc by negating b.
    Quaternion::SlerpRaw(out, {0, 0, 0, 1}, {0, 0, 0, -1}, 0.5f);
    ExpectNear(out, 0, 0, 0, 1);
}

TEST(Quaternion, FromVectors) {
    Quaternion q;
    QuaternionFromVectors(q, {1, 0, 0}, {0, 1, 0});
    ExpectNear(q, 0, 0, kHalfSqrt2, kHalfSqrt2);

    struct Case {
        Vector3 from, to;
    };
    const Case cases[] = {
        {{2, 0, 0}, {0, 0, 5}},
        {{1, 2, 3}, {-3, 0.5f, 2}},
        {{0, 1, 0}, {0, 1, 0.001f}},
        {{0, 0, 1}, {0.1f, 0, -1}},  // nearly opposite, still by the formula
        // Exactly opposite directions: a half turn about an axis perpendicular to from.
        {{1, 0, 0}, {-1, 0, 0}},
        {{0, 2, 0}, {0, -3, 0}},
        {{0, 0, 5}, {0, 0, -1}},
        {{1, 1, 1}, {-2, -2, -2}},
        {{0.3f, -4, 2}, {-0.3f, 4, -2}},
    };
    for (const Case& c : cases) {
        QuaternionFromVectors(q, c.from, c.to);
        ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w));
        EXPECT_NEAR(Quaternion::Dot(q, q), 1, 1e-4f);
        Vector3 v = c.from;
        v.Normalize();
        RotateByQuaternion(q, v);
        Vector3 g = c.to;
        g.Normalize();
        ExpectNear(v, g.x, g.y, g.z, 1e-3f);
    }
}
