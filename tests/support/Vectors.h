// Vectors compared component by component, within a tolerance.
#pragma once

#include "engine/math/Vec3.h"

#include <gtest/gtest.h>

namespace TestSupport {

inline void ExpectVec(const Engine::Vec3& actual, const Engine::Vec3& expected, float eps = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

} // namespace TestSupport
