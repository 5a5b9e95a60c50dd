#pragma once
// Sound through Web Audio: clips are synthesised from the same recipes as on
// the desktop and handed to the page as audio buffers. Browsers allow sound
// only after a gesture, so plays asked for before the first touch wait: a
// looping one (the music) starts from its beginning on that touch, a short one
// only if it would still be heard.
#if !defined(TH_LAYER_WEB)
#error "platform/web/ is the browser backend: only app/ in the web build includes it"
#endif
#include <map>
#include <string>
#include <vector>

#include "../app_loop.h"
#include "../engine.h"

namespace th::web {

class WebAudio : public AppAudio {
public:
    explicit WebAudio(std::string assetsDir) : assetsDir_(std::move(assetsDir)) {}
    // From inside a touch, click or key handler: the page may now make sound.
    void unlock();
    bool unlocked() const { return unlocked_; }
    void setPaused(bool paused) override;
    // Nothing to open: the context waits for the first gesture.
    void start(std::function<void(const std::string&)> warn) override { warn_ = std::move(warn); }
    bool started() const override { return bool(warn_); }
    // Once a frame: synthesises one more clip ahead of need, so that a first
    // play does not wait for it.
    void pump() override;

    unsigned play(const std::string& clip, float volume, bool loop) override;
    void stop(unsigned voice) override;

private:
    struct Pending {
        unsigned voice;
        std::string clip;
        float volume;
        bool loop;
        double askedAt;  // ms, the page's clock
    };
    int clipId(const std::string& clip, double* duration = nullptr);
    void start(unsigned voice, const std::string& clip, float volume, bool loop);

    std::string assetsDir_;
    struct Clip {
        int id = -1;  // -1: the recipe failed
        double duration = 0;
    };
    std::map<std::string, Clip> clips_;
    std::vector<std::string> toPrepare_;
    bool listed_ = false;
    std::vector<Pending> pending_;
    std::function<void(const std::string&)> warn_;
    unsigned nextVoice_ = 1;
    int nextClip_ = 0;
    bool unlocked_ = false, paused_ = false;
};

}  // namespace th::web
