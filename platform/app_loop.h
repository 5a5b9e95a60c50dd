#pragma once
// The part of a window's life that is the same on every backend. A backend
// owns the system's window and its clock and calls, in the manner of a
// callback-driven app:
//
//   AppLoop loop(engine, options, parts);   // init: hands the engine its backends
//   loop.event(e);                           // for each system event, translated
//   loop.frame(seconds);                     // once a displayed frame; false: stop
//   ~AppLoop                                 // cleanup: takes the backends back
//
// The desktop drives it from its own loop (platform/sdl/window.cpp); a browser
// from its main-loop callback. Nothing here knows SDL or the web.
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "engine.h"
#include "input/keys.h"
#include "math.h"
#include "services.h"

namespace th {

// A system event, already in the game's screen pixels (the letterboxed
// viewport's own, y down).
struct AppEvent {
    enum class Kind {
        PointerDown,
        PointerMove,
        PointerUp,
        PointerCancel,  // the system took this finger's gesture away: a release, never a click
        Back,           // the device's Back key (Escape on a desktop), on release
        KeyDown,        // `key` went down (a repeat while held is not sent)
        KeyUp,
        FocusLost,      // also minimised or hidden
        FocusGained,
        Resize,         // the viewport is now `width` x `height` pixels
        Quit,           // the window was closed
    };
    // The mouse's finger; a touch is the system's own id for it, the same from
    // down to up (the loop maps ids to the game's fingers).
    static constexpr int64_t kMouse = std::numeric_limits<int64_t>::min();
    Kind kind;
    int64_t finger = 0;
    Vec2 point;
    int width = 0, height = 0;
    Key key = Key::Space;
};

// Sound as the loop drives it (the engine plays and stops voices through the
// AudioBackend part).
class AppAudio : public AudioBackend {
public:
    // Opens the device and makes the clips, once; `warn` hears the one line
    // when there is no device.
    virtual void start(std::function<void(const std::string&)> warn) = 0;
    virtual bool started() const = 0;
    // Once a frame: plays that waited for the device begin.
    virtual void pump() = 0;
    virtual void setPaused(bool paused) = 0;
};

// Advert previews as the loop sees them: full-screen cards that cover the
// game, stop its clock and take every tap until closed.
class AppAdverts : public AdsBackend {
public:
    virtual bool covering() const = 0;
    // A tap while a card is up; true when it belonged to the card.
    virtual bool tap() = 0;
    // Seconds until the card may be closed (0: it may).
    virtual int secondsLeft() const = 0;
    // A press at this point of the game's screen (`screenH` pixels high);
    // true when a shown banner is there and takes it, as it would on a device,
    // with the advertiser's address in `link` (the loop hands it to the
    // game's services, so it waits for the grown-ups' gate like any address).
    virtual bool bannerTap(Vec2 /*screen*/, int /*screenH*/, std::string& /*link*/) { return false; }
};

// Draws the engine's state (and the adverts over it) and shows it: false
// when it cannot be shown yet (the page's art still on its way).
class AppPresenter {
public:
    virtual ~AppPresenter() = default;
    virtual bool present(Engine& engine) = 0;
};

struct AppLoopOptions {
    int maxFrames = 0;          // --frames N: stop after N frames (0: until quit)
    bool printFirstPresent = false;  // "first-frame <unix seconds>" on stdout after the first present
    bool closeAdverts = false;  // autoplay: close a card as soon as it may be closed, as a finger would
    // Runs before every engine frame (the autoplay player queues its pointer events there).
    std::function<void()> beforeFrame;
};

// Any part may be null: that part of the game is simply not there.
struct AppParts {
    AppAudio* audio = nullptr;
    AppAdverts* adverts = nullptr;
    DeviceBackend* device = nullptr;
    AppPresenter* presenter = nullptr;
};

// The game's rules count frames (the bath's foam grows every second moving
// frame), so the game always steps in fixed frames of kStep seconds, whatever
// the display's rate: a displayed frame plays as many steps as its wall time
// holds (none, one, or several on a slow tablet), and the input that arrived
// since the last displayed frame is spread over those steps in its order, a
// finger's path drawn through them, as if it had been seen at 60 Hz.
class AppLoop {
public:
    static constexpr float kStep = 1.0f / 60.0f;
    // A frame longer than this (a stall, a debugger) is played as this long,
    // so that nothing jumps through a wall or past a target.
    static constexpr float kMaxFrameSeconds = 1.0f / 20.0f;
    // Wall time within this share of a step of the next whole step counts as
    // that step, so that a display at 60 Hz with a little jitter plays one
    // step every frame rather than now none, now two.
    static constexpr double kStepSlack = 0.25;

    AppLoop(Engine& engine, AppLoopOptions options, AppParts parts);
    ~AppLoop();
    AppLoop(const AppLoop&) = delete;
    AppLoop& operator=(const AppLoop&) = delete;

    void event(const AppEvent& e);
    // One displayed frame, `seconds` of wall time after the last. False once
    // the game should end (quit asked, the window closed, --frames reached).
    bool frame(double seconds);
    // `n` steps of the game now, with the input that has arrived spread over
    // them, without drawing (frame() uses it; a page's manual clock too).
    void step(int n);

    bool running() const { return running_; }
    int frames() const { return frames_; }
    bool paused() const { return focusPaused_ || covered(); }

private:
    // Input for the game's next steps, its fingers already the game's.
    struct Pending {
        AppEvent::Kind kind;
        int finger;
        Vec2 point;
        Key key = Key::Space;
    };
    bool covered() const { return parts_.adverts && parts_.adverts->covering(); }
    // The game's finger for a system id: touches are small numbers, from 0
    // again once every finger has lifted; nothing for an id that is not down.
    std::optional<int> fingerOf(const AppEvent& e);
    void queue(AppEvent::Kind k, int finger, Vec2 p = {}, Key key = Key::Space) { pending_.push_back({k, finger, p, key}); }
    void deliver(const Pending& p);

    Engine& engine_;
    AppLoopOptions opt_;
    AppParts parts_;
    bool running_ = true, focusPaused_ = false;
    bool shown_ = false;  // a frame has been on screen: sound may start
    static constexpr int64_t kNoFinger = std::numeric_limits<int64_t>::min() + 1;
    int64_t bannerFinger_ = kNoFinger;  // the finger whose press the banner took; its gesture is the banner's
    std::map<int64_t, int> fingers_;    // system id -> the game's finger, while down
    int nextFinger_ = 0;
    std::vector<Pending> pending_;
    std::map<int, Vec2> downAt_;  // the game's fingers down as the steps have seen them, at their last point
    double owed_ = 0;             // wall time not yet played, seconds
    int frames_ = 0;
};

}  // namespace th
