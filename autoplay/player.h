#pragma once
// The autoplay player: plays the game by itself the way a child would. It
// reads the game's state and acts only through the pointer and the Back key,
// like a finger. One file a scene; each scene's player decides, frame by
// frame, what the finger does next.
#include <deque>
#include <string>
#include <vector>
#include <memory>

#include "platform/engine.h"

namespace th {
class Harness;
}

namespace autoplay {

// A finger that performs gestures over several frames through Input.
class Finger {
public:
    explicit Finger(th::Engine& e) : engine_(e) {}
    bool idle() const { return steps_.empty(); }
    void tap(th::Vec2 world);
    // Press at `from`, move to each point in turn (`frames` per leg), release.
    void drag(th::Vec2 from, std::initializer_list<th::Vec2> path, int frames = 12);
    void press(th::Vec2 world);
    void moveTo(th::Vec2 world, int frames = 12);
    void release();
    void back();
    void rest(int frames);
    // Forgets what was planned; a finger still down is lifted first.
    void clear() {
        steps_.clear();
        if (down_) steps_.push_back({Step::Up, emitted_});
    }
    // Emits this frame's event; called once before every frame. With a
    // transcript, each frame is written as a harness script line.
    void step(std::vector<std::string>* transcript = nullptr);
    th::Vec2 at() const { return pos_; }

private:
    struct Step {
        enum Kind { Down, Move, Up, Back, Rest } kind;
        th::Vec2 pos;
    };
    th::Engine& engine_;
    std::deque<Step> steps_;
    th::Vec2 pos_{};     // where the last queued step leaves the finger
    th::Vec2 emitted_{};  // where the last emitted step put the finger
    bool down_ = false;
};

class ScenePlayer {
public:
    virtual ~ScenePlayer() = default;
    // Looks at the scene and, when the finger is idle, gives it the next gesture.
    virtual void step(th::Engine& engine, Finger& finger) = 0;
};

// The player for a build index, or nullptr when it has none (then it waits).
std::unique_ptr<ScenePlayer> makeScenePlayer(int buildIndex);
std::unique_ptr<ScenePlayer> makeMenuPlayer();
std::unique_ptr<ScenePlayer> makeS1Player();
std::unique_ptr<ScenePlayer> makeS2Player();
std::unique_ptr<ScenePlayer> makeS3Player();
std::unique_ptr<ScenePlayer> makeMiniPlayer();
std::unique_ptr<ScenePlayer> makeS4Player();
std::unique_ptr<ScenePlayer> makeS5Player();
std::unique_ptr<ScenePlayer> makeS6Player();

// How the last scene's player ends a pass: replay (back to scene 1) or home.
enum class Closing { Replay, Home };
void setClosing(Closing c);
Closing closing();

class Player {
public:
    explicit Player(th::Engine& e) : engine_(e), finger_(e) {}
    // Call before every engine frame.
    void beforeFrame();
    // Every frame the player plays, as a harness script that replays it.
    void record(std::vector<std::string>* transcript) { transcript_ = transcript; }

private:
    th::Engine& engine_;
    Finger finger_;
    std::unique_ptr<ScenePlayer> scene_;
    uint64_t seenLoad_ = 0;
    std::vector<std::string>* transcript_ = nullptr;
};

// Plays until build index `target` has been loaded (a new load, not the
// current scene); false when `maxSeconds` of game time pass first.
bool playUntil(th::Harness& h, int target, double maxSeconds);
// The same, writing every frame it plays as script lines.
bool playUntil(th::Harness& h, int target, double maxSeconds, std::vector<std::string>* transcript);

// Helpers the scene players share.
// Both coordinates within `within` of each other.
bool near(th::Vec2 a, th::Vec2 b, float within);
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
// Of the pieces "i1".."i<pieces>", drags the one shown at the waiting point
// onto its target (its name + "a"); false when none waits there.
bool carryWaitingPiece(th::Engine& e, Finger& finger, int pieces, th::Vec2 waiting);
th::Vec2 where(th::Engine& e, const char* name);          // world position, x and y
bool visible(th::Engine& e, const char* name);            // active with a shown sprite
bool clickable(th::Engine& e, const char* name);          // an interactable button, on screen
bool hasBehaviour(th::Obj o, const char* className);      // e.g. a piece the scene made draggable

}  // namespace autoplay
