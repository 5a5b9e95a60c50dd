#pragma once
// The moves a scene offers now: what a child may take, where it goes and how
// (a glide, or a rub back and forth until the step is done), and the buttons
// the scene waits on. One table a scene, read by every player: the autoplayer
// plays the first move offered, tap-to-move plays the one whose thing and
// place the child tapped, the switch player the one highlighted. Each move
// is played through the same Finger, so the scenes' own rules decide.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "players/finger.h"
#include "platform/engine.h"
#include "scenes/layer.h"

namespace players {

struct Move {
    enum class How { Press, Glide, Rub };
    How how = How::Press;
    th::Obj take;                 // the thing taken, or the button pressed
    th::Vec2 grip{};              // where the finger lands on it
    std::vector<th::Vec2> path;   // a glide: the points it passes; the last is its place
    int frames = 24;              // frames a leg of the glide takes
    int hold = 0;                 // frames held at the place before letting go (the net)
    // A rub: while the thing is held, queues the next strokes on the finger;
    // false once the step is done (then the finger lets go).
    std::function<bool(Finger&)> strokes;
    th::Vec2 works{};             // a rub: where it works (tap-to-move taps there)
    float reach = 0.6f;           // half the side of the square a tap on its place may land in
    std::function<void()> taken;  // told when a player takes this move

    th::Vec2 place() const { return how == How::Rub ? works : path.empty() ? grip : path.back(); }
};

class SceneMoves {
public:
    virtual ~SceneMoves() = default;
    // Looks at the scene and lists what may be done now, the most pressing
    // first. Called once a frame while no move is being played; returns the
    // frames to wait before asking again when it offers nothing (a fill
    // that plays by itself needs no looking at every frame).
    virtual int offer(th::Engine& e, std::vector<Move>& out) = 0;
};

// The table for a build index; nullptr when the scene has none.
std::unique_ptr<SceneMoves> makeSceneMoves(int buildIndex);

// Plays moves through a finger: a press or glide is queued whole; a rub
// keeps asking its strokes while the thing stays held.
class MoveRunner {
public:
    void start(th::Engine& e, Finger& finger, const Move& m);
    // Takes the thing up and holds it (tap-to-move: it lifts as when held).
    void pickUp(Finger& finger, const Move& m);
    // From the held thing: the rest of the move (glide from where the finger
    // is, or the rub), then let go.
    void finish(th::Engine& e, Finger& finger, const Move& m);
    // Call once a frame before the finger steps.
    void step(th::Engine& e, Finger& finger);
    bool busy(const Finger& finger) const { return rubbing_ || !finger.idle(); }
    void reset() { rubbing_ = false, strokes_ = {}; }

private:
    bool rubbing_ = false;
    th::Obj held_;
    std::function<bool(Finger&)> strokes_;
};

// Helpers the tables share.
bool near(th::Vec2 a, th::Vec2 b, float within);  // both coordinates within `within`
// Counts the frames a point has stayed put: buttons are pressed once they
// have come to rest.
class Rest {
public:
    // Call once a frame with where the thing is now.
    bool still(th::Vec2 at, int frames = 10, float within = 0.02f) {
        count_ = near(at, last_, within) ? count_ + 1 : 0;
        last_ = at;
        return count_ >= frames;
    }

private:
    th::Vec2 last_{};
    int count_ = 0;
};
th::Vec2 where(th::Engine& e, const char* name);          // world position, x and y
th::Vec2 grip(th::Obj o);                                 // its collider's middle, else its position
bool visible(th::Engine& e, const char* name);            // active with a shown sprite
bool shownSprite(th::Obj o);                               // its sprite, if it has one, is shown
bool clickable(th::Engine& e, const char* name);          // an interactable button, on screen
bool hasBehaviour(th::Obj o, const char* className);      // e.g. a piece the scene made draggable
Move press(th::Engine& e, const char* button, th::Vec2 at);
Move glide(th::Obj take, th::Vec2 from, std::vector<th::Vec2> path, int frames);
// Of the pieces "i1".."i<pieces>", the move carrying the one shown at the
// waiting point onto its target (its name + "a"); false when none waits there.
bool waitingPiece(th::Engine& e, int pieces, th::Vec2 waiting, std::vector<Move>& out);

std::unique_ptr<SceneMoves> makeMenuMoves();
std::unique_ptr<SceneMoves> makeS1Moves();
std::unique_ptr<SceneMoves> makeS2Moves();
std::unique_ptr<SceneMoves> makeS3Moves();
std::unique_ptr<SceneMoves> makeMiniMoves();
std::unique_ptr<SceneMoves> makeS4Moves();
std::unique_ptr<SceneMoves> makeS5Moves();
std::unique_ptr<SceneMoves> makeS6Moves();

}  // namespace players
