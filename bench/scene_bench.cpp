// The trigger check and the tween step in the game's own scenes: the real
// scene files played by the autoplay player through the headless harness,
// from the main menu on, as tests/chain_test.cpp plays them. Each phase is
// timed inside the engine's real frames: bench/CMakeLists.txt has the linker
// route Engine::frame's calls of Triggers::step and Tweens::step through the
// wrappers below. BM_RealScene/<build index> times the frames played in that
// scene; its real time is the two phases together, per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "app/register.h"
#include "autoplay/player.h"
#include "platform/engine.h"
#include "platform/harness/harness.h"
#include "platform/physics/triggers.h"
#include "platform/tween/tweens.h"
#include "shared/services/bg_sound_controller.h"
#include "shared/services/game_manager.h"
#include "shared/services/ts_ads_manager.h"

namespace {
using Clock = std::chrono::steady_clock;
// Seconds spent in each phase since the program started.
double triggerSeconds = 0, tweenSeconds = 0;
}  // namespace

extern "C" {
void __real__ZN2th8Triggers4stepEv(th::Triggers* self);
void __real__ZN2th6Tweens4stepEf(th::Tweens* self, float dt);

void __wrap__ZN2th8Triggers4stepEv(th::Triggers* self) {
    auto t0 = Clock::now();
    __real__ZN2th8Triggers4stepEv(self);
    triggerSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
}
void __wrap__ZN2th6Tweens4stepEf(th::Tweens* self, float dt) {
    auto t0 = Clock::now();
    __real__ZN2th6Tweens4stepEf(self, dt);
    tweenSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
}
}

namespace {

// The chain's loads in order: the menu, the six scenes and the mini game
// (build indices 1 to 7), and replay back to the first scene.
constexpr int kTargets[] = {1, 2, 3, 4, 5, 6, 7, 1};
constexpr double kMaxSeconds = 900;  // of game time a scene may take

// What the frames played in one scene cost.
struct Tally {
    long frames = 0;
    double triggers = 0, tweens = 0;  // seconds
    size_t colliders = 0, tweenCount = 0;  // the most at once
};

// A fresh launch on the menu, played until it leaves build index `scene`.
bool play(const th::Registry& reg, int scene, Tally& t) {
    autoplay::setClosing(autoplay::Closing::Replay);
    th::Harness::Options o;
    o.scene = 0;
    th::Harness h(reg, o);
    th::Engine& e = h.engine();
    int playedIn = e.sceneIndex();
    double lastTriggers = triggerSeconds, lastTweens = tweenSeconds;
    h.afterFrame = [&](th::Harness&) {
        if (playedIn == scene) {
            ++t.frames;
            t.triggers += triggerSeconds - lastTriggers;
            t.tweens += tweenSeconds - lastTweens;
            t.colliders = std::max(t.colliders, e.triggers().colliderCount());
            t.tweenCount = std::max(t.tweenCount, e.tweens().count());
        }
        lastTriggers = triggerSeconds;
        lastTweens = tweenSeconds;
        playedIn = e.sceneIndex();  // a load happens at the end of a frame
    };
    for (int k = 0; k <= scene; ++k)
        if (!autoplay::playUntil(h, kTargets[k], kMaxSeconds)) return false;
    return true;
}

void realScene(benchmark::State& state) {
    const int scene = int(state.range(0));
    th::Registry reg;
    registerGame(reg);
    Tally warmUp, all;
    // Once untimed: the process's first loads and allocations are not the phases'.
    if (!play(reg, scene, warmUp)) {
        state.SkipWithError("the player did not get through the chain");
        return;
    }
    for (auto _ : state) {
        Tally one;
        play(reg, scene, one);
        state.SetIterationTime((one.triggers + one.tweens) / double(std::max(one.frames, 1L)));
        all.frames += one.frames;
        all.triggers += one.triggers;
        all.tweens += one.tweens;
        all.colliders = std::max(all.colliders, one.colliders);
        all.tweenCount = std::max(all.tweenCount, one.tweenCount);
    }
    const double frames = double(std::max(all.frames, 1L));
    state.counters["trigger_us"] = all.triggers / frames * 1e6;
    state.counters["tween_us"] = all.tweens / frames * 1e6;
    state.counters["frames"] = frames / double(state.iterations());
    state.counters["colliders"] = double(all.colliders);
    state.counters["tweens"] = double(all.tweenCount);
    static const char* const kNames[] = {"menu", "s1", "s2", "s3", "mini", "s4", "s5", "s6"};
    state.SetLabel(kNames[scene]);
}

BENCHMARK(realScene)
    ->Name("BM_RealScene")
    ->DenseRange(0, 7)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
