#pragma once
// The grown-ups' corner: what sits around the game for the adults. Its
// objects come from assets/scenes/corner.json and are kept across every load:
//   - the gate, a card with two sums written in words and a keypad; a wrong
//     digit, the close button, Back or a second finger closes it. After three
//     wrong answers in a row it rests (a sleeping padlock, no keypad).
//     Everything below is behind it.
//   - the grown-ups' button in the main menu, which opens the panel (music,
//     sounds, play-time limit, kiosk, privacy);
//   - the way home, a small icon in every other scene, held 2 s;
//   - every address handed to the system (store links);
//   - the play-time limit: once it is up, the next change of scene goes to
//     the break scene instead, where the music fades out and only the way
//     home (and its gate) leads on.
// The corner's objects are the first roots, so its update runs before any
// scene controller's and can take the Back key while one of its cards is up.
#include "scenes/layer.h"
#include <optional>
#include <string>

#include "corner/memory.h"
#include "corner/settings.h"
#include "platform/behaviour.h"
#include "platform/random.h"
#include "shared/build_index.h"

namespace th {
class Engine;
class Keep;
class Log;
}

namespace corner {

// Adds the corner to an engine that has no scene yet, with the launch's
// settings, and hooks it to the engine's store links and scene loads. False,
// with the loader's line in `error`, when the corner's file is bad.
// The gate's questions come from the system's randomness, different on every
// launch, so that no answer can be learnt; only the headless harness and
// tests give `gateSeed`, which makes them the same on every run.
// With `keep`, what the panel changes and today's play time are remembered
// there, and `remembered` is what it held at launch (recall() reads it); the
// headless harness and --no-remember give none.
bool install(th::Engine& engine, const Settings& settings, std::string* error,
             std::optional<uint64_t> gateSeed = std::nullopt, th::Keep* keep = nullptr,
             const Remembered* remembered = nullptr);

// What `keep` holds; a damaged or foreign text is ignored with one warning.
Remembered recall(th::Keep& keep, th::Log& log);

std::string sceneFile(const std::string& assetsDir);

class GrownUps : public th::Behaviour {
public:
    // Editor values.
    int menuScene = game::scene::kMenu;
    int breakScene = game::scene::kBreak;
    float fadeSeconds = 5;   // the music's fade to silence on the break scene
    float margin = 0.45f;    // the icons' centre from the screen's corner
    float bandHeight = 0.6f; // the advert band, when it is at the bottom edge
    // The gate's rest: after `wrongsBeforeRest` wrong answers in a row it sleeps
    // `restSeconds`. The row goes on after a rest: each wrong answer then
    // brings another rest, twice as long (up to `maxRestSeconds`), until the
    // gate is answered or left alone for `forgetSeconds` after a rest.
    int wrongsBeforeRest = 3;
    float restSeconds = 60;
    float maxRestSeconds = 960;
    float forgetSeconds = 600;

    static void describe(th::ClassBuilder<GrownUps>& c);
    static GrownUps* of(th::Engine& engine);  // the engine's corner, or none

    void start() override;
    void update() override;

    // Bound in the corner's file.
    void askPanel();  // the grown-ups' button
    void askHome();   // the way home, once held
    void key(std::string digit);
    void tile(std::string name);  // a tap on the panel's tile of that name (corner/tiles.h)
    void closeGate();
    void music();
    void sounds();
    void limit();
    void kiosk();
    void voice();
    void quiet();
    void mono();
    void calm();  // takes effect from the next scene
    void privacy();
    void tapToMove();
    void switchAccess();
    void scanSpeed();
    void turnClock();
    void language();  // the next language of the string tables
    void forget();    // this device keeps nothing more of the corner, from now on
    void closePrivacy();
    void closePanel();

    // An address for the system (the store links): through the gate.
    void askUrl(const std::string& url);
    // The build index to load instead of `index` (the break, once time is up).
    int redirect(int index);

    const Settings& settings() const { return settings_; }
    void configure(const Settings& s, std::optional<uint64_t> gateSeed = std::nullopt, th::Keep* keep = nullptr,
                   const Remembered* remembered = nullptr);
    bool gateUp() const;
    bool cardUp() const;  // the gate or the panel: a grown-up's, touched directly
    bool resting() const;  // the gate sleeps: asked, it shows the padlock
    bool breakDue() const;
    const std::string& answer() const { return answer_; }  // the gate's, while it is up

private:
    enum class For { Panel, Home, Url };
    void ask(For what, const std::string& url = {});
    void pass();
    void fail(const char* why);
    void showGate(bool on);
    void showRest();
    void showTyped();
    int draw(int lo, int hi);  // the gate's own random numbers
    void showTiles();
    void applyVolumes();
    void placeIcons();
    void click();
    void loadOwn(int index);
    void remember();  // writes what is kept now, when anything is

    Settings settings_;
    th::Keep* keep_ = nullptr;
    Remembered kept_;       // what the keep holds: the panel's changes, not the launch's options
    double keptAt_ = 0;     // game time it was last written
    bool keepFailed_ = false;
    th::Random rng_;
    bool fixedQuestions_ = false;  // rng_ draws them (a seed was given)
    int wrongs_ = 0;               // wrong answers in a row
    double restUntil_ = -1, restLength_ = 0;
    For for_ = For::Panel;
    std::string url_, answer_, typed_;
    double limitFrom_ = 0;   // game time the limit counts from
    double breakFrom_ = -1;  // game time the break scene came, -1 when not on it
    uint64_t seenLoads_ = 0;
    uint64_t ownLoadFrame_ = UINT64_MAX;
};

// The part of a celebration's particles that calm motion plays (the engine's
// calm flag, which the corner sets, slows the loops).
inline constexpr float kCalmParticles = 0.5f;
// A change of scene fades a little slower in calm motion.
inline constexpr float kCalmFadeSeconds = 0.4f;

// Held for `seconds` with the finger staying on it, calls `method` on `target`
// once; dots (its children) fill in as the time runs. A tap does nothing.
class CornerHold : public th::Behaviour {
public:
    float seconds = 2;
    th::Obj target;
    std::string method;

    static void describe(th::ClassBuilder<CornerHold>& c);
    void onPointerDown() override;
    void onPointerDrag() override;
    void onPointerUp() override;
    void onDisable() override { dots(0); }

private:
    void dots(float progress);
    double since_ = 0;
    bool holding_ = false;
};

// An object shown only outside kiosk mode (the exit dialog's leave button).
class HiddenInKiosk : public th::Behaviour {
public:
    void update() override;

private:
    bool hidden_ = false;
};

// A slow breath (the sleeping animal) or a slow rise (its z's), without end.
class Breathe : public th::Behaviour {
public:
    th::Vec2 scale{1.04f, 0.97f};
    float seconds = 1.8f;
    static void describe(th::ClassBuilder<Breathe>& c);
    void start() override;
};

class Drift : public th::Behaviour {
public:
    th::Vec2 by{0.5f, 0.9f};  // the rise, from where it stands
    float seconds = 3;
    float offset = 0;  // where in the rise it begins, 0 to 1
    static void describe(th::ClassBuilder<Drift>& c);
    void start() override;
    void update() override;

private:
    th::Vec3 from_{};
};

}  // namespace corner
