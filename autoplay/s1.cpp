// The ten-piece scene's player: waits for the hint by the waiting point, then
// carries the piece standing there onto its target; at the end it presses
// "next" once the button has come to rest.
#include "player.h"

namespace autoplay {

namespace {

class S1Player : public ScenePlayer {
public:
    void step(th::Engine& e, Finger& finger) override {
        th::Obj next = e.tryFind("next");
        th::Vec2 at = next ? where(e, "next") : th::Vec2{};
        bool rested = next_.still(at);
        if (clickable(e, "next") && rested) return finger.tap(at);
        if (visible(e, "i") && carryWaitingPiece(e, finger, 10, {3.92f, -2.47f})) return;
        finger.rest(1);
    }

private:
    Rest next_;
};

}  // namespace

std::unique_ptr<ScenePlayer> makeS1Player() { return std::make_unique<S1Player>(); }

}  // namespace autoplay
