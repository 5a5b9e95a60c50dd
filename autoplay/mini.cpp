// The mini game's player. It reads the turn from the board: the chosen item is
// the one that can be dragged, and a free holder is one with a trigger volume
// and nothing in it. It presses the panels' buttons once they have come in.
#include <cmath>
#include <string>

#include "platform/engine.h"
#include "player.h"

namespace autoplay {

namespace {

bool panelIn(th::Engine& e, const char* panel) {
    th::Obj p = e.tryFind(panel);
    return p && std::abs(p.position().x - -0.2f) < 1e-3f;
}

class MiniPlayer : public ScenePlayer {
public:
    void step(th::Engine& e, Finger& finger) override {
        if (panelIn(e, "banner") && clickable(e, "play")) return finger.tap(where(e, "play"));
        if (panelIn(e, "banner2") && clickable(e, "next")) return finger.tap(where(e, "next"));
        th::Obj item;
        for (const char* name : {"f1", "f2", "f3"}) {
            th::Obj o = e.tryFind(name);
            if (o && hasBehaviour(o, "mini_drag")) item = o;
        }
        th::Obj holder;
        for (int k = 1; k <= 6 && item && !holder; ++k) {
            th::Obj b = e.tryFind("b" + std::to_string(k));
            if (b && b.collider() && b.collider()->trigger && b.childCount() == 0) holder = b;
        }
        if (item && holder) {
            th::Vec2 from = where(e, item.name().c_str());
            return finger.drag(from, {where(e, holder.name().c_str())}, 20);
        }
        finger.rest(1);
    }
};

}  // namespace

std::unique_ptr<ScenePlayer> makeMiniPlayer() { return std::make_unique<MiniPlayer>(); }

}  // namespace autoplay
