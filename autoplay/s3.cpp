// The fish tank scene's player. Fish: once the hand rests with its drag, it
// takes the hand into the tank and holds the net across the fish's path until
// one swims in (a catch takes the hand away from the finger). Water: it
// presses the tap when it is live. Items: each draggable one goes onto the
// spot "o". Last, "next" once it has come to rest.
#include <cmath>

#include "platform/engine.h"
#include "player.h"

namespace autoplay {

namespace {

th::Vec2 grip(th::Obj o) {  // where a finger lands on it: its collider's middle
    if (auto* c = o.collider()) return o.worldAffine().apply(c->offset);
    th::Vec3 p = o.position();
    return {p.x, p.y};
}

bool still(th::Vec2 a, th::Vec2 b) { return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f; }

class S3Player : public ScenePlayer {
public:
    void step(th::Engine& e, Finger& finger) override {
        th::Vec2 next = where(e, "next");
        nextStill_ = still(next, lastNext_) ? nextStill_ + 1 : 0;
        lastNext_ = next;
        if (clickable(e, "next") && nextStill_ >= 10) return finger.tap(next);
        if (clickable(e, "w")) return finger.tap(grip(e.find("w")));

        th::Obj tub = e.find("tub2");
        for (th::Obj item : e.findWithTag("char")) {
            if (item.parent() == tub || !hasBehaviour(item, "s3_dec")) continue;
            th::Vec2 from = grip(item), home = where(e, item.name().c_str());
            return finger.drag(from, {where(e, "o") + (from - home)}, 24);
        }

        th::Obj hand = e.find("hand");
        th::Vec2 at = where(e, "hand");
        handStill_ = still(at, lastHand_) ? handStill_ + 1 : 0;
        lastHand_ = at;
        // With four fish in the bowl the hand's work is done (it is about to leave).
        if (hasBehaviour(hand, "s3_drag") && handStill_ >= 5 && e.find("bowl").childCount() < 4) {
            // Two spots in turn, each with the net across both rows of fish.
            th::Vec2 target = (dips_++ % 2) ? th::Vec2{-1.2f, -0.75f} : th::Vec2{-2.0f, -0.75f};
            th::Vec2 from = grip(hand);
            finger.press(from);
            finger.rest(1);
            finger.moveTo(target + (from - at), 30);
            finger.rest(150);
            finger.release();
            finger.rest(2);
            return;
        }
        finger.rest(1);
    }

private:
    th::Vec2 lastNext_{}, lastHand_{};
    int nextStill_ = 0, handStill_ = 0, dips_ = 0;
};

}  // namespace

std::unique_ptr<ScenePlayer> makeS3Player() { return std::make_unique<S3Player>(); }

}  // namespace autoplay
