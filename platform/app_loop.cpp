#include "app_loop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine_internal.h"
#include "input/input.h"

namespace th {

AppLoop::AppLoop(Engine& engine, AppLoopOptions options, AppParts parts)
    : engine_(engine), opt_(std::move(options)), parts_(parts) {
    if (parts_.audio) {
        engine_.setAudio(parts_.audio);
        // Sounds the scene started before there was a backend (the music of a
        // scene loaded first) are handed to the device now.
        for (Obj o : engine_.objects())
            if (auto* d = o.data(); d->sound && d->sound->playing && !d->sound->voice &&
                                    (d->sound->loop || d->sound->endsAt > engine_.time()))
                d->sound->voice = parts_.audio->play(d->sound->clip, engine_.volumeOf(*d->sound), d->sound->loop);
    }
    if (parts_.adverts) engine_.services().setAdsBackend(parts_.adverts);
    if (parts_.device) engine_.services().setDeviceBackend(parts_.device);
}

AppLoop::~AppLoop() {
    if (parts_.audio) {
        // Sounds still on an object must not reach a backend that is going away.
        for (Obj o : engine_.objects())
            if (auto* d = o.data(); d && d->sound) d->sound->voice = 0;
        engine_.setAudio(nullptr);
    }
    if (parts_.adverts) engine_.services().setAdsBackend(nullptr);
    if (parts_.device) engine_.services().setDeviceBackend(nullptr);
}

void AppLoop::event(const AppEvent& e) {
    Input& in = engine_.input();
    using K = AppEvent::Kind;
    switch (e.kind) {
        case K::Quit: running_ = false; break;
        case K::FocusLost:
            if (!focusPaused_) in.pointerCancel();
            focusPaused_ = true;
            break;
        case K::FocusGained: focusPaused_ = false; break;
        case K::Resize:
            in.camera().screenW = std::max(1, e.width);
            in.camera().screenH = std::max(1, e.height);
            break;
        // While a card is up every press and the Back key belong to it, and
        // nothing of the gesture reaches the game.
        case K::PointerDown:
            if (covered()) parts_.adverts->tap();
            else if (std::string link; parts_.adverts && parts_.adverts->bannerTap(e.point, in.camera().screenH, link)) {
                // The rest of the gesture is the band's too: the game under it hears nothing.
                bannerFinger_ = e.finger;
                if (!link.empty()) engine_.services().openUrl(link);
            } else in.pointerDown(e.finger, e.point);
            break;
        case K::PointerMove:
            if (!covered() && e.finger != bannerFinger_) in.pointerMove(e.finger, e.point);
            break;
        case K::PointerUp:
            if (e.finger == bannerFinger_) bannerFinger_ = kNoFinger;
            else if (!covered()) in.pointerUp(e.finger, e.point);
            break;
        case K::PointerCancel:
            if (!covered()) in.pointerCancel();
            break;
        case K::Back:
            if (covered()) parts_.adverts->tap();
            else in.backReleased();
            break;
        // A switch press is a tap to a card, as Back is.
        case K::KeyDown:
            if (covered()) parts_.adverts->tap();
            else in.keyDown(e.key);
            break;
        case K::KeyUp: in.keyUp(e.key); break;
    }
}

bool AppLoop::frame(double seconds) {
    if (!running_) return false;
    if (parts_.audio) parts_.audio->pump();
    // A card stops the game until it is tapped closed; the player's finger
    // lives in the game, so the loop closes it on the player's behalf.
    if (opt_.closeAdverts && covered() && parts_.adverts->secondsLeft() == 0) parts_.adverts->tap();
    if (paused() != engine_.paused()) {
        engine_.setPaused(paused());
        if (parts_.audio) parts_.audio->setPaused(paused());
    }
    if (!engine_.paused()) {
        if (opt_.beforeFrame) opt_.beforeFrame();
        engine_.frame(std::clamp(float(seconds), 0.0f, kMaxFrameSeconds));
    }
    if (engine_.services().quitRequested()) running_ = false;

    if (parts_.presenter) parts_.presenter->present(engine_);
    ++frames_;
    if (frames_ == 1 && opt_.printFirstPresent) {
        double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        std::printf("first-frame %.6f\n", now);
        std::fflush(stdout);
    }
    if (AppAudio* audio = parts_.audio; audio && !audio->started()) {
        // Sound starts once a frame is on screen, with the first scene that
        // has a sound source: the device and the clips never hold up the
        // first frame, and a silent scene never pays for them.
        for (Obj o : engine_.objects())
            if (o.data()->sound) {
                audio->start([this](const std::string& s) { engine_.log().warn(s); });
                break;
            }
    }
    if (opt_.maxFrames > 0 && frames_ >= opt_.maxFrames) running_ = false;
    return running_;
}

}  // namespace th
