#pragma once
// Component state that behaviours read and write. The same data drives the
// headless backend and the window; backends only read it (sound and particles
// also get told when playback starts or stops).
#include <optional>
#include <string>
#include <vector>

#include "math.h"

namespace th {

class Engine;

struct Sprite {
    std::string art;          // atlas key, e.g. "menu/title"
    Color color{};            // multiplied with the art
    int order = 0;            // higher draws on top
    Vec2 size{};              // drawn size in world units (0,0 = the art's own size)
    bool sized = false;       // true when size was set by a scene or a behaviour
    std::string material;     // sprites sharing a material share its texture offset
    bool flipX = false;
    Vec2 pivot{0.5f, 0.5f};   // the point of the art at the object's position: (0, 0) its bottom left


    void setSize(Vec2 s) { size = s; sized = true; }
};

// Frame-by-frame sprite animation clips, played and stopped by name.
struct AnimClip {
    std::string name;
    std::vector<std::string> frames;  // atlas keys
    float fps = 12;
    bool loop = true;
};

struct Animation {
    std::vector<AnimClip> clips;
    std::string playing;       // clip name, empty when stopped
    double startedAt = 0;      // game time the clip started
    std::string defaultClip;   // played when the object starts

    void play(const std::string& clip, double now) { playing = clip; startedAt = now; }
    void stop() { playing.clear(); }
    const AnimClip* clip(const std::string& n) const {
        for (auto& c : clips)
            if (c.name == n) return &c;
        return nullptr;
    }
};

struct Label {
    std::string text;
    float size = 0.5f;   // glyph height in world units
    Color color{0.2f, 0.2f, 0.3f, 1};
    int order = 0;
    std::string key;  // the string table's key the text comes from; empty: the text as it stands
    float width = 0;  // the room its text has in every language (local units); 0: not held to one
};

struct Binding {
    std::string targetId;   // object id in the scene file, resolved at load
    unsigned targetIndex = 0, targetGen = 0;  // resolved handle
    std::string method;
    std::string arg;        // for handlers taking one string
    bool hasArg = false;
};

struct Button {
    bool enabled = true;
    bool once = false;    // a once-only button ignores presses after its first click
    bool used = false;
    std::vector<Binding> onClick;
    bool interactable() const { return enabled && !(once && used); }
};

struct BoxCollider {
    Vec2 size{1, 1};
    Vec2 offset{};
    bool trigger = false;
};

// A sound source. It is "playing" for its clip's length after play(), or until
// stop() when it loops. The audio backend, when there is one, is told too.
// The longest clip a sound recipe may make, in seconds.
inline constexpr double kMaxSoundSeconds = 120;

struct Sound {
    std::string clip;
    float volume = 1;
    bool loop = false;
    bool playOnStart = false;
    bool music = false;     // the background music: the music volume, not the sounds volume, applies
    float length = 0;       // seconds, from the clip's recipe
    bool playing = false;
    double endsAt = 0;      // game time when a non-looping play ends
    unsigned voice = 0;     // backend voice, 0 = none
};

// A particle emitter. Bursts play for their preset's duration; streams run
// until stopped.
struct Particles {
    std::string preset;
    int order = 0;
    // Below this height (the emitter's own units) a particle is gone: drops
    // end where they land instead of falling through what they land on.
    float floor = -1e30f;
    // The part of the preset's particles drawn (calm motion plays fewer).
    float share = 1;
    bool playing = false;
    bool loop = false;
    float duration = 1;
    double startedAt = 0;
    double endsAt = 0;
    unsigned seed = 0;
};

// The components an object may carry, listed once: the object itself, the
// scene file's object definition, the loader's keys and readers, the
// instantiation and the harness dump all walk this list. A new component is
// a member here and a line in forEachComponent, plus its own code: its struct
// above, its reader in the loader and its line in the dump.
struct Components {
    std::optional<Sprite> sprite;
    std::optional<Animation> animation;  // draws through the sprite: read after it
    std::optional<Label> label;
    std::optional<Button> button;
    std::optional<BoxCollider> collider;
    std::optional<Sound> sound;
    std::optional<Particles> particles;
};

// Calls f(key, member) for each component, with its key in a scene file and
// its member of Components, in the order above.
template <class F>
void forEachComponent(F&& f) {
    f("sprite", &Components::sprite);
    f("animation", &Components::animation);
    f("label", &Components::label);
    f("button", &Components::button);
    f("collider", &Components::collider);
    f("sound", &Components::sound);
    f("particles", &Components::particles);
}

}  // namespace th
