// The real window under a private Xvfb server: SDL events reach the game's one
// pointer (mouse and fingers), Escape is the Back key, losing focus stops the
// game clock, and quitting (SDL's or the game's) closes the window cleanly.
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/engine.h"
#include "platform/engine_internal.h"
#include "platform/harness/harness.h"
#include "platform/input/input.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/sdl_app.h"
#include "support/xvfb.h"

#if defined(__SANITIZE_ADDRESS__)
// X11 and SDL keep some allocations until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libX11\nleak:libxcb\nleak:libSDL2\nleak:libdbus\nleak:libfontconfig\nleak:libGLX\nleak:libLLVM\n";
}
#endif

namespace {

struct Seen {
    int downs = 0, ups = 0, backs = 0;
};
Seen* gSeen = nullptr;

class WinProbe : public th::Behaviour {
public:
    void onPointerDown() override { gSeen->downs++; }
    void onPointerUp() override { gSeen->ups++; }
    void update() override {
        if (engine().input().backKeyReleased()) gSeen->backs++;
    }
};

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        registry.add<WinProbe>("WinProbe");
        th::EngineConfig cfg;
        cfg.assetsDir = th::defaultAssetsDir();
        engine = std::make_unique<th::Engine>(registry, cfg);
        engine->core().setSceneInfo(0, "window-test", {1, 1, 1, 1});
        // A target under the middle of the window.
        th::Obj target = engine->create("target");
        target.addCollider().size = {2, 2};
        target.addBehaviour("WinProbe");
        gSeen = &seen;
    }
    void TearDown() override { gSeen = nullptr; }

    static void push(SDL_Event e) { SDL_PushEvent(&e); }
    static SDL_Event mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = 0;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }

    th::Registry registry;
    std::unique_ptr<th::Engine> engine;
    Seen seen;
};

TEST_F(Window, PointerBackKeyFocusAndQuit) {
    Xvfb x;
    if (!x.ok()) GTEST_SKIP() << "no Xvfb (scripts/setup installs it)";
    th::sdl::WindowOptions opt;
    opt.maxFrames = 400;  // a safety net: the test quits long before
    int n = 0;
    double gapWall = 0, gapGame = 1;
    auto lastWall = std::chrono::steady_clock::now();
    double lastGame = 0;
    int spaces = 0, spaceUps = 0;
    std::thread refocus;
    int code = th::sdl::runWindow(*engine, opt, [&] {
        ++n;
        auto now = std::chrono::steady_clock::now();
        double wall = std::chrono::duration<double>(now - lastWall).count();
        if (n > 1 && wall > gapWall) {
            gapWall = wall;
            gapGame = engine->time() - lastGame;
        }
        lastWall = now;
        lastGame = engine->time();
        spaces += engine->input().keyPressed(th::Key::Space);
        spaceUps += engine->input().keyReleased(th::Key::Space);
        switch (n) {
            case 3: push(mouse(SDL_MOUSEBUTTONDOWN, 640, 360)); break;
            case 5: push(mouse(SDL_MOUSEBUTTONUP, 640, 360)); break;
            case 4:
            case 6: {  // Space down, then the system's repeat of it: one press
                SDL_Event k{};
                k.type = SDL_KEYDOWN;
                k.key.keysym.sym = SDLK_SPACE;
                k.key.repeat = n == 6;
                push(k);
                break;
            }
            case 8: {
                SDL_Event k{};
                k.type = SDL_KEYUP;
                k.key.keysym.sym = SDLK_SPACE;
                push(k);
                break;
            }
            case 7: {  // a press beside the target reaches nothing
                push(mouse(SDL_MOUSEBUTTONDOWN, 100, 100));
                push(mouse(SDL_MOUSEBUTTONUP, 100, 100));
                break;
            }
            case 9: {
                SDL_Event k{};
                k.type = SDL_KEYUP;
                k.key.keysym.sym = SDLK_ESCAPE;
                k.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
                push(k);
                break;
            }
            case 11: {
                // One finger drives the pointer; a second finger does not steal it.
                push(finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f));
                push(finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f));
                break;
            }
            case 13: {
                push(finger(SDL_FINGERUP, 8, 0.1f, 0.1f));
                push(finger(SDL_FINGERUP, 7, 0.5f, 0.5f));
                break;
            }
            case 15: {
                SDL_Event w{};
                w.type = SDL_WINDOWEVENT;
                w.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
                push(w);
                // Focus comes back a little later, from elsewhere.
                refocus = std::thread([] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(400));
                    SDL_Event g{};
                    g.type = SDL_WINDOWEVENT;
                    g.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
                    SDL_PushEvent(&g);
                });
                break;
            }
            case 20: {
                SDL_Event q{};
                q.type = SDL_QUIT;
                push(q);
                break;
            }
        }
    });
    if (refocus.joinable()) refocus.join();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(seen.downs, 2) << "the mouse press and the first finger";
    EXPECT_EQ(seen.ups, 2);
    EXPECT_EQ(seen.backs, 1) << "Escape is the Back key";
    EXPECT_EQ(spaces, 1) << "a held Space is one press, whatever the system repeats";
    EXPECT_EQ(spaceUps, 1);
    EXPECT_GE(gapWall, 0.3) << "frames stopped while the window had no focus";
    EXPECT_LE(gapGame, 0.06) << "the game clock did not run through the pause";
    EXPECT_FALSE(engine->paused()) << "focus came back";
    EXPECT_LT(n, 30) << "SDL_QUIT ends the loop";
    EXPECT_EQ(engine->audio(), nullptr) << "the window's backends are gone after it closes";
}

TEST_F(Window, MusicStartedBeforeTheWindowIsHeardAndTheGameQuittingClosesIt) {
    Xvfb x;
    if (!x.ok()) GTEST_SKIP() << "no Xvfb (scripts/setup installs it)";
    // The scene's looping music starts when the scene loads, before there is a window.
    th::Obj music = engine->create("music");
    th::Sound s;
    s.clip = "music";
    s.loop = true;
    s.length = 17.1f;
    music.data()->sound = s;
    music.playSound();
    th::sdl::WindowOptions opt;
    opt.maxFrames = 900;  // the clips are made on a loader thread: give it time
    int n = 0, heardAt = -1;
    int code = th::sdl::runWindow(*engine, opt, [&] {
        ++n;
        auto* audio = dynamic_cast<th::sdl::SdlAudio*>(engine->audio());
        if (heardAt < 0 && audio && audio->ready() && audio->channelOf(music.data()->sound->voice) >= 0) {
            heardAt = n;
            engine->services().quit();
        }
    });
    EXPECT_EQ(code, 0);
    EXPECT_GT(heardAt, 0) << "the music reached the device";
    EXPECT_EQ(n, heardAt) << "quitting ends the loop in the same frame";
}

}  // namespace

namespace {

// An interstitial card stops the game until it is tapped closed. The autoplay
// player's finger is inside the game, so with closeAdverts the window closes
// the card itself once its countdown allows: without that, the game would wait
// for a tap forever.
TEST_F(Window, AnAdvertCardStopsTheClockUntilTheWindowClosesItForTheAutoplayer) {
    Xvfb x;
    if (!x.ok()) GTEST_SKIP() << "no Xvfb (scripts/setup installs it)";
    th::sdl::WindowOptions opt;
    opt.closeAdverts = true;
    opt.maxFrames = 900;  // a safety net: about 15 s
    int ad = -1;
    bool shown = false;
    double shownGame = 0, gapWall = 0, gapGame = 0;
    auto shownWall = std::chrono::steady_clock::now();
    int code = th::sdl::runWindow(*engine, opt, [&] {
        th::Services& s = engine->services();
        if (ad < 0) {
            ad = s.interstitialCreate("unit");
            s.interstitialLoad(ad, {true});
        } else if (!shown && engine->time() > 2.0) {  // loaded by now
            s.interstitialShow(ad);
            shown = true;
            shownGame = engine->time();
            shownWall = std::chrono::steady_clock::now();
        } else if (shown) {
            // The first frame after the card.
            gapWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - shownWall).count();
            gapGame = engine->time() - shownGame;
            s.quit();
        }
    });
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(shown);
    EXPECT_GT(gapWall, 2.9) << "the card stayed up for its countdown";
    EXPECT_LT(gapWall, 4.5) << "and was closed when the countdown ended";
    EXPECT_LT(gapGame, 0.1) << "the game clock stood still behind the card";
}

}  // namespace
