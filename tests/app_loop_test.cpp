// The window's frame without a window: what every backend (desktop, browser)
// gets from AppLoop, driven here by hand the way a backend's callbacks would.
#include <gtest/gtest.h>

#include "platform/app_loop.h"
#include "platform/engine.h"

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
    void present(th::Engine&) override { ++presents; }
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

TEST_F(AppLoopTest, AFrameStepsByTheWallTimeAtMostATwentiethAndStopsAtItsFrameCount) {
    th::AppLoopOptions o;
    o.maxFrames = 3;
    th::AppLoop loop = make(o);
    EXPECT_TRUE(loop.frame(0.01));
    EXPECT_NEAR(engine.time(), 0.01, 1e-6);
    EXPECT_TRUE(loop.frame(1.0)) << "a stall";
    // The one-second stall adds only kMaxFrameSeconds to the 0.01 already played.
    EXPECT_NEAR(engine.time(), 0.01 + th::AppLoop::kMaxFrameSeconds, 1e-6) << "is played as a short frame";
    // The third frame returns false yet is still run and drawn, hence three presents below.
    EXPECT_FALSE(loop.frame(0.01)) << "--frames 3";
    EXPECT_EQ(screen.presents, 3);
    EXPECT_EQ(before, 3);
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
    // With left at 0 the next frame closes the card and steps the clock in the same call, so the
    // time is 0.02: the covered frame added nothing.
    card.left = 0;
    loop.frame(0.02);
    EXPECT_FALSE(card.up) << "closed on the player's behalf";
    EXPECT_FALSE(engine.paused());
    EXPECT_NEAR(engine.time(), 0.02, 1e-6);

    loop.event({th::AppEvent::Kind::FocusLost, 0, {}, 0, 0});
    loop.frame(0.02);
    EXPECT_TRUE(engine.paused()) << "no focus, no clock";
    // Focus comes back first, so the false result below is due to Quit and not to the pause.
    loop.event({th::AppEvent::Kind::FocusGained, 0, {}, 0, 0});
    loop.event({th::AppEvent::Kind::Quit, 0, {}, 0, 0});
    EXPECT_FALSE(loop.frame(0.02)) << "the window was closed";
}

}  // namespace
