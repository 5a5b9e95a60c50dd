#pragma once
// Particle presets: how long a burst lasts and whether it runs as a stream.
// The look of each preset lives with the renderer.
#include <string_view>

namespace th {

struct ParticlePreset {
    std::string_view name;
    float duration;  // seconds a burst plays
    bool loop;       // streams run until stopped
};

inline constexpr ParticlePreset kParticlePresets[] = {
    {"stars", 1.2f, false},    {"confetti", 2.0f, false}, {"sparkle", 0.8f, false},
    {"bubbles", 1.5f, false},  {"water", 1.0f, true},     {"food", 1.0f, true},
    {"foam", 0.8f, false},     {"flare", 0.9f, false},    {"smoke", 1.0f, false},
};

inline const ParticlePreset* findParticlePreset(std::string_view name) {
    for (auto& p : kParticlePresets)
        if (p.name == name) return &p;
    return nullptr;
}

}  // namespace th
