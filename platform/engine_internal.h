#pragma once
// The engine's plumbing: the object table, the behaviours' life cycle and what
// Obj, the scene loader, the systems and the backends share. Only platform/
// and the tests include this header (the build refuses it elsewhere): game
// code uses engine.h, object.h and behaviour.h, which say what it may rely on.
#if !defined(TH_ENGINE_INTERNALS)
#error "platform/engine_internal.h is the engine's plumbing: game code uses platform/engine.h, object.h and behaviour.h"
#endif
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "behaviour.h"
#include "components.h"
#include "engine.h"
#include "math.h"

namespace th {

// The object itself; its components are the shared list in components.h.
struct ObjectData : Components {
    std::string id;     // unique within its scene file; for run-time objects the name
    std::string name;
    std::string tag;
    bool activeSelf = true;
    Vec3 localPos{};
    float localRot = 0;  // degrees about z
    Vec3 localScale{1, 1, 1};
    uint32_t parent = kNoIndex;
    std::vector<uint32_t> children;
    bool persistent = false;  // survives scene loads
    bool dying = false;       // destroyed this frame, freed at its end
    uint64_t seq = 0;         // creation order: "scene order" and draw-order ties
    // cos and sin of localRot, remembered: transforms are read far more often than turned.
    mutable float trigFor = 0, cosRot = 1, sinRot = 0;

    std::vector<std::unique_ptr<Behaviour>> behaviours;
};

// An object's own transform, before its parent's; it remembers the cos and
// sin of the turn. Inline: some loops build it for every object every frame.
inline Affine localAffine(const ObjectData& d) {
    if (d.trigFor != d.localRot) {
        float rad = d.localRot * 3.14159265358979f / 180.0f;
        d.cosRot = std::cos(rad);
        d.sinRot = std::sin(rad);
        d.trigFor = d.localRot;
    }
    return {d.cosRot * d.localScale.x, d.sinRot * d.localScale.x, -d.sinRot * d.localScale.y,
            d.cosRot * d.localScale.y, d.localPos.x, d.localPos.y};
}

// The object's own component, or nullptr (also for a dead handle).
template <class C>
C* componentOf(const Obj& o, std::optional<C> Components::*member) {
    ObjectData* d = o.data();
    return d && d->*member ? &*(d->*member) : nullptr;
}

// The object table and the behaviours' life cycle, owned by the Engine.
class EngineCore {
public:
    explicit EngineCore(Engine& engine) : engine_(engine) {}

    // The handle check behind every Obj access: inline, it is on every hot path.
    // A handle is nothing when its slot was never used, when the slot's object
    // was freed or replaced (the generation moved on), or while it is dying.
    ObjectData* data(uint32_t index, uint32_t gen) {
        if (index >= slots_.size()) return nullptr;
        Slot& s = slots_[index];
        ObjectData* d = s.obj.get();
        return s.gen == gen && d && !d->dying ? d : nullptr;
    }
    Obj handle(uint32_t index);
    // Every live object in no particular order (cheaper than Engine::objects()).
    template <class F>
    void forEachLive(F&& f) {
        for (uint32_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].obj && !slots_[i].obj->dying) f(Obj(&engine_, i, slots_[i].gen), *slots_[i].obj);
    }
    std::vector<uint32_t>& roots() { return roots_; }

    Obj create(std::string name, Obj parent);
    std::vector<Obj> objects();  // live objects in scene order
    Obj find(std::string_view name);  // the first of that name in scene order, or none
    void destroy(Obj o);
    void setActive(Obj o, bool on);

    // Attaches without waking when `wake` is false (the scene loader sets
    // editor values first, then wakes the scene's roots).
    Behaviour* attach(Obj o, const ClassInfo& info, bool wake);
    void wake(Obj root) { awakeIfActive(root); }
    void removeBehaviour(Behaviour* b);
    void wait(Behaviour* owner, float seconds, std::function<void()> then);
    size_t routineCount() const { return routines_.size(); }
    size_t liveObjectCount() const;
    size_t liveBehaviourCount() const;

    // The frame's phases that belong to objects and behaviours.
    void startPending();
    void runUpdates();
    void runRoutines();
    void flushDead();
    // Tells every behaviour it is going away, while the objects still exist.
    void shutdown();

    void soundPlay(Obj o);
    void soundStop(Obj o);
    bool soundPlaying(Obj o);
    void particlesPlay(Obj o);
    void particlesStop(Obj o);
    bool particlesPlaying(Obj o);
    void missingComponent(Obj o, const char* component);

    // The scene loader's side: the previous scene goes, the new one is named.
    void clearSceneObjects();
    void setSceneInfo(int index, std::string name, Color backdrop);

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

    void disableBehaviour(Behaviour& b);
    void awakeIfActive(Obj o);
    void collectSubtree(uint32_t index, std::vector<uint32_t>& out) const;
    void scanOrder(uint32_t index, std::vector<Obj>& out);
    // The first live object named `name` in scene order from `index` down.
    Obj findInOrder(uint32_t index, std::string_view name);

    Engine& engine_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<uint32_t> roots_;
    std::vector<uint32_t> dead_;  // destroyed this frame
    std::vector<Behaviour*> pendingStart_;
    std::vector<Routine> routines_;
    uint64_t seq_ = 0;
    uint64_t routineSeq_ = 0;
    uint64_t behaviourSerial_ = 0;
    uint64_t particleSeed_ = 0;
    bool removedAny_ = false;
};

}  // namespace th
