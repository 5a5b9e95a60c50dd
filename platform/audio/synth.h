#pragma once
// Sound clips made from small JSON recipes (assets/sounds/<name>.json): layers of
// oscillators, noise, crackle and bubbles with envelopes, sweeps and filters,
// and note tracks for the music. Output is 16-bit stereo, brought to one
// loudness (RMS over the clip) so that no clip startles next to another, with
// no sample above the ceiling. The format is described in
// assets/sounds/README.md. Plain C++: no SDL here, so any backend can play it.
#include <cstdint>
#include <string>
#include <vector>

namespace th::audio {

// dBFS RMS of an effect; the music's recipe asks for less.
inline constexpr double kEffectLoudnessDb = -18;
// No sample louder than this (dBFS).
inline constexpr double kCeilingDb = -1;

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
