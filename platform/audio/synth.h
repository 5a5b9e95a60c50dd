#pragma once
// Sound clips made from small JSON recipes (assets/sounds/<name>.json): layers of
// oscillators, noise, crackle and bubbles with envelopes, sweeps and filters,
// and note tracks for the music. Output is 16-bit stereo, brought to one
// loudness (RMS over the clip) so that no clip startles next to another, with
// no sample above the ceiling. The format is described in
// assets/sounds/README.md. Plain C++: no SDL here, so any backend can play it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace th::audio {

// dBFS RMS of an effect; the music's recipe asks for less.
inline constexpr double kEffectLoudnessDb = -18;
// No sample louder than this (dBFS).
inline constexpr double kCeilingDb = -1;

// When a play that had to wait (for its clip to be made, or on the page for
// the first gesture) still starts, on every backend: a loop (the music)
// always, from its beginning; a short sound only while it still answers what
// asked for it: within a quarter of a second, and within its own length (a
// shorter sound would be over already).
inline constexpr double kLateStartSeconds = 0.25;
inline bool startsLate(bool loop, double waitedSeconds, double clipSeconds) {
    return loop || (waitedSeconds < kLateStartSeconds && waitedSeconds < clipSeconds);
}

struct Pcm {
    int rate = 44100;
    std::vector<int16_t> samples;  // interleaved left, right
    bool loop = false;
    double duration = 0;           // seconds, as the recipe says
    size_t frames() const { return samples.size() / 2; }
};

// Builds a clip from recipe text; false when the recipe is bad or too big, with
// one line "/json/pointer: expected ..." (every number has a range).
bool synthesise(const std::string& recipeJson, Pcm& out, std::string& error, int rate = 44100);
// Makes a clip a slice of work at a time, for a page with one thread: each
// slice fits between two frames. Run to the end it makes what synthesise()
// makes, sample for sample (synthesise() is one run to the end).
class ClipMaker {
public:
    ClipMaker();
    ~ClipMaker();
    ClipMaker(ClipMaker&&) noexcept;
    ClipMaker& operator=(ClipMaker&&) noexcept;
    // Reads and checks the recipe; false with synthesise()'s error line.
    bool begin(const std::string& recipeJson, std::string& error, int rate = 44100);
    // About `samples` samples of voices, or one pass over the clip once they
    // are done. False when nothing is left: the clip is made, or error() says why not.
    bool step(size_t samples);
    bool made() const;
    const std::string& error() const;
    Pcm take();  // the made clip, once

private:
    struct State;
    std::unique_ptr<State> s_;
};

// assets/sounds/<name>.json, and its text; errors start with the file.
std::string recipePath(const std::string& assetsDir, const std::string& name);
bool readRecipe(const std::string& assetsDir, const std::string& name, std::string& text, std::string& error);
// Reads assets/sounds/<name>.json and builds it; errors start with the file.
bool synthesiseClip(const std::string& assetsDir, const std::string& name, Pcm& out, std::string& error,
                    int rate = 44100);
// The clip names in assets/sounds (recipes only, sorted).
std::vector<std::string> clipNames(const std::string& assetsDir);

bool writeWav(const Pcm& pcm, const std::string& path, std::string& error);
// For --render-sound NAME OUT.wav: synthesises one clip and writes it.
bool renderSoundWav(const std::string& assetsDir, const std::string& name, const std::string& path,
                    std::string& error);

}  // namespace th::audio
