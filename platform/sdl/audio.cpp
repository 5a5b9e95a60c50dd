#include "audio.h"

#include <cstdlib>
#include <filesystem>

#include <algorithm>
#include <type_traits>

#include "../engine_internal.h"
#include "synth.h"

namespace th::sdl {

// SDL2_mixer is opened when sound starts, not linked: it brings two dozen codec
// and sound-server libraries, several megabytes of memory that a silent scene
// (or a machine without a sound card) never needs.
struct SdlAudio::Mixer {
    void* lib = nullptr;
    int (*openAudioDevice)(int, Uint16, int, int, const char*, int) = nullptr;
    int (*allocateChannels)(int) = nullptr;
    Mix_Chunk* (*quickLoadRaw)(Uint8*, Uint32) = nullptr;
    int (*playChannelTimed)(int, Mix_Chunk*, int, int) = nullptr;
    int (*volume)(int, int) = nullptr;
    int (*haltChannel)(int) = nullptr;
    int (*playing)(int) = nullptr;
    void (*pause)(int) = nullptr;
    void (*resume)(int) = nullptr;
    void (*freeChunk)(Mix_Chunk*) = nullptr;
    void (*closeAudio)() = nullptr;

    bool load(std::string& error) {
        lib = SDL_LoadObject("libSDL2_mixer-2.0.so.0");
        if (!lib) {
            error = SDL_GetError();
            return false;
        }
        bool ok = true;
        auto get = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(SDL_LoadFunction(lib, name));
            ok = ok && fn;
        };
        get(openAudioDevice, "Mix_OpenAudioDevice");
        get(allocateChannels, "Mix_AllocateChannels");
        get(quickLoadRaw, "Mix_QuickLoad_RAW");
        get(playChannelTimed, "Mix_PlayChannelTimed");
        get(volume, "Mix_Volume");
        get(haltChannel, "Mix_HaltChannel");
        get(playing, "Mix_Playing");
        get(pause, "Mix_Pause");
        get(resume, "Mix_Resume");
        get(freeChunk, "Mix_FreeChunk");
        get(closeAudio, "Mix_CloseAudio");
        if (!ok) error = "libSDL2_mixer lacks a function this game uses";
        return ok;
    }
    // The library stays loaded: unloading it buys nothing at exit.
};

SdlAudio::SdlAudio(std::string assetsDir) : mix_(std::make_unique<Mixer>()), assetsDir_(std::move(assetsDir)) {}

SdlAudio::~SdlAudio() {
    if (loader_.joinable()) loader_.join();
    if (opened_) {
        mix_->haltChannel(-1);
        for (auto& [name, c] : chunks_) mix_->freeChunk(c);
        mix_->closeAudio();
    }
    if (ready() && !silent()) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::start(std::function<void(const std::string&)> warn) {
    if (started()) return;
    warn_ = std::move(warn);
    loader_ = std::thread([this] { load(); });
}

namespace {
// Without a sound card or a sound server, opening a device only fills the
// terminal with the sound library's complaints: look first.
bool soundPossible(std::string& why) {
    if (const char* d = std::getenv("SDL_AUDIODRIVER"); d && *d) return true;  // a driver asked for: let SDL try it
    namespace fs = std::filesystem;
    std::error_code ec;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"))
        for (const char* server : {"pulse/native", "pipewire-0"})
            if (fs::exists(fs::path(run) / server, ec)) return true;
    for (auto& e : fs::directory_iterator("/dev/snd", ec))
        if (e.path().filename().string().rfind("pcm", 0) == 0) return true;
    why = "no sound card and no sound server";
    return false;
}
}  // namespace

void SdlAudio::load() {
    if (!soundPossible(loadError_) || !mix_->load(loadError_)) {
        silent_.store(true, std::memory_order_release);
        ready_.store(true, std::memory_order_release);
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        loadError_ = SDL_GetError();
        silent_.store(true, std::memory_order_release);
        ready_.store(true, std::memory_order_release);
        return;
    }
    // No format changes allowed: SDL converts to the device, and the clips
    // are made in exactly this format.
    if (mix_->openAudioDevice(kAudioRate, AUDIO_S16SYS, 2, kAudioBufferFrames, nullptr, 0) != 0) {
        loadError_ = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        silent_.store(true, std::memory_order_release);
        ready_.store(true, std::memory_order_release);
        return;
    }
    opened_ = true;
    mix_->allocateChannels(32);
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
        if (Mix_Chunk* c = mix_->quickLoadRaw(reinterpret_cast<Uint8*>(buf.data()), Uint32(buf.size() * 2)))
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
    int ch = mix_->playChannelTimed(-1, it->second, loop ? -1 : 0, -1);
    if (ch < 0 || size_t(ch) >= channelVoice_.size()) return 0;
    mix_->volume(ch, int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    channelVoice_[size_t(ch)] = voice;
    if (paused_) mix_->pause(ch);
    return voice;
}

int SdlAudio::channelOf(unsigned voice) const {
    if (!ready() || silent() || voice == 0) return -1;
    for (size_t ch = 0; ch < channelVoice_.size(); ++ch)
        if (channelVoice_[ch] == voice && mix_->playing(int(ch))) return int(ch);
    return -1;
}

void SdlAudio::stop(unsigned voice) {
    std::erase_if(pending_, [voice](const Pending& p) { return p.voice == voice; });
    int ch = channelOf(voice);
    if (ch >= 0) {
        mix_->haltChannel(ch);
        channelVoice_[size_t(ch)] = 0;
    }
}

void SdlAudio::setPaused(bool paused) {
    paused_ = paused;
    if (ready() && !silent()) {
        if (paused) mix_->pause(-1);
        else mix_->resume(-1);
    }
}

}  // namespace th::sdl
