#pragma once
// A seeded monkey: random taps, drags, long presses, rapid taps on buttons,
// Back presses and second fingers, through the same pointer a child uses.
#include <cstdint>
#include <string>
#include <vector>

namespace th {
class Harness;
}

namespace monkey {

struct Report {
    uint64_t events = 0, frames = 0, loads = 0;
    std::vector<std::string> problems;  // undocumented log lines, faults, errors
};

// Plays `events` random gestures starting at the current scene of `h`.
Report run(th::Harness& h, uint64_t seed, uint64_t events);

// True for the log lines the game and engine document (see ARCHITECTURE.md).
bool documentedLine(int level, const std::string& text);

}  // namespace monkey
