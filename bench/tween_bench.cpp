// The tween step on one workload, three ways: 10,000 tweens of three floats
// mixing the four curves the game uses, each running for the whole run,
// stepped 600 times by 1/60 s. The counter "per_tween_step" is the time of
// one tween's step.
//   ours:   the game's tween system moving 10,000 scene objects, completions
//           and replacement bookkeeping included
//   tweeny: Debian's libtweeny-dev, one tween<float, float, float> each
//   floor:  a plain loop over an array with the same ease formulas as ours
#include <benchmark/benchmark.h>

#include <cstdint>  // tweeny's header needs it first with GCC 12
#include <tweeny/tweeny.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/engine_internal.h"
#include "platform/tween/tweens.h"

namespace {

constexpr int kTweens = 10000;
constexpr int kSteps = 600;
constexpr float kDt = 1.0f / 60.0f;
constexpr th::Ease kCurves[4] = {th::Ease::OutElastic, th::Ease::InBounce, th::Ease::OutSine, th::Ease::Linear};

// Every tween outlasts the 10 s run (tweeny keeps milliseconds in 16 bits).
struct Spec {
    th::Vec3 from, to;
    float seconds;
    int curve;  // into kCurves
};

std::vector<Spec> workload() {
    std::vector<Spec> s;
    s.reserve(kTweens);
    th::Random rng(7);
    for (int i = 0; i < kTweens; ++i) {
        th::Vec3 a{rng.range(-8.0f, 8.0f), rng.range(-4.0f, 4.0f), rng.range(-1.0f, 1.0f)};
        th::Vec3 b{rng.range(-8.0f, 8.0f), rng.range(-4.0f, 4.0f), rng.range(-1.0f, 1.0f)};
        s.push_back({a, b, 12.0f + float(i % 7) * 0.5f, i % 4});
    }
    return s;
}

void report(benchmark::State& state) {
    state.counters["per_tween_step"] =
        benchmark::Counter(double(kTweens) * kSteps, benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

class Sink : public th::Behaviour {
public:
    static void describe(th::ClassBuilder<Sink>& c) { c.method("done", &Sink::done); }
    void done() { ++calls; }
    int calls = 0;
};

void ours(benchmark::State& state) {
    const auto specs = workload();
    th::Registry reg;
    reg.add<Sink>("Sink");
    for (auto _ : state) {
        state.PauseTiming();
        {
            th::Engine engine(reg, {});
            th::Obj ctl = engine.create("ctl");
            ctl.add<Sink>();
            for (int i = 0; i < kTweens; ++i) {
                const Spec& s = specs[size_t(i)];
                th::Obj o = engine.create("t" + std::to_string(i));
                o.setPosition(s.from);
                engine.tweens().add(th::Tw::moveTo(o).xyz(s.to).time(s.seconds).ease(kCurves[s.curve]).onComplete(
                    "done", ctl));
            }
            engine.tweens().step(0);  // the requests' own frame adds no time
            state.ResumeTiming();
            for (int k = 0; k < kSteps; ++k) engine.tweens().step(kDt);
            benchmark::ClobberMemory();
            state.PauseTiming();
            if (engine.tweens().count() != size_t(kTweens) || ctl.get<Sink>()->calls != 0)
                state.SkipWithError("a tween ended early");
        }
        state.ResumeTiming();
    }
    report(state);
}

using Tweeny3 = tweeny::tween<float, float, float>;

Tweeny3 makeTweeny(const Spec& s) {
    auto t = tweeny::from(s.from.x, s.from.y, s.from.z).to(s.to.x, s.to.y, s.to.z).during(uint16_t(s.seconds * 1000));
    switch (s.curve) {
    case 0: t.via(tweeny::easing::elasticOut); break;
    case 1: t.via(tweeny::easing::bounceIn); break;
    case 2: t.via(tweeny::easing::sinusoidalOut); break;
    default: t.via(tweeny::easing::linear); break;
    }
    return t;
}

void viaTweeny(benchmark::State& state) {
    const auto specs = workload();
    // 1/60 s in whole milliseconds: 17, 17, 16, ... adds up to 10 s over the run.
    int32_t ms[kSteps];
    for (int k = 0; k < kSteps; ++k) ms[k] = (k % 3 == 2) ? 16 : 17;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Tweeny3> tweens;
        tweens.reserve(kTweens);
        for (const Spec& s : specs) tweens.push_back(makeTweeny(s));
        std::vector<th::Vec3> out(kTweens);
        state.ResumeTiming();
        for (int k = 0; k < kSteps; ++k)
            for (size_t i = 0; i < tweens.size(); ++i) {
                const auto& v = tweens[i].step(ms[k]);
                out[i] = {v[0], v[1], v[2]};
            }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    report(state);
}

// The floor: what any tween system has to do at the least. `write` takes
// each tween's index and new value.
struct Plain {
    float from[3], to[3];
    double clock;
    float inv;
    th::Ease curve;
};

template <class Write>
void plainLoop(benchmark::State& state, Write write) {
    const auto specs = workload();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Plain> tweens;
        tweens.reserve(kTweens);
        for (const Spec& s : specs)
            tweens.push_back({{s.from.x, s.from.y, s.from.z}, {s.to.x, s.to.y, s.to.z}, 0, 1 / s.seconds,
                              kCurves[s.curve]});
        state.ResumeTiming();
        for (int k = 0; k < kSteps; ++k)
            for (size_t i = 0; i < tweens.size(); ++i) {
                Plain& t = tweens[i];
                t.clock += kDt;
                float u = std::min(float(t.clock) * t.inv, 1.0f);
                float e = th::ease(t.curve, u), w = 1 - e;
                write(i, th::Vec3{t.from[0] * w + t.to[0] * e, t.from[1] * w + t.to[1] * e,
                                  t.from[2] * w + t.to[2] * e});
            }
        benchmark::ClobberMemory();
    }
    report(state);
}

void floorLoop(benchmark::State& state) {
    std::vector<th::Vec3> out(kTweens);
    plainLoop(state, [&](size_t i, th::Vec3 v) { out[i] = v; });
    benchmark::DoNotOptimize(out.data());
}

// Not one of the three rows: the floor writing into 10,000 scene objects
// through raw pointers, with no handle check. It shows what touching the
// engine's objects costs by itself.
void floorIntoObjects(benchmark::State& state) {
    th::Registry reg;
    th::Engine engine(reg, {});
    std::vector<th::ObjectData*> objs;
    for (int i = 0; i < kTweens; ++i) objs.push_back(engine.create("t" + std::to_string(i)).data());
    plainLoop(state, [&](size_t i, th::Vec3 v) { objs[i]->localPos = v; });
}

BENCHMARK(ours)->Name("BM_TweenStep/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(viaTweeny)->Name("BM_TweenStep/tweeny")->Unit(benchmark::kMillisecond);
BENCHMARK(floorLoop)->Name("BM_TweenStep/floor")->Unit(benchmark::kMillisecond);
BENCHMARK(floorIntoObjects)->Name("BM_FloorIntoObjects")->Unit(benchmark::kMillisecond);

}  // namespace
