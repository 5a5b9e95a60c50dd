/*
 * Plays up to kVoices clips at once by summing them into one stereo stream of 16-bit samples.
 * Starting a sound claims a free slot in voices_, and mix() advances each slot's frame position,
 * clearing the slot when its sound ends. The limiter's gain env_ carries over from one mix() call
 * to the next, so buffers must be asked for in playing order. Nothing here locks, so calls on one
 * mixer must not overlap.
 */
#include "mixer.h"

#include <algorithm>
#include <cmath>

#include "synth.h"

namespace th::audio {

// release_ is the share of the remaining gap to full gain closed per frame: at 44100 Hz, 1 -
// exp(-1/3528), about 0.00028, which leaves 37% of the gap after 0.08 s.
Mixer::Mixer(int rate)
    : release_(1.0f - std::exp(-1.0f / (kReleaseSeconds * float(rate)))),
      ceiling_(float(std::pow(10.0, kCeilingDb / 20)) * 32767.0f) {}

void Mixer::addClip(const std::string& name, std::shared_ptr<const std::vector<int16_t>> samples) {
    // Replacing a name does not disturb voices already playing it: each holds its own reference to
    // the old samples.
    clips_[name] = std::move(samples);
}

bool Mixer::play(unsigned voice, const std::string& clip, float volume, bool loop) {
    auto it = clips_.find(clip);
    return it != clips_.end() && play(voice, it->second, volume, loop);
}

bool Mixer::play(unsigned voice, std::shared_ptr<const std::vector<int16_t>> samples, float volume, bool loop) {
    // Id 0 marks a free slot, so it cannot name a voice.
    if (voice == 0) return false;
    for (Voice& v : voices_)
        if (!v.id) {
            v = {voice, std::move(samples), 0, std::clamp(volume, 0.0f, 1.0f), loop};
            return true;
        }
    return false;
}

void Mixer::stop(unsigned voice) {
    if (int s = slotOf(voice); s >= 0) voices_[s] = {};
}

void Mixer::stopAll() {
    for (Voice& v : voices_) v = {};
}

void Mixer::setVolume(unsigned voice, float volume) {
    if (int s = slotOf(voice); s >= 0) voices_[s].volume = std::clamp(volume, 0.0f, 1.0f);
}

int Mixer::slotOf(unsigned voice) const {
    if (voice == 0) return -1;
    for (size_t i = 0; i < kVoices; ++i)
        if (voices_[i].id == voice) return int(i);
    return -1;
}

void Mixer::setOutput(float gain, bool mono) {
    gain_ = std::clamp(gain, 0.0f, 1.0f);
    mono_ = mono;
}

void Mixer::mix(int16_t* out, size_t frames) {
    sum_.assign(frames * 2, 0.0f);
    for (Voice& v : voices_) {
        if (!v.id) continue;
        const std::vector<int16_t>& s = *v.samples;
        size_t length = s.size() / 2;
        for (size_t f = 0; f < frames && v.id; ++f) {
            if (v.at >= length) {
                // An empty clip ends even when looping, since rewinding would still leave no frame
                // to read.
                if (!v.loop || length == 0) {
                    v = {};
                    break;
                }
                v.at = 0;
            }
            sum_[2 * f] += float(s[2 * v.at]) * v.volume;
            sum_[2 * f + 1] += float(s[2 * v.at + 1]) * v.volume;
            ++v.at;
        }
        // A clip that ends exactly with the buffer frees its slot now, not on the next call.
        if (v.id && !v.loop && v.at >= length) v = {};
    }
    for (size_t f = 0; f < frames; ++f) {
        float l = sum_[2 * f] * gain_, r = sum_[2 * f + 1] * gain_;
        if (mono_) l = r = 0.5f * (l + r);
        // The gain falls at once to meet a peak and comes back slowly: nothing
        // passes the ceiling, and a lone loud moment does not pump the rest.
        float peak = std::max(std::fabs(l), std::fabs(r));
        if (peak * env_ > ceiling_) {
            env_ = ceiling_ / peak;
            ++limited_;
        } else {
            env_ = std::min(1.0f, env_ + (1.0f - env_) * release_);
            // The gain has just risen, which may lift this same frame over the ceiling, so it is
            // checked again.
            if (peak * env_ > ceiling_) env_ = ceiling_ / peak;
        }
        int a = int(std::lround(l * env_)), b = int(std::lround(r * env_));
        peak_ = std::max({peak_, std::abs(a), std::abs(b)});
        out[2 * f] = int16_t(a);
        out[2 * f + 1] = int16_t(b);
    }
}

}  // namespace th::audio
