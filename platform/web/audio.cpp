/*
 * Turns clip recipes into samples and hands them to the page's Web Audio, a little each frame.
 * start() lists the clips, pump() repeats work() until its time is spent, and work() takes one
 * clip at a time from its recipe through synthesis to the copy into the page. A play that cannot
 * sound at once is queued in waiting_, and startWaiting() goes through that queue once sound is
 * unlocked.
 */
#include "audio.h"

#include <emscripten.h>

#include <algorithm>

#include "library.h"

namespace th::web {

void WebAudio::start(std::function<void(const std::string&)> warn) {
    warn_ = std::move(warn);
    toMake_ = audio::clipNames(assetsDir_);
    std::reverse(toMake_.begin(), toMake_.end());  // taken from the back
}

const std::string* WebAudio::nextToMake() {
    // The pointer returned leads into waiting_ or toMake_ and holds only until that list changes,
    // so work() copies the name into making_.
    for (const Waiting& w : waiting_)
        if (clip(w.clip).state == Clip::State::ToMake) return &w.clip;
    while (!toMake_.empty() && clip(toMake_.back()).state != Clip::State::ToMake) toMake_.pop_back();
    return toMake_.empty() ? nullptr : &toMake_.back();
}

void WebAudio::pump() {
    if (!started()) return;
    double from = emscripten_get_now();
    // The clock is read after a slice, so a frame makes at least one slice if there is work.
    while (work() && emscripten_get_now() - from < kMakeMsPerFrame) {
    }
}

bool WebAudio::work() {
    // A little of everything, so that no slice costs more than a fraction of a millisecond.
    constexpr size_t kSliceSamples = 4096;
    if (making_.empty()) {
        const std::string* next = nextToMake();
        if (!next) return false;
        std::string text, err;
        bool ok = audio::readRecipe(assetsDir_, *next, text, err);  // its errors name the file
        if (ok && !maker_.begin(text, err)) {
            err = audio::recipePath(assetsDir_, *next) + ": " + err;
            ok = false;
        }
        if (!ok) {
            warn_("audio: " + err);
            clip(*next).state = Clip::State::Failed;
            return true;
        }
        making_ = *next;
        handed_ = 0;
        return true;
    }
    Clip& c = clip(making_);
    // The id tells the stage: negative while samples are synthesised, set once the page knows the
    // clip and is being sent its samples.
    if (c.id < 0) {
        if (maker_.step(kSliceSamples)) return true;
        if (!maker_.made()) {
            warn_("audio: " + audio::recipePath(assetsDir_, making_) + ": " + maker_.error());
            c.state = Clip::State::Failed;
            making_.clear();
            startWaiting();
            return true;
        }
        pcm_ = maker_.take();
        c.id = nextClip_++;
        c.duration = pcm_.duration;
        th_audio_clip(c.id, int(pcm_.frames()), pcm_.rate);
        return true;
    }
    // The made clip goes to the page a slice at a time too.
    size_t n = std::min(kSliceSamples, pcm_.frames() - handed_);
    // A frame is two samples, hence the doubled offset. A clip of 10000 frames goes over as 4096,
    // 4096 and 1808.
    th_audio_clip_fill(c.id, pcm_.samples.data() + 2 * handed_, int(n));
    handed_ += n;
    if (handed_ < pcm_.frames()) return true;
    pcm_ = {};
    // Set before startWaiting(), which plays only clips in this state.
    c.state = Clip::State::Made;
    making_.clear();
    startWaiting();
    return true;
}

// Plays that waited for the gesture or for their clip start by the one rule
// of every backend (audio::startsLate).
void WebAudio::startWaiting() {
    if (!unlocked_) return;
    double now = emscripten_get_now();
    // Plays of unmade clips stay queued; the rest leave, whether started, too late or failed.
    std::erase_if(waiting_, [&](const Waiting& w) {
        const Clip& c = clip(w.clip);
        if (c.state == Clip::State::ToMake) return false;
        if (c.state == Clip::State::Made && audio::startsLate(w.loop, (now - w.askedAt) / 1000, c.duration))
            th_audio_play(int(w.voice), c.id, w.volume, w.loop);
        return true;
    });
}

void WebAudio::unlock() {
    th_audio_unlock();
    if (unlocked_) return;
    unlocked_ = true;
    startWaiting();
}

void WebAudio::setOutput(float gain, bool mono) { th_audio_output(gain, mono); }

void WebAudio::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    th_audio_pause(paused);
}

unsigned WebAudio::play(const std::string& name, float volume, bool loop) {
    unsigned voice = nextVoice_++;
    const Clip& c = clip(name);
    if (unlocked_ && c.state == Clip::State::Made) th_audio_play(int(voice), c.id, volume, loop);
    else if (c.state != Clip::State::Failed) waiting_.push_back({voice, name, volume, loop, emscripten_get_now()});
    return voice;
}

void WebAudio::stop(unsigned voice) {
    // Left in the queue, a stopped play would still start once its clip was made.
    std::erase_if(waiting_, [voice](const Waiting& w) { return w.voice == voice; });
    th_audio_stop(int(voice));
}

void WebAudio::setVolume(unsigned voice, float volume) {
    for (Waiting& w : waiting_)
        if (w.voice == voice) w.volume = volume;
    th_audio_volume(int(voice), volume);
}

}  // namespace th::web
