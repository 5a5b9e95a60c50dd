#pragma once
// Points compared axis by axis, so a failure says which axis is off.
#include <gtest/gtest.h>

#include "platform/math.h"

inline void expectNear(th::Vec3 got, th::Vec3 want, float tolerance = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// The same, to within a few units in the last place.
inline void expectFloatEq(th::Vec3 got, th::Vec3 want) {
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.y, want.y);
    EXPECT_FLOAT_EQ(got.z, want.z);
}
