// The light and wire scene's player: switches the light on, taps the sparking
// cable, waits for the panel to stop, carries the connector into the gap, and
// presses "next" once the button has come to rest.
#include <cmath>

#include "player.h"

namespace autoplay {

namespace {

bool near(th::Vec2 a, th::Vec2 b) { return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f; }

class S2Player : public ScenePlayer {
public:
    void step(th::Engine& e, Finger& finger) override {
        th::Vec2 next = where(e, "next"), panel = where(e, "dialog");
        nextStill_ = near(next, lastNext_) ? nextStill_ + 1 : 0;
        panelStill_ = near(panel, lastPanel_) ? panelStill_ + 1 : 0;
        lastNext_ = next;
        lastPanel_ = panel;
        if (clickable(e, "next") && nextStill_ >= 10) return finger.tap(next);
        if (clickable(e, "switch")) return finger.tap(where(e, "switch"));
        if (clickable(e, "s11")) return finger.tap(where(e, "s11"));
        bool panelIn = panelStill_ >= 5 && panel.x > -3 && panel.x < 3;
        if (panelIn && visible(e, "p1")) return finger.drag(where(e, "p1"), {where(e, "p1a")}, 24);
        finger.rest(1);
    }

private:
    th::Vec2 lastNext_{}, lastPanel_{};
    int nextStill_ = 0, panelStill_ = 0;
};

}  // namespace

std::unique_ptr<ScenePlayer> makeS2Player() { return std::make_unique<S2Player>(); }

}  // namespace autoplay
