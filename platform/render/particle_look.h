#pragma once
// Where each particle of a preset (particle_presets.h) is. Particles are not stepped: every particle's
// state is a closed-form function of its emitter's start time, seed and the
// time now, so the window and a screenshot at the same game time agree.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "../components.h"
#include "../math.h"

namespace th::render {

struct ParticleSprite {
    const char* art;
    Vec2 pos;  // emitter-local, world units
    float rot;  // degrees
    float size;  // world units, longest side
    Color color;
};

// Emission timeline of one emitter, as seen by a renderer frame by frame.
class EmitterTracker {
public:
    // Particles of `p` (on the object with this key) alive at game time `now`.
    void collect(uint64_t key, const Particles& p, double now, std::vector<ParticleSprite>& out);
    // Forgets emitters not seen since the previous call.
    void endFrame();

private:
    struct Track {
        unsigned seed = 0;
        double startedAt = 0;
        double stoppedAt = -1;
        bool seen = true;
    };
    std::unordered_map<uint64_t, Track> tracks_;
};

}  // namespace th::render
