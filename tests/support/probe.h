#pragma once
// Small behaviours the engine tests attach to fixture objects.
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/engine_internal.h"  // a button made by hand, as the loader makes one

namespace probe {

// Every lifecycle and pointer event, in order, as "name:event".
inline std::vector<std::string>& events() {
    // A static inside an inline function is one object for the whole program, so source files that
    // include this header share the list.
    static std::vector<std::string> e;
    return e;
}

class Probe : public th::Behaviour {
public:
    float speed = 0;
    int count = 0;
    bool flag = false;
    std::string text;
    th::Vec3 point{};
    th::Color tint{};
    th::Obj other;
    std::vector<th::Obj> many;
    enum class Side { Top, Bottom } side = Side::Top;

    static void describe(th::ClassBuilder<Probe>& c) {
        c.field("speed", &Probe::speed)
            .field("count", &Probe::count)
            .field("flag", &Probe::flag)
            .field("text", &Probe::text)
            .field("point", &Probe::point)
            .field("tint", &Probe::tint)
            .field("other", &Probe::other)
            .field("many", &Probe::many)
            .enumField("side", &Probe::side, {"Top", "Bottom"})
            .method("ping", &Probe::ping)
            .method("say", &Probe::say)
            .method("vanish", &Probe::vanish);
    }
    // The name is read when the event happens, so a renamed object is logged under its new name
    // from then on.
    void note(const std::string& what) { events().push_back(object().name() + ":" + what); }
    void awake() override { note("awake"); }
    void start() override { note("start"); }
    void update() override {
        ++updates;
        if (logUpdates) note("update");
    }
    void onDisable() override { note("disable"); }
    void onPointerDown() override { note("down"); }
    void onPointerDrag() override { note("drag"); }
    void onPointerUp() override { note("up"); }
    // Gives for example "c3:enter c7"; the trigger scan test picks its lines by the text ":enter
    // ".
    void onTriggerEnter(th::Obj o) override { note("enter " + o.name()); }
    void ping() { note("ping"); }
    void say(std::string s) { note("say " + s); }
    void vanish() { object().destroy(); }

    int updates = 0;
    bool logUpdates = false;
};

// A second class, to show a call by name reaches every behaviour that has it.
class Echo : public th::Behaviour {
public:
    static void describe(th::ClassBuilder<Echo>& c) { c.method("ping", &Echo::ping); }
    void ping() { events().push_back(object().name() + ":echo"); }
};

// Makes `button` a button whose click calls `method` on `target`, as a scene
// file's binding does once loaded.
inline void clickCalls(th::Obj button, th::Obj target, const std::string& method) {
    button.data()->button.emplace();
    th::Binding b;
    b.targetIndex = target.index();
    b.targetGen = target.generation();
    b.method = method;
    button.button().onClick.push_back(b);
}

inline void registerAll(th::Registry& r) {
    r.add<Probe>("Probe");
    r.add<Echo>("Echo");
}

inline std::string fixtures() { return TH_TEST_FIXTURES; }

}  // namespace probe
