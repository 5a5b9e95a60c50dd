// The piece matching scene's player: waits for the hint by the waiting point
// and carries the piece standing there onto its own place in the tank; after
// the seventh it turns the tap on the pipe once the pipe has come in, and at
// the end presses "next" once the button has come to rest.
#include "player.h"

namespace autoplay {

namespace {

class S5Player : public ScenePlayer {
public:
    void step(th::Engine& e, Finger& finger) override {
        th::Vec2 at = where(e, "next");
        bool rested = next_.still(at);
        if (clickable(e, "next") && rested) return finger.tap(at);
        if (visible(e, "ii2") && clickable(e, "tap") && near(where(e, "pp"), {-6.2f, 2.5f}, 0.02f))
            return finger.tap(where(e, "tap"));
        if (visible(e, "i") && carryWaitingPiece(e, finger, 7, {3.92f, -2.47f})) return;
        finger.rest(1);
    }

private:
    Rest next_;
};

}  // namespace

std::unique_ptr<ScenePlayer> makeS5Player() { return std::make_unique<S5Player>(); }

}  // namespace autoplay
