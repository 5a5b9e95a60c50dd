/*
 * Plays sound clips that are synthesised while the game runs. A loader thread opens the device and
 * makes the clips, those asked for first; pump(), on the main thread, moves finished clips into
 * the mixer and starts the plays that waited for them; SDL's audio thread pulls mixed samples
 * through fill(). mutex_ guards what passes between loader and main thread, and mixMutex_ guards
 * the mixer against the audio callback. Nothing is made before start(), and finished clips stay
 * unheard until pump() is called.
 */
#include "audio.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "../engine_internal.h"
#include "../audio/synth.h"

namespace th::sdl {

using audio::Pcm;
using audio::clipNames;
using audio::synthesiseClip;

SdlAudio::SdlAudio(std::string assetsDir) : assetsDir_(std::move(assetsDir)) {}

SdlAudio::~SdlAudio() {
    {
        // The loader finishes the clip in hand and makes no more.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // The join comes before opened_ and device_ are read, since the loader writes them. Closing
    // the device then ends the callbacks before the mixer they use is destroyed.
    if (loader_.joinable()) loader_.join();
    if (opened_) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudio::start(std::function<void(const std::string&)> warn) {
    if (started()) return;
    warn_ = std::move(warn);
    {
        std::lock_guard lock(mutex_);
        toMake_ = clipNames(assetsDir_);
        // Plays requested before start() were not queued by play(), so their clips are asked for
        // here and get made first.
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
    // With an error code, a missing /dev/snd gives an empty range instead of an exception, and the
    // search falls through to the reason below.
    for (auto& e : fs::directory_iterator("/dev/snd", ec))
        if (e.path().filename().string().rfind("pcm", 0) == 0) return true;
    why = "no sound card and no sound server";
    return false;
}
}  // namespace

void SdlAudio::fill(void* self, Uint8* stream, int bytes) {
    auto* a = static_cast<SdlAudio*>(self);
    std::lock_guard lock(a->mixMutex_);
    // A stereo frame of 16-bit samples is 4 bytes, so a 4096-byte request mixes 1024 frames.
    a->mixer_.mix(reinterpret_cast<int16_t*>(stream), size_t(bytes) / 4);
}

bool SdlAudio::openDevice() {
    if (!soundPossible(loadError_)) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        loadError_ = SDL_GetError();
        return false;
    }
    // No format changes allowed: SDL converts to the device, and the clips
    // are made in exactly this format.
    SDL_AudioSpec want{};
    want.freq = kAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kAudioBufferFrames;
    want.callback = &SdlAudio::fill;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device_ == 0) {
        loadError_ = SDL_GetError();
        // Undone here because the destructor shuts the subsystem down only when opened_ is set.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    opened_ = true;  // paused until the main thread takes it (pump)
    return true;
}

// Gives the loader its next clip: asked-for names in order, then whatever remains. False ends the
// loader, either because it is stopping or because nothing is left to make.
bool SdlAudio::nextClip(std::string& clip) {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    auto take = [&](const std::string& name) {
        auto it = std::find(toMake_.begin(), toMake_.end(), name);
        if (it == toMake_.end()) return false;  // made already, or no such recipe
        clip = *it;
        // A name leaves the list when taken, so a clip asked for twice is made once. `name` may
        // refer to the very element erased here, so it must not be used after this.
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
        // silent_ and loadError_ are written before deviceReady_ is released, so a thread that
        // acquires deviceReady_ as true also sees both.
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
            // On failure the samples stay empty and m.error goes along with the clip, for pump()
            // to report from the main thread.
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

// Waits for the loader to end, but the clips it made still need a pump() to reach the mixer.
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
        // The device opens paused, so this starts the sound, or applies a setPaused() that came
        // before the device was ready.
        if (!silent()) SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);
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
        // Swapping keeps the lock short, so the loader can go on handing over clips while these
        // are added to the mixer.
        made.swap(made_);
    }
    for (auto& m : made) {
        if (!m.error.empty()) {
            if (warn_) warn_("sound recipe: " + m.error);
            continue;
        }
        // The buffer is wrapped before mixMutex_ is taken, so the audio callback isn't kept
        // waiting for an allocation.
        auto samples = std::make_shared<const std::vector<int16_t>>(std::move(m.samples));
        std::lock_guard lock(mixMutex_);
        mixer_.addClip(m.clip, std::move(samples));
    }
    // Once this is true, a name the mixer lacks will get no clip: play() answers 0 for it, and the
    // loop below drops plays waiting for it.
    allTaken_ = allMade;
    if (pending_.empty()) return;
    uint64_t now = SDL_GetTicks64();
    std::vector<Pending> waiting;
    for (auto& p : pending_) {
        if (hasClip(p.clip)) {
            double length = clipSeconds(p.clip);
            // Times are in milliseconds and the length in seconds: asked at 3500 and now 5000 is
            // 1.5 seconds late. A play that is not to start so late is dropped.
            if (audio::startsLate(p.loop, double(now - p.askedAt) / 1000, length)) start(p.voice, p.clip, p.volume, p.loop);
        } else if (!allTaken_) {
            waiting.push_back(std::move(p));  // its clip is still being made
        }
    }
    pending_ = std::move(waiting);
}

// Returns 0 when nothing will play. Otherwise the voice number is valid at once, even while the
// clip is still being made, so stop() and setVolume() already work on it.
unsigned SdlAudio::play(const std::string& clip, float volume, bool loop) {
    if (allTaken_ && !hasClip(clip)) return 0;  // silent, or no such clip
    unsigned voice = nextVoice_++;
    if (hasClip(clip)) return start(voice, clip, volume, loop);
    pending_.push_back({voice, clip, volume, loop, SDL_GetTicks64()});
    if (started()) ask(clip);
    return voice;
}

bool SdlAudio::hasClip(const std::string& clip) const {
    std::lock_guard lock(mixMutex_);
    return mixer_.hasClip(clip);
}

double SdlAudio::clipSeconds(const std::string& clip) const {
    std::lock_guard lock(mixMutex_);
    // The cast comes before the division, so half of kAudioRate in frames gives 0.5 seconds, not
    // 0.
    return double(mixer_.clipFrames(clip)) / kAudioRate;
}

// Keeps the number play() handed out, so a voice started later by pump() answers to the one the
// caller holds. Takes mixMutex_ itself, so call it with that lock free.
unsigned SdlAudio::start(unsigned voice, const std::string& clip, float volume, bool loop) {
    std::lock_guard lock(mixMutex_);
    return mixer_.play(voice, clip, volume, loop) ? voice : 0;
}

int SdlAudio::channelOf(unsigned voice) const {
    if (!deviceReady() || silent() || voice == 0) return -1;
    std::lock_guard lock(mixMutex_);
    return mixer_.slotOf(voice);
}

void SdlAudio::stop(unsigned voice) {
    // A waiting play must go too, or pump() would start it after it had been stopped.
    std::erase_if(pending_, [voice](const Pending& p) { return p.voice == voice; });
    std::lock_guard lock(mixMutex_);
    mixer_.stop(voice);
}

void SdlAudio::setVolume(unsigned voice, float volume) {
    // A play still waiting takes the new volume with it when pump() starts it.
    for (auto& p : pending_)
        if (p.voice == voice) p.volume = volume;
    std::lock_guard lock(mixMutex_);
    mixer_.setVolume(voice, volume);
}

// Plays ready-made samples with no clip name, so there is nothing to wait for and the voice never
// enters pending_; that is why stopSamples() leaves that list alone. Its numbers come from a
// separate counter.
unsigned SdlAudio::playSamples(std::vector<int16_t> stereo) {
    if (silent()) return 0;
    std::lock_guard lock(mixMutex_);
    unsigned voice = nextSamples_++;
    return mixer_.play(voice, std::make_shared<const std::vector<int16_t>>(std::move(stereo)), 1, false) ? voice : 0;
}

void SdlAudio::stopSamples(unsigned voice) {
    std::lock_guard lock(mixMutex_);
    mixer_.stop(voice);
}

void SdlAudio::setOutput(float gain, bool mono) {
    std::lock_guard lock(mixMutex_);
    mixer_.setOutput(gain, mono);
}

void SdlAudio::setPaused(bool paused) {
    // Remembered even when there is no device yet; pump() applies it on its first pass after the
    // device is ready.
    paused_ = paused;
    if (deviceReady() && !silent()) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

}  // namespace th::sdl
