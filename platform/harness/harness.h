#pragma once
// The headless harness: a game driven by a fixed step, fed pointer input the
// way a finger would give it (through Input, in screen pixels), and able to
// dump its state as one line of JSON. The script runner is a thin text layer
// over the same calls.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>

#include "../engine.h"
#include "../input/keys.h"

namespace th {

// One line whatever the script held: control characters escaped, and the
// script's own words cut (shownName) where a message quotes them.
struct ScriptError : std::runtime_error {
    ScriptError(int line, const std::string& msg)
        : std::runtime_error("line " + std::to_string(line) + ": " + oneLine(msg)), line(line) {}
    int line;
};

std::string defaultAssetsDir();

// The game's state as one line of JSON: what the script command `dump` prints.
std::string dumpState(Engine& e);

class Harness {
public:
    struct Options {
        int scene = 0;
        uint64_t seed = 1;
        bool strict = true;
        float step = 1.0f / 60.0f;
        // When above `step`, each frame lasts a time drawn between the two, as
        // frames do in a window on a busy machine (from its own generator, so
        // the game's random draws stay as they are).
        float maxStep = 0;
        std::string assetsDir = defaultAssetsDir();
        uint64_t frameBudget = 0;  // frames a run may take before it stops with an error; 0 = no limit
        // Game time a script may play in all: the longest single wait fits, and
        // 150 lines of `frames 10000000` (an hour of running) do not.
        double scriptSeconds = 100000;
        std::shared_ptr<SceneCache> sceneCache;  // see EngineConfig
        // The screen the game is played on (pixels): the camera sees what a
        // window of this size would show.
        int width = 1280, height = 720;
        std::string language = "en";  // see EngineConfig
    };
    Harness(const Registry& registry, Options options);
    ~Harness();

    Engine& engine() { return *engine_; }
    const Options& options() const { return options_; }

    void frames(int n);
    void wait(float seconds);        // steps frames until that much game time passed
    // Steps frames until `done` holds; false once `seconds` of game time pass first.
    bool waitUntil(const std::function<bool()>& done, float seconds);
    void press(Vec2 world);
    void move(Vec2 world, int frames = 1);
    void release();
    void tap(const std::string& name);
    void drag(const std::string& name, Vec2 world, int frames = 10);
    void dragTo(const std::string& name, const std::string& other, int frames = 10);
    void back();
    // A key (a switch) down for one frame, or held that long, then up.
    void key(Key k, float heldSeconds = 0);
    // A second finger (ignored by the game), for tests and the monkey.
    void fingerDown(int finger, Vec2 world);
    void fingerUp(int finger, Vec2 world);
    // Loads at once; throws std::runtime_error with the loader's line on failure.
    void load(int index);
    Vec2 pointerWorld() const { return pointer_; }

    std::string dump();

    // Runs a script; output of `dump` goes to `out`. Throws ScriptError.
    // A script plays at most Options::scriptSeconds of game time in all:
    // then it stops at the line it is on.
    void runScript(const std::string& text, std::ostream& out);

    // Plays the game by itself until build index `target` has been loaded;
    // false when `maxSeconds` of game time pass first. Set by the game.
    std::function<bool(Harness&, int target, double maxSeconds)> autoplay;
    // Called after every frame (screenshots).
    std::function<void(Harness&)> afterFrame;

private:
    Vec2 toScreen(Vec2 world) const;
    Vec2 objectPoint(const std::string& name);
    Options options_;
    std::unique_ptr<Engine> engine_;
    Vec2 pointer_{};
    uint64_t framesRun_ = 0;
    double scriptEnds_ = -1;  // the game time a running script must end by
    Random frameTimes_;
};

}  // namespace th
