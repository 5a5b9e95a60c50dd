#pragma once
// The engine: owns scene objects and behaviours, runs the frame loop, the game
// clock, waiting routines, scene loading and the systems (input, triggers,
// tweens). One frame, in this order:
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

namespace th {

class Tweens;
class Input;
class Triggers;
class SceneLibrary;

// Told when sounds start and stop; the headless engine has none.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual unsigned play(const std::string& clip, float volume, bool loop) = 0;  // voice, 0 = none
    virtual void stop(unsigned voice) = 0;
};

struct EngineConfig {
    uint64_t seed = 1;
    bool strict = false;
    std::string assetsDir;  // folder holding scenes/, art/, sounds/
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
    Tweens& tweens() { return *tweens_; }
    Input& input() { return *input_; }
    Triggers& triggers() { return *triggers_; }
    SceneLibrary& scenes() { return *scenes_; }
    const EngineConfig& config() const { return config_; }
    void setAudio(AudioBackend* a) { audio_ = a; }
    // Runs `fn` as the engine is destroyed, so process-wide game state that
    // remembers this engine can let go of it.
    void atShutdown(std::function<void()> fn) { atShutdown_.push_back(std::move(fn)); }
    AudioBackend* audio() const { return audio_; }

    // Clock.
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
    // Every live object in no particular order (cheaper than objects()).
    template <class F>
    void forEachLive(F&& f) {
        for (uint32_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].obj && !slots_[i].obj->dying) f(Obj(this, i, slots_[i].gen), *slots_[i].obj);
    }
    size_t liveBehaviourCount() const;
    size_t routineCount() const { return routines_.size(); }

    // Behaviours.
    Behaviour* addBehaviour(Obj o, const ClassInfo& info) { return attach(o, info, true); }
    // Attaches without waking when `wake` is false (the scene loader sets
    // editor values first, then wakes the scene's roots).
    Behaviour* attach(Obj o, const ClassInfo& info, bool wake);
    void wake(Obj root) { awakeIfActive(root); }
    Behaviour* addBehaviour(Obj o, std::type_index type);
    void removeBehaviour(Behaviour* b);
    void callMethod(Obj target, std::string_view method, const std::string& arg = {});
    void wait(Behaviour* owner, float seconds, std::function<void()> then);

    // Scenes. loadScene is deferred to the end of the frame; a build index
    // without a scene is logged as an error and nothing changes.
    void loadScene(int index);
    // Loads at once; returns false (and leaves everything as it was) on error.
    bool loadSceneNow(int index, std::string* error = nullptr);
    int sceneIndex() const { return sceneIndex_; }
    uint64_t loadCount() const { return loads_; }  // scene loads so far
    const std::string& sceneName() const { return sceneName_; }
    Color backdrop() const { return backdrop_; }
    bool paused() const { return paused_; }
    void setPaused(bool p) { paused_ = p; }

    // Shared materials' texture offsets.
    Vec2 materialOffset(const std::string& material) const;
    void setMaterialOffset(const std::string& material, Vec2 offset);

    // Used by Obj.
    // The handle check behind every Obj access: inline, it is on every hot path.
    ObjectData* data(uint32_t index, uint32_t gen) {
        if (index >= slots_.size()) return nullptr;
        Slot& s = slots_[index];
        ObjectData* d = s.obj.get();
        return s.gen == gen && d && !d->dying ? d : nullptr;
    }
    // Counts destructions and moves to another parent: a pointer from data(),
    // and whether an object is a root, stay as they were while it stands.
    uint64_t treeVersion() const { return treeVersion_; }
    void treeChanged() { ++treeVersion_; }
    Obj handle(uint32_t index);
    void destroy(Obj o);
    void setActive(Obj o, bool on);
    void soundPlay(Obj o);
    void soundStop(Obj o);
    bool soundPlaying(Obj o);
    void particlesPlay(Obj o);
    void particlesStop(Obj o);
    bool particlesPlaying(Obj o);
    void missingComponent(Obj o, const char* component);
    Sprite& scratchSprite() { return scratchSprite_ = Sprite{}; }
    Label& scratchLabel() { return scratchLabel_ = Label{}; }
    Button& scratchButton() { return scratchButton_ = Button{}; }
    BoxCollider& scratchCollider() { return scratchCollider_ = BoxCollider{}; }
    // Objects being created by the scene loader (not yet started).
    void setSceneInfo(int index, std::string name, Color backdrop);
    void clearSceneObjects();
    std::vector<uint32_t>& roots() { return roots_; }

private:
    struct Slot {
        uint32_t gen = 1;
        std::unique_ptr<ObjectData> obj;
    };
    struct Routine {
        Behaviour* owner;
        double due;
        uint64_t frame;  // created in this frame: resumes in a later one
        uint64_t order;
        std::function<void()> fn;
    };

    void startPending();
    void runUpdates();
    void runRoutines();
    void flushDead();
    void disableBehaviour(Behaviour& b);
    void awakeIfActive(Obj o);
    void collectSubtree(uint32_t index, std::vector<uint32_t>& out) const;
    void scanOrder(uint32_t index, std::vector<Obj>& out);

    const Registry& registry_;
    EngineConfig config_;
    Log log_;
    Random random_;
    Services services_;
    std::unique_ptr<Tweens> tweens_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<Triggers> triggers_;
    std::unique_ptr<SceneLibrary> scenes_;
    AudioBackend* audio_ = nullptr;

    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<uint32_t> roots_;
    std::vector<uint32_t> dead_;  // destroyed this frame
    std::vector<Behaviour*> pendingStart_;
    std::vector<std::unique_ptr<Behaviour>> removedBehaviours_;
    std::vector<Routine> routines_;
    uint64_t seq_ = 0;
    uint64_t treeVersion_ = 0;
    uint64_t routineSeq_ = 0;
    uint64_t behaviourSerial_ = 0;
    uint64_t particleSeed_ = 0;
    bool removedAny_ = false;

    double time_ = 0;
    float dt_ = 0;
    uint64_t frames_ = 0;
    int sceneIndex_ = -1;
    std::string sceneName_;
    Color backdrop_{0.85f, 0.93f, 1, 1};
    int pendingLoad_ = -1;
    uint64_t loads_ = 0;
    bool paused_ = false;
    std::vector<std::pair<std::string, Vec2>> materials_;
    std::vector<std::function<void()>> atShutdown_;

    Sprite scratchSprite_;
    Label scratchLabel_;
    Button scratchButton_;
    BoxCollider scratchCollider_;
};

// Behaviour templates that need the engine.
template <class T>
T* Obj::get() const {
    if (auto* d = data())
        for (auto& b : d->behaviours)
            if (!b->removed())
                if (auto* t = dynamic_cast<T*>(b.get())) return t;
    return nullptr;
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
