// The light and wire scene: the light switch, the sparking cable, then the
// connector into the gap once the panel has stopped, and "next" once it has
// come to rest.
#include "players/moves.h"

namespace players {

namespace {

constexpr float kStill = 0.01f;

class S2Moves : public SceneMoves {
public:
    int offer(th::Engine& e, std::vector<Move>& out) override {
        th::Vec2 next = where(e, "next"), panel = where(e, "dialog");
        bool nextRested = next_.still(next, 10, kStill);
        bool panelRested = panel_.still(panel, 5, kStill);
        if (clickable(e, "next") && nextRested) out.push_back(press(e, "next", next));
        if (clickable(e, "switch")) out.push_back(press(e, "switch", where(e, "switch")));
        if (clickable(e, "s11")) out.push_back(press(e, "s11", where(e, "s11")));
        bool panelIn = panelRested && panel.x > -3 && panel.x < 3;
        if (panelIn && visible(e, "p1")) out.push_back(glide(e.find("p1"), where(e, "p1"), {where(e, "p1a")}, 24));
        return 1;
    }

private:
    Rest next_, panel_;
};

}  // namespace

std::unique_ptr<SceneMoves> makeS2Moves() { return std::make_unique<S2Moves>(); }

}  // namespace players
