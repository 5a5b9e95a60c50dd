#pragma once
// A finger that performs gestures over several frames through Input: the one
// way every player (the autoplayer, tap-to-move, the switch) touches the game,
// so the scenes' own rules decide what a move does.
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "scenes/layer.h"

namespace players {

class Finger {
public:
    // `id`: Input::kPlayer for every player, so that no mode diverts it.
    explicit Finger(th::Engine& e, int id) : engine_(e), id_(id) {}
    bool idle() const { return steps_.empty(); }
    bool down() const { return down_; }
    void tap(th::Vec2 world);
    // Press at `from`, move to each point in turn (`frames` per leg), release.
    void drag(th::Vec2 from, std::initializer_list<th::Vec2> path, int frames = 12);
    void press(th::Vec2 world);
    void moveTo(th::Vec2 world, int frames = 12);
    void release();
    void back();
    void rest(int frames);
    // Forgets what was planned, staying where it is, down or not.
    void stop() {
        steps_.clear();
        pos_ = emitted_;
    }
    // Forgets what was planned; a finger still down is lifted first.
    void clear() {
        steps_.clear();
        if (down_) steps_.push_back({Step::Up, emitted_});
    }
    // Emits this frame's event; called once before every frame. With a
    // transcript, each frame is written as a harness script line.
    void step(std::vector<std::string>* transcript = nullptr);
    th::Vec2 at() const { return pos_; }

private:
    struct Step {
        enum Kind { Down, Move, Up, Back, Rest } kind;
        th::Vec2 pos;
    };
    th::Engine& engine_;
    int id_;
    std::deque<Step> steps_;
    th::Vec2 pos_{};      // where the last queued step leaves the finger
    th::Vec2 emitted_{};  // where the last emitted step put the finger
    bool down_ = false;
};

}  // namespace players
