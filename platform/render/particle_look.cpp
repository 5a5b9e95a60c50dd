/*
 * Computes particles from a table of presets. Hashes of the seed, the particle's index and a
 * channel number take the place of random draws, and formulas turn an age into position, size and
 * colour. The tracker works out which indices can be alive and passes on their ages. Between
 * frames it remembers when an emitter was seen to stop, so collect has to run for each live
 * emitter before endFrame, or that time is forgotten.
 */
#include "particle_look.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace th::render {

namespace {

// Jitters are added either way: life 1.0 with jitter 0.2 lasts from 0.8 to 1.2 s. The table below
// fills the fields by position, so their order must match its rows.
struct Look {
    const char* preset;
    const char* art;
    float count;      // a burst's particles, or a stream's particles per second
    float life, lifeJitter;
    float speed, speedJitter;
    float dir, spread;  // degrees (90 = up); full cone width
    float gravity;      // world units / s^2 along y
    float drag;         // 1/s
    float size0, size1;
    float spin;         // degrees / s, random sign
    float radius;       // emission disc
    bool twinkle;
    std::initializer_list<Color> colors;
};

constexpr Color rgb(int r, int g, int b, float a = 1) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }

const Look kLooks[] = {
    {"stars", "fx/star", 26, 1.0f, 0.2f, 3.2f, 1.4f, 90, 360, -4.0f, 0.8f, 0.30f, 0.10f, 200, 0.1f, false,
     {rgb(255, 210, 63), rgb(255, 159, 67), rgb(255, 255, 255), rgb(255, 143, 171)}},
    {"confetti", "fx/confetti", 70, 1.8f, 0.3f, 6.0f, 2.2f, 90, 80, -7.0f, 1.6f, 0.20f, 0.18f, 600, 0.3f, false,
     {rgb(255, 107, 107), rgb(255, 210, 63), rgb(107, 203, 119), rgb(77, 150, 255), rgb(166, 108, 255),
      rgb(255, 143, 171)}},
    {"sparkle", "fx/sparkle", 16, 0.7f, 0.15f, 1.4f, 0.6f, 90, 360, 0.0f, 2.5f, 0.32f, 0.02f, 90, 0.15f, true,
     {rgb(255, 255, 255), rgb(255, 230, 140), rgb(255, 210, 63)}},
    {"bubbles", "fx/bubble", 16, 1.3f, 0.3f, 1.0f, 0.4f, 90, 70, 1.5f, 1.0f, 0.22f, 0.30f, 0, 0.25f, false,
     {rgb(190, 230, 255, 0.9f), rgb(255, 255, 255, 0.9f)}},
    {"water", "fx/drop", 45, 0.9f, 0.1f, 2.4f, 0.3f, -90, 14, -9.0f, 0.0f, 0.16f, 0.14f, 0, 0.05f, false,
     {rgb(77, 150, 255, 0.95f), rgb(124, 198, 254, 0.95f)}},
    {"food", "fx/pellet", 20, 1.2f, 0.2f, 1.0f, 0.4f, -90, 40, -5.0f, 0.5f, 0.13f, 0.13f, 120, 0.08f, false,
     {rgb(176, 110, 60), rgb(214, 150, 80), rgb(240, 190, 110)}},
    {"foam", "fx/puff", 12, 0.8f, 0.2f, 0.9f, 0.4f, 90, 360, 0.0f, 3.0f, 0.22f, 0.38f, 40, 0.2f, false,
     {rgb(255, 255, 255), rgb(235, 245, 255)}},
    {"flare", "fx/flare", 6, 0.8f, 0.1f, 0.3f, 0.2f, 90, 360, 0.0f, 1.0f, 0.7f, 1.5f, 0, 0.05f, false,
     {rgb(255, 240, 170, 0.9f), rgb(255, 255, 255, 0.8f)}},
    {"smoke", "fx/puff", 10, 1.0f, 0.2f, 0.8f, 0.3f, 90, 50, 0.6f, 1.0f, 0.28f, 0.65f, 30, 0.15f, false,
     {rgb(170, 170, 180, 0.7f), rgb(200, 200, 210, 0.6f)}},
};

const Look* look(const std::string& preset) {
    for (auto& l : kLooks)
        if (preset == l.preset) return &l;
    return nullptr;
}

// A number in [0, 1) that depends only on its inputs.
float hash01(uint32_t seed, uint32_t i, uint32_t k) {
    // Each input has its own multiplier so that neighbouring seeds, indices and channels give
    // unrelated values.
    uint32_t h = seed * 0x9E3779B1u ^ (i + 0x7F4A7C15u) * 0x85EBCA77u ^ (k + 1) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    // Keeps the top 24 bits, which a float holds exactly; the largest result is 16777215 /
    // 16777216, still below 1.
    return float(h >> 8) / 16777216.0f;
}

float signed01(uint32_t s, uint32_t i, uint32_t k) { return hash01(s, i, k) * 2 - 1; }

// Each property draws on its own channel, 1 to 9, while collect uses 0 for birth times; sharing a
// channel would tie two properties together. Ages outside the particle's life add nothing, so
// callers may pass indices that are unborn or dead.
void particle(const Look& L, uint32_t seed, uint32_t i, float age, std::vector<ParticleSprite>& out) {
    float life = L.life + L.lifeJitter * signed01(seed, i, 1);
    if (age < 0 || age >= life) return;
    float ang = (L.dir + L.spread * 0.5f * signed01(seed, i, 2)) * 3.14159265f / 180.0f;
    float speed = std::max(0.0f, L.speed + L.speedJitter * signed01(seed, i, 3));
    Vec2 v0{std::cos(ang) * speed, std::sin(ang) * speed};
    // The square root spreads particles evenly over the disc's area; without it they would crowd
    // the centre.
    float r = L.radius * std::sqrt(hash01(seed, i, 4));
    float ra = hash01(seed, i, 5) * 6.2831853f;
    Vec2 p0{std::cos(ra) * r, std::sin(ra) * r};
    // dv/dt = g - k v, in closed form.
    Vec2 g{0, L.gravity};
    Vec2 pos;
    // Near-zero drag would divide by zero, so it takes the plain throw formula. Otherwise term is
    // the final velocity: gravity -4 with drag 0.8 settles at -5 units per second.
    if (L.drag > 1e-4f) {
        float k = L.drag, e = (1 - std::exp(-k * age)) / k;
        Vec2 term = g * (1 / k);
        pos = p0 + term * age + (v0 - term) * e;
    } else {
        pos = p0 + v0 * age + g * (0.5f * age * age);
    }
    float u = age / life;
    float size = L.size0 + (L.size1 - L.size0) * u;
    size *= 0.8f + 0.4f * hash01(seed, i, 6);
    if (L.twinkle) size *= 0.6f + 0.4f * std::abs(std::sin(age * 14 + float(i)));
    Color c = *(L.colors.begin() + size_t(hash01(seed, i, 7) * float(L.colors.size())) % L.colors.size());
    // Opacity starts at 0.2, is full after 0.032 s, and falls over the last 35% of life: at u =
    // 0.825 it is 0.175 / 0.35 = 0.5.
    float fade = std::min({1.0f, (1 - u) / 0.35f, age / 0.04f + 0.2f});
    c.a *= std::clamp(fade, 0.0f, 1.0f);
    float rot = hash01(seed, i, 8) * 360 + L.spin * (hash01(seed, i, 9) < 0.5f ? -1.0f : 1.0f) * age;
    out.push_back({L.art, pos, rot, size, c});
}

}  // namespace

bool presetLooks(const std::string& preset) { return look(preset) != nullptr; }

void EmitterTracker::collect(uint64_t key, const Particles& p, double now, std::vector<ParticleSprite>& out) {
    if (p.seed == 0 && !p.playing) return;  // never played
    const Look* L = look(p.preset);
    if (!L) return;
    Track& t = tracks_[key];
    // A new seed or start time means the emitter was played again, so the old stop time must go.
    if (t.seed != p.seed || t.startedAt != p.startedAt) t = Track{p.seed, p.startedAt, -1, true};
    t.seen = true;
    // Keeps the first time the emitter was seen stopped; later frames must not move it, or a
    // stream would go on emitting.
    if (!p.playing && t.stoppedAt < 0) t.stoppedAt = now;
    if (p.playing) t.stoppedAt = -1;
    double inf = std::numeric_limits<double>::infinity();
    double stop = t.stoppedAt >= 0 ? t.stoppedAt : inf;
    // A stream ignores duration and ends only when stopped.
    double emitEnd = p.loop ? stop : std::min(stop, p.startedAt + double(p.duration));
    float elapsed = float(now - p.startedAt);
    float maxLife = L->life + L->lifeJitter;
    if (!p.loop) {
        // A burst: everything leaves in the first 50 ms.
        float emitFor = float(std::max(0.0, emitEnd - p.startedAt));
        for (uint32_t i = 0; i < uint32_t(L->count); ++i) {
            float born = 0.05f * hash01(p.seed, i, 0);
            // Stopping a burst early cancels the particles not yet born; those already out live
            // on.
            if (born > emitFor) continue;
            particle(*L, p.seed, i, elapsed - born, out);
        }
        return;
    }
    float rate = L->count;
    float until = float(std::min(double(elapsed), emitEnd - p.startedAt));
    // Particle i is born at i / rate. With rate 6, longest life 0.9 and elapsed 2.0, first is
    // floor(6.6) = 6 and last is 12. After a stop, last stays put while first climbs past it, and
    // the stream dies out.
    long first = std::max(0L, long(std::floor((elapsed - maxLife) * rate)));
    long last = long(std::floor(until * rate));
    for (long i = first; i <= last; ++i) particle(*L, p.seed, uint32_t(i), elapsed - float(i) / rate, out);
}

// Call once a frame, after every collect: a track not marked since the previous call is erased,
// and the others lose their mark.
void EmitterTracker::endFrame() {
    for (auto it = tracks_.begin(); it != tracks_.end();) {
        if (!it->second.seen) {
            it = tracks_.erase(it);
        } else {
            it->second.seen = false;
            ++it;
        }
    }
}

}  // namespace th::render
