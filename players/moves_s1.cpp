// The ten-piece scene: the piece standing at the waiting point (its hint is
// shown) onto its target; at the end "next", once it has come to rest.
#include "players/moves.h"
#include "shared/layout.h"

namespace players {

namespace {

class S1Moves : public SceneMoves {
public:
    int offer(th::Engine& e, std::vector<Move>& out) override {
        th::Obj next = e.tryFind("next");
        th::Vec2 at = next ? where(e, "next") : th::Vec2{};
        bool rested = next_.still(at);
        if (clickable(e, "next") && rested) out.push_back(press(e, "next", at));
        if (visible(e, "i")) waitingPiece(e, 10, game::kWaitingPoint, out);
        return 1;
    }

private:
    Rest next_;
};

}  // namespace

std::unique_ptr<SceneMoves> makeS1Moves() { return std::make_unique<S1Moves>(); }

}  // namespace players
