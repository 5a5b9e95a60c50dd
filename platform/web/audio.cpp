#include "audio.h"

#include <emscripten.h>

#include "../audio/synth.h"

// The page's side: one AudioContext, made on the first gesture.
EM_JS(void, th_audio_unlock, (), {
    if (!Module.thAudio) Module.thAudio = {ctx: null, buffers: {}, voices: {}};
    var a = Module.thAudio;
    if (!a.ctx) {
        var C = window.AudioContext || window.webkitAudioContext;
        if (!C) return;
        a.ctx = new C();
    }
    if (a.ctx.state != "running" && !a.paused) a.ctx.resume().catch(function() {});
});
EM_JS(void, th_audio_clip, (int id, const short* samples, int frames, int rate), {
    var a = Module.thAudio;
    if (!a || !a.ctx) return;
    var b = a.ctx.createBuffer(2, frames, rate);
    var l = b.getChannelData(0), r = b.getChannelData(1);
    var s = HEAP16.subarray(samples >> 1, (samples >> 1) + frames * 2);
    for (var i = 0; i < frames; ++i) {
        l[i] = s[2 * i] / 32768;
        r[i] = s[2 * i + 1] / 32768;
    }
    a.buffers[id] = b;
});
EM_JS(void, th_audio_play, (int voice, int id, float volume, int loop), {
    var a = Module.thAudio;
    if (!a || !a.ctx || !a.buffers[id]) return;
    var src = a.ctx.createBufferSource();
    src.buffer = a.buffers[id];
    src.loop = !!loop;
    var g = a.ctx.createGain();
    g.gain.value = volume;
    src.connect(g);
    g.connect(a.ctx.destination);
    src.onended = function() { delete a.voices[voice]; };
    a.voices[voice] = src;
    src.start();
});
EM_JS(void, th_audio_stop, (int voice), {
    var a = Module.thAudio;
    if (!a || !a.voices[voice]) return;
    try { a.voices[voice].stop(); } catch (e) {}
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

int WebAudio::clipId(const std::string& clip, double* duration) {
    auto it = clips_.find(clip);
    if (it == clips_.end()) {
        audio::Pcm pcm;
        std::string err;
        Clip c;
        if (audio::synthesiseClip(assetsDir_, clip, pcm, err)) {
            c.id = nextClip_++;
            c.duration = pcm.duration;
            th_audio_clip(c.id, pcm.samples.data(), int(pcm.frames()), pcm.rate);
        } else {
            if (warn_) warn_("audio: " + err);
        }
        it = clips_.emplace(clip, c).first;
    }
    if (duration) *duration = it->second.duration;
    return it->second.id;
}

void WebAudio::pump() {
    if (!unlocked_) return;  // the buffers need the context, made on the first gesture
    if (!listed_) {
        toPrepare_ = audio::clipNames(assetsDir_);
        listed_ = true;
    }
    while (!toPrepare_.empty()) {
        std::string c = toPrepare_.back();
        toPrepare_.pop_back();
        if (!clips_.count(c)) {
            clipId(c);
            return;
        }
    }
}

void WebAudio::start(unsigned voice, const std::string& clip, float volume, bool loop) {
    int id = clipId(clip);
    if (id >= 0) th_audio_play(int(voice), id, volume, loop);
}

void WebAudio::unlock() {
    th_audio_unlock();
    if (unlocked_) return;
    unlocked_ = true;
    double now = emscripten_get_now();
    for (auto& p : pending_) {
        double duration = 0;
        if (clipId(p.clip, &duration) < 0) continue;
        if (p.loop || now - p.askedAt < duration * 1000) start(p.voice, p.clip, p.volume, p.loop);
    }
    pending_.clear();
}

void WebAudio::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    th_audio_pause(paused);
}

unsigned WebAudio::play(const std::string& clip, float volume, bool loop) {
    unsigned voice = nextVoice_++;
    if (!unlocked_) pending_.push_back({voice, clip, volume, loop, emscripten_get_now()});
    else start(voice, clip, volume, loop);
    return voice;
}

void WebAudio::stop(unsigned voice) {
    std::erase_if(pending_, [voice](const Pending& p) { return p.voice == voice; });
    th_audio_stop(int(voice));
}

}  // namespace th::web
