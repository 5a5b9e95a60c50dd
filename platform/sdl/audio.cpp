#include "audio.h"

#include <algorithm>

#include "synth.h"

namespace th::sdl {

SdlAudio::SdlAudio(std::string assetsDir) : assetsDir_(std::move(assetsDir)) {}

SdlAudio::~SdlAudio() {
    if (loader_.joinable()) loader_.join();
    if (opened_) {
        Mix_HaltChannel(-1);
        for (auto& [name, c] : chunks_) Mix_FreeChunk(c);
        Mix_CloseAudio();
    }
    if (ready() && !silent()) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::start(std::function<void(const std::string&)> warn) {
    warn_ = std::move(warn);
    loader_ = std::thread([this] { load(); });
}

void SdlAudio::load() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        loadError_ = SDL_GetError();
        silent_.store(true, std::memory_order_release);
        ready_.store(true, std::memory_order_release);
        return;
    }
    // No format changes allowed: SDL converts to the device, and the clips
    // are made in exactly this format.
    if (Mix_OpenAudioDevice(kAudioRate, AUDIO_S16SYS, 2, kAudioBufferFrames, nullptr, 0) != 0) {
        loadError_ = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        silent_.store(true, std::memory_order_release);
        ready_.store(true, std::memory_order_release);
        return;
    }
    opened_ = true;
    Mix_AllocateChannels(32);
    channelVoice_.assign(32, 0);
    for (auto& name : clipNames(assetsDir_)) {
        Pcm pcm;
        std::string err;
        if (!synthesiseClip(assetsDir_, name, pcm, err, kAudioRate)) {
            recipeErrors_.push_back(err);
            continue;
        }
        buffers_.push_back(std::move(pcm.samples));
        auto& buf = buffers_.back();
        if (Mix_Chunk* c = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(buf.data()), Uint32(buf.size() * 2)))
            chunks_[name] = c;
    }
    ready_.store(true, std::memory_order_release);
}

void SdlAudio::waitReady() {
    if (loader_.joinable()) loader_.join();
}

void SdlAudio::pump() {
    if (!ready()) return;
    if (!reported_) {
        reported_ = true;
        if (warn_) {
            if (silent()) warn_("no audio device (" + loadError_ + "): the game plays silent");
            for (auto& e : recipeErrors_) warn_("sound recipe: " + e);
        }
    }
    if (pending_.empty()) return;
    auto waiting = std::move(pending_);
    pending_.clear();
    uint64_t now = SDL_GetTicks64();
    for (auto& p : waiting)
        if (!silent() && (p.loop || now - p.askedAt < 250)) start(p.voice, p.clip, p.volume, p.loop);
}

unsigned SdlAudio::play(const std::string& clip, float volume, bool loop) {
    unsigned voice = nextVoice_++;
    if (!ready()) {
        pending_.push_back({voice, clip, volume, loop, SDL_GetTicks64()});
        return voice;
    }
    if (silent()) return 0;
    return start(voice, clip, volume, loop);
}

unsigned SdlAudio::start(unsigned voice, const std::string& clip, float volume, bool loop) {
    auto it = chunks_.find(clip);
    if (it == chunks_.end()) return 0;
    int ch = Mix_PlayChannel(-1, it->second, loop ? -1 : 0);
    if (ch < 0 || size_t(ch) >= channelVoice_.size()) return 0;
    Mix_Volume(ch, int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    channelVoice_[size_t(ch)] = voice;
    if (paused_) Mix_Pause(ch);
    return voice;
}

int SdlAudio::channelOf(unsigned voice) const {
    if (!ready() || silent() || voice == 0) return -1;
    for (size_t ch = 0; ch < channelVoice_.size(); ++ch)
        if (channelVoice_[ch] == voice && Mix_Playing(int(ch))) return int(ch);
    return -1;
}

void SdlAudio::stop(unsigned voice) {
    std::erase_if(pending_, [voice](const Pending& p) { return p.voice == voice; });
    int ch = channelOf(voice);
    if (ch >= 0) {
        Mix_HaltChannel(ch);
        channelVoice_[size_t(ch)] = 0;
    }
}

void SdlAudio::setPaused(bool paused) {
    paused_ = paused;
    if (ready() && !silent()) {
        if (paused) Mix_Pause(-1);
        else Mix_Resume(-1);
    }
}

}  // namespace th::sdl
