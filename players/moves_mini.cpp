// The mini game. The turn is read from the board: the chosen item is the one
// that can be dragged, and a free holder is one with a trigger volume and
// nothing in it (one move for each). The panels' buttons once they have come in.
#include <cmath>
#include <string>

#include "players/moves.h"

namespace players {

namespace {

bool panelIn(th::Engine& e, const char* panel) {
    th::Obj p = e.tryFind(panel);
    return p && std::abs(p.position().x - -0.2f) < 1e-3f;
}

class MiniMoves : public SceneMoves {
public:
    int offer(th::Engine& e, std::vector<Move>& out) override {
        if (panelIn(e, "banner") && clickable(e, "play")) out.push_back(press(e, "play", where(e, "play")));
        if (panelIn(e, "banner2") && clickable(e, "next")) out.push_back(press(e, "next", where(e, "next")));
        th::Obj item;
        for (const char* name : {"f1", "f2", "f3"}) {
            th::Obj o = e.tryFind(name);
            if (o && hasBehaviour(o, "mini_drag")) item = o;
        }
        for (int k = 1; k <= 6 && item; ++k) {
            th::Obj b = e.tryFind("b" + std::to_string(k));
            if (b && b.collider() && b.collider()->trigger && b.childCount() == 0)
                out.push_back(glide(item, where(e, item.name().c_str()), {where(e, b.name().c_str())}, 20));
        }
        return 1;
    }
};

}  // namespace

std::unique_ptr<SceneMoves> makeMiniMoves() { return std::make_unique<MiniMoves>(); }

}  // namespace players
