#include "random.h"

namespace th {

namespace {
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
}  // namespace

void Random::reseed(uint64_t seed) {
    s_[0] = splitmix(seed);
    s_[1] = splitmix(seed);
}

// xoroshiro128+ upper bits: fast, well distributed, ours on every platform.
uint32_t Random::next() {
    uint64_t s0 = s_[0], s1 = s_[1];
    uint64_t r = s0 + s1;
    s1 ^= s0;
    s_[0] = ((s0 << 24) | (s0 >> 40)) ^ s1 ^ (s1 << 16);
    s_[1] = (s1 << 37) | (s1 >> 27);
    return uint32_t(r >> 32);
}

int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    uint64_t span = uint64_t(int64_t(hi) - int64_t(lo)) + 1;
    // Rejection keeps every value equally likely.
    uint64_t limit = (uint64_t(1) << 32) - ((uint64_t(1) << 32) % span);
    uint64_t v;
    do v = next();
    while (v >= limit);
    return int(int64_t(lo) + int64_t(v % span));
}

float Random::range(float a, float b) {
    // next() / (2^32 - 1) reaches both 0 and 1, so both ends are included.
    double u = double(next()) / 4294967295.0;
    return float(double(a) + (double(b) - double(a)) * u);
}

}  // namespace th
