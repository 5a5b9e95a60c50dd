#include "effects/effects.h"

#include "platform/engine.h"
#include "platform/tween/tweens.h"

namespace effects {

using th::Ease;
using th::Loop;
namespace Tw = th::Tw;
using th::tween;

namespace {
// A relative turn about the object's own z axis.
void turn(th::Obj o, float degrees) { o.setLocalRotation(o.localRotation() + degrees); }
}  // namespace

void ArrowEffect::start() {
    tween(Tw::scaleTo(object()).x(0.98f).speed(0.1f).ease(Ease::Linear).loop(Loop::PingPong));
}

// The world point is taken once, here: later moves by others do not shift it.
void LeftArrowEffect::start() {
    th::Vec3 p = object().position();
    tween(Tw::moveTo(object()).xyz({p.x + 0.2f, p.y, 0}).time(0.5f).ease(Ease::OutSine).loop(Loop::PingPong));
}

void DownArrowEffect::start() {
    th::Vec3 p = object().position();
    tween(Tw::moveTo(object()).xyz({p.x, p.y - 0.2f, 0}).time(0.5f).ease(Ease::OutSine).loop(Loop::PingPong));
}

void ScaleBtnEffect::start() {
    tween(Tw::scaleTo(object()).xy(1.1f, 1.1f).time(0.5f).ease(Ease::OutElastic).loop(Loop::PingPong));
}

void ButtonEffect::start() {
    turn(object(), 5);
    tween(Tw::rotateTo(object()).z(-5).speed(45).ease(Ease::Linear).loop(Loop::PingPong));
}

void LoopRotate::start() {
    tween(Tw::rotateTo(object()).z(-1080).speed(200).ease(Ease::Linear).loop(Loop::Restart));
}

// Not a loop, but long enough to be one: it keeps the loops' pace.
void Rotation::start() {
    turn(object(), 5);
    tween(Tw::rotateTo(object()).z(-15000).speed(20 * engine().loopPace()).ease(Ease::Linear));
}

}  // namespace effects
