#include "player.h"

#include "platform/harness/harness.h"
#include "platform/input/input.h"

namespace autoplay {

namespace {
Closing gClosing = Closing::Replay;
}

void setClosing(Closing c) { gClosing = c; }
Closing closing() { return gClosing; }

// The players' own finger: it plays as a finger whatever mode the corner has
// on (tap to move and the switch divert only the child's touches). Its
// transcript replays through the harness's pointer, the same as a finger.
Player::Player(th::Engine& e) : engine_(e), finger_(e, th::Input::kPlayer) {}

void Player::beforeFrame() {
    if (engine_.loadCount() != seenLoad_) {
        // A new scene: its table, and the finger lets go of the old one.
        seenLoad_ = engine_.loadCount();
        moves_ = players::makeSceneMoves(engine_.sceneIndex());
        runner_.reset();
        finger_.clear();
    }
    runner_.step(engine_, finger_);
    if (moves_ && !runner_.busy(finger_)) {
        offered_.clear();
        int wait = moves_->offer(engine_, offered_);
        // The closing buttons: only the pass's own way out.
        const char* other = closing() == Closing::Home ? "replay" : "home";
        const players::Move* move = nullptr;
        for (auto& m : offered_)
            if (!(m.how == players::Move::How::Press && engine_.sceneIndex() == 7 && m.take.name() == other)) {
                move = &m;
                break;
            }
        if (move) {
            if (move->taken) move->taken();
            runner_.start(engine_, finger_, *move);
        } else {
            finger_.rest(std::max(1, wait));
        }
    }
    finger_.step(transcript_);
}

bool playUntil(th::Harness& h, int target, double maxSeconds) { return playUntil(h, target, maxSeconds, nullptr); }

bool playUntil(th::Harness& h, int target, double maxSeconds, std::vector<std::string>* transcript) {
    th::Engine& e = h.engine();
    Player player(e);
    player.record(transcript);
    uint64_t startLoads = e.loadCount();
    double until = e.time() + maxSeconds;
    while (e.time() < until) {
        player.beforeFrame();
        h.frames(1);
        if (e.loadCount() != startLoads && e.sceneIndex() == target) return true;
    }
    return false;
}

}  // namespace autoplay
