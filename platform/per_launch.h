#pragma once
// A process-wide field whose value belongs to the launch. The game keeps some
// state in static fields that every scene reaches by name (GameManager's
// instance, the music object, the advert manager's copies of its editor
// values). Declared as PerLaunch<T>, such a field reads and writes a value
// held by the launch's engine (Engine::current()): made on first use from T's
// default, gone with that engine. So every new engine (a test, a replay, a
// second run) starts from the defaults, with nothing to reset by hand.
// With no engine alive (a function tested alone), a value of its own stands in.
#include <utility>

#include "engine.h"

namespace th {

template <class T>
class PerLaunch {
public:
    T& get() const {
        Engine* e = Engine::current();
        return e ? e->launchValue<T>(this) : alone_;
    }
    operator T&() const { return get(); }
    T* operator->() const { return &get(); }
    PerLaunch& operator=(T v) {
        get() = std::move(v);
        return *this;
    }
    template <class U>
    friend bool operator==(const PerLaunch& a, const U& b) {
        return a.get() == b;
    }

private:
    mutable T alone_{};
};

}  // namespace th
