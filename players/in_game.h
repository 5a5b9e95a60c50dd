#pragma once
// The in-game players: the ways a child who cannot drag plays every move the
// scene offers (players/moves.h), through the same finger as the autoplayer.
//   - Tap to move: a tap on something the child may move picks it up (it
//     lifts and wiggles in the finger), a tap on its place glides it there, a
//     tap elsewhere puts it back; for a rub, a tap on the thing and then on
//     where it works plays the rub. Any other touch (a button, the way home)
//     reaches the game as it is.
//   - Switch access, one or two switches (or a keyboard): each thing the
//     child can act on now is highlighted in turn with a ring and a short
//     sound; a press acts on it. Presses within kDebounce of the last are
//     ignored, a held switch is one press, and a press held kLongPress opens
//     the grown-ups' gate, whose keypad is then scanned like the rest.
// Both are off unless the grown-ups' settings turn them on; then the child's
// touches are diverted to them (Input::setDiverted), except while the
// grown-ups' gate or panel is up: a grown-up's finger works there as ever.
#include <memory>
#include <vector>

#include "platform/behaviour.h"
#include "players/finger.h"
#include "players/moves.h"
#include "scenes/layer.h"

namespace players {

class InGame : public th::Behaviour {
public:
    static constexpr double kDebounce = 0.5;   // seconds between presses that count
    static constexpr double kLongPress = 3.0;  // a press held this long opens the gate
    static constexpr float kLooser = 2.0f;     // a place's tap square grows by this after two misses
    static constexpr int kWiggleFrames = 8;    // frames of each small sway of a thing held by a tap

    th::Obj ring;  // the highlight, drawn around what it points at
    th::Obj beep;  // its short sound
    th::Obj unscanned;  // the grown-ups' button: reached by the long press, not by the scan

    static void describe(th::ClassBuilder<InGame>& c);
    void update() override;

private:
    struct Item {
        th::Obj obj;
        int move = -1;  // into offered_, or -1 for a button the table does not name
        th::Vec2 at{};
    };
    void reset();
    void tapToMove();
    void onTouch(bool down, th::Vec2 screen);
    void scan(int switches, double scanSeconds);
    void listItems();
    void point(int index);
    void act(int switches);
    void longPress(bool held);
    bool pressAllowed();
    const Move* offeredFor(th::Obj o) const;
    bool onPlace(const Move& m, th::Vec2 world) const;
    th::Vec2 world(th::Vec2 screen) const;

    std::unique_ptr<Finger> finger_;
    MoveRunner runner_;
    std::unique_ptr<SceneMoves> moves_;
    std::vector<Move> offered_;
    uint64_t seenLoad_ = UINT64_MAX;
    bool on_ = false;

    // tap to move
    bool holding_ = false;  // the finger holds `held_` up, waiting for a tap on its place
    Move held_;
    int misses_ = 0;
    int wiggle_ = 0;
    bool mirrored_ = false;  // the child's own touch, passed on as it is

    // the switch
    std::vector<Item> items_;
    int at_ = -1;
    double shownAt_ = 0, lastPress_ = -1e9, downSince_ = -1;
    bool gateOpened_ = false;
    bool touchDown_ = false;
};

}  // namespace players
