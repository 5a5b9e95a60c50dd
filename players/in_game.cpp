#include "players/in_game.h"

#include <cmath>

#include "corner/grownups.h"
#include "platform/engine.h"
#include "platform/input/input.h"

namespace players {

using th::Key;
using th::Vec2;

void InGame::describe(th::ClassBuilder<InGame>& c) { c.field("ring", &InGame::ring).field("beep", &InGame::beep).field("unscanned", &InGame::unscanned); }

Vec2 InGame::world(Vec2 screen) const {
    th::Vec3 w = engine().input().camera().screenToWorld({screen.x, screen.y, 0});
    return {w.x, w.y};
}

void InGame::update() {
    auto& e = engine();
    const corner::GrownUps* grownUps = corner::GrownUps::of(e);
    const corner::Settings s = grownUps ? grownUps->settings() : corner::Settings{};
    bool on = s.tapToMove || s.switches > 0;
    if (!finger_) finger_ = std::make_unique<Finger>(e, th::Input::kPlayer);
    if (on != on_) {
        on_ = on;
        reset();
        finger_->clear();
    }
    // The grown-ups' cards take a grown-up's finger as it is (the switch
    // still scans them).
    e.input().setDiverted(on && !(grownUps && grownUps->cardUp()));
    if (on && e.loadCount() != seenLoad_) {
        // A new scene: its table, and the finger lets go of the old one.
        seenLoad_ = e.loadCount();
        moves_ = makeSceneMoves(e.sceneIndex());
        reset();
        finger_->clear();
    }
    if (on) {
        runner_.step(e, *finger_);
        if (!runner_.busy(*finger_) && !mirrored_) {
            offered_.clear();
            if (moves_) moves_->offer(e, offered_);
        }
        if (s.switches > 0) scan(s.switches, s.scanSeconds);
        else tapToMove();
    }
    finger_->step();
}

void InGame::reset() {
    runner_.reset();
    offered_.clear();
    holding_ = mirrored_ = false;
    misses_ = 0;
    items_.clear();
    at_ = -1;
    engine().input().setHighlight({});
    ring.setActive(false);
}

const Move* InGame::offeredFor(th::Obj o) const {
    if (!o) return nullptr;
    for (auto& m : offered_)
        if (m.take == o && m.how != Move::How::Press) return &m;
    return nullptr;
}

// ---- tap to move -----------------------------------------------------------------

bool InGame::onPlace(const Move& m, Vec2 w) const {
    return near(w, m.place(), m.reach * (misses_ >= 2 ? kLooser : 1.0f));
}

void InGame::tapToMove() {
    auto& e = engine();
    for (auto& t : e.input().divertedTouches()) onTouch(t.down, t.screen);
    if (!holding_ || !finger_->idle()) return;
    if (e.input().heldObject() != held_.take) {  // the scene took it from the finger
        holding_ = false;
        finger_->release();
        finger_->rest(2);
        return;
    }
    // Held by a tap, it sways a little, as in a hand.
    constexpr Vec2 kSway[] = {{0.05f, 0.03f}, {-0.05f, 0.03f}, {-0.05f, -0.03f}, {0.05f, -0.03f}};
    finger_->moveTo(held_.grip + kSway[wiggle_++ % 4], kWiggleFrames);
}

void InGame::onTouch(bool down, Vec2 screen) {
    auto& e = engine();
    Vec2 w = world(screen);
    if (!down) {
        if (mirrored_) {
            finger_->release();
            mirrored_ = false;
        }
        return;
    }
    if (mirrored_ || (runner_.busy(*finger_) && !holding_)) return;  // a move is playing
    const Move* there = offeredFor(e.input().pick(screen));
    if (holding_) {
        finger_->stop();
        // On its place (any of them, when it has several): the rest of the move.
        const Move* place = onPlace(held_, w) ? &held_ : nullptr;
        for (auto& m : offered_)
            if (!place && m.take == held_.take && m.how != Move::How::Press && onPlace(m, w)) place = &m;
        if (place) {
            Move m = *place;
            holding_ = false;
            misses_ = 0;
            runner_.finish(e, *finger_, m);
            return;
        }
        // Elsewhere: it goes back home (its drag's own release).
        holding_ = false;
        finger_->release();
        finger_->rest(2);
        if (!there || there->take == held_.take) return void(++misses_);
    }
    if (there) {
        held_ = *there;
        if (held_.taken) held_.taken();
        runner_.pickUp(*finger_, held_);
        holding_ = true;
        wiggle_ = 0;
        return;
    }
    // Anything else (a button, the way home) as the child touched it.
    if (!finger_->idle()) return;
    finger_->press(w);
    mirrored_ = true;
}

// ---- the switch -----------------------------------------------------------------

bool InGame::pressAllowed() {
    if (time() - lastPress_ < kDebounce) return false;
    lastPress_ = time();
    return true;
}

void InGame::listItems() {
    auto& e = engine();
    auto& in = e.input();
    th::Obj was = at_ >= 0 && at_ < int(items_.size()) ? items_[size_t(at_)].obj : th::Obj{};
    items_.clear();
    auto uncovered = [&](th::Obj o, Vec2 at) {
        th::Vec3 px = in.camera().worldToScreen({at.x, at.y, 0});
        return in.pick({px.x, px.y}) == o;
    };
    auto listed = [&](th::Obj o) {
        for (auto& i : items_)
            if (i.obj == o) return true;
        return false;
    };
    for (size_t i = 0; i < offered_.size(); ++i) {
        const Move& m = offered_[i];
        if (!listed(m.take) && uncovered(m.take, m.grip)) items_.push_back({m.take, int(i), m.grip});
    }
    // The buttons on screen that the table does not name: the dialogs', the gate's keys.
    // One not yet shown (the menu's Play while it is still clear in the intro) gets no ring
    // round empty grass.
    float halfW = in.camera().viewWidth() / 2, halfH = in.camera().viewHeight() / 2;
    for (th::Obj o : e.objects()) {
        if (!o.active() || !o.hasButton() || !o.button().interactable() || !o.collider() || listed(o) ||
            o == unscanned || !shownSprite(o))
            continue;
        Vec2 at = grip(o);
        if (std::abs(at.x) < halfW && std::abs(at.y) < halfH && uncovered(o, at)) items_.push_back({o, -1, at});
    }
    at_ = -1;
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].obj == was) at_ = int(i);
    if (at_ < 0 && !items_.empty()) point(0);
}

void InGame::point(int index) {
    int n = int(items_.size());
    at_ = n ? ((index % n) + n) % n : -1;
    shownAt_ = time();
    if (at_ >= 0) beep.playSound();
}

void InGame::act(int switches) {
    Item item = items_[size_t(at_)];
    if (item.move >= 0) {
        const Move& m = offered_[size_t(item.move)];
        if (m.taken) m.taken();
        runner_.start(engine(), *finger_, m);
    } else {
        finger_->tap(item.at);
    }
    // Once it has played, one switch's scan starts again from the first; with
    // two the ring stays where the child put it, if that is still there.
    if (switches == 1) {
        items_.clear();
        at_ = -1;
    }
}

void InGame::longPress(bool held) {
    if (!held) {
        downSince_ = -1;
        gateOpened_ = false;
        return;
    }
    if (downSince_ < 0) downSince_ = time();
    if (gateOpened_ || time() - downSince_ < kLongPress) return;
    gateOpened_ = true;
    if (auto* g = corner::GrownUps::of(engine())) {
        if (engine().sceneIndex() == g->menuScene) g->askPanel();
        else g->askHome();
    }
}

void InGame::scan(int switches, double scanSeconds) {
    auto& in = engine().input();
    bool act = in.keyPressed(Key::Space) || in.keyPressed(Key::Enter);
    bool next = in.keyPressed(Key::Tab) || in.keyPressed(Key::Right) || in.keyPressed(Key::Down);
    bool back = in.keyPressed(Key::Left) || in.keyPressed(Key::Up);
    bool held = in.keyHeld(Key::Space) || in.keyHeld(Key::Enter);
    // A touch anywhere is the first switch: with one it acts, with two it steps.
    for (auto& t : in.divertedTouches()) {
        if (t.down) (switches == 1 ? act : next) = true;
        touchDown_ = t.down;
    }
    longPress(held || (switches == 1 && touchDown_));
    bool busy = runner_.busy(*finger_);
    if (!busy) listItems();
    if (busy || at_ < 0) {
        in.setHighlight({});
        ring.setActive(false);
        return;
    }
    if ((act || next || back) && pressAllowed()) {
        if (act) {
            this->act(switches);
            in.setHighlight({});
            ring.setActive(false);
            return;
        }
        point(at_ + (back ? -1 : 1));
    } else if (switches == 1 && time() - shownAt_ >= scanSeconds) {
        point(at_ + 1);
    }
    // The ring sits round the thing, a little larger, and breathes slowly.
    const Item& item = items_[size_t(at_)];
    float size = 1;
    if (auto* c = item.obj.collider()) {
        th::Vec3 sc = item.obj.lossyScale();
        size = std::max(std::abs(c->size.x * sc.x), std::abs(c->size.y * sc.y));
    }
    float pulse = 1.0f + 0.06f * float(std::sin((time() - shownAt_) * 2 * 3.14159265358979 / 1.2));
    float r = std::max(0.6f, size * 1.15f) * pulse;
    ring.setActive(true);
    ring.setPosition({item.at.x, item.at.y, 0});
    ring.setScale({r, r, 1});
    in.setHighlight(item.obj);
}

}  // namespace players
