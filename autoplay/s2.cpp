// The light and wire scene's player: switches the light on, taps the sparking
// cable, waits for the panel to stop, carries the connector into the gap, and
// presses "next" once the button has come to rest.
#include <cmath>

#include "player.h"

namespace autoplay {

namespace {

constexpr float kStill = 0.01f;

class S2Player : public ScenePlayer {
public:
    void step(th::Engine& e, Finger& finger) override {
        th::Vec2 next = where(e, "next"), panel = where(e, "dialog");
        bool nextRested = next_.still(next, 10, kStill);
        bool panelRested = panel_.still(panel, 5, kStill);
        if (clickable(e, "next") && nextRested) return finger.tap(next);
        if (clickable(e, "switch")) return finger.tap(where(e, "switch"));
        if (clickable(e, "s11")) return finger.tap(where(e, "s11"));
        bool panelIn = panelRested && panel.x > -3 && panel.x < 3;
        if (panelIn && visible(e, "p1")) return finger.drag(where(e, "p1"), {where(e, "p1a")}, 24);
        finger.rest(1);
    }

private:
    Rest next_, panel_;
};

}  // namespace

std::unique_ptr<ScenePlayer> makeS2Player() { return std::make_unique<S2Player>(); }

}  // namespace autoplay
