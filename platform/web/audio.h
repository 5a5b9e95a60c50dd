#pragma once
// Sound through Web Audio: clips are synthesised from the same recipes as on
// the desktop and handed to the page as sample arrays. The page has one
// thread, so clips are made a few milliseconds a frame from the first frame
// on (the ones a play waits for first), never all at once in a frame.
// Browsers allow sound only after a gesture, so plays asked for before the
// first touch wait, and so does a play whose clip is not made yet; when it
// can, it starts by the rule every backend shares (audio::startsLate).
#include "layer.h"
#include <map>
#include <string>
#include <vector>

#include "../app_loop.h"
#include "../audio/synth.h"
#include "../engine.h"

namespace th::web {

class WebAudio : public AppAudio {
public:
    // Milliseconds of clip making a frame, at most one slice over.
    static constexpr double kMakeMsPerFrame = 3;

    explicit WebAudio(std::string assetsDir) : assetsDir_(std::move(assetsDir)) {}
    // From inside a touch, click or key handler: the page may now make sound.
    void unlock();
    bool unlocked() const { return unlocked_; }
    void setPaused(bool paused) override;
    // Nothing to open: the context waits for the first gesture. Clips are
    // made from now on.
    void start(std::function<void(const std::string&)> warn) override;
    bool started() const override { return bool(warn_); }
    // Once a frame: makes clips for a few milliseconds, and starts the plays
    // that waited for one just made.
    void pump() override;

    unsigned play(const std::string& clip, float volume, bool loop) override;
    void stop(unsigned voice) override;
    void setVolume(unsigned voice, float volume) override;
    void setOutput(float gain, bool mono) override;

private:
    struct Waiting {
        unsigned voice;
        std::string clip;
        float volume;
        bool loop;
        double askedAt;  // ms, the page's clock
    };
    struct Clip {
        enum class State { ToMake, Made, Failed } state = State::ToMake;
        int id = -1;
        double duration = 0;
    };
    Clip& clip(const std::string& name) { return clips_[name]; }
    // The next clip to make: one a play waits for, else the next of the list.
    const std::string* nextToMake();
    // One slice of making clips (or of handing a made one to the page);
    // false when there is nothing left to do.
    bool work();
    void startWaiting();

    std::string assetsDir_;
    std::map<std::string, Clip> clips_;
    std::vector<std::string> toMake_;
    std::string making_;  // the clip being made or handed over ("" when none)
    audio::ClipMaker maker_;
    audio::Pcm pcm_;      // a made clip, `handed_` frames of it handed to the page
    size_t handed_ = 0;
    std::vector<Waiting> waiting_;
    std::function<void(const std::string&)> warn_;
    unsigned nextVoice_ = 1;
    int nextClip_ = 0;
    bool unlocked_ = false, paused_ = false;
};

}  // namespace th::web
