#include "app_loop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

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

namespace {
// The finger of a cancel that ends the held gesture, whoever drives it.
constexpr int kEveryFinger = std::numeric_limits<int>::min();
}  // namespace

std::optional<int> AppLoop::fingerOf(const AppEvent& e) {
    using K = AppEvent::Kind;
    if (e.finger == AppEvent::kMouse) return Input::kMouse;
    auto it = fingers_.find(e.finger);
    if (e.kind == K::PointerDown) {
        if (it != fingers_.end()) return it->second;  // a second down without its up: the same finger
        return fingers_[e.finger] = nextFinger_++;
    }
    if (it == fingers_.end()) return std::nullopt;  // not down: nothing of ours
    int f = it->second;
    if (e.kind == K::PointerUp || e.kind == K::PointerCancel) {
        fingers_.erase(it);
        if (fingers_.empty()) nextFinger_ = 0;
    }
    return f;
}

void AppLoop::event(const AppEvent& e) {
    Input& in = engine_.input();
    using K = AppEvent::Kind;
    switch (e.kind) {
        case K::Quit: running_ = false; break;
        case K::FocusLost:
            if (!focusPaused_) queue(K::PointerCancel, kEveryFinger);
            // Fingers still down come back as strangers: they hold nothing.
            fingers_.clear();
            nextFinger_ = 0;
            bannerFinger_ = kNoFinger;
            focusPaused_ = true;
            break;
        case K::FocusGained: focusPaused_ = false; break;
        case K::Resize:
            in.camera().screenW = std::max(1, e.width);
            in.camera().screenH = std::max(1, e.height);
            break;
        // While a card is up every press and the Back key belong to it, and
        // nothing of the gesture reaches the game.
        case K::PointerDown: {
            int f = *fingerOf(e);
            if (covered()) parts_.adverts->tap();
            else if (std::string link; parts_.adverts && parts_.adverts->bannerTap(e.point, in.camera().screenH, link)) {
                // The rest of the gesture is the band's too: the game under it hears nothing.
                bannerFinger_ = e.finger;
                if (!link.empty()) engine_.services().openUrl(link);
            } else queue(K::PointerDown, f, e.point);
            break;
        }
        case K::PointerMove: {
            auto f = fingerOf(e);
            if (f && !covered() && e.finger != bannerFinger_) queue(K::PointerMove, *f, e.point);
            break;
        }
        case K::PointerUp:
        case K::PointerCancel: {
            auto f = fingerOf(e);
            if (!f) break;
            if (e.finger == bannerFinger_) bannerFinger_ = kNoFinger;
            // Under a card a lift still ends a gesture the game held from
            // before it, but it cannot click what the card hides.
            else queue(covered() ? K::PointerCancel : e.kind, *f, e.point);
            break;
        }
        case K::Back:
            if (covered()) parts_.adverts->tap();
            else queue(K::Back, 0);
            break;
        // A switch press is a tap to a card, as Back is.
        case K::KeyDown:
            if (covered()) parts_.adverts->tap();
            else queue(K::KeyDown, 0, {}, e.key);
            break;
        case K::KeyUp: queue(K::KeyUp, 0, {}, e.key); break;
    }
}

void AppLoop::deliver(const Pending& p) {
    Input& in = engine_.input();
    using K = AppEvent::Kind;
    switch (p.kind) {
        case K::PointerDown:
            in.pointerDown(p.finger, p.point);
            downAt_[p.finger] = p.point;
            break;
        case K::PointerMove:
            in.pointerMove(p.finger, p.point);
            if (auto it = downAt_.find(p.finger); it != downAt_.end()) it->second = p.point;
            break;
        case K::PointerUp:
            in.pointerUp(p.finger, p.point);
            downAt_.erase(p.finger);
            break;
        case K::PointerCancel:
            if (p.finger == kEveryFinger) {
                in.pointerCancel();
                downAt_.clear();
            } else {
                in.pointerCancel(p.finger);
                downAt_.erase(p.finger);
            }
            break;
        case K::Back: in.backReleased(); break;
        case K::KeyDown: in.keyDown(p.key); break;
        case K::KeyUp: in.keyUp(p.key); break;
        default: break;
    }
}

void AppLoop::step(int n) {
    if (n <= 0) return;
    using K = AppEvent::Kind;
    // Each event goes to a step in its order, spread evenly over the n steps
    // (the last one to the last step); a finger that is down moves through
    // the steps between two of its points in a straight line, so a rule that
    // counts moving frames sees what it would at 60 Hz.
    std::vector<Pending> events = std::move(pending_);
    pending_.clear();
    auto at = std::vector<std::vector<Pending>>(size_t(n));
    std::map<int, std::pair<int, Vec2>> last;  // a finger that is down: the step and point it was last seen at
    for (auto& [f, p] : downAt_) last[f] = {-1, p};
    const size_t m = events.size();
    for (size_t i = 0; i < m; ++i) {
        const Pending& e = events[i];
        int s = std::clamp(int(std::ceil(double(i + 1) * n / double(m))) - 1, 0, n - 1);
        auto seen = last.find(e.finger);
        if (e.kind == K::PointerMove && seen != last.end()) {
            auto [s0, p0] = seen->second;
            for (int k = s0 + 1; k < s; ++k)
                at[size_t(k)].push_back({K::PointerMove, e.finger, p0 + (e.point - p0) * (float(k - s0) / float(s - s0))});
        }
        at[size_t(s)].push_back(e);
        if (e.kind == K::PointerDown || (e.kind == K::PointerMove && seen != last.end())) last[e.finger] = {s, e.point};
        else if (e.kind == K::PointerUp || e.kind == K::PointerCancel) {
            if (e.finger == kEveryFinger) last.clear();
            else last.erase(e.finger);
        }
    }
    for (size_t k = 0; k < at.size(); ++k) {
        // A card that came up in a step stops the game at once: the steps
        // still owed are not played behind it, and their input waits for it.
        if (covered()) {
            for (size_t r = k; r < at.size(); ++r) pending_.insert(pending_.end(), at[r].begin(), at[r].end());
            break;
        }
        for (const Pending& e : at[k]) deliver(e);
        if (opt_.beforeFrame) opt_.beforeFrame();
        engine_.frame(kStep);
        if (engine_.services().quitRequested()) break;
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
        constexpr int kMaxSteps = int(kMaxFrameSeconds / kStep + 0.5f);
        owed_ += std::clamp(seconds, 0.0, double(kMaxFrameSeconds));
        int n = int(std::floor(owed_ / double(kStep) + kStepSlack));
        if (n > kMaxSteps) {
            n = kMaxSteps;
            owed_ = 0;  // a stall: the rest is not made up
        } else {
            owed_ -= n * double(kStep);
        }
        step(n);
    }
    if (engine_.services().quitRequested()) running_ = false;

    if (!parts_.presenter || parts_.presenter->present(engine_)) shown_ = true;
    ++frames_;
    if (frames_ == 1 && opt_.printFirstPresent) {
        double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        std::printf("first-frame %.6f\n", now);
        std::fflush(stdout);
    }
    if (AppAudio* audio = parts_.audio; audio && shown_ && !audio->started()) {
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
