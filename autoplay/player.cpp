/*
 * Turns planned gestures into pointer and Back events, one step a frame, and chooses the scene
 * player that plans them. Player::beforeFrame runs before each engine frame: after a new load it
 * swaps the scene player, it asks that player for a gesture when the finger's queue is empty, and
 * then it emits one step. The gesture methods just append to the queue; Finger::step is what
 * reaches the engine's input, and it can also write the matching script line. playUntil drives
 * this loop through a harness.
 */
#include "player.h"

#include <cmath>
#include <cstdio>

#include "platform/harness/harness.h"
#include "platform/input/input.h"

namespace autoplay {

using th::Vec2;

void Finger::press(Vec2 w) {
    steps_.push_back({Step::Down, w});
    pos_ = w;
}
void Finger::moveTo(Vec2 w, int frames) {
    // With no frames at all, pos_ would change without a queued step to take the finger there.
    frames = std::max(1, frames);
    Vec2 from = pos_;
    // Equal steps along a straight line: from x = 0 to x = 2 in 4 frames they are 0.5, 1, 1.5 and
    // 2.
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
    // An empty queue still writes a line, so the transcript keeps one line for each frame.
    if (steps_.empty()) return note("frames 1");
    Step s = steps_.front();
    steps_.pop_front();
    // pos_ already stands at the end of the plan, so the place reached so far is kept apart;
    // clear() lifts the finger there.
    emitted_ = s.pos;
    if (s.kind == Step::Down) down_ = true;
    if (s.kind == Step::Up) down_ = false;
    auto& in = engine_.input();
    // Converted when the step is emitted, not when it is planned, so the camera of this frame
    // counts.
    th::Vec3 px = in.camera().worldToScreen({s.pos.x, s.pos.y, 0});
    Vec2 screen{px.x, px.y};
    switch (s.kind) {
        case Step::Down:
            in.pointerDown(th::Input::kMouse, screen);
            return note("press " + num(s.pos.x) + " " + num(s.pos.y));
        case Step::Move:
            in.pointerMove(th::Input::kMouse, screen);
            return note("move " + num(s.pos.x) + " " + num(s.pos.y) + " 1");
        case Step::Up: in.pointerUp(th::Input::kMouse, screen); return note("release");
        case Step::Back: in.backReleased(); return note("back");
        case Step::Rest: return note("frames 1");
    }
}

namespace {
Closing gClosing = Closing::Replay;
}
void setClosing(Closing c) { gClosing = c; }
Closing closing() { return gClosing; }

std::unique_ptr<ScenePlayer> makeScenePlayer(int index) {
    switch (index) {
        case 0: return makeMenuPlayer();
        case 1: return makeS1Player();
        case 2: return makeS2Player();
        case 3: return makeS3Player();
        case 4: return makeMiniPlayer();
        case 5: return makeS4Player();
        case 6: return makeS5Player();
        case 7: return makeS6Player();
        default: return nullptr;
    }
}

void Player::beforeFrame() {
    if (engine_.loadCount() != seenLoad_) {
        // A new scene: a fresh player, and the finger lets go of the old one.
        seenLoad_ = engine_.loadCount();
        scene_ = makeScenePlayer(engine_.sceneIndex());
        finger_.clear();
    }
    // If the finger was down at a scene change, clear() has queued a lift. The finger is then not
    // idle, and the new player waits until that is out.
    if (scene_ && finger_.idle()) scene_->step(engine_, finger_);
    finger_.step(transcript_);
}

bool playUntil(th::Harness& h, int target, double maxSeconds) { return playUntil(h, target, maxSeconds, nullptr); }

bool playUntil(th::Harness& h, int target, double maxSeconds, std::vector<std::string>* transcript) {
    th::Engine& e = h.engine();
    Player player(e);
    player.record(transcript);
    uint64_t startLoads = e.loadCount();
    double until = e.time() + maxSeconds;
    while (e.time() < until) {
        player.beforeFrame();
        h.frames(1);
        if (e.loadCount() != startLoads && e.sceneIndex() == target) return true;
    }
    return false;
}

bool near(Vec2 a, Vec2 b, float within) { return std::abs(a.x - b.x) < within && std::abs(a.y - b.y) < within; }

bool carryWaitingPiece(th::Engine& e, Finger& finger, int pieces, Vec2 waiting) {
    for (int k = 1; k <= pieces; ++k) {
        std::string piece = "i" + std::to_string(k);
        // Takes the lowest-numbered piece that fits; i3, for example, is dragged to i3a.
        if (!visible(e, piece.c_str()) || !near(where(e, piece.c_str()), waiting, 0.02f)) continue;
        finger.drag(where(e, piece.c_str()), {where(e, (piece + "a").c_str())}, 24);
        return true;
    }
    return false;
}

bool hasBehaviour(th::Obj o, const char* className) {
    for (th::Behaviour* b : o.behaviours())
        if (b->className() == className) return true;
    return false;
}

Vec2 where(th::Engine& e, const char* name) {
    // Uses find, not tryFind, so the object is expected to exist; callers test with visible or
    // clickable first where it may not.
    th::Vec3 p = e.find(name).position();
    return {p.x, p.y};
}

bool visible(th::Engine& e, const char* name) {
    th::Obj o = e.tryFind(name);
    return o && o.active() && o.hasSprite() && o.sprite().color.a > 0.5f;
}

bool clickable(th::Engine& e, const char* name) {
    th::Obj o = e.tryFind(name);
    if (!o || !o.active() || !o.hasButton() || !o.button().interactable()) return false;
    th::Vec3 p = o.position();
    float halfW = e.input().camera().viewWidth() / 2, halfH = e.input().camera().viewHeight() / 2;
    // Tests the object's centre against a view centred on the world's origin. In a view 10 wide, x
    // = 4.9 passes and x = 5 does not.
    return p.x > -halfW && p.x < halfW && p.y > -halfH && p.y < halfH;
}

}  // namespace autoplay
