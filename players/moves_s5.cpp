// The piece matching scene: the piece standing at the waiting point onto its
// own place in the tank; after the seventh the tap on the pipe once the pipe
// has come in; at the end "next" once it has come to rest.
#include "players/moves.h"
#include "shared/layout.h"

namespace players {

namespace {

class S5Moves : public SceneMoves {
public:
    int offer(th::Engine& e, std::vector<Move>& out) override {
        th::Vec2 at = where(e, "next");
        bool rested = next_.still(at);
        if (clickable(e, "next") && rested) out.push_back(press(e, "next", at));
        if (visible(e, "ii2") && clickable(e, "tap") && near(where(e, "pp"), {-6.2f, 2.5f}, 0.02f))
            out.push_back(press(e, "tap", where(e, "tap")));
        if (visible(e, "i")) waitingPiece(e, 7, game::kWaitingPoint, out);
        return 1;
    }

private:
    Rest next_;
};

}  // namespace

std::unique_ptr<SceneMoves> makeS5Moves() { return std::make_unique<S5Moves>(); }

}  // namespace players
