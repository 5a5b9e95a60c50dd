// The fish tank scene. Fish: once the hand rests with its drag, the hand goes
// into the tank and holds the net across the fish's path until one swims in
// (a catch takes the hand away from the finger). Water: the tap, when it is
// live. Items: each draggable one onto the spot "o". Last, "next" once it has
// come to rest.
#include <cmath>

#include "players/moves.h"

namespace players {

namespace {

bool still(th::Vec2 a, th::Vec2 b) { return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f; }

class S3Moves : public SceneMoves {
public:
    int offer(th::Engine& e, std::vector<Move>& out) override {
        th::Vec2 next = where(e, "next");
        nextStill_ = still(next, lastNext_) ? nextStill_ + 1 : 0;
        lastNext_ = next;
        if (clickable(e, "next") && nextStill_ >= 10) out.push_back(press(e, "next", next));
        if (clickable(e, "w")) out.push_back(press(e, "w", grip(e.find("w"))));
        th::Obj tub = e.find("tub2");
        for (th::Obj item : e.findWithTag("char")) {
            if (item.parent() == tub || !hasBehaviour(item, "s3_dec")) continue;
            th::Vec2 from = grip(item), home = where(e, item.name().c_str());
            out.push_back(glide(item, from, {where(e, "o") + (from - home)}, 24));
        }
        th::Obj hand = e.find("hand");
        th::Vec2 at = where(e, "hand");
        handStill_ = still(at, lastHand_) ? handStill_ + 1 : 0;
        lastHand_ = at;
        // With four fish in the bowl the hand's work is done (it is about to leave).
        if (hasBehaviour(hand, "s3_drag") && handStill_ >= 5 && e.find("bowl").childCount() < 4) {
            // Two spots in turn, each with the net across both rows of fish.
            th::Vec2 target = (dips_ % 2) ? th::Vec2{-1.2f, -0.75f} : th::Vec2{-2.0f, -0.75f};
            th::Vec2 from = grip(hand);
            Move m = glide(hand, from, {target + (from - at)}, 30);
            m.hold = 150;
            m.reach = 1.2f;  // anywhere in the water
            m.taken = [this] { ++dips_; };
            out.push_back(std::move(m));
        }
        return 1;
    }

private:
    th::Vec2 lastNext_{}, lastHand_{};
    int nextStill_ = 0, handStill_ = 0, dips_ = 0;
};

}  // namespace

std::unique_ptr<SceneMoves> makeS3Moves() { return std::make_unique<S3Moves>(); }

}  // namespace players
