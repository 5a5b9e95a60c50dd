#pragma once
// The reference workload's one behaviour, for every backend's bench.
#include "platform/engine.h"
#include "platform/tween/tweens.h"

namespace bench {

// Ping-pongs its object's position and scale, as a scene's effect would.
class BenchTween : public th::Behaviour {
public:
    float dx = 0.5f, dy = 0.3f, grow = 1.4f, time = 1;
    static void describe(th::ClassBuilder<BenchTween>& c) {
        c.field("dx", &BenchTween::dx).field("dy", &BenchTween::dy).field("grow", &BenchTween::grow).field("time", &BenchTween::time);
    }
    void start() override {
        th::Obj o = object();
        th::Vec3 p = o.position();
        engine().tweens().add(th::Tw::moveTo(o).x(p.x + dx).y(p.y + dy).time(time).ease(th::Ease::InOutSine).loop(th::Loop::PingPong));
        engine().tweens().add(th::Tw::scaleTo(o).x(grow).y(grow).time(time * 1.3f).ease(th::Ease::InOutSine).loop(th::Loop::PingPong));
    }
};

}  // namespace bench
