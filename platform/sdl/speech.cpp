#include "speech.h"

#include <espeak-ng/speak_lib.h>

#include <cmath>
#include <type_traits>
#include <vector>

#include "audio.h"

namespace th::sdl {

// The few calls the game makes, found at run time: linking the library would
// load it (and its own sound output) into every run, speech on or not.
struct EspeakSpeech::Lib {
    void* handle = nullptr;
    int (*initialize)(espeak_AUDIO_OUTPUT, int, const char*, int) = nullptr;
    void (*setSynthCallback)(t_espeak_callback*) = nullptr;
    espeak_ERROR (*setVoiceByName)(const char*) = nullptr;
    espeak_ERROR (*setParameter)(espeak_PARAMETER, int, int) = nullptr;
    espeak_ERROR (*synth)(const void*, size_t, unsigned, espeak_POSITION_TYPE, unsigned, unsigned, unsigned*,
                          void*) = nullptr;
    espeak_ERROR (*terminate)() = nullptr;
    int rate = 22050;
};

namespace {
// Where the synthesis callback puts its samples (one line at a time, on the worker).
struct Making {
    std::vector<int16_t>* out = nullptr;
    const std::atomic<unsigned>* generation = nullptr;
    unsigned mine = 0;
};
thread_local Making making;

int collect(short* wav, int n, espeak_EVENT*) {
    if (making.generation && making.generation->load() != making.mine) return 1;  // cut off: stop making it
    if (wav && n > 0 && making.out) making.out->insert(making.out->end(), wav, wav + n);
    return 0;
}
}  // namespace

SpeechOut speechOut(SdlAudio& audio) {
    return {[&audio](std::vector<int16_t> s) { return audio.playSamples(std::move(s)); },
            [&audio](unsigned v) { audio.stopSamples(v); }};
}

bool EspeakSpeech::open() {
    if (tried_) return lib_ != nullptr;
    tried_ = true;
    auto* l = new Lib;
    l->handle = SDL_LoadObject("libespeak-ng.so.1");
    bool ok = l->handle != nullptr;
    auto get = [&](auto& fn, const char* name) {
        if (ok) fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(SDL_LoadFunction(l->handle, name));
        ok = ok && fn;
    };
    get(l->initialize, "espeak_Initialize");
    get(l->setSynthCallback, "espeak_SetSynthCallback");
    get(l->setVoiceByName, "espeak_SetVoiceByName");
    get(l->setParameter, "espeak_SetParameter");
    get(l->synth, "espeak_Synth");
    get(l->terminate, "espeak_Terminate");
    // DONT_EXIT: a damaged voice file is an error returned, not the end of the game.
    if (ok) l->rate = l->initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (!ok || l->rate <= 0) {
        if (l->handle) SDL_UnloadObject(l->handle);
        delete l;
        return false;
    }
    l->setSynthCallback(collect);
    l->setParameter(espeakRATE, 150, 0);  // a little slower than its usual pace, for a child
    lib_ = l;
    worker_ = std::thread([this] { run(); });
    return true;
}

EspeakSpeech::~EspeakSpeech() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        ++generation_;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    if (lib_) {
        std::lock_guard libLock(libMutex_);
        lib_->terminate();
        delete lib_;  // the library stays loaded: unloading it buys nothing at exit
    }
}

bool EspeakSpeech::hasVoice(const std::string& language) {
    auto it = voices_.find(language);
    if (it != voices_.end()) return it->second;
    bool has = false;
    if (open()) {
        std::lock_guard lock(libMutex_);
        has = lib_->setVoiceByName(language.c_str()) == EE_OK;
    }
    return voices_[language] = has;
}

void EspeakSpeech::speak(const std::string& text, const std::string& language) {
    if (!hasVoice(language)) return;
    {
        std::lock_guard lock(mutex_);
        text_ = text;
        language_ = language;
        ++generation_;
    }
    wake_.notify_all();
}

void EspeakSpeech::cancel() {
    std::lock_guard lock(mutex_);
    text_.clear();
    ++generation_;
    if (voice_) out_.stop(voice_);
    voice_ = 0;
}

void EspeakSpeech::waitIdle() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] { return text_.empty() && !busy_; });
}

void EspeakSpeech::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !text_.empty(); });
        if (stopping_) return;
        std::string text = std::move(text_), language = std::move(language_);
        text_.clear();
        unsigned mine = generation_.load();
        busy_ = true;
        lock.unlock();

        std::vector<int16_t> mono;
        {
            std::lock_guard libLock(libMutex_);
            lib_->setVoiceByName(language.c_str());
            making = {&mono, &generation_, mine};
            lib_->synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
            making = {};
        }
        // To the mixer's rate and both ears, by straight lines between its samples.
        std::vector<int16_t> stereo;
        double step = double(lib_->rate) / double(kAudioRate);
        size_t frames = mono.empty() ? 0 : size_t(double(mono.size() - 1) / step) + 1;
        stereo.reserve(frames * 2);
        for (size_t f = 0; f < frames; ++f) {
            double at = double(f) * step;
            size_t i = size_t(at);
            double t = at - double(i);
            double s = double(mono[i]) * (1 - t) + (i + 1 < mono.size() ? double(mono[i + 1]) * t : 0.0);
            int16_t v = int16_t(std::lround(s));
            stereo.insert(stereo.end(), {v, v});
        }

        lock.lock();
        busy_ = false;
        if (generation_.load() == mine && !stereo.empty()) {
            if (voice_) out_.stop(voice_);  // never two lines at once
            voice_ = out_.play(std::move(stereo));
        }
        wake_.notify_all();
    }
}

}  // namespace th::sdl
