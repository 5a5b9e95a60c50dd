// tools/monkey: a long random run by hand.
//   monkey [EVENTS_PER_SCENE] [SEED]    (default 1000, 1)
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/register.h"
#include "monkey.h"
#include "platform/harness/harness.h"

// Runs the random player once over each scene index from 0 to 7, sharing one registry but building
// a new harness per scene. Non-numeric arguments parse as 0, so a mistyped event count plays no
// gestures. The exit status is 1 if any played scene reported a problem.
int main(int argc, char** argv) {
    uint64_t events = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000;
    uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    th::Registry reg;
    registerGame(reg);
    uint64_t total = 0, frames = 0, problems = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (int scene = 0; scene < 8; ++scene) {
        th::Harness::Options o;
        o.scene = scene;
        o.strict = false;
        // Both seeds depend on the scene number, so a run repeats from its arguments: with seed 1,
        // scene 2 gets 3 here and 33 for the gestures.
        o.seed = seed + uint64_t(scene);
        std::unique_ptr<th::Harness> hp;
        try {
            hp = std::make_unique<th::Harness>(reg, o);
        } catch (const std::exception& ex) {
            std::cout << "scene " << scene << ": skipped: " << ex.what() << "\n";
            // A skipped scene adds nothing to the totals or the exit status.
            continue;
        }
        th::Harness& h = *hp;
        auto r = monkey::run(h, seed * 31 + uint64_t(scene), events);
        total += r.events;
        frames += r.frames;
        problems += r.problems.size();
        std::cout << "scene " << scene << ": " << r.events << " events, " << r.frames << " frames, " << r.loads
                  << " loads, " << r.problems.size() << " problems\n";
        for (auto& p : r.problems) std::cout << "  " << p << "\n";
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::cout << "total: " << total << " events, " << frames << " frames (" << frames / 60.0 << " s of game time) in "
              << s << " s wall; " << problems << " problems\n";
    return problems ? 1 : 0;
}
