// The piece matching scene's player: waits for the hint by the waiting point
// and carries the piece standing there onto its own place in the tank; after
// the seventh it turns the tap on the pipe once the pipe has come in, and at
// the end presses "next" once the button has come to rest.
#include <cmath>
#include <string>

#include "player.h"

namespace autoplay {

namespace {

bool near(th::Vec2 a, th::Vec2 b) { return std::abs(a.x - b.x) < 0.02f && std::abs(a.y - b.y) < 0.02f; }

class S5Player : public ScenePlayer {
public:
    void step(th::Engine& e, Finger& finger) override {
        th::Vec2 at = where(e, "next");
        still_ = near(at, last_) ? still_ + 1 : 0;
        last_ = at;
        if (clickable(e, "next") && still_ >= 10) return finger.tap(at);
        if (visible(e, "ii2") && clickable(e, "tap") && near(where(e, "pp"), {-6.2f, 2.5f}))
            return finger.tap(where(e, "tap"));
        if (visible(e, "i"))
            for (int k = 1; k <= 7; ++k) {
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

std::unique_ptr<ScenePlayer> makeS5Player() { return std::make_unique<S5Player>(); }

}  // namespace autoplay
