#pragma once
// The engine as game code sees it: scene objects, behaviours, the frame loop,
// the game clock, waiting routines, scene loading and the systems (input,
// triggers, tweens). Its plumbing (the object table, the behaviours' life
// cycle) is in engine_internal.h, for platform/ alone. One frame, in this order:
//   1. clock advances by the frame's step
//   2. pending behaviours start
//   3. trigger entries
//   4. pointer and key input (press, drag, release, button clicks, Back)
//   5. every-frame updates
//   6. due waiting routines
//   7. tweens and their completions
//   8. deferred destruction and removed behaviours are freed
//   9. a requested scene load happens
// Drawing (window or screenshot) follows the frame, outside the engine.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "behaviour.h"
#include "log.h"
#include "object.h"
#include "random.h"
#include "services.h"
#include "speech.h"

namespace th {

class Tweens;
class Input;
class Triggers;
class SceneLibrary;
class SceneCache;
class EngineCore;

// Told when sounds start and stop; the headless engine has none.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual unsigned play(const std::string& clip, float volume, bool loop) = 0;  // voice, 0 = none
    virtual void stop(unsigned voice) = 0;
    virtual void setVolume(unsigned /*voice*/, float /*volume*/) {}
    // The level over the whole mix (0 to 1, under its ceiling) and both ears as one.
    virtual void setOutput(float /*gain*/, bool /*mono*/) {}
};

struct EngineConfig {
    uint64_t seed = 1;
    bool strict = false;
    std::string assetsDir;  // folder holding scenes/, art/, sounds/
    // Scene files checked once and kept, for runs that make many engines (the
    // fuzzers); none: every load reads and checks its file.
    std::shared_ptr<SceneCache> sceneCache;
    std::string language = "en";  // a code of the string tables (text/strings.h)
};

class Engine {
public:
    Engine(const Registry& registry, EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const Registry& registry() const { return registry_; }
    Log& log() { return log_; }
    Random& random() { return random_; }
    Services& services() { return services_; }
    // Words said to the child (recorded, then handed to the speech backend).
    Speech& speech() { return speech_; }
    Tweens& tweens() { return *tweens_; }
    Input& input() { return *input_; }
    Triggers& triggers() { return *triggers_; }
    SceneLibrary& scenes() { return *scenes_; }
    const EngineConfig& config() const { return config_; }
    // The game's values that outlive a scene (its process-wide fields, see
    // per_launch.h), one per key: made on first use from T's default, owned by
    // this engine and gone with it, so a new engine starts from nothing.
    template <class T>
    T& launchValue(const void* key);
    // The engine of the launch: the one running a frame now, else the newest alive.
    static Engine* current();

    // Clock. A backend calls frame() once a frame.
    double time() const { return time_; }
    float deltaTime() const { return dt_; }
    uint64_t frameCount() const { return frames_; }
    void frame(float dt);

    // Objects.
    Obj create(std::string name, Obj parent = {});
    Obj find(std::string_view name);      // a miss is a scene fault, logged once
    Obj tryFind(std::string_view name);   // a miss is fine
    std::vector<Obj> findWithTag(std::string_view tag);
    // Live objects in scene order (roots in order, each followed by its children).
    std::vector<Obj> objects();
    size_t liveObjectCount() const;
    size_t liveBehaviourCount() const;
    size_t routineCount() const;

    // Behaviours.
    Behaviour* addBehaviour(Obj o, const ClassInfo& info);
    Behaviour* addBehaviour(Obj o, std::type_index type);
    void removeBehaviour(Behaviour* b);
    void callMethod(Obj target, std::string_view method, const std::string& arg = {});
    void wait(Behaviour* owner, float seconds, std::function<void()> then);

    // Scenes. loadScene is deferred to the end of the frame; a build index
    // without a scene is logged as an error and nothing changes.
    void loadScene(int index);
    // Asked with every deferred load's build index; returns the one to load.
    void setLoadRedirect(std::function<int(int)> redirect) { loadRedirect_ = std::move(redirect); }
    // Loads at once; returns false (and leaves everything as it was) on error.
    bool loadSceneNow(int index, std::string* error = nullptr);
    int sceneIndex() const { return sceneIndex_; }
    uint64_t loadCount() const { return loads_; }  // scene loads so far
    const std::string& sceneName() const { return sceneName_; }
    Color backdrop() const { return backdrop_; }
    // A change of scene is seen as a fade: the new scene is there at once (a
    // load keeps its timing, and what can be touched is the new scene's), under
    // its own backdrop colour that clears over fadeSeconds of game time. Not at the first
    // load, nor when a scene loads itself again (the mini game's turns).
    // fade() is how much the colour covers now: 1 at the load, 0 once clear.
    static constexpr float kFadeSeconds = 0.3f;
    float fade() const;
    void setFadeSeconds(float s) { fadeSeconds_ = s > 0 ? s : 0; }
    float fadeSeconds() const { return fadeSeconds_; }
    bool paused() const { return paused_; }
    void setPaused(bool p) { paused_ = p; }

    // Calm motion, a grown-up's choice: the game plays gentler motion, and
    // endless loops (looping tweens, fixed as each starts, and the scrollers)
    // play at loopPace().
    static constexpr float kCalmLoopPace = 0.5f;
    void setCalm(bool on) { calm_ = on; }
    bool calm() const { return calm_; }
    float loopPace() const { return calm_ ? kCalmLoopPace : 1.0f; }

    // The language every text comes from: labels with a key change at once.
    // False, and nothing changes, for a code with no table or one whose table
    // cannot be read (that one is a warning, once).
    bool setLanguage(std::string_view code);

    // Shared materials' texture offsets.
    Vec2 materialOffset(const std::string& material) const;
    void setMaterialOffset(const std::string& material, Vec2 offset);

    // Sound output, set by a backend that has one.
    void setAudio(AudioBackend* a) {
        audio_ = a;
        if (a) a->setOutput(outputGain_, mono_);
    }
    AudioBackend* audio() const { return audio_; }
    // Two volumes over the scenes' own: the music's and every other sound's
    // (0 to 1). Playing sounds follow at once.
    void setVolumes(float music, float sounds);
    float musicVolume() const { return musicVolume_; }
    float soundsVolume() const { return soundsVolume_; }
    float volumeOf(const Sound& s) const { return s.volume * (s.music ? musicVolume_ * musicDuck_ : soundsVolume_); }
    // The music turned down under spoken words (1: not at all).
    void setMusicDuck(float duck);
    float musicDuck() const { return musicDuck_; }
    // Over everything played: a quieter level and mono (handed to the backend).
    void setOutput(float gain, bool mono);
    float outputGain() const { return outputGain_; }
    bool mono() const { return mono_; }

    // The plumbing behind Obj, the loader and the systems (engine_internal.h).
    EngineCore& core() { return *core_; }

private:
    friend class EngineCore;

    const Registry& registry_;
    EngineConfig config_;
    Log log_;
    Random random_;
    Services services_;
    Speech speech_;
    std::unique_ptr<Tweens> tweens_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<Triggers> triggers_;
    std::unique_ptr<SceneLibrary> scenes_;
    AudioBackend* audio_ = nullptr;

    double time_ = 0;
    float dt_ = 0;
    uint64_t frames_ = 0;
    int sceneIndex_ = -1;
    std::string sceneName_;
    Color backdrop_{0.85f, 0.93f, 1, 1};
    int pendingLoad_ = -1;
    std::function<int(int)> loadRedirect_;
    float musicVolume_ = 1, soundsVolume_ = 1, musicDuck_ = 1, outputGain_ = 1;
    bool mono_ = false;
    void refreshVolumes();
    uint64_t loads_ = 0;
    double fadeFrom_ = -1;  // game time of the last change of scene
    float fadeSeconds_ = kFadeSeconds;
    bool paused_ = false;
    bool calm_ = false;
    std::vector<std::pair<std::string, Vec2>> materials_;
    std::vector<std::pair<const void*, std::shared_ptr<void>>> launchValues_;
    // Last, so objects and behaviours go before the systems they use.
    std::unique_ptr<EngineCore> core_;
};

template <class T>
T& Engine::launchValue(const void* key) {
    for (auto& [k, v] : launchValues_)
        if (k == key) return *static_cast<T*>(v.get());
    auto made = std::make_shared<T>();
    launchValues_.emplace_back(key, made);
    return *made;
}

// Behaviour templates that need the engine.
template <class T>
T* Obj::get() const {
    return static_cast<T*>(firstBehaviour([](Behaviour& b) { return dynamic_cast<T*>(&b) != nullptr; }));
}
template <class T>
T* Obj::add() const {
    if (!alive()) return nullptr;
    return static_cast<T*>(e_->addBehaviour(*this, typeid(T)));
}
template <class T>
void Obj::remove() const {
    if (auto* b = get<T>()) e_->removeBehaviour(b);
}

}  // namespace th
