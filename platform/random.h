#pragma once
// Seeded random numbers with the game's two kinds of draw. The generator and
// the mapping are our own, so a seed gives the same game on every machine.
#include <cstdint>

namespace th {

class Random {
public:
    explicit Random(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed);
    uint32_t next();
    // Uniform over min..max, both included (the game draws 0 to 3).
    int range(int minInclusive, int maxInclusive);
    // Uniform over a..b with both ends included.
    float range(float a, float b);

private:
    uint64_t s_[2];
};

}  // namespace th
