#pragma once
// Vectors compared in assertions: within a tolerance on every axis, printed whole when they differ.

#include <gtest/gtest.h>

#include <cmath>

#include "base/Math3D.h"

inline ::testing::AssertionResult NearVector(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}
