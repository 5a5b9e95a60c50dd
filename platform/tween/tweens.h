#pragma once
// Tween system (being written): the engine owns one and steps it once a frame.
#include <cstddef>

namespace th {
class Engine;
class Tweens {
public:
    explicit Tweens(Engine& e) : engine_(e) {}
    void step(float /*dt*/) {}
    size_t count() const { return 0; }
private:
    [[maybe_unused]] Engine& engine_;
};
}  // namespace th
