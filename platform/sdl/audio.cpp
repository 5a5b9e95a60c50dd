#include "audio.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <type_traits>

#include "../engine_internal.h"
#include "../audio/synth.h"

namespace th::sdl {

using audio::Pcm;
using audio::clipNames;
using audio::synthesiseClip;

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
    {
        // The loader finishes the clip in hand and makes no more.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    if (loader_.joinable()) loader_.join();
    if (opened_) {
        mix_->haltChannel(-1);
        for (auto& [name, c] : chunks_) mix_->freeChunk(c);
        mix_->closeAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudio::start(std::function<void(const std::string&)> warn) {
    if (started()) return;
    warn_ = std::move(warn);
    {
        std::lock_guard lock(mutex_);
        toMake_ = clipNames(assetsDir_);
        for (auto& p : pending_) asked_.push_back(p.clip);
    }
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

bool SdlAudio::openDevice() {
    if (!soundPossible(loadError_) || !mix_->load(loadError_)) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        loadError_ = SDL_GetError();
        return false;
    }
    // No format changes allowed: SDL converts to the device, and the clips
    // are made in exactly this format.
    if (mix_->openAudioDevice(kAudioRate, AUDIO_S16SYS, 2, kAudioBufferFrames, nullptr, 0) != 0) {
        loadError_ = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    opened_ = true;
    mix_->allocateChannels(32);
    channelVoice_.assign(32, 0);
    return true;
}

bool SdlAudio::nextClip(std::string& clip) {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    auto take = [&](const std::string& name) {
        auto it = std::find(toMake_.begin(), toMake_.end(), name);
        if (it == toMake_.end()) return false;  // made already, or no such recipe
        clip = *it;
        toMake_.erase(it);
        return true;
    };
    while (!asked_.empty()) {
        std::string name = std::move(asked_.front());
        asked_.pop_front();
        if (take(name)) return true;
    }
    return !toMake_.empty() && take(toMake_.front());
}

void SdlAudio::ask(const std::string& clip) {
    std::lock_guard lock(mutex_);
    asked_.push_back(clip);
}

void SdlAudio::load() {
    if (!openDevice()) {
        silent_.store(true, std::memory_order_release);
        deviceReady_.store(true, std::memory_order_release);
        done_.store(true, std::memory_order_release);
        return;
    }
    deviceReady_.store(true, std::memory_order_release);
    std::string clip;
    while (nextClip(clip)) {
        Made m{clip, {}, {}};
        try {
            Pcm pcm;
            if (synthesiseClip(assetsDir_, clip, pcm, m.error, kAudioRate)) m.samples = std::move(pcm.samples);
            std::lock_guard lock(mutex_);
            order_.push_back(clip);
            made_.push_back(std::move(m));
        } catch (const std::bad_alloc&) {
            // Not enough memory to hand the clip over: the game goes on without it.
            std::lock_guard lock(mutex_);
            made_.push_back({clip, {}, "sounds/" + clip + ".json: not enough memory to make the clip"});
        }
    }
    done_.store(true, std::memory_order_release);
}

void SdlAudio::waitReady() {
    if (loader_.joinable()) loader_.join();
}

std::vector<std::string> SdlAudio::madeInOrder() const {
    std::lock_guard lock(mutex_);
    return order_;
}

void SdlAudio::pump() {
    if (!deviceReady()) return;
    if (!reported_) {
        reported_ = true;
        if (silent() && warn_) warn_("no audio device (" + loadError_ + "): the game plays silent");
    }
    if (silent()) {
        pending_.clear();
        allTaken_ = true;
        return;
    }
    bool allMade = ready();  // read before taking the last clips, so none is missed
    std::vector<Made> made;
    {
        std::lock_guard lock(mutex_);
        made.swap(made_);
    }
    for (auto& m : made) {
        if (!m.error.empty()) {
            if (warn_) warn_("sound recipe: " + m.error);
            continue;
        }
        auto& buf = buffers_[m.clip] = std::move(m.samples);
        if (Mix_Chunk* c = mix_->quickLoadRaw(reinterpret_cast<Uint8*>(buf.data()), Uint32(buf.size() * 2)))
            chunks_[m.clip] = c;
    }
    allTaken_ = allMade;
    if (pending_.empty()) return;
    uint64_t now = SDL_GetTicks64();
    std::vector<Pending> waiting;
    for (auto& p : pending_) {
        if (chunks_.count(p.clip)) {
            double length = double(buffers_[p.clip].size() / 2) / kAudioRate;
            if (audio::startsLate(p.loop, double(now - p.askedAt) / 1000, length)) start(p.voice, p.clip, p.volume, p.loop);
        } else if (!allTaken_) {
            waiting.push_back(std::move(p));  // its clip is still being made
        }
    }
    pending_ = std::move(waiting);
}

unsigned SdlAudio::play(const std::string& clip, float volume, bool loop) {
    if (allTaken_ && !chunks_.count(clip)) return 0;  // silent, or no such clip
    unsigned voice = nextVoice_++;
    if (chunks_.count(clip)) return start(voice, clip, volume, loop);
    pending_.push_back({voice, clip, volume, loop, SDL_GetTicks64()});
    if (started()) ask(clip);
    return voice;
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
    if (!deviceReady() || silent() || voice == 0) return -1;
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

void SdlAudio::setVolume(unsigned voice, float volume) {
    for (auto& p : pending_)
        if (p.voice == voice) p.volume = volume;
    int ch = channelOf(voice);
    if (ch >= 0) mix_->volume(ch, int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void SdlAudio::setPaused(bool paused) {
    paused_ = paused;
    if (deviceReady() && !silent()) {
        if (paused) mix_->pause(-1);
        else mix_->resume(-1);
    }
}

}  // namespace th::sdl
