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
#include <functional>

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
        PointerCancel,  // the system took the gesture away: a release at the last point
        Back,           // the device's Back key (Escape on a desktop), on release
        KeyDown,        // `key` went down (a repeat while held is not sent)
        KeyUp,
        FocusLost,      // also minimised or hidden
        FocusGained,
        Resize,         // the viewport is now `width` x `height` pixels
        Quit,           // the window was closed
    };
    Kind kind;
    int finger = 0;  // Input::kMouse for the mouse; a touch: a small id, the same from down to up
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

// Draws the engine's state (and the adverts over it) and shows it.
class AppPresenter {
public:
    virtual ~AppPresenter() = default;
    virtual void present(Engine& engine) = 0;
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

class AppLoop {
public:
    // A frame longer than this (a stall, a debugger) is played as this long,
    // so that nothing jumps through a wall or past a target.
    static constexpr float kMaxFrameSeconds = 1.0f / 20.0f;

    AppLoop(Engine& engine, AppLoopOptions options, AppParts parts);
    ~AppLoop();
    AppLoop(const AppLoop&) = delete;
    AppLoop& operator=(const AppLoop&) = delete;

    void event(const AppEvent& e);
    // One displayed frame, `seconds` of wall time after the last. False once
    // the game should end (quit asked, the window closed, --frames reached).
    bool frame(double seconds);

    bool running() const { return running_; }
    int frames() const { return frames_; }
    bool paused() const { return focusPaused_ || covered(); }

private:
    bool covered() const { return parts_.adverts && parts_.adverts->covering(); }

    Engine& engine_;
    AppLoopOptions opt_;
    AppParts parts_;
    bool running_ = true, focusPaused_ = false;
    int bannerFinger_ = kNoFinger;  // the finger whose press the banner took; its gesture is the banner's
    static constexpr int kNoFinger = -1000;
    int frames_ = 0;
};

}  // namespace th
