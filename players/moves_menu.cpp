// The main menu: Play once it has come to rest after the intro; a panel or
// the exit dialog in the way is closed first.
#include <cmath>

#include "players/moves.h"

namespace players {

namespace {

class MenuMoves : public SceneMoves {
public:
    int offer(th::Engine& e, std::vector<Move>& out) override {
        th::Obj loading = e.tryFind("LoadingBg");
        if (loading && loading.active()) return 10;  // the bar fills by itself
        if (clickable(e, "close")) return out.push_back(press(e, "close", where(e, "close"))), 0;
        if (clickable(e, "no") && where(e, "dialoge").x > -1 && where(e, "dialoge").x < 1)
            return out.push_back(press(e, "no", where(e, "no"))), 0;
        if (visible(e, "Play") && clickable(e, "Play") && settled(e)) out.push_back(press(e, "Play", where(e, "Play")));
        return 1;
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

std::unique_ptr<SceneMoves> makeMenuMoves() { return std::make_unique<MenuMoves>(); }

}  // namespace players
