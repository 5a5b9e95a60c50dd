#include <cmath>

#include "effects/effects.h"
#include "platform/engine.h"

namespace effects {

double wrap(double t, double length) {
    double r = t - std::floor(t / length) * length;
    // Rounding can land a hair outside; the range is 0 up to, not including, length.
    if (r >= length) r -= length;
    if (r < 0) r = 0;
    return r;
}

void Done_BGScroller::start() {
    startPosition = object().position();
    pace_ = engine().loopPace();
}

void Done_BGScroller::update() {
    if (!(tileSizeZ > 0)) {
        // No wrap length: a scene fault. Stand at the start rather than at NaN.
        engine().log().faultOnce("tileSizeZ:" + engine().sceneName() + ":" + object().name(),
                                 "scene '" + engine().sceneName() + "': Done_BGScroller on '" + object().name() +
                                     "' needs a positive tileSizeZ");
        object().setPosition(startPosition);
        return;
    }
    double r = wrap(time() * double(scrollSpeed * pace_), double(tileSizeZ));
    object().setPosition(startPosition - th::Vec3{float(r), 0, 0});
}

// Along the object's own axes: its world rotation turns the step; scale does not stretch it.
void ScrollScript::update() {
    float dt = deltaTime() * engine().loopPace();
    th::Vec2 step{speed.x * direction.x * dt, speed.y * direction.y * dt};
    float rad = object().rotation() * 3.14159265358979f / 180.0f;
    float c = std::cos(rad), s = std::sin(rad);
    object().setPosition(object().position() + th::Vec3{c * step.x - s * step.y, s * step.x + c * step.y, 0});
}

void bgScrollling::start() {
    material_ = object().sprite().material;
    savedOffset = engine().materialOffset(material_);
    saved_ = true;
    pace_ = engine().loopPace();
    for (const char* name : {"collision", "partical1"}) {
        th::Obj o = find(name);
        if (auto* p = o.particles()) p->order = 50;
        o.playParticles();
    }
}

void bgScrollling::update() {
    engine().setMaterialOffset(material_, {float(wrap(time() * double(speed * pace_), 1.0)), 0});
}

void bgScrollling::onDisable() {
    if (saved_) engine().setMaterialOffset(material_, savedOffset);
}

}  // namespace effects
