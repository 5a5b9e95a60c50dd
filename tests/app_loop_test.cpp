// The window's frame without a window: what every backend (desktop, browser)
// gets from AppLoop, driven here by hand the way a backend's callbacks would.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/app_loop.h"
#include "platform/engine.h"
#include "platform/engine_internal.h"
#include "platform/input/input.h"
#include "support/probe.h"

namespace {

// A fake advert the test steers through its fields. A tap is counted and reported as taken even
// when it closes nothing; the card goes down only once left is 0.
struct Card : th::AppAdverts {
    bool up = false;
    int taps = 0, left = 3;
    bool covering() const override { return up; }
    bool tap() override {
        ++taps;
        if (up && left == 0) up = false;
        return true;
    }
    int secondsLeft() const override { return left; }
};

struct Screen : th::AppPresenter {
    int presents = 0;
    bool present(th::Engine&) override {
        ++presents;
        return true;
    }
};

// The engine is built from the registry, so the registry must be declared first. The loop points
// at the fixture's own card and screen, which lets a test change or count them between frames.
struct AppLoopTest : ::testing::Test {
    th::Registry registry;
    th::Engine engine{registry, {}};
    Card card;
    Screen screen;
    int before = 0;
    th::AppLoop make(th::AppLoopOptions o) {
        o.beforeFrame = [this] { ++before; };
        return th::AppLoop(engine, std::move(o), {nullptr, &card, nullptr, &screen});
    }
};

TEST_F(AppLoopTest, AFrameStepsInSixtiethsAtMostAFewAndStopsAtItsFrameCount) {
    th::AppLoopOptions o;
    o.maxFrames = 4;
    th::AppLoop loop = make(o);
    EXPECT_TRUE(loop.frame(0.01));
    EXPECT_EQ(engine.frameCount(), 0u) << "not yet a whole step";
    EXPECT_TRUE(loop.frame(0.01));
    EXPECT_NEAR(engine.time(), th::AppLoop::kStep, 1e-6) << "the two make one";
    EXPECT_TRUE(loop.frame(1.0)) << "a stall";
    EXPECT_NEAR(engine.time(), 4 * th::AppLoop::kStep, 1e-6) << "is played as a short frame: three steps";
    EXPECT_FALSE(loop.frame(1.0 / 60)) << "--frames 4";
    EXPECT_EQ(screen.presents, 4);
    EXPECT_EQ(before, 5) << "the hook runs before every step";
}

TEST_F(AppLoopTest, ACardStopsTheClockTakesThePressAndIsClosedForTheAutoplayerOnceItMayBe) {
    th::AppLoopOptions o;
    o.closeAdverts = true;
    th::AppLoop loop = make(o);
    card.up = true;
    loop.event({th::AppEvent::Kind::PointerDown, 0, {10, 10}, 0, 0});
    EXPECT_EQ(card.taps, 1) << "the press belongs to the card";
    loop.frame(0.02);
    EXPECT_TRUE(engine.paused());
    EXPECT_EQ(engine.time(), 0);
    EXPECT_EQ(before, 0) << "the autoplayer waits too";
    EXPECT_EQ(screen.presents, 1) << "the card is still drawn";
    card.left = 0;
    loop.frame(0.02);
    EXPECT_FALSE(card.up) << "closed on the player's behalf";
    EXPECT_FALSE(engine.paused());
    EXPECT_NEAR(engine.time(), th::AppLoop::kStep, 1e-6);

    loop.event({th::AppEvent::Kind::FocusLost, 0, {}, 0, 0});
    loop.frame(0.02);
    EXPECT_TRUE(engine.paused()) << "no focus, no clock";
    loop.event({th::AppEvent::Kind::FocusGained, 0, {}, 0, 0});
    loop.event({th::AppEvent::Kind::Quit, 0, {}, 0, 0});
    EXPECT_FALSE(loop.frame(0.02)) << "the window was closed";
}

// A slow frame owes several steps; a card that comes up in the first (the
// autoplayer's hook asks for it) stops the game at once, not a few steps on.
TEST_F(AppLoopTest, ACardShownInAStepStopsTheStepsStillOwed) {
    th::AppLoopOptions o;
    int hooks = 0;
    o.beforeFrame = [&] {
        if (++hooks == 1) card.up = true;
    };
    th::AppLoop shows(engine, o, {nullptr, &card, nullptr, &screen});
    shows.frame(3.0 / 60);
    EXPECT_EQ(hooks, 1);
    EXPECT_NEAR(engine.time(), th::AppLoop::kStep, 1e-6) << "the step that showed it, and no more";
    shows.frame(3.0 / 60);
    EXPECT_EQ(hooks, 1) << "nothing while the card is up";
}

// ---- fingers: one map of the system's touches, cancels, a resting hand ----

using K = th::AppEvent::Kind;
using V = std::vector<std::string>;

// Where a finger's drags see the pointer, step by step.
struct Trail : th::Behaviour {
    std::vector<th::Vec2>* out = nullptr;
    void onPointerDrag() override {
        th::Vec2 s = engine().input().pointerScreen();
        th::Vec3 w = engine().input().camera().screenToWorld({s.x, s.y, 0});
        out->push_back({w.x, w.y});
    }
};

// A piece on the left, a button on the right (its click pings "target"),
// nothing between them; the window's loop over it, with no parts.
struct Fingers : ::testing::Test {
    th::Registry registry;
    std::unique_ptr<th::Engine> engine;
    std::unique_ptr<th::AppLoop> loop;
    std::vector<th::Vec2> trail;
    static constexpr th::Vec2 kPiece{-3, 0}, kButton{3, 0}, kFloor{0, -2}, kFloor2{1, 2};

    Fingers() {
        probe::registerAll(registry);
        registry.add<Trail>("Trail");
        fresh();
    }
    void fresh() {
        loop.reset();
        probe::events().clear();
        trail.clear();
        engine = std::make_unique<th::Engine>(registry, th::EngineConfig{});
        engine->core().setSceneInfo(0, "fingers", {1, 1, 1, 1});
        th::Obj piece = engine->create("piece");
        piece.setPosition({kPiece.x, kPiece.y, 0});
        piece.addCollider();
        piece.add<probe::Probe>();
        piece.add<Trail>()->out = &trail;
        th::Obj target = engine->create("target");
        target.add<probe::Probe>();
        th::Obj button = engine->create("button");
        button.setPosition({kButton.x, kButton.y, 0});
        button.addCollider();
        probe::clickCalls(button, target, "ping");
        loop = std::make_unique<th::AppLoop>(*engine, th::AppLoopOptions{}, th::AppParts{});
        frame();
        take();
    }
    th::Vec2 screen(th::Vec2 w) {
        th::Vec3 s = engine->input().camera().worldToScreen({w.x, w.y, 0});
        return {s.x, s.y};
    }
    void send(K k, int64_t finger, th::Vec2 world = {}) { loop->event({k, finger, screen(world), 0, 0}); }
    void frame(double seconds = 1.0 / 60) { loop->frame(seconds); }
    // The pointer events and clicks heard since the last call, drags left out.
    V take() {
        V out;
        for (auto& e : probe::events())
            if (e.find(":drag") == std::string::npos && e.find(":start") == std::string::npos) out.push_back(e);
        probe::events().clear();
        return out;
    }
};

// The system's touch ids are large and arbitrary; the game sees small
// fingers, and only the first one down drives the pointer.
TEST_F(Fingers, TheSystemsTouchesAreTheGamesFingersAndOnlyTheFirstDrivesThePointer) {
    const int64_t a = 0x7fff00001234, b = -5;
    send(K::PointerDown, a, kPiece);
    frame();
    send(K::PointerDown, b, kButton);  // a second finger on the button
    send(K::PointerMove, b, kButton);
    send(K::PointerUp, b, kButton);
    send(K::PointerMove, 77, kButton);  // a finger the loop never saw go down
    send(K::PointerUp, 77, kButton);
    frame();
    EXPECT_EQ(take(), (V{"piece:down"}));
    EXPECT_TRUE(engine->input().held());
    send(K::PointerUp, a, kPiece);
    frame();
    EXPECT_EQ(take(), (V{"piece:up"}));
    send(K::PointerDown, b, kButton);  // every finger lifted: the next one drives
    send(K::PointerUp, b, kButton);
    frame();
    EXPECT_EQ(take(), (V{"target:ping"}));
}

// A touch the system takes away (a palm, a system gesture) ends its own
// finger's gesture as a lost pointer does, and is never a click.
TEST_F(Fingers, ACancelIsNeverAClickAndEndsOnlyItsOwnFingersGesture) {
    struct Case {
        const char* what;
        std::function<void(Fingers&)> play;
        V heard;
        bool stillHeld;
    } cases[] = {
        {"a lift on the button clicks",
         [](Fingers& f) {
             f.send(K::PointerDown, 1, kButton);
             f.frame();
             f.send(K::PointerUp, 1, kButton);
         },
         {"target:ping"}, false},
        {"a cancel on the button does not",
         [](Fingers& f) {
             f.send(K::PointerDown, 1, kButton);
             f.frame();
             f.send(K::PointerCancel, 1, kButton);
         },
         {}, false},
        {"nor losing focus",
         [](Fingers& f) {
             f.send(K::PointerDown, 1, kButton);
             f.frame();
             f.send(K::FocusLost, 0);
             f.send(K::FocusGained, 0);
             f.send(K::PointerUp, 1, kButton);  // a stranger now
         },
         {}, false},
        {"a held piece hears the release",
         [](Fingers& f) {
             f.send(K::PointerDown, 1, kPiece);
             f.frame();
             f.send(K::PointerCancel, 1, kPiece);
         },
         {"piece:down", "piece:up"}, false},
        {"a second finger's cancel leaves the first one's drag alone",
         [](Fingers& f) {
             f.send(K::PointerDown, 1, kPiece);
             f.frame();
             f.send(K::PointerDown, 2, kFloor);
             f.frame();
             f.send(K::PointerCancel, 2, kFloor);
             f.send(K::PointerMove, 1, kPiece + th::Vec2{0.5f, 0});
         },
         {"piece:down"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        c.play(*this);
        frame();
        frame();
        EXPECT_EQ(take(), c.heard);
        EXPECT_EQ(engine->input().held(), c.stillHeld);
    }
    // The drag goes on under the first finger.
    frame();
    EXPECT_NEAR(trail.back().x, kPiece.x + 0.5f, 1e-3);
}

// A hand resting still on nothing does not block a finger that plays; a
// finger that holds something, or moves, keeps the pointer as before.
TEST_F(Fingers, AHandRestingOnNothingLetsAFingerOnSomethingTakeThePointer) {
    struct Case {
        const char* what;
        th::Vec2 first;
        th::Vec2 firstMovesTo;
        th::Vec2 second;
        V heard;
    } cases[] = {
        {"resting on the floor, the second takes the piece", kFloor, kFloor, kPiece, {"piece:down", "piece:up"}},
        {"drifting a little is still resting", kFloor, kFloor + th::Vec2{0.15f, 0.1f}, kButton, {"target:ping"}},
        {"sliding over the floor is playing", kFloor, kFloor + th::Vec2{1, 0}, kPiece, {}},
        {"a second finger on the floor takes nothing", kFloor, kFloor, kFloor2, {}},
        {"a finger holding the piece keeps it", kPiece, kPiece, kButton, {"piece:down"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        send(K::PointerDown, 10, c.first);
        frame();
        send(K::PointerMove, 10, c.firstMovesTo);
        frame();
        send(K::PointerDown, 11, c.second);
        frame();
        send(K::PointerMove, 10, c.first + th::Vec2{0, 0.5f});  // the resting hand shifts: it holds nothing now
        send(K::PointerUp, 11, c.second);
        frame();
        EXPECT_EQ(take(), c.heard);
    }
    // Once the finger that took over lifts, the resting hand is a stranger to
    // the pointer: another finger on the piece takes it.
    fresh();
    send(K::PointerDown, 10, kFloor);
    send(K::PointerDown, 11, kButton);
    send(K::PointerUp, 11, kButton);
    frame();
    send(K::PointerMove, 10, kPiece);
    send(K::PointerDown, 12, kPiece);
    frame();
    EXPECT_EQ(take(), (V{"target:ping", "piece:down"}));
}

// The game steps in sixtieths whatever the display's rate, and a finger's
// path between two displayed frames is spread over the steps between them.
TEST_F(Fingers, AtAnyDisplayRateTheGameStepsInSixtiethsAndTheFingerMovesEveryStep) {
    struct Case {
        const char* what;
        std::vector<double> frameTimes;  // repeated
    } cases[] = {
        {"60 Hz", {1.0 / 60}},
        {"60 Hz with jitter", {0.0150, 0.0183, 0.0171, 0.0163}},
        {"30 Hz", {1.0 / 30}},
        {"20 Hz", {1.0 / 20}},
        {"144 Hz", {1.0 / 144}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        uint64_t frames0 = engine->frameCount();
        send(K::PointerDown, 3, kPiece);
        double wall = 0;
        // One second of a finger sliding 3 units right, one move a displayed frame.
        for (size_t i = 0; wall < 1.0 - 1e-9; ++i) {
            double dt = c.frameTimes[i % c.frameTimes.size()];
            wall += dt;
            send(K::PointerMove, 3, kPiece + th::Vec2{float(3 * std::min(wall, 1.0)), 0});
            frame(dt);
        }
        EXPECT_NEAR(double(engine->frameCount() - frames0), 60, 1.5) << "a second of sixtieths";
        ASSERT_GT(trail.size(), 50u);
        // Every step after the first moved the finger, by about the same.
        float least = 1e9f, most = 0;
        for (size_t k = 2; k < trail.size(); ++k) {
            float d = trail[k].x - trail[k - 1].x;
            least = std::min(least, d);
            most = std::max(most, d);
        }
        EXPECT_GT(least, 0.02f) << "a step without a move";
        EXPECT_LT(most, 0.09f) << "a jump the steps did not share";
    }
}

}  // namespace
