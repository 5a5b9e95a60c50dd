#pragma once
// Speech on the desktop: espeak-ng's library, opened at run time only when
// speech is first wanted (it is off by default here: its voice is a poor
// one), in the game's own process: no speech server is started and no file
// is written. Lines are synthesised on a thread of their own and played as
// a voice of the game's mixer, so they sit under the same ceiling and pause
// with the rest of the sound.
#include "layer.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../speech.h"

namespace th::sdl {

class SdlAudio;

// Where a made line goes: played (a voice, 0 for none), and stopped.
struct SpeechOut {
    std::function<unsigned(std::vector<int16_t> stereo)> play;
    std::function<void(unsigned voice)> stop;
};
SpeechOut speechOut(SdlAudio& audio);

class EspeakSpeech : public SpeechBackend {
public:
    explicit EspeakSpeech(SpeechOut out) : out_(std::move(out)) {}
    ~EspeakSpeech() override;
    EspeakSpeech(const EspeakSpeech&) = delete;
    EspeakSpeech& operator=(const EspeakSpeech&) = delete;

    bool hasVoice(const std::string& language) override;
    void speak(const std::string& text, const std::string& language) override;
    void cancel() override;
    // Waits until the lines asked for are handed to the mixer (tests).
    void waitIdle();

private:
    struct Lib;
    bool open();  // main thread, once
    void run();

    SpeechOut out_;
    Lib* lib_ = nullptr;
    bool tried_ = false;
    std::map<std::string, bool> voices_;  // main thread: which languages have a voice
    std::thread worker_;
    std::mutex mutex_;
    std::mutex libMutex_;  // the library is not for two threads at once
    std::condition_variable wake_;
    std::string text_, language_;  // the next line; empty: none
    bool busy_ = false, stopping_ = false;
    std::atomic<unsigned> generation_{0};  // a cancel or a new line stops the one being made
    unsigned voice_ = 0;                    // the mixer voice saying the last line (worker, under mutex_)
};

}  // namespace th::sdl
