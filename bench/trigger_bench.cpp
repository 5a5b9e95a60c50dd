// The trigger check: 200 box colliders, 20 of them triggers, all moving
// (moving the 200 objects is inside the measured frame).
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/engine.h"
#include "platform/physics/triggers.h"

namespace {

void BM_TriggerScan(benchmark::State& state) {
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
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (size_t i = 0; i < objs.size(); ++i) {
            th::Vec3 p = objs[i].position();
            float phase = float(i) * 0.37f + float(frame) * 0.05f;
            objs[i].setPosition({p.x + 0.02f * std::cos(phase), p.y + 0.02f * std::sin(phase), 0});
        }
        engine.triggers().step();
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(engine.triggers().colliderCount()) + " colliders");
}
BENCHMARK(BM_TriggerScan);

}  // namespace
