// The bath scene: the bottle once it stands still, then the sponge, the
// shower and the towel in turn when their hint says so, each rubbed back and
// forth until the picture shows the stage is done (foam full, foam gone, each
// wet spot gone). Last, the pulsing "next".
#include "players/moves.h"
#include "shared/celebration.h"

namespace players {

namespace {

using th::Vec2;

constexpr float kAt = 0.05f;  // close enough to a resting point
constexpr Vec2 kBody{-0.15f, -0.9f};  // where the rubbing works: the friend
constexpr float kBodyReach = 1.8f;

float alpha(th::Engine& e, const char* name) {
    th::Obj o = e.tryFind(name);
    return o && o.hasSprite() ? o.sprite().color.a : 0;
}

// Centres of the five wet spots' drying areas, as the towel has to cover them.
constexpr Vec2 kSpot[5] = {{-2.045f, -0.705f}, {-0.34f, -0.695f}, {1.035f, -0.245f}, {-0.68f, -1.555f}, {1.75f, -1.36f}};
constexpr const char* kSpotName[5] = {"o1", "o2", "o3", "o4", "o5"};

class S4Moves : public SceneMoves {
public:
    int offer(th::Engine& e, std::vector<Move>& out) override {
        if (clickable(e, "next") && near(where(e, "next"), game::kNextStop, 0.01f))
            return out.push_back(press(e, "next", where(e, "next"))), 0;
        if (visible(e, "i") && clickable(e, "soap") && near(where(e, "soap"), {0.0013f, -2.22f}, 0.01f))
            return out.push_back(press(e, "soap", where(e, "soap"))), 0;
        if (visible(e, "i2") && near(where(e, "spang"), {1.238f, -2.786f}, kAt))
            return out.push_back(rub(e, "spang", [this, &e](Finger& f) { return alpha(e, "bub") < 1 && stroke(f); })), 0;
        if (visible(e, "i4") && near(where(e, "shower"), {-2.95f, 1.01f}, kAt))
            return out.push_back(rub(e, "shower", [this, &e](Finger& f) { return alpha(e, "bub") > 0 && stroke(f); })), 0;
        // The towel: while a spot is wet, or after the last one dried with the
        // towel let go too soon (it only finishes on a further move).
        bool towelHome = near(where(e, "cloth"), {3.59f, -1.76f}, kAt) || near(where(e, "cloth"), {3.64f, -1.81f}, kAt);
        if (towelHome && (firstWet(e) >= 0 || dried_))
            out.push_back(rub(e, "cloth", [this, &e](Finger& f) { return dry(e, f); }));
        return 2;
    }

private:
    static Move rub(th::Engine& e, const char* name, std::function<bool(Finger&)> strokes) {
        Move m;
        m.how = Move::How::Rub;
        m.take = e.find(name);
        m.grip = where(e, name);
        m.strokes = std::move(strokes);
        m.works = kBody;
        m.reach = kBodyReach;
        return m;
    }
    // Back and forth across the friend's body.
    bool stroke(Finger& finger) {
        constexpr Vec2 left{-1.7f, -0.9f}, right{1.4f, -0.7f};
        finger.moveTo(toRight_ ? right : left, 10);
        toRight_ = !toRight_;
        return true;
    }
    bool dry(th::Engine& e, Finger& finger) {
        int k = firstWet(e);
        if (k >= 0) {
            dried_ = true;
            Vec2 c = kSpot[k];
            if (!near(finger.at(), c, 0.15f)) return finger.moveTo(c, 12), true;
            // Small circles inside the spot's area: every frame a move.
            finger.moveTo({c.x + 0.08f, c.y + 0.05f}, 3);
            finger.moveTo({c.x - 0.08f, c.y + 0.05f}, 3);
            finger.moveTo({c.x - 0.08f, c.y - 0.05f}, 3);
            finger.moveTo({c.x + 0.08f, c.y - 0.05f}, 3);
            return true;
        }
        // All dry: one more stroke lets the towel finish, then let go.
        dried_ = !e.tryFind("f1111").particlesPlaying();
        if (dried_) return finger.moveTo({finger.at().x + 0.3f, finger.at().y}, 6), true;
        return false;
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

std::unique_ptr<SceneMoves> makeS4Moves() { return std::make_unique<S4Moves>(); }

}  // namespace players
