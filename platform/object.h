#pragma once
// Scene objects are owned by the engine and reached through generation-checked
// handles (Obj). A handle to a destroyed object, or one that was never found,
// is "nothing": reads give defaults and writes do nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "components.h"
#include "math.h"

namespace th {

class Engine;
class Behaviour;

inline constexpr uint32_t kNoIndex = 0xffffffffu;

struct ObjectData;  // the object itself: engine_internal.h, for platform/ alone

class Obj {
public:
    Obj() = default;
    Obj(Engine* e, uint32_t index, uint32_t gen) : e_(e), index_(index), gen_(gen) {}

    bool alive() const;
    explicit operator bool() const { return alive(); }
    friend bool operator==(const Obj& a, const Obj& b) {
        return a.e_ == b.e_ && a.index_ == b.index_ && a.gen_ == b.gen_;
    }
    uint32_t index() const { return index_; }
    uint32_t generation() const { return gen_; }
    Engine* engine() const { return e_; }

    const std::string& name() const;
    const std::string& tag() const;
    const std::string& id() const;
    void setName(std::string n);

    bool activeSelf() const;
    bool active() const;  // active in the hierarchy
    void setActive(bool on);

    // World transform.
    Vec3 position() const;
    void setPosition(Vec3 p);
    float rotation() const;  // world angle about z, 0 <= a < 360
    void setRotation(float degrees);
    Vec3 lossyScale() const;
    // Local transform.
    Vec3 localPosition() const;
    void setLocalPosition(Vec3 p);
    float localRotation() const;  // 0 <= a < 360
    void setLocalRotation(float degrees);
    Vec3 scale() const;  // local scale
    void setScale(Vec3 s);
    Affine worldAffine() const;

    Obj parent() const;
    // Re-parenting keeps the world position, rotation and scale by default.
    void setParent(Obj parent, bool keepWorld = true);
    int childCount() const;
    Obj child(int i) const;

    void destroy();
    void keepAcrossLoads();

    // Components. A missing one (or a dead handle) yields a scratch value that
    // is thrown away, and a missing one on a live object is logged once.
    bool hasSprite() const;
    Sprite& sprite() const;
    Label& label() const;
    bool hasButton() const;
    Button& button() const;
    bool hasCollider() const;
    BoxCollider* collider() const;  // nullptr when absent
    Particles* particles() const;   // nullptr when absent
    Sound* sound() const;           // nullptr when absent
    BoxCollider& addCollider();
    void removeCollider();

    // Playback that the backends hear about.
    void playSound() const;
    void stopSound() const;
    bool soundPlaying() const;
    void playParticles() const;
    void stopParticles() const;
    bool particlesPlaying() const;
    void playAnimation(const std::string& clip) const;
    void stopAnimation() const;

    // Behaviours.
    template <class T> T* get() const;
    template <class T> T* add() const;
    template <class T> void remove() const;
    Behaviour* addBehaviour(std::string_view className) const;
    void removeBehaviour(Behaviour* b) const;
    std::vector<Behaviour*> behaviours() const;

    // Calls the named method on every behaviour of this object that has it.
    void send(std::string_view method) const;

    ObjectData* data() const;  // nullptr for nothing; platform/ reads it (engine_internal.h)

private:
    Behaviour* firstBehaviour(bool (*is)(Behaviour&)) const;
    Engine* e_ = nullptr;
    uint32_t index_ = kNoIndex;
    uint32_t gen_ = 0;
};

}  // namespace th
