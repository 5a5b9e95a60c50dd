#include "hopper.h"

#include <string>

#include "platform/engine.h"
#include "platform/tween/tweens.h"

namespace game {

void Hopper::describe(th::ClassBuilder<Hopper>& c) {
    c.field("height", &Hopper::height)
        .field("counter", &Hopper::counter)
        .method("landed", &Hopper::landed)
        .method("again", &Hopper::again);
}

void Hopper::start() { show(); }

void Hopper::onPointerDown() {
    if (inTheAir_) return;
    inTheAir_ = true;
    // Up and back down in one ping-pong would never end; so: up, then down,
    // and the landing is the down tween's completion.
    th::Obj self = object();
    th::Vec3 at = self.position();
    th::tween(th::Tw::moveTo(self).y(at.y + height).time(0.3f).ease(th::Ease::OutQuad));
    th::tween(th::Tw::moveTo(self).y(at.y).time(0.3f).delay(0.3f).ease(th::Ease::InQuad).onComplete("landed", self));
}

void Hopper::landed() {
    inTheAir_ = false;
    ++hops;
    object().playSound();
    find("bubble").playParticles();  // looked up by name: a miss is a fault of the scene
    show();
}

void Hopper::again() {
    hops = 0;
    show();
}

void Hopper::show() { counter.label().text = std::to_string(hops); }

}  // namespace game
