// The bath scene's player: squeezes the bottle once it stands still, then
// takes the sponge, the shower and the towel in turn when their hint says
// so, and rubs back and forth until the picture shows the stage is done
// (foam full, foam gone, each wet spot gone). Last, the pulsing "next".
#include <cmath>

#include "player.h"
#include "platform/input/input.h"
#include "shared/celebration.h"

namespace autoplay {

namespace {

using th::Vec2;

constexpr float kAt = 0.05f;  // close enough to a resting point

float alpha(th::Engine& e, const char* name) {
    th::Obj o = e.tryFind(name);
    return o && o.hasSprite() ? o.sprite().color.a : 0;
}

// Centres of the five wet spots' drying areas, as the towel has to cover them.
constexpr Vec2 kSpot[5] = {{-2.045f, -0.705f}, {-0.34f, -0.695f}, {1.035f, -0.245f}, {-0.68f, -1.555f}, {1.75f, -1.36f}};
constexpr const char* kSpotName[5] = {"o1", "o2", "o3", "o4", "o5"};

class S4Player : public ScenePlayer {
public:
    void step(th::Engine& e, Finger& finger) override {
        th::Obj held = e.input().heldObject();
        if (held) return keepGoing(e, finger, held.name());

        if (clickable(e, "next") && near(where(e, "next"), game::kNextStop, 0.01f))
            return finger.tap(where(e, "next"));
        if (visible(e, "i") && clickable(e, "soap") && near(where(e, "soap"), {0.0013f, -2.22f}, 0.01f))
            return finger.tap(where(e, "soap"));
        if (visible(e, "i2") && near(where(e, "spang"), {1.238f, -2.786f}, kAt))
            return take(finger, where(e, "spang"));
        if (visible(e, "i4") && near(where(e, "shower"), {-2.95f, 1.01f}, kAt))
            return take(finger, where(e, "shower"));
        // The towel: while a spot is wet, or after the last one dried with the
        // towel let go too soon (it only finishes on a further move).
        bool towelHome = near(where(e, "cloth"), {3.59f, -1.76f}, kAt) || near(where(e, "cloth"), {3.64f, -1.81f}, kAt);
        if (towelHome && (firstWet(e) >= 0 || dried_)) return take(finger, where(e, "cloth"));
        finger.rest(2);
    }

private:
    void take(Finger& finger, Vec2 at) {
        finger.press(at);
        finger.rest(1);
    }

    void keepGoing(th::Engine& e, Finger& finger, const std::string& held) {
        if (held == "spang") {
            if (alpha(e, "bub") < 1) return rub(finger);
            return letGo(finger);
        }
        if (held == "shower") {
            if (alpha(e, "bub") > 0) return rub(finger);
            return letGo(finger);
        }
        if (held == "cloth") {
            int k = firstWet(e);
            if (k >= 0) {
                dried_ = true;
                Vec2 c = kSpot[k];
                if (!near(finger.at(), c, 0.15f)) return finger.moveTo(c, 12);
                // Small circles inside the spot's area: every frame a move.
                finger.moveTo({c.x + 0.08f, c.y + 0.05f}, 3);
                finger.moveTo({c.x - 0.08f, c.y + 0.05f}, 3);
                finger.moveTo({c.x - 0.08f, c.y - 0.05f}, 3);
                return finger.moveTo({c.x + 0.08f, c.y - 0.05f}, 3);
            }
            // All dry: one more stroke lets the towel finish, then let go.
            dried_ = !e.tryFind("f1111").particlesPlaying();
            if (dried_) return finger.moveTo({finger.at().x + 0.3f, finger.at().y}, 6);
            return letGo(finger);
        }
        letGo(finger);
    }

    // Back and forth across the friend's body.
    void rub(Finger& finger) {
        constexpr Vec2 left{-1.7f, -0.9f}, right{1.4f, -0.7f};
        finger.moveTo(toRight_ ? right : left, 10);
        toRight_ = !toRight_;
    }

    void letGo(Finger& finger) {
        finger.release();
        finger.rest(2);
    }

    static int firstWet(th::Engine& e) {
        for (int k = 0; k < 5; ++k)
            if (alpha(e, kSpotName[k]) > 0) return k;
        return -1;
    }

    bool toRight_ = true;
    bool dried_ = false;  // the towel has dried spots and has not finished yet
};

}  // namespace

std::unique_ptr<ScenePlayer> makeS4Player() { return std::make_unique<S4Player>(); }

}  // namespace autoplay
