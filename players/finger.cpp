/*
 * Plans gestures as a queue of one-frame steps in world units and plays them into Input. The
 * planning calls only append steps and advance pos_, so gestures queued back to back join up.
 * step() takes one off the front per call; a Rest sends nothing.
 */
#include "players/finger.h"

#include <algorithm>
#include <cstdio>

#include "platform/input/input.h"

namespace players {

using th::Vec2;

void Finger::press(Vec2 w) {
    steps_.push_back({Step::Down, w});
    pos_ = w;
}
void Finger::moveTo(Vec2 w, int frames) {
    frames = std::max(1, frames);
    Vec2 from = pos_;
    // From x 0 to 3 in 3 frames queues 1, 2, 3: the start is left out.
    for (int i = 1; i <= frames; ++i) steps_.push_back({Step::Move, from + (w - from) * (float(i) / float(frames))});
    pos_ = w;
}
void Finger::release() { steps_.push_back({Step::Up, pos_}); }
void Finger::tap(Vec2 w) {
    press(w);
    rest(1);
    release();
    rest(2);
}
void Finger::drag(Vec2 from, std::initializer_list<Vec2> path, int frames) {
    press(from);
    rest(1);
    for (Vec2 p : path) moveTo(p, frames);
    rest(1);
    release();
    rest(2);
}
void Finger::back() {
    steps_.push_back({Step::Back, pos_});
    rest(2);
}
void Finger::rest(int frames) {
    for (int i = 0; i < frames; ++i) steps_.push_back({Step::Rest, pos_});
}

namespace {
std::string num(float f) {
    char b[32];
    std::snprintf(b, sizeof b, "%.9g", double(f));  // round-trips a float exactly
    return b;
}
}  // namespace

void Finger::step(std::vector<std::string>* transcript) {
    auto note = [&](std::string line) {
        if (transcript) transcript->push_back(std::move(line));
    };
    // An idle frame is still written, so the transcript keeps one line per call.
    if (steps_.empty()) return note("frames 1");
    Step s = steps_.front();
    steps_.pop_front();
    emitted_ = s.pos;
    // Follows what was sent, not what is queued, so clear() knows whether a lift is owed.
    if (s.kind == Step::Down) down_ = true;
    if (s.kind == Step::Up) down_ = false;
    auto& in = engine_.input();
    // Converted now, not when queued, so the step lands on its world point even if the camera has
    // moved since.
    th::Vec3 px = in.camera().worldToScreen({s.pos.x, s.pos.y, 0});
    Vec2 screen{px.x, px.y};
    switch (s.kind) {
        case Step::Down:
            in.pointerDown(id_, screen);
            return note("press " + num(s.pos.x) + " " + num(s.pos.y));
        case Step::Move:
            in.pointerMove(id_, screen);
            return note("move " + num(s.pos.x) + " " + num(s.pos.y) + " 1");
        case Step::Up: in.pointerUp(id_, screen); return note("release");
        case Step::Back: in.backReleased(); return note("back");
        case Step::Rest: return note("frames 1");
    }
}

}  // namespace players
