// The fish feeding scene: once the table has brought the bowl, the bowl goes
// up and over the tank and down into the pouring area from above, so that it
// tips over the middle of the water; the knife when the hint points at it;
// replay and home once the closing buttons have come in.
#include "players/moves.h"

namespace players {

namespace {

class S6Moves : public SceneMoves {
public:
    int offer(th::Engine& e, std::vector<Move>& out) override {
        closing(e, "replay", {-1.5f, -0.35f}, replay_, out);
        closing(e, "home", {-0.14f, -0.45f}, home_, out);
        if (visible(e, "i3") && clickable(e, "knif") && near(where(e, "knif"), {2.73f, 0.482f}, 0.02f))
            out.push_back(press(e, "knif", where(e, "knif")));
        if (visible(e, "i") && near(where(e, "bowl"), {3.92f, -1.316f}, 0.02f)) {
            th::Vec2 bowl = where(e, "bowl");
            Move m = glide(e.find("bowl"), bowl, {{bowl.x - 0.5f, 1.9f}, {0.1f, 1.9f}, {0.1f, 0.6f}}, 16);
            m.reach = 1.2f;  // over the tank
            out.push_back(std::move(m));
        }
        return 1;
    }

private:
    static void closing(th::Engine& e, const char* name, th::Vec2 goal, Rest& rest, std::vector<Move>& out) {
        th::Vec2 at = where(e, name);
        bool rested = rest.still(at, 10, 1e-3f);
        if (clickable(e, name) && near(at, goal, 0.02f) && rested) out.push_back(press(e, name, at));
    }
    Rest replay_, home_;
};

}  // namespace

std::unique_ptr<SceneMoves> makeS6Moves() { return std::make_unique<S6Moves>(); }

}  // namespace players
