#include "input.h"

#include <algorithm>
#include <cmath>

#include "../engine.h"
#include "../engine_internal.h"
#include "../physics/triggers.h"

namespace th {

// A 1280 x 1280 target is too narrow: the height becomes 1280 / (4/3) = 960, and y = 160 centres
// it.
Camera::Area Camera::fit(int w, int h) {
    Area a{0, 0, std::max(1, w), std::max(1, h)};
    float aspect = float(a.w) / float(a.h);
    if (aspect > kMaxAspect) {
        a.w = int(std::lround(float(a.h) * kMaxAspect));
        a.x = (w - a.w) / 2;
    } else if (aspect < kMinAspect) {
        a.h = int(std::lround(float(a.w) / kMinAspect));
        a.y = (h - a.h) / 2;
    }
    return a;
}

Vec3 Camera::screenToWorld(Vec3 s) const {
    float vw = viewWidth(), vh = viewHeight();
    // At 1280 x 720 the pixel (0, 0) gives about (-5.69, 3.2): y is flipped, and the middle pixel
    // maps to the origin.
    return {(s.x / float(screenW) - 0.5f) * vw, (0.5f - s.y / float(screenH)) * vh, z + s.z};
}

Vec3 Camera::worldToScreen(Vec3 w) const {
    float vw = viewWidth(), vh = viewHeight();
    return {(w.x / vw + 0.5f) * float(screenW), (0.5f - w.y / vh) * float(screenH), w.z - z};
}

void Input::pointerDown(int finger, Vec2 s) {
    if (finger != kMouse && std::find(fingers_.begin(), fingers_.end(), finger) == fingers_.end())
        fingers_.push_back(finger);
    queue_.push_back({Event::Down, finger, s});
}
void Input::pointerMove(int finger, Vec2 s) { queue_.push_back({Event::Move, finger, s}); }
void Input::pointerUp(int finger, Vec2 s) {
    std::erase(fingers_, finger);
    queue_.push_back({Event::Up, finger, s});
}
void Input::pointerCancel(int finger) {
    std::erase(fingers_, finger);
    queue_.push_back({Event::Cancel, finger, {}});
}
void Input::pointerCancel() {
    fingers_.clear();
    queue_.push_back({Event::Cancel, kAnyFinger, {}});
}
void Input::backReleased() { queue_.push_back({Event::Back, 0, {}}); }
void Input::keyDown(Key k) { queue_.push_back({Event::KeyDown, 0, {}, k}); }
void Input::keyUp(Key k) { queue_.push_back({Event::KeyUp, 0, {}, k}); }

void Input::clear() {
    held_ = {};
    gesture_.clear();
    buttonArmed_ = false;
    // The finger stays down across a load, but it holds nothing of the new scene.
}

namespace {
int drawOrder(const ObjectData& d) {
    if (d.sprite) return d.sprite->order;
    if (d.label) return d.label->order;
    return 0;
}
}  // namespace

Obj Input::pick(Vec2 screen) {
    Vec3 w = camera_.screenToWorld({screen.x, screen.y, 0});
    Obj best;
    int bestOrder = 0;
    uint64_t bestSeq = 0;
    for (Obj o : engine_.objects()) {
        auto* d = o.data();
        if (!d->collider || !o.active()) continue;
        if (!contains(worldBox(*d, o.worldAffine()), {w.x, w.y})) continue;
        int order = drawOrder(*d);
        // Highest sorting order wins; among equals the one drawn last (created later).
        if (!best || order > bestOrder || (order == bestOrder && d->seq > bestSeq)) {
            best = o;
            bestOrder = order;
            bestSeq = d->seq;
        }
    }
    return best;
}

std::vector<Behaviour*> Input::gestureTargets() {
    std::vector<Behaviour*> out;
    auto* d = held_.data();
    if (!d) return out;
    // Addresses are compared before b is read, so a behaviour already freed is not touched; the
    // serial tells apart a new one given the same address.
    for (auto& [b, serial] : gesture_) {
        // Only behaviours still on the object, never removed, and live.
        for (auto& mine : d->behaviours)
            if (mine.get() == b && b->serial() == serial && b->live()) out.push_back(b);
    }
    return out;
}

void Input::press(Vec2 pos) {
    held_ = pick(pos);
    gesture_.clear();
    buttonArmed_ = false;
    auto* d = held_.data();
    if (!d) return;
    for (auto& b : d->behaviours)
        if (b->live()) gesture_.emplace_back(b.get(), b->serial());
    // Armed before the handlers run; release asks interactable again, so a click needs a usable
    // button at both ends.
    buttonArmed_ = d->button && d->button->interactable();
    for (Behaviour* b : gestureTargets()) {
        if (b->live()) b->onPointerDown();
    }
}

bool Input::answers(Obj o) const {
    auto* d = o.data();
    if (!d) return false;
    if (d->button && d->button->interactable()) return true;
    for (auto& b : d->behaviours)
        if (b->live()) return true;
    return false;
}

bool Input::resting() const {
    // Nothing of the gesture is heard: no behaviour was told of its press and
    // no button waits for its release.
    return owned_ && gesture_.empty() && !buttonArmed_ && !drifted_;
}

void Input::release(Vec2 pos, bool mayClick) {
    Obj target = held_;
    for (Behaviour* b : gestureTargets()) {
        if (b->live()) b->onPointerUp();
    }
    auto* d = target.data();
    bool click = mayClick && buttonArmed_ && d && d->button && d->button->interactable() && pick(pos) == target;
    held_ = {};
    gesture_.clear();
    buttonArmed_ = false;
    if (!click) return;
    if (d->button->once) d->button->used = true;
    auto bindings = d->button->onClick;  // a handler may destroy the button
    for (auto& b : bindings) {
        Obj t(&engine_, b.targetIndex, b.targetGen);
        engine_.callMethod(t, b.method, b.arg);
    }
}

// A diverted touch is kept for the player and goes no further. Only a finger
// that comes down alone counts: a second finger or a resting palm does not.
bool Input::divert(const Event& ev) {
    if (ev.finger == kPlayer || ev.type == Event::Back || ev.type == Event::KeyDown || ev.type == Event::KeyUp)
        return false;
    // A gesture begun before the diversion ends as it began.
    if (owned_ && ev.finger == owner_ && ev.type != Event::Down) return false;
    auto down = std::find(divertedDown_.begin(), divertedDown_.end(), ev.finger);
    bool wasDown = down != divertedDown_.end();
    if (ev.type == Event::Down && !wasDown) {
        if (divertedDown_.empty()) touches_.push_back({true, ev.pos});
        divertedDown_.push_back(ev.finger);
    } else if (ev.type == Event::Up && wasDown) {
        divertedDown_.erase(down);
        touches_.push_back({false, ev.pos});
    } else if (ev.type == Event::Cancel) {
        // A cancel is no tap. Focus lost ends the players' own gesture too.
        if (ev.finger == kAnyFinger) {
            divertedDown_.clear();
            return false;
        }
        if (wasDown) divertedDown_.erase(down);
    }
    return true;
}

void Input::dispatch() {
    backThisFrame_ = false;
    pressed_ = released_ = 0;
    touches_.clear();
    if (!diverted_) divertedDown_.clear();
    bool pressed = false, released = false;
    auto events = std::move(queue_);
    queue_.clear();
    for (auto& ev : events) {
        if (diverted_ && divert(ev)) continue;
        switch (ev.type) {
            case Event::Down:
                // A second finger or a palm never takes over, unless the
                // pointer's finger is a hand resting on nothing and this one
                // lands on something the child can act on.
                if (owned_ && !(ev.finger != owner_ && resting() && answers(pick(ev.pos)))) break;
                owned_ = true;
                owner_ = ev.finger;
                pointer_ = pressedAt_ = ev.pos;
                drifted_ = false;
                pressed = true;
                press(ev.pos);
                break;
            case Event::Move:
                if (owned_ && ev.finger == owner_) {
                    pointer_ = ev.pos;
                    Vec3 a = camera_.screenToWorld({pressedAt_.x, pressedAt_.y, 0}),
                         b = camera_.screenToWorld({ev.pos.x, ev.pos.y, 0});
                    if (std::hypot(a.x - b.x, a.y - b.y) > kRestingDrift) drifted_ = true;
                } else if (!owned_ && ev.finger == kMouse) {
                    pointer_ = ev.pos;
                }
                break;
            case Event::Up:
                if (!owned_ || ev.finger != owner_) break;
                pointer_ = ev.pos;
                owned_ = false;
                released = true;
                release(ev.pos, true);
                break;
            case Event::Cancel:
                if (!owned_ || (ev.finger != owner_ && ev.finger != kAnyFinger)) break;
                owned_ = false;
                released = true;
                release(pointer_, false);
                break;
            case Event::Back: backThisFrame_ = true; break;
            case Event::KeyDown:
                if (!keyHeld(ev.key)) pressed_ |= 1u << int(ev.key);
                down_ |= 1u << int(ev.key);
                break;
            case Event::KeyUp:
                if (keyHeld(ev.key)) released_ |= 1u << int(ev.key);
                down_ &= ~(1u << int(ev.key));
                break;
        }
    }
    // Every frame between press and release the held object hears of the drag,
    // whether the pointer moved or rested.
    if (!pressed && !released && owned_)
        for (Behaviour* b : gestureTargets())
            if (b->live()) b->onPointerDrag();
}

}  // namespace th
