#include "audio.h"

#include <emscripten.h>

#include <algorithm>

// The page's side: one AudioContext (page.js makes it just after the first frame),
// resumed on the first gesture. Clips wait as sample arrays; each becomes an
// audio buffer at its first play.
EM_JS(void, th_audio_unlock, (), {
    var a = Module.thAudio || (Module.thAudio = {ctx: null, clips: {}, buffers: {}, voices: {}, made: 0});
    if (!a.ctx) {
        var C = window.AudioContext || window.webkitAudioContext;
        if (!C) return;
        a.ctx = new C();
    }
    if (a.ctx.state != "running" && !a.paused) a.ctx.resume().catch(function() {});
});
EM_JS(void, th_audio_clip, (int id, int frames, int rate), {
    var a = Module.thAudio || (Module.thAudio = {ctx: null, clips: {}, buffers: {}, voices: {}, made: 0});
    a.clips[id] = {l: new Float32Array(frames), r: new Float32Array(frames), rate: rate, filled: 0};
});
// The next `frames` frames of clip `id`, interleaved 16-bit.
EM_JS(void, th_audio_clip_fill, (int id, const short* samples, int frames), {
    var c = Module.thAudio.clips[id];
    var s = HEAP16.subarray(samples >> 1, (samples >> 1) + frames * 2);
    for (var i = 0, at = c.filled; i < frames; ++i, ++at) {
        c.l[at] = s[2 * i] / 32768;
        c.r[at] = s[2 * i + 1] / 32768;
    }
    c.filled += frames;
    if (c.filled == c.l.length) Module.thAudio.made++;
});
EM_JS(void, th_audio_play, (int voice, int id, float volume, int loop), {
    var a = Module.thAudio;
    if (!a || !a.ctx) return;
    var b = a.buffers[id], c = a.clips[id];
    if (!b && c) {
        b = a.buffers[id] = a.ctx.createBuffer(2, c.l.length, c.rate);
        b.getChannelData(0).set(c.l);
        b.getChannelData(1).set(c.r);
        delete a.clips[id];
    }
    if (!b) return;
    var src = a.ctx.createBufferSource();
    src.buffer = b;
    src.loop = !!loop;
    var g = a.ctx.createGain();
    g.gain.value = volume;
    src.connect(g);
    g.connect(a.ctx.destination);
    src.onended = function() { delete a.voices[voice]; };
    a.voices[voice] = {src: src, gain: g};
    src.start();
});
EM_JS(void, th_audio_volume, (int voice, float volume), {
    var v = Module.thAudio && Module.thAudio.voices[voice];
    if (v) v.gain.gain.value = volume;
});
EM_JS(void, th_audio_stop, (int voice), {
    var a = Module.thAudio;
    if (!a || !a.voices[voice]) return;
    try { a.voices[voice].src.stop(); } catch (e) {}
    delete a.voices[voice];
});
EM_JS(void, th_audio_pause, (int paused), {
    var a = Module.thAudio;
    if (!a) return;
    a.paused = !!paused;
    if (!a.ctx) return;
    if (paused) a.ctx.suspend().catch(function() {});
    else a.ctx.resume().catch(function() {});
});

namespace th::web {

void WebAudio::start(std::function<void(const std::string&)> warn) {
    warn_ = std::move(warn);
    toMake_ = audio::clipNames(assetsDir_);
    std::reverse(toMake_.begin(), toMake_.end());  // taken from the back
}

const std::string* WebAudio::nextToMake() {
    for (const Waiting& w : waiting_)
        if (clip(w.clip).state == Clip::State::ToMake) return &w.clip;
    while (!toMake_.empty() && clip(toMake_.back()).state != Clip::State::ToMake) toMake_.pop_back();
    return toMake_.empty() ? nullptr : &toMake_.back();
}

void WebAudio::pump() {
    if (!started()) return;
    double from = emscripten_get_now();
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
    th_audio_clip_fill(c.id, pcm_.samples.data() + 2 * handed_, int(n));
    handed_ += n;
    if (handed_ < pcm_.frames()) return true;
    pcm_ = {};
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
    std::erase_if(waiting_, [voice](const Waiting& w) { return w.voice == voice; });
    th_audio_stop(int(voice));
}

void WebAudio::setVolume(unsigned voice, float volume) {
    for (Waiting& w : waiting_)
        if (w.voice == voice) w.volume = volume;
    th_audio_volume(int(voice), volume);
}

}  // namespace th::web
