/*
 * Turns a particle emitter's state into sprites to draw at a given time. collect() looks up the
 * preset, works out which particle indices have been born and passes each one with its age to
 * particle(), which drops it or appends a sprite. The one thing kept between frames is a track per
 * emitter, holding when it was first seen stopped; endFrame() must follow each frame's collect()
 * calls to discard tracks no longer in use.
 */
#include "particle_look.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "../particle_presets.h"

namespace th::render {

namespace {

using Look = ParticlePreset;

// A number in [0, 1) that depends only on its inputs.
float hash01(uint32_t seed, uint32_t i, uint32_t k) {
    uint32_t h = seed * 0x9E3779B1u ^ (i + 0x7F4A7C15u) * 0x85EBCA77u ^ (k + 1) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    // Keeps 24 bits, which a float holds exactly, so the result cannot round up to 1.
    return float(h >> 8) / 16777216.0f;
}

float signed01(uint32_t s, uint32_t i, uint32_t k) { return hash01(s, i, k) * 2 - 1; }

// Each property hashes its own k (1 to 9 here, 0 for the birth delay in collect), so reusing a
// number would tie two properties together.
void particle(const Look& L, uint32_t seed, uint32_t i, float age, float floor, std::vector<ParticleSprite>& out) {
    float life = L.life + L.lifeJitter * signed01(seed, i, 1);
    if (age < 0 || age >= life) return;
    float ang = (L.dir + L.spread * 0.5f * signed01(seed, i, 2)) * 3.14159265f / 180.0f;
    float speed = std::max(0.0f, L.speed + L.speedJitter * signed01(seed, i, 3));
    Vec2 v0{std::cos(ang) * speed, std::sin(ang) * speed};
    // The square root spreads particles evenly over the disc: a hash of 0.25 gives half the
    // radius, which encloses a quarter of the area.
    float r = L.radius * std::sqrt(hash01(seed, i, 4));
    float ra = hash01(seed, i, 5) * 6.2831853f;
    Vec2 p0{std::cos(ra) * r, std::sin(ra) * r};
    // dv/dt = g - k v, in closed form.
    Vec2 g{0, L.gravity};
    Vec2 pos;
    if (L.drag > 1e-4f) {
        float k = L.drag, e = (1 - std::exp(-k * age)) / k;
        Vec2 term = g * (1 / k);
        pos = p0 + term * age + (v0 - term) * e;
    } else {
        pos = p0 + v0 * age + g * (0.5f * age * age);
    }
    if (pos.y < floor) return;
    float u = age / life;
    float size = L.size0 + (L.size1 - L.size0) * u;
    size *= 0.8f + 0.4f * hash01(seed, i, 6);
    if (L.twinkle) size *= 0.6f + 0.4f * std::abs(std::sin(age * 14 + float(i)));
    Color c = *(L.colors.begin() + size_t(hash01(seed, i, 7) * float(L.colors.size())) % L.colors.size());
    // Alpha starts at 0.2, is full from 0.032 s, and falls over the last 35% of life: at u = 0.825
    // it is 0.5.
    float fade = std::min({1.0f, (1 - u) / 0.35f, age / 0.04f + 0.2f});
    c.a *= std::clamp(fade, 0.0f, 1.0f);
    float rot = hash01(seed, i, 8) * 360 + L.spin * (hash01(seed, i, 9) < 0.5f ? -1.0f : 1.0f) * age;
    out.push_back({L.art, pos, rot, size, c});
}

}  // namespace

void EmitterTracker::collect(uint64_t key, const Particles& p, double now, std::vector<ParticleSprite>& out) {
    if (p.seed == 0 && !p.playing) return;  // never played
    const Look* L = findParticlePreset(p.preset);
    if (!L) return;
    Track& t = tracks_[key];
    // A changed seed or start time means a new play, so the old stop time must not carry over.
    if (t.seed != p.seed || t.startedAt != p.startedAt) t = Track{p.seed, p.startedAt, -1, true};
    t.seen = true;
    if (!p.playing && t.stoppedAt < 0) t.stoppedAt = now;
    if (p.playing) t.stoppedAt = -1;
    double inf = std::numeric_limits<double>::infinity();
    double stop = t.stoppedAt >= 0 ? t.stoppedAt : inf;
    double emitEnd = p.loop ? stop : std::min(stop, p.startedAt + double(p.duration));
    float elapsed = float(now - p.startedAt);
    float maxLife = L->life + L->lifeJitter;
    if (!p.loop) {
        // A burst: everything leaves in the first 50 ms.
        float emitFor = float(std::max(0.0, emitEnd - p.startedAt));
        for (uint32_t i = 0; i < uint32_t(float(L->count) * p.share); ++i) {
            float born = 0.05f * hash01(p.seed, i, 0);
            if (born > emitFor) continue;
            particle(*L, p.seed, i, elapsed - born, p.floor, out);
        }
        return;
    }
    float rate = float(L->count) * p.share;
    if (rate <= 0) return;
    float until = float(std::min(double(elapsed), emitEnd - p.startedAt));
    // Particle i is born at i / rate, so only indices young enough to be alive are tried. At rate
    // 20, maxLife 1.5 and elapsed 10 that is 170 to 200; had emission stopped at 9 s, last would
    // be 180.
    long first = std::max(0L, long(std::floor((elapsed - maxLife) * rate)));
    long last = long(std::floor(until * rate));
    for (long i = first; i <= last; ++i) particle(*L, p.seed, uint32_t(i), elapsed - float(i) / rate, p.floor, out);
}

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
