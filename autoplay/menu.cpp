// The main menu's player: watches the intro like a child waiting for the big
// green button, then presses Play once it has come to rest. If a panel or the
// exit dialog is in the way it closes that first.
#include <cmath>

#include "player.h"

namespace autoplay {

namespace {

class MenuPlayer : public ScenePlayer {
public:
    void step(th::Engine& e, Finger& finger) override {
        th::Obj loading = e.tryFind("LoadingBg");
        if (loading && loading.active()) return finger.rest(10);  // the bar fills by itself
        if (clickable(e, "close")) return finger.tap(where(e, "close"));
        if (clickable(e, "no") && where(e, "dialoge").x > -1 && where(e, "dialoge").x < 1) return finger.tap(where(e, "no"));
        if (visible(e, "Play") && clickable(e, "Play") && settled(e)) return finger.tap(where(e, "Play"));
        finger.rest(1);
    }

private:
    // The Play button glides and grows in; a finger waits until it stands still.
    bool settled(th::Engine& e) {
        th::Obj play = e.tryFind("Play");
        th::Vec3 p = play.position(), s = play.scale();
        bool same = std::abs(p.x - last_.x) < 1e-4f && std::abs(p.y - last_.y) < 1e-4f &&
                    std::abs(s.x - lastScale_.x) < 1e-4f && s.x > 0;
        last_ = p;
        lastScale_ = s;
        still_ = same ? still_ + 1 : 0;
        return still_ >= 10;
    }

    th::Vec3 last_{}, lastScale_{};
    int still_ = 0;
};

}  // namespace

std::unique_ptr<ScenePlayer> makeMenuPlayer() { return std::make_unique<MenuPlayer>(); }

}  // namespace autoplay
