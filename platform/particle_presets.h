#pragma once
// Particle presets, one table: how long a burst lasts, whether it runs as a
// stream, and how its particles look (render/particle_look.cpp draws them from
// these numbers). A scene file names a preset; the loader refuses any other.
#include <initializer_list>
#include <string_view>

#include "math.h"

namespace th {

struct ParticlePreset {
    std::string_view name;
    float duration;  // seconds a burst plays
    bool loop;       // streams run until stopped
    // The look.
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

inline const ParticlePreset kParticlePresets[] = {
    {"stars", 1.2f, false, "fx/star", 26, 1.0f, 0.2f, 3.2f, 1.4f, 90, 360, -4.0f, 0.8f, 0.30f, 0.10f, 200, 0.1f, false,
     {rgb(255, 210, 63), rgb(255, 159, 67), rgb(255, 255, 255), rgb(255, 143, 171)}},
    {"confetti", 2.0f, false, "fx/confetti", 70, 1.8f, 0.3f, 6.0f, 2.2f, 90, 80, -7.0f, 1.6f, 0.20f, 0.18f, 600, 0.3f,
     false,
     {rgb(255, 107, 107), rgb(255, 210, 63), rgb(107, 203, 119), rgb(77, 150, 255), rgb(166, 108, 255),
      rgb(255, 143, 171)}},
    {"sparkle", 0.8f, false, "fx/sparkle", 16, 0.7f, 0.15f, 1.4f, 0.6f, 90, 360, 0.0f, 2.5f, 0.32f, 0.02f, 90, 0.15f,
     true, {rgb(255, 255, 255), rgb(255, 230, 140), rgb(255, 210, 63)}},
    {"bubbles", 1.5f, false, "fx/bubble", 16, 1.3f, 0.3f, 1.0f, 0.4f, 90, 70, 1.5f, 1.0f, 0.22f, 0.30f, 0, 0.25f, false,
     {rgb(190, 230, 255, 0.9f), rgb(255, 255, 255, 0.9f)}},
    {"water", 1.0f, true, "fx/drop", 45, 0.9f, 0.1f, 2.4f, 0.3f, -90, 14, -9.0f, 0.0f, 0.16f, 0.14f, 0, 0.05f, false,
     {rgb(77, 150, 255, 0.95f), rgb(124, 198, 254, 0.95f)}},
    {"food", 1.0f, true, "fx/pellet", 20, 1.2f, 0.2f, 1.0f, 0.4f, -90, 40, -5.0f, 0.5f, 0.13f, 0.13f, 120, 0.08f, false,
     {rgb(176, 110, 60), rgb(214, 150, 80), rgb(240, 190, 110)}},
    {"foam", 0.8f, false, "fx/puff", 12, 0.8f, 0.2f, 0.9f, 0.4f, 90, 360, 0.0f, 3.0f, 0.22f, 0.38f, 40, 0.2f, false,
     {rgb(255, 255, 255), rgb(235, 245, 255)}},
    {"flare", 0.9f, false, "fx/flare", 6, 0.8f, 0.1f, 0.3f, 0.2f, 90, 360, 0.0f, 1.0f, 0.7f, 1.5f, 0, 0.05f, false,
     {rgb(255, 240, 170, 0.9f), rgb(255, 255, 255, 0.8f)}},
    {"smoke", 1.0f, false, "fx/puff", 10, 1.0f, 0.2f, 0.8f, 0.3f, 90, 50, 0.6f, 1.0f, 0.28f, 0.65f, 30, 0.15f, false,
     {rgb(170, 170, 180, 0.7f), rgb(200, 200, 210, 0.6f)}},
};

inline const ParticlePreset* findParticlePreset(std::string_view name) {
    for (auto& p : kParticlePresets)
        if (p.name == name) return &p;
    return nullptr;
}

}  // namespace th
