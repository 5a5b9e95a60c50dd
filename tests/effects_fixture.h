#pragma once
// The effects fixture scene, played through the headless harness.
#include <gtest/gtest.h>

#include <cmath>

#include "app/register.h"
#include "app/register_folders.h"
#include "effects/effects.h"
#include "platform/harness/harness.h"

namespace effects_test {

inline constexpr int kScene = 4;  // tests/fixtures/assets/scenes/effects.json
inline constexpr float kFrame = 1.0f / 60.0f;

struct Effects : ::testing::Test {
    th::Registry reg;
    Effects() { registerEffects(reg); }
    static th::Harness::Options opts(int scene = kScene, bool strict = true) {
        th::Harness::Options o;
        o.scene = scene;
        o.strict = strict;
        o.assetsDir = std::string(TH_TEST_FIXTURES) + "/assets";
        return o;
    }
};

// Signed difference a - b of two angles, in -180..180.
inline float angleDiff(float a, float b) {
    float d = std::fmod(a - b, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

}  // namespace effects_test
