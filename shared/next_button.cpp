/*
 * Starts the tweens that slide "next" to its stop and pulse a button without end.
 */
#include "shared/next_button.h"

#include "platform/engine.h"
#include "platform/tween/tweens.h"
#include "shared/layout.h"

namespace game {

void askToBePressed(th::Obj button) {
    using th::Ease;
    auto pulse = th::Tw::scaleTo(button).time(0.9f).loop(th::Loop::PingPong);
    if (button.engine() && button.engine()->calm()) {
        // A slight swell about its own size, smooth both ways.
        th::Vec3 s = button.scale();
        th::tween(pulse.xy(s.x * 1.08f, s.y * 1.08f).ease(Ease::InOutSine));
    } else {
        // These scales are absolute, whatever the button's size, while the calm branch multiplies:
        // a button at scale 2 swells to 2.16.
        th::tween(pulse.xy(1.4f, 1.2f).ease(Ease::InBounce));
    }
}

void bringInNext(th::Behaviour& b, float delay) {
    th::Obj next = b.find("next");
    th::tween(th::Tw::moveTo(next).x(kNextStop.x).y(kNextStop.y).time(1).delay(delay).onComplete("", b.object()));
    askToBePressed(next);
}

}  // namespace game
