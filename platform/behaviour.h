#pragma once
// Behaviours: the game's code, attached to scene objects. Each class declares
// its editor fields and its callable-by-name methods once, in describe().
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

#include "object.h"

namespace th {

class ClassInfo;

class Behaviour {
public:
    virtual ~Behaviour() = default;

    // Lifecycle, called by the engine.
    virtual void awake() {}           // when created (or first activated)
    virtual void start() {}           // before the first update or pointer event
    virtual void update() {}          // every frame while active and enabled
    virtual void onDisable() {}       // removed, deactivated or destroyed
    // Pointer over the object's collider (press, every held frame, release).
    virtual void onPointerDown() {}
    virtual void onPointerDrag() {}
    virtual void onPointerUp() {}
    // Another collider began to overlap this one (one of the two is a trigger).
    virtual void onTriggerEnter(Obj /*other*/) {}

    // A disabled behaviour gets no updates or events; disabling a live one
    // calls onDisable, as removal and deactivation do.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);

    Obj object() const { return obj_; }
    Engine& engine() const { return *engine_; }
    const ClassInfo& classInfo() const { return *info_; }
    const std::string& className() const;
    bool removed() const { return removed_; }
    uint64_t serial() const { return serial_; }  // unique for the engine's lifetime
    bool started() const { return started_; }
    // Active and enabled, not removed: the engine calls it.
    bool live() const;

    // Conveniences for game code.
    Obj find(std::string_view name) const;
    double time() const;
    float deltaTime() const;
    // A waiting routine: runs `then` on the main loop once `seconds` of game
    // time have passed. It ends with its object (destroyed or deactivated).
    void wait(float seconds, std::function<void()> then);

private:
    friend class Engine;
    friend class EngineCore;
    Engine* engine_ = nullptr;
    Obj obj_;
    const ClassInfo* info_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool removed_ = false;
    bool enabledState_ = false;  // onDisable owed when true
    uint64_t serial_ = 0;
};

// Editor values a scene file can set.
enum class FieldKind { Float, Int, Bool, String, Vec2, Vec3, Color, Object, ObjectList, FloatList, StringList, Enum };
using FieldValue = std::variant<float, int, bool, std::string, Vec2, Vec3, Color, Obj, std::vector<Obj>,
                                std::vector<float>, std::vector<std::string>>;

struct FieldInfo {
    std::string name;
    FieldKind kind;
    std::vector<std::string> enumNames;  // for Enum: value i is named enumNames[i]
    std::function<void(Behaviour&, const FieldValue&)> set;
};

struct MethodInfo {
    std::string name;
    bool takesString = false;
    std::function<void(Behaviour&, const std::string&)> call;
};

class ClassInfo {
public:
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Behaviour>()> make;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    const MethodInfo* method(std::string_view n) const {
        for (auto& m : methods)
            if (m.name == n) return &m;
        return nullptr;
    }
    const FieldInfo* field(std::string_view n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
};

template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    ClassBuilder& method(std::string name, void (T::*fn)()) {
        info_.methods.push_back({std::move(name), false, [fn](Behaviour& b, const std::string&) {
                                     (static_cast<T&>(b).*fn)();
                                 }});
        return *this;
    }
    ClassBuilder& method(std::string name, void (T::*fn)(std::string)) {
        info_.methods.push_back({std::move(name), true, [fn](Behaviour& b, const std::string& s) {
                                     (static_cast<T&>(b).*fn)(s);
                                 }});
        return *this;
    }
    template <class F>
    ClassBuilder& field(std::string name, F T::*member) {
        info_.fields.push_back({std::move(name), kindOf<F>(), {}, [member](Behaviour& b, const FieldValue& v) {
                                    static_cast<T&>(b).*member = std::get<F>(v);
                                }});
        return *this;
    }
    template <class E>
    ClassBuilder& enumField(std::string name, E T::*member, std::vector<std::string> names) {
        info_.fields.push_back({std::move(name), FieldKind::Enum, std::move(names),
                                [member](Behaviour& b, const FieldValue& v) {
                                    static_cast<T&>(b).*member = static_cast<E>(std::get<int>(v));
                                }});
        return *this;
    }

private:
    template <class F>
    static constexpr FieldKind kindOf() {
        if constexpr (std::is_same_v<F, float>) return FieldKind::Float;
        else if constexpr (std::is_same_v<F, int>) return FieldKind::Int;
        else if constexpr (std::is_same_v<F, bool>) return FieldKind::Bool;
        else if constexpr (std::is_same_v<F, std::string>) return FieldKind::String;
        else if constexpr (std::is_same_v<F, Vec2>) return FieldKind::Vec2;
        else if constexpr (std::is_same_v<F, Vec3>) return FieldKind::Vec3;
        else if constexpr (std::is_same_v<F, Color>) return FieldKind::Color;
        else if constexpr (std::is_same_v<F, Obj>) return FieldKind::Object;
        else if constexpr (std::is_same_v<F, std::vector<Obj>>) return FieldKind::ObjectList;
        else if constexpr (std::is_same_v<F, std::vector<float>>) return FieldKind::FloatList;
        else if constexpr (std::is_same_v<F, std::vector<std::string>>) return FieldKind::StringList;
        else static_assert(sizeof(F) == 0, "unsupported editor field type");
    }
    ClassInfo& info_;
};

// The table of behaviour classes a scene file may name.
class Registry {
public:
    template <class T>
    void add(std::string name) {
        add<T>(std::move(name), [] { return std::make_unique<T>(); });
    }
    // A class whose objects `make` builds (one that takes what app/ hands it).
    template <class T, class Make>
    void add(std::string name, Make make) {
        auto info = std::make_unique<ClassInfo>();
        info->name = std::move(name);
        info->type = typeid(T);
        info->make = [make] { return std::unique_ptr<Behaviour>(make()); };
        ClassBuilder<T> builder(*info);
        if constexpr (requires { T::describe(builder); }) T::describe(builder);
        classes_.push_back(std::move(info));
    }
    const ClassInfo* find(std::string_view name) const {
        for (auto& c : classes_)
            if (c->name == name) return c.get();
        return nullptr;
    }
    const ClassInfo* find(std::type_index t) const {
        for (auto& c : classes_)
            if (c->type == t) return c.get();
        return nullptr;
    }
    const std::vector<std::unique_ptr<ClassInfo>>& all() const { return classes_; }

private:
    std::vector<std::unique_ptr<ClassInfo>> classes_;
};

}  // namespace th
