// The ten-piece scene's player: waits for the hint by the waiting point, then
// carries the piece standing there onto its target; at the end it presses
// "next" once the button has come to rest.
#include <cmath>
#include <string>

#include "player.h"

namespace autoplay {

namespace {

bool near(th::Vec2 a, th::Vec2 b) { return std::abs(a.x - b.x) < 0.02f && std::abs(a.y - b.y) < 0.02f; }

class S1Player : public ScenePlayer {
public:
    void step(th::Engine& e, Finger& finger) override {
        th::Obj next = e.tryFind("next");
        th::Vec2 at = next ? where(e, "next") : th::Vec2{};
        still_ = near(at, last_) ? still_ + 1 : 0;
        last_ = at;
        if (clickable(e, "next") && still_ >= 10) return finger.tap(at);
        if (visible(e, "i"))
            for (int k = 1; k <= 10; ++k) {
                std::string piece = "i" + std::to_string(k);
                if (!visible(e, piece.c_str()) || !near(where(e, piece.c_str()), {3.92f, -2.47f})) continue;
                return finger.drag(where(e, piece.c_str()), {where(e, (piece + "a").c_str())}, 24);
            }
        finger.rest(1);
    }

private:
    th::Vec2 last_{};
    int still_ = 0;
};

}  // namespace

std::unique_ptr<ScenePlayer> makeS1Player() { return std::make_unique<S1Player>(); }

}  // namespace autoplay
