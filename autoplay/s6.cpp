// The fish feeding scene's player: once the table has brought the bowl, it
// lifts the bowl up and over the tank and lowers it into the pouring area from
// above, so the bowl tips over the middle of the water; when the hint points
// at the knife it taps the knife; when the closing buttons have come in it
// presses replay (or home, as chosen), which ends the pass.
#include "player.h"

namespace autoplay {

namespace {

class S6Player : public ScenePlayer {
public:
    void step(th::Engine& e, Finger& finger) override {
        const char* leave = closing() == Closing::Home ? "home" : "replay";
        th::Vec2 goal = closing() == Closing::Home ? th::Vec2{-0.14f, -0.45f} : th::Vec2{-1.5f, -0.35f};
        th::Vec2 at = where(e, leave);
        bool rested = leave_.still(at, 10, 1e-3f);
        if (clickable(e, leave) && near(at, goal, 0.02f) && rested) return finger.tap(at);
        if (visible(e, "i3") && clickable(e, "knif") && near(where(e, "knif"), {2.73f, 0.482f}, 0.02f))
            return finger.tap(where(e, "knif"));
        if (visible(e, "i") && near(where(e, "bowl"), {3.92f, -1.316f}, 0.02f)) {
            th::Vec2 bowl = where(e, "bowl");
            return finger.drag(bowl, {{bowl.x - 0.5f, 1.9f}, {0.1f, 1.9f}, {0.1f, 0.6f}}, 16);
        }
        finger.rest(1);
    }

private:
    Rest leave_;
};

}  // namespace

std::unique_ptr<ScenePlayer> makeS6Player() { return std::make_unique<S6Player>(); }

}  // namespace autoplay
