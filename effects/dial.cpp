#include <cmath>

#include "effects/effects.h"
#include "platform/engine.h"
#include "platform/input/input.h"

namespace effects {

namespace {
constexpr float kDegrees = 180.0f / 3.14159265358979f;
}

// The pointer's direction around the object's centre, in degrees. Screen
// pixels count y downwards; flipping it keeps the angle turning the same way
// as world angles, so the dial follows the finger instead of mirroring it.
float RotateAxix::pointerAngle() const {
    auto& input = engine().input();
    th::Vec3 p = input.camera().worldToScreen(object().position());
    th::Vec2 pointer = input.pointerScreen();
    float dx = pointer.x - p.x, dy = p.y - pointer.y;
    return std::atan2(dy, dx) * kDegrees;
}

void RotateAxix::onPointerDown() {
    th::Vec2 right = object().worldAffine().applyLinear({1, 0});
    baseAngle = pointerAngle() - std::atan2(right.y, right.x) * kDegrees;
}

void RotateAxix::onPointerDrag() { object().setRotation(pointerAngle() - baseAngle); }

}  // namespace effects
