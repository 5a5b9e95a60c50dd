// The game window on SDL2: system events into the loop's events, the drawing,
// sound, advert previews and device services. The frame itself is AppLoop's.
#include <SDL.h>
#include <sys/shm.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "../app_loop.h"
#include "../engine.h"
#include "../engine_internal.h"
#include "../input/input.h"
#include "audio.h"
#include "speech.h"
#include "painter.h"
#include "previews.h"
#include "sdl_app.h"

// SDL's X11 frame buffer (the software path) asks for a shared-memory segment
// any local user may attach to (mode 0777), and it holds every frame the child
// sees. Every segment this process makes is its owner's alone: an X server
// running as the same user or as root attaches it as before, and one that
// cannot makes SDL fall back to a plain copy. Defined here, in the program, it
// takes the place of the C library's for SDL too.
#if defined(__linux__) && defined(SYS_shmget)
extern "C" int shmget(key_t key, size_t size, int flags) noexcept {
    return int(syscall(SYS_shmget, key, size, flags & ~0077));
}
#endif

namespace th::sdl {

WindowSize defaultWindowSize(int usableW, int usableH) {
    constexpr int kTitleBar = 40;  // most desktops' title bar, with room to spare
    constexpr int kMaxH = 720, kMinW = 320, kMinH = 180;  // 1280x720 at most, 320x180 at least
    int h = std::min({kMaxH, usableH - kTitleBar, usableW * 9 / 16});
    h = std::max(h, kMinH);
    return {std::max(kMinW, h * 16 / 9), h};
}

namespace {

// The keys a switch interface or a keyboard plays with.
std::optional<Key> gameKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Enter;
        case SDLK_TAB: return Key::Tab;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        default: return std::nullopt;
    }
}

// An environment variable set while SDL starts, then put back as it was.
class EnvWhileSdlStarts {
public:
    EnvWhileSdlStarts(const char* name, const char* value, bool onlyIfUnset) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        set_ = !(onlyIfUnset && had_);
        if (set_) setenv(name, value, 1);
    }
    ~EnvWhileSdlStarts() {
        if (!set_) return;
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }
    EnvWhileSdlStarts(const EnvWhileSdlStarts&) = delete;
    EnvWhileSdlStarts& operator=(const EnvWhileSdlStarts&) = delete;

private:
    const char* name_;
    std::string old_;
    bool had_ = false, set_ = false;
};

// Without a render node there is no GPU: OpenGL would be rasterised on the
// CPU (llvmpipe), which costs more than SDL's own software path in every way
// measured here (start-up, CPU a frame, memory).
bool haveGpu() {
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
        if (e.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
}

bool chooseSoftware(const std::string& choice) {
    if (choice == "software") return true;
    if (choice == "gl") return false;
    if (const char* d = std::getenv("SDL_RENDER_DRIVER"); d && *d) return std::string(d) == "software";
    return !haveGpu();
}

// The desktop backend in four steps: init opens the window and its parts,
// event turns SDL's events into the loop's, frame polls, steps and keeps about
// 60 frames a second, and the destructor cleans up. What a frame does is the
// AppLoop's (platform/app_loop.h), shared with the browser.
class SdlWindow : public AppPresenter {
public:
    SdlWindow(Engine& e, const WindowOptions& o, std::function<void()> beforeFrame)
        : engine_(e), opt_(o), beforeFrame_(std::move(beforeFrame)) {}
    ~SdlWindow() override { cleanup(); }
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    int init();  // 0, or the exit code
    void event(const SDL_Event& ev);
    bool frame();
    bool present(Engine& e) override;

private:
    void cleanup();
    void layout();
    // Window points to the game's screen pixels (the viewport's own).
    Vec2 fromWindow(float x, float y) const { return {x * scaleX_ - float(view_.x), y * scaleY_ - float(view_.y)}; }
    Vec2 fromTouch(float nx, float ny) const {
        int dw, dh;
        SDL_GetRendererOutputSize(ren_, &dw, &dh);
        return {nx * float(dw) - float(view_.x), ny * float(dh) - float(view_.y)};
    }
    void toggleFullscreen() {
        fullscreen_ = !fullscreen_;
        SDL_SetWindowFullscreen(win_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    void send(AppEvent::Kind k, int64_t finger = 0, Vec2 p = {}, Key key = Key::Space) {
        loop_->event({k, finger, p, 0, 0, key});
    }

    Engine& engine_;
    const WindowOptions& opt_;
    std::function<void()> beforeFrame_;
    bool sdlUp_ = false;
    SDL_Window* win_ = nullptr;
    SDL_Renderer* ren_ = nullptr;
    Atlas atlas_;
    std::unique_ptr<TextCache> text_;
    std::unique_ptr<Painter> painter_;
    std::unique_ptr<SdlAudio> audio_;
    std::unique_ptr<EspeakSpeech> speech_;
    std::unique_ptr<PreviewAds> ads_;
    std::unique_ptr<DesktopDevice> device_;
    std::unique_ptr<AppLoop> loop_;
    Viewport view_;
    float scaleX_ = 1, scaleY_ = 1;  // window points to drawable pixels
    bool fullscreen_ = false, debug_ = false, debugShown_ = false, textWarned_ = false, kiosk_ = false;
    uint64_t atlasLoads_ = 0;  // the engine's scene loads when pages were last freed
    bool atlasOk_ = false;
    std::string atlasErr_;
    Uint64 freq_ = 1, last_ = 0;
};

int SdlWindow::init() {
    bool software = chooseSoftware(opt_.renderer);
    if (software) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        // Otherwise SDL still puts the window on screen through OpenGL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    } else if (opt_.renderer == "gl") {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    }
    // One finger is one pointer: touches must not also arrive as mouse events.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");

    // The first frame's art pages decode while SDL opens the window.
    atlasOk_ = atlas_.load(opt_.atlasDir.empty() ? defaultAtlasDir() : opt_.atlasDir, atlasErr_);
    if (atlasOk_) atlas_.prefetch(atlas_.pagesOf(artInView(engine_)));

#if defined(__linux__) && !defined(__ANDROID__)
    // No X or Wayland display named: say so before SDL probes for one noisily.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
        std::cerr << "tinyhands: no display (set DISPLAY, or use --headless to play without one)\n";
        return 3;
    }
#endif
    const std::string& assets = engine_.config().assetsDir;
    std::future<std::string> fontFault;
    int initFailed;
    {
        // Without a session bus named, the D-Bus library SDL opens at start-up
        // starts `dbus-launch` to make one: a process the player never asked
        // for. "disabled:" makes that attempt fail at once; SDL does not try
        // again in this process. Unset again afterwards, so that what the
        // player does start (a store page through the gate) meets the
        // system's usual environment.
        EnvWhileSdlStarts noBus("DBUS_SESSION_BUS_ADDRESS", "disabled:", true);
        // The game takes no typed text, yet SDL opens X's input method in the
        // user's locale, and for a UTF-8 one that parses a 500 KB table of
        // compose sequences: about 14 ms of a start here. In the C locale the
        // table is Latin-1's. Keys (Back, F11) do not go through it.
        EnvWhileSdlStarts plainLocale("LC_ALL", "C", false);
        // The font is checked meanwhile; FreeType reads the environment, so
        // the check ends before the variables are put back.
        fontFault = std::async(std::launch::async, checkFont, fontPath(assets));
        initFailed = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        fontFault.wait();
    }
    if (initFailed != 0) {
        std::cerr << "tinyhands: no display (" << SDL_GetError() << "); use --headless to play without one\n";
        return 3;
    }
    sdlUp_ = true;
    // With no display SDL falls back to drivers that show nothing: a window
    // nobody can see is no display, unless someone asked for one by name.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !std::getenv("SDL_VIDEODRIVER")) {
        std::cerr << "tinyhands: no display (set DISPLAY, or use --headless to play without one)\n";
        return 3;
    }
    fullscreen_ = opt_.fullscreen;
    debug_ = opt_.debugOverlay;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (opt_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    int w = opt_.width, h = opt_.height;
    SDL_Rect usable;
    // A centred window opens on the first display.
    if (!opt_.sizeAsked && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        WindowSize fit = defaultWindowSize(usable.w, usable.h);
        w = fit.w, h = fit.h;
    }
    win_ = SDL_CreateWindow("Tiny Hands", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(160, w),
                            std::max(90, h), flags);
    if (!win_) {
        std::cerr << "tinyhands: cannot open a window (" << SDL_GetError() << "); use --headless to play without one\n";
        return 3;
    }
    SDL_SetWindowMinimumSize(win_, 320, 180);
    Uint32 rflags = software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
    if (!software && !opt_.uncapped) rflags |= SDL_RENDERER_PRESENTVSYNC;
    ren_ = SDL_CreateRenderer(win_, -1, rflags);
    if (!ren_) ren_ = SDL_CreateRenderer(win_, -1, 0);
    if (!ren_) {
        std::cerr << "tinyhands: cannot draw in the window (" << SDL_GetError() << ")\n";
        return 3;
    }

    std::string err = fontFault.get();
    if (err.empty() && !atlasOk_) err = atlasErr_;
    if (!err.empty()) {
        std::cerr << "tinyhands: " << err << "\n";
        return 5;  // the game's own data is missing or broken
    }
    text_ = std::make_unique<TextCache>(ren_, fontPath(assets), scriptFontsDir(opt_.atlasDir));
    painter_ = std::make_unique<Painter>(ren_, atlas_, *text_);
    painter_->setFullRedraw(opt_.fullRedraw);
    painter_->setSink(opt_.drawSink);
    audio_ = std::make_unique<SdlAudio>(assets);
    speech_ = std::make_unique<EspeakSpeech>(speechOut(*audio_));
    engine_.speech().setBackend(speech_.get());
    ads_ = std::make_unique<PreviewAds>(opt_.adsPreview);
    ads_->setLogger([this](const std::string& s) { engine_.log().info(s); });
    device_ = std::make_unique<DesktopDevice>(win_);
    device_->setLogger([this](const std::string& s) { engine_.log().warn(s); });

    AppLoopOptions lo;
    lo.maxFrames = opt_.maxFrames;
    lo.printFirstPresent = opt_.printFirstPresent;
    lo.closeAdverts = opt_.closeAdverts;
    lo.beforeFrame = beforeFrame_;
    loop_ = std::make_unique<AppLoop>(engine_, std::move(lo), AppParts{audio_.get(), ads_.get(), device_.get(), this});
    layout();
    freq_ = SDL_GetPerformanceFrequency();
    last_ = SDL_GetPerformanceCounter();
    return 0;
}

void SdlWindow::layout() {
    int ww, wh, dw, dh;
    SDL_GetWindowSize(win_, &ww, &wh);
    SDL_GetRendererOutputSize(ren_, &dw, &dh);
    scaleX_ = ww > 0 ? float(dw) / float(ww) : 1;
    scaleY_ = wh > 0 ? float(dh) / float(wh) : 1;
    view_ = fitViewport(dw, dh);
    loop_->event({AppEvent::Kind::Resize, 0, {}, view_.w, view_.h});
}

void SdlWindow::event(const SDL_Event& ev) {
    using K = AppEvent::Kind;
    switch (ev.type) {
        case SDL_QUIT: send(K::Quit); break;
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN: send(K::FocusLost); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN: send(K::FocusGained); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    layout();
                    painter_->invalidate();
                    break;
                case SDL_WINDOWEVENT_EXPOSED: painter_->invalidate(); break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
            send(K::PointerDown, AppEvent::kMouse, fromWindow(float(ev.button.x), float(ev.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
            send(K::PointerMove, AppEvent::kMouse, fromWindow(float(ev.motion.x), float(ev.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
            send(K::PointerUp, AppEvent::kMouse, fromWindow(float(ev.button.x), float(ev.button.y)));
            break;
        case SDL_FINGERDOWN:
            send(K::PointerDown, ev.tfinger.fingerId, fromTouch(ev.tfinger.x, ev.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            send(K::PointerMove, ev.tfinger.fingerId, fromTouch(ev.tfinger.x, ev.tfinger.y));
            break;
        case SDL_FINGERUP:
            send(K::PointerUp, ev.tfinger.fingerId, fromTouch(ev.tfinger.x, ev.tfinger.y));
            break;
        case SDL_KEYDOWN:
            if (ev.key.repeat) break;
            if (ev.key.keysym.sym == SDLK_F11 || (ev.key.keysym.sym == SDLK_RETURN && (ev.key.keysym.mod & KMOD_ALT))) {
                if (!kiosk_) toggleFullscreen();
            }
            else if (ev.key.keysym.sym == SDLK_F3)
                debug_ = !debug_;
            else if (auto k = gameKey(ev.key.keysym.sym))
                send(K::KeyDown, 0, {}, *k);
            break;
        case SDL_KEYUP:
            if (auto k = gameKey(ev.key.keysym.sym)) send(K::KeyUp, 0, {}, *k);
            if (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK ||
                ev.key.keysym.scancode == SDL_SCANCODE_AC_BACK)
                send(K::Back);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            layout();
            painter_->invalidate();
            break;
    }
}

bool SdlWindow::frame() {
    Uint64 frameStart = SDL_GetPerformanceCounter();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) event(ev);
    Uint64 now = SDL_GetPerformanceCounter();
    double seconds = double(now - last_) / double(freq_);
    last_ = now;
    bool more = loop_->frame(opt_.fixedStep ? 1.0 / 60.0 : seconds);
    // Kiosk: full screen that the keys cannot leave, and no advert previews.
    if (engine_.services().kiosk() != kiosk_) {
        kiosk_ = engine_.services().kiosk();
        SDL_SetWindowFullscreen(win_, kiosk_ || fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        ads_->setDrawing(opt_.adsPreview && !kiosk_);
    }
    if (more && !opt_.uncapped) {
        // About 60 frames a second where nothing waits for the display.
        double spent = double(SDL_GetPerformanceCounter() - frameStart) / double(freq_);
        if (spent < 1.0 / 60.0) SDL_Delay(Uint32((1.0 / 60.0 - spent) * 1000.0));
    }
    return more;
}

bool SdlWindow::present(Engine& e) {
    // A scene has loaded: the pages none of the loaded scenes' art is on are
    // freed, and the frame is drawn whole (the last one drew from them).
    if (e.loadCount() != atlasLoads_) {
        atlasLoads_ = e.loadCount();
        atlas_.keepOnly(render::pagesInUse(e, atlas_.index()));
        painter_->invalidate();
    }
    painter_->drawScene(e, view_);
    ads_->draw(*painter_, view_);
    // The overlay is drawn over the finished frame: the frames with it and the
    // one after it are drawn whole.
    if (debug_ || debugShown_) painter_->invalidate();
    painter_->finish();
    if (debug_) painter_->drawDebug(e, view_);
    debugShown_ = debug_;
    painter_->present(win_);
    painter_->endFrame();
    if (!textWarned_ && !text_->error().empty()) {
        textWarned_ = true;
        e.log().warn(text_->error());
    }
    return true;
}

void SdlWindow::cleanup() {
    loop_.reset();  // the engine lets go of the parts before they go
    device_.reset();
    ads_.reset();
    if (speech_) engine_.speech().setBackend(nullptr);
    speech_.reset();
    audio_.reset();
    painter_.reset();
    text_.reset();
    atlas_.releaseTextures();
    if (ren_) SDL_DestroyRenderer(ren_);
    if (win_) SDL_DestroyWindow(win_);
    ren_ = nullptr;
    win_ = nullptr;
    if (sdlUp_) SDL_Quit();
    sdlUp_ = false;
}

}  // namespace

int runWindow(Engine& engine, const WindowOptions& opt, std::function<void()> beforeFrame) {
    SdlWindow w(engine, opt, std::move(beforeFrame));
    if (int code = w.init()) return code;
    while (w.frame()) {
    }
    return 0;
}

}  // namespace th::sdl
