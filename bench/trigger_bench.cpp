// The trigger check: 200 box colliders, 20 of them triggers, all moving
// (moving the 200 objects is inside the measured frame).
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/engine.h"
#include "platform/physics/triggers.h"

namespace {

// `check`: false measures the motion alone, so the check's own share of a
// frame is the difference of the two rows of one run.
void triggerFrames(benchmark::State& state, bool check) {
    th::Registry reg;
    th::Engine engine(reg, {});
    std::vector<th::Obj> objs;
    th::Random rng(3);
    for (int i = 0; i < 200; ++i) {
        th::Obj o = engine.create("c" + std::to_string(i));
        o.setPosition({rng.range(-5.5f, 5.5f), rng.range(-3.0f, 3.0f), 0});
        o.setRotation(rng.range(0.0f, 360.0f));
        auto& c = o.addCollider();
        c.size = {rng.range(0.3f, 1.2f), rng.range(0.3f, 1.2f)};
        c.trigger = i % 10 == 0;
        objs.push_back(o);
    }
    // Each object drifts with its own velocity and bounces off the screen's
    // edges: cheap motion, so the figure is the check's.
    std::vector<th::Vec2> velocity;
    for (size_t i = 0; i < objs.size(); ++i) velocity.push_back({rng.range(-0.03f, 0.03f), rng.range(-0.03f, 0.03f)});
    for (auto _ : state) {
        for (size_t i = 0; i < objs.size(); ++i) {
            th::Vec3 p = objs[i].position();
            th::Vec2& v = velocity[i];
            if (std::abs(p.x + v.x) > 5.5f) v.x = -v.x;
            if (std::abs(p.y + v.y) > 3.0f) v.y = -v.y;
            objs[i].setPosition({p.x + v.x, p.y + v.y, 0});
        }
        if (check) engine.triggers().step();
        benchmark::ClobberMemory();
    }
    if (check) state.SetLabel(std::to_string(engine.triggers().colliderCount()) + " colliders");
}

void BM_TriggerScan(benchmark::State& state) { triggerFrames(state, true); }
void BM_TriggerScanMotionOnly(benchmark::State& state) { triggerFrames(state, false); }
BENCHMARK(BM_TriggerScan);
BENCHMARK(BM_TriggerScanMotionOnly);

}  // namespace
