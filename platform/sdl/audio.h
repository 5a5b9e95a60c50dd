#pragma once
// Sound through SDL2_mixer. The device is opened and every clip synthesised on
// a loader thread, so the first frame does not wait for either (opening a
// missing device alone can take ~100 ms). Plays asked for before it is ready
// are started when it is: a looping one (the music) from its start, a short
// one only if it would still be heard.
#include "layer.h"
#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../app_loop.h"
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

    // Starts the loader thread (once). `warn` gets the one line when there is no device.
    void start(std::function<void(const std::string&)> warn) override;
    bool started() const override { return loader_.joinable() || ready(); }
    // Once a frame on the main thread: starts plays that waited for the loader.
    void pump() override;
    // Waits for the loader (tests).
    void waitReady();
    bool ready() const { return ready_.load(std::memory_order_acquire); }
    bool silent() const { return silent_.load(std::memory_order_acquire); }
    void setPaused(bool paused) override;

    unsigned play(const std::string& clip, float volume, bool loop) override;
    void stop(unsigned voice) override;
    // The channel playing a voice, or -1 (tests).
    int channelOf(unsigned voice) const;

private:
    struct Pending {
        unsigned voice;
        std::string clip;
        float volume;
        bool loop;
        uint64_t askedAt;  // SDL ticks
    };
    void load();
    struct Mixer;
    std::unique_ptr<Mixer> mix_;
    unsigned start(unsigned voice, const std::string& clip, float volume, bool loop);

    std::string assetsDir_;
    std::function<void(const std::string&)> warn_;
    std::thread loader_;
    std::atomic<bool> ready_{false}, silent_{false};
    std::string loadError_;
    std::vector<std::string> recipeErrors_;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::vector<std::vector<int16_t>> buffers_;
    std::vector<unsigned> channelVoice_;  // voice on each channel
    std::vector<Pending> pending_;
    unsigned nextVoice_ = 1;
    bool opened_ = false, paused_ = false, reported_ = false;
};

}  // namespace th::sdl
