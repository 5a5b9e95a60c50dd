#pragma once
// Sound through SDL's audio device, summed by the game's own mixer
// (platform/audio/mixer.h: one ceiling and a limiter over everything). The device is opened and the clips synthesised on
// a loader thread, which the loop starts only after the first frame is shown
// (opening a missing device alone can take ~100 ms, the clips ~350 ms of CPU).
// Clips that something has asked to play are made first (the menu's music),
// and each clip can be played as soon as it is made. Plays asked for before
// their clip is ready are started when it is, by the rule every backend
// shares (audio::startsLate).
#include "layer.h"
#include <SDL.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../app_loop.h"
#include "../audio/mixer.h"
#include "../engine.h"

namespace th::sdl {

// 512 frames at 44.1 kHz: ~11.6 ms a buffer, so a tap is heard in ~25 ms.
inline constexpr int kAudioRate = 44100;
inline constexpr int kAudioBufferFrames = 512;

class SdlAudio : public AppAudio {
public:
    explicit SdlAudio(std::string assetsDir);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Starts the loader thread (once). `warn` gets the one line when there is
    // no device, and one line for each recipe that cannot be made.
    void start(std::function<void(const std::string&)> warn) override;
    bool started() const override { return loader_.joinable() || ready(); }
    // Once a frame on the main thread: takes the clips made since, and starts
    // the plays that waited for them.
    void pump() override;
    // Waits until every clip is made (tests).
    void waitReady();
    // Every clip is made (or there is no device).
    bool ready() const { return done_.load(std::memory_order_acquire); }
    bool silent() const { return silent_.load(std::memory_order_acquire); }
    void setPaused(bool paused) override;

    unsigned play(const std::string& clip, float volume, bool loop) override;
    void stop(unsigned voice) override;
    void setVolume(unsigned voice, float volume) override;
    void setOutput(float gain, bool mono) override;
    // Samples made while playing (speech), played once at full volume; from any
    // thread. 0 when there is no device.
    unsigned playSamples(std::vector<int16_t> stereo);
    void stopSamples(unsigned voice);
    // The mixer's slot playing a voice, or -1 (tests).
    int channelOf(unsigned voice) const;
    // The clips in the order the loader made them (tests).
    std::vector<std::string> madeInOrder() const;

private:
    struct Pending {
        unsigned voice;
        std::string clip;
        float volume;
        bool loop;
        uint64_t askedAt;  // SDL ticks
    };
    struct Made {
        std::string clip;
        std::vector<int16_t> samples;
        std::string error;
    };
    void load();
    bool openDevice();
    // The next clip for the loader: one asked for, else the next in name order.
    bool nextClip(std::string& clip);
    void ask(const std::string& clip);
    bool hasClip(const std::string& clip) const;
    double clipSeconds(const std::string& clip) const;
    static void fill(void* self, Uint8* stream, int bytes);  // the device's thread
    unsigned start(unsigned voice, const std::string& clip, float volume, bool loop);
    bool deviceReady() const { return deviceReady_.load(std::memory_order_acquire); }

    std::string assetsDir_;
    std::function<void(const std::string&)> warn_;
    std::thread loader_;
    std::atomic<bool> deviceReady_{false}, silent_{false}, done_{false};
    std::string loadError_;  // written by the loader before deviceReady_

    // Shared with the loader, under mutex_.
    mutable std::mutex mutex_;
    std::vector<std::string> toMake_;  // clips not yet begun, in name order
    std::deque<std::string> asked_;    // clips something wants to play
    std::vector<Made> made_;           // made, not yet taken by pump()
    std::vector<std::string> order_;
    bool stopping_ = false;

    // Shared with the device's callback, under mixMutex_ (held for one buffer's sum).
    mutable std::mutex mixMutex_;
    audio::Mixer mixer_{kAudioRate};
    SDL_AudioDeviceID device_ = 0;
    unsigned nextSamples_ = 1u << 31;  // voices of playSamples, apart from play()'s (under mixMutex_)

    // Main thread only.
    std::vector<Pending> pending_;
    unsigned nextVoice_ = 1;
    bool opened_ = false, paused_ = false, reported_ = false;
    bool allTaken_ = false;  // every clip there will be is in the mixer
};

}  // namespace th::sdl
