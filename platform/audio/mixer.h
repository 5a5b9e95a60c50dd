#pragma once
// The one sum of everything the game plays. Voices are added up in floating
// point, turned down by the output level the grown-ups chose, optionally
// folded to mono, and held under the clips' ceiling by a limiter: however many
// loud clips play together, no sample reaches full scale. Plain C++: the
// desktop's device callback runs it, and the tests record through it.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace th::audio {

class Mixer {
public:
    static constexpr size_t kVoices = 32;
    // How fast the limiter lets go after a peak (seconds to come back most of the way).
    static constexpr float kReleaseSeconds = 0.08f;

    explicit Mixer(int rate = 44100);

    // A clip's interleaved stereo samples, shared with whoever made them.
    void addClip(const std::string& name, std::shared_ptr<const std::vector<int16_t>> samples);
    bool hasClip(const std::string& name) const { return clips_.count(name) != 0; }
    size_t clipFrames(const std::string& name) const {
        auto it = clips_.find(name);
        return it == clips_.end() ? 0 : it->second->size() / 2;
    }

    // Starts `clip` as `voice` (the caller's number, not 0); false when there
    // is no such clip or every slot is busy.
    bool play(unsigned voice, const std::string& clip, float volume, bool loop);
    // Starts samples that are no clip (made while playing) as `voice`.
    bool play(unsigned voice, std::shared_ptr<const std::vector<int16_t>> samples, float volume, bool loop);
    void stop(unsigned voice);
    void stopAll();
    void setVolume(unsigned voice, float volume);
    // The slot a voice plays in, or -1 once it has ended.
    int slotOf(unsigned voice) const;

    void setOutput(float gain, bool mono);
    float outputGain() const { return gain_; }
    bool mono() const { return mono_; }

    // The next `frames` frames of the sum, interleaved stereo.
    void mix(int16_t* out, size_t frames);
    // The largest sample magnitude ever written (tests: held under the ceiling).
    int peak() const { return peak_; }
    // Samples the limiter had to turn down.
    uint64_t limited() const { return limited_; }

private:
    struct Voice {
        unsigned id = 0;
        std::shared_ptr<const std::vector<int16_t>> samples;
        size_t at = 0;  // frame
        float volume = 1;
        bool loop = false;
    };
    std::map<std::string, std::shared_ptr<const std::vector<int16_t>>> clips_;
    Voice voices_[kVoices];
    std::vector<float> sum_;
    float gain_ = 1, env_ = 1, release_ = 0, ceiling_ = 1;
    bool mono_ = false;
    int peak_ = 0;
    uint64_t limited_ = 0;
};

}  // namespace th::audio
