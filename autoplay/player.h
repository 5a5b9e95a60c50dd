#pragma once
// The autoplay player: plays the game by itself the way a child would. Each
// frame it looks at the moves the scene offers now (players/moves.h, the table
// the in-game players read too) and plays the first, through the pointer and
// the Back key, like a finger.
#include <memory>
#include <string>
#include <vector>

#include "players/finger.h"
#include "players/moves.h"
#include "platform/engine.h"

namespace th {
class Harness;
}

namespace autoplay {

using players::Finger;
using players::hasBehaviour;

// How the last scene's player ends a pass: replay (back to scene 1) or home.
enum class Closing { Replay, Home };
void setClosing(Closing c);
Closing closing();

class Player {
public:
    explicit Player(th::Engine& e);
    // Call before every engine frame.
    void beforeFrame();
    // Every frame the player plays, as a harness script that replays it.
    void record(std::vector<std::string>* transcript) { transcript_ = transcript; }

private:
    th::Engine& engine_;
    Finger finger_;
    players::MoveRunner runner_;
    std::unique_ptr<players::SceneMoves> moves_;
    std::vector<players::Move> offered_;
    uint64_t seenLoad_ = 0;
    std::vector<std::string>* transcript_ = nullptr;
};

// Plays until build index `target` has been loaded (a new load, not the
// current scene); false when `maxSeconds` of game time pass first.
bool playUntil(th::Harness& h, int target, double maxSeconds);
// The same, writing every frame it plays as script lines.
bool playUntil(th::Harness& h, int target, double maxSeconds, std::vector<std::string>* transcript);

}  // namespace autoplay
