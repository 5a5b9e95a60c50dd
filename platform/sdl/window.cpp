// The game window: SDL2 events into the engine's input, the frame loop, the
// drawing, sound, advert previews and device services.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

#include "../engine.h"
#include "../input/input.h"
#include "audio.h"
#include "painter.h"
#include "previews.h"
#include "sdl_app.h"

namespace th::sdl {

namespace {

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

double unixSeconds() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct Window {
    Window(Engine& e, const WindowOptions& o) : engine(e), opt(o) {}
    Engine& engine;
    const WindowOptions& opt;
    SDL_Window* win = nullptr;
    SDL_Renderer* ren = nullptr;
    Viewport view;
    float scaleX = 1, scaleY = 1;  // window points to drawable pixels
    bool focusPaused = false, fullscreen = false, debug = false;
    std::map<SDL_FingerID, int> fingers;
    int nextFinger = 0;

    void layout() {
        int ww, wh, dw, dh;
        SDL_GetWindowSize(win, &ww, &wh);
        SDL_GetRendererOutputSize(ren, &dw, &dh);
        scaleX = ww > 0 ? float(dw) / float(ww) : 1;
        scaleY = wh > 0 ? float(dh) / float(wh) : 1;
        view = fitViewport(dw, dh);
        Camera& cam = engine.input().camera();
        cam.screenW = view.w;
        cam.screenH = view.h;
    }
    // Window points to the game's screen pixels (the viewport's own).
    Vec2 fromWindow(float x, float y) const { return {x * scaleX - float(view.x), y * scaleY - float(view.y)}; }
    Vec2 fromTouch(float nx, float ny) const {
        int dw, dh;
        SDL_GetRendererOutputSize(ren, &dw, &dh);
        return {nx * float(dw) - float(view.x), ny * float(dh) - float(view.y)};
    }
    int fingerIndex(SDL_FingerID id, bool create) {
        auto it = fingers.find(id);
        if (it != fingers.end()) return it->second;
        if (!create) return -2;
        return fingers[id] = nextFinger++;
    }
    void toggleFullscreen() {
        fullscreen = !fullscreen;
        SDL_SetWindowFullscreen(win, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
};

}  // namespace

int runWindow(Engine& engine, const WindowOptions& opt, std::function<void()> beforeFrame) {
    bool software = chooseSoftware(opt.renderer);
    if (software) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        // Otherwise SDL still puts the window on screen through OpenGL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    } else if (opt.renderer == "gl") {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    }
    // One finger is one pointer: touches must not also arrive as mouse events.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");

#if defined(__linux__) && !defined(__ANDROID__)
    // No X or Wayland display named: say so before SDL probes for one noisily.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
        std::cerr << "tinyhands: no display (set DISPLAY, or use --headless to play without one)\n";
        return 3;
    }
#endif
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << "tinyhands: no display (" << SDL_GetError() << "); use --headless to play without one\n";
        return 3;
    }
    // With no display SDL falls back to drivers that show nothing: a window
    // nobody can see is no display, unless someone asked for one by name.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !std::getenv("SDL_VIDEODRIVER")) {
        std::cerr << "tinyhands: no display (set DISPLAY, or use --headless to play without one)\n";
        SDL_Quit();
        return 3;
    }
    Window w(engine, opt);
    w.fullscreen = opt.fullscreen;
    w.debug = opt.debugOverlay;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (opt.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w.win = SDL_CreateWindow("Tiny Hands", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(160, opt.width),
                             std::max(90, opt.height), flags);
    if (!w.win) {
        std::cerr << "tinyhands: cannot open a window (" << SDL_GetError() << "); use --headless to play without one\n";
        SDL_Quit();
        return 3;
    }
    SDL_SetWindowMinimumSize(w.win, 320, 180);
    Uint32 rflags = software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
    if (!software && !opt.uncapped) rflags |= SDL_RENDERER_PRESENTVSYNC;
    w.ren = SDL_CreateRenderer(w.win, -1, rflags);
    if (!w.ren) w.ren = SDL_CreateRenderer(w.win, -1, 0);
    if (!w.ren) {
        std::cerr << "tinyhands: cannot draw in the window (" << SDL_GetError() << ")\n";
        SDL_DestroyWindow(w.win);
        SDL_Quit();
        return 3;
    }

    const std::string& assets = engine.config().assetsDir;
    Atlas atlas;
    std::string err;
    bool fontOk = std::ifstream(fontPath(assets)).good();
    if (!fontOk) err = "missing font " + fontPath(assets);
    if (!fontOk || !atlas.load(opt.atlasDir.empty() ? defaultAtlasDir() : opt.atlasDir, err)) {
        std::cerr << "tinyhands: " << err << "\n";
        SDL_DestroyRenderer(w.ren);
        SDL_DestroyWindow(w.win);
        SDL_Quit();
        return 5;  // the game's own data is missing or broken
    }
    int code = 0;
    {
        TextCache text(w.ren, fontPath(assets));
        Painter painter(w.ren, atlas, text);
        SdlAudio audio(assets);
        auto audioWarn = [&engine](const std::string& s) { engine.log().warn(s); };
        engine.setAudio(&audio);
        // Sounds the scene started before there was a window (the music of a
        // scene loaded first) are handed to the device now.
        for (Obj o : engine.objects())
            if (auto* d = o.data(); d->sound && d->sound->playing && !d->sound->voice &&
                                    (d->sound->loop || d->sound->endsAt > engine.time()))
                d->sound->voice = audio.play(d->sound->clip, d->sound->volume, d->sound->loop);
        PreviewAds ads(opt.adsPreview);
        ads.setLogger([&engine](const std::string& s) { engine.log().info(s); });
        DesktopDevice device(w.win);
        device.setLogger([&engine](const std::string& s) { engine.log().warn(s); });
        engine.services().setAdsBackend(&ads);
        engine.services().setDeviceBackend(&device);
        w.layout();

        Uint64 freq = SDL_GetPerformanceFrequency();
        Uint64 last = SDL_GetPerformanceCounter();
        bool running = true, textWarned = false;
        int frames = 0;
        while (running) {
            Uint64 frameStart = SDL_GetPerformanceCounter();
            Input& in = engine.input();
            SDL_Event ev;
            while (SDL_PollEvent(&ev)) {
                switch (ev.type) {
                    case SDL_QUIT: running = false; break;
                    case SDL_WINDOWEVENT:
                        switch (ev.window.event) {
                            case SDL_WINDOWEVENT_FOCUS_LOST:
                            case SDL_WINDOWEVENT_MINIMIZED:
                            case SDL_WINDOWEVENT_HIDDEN:
                                if (!w.focusPaused) in.pointerCancel();
                                w.focusPaused = true;
                                break;
                            case SDL_WINDOWEVENT_FOCUS_GAINED:
                            case SDL_WINDOWEVENT_RESTORED:
                            case SDL_WINDOWEVENT_SHOWN:
                                w.focusPaused = false;
                                break;
                            case SDL_WINDOWEVENT_SIZE_CHANGED: w.layout(); break;
                            case SDL_WINDOWEVENT_LEAVE: break;
                        }
                        break;
                    case SDL_MOUSEBUTTONDOWN:
                        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
                        if (ads.covering()) ads.tap();
                        else in.pointerDown(Input::kMouse, w.fromWindow(float(ev.button.x), float(ev.button.y)));
                        break;
                    case SDL_MOUSEMOTION:
                        if (ev.motion.which == SDL_TOUCH_MOUSEID || ads.covering()) break;
                        in.pointerMove(Input::kMouse, w.fromWindow(float(ev.motion.x), float(ev.motion.y)));
                        break;
                    case SDL_MOUSEBUTTONUP:
                        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
                        if (!ads.covering()) in.pointerUp(Input::kMouse, w.fromWindow(float(ev.button.x), float(ev.button.y)));
                        break;
                    case SDL_FINGERDOWN: {
                        int f = w.fingerIndex(ev.tfinger.fingerId, true);
                        if (ads.covering()) ads.tap();
                        else in.pointerDown(f, w.fromTouch(ev.tfinger.x, ev.tfinger.y));
                        break;
                    }
                    case SDL_FINGERMOTION: {
                        int f = w.fingerIndex(ev.tfinger.fingerId, false);
                        if (f >= 0 && !ads.covering()) in.pointerMove(f, w.fromTouch(ev.tfinger.x, ev.tfinger.y));
                        break;
                    }
                    case SDL_FINGERUP: {
                        int f = w.fingerIndex(ev.tfinger.fingerId, false);
                        w.fingers.erase(ev.tfinger.fingerId);
                        if (w.fingers.empty()) w.nextFinger = 0;
                        if (f >= 0 && !ads.covering()) in.pointerUp(f, w.fromTouch(ev.tfinger.x, ev.tfinger.y));
                        break;
                    }
                    case SDL_KEYDOWN:
                        if (ev.key.repeat) break;
                        if (ev.key.keysym.sym == SDLK_F11 ||
                            (ev.key.keysym.sym == SDLK_RETURN && (ev.key.keysym.mod & KMOD_ALT)))
                            w.toggleFullscreen();
                        else if (ev.key.keysym.sym == SDLK_F3)
                            w.debug = !w.debug;
                        break;
                    case SDL_KEYUP:
                        if (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK ||
                            ev.key.keysym.scancode == SDL_SCANCODE_AC_BACK) {
                            if (ads.covering()) ads.tap();
                            else in.backReleased();
                        }
                        break;
                    case SDL_RENDER_TARGETS_RESET:
                    case SDL_RENDER_DEVICE_RESET: w.layout(); break;
                }
            }
            // Sound starts with the first scene that has a sound source: a silent
            // scene never pays for the device and the clips.
            if (!audio.started())
                for (Obj o : engine.objects())
                    if (o.data()->sound) {
                        audio.start(audioWarn);
                        break;
                    }
            audio.pump();
            // A card stops the game until it is tapped closed; the player's finger
            // lives in the game, so the window closes it on the player's behalf.
            if (opt.closeAdverts && ads.covering() && ads.secondsLeft() == 0) ads.tap();
            bool paused = w.focusPaused || ads.covering();
            if (paused != engine.paused()) {
                engine.setPaused(paused);
                audio.setPaused(paused);
            }
            Uint64 now = SDL_GetPerformanceCounter();
            float dt = std::min(float(double(now - last) / double(freq)), 1.0f / 20.0f);
            last = now;
            if (!engine.paused()) {
                if (beforeFrame) beforeFrame();
                engine.frame(dt);
            }
            if (engine.services().quitRequested()) running = false;

            painter.drawScene(engine, w.view);
            ads.draw(painter, w.view);
            if (w.debug) painter.drawDebug(engine, w.view);
            SDL_RenderPresent(w.ren);
            painter.endFrame();
            if (!textWarned && !text.error().empty()) {
                textWarned = true;
                engine.log().warn(text.error());
            }
            ++frames;
            if (frames == 1 && opt.printFirstPresent) {
                std::printf("first-frame %.6f\n", unixSeconds());
                std::fflush(stdout);
            }
            if (opt.maxFrames > 0 && frames >= opt.maxFrames) running = false;
            if (!opt.uncapped) {
                // About 60 frames a second where nothing waits for the display.
                double spent = double(SDL_GetPerformanceCounter() - frameStart) / double(freq);
                if (spent < 1.0 / 60.0) SDL_Delay(Uint32((1.0 / 60.0 - spent) * 1000.0));
            }
        }
        // Sounds still on an object must not reach a backend that is going away.
        for (Obj o : engine.objects())
            if (auto* d = o.data(); d && d->sound) d->sound->voice = 0;
        engine.setAudio(nullptr);
        engine.services().setAdsBackend(nullptr);
        engine.services().setDeviceBackend(nullptr);
    }
    atlas.releaseTextures();
    SDL_DestroyRenderer(w.ren);
    SDL_DestroyWindow(w.win);
    SDL_Quit();
    return code;
}

}  // namespace th::sdl
