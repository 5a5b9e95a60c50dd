// The engine's contract as ARCHITECTURE.md states it: each step of the frame
// order against its neighbour, each with the reason the order is there for as
// its scenario, and the caps that keep a long run's records bounded.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/input/input.h"
#include "platform/tween/tweens.h"

namespace {

using th::Obj;

// A behaviour whose hooks the test sets.
class Hooks : public th::Behaviour {
public:
    static void describe(th::ClassBuilder<Hooks>& c) { c.method("done", &Hooks::done); }
    std::function<void()> onStart, onUpdate, onUp, onDone, onFreed;
    std::function<void(Obj)> onEnter;
    ~Hooks() override {
        if (onFreed) onFreed();
    }
    void start() override { call(onStart); }
    void update() override { call(onUpdate); }
    void onPointerUp() override { call(onUp); }
    void onTriggerEnter(Obj o) override {
        if (onEnter) onEnter(o);
    }
    void done() { call(onDone); }

private:
    static void call(const std::function<void()>& f) {
        if (f) f();
    }
};

constexpr float kStep = 1.0f / 60;

struct FrameOrder : ::testing::Test {
    th::Registry reg;
    std::vector<std::string> seen;  // outlives the engine, whose end frees behaviours
    std::unique_ptr<th::Engine> engine;
    FrameOrder() {
        reg.add<Hooks>("Hooks");
        th::EngineConfig cfg;
        cfg.strict = true;
        engine = std::make_unique<th::Engine>(reg, cfg);
    }
    th::Engine& e() { return *engine; }
    void frame() { e().frame(kStep); }
    // An object with a 1x1 collider at (x, 0), and hooks that note as `name`.
    Hooks* object(const std::string& name, float x, bool trigger = false) {
        Obj o = e().create(name);
        o.setPosition({x, 0, 0});
        o.addCollider().trigger = trigger;
        return o.add<Hooks>();
    }
    void note(const std::string& s) { seen.push_back(s); }
    th::Vec2 screen(Obj o) {
        th::Vec3 s = e().input().camera().worldToScreen(o.position());
        return {s.x, s.y};
    }
};

// 1 before 2: everything in a frame, starts included, sees that frame's clock.
TEST_F(FrameOrder, TheClockAdvancesBeforeBehavioursStart) {
    Hooks* h = object("a", 0);
    double startedAt = -1;
    h->onStart = [&] { startedAt = e().time(); };
    frame();
    EXPECT_DOUBLE_EQ(startedAt, kStep);
}

// 2 before 3: a behaviour hears nothing, a trigger entry included, before its start.
TEST_F(FrameOrder, BehavioursStartBeforeTheyHearOfTriggerEntries) {
    for (auto [name, x, trigger] : {std::tuple{"net", 0.0f, true}, std::tuple{"fish", 0.5f, false}}) {
        Hooks* h = object(name, x, trigger);
        std::string n = name;
        h->onStart = [this, n] { note(n + " start"); };
        h->onEnter = [this, n](Obj o) { note(n + " enter " + o.name()); };
    }
    frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"net start", "fish start", "net enter fish", "fish enter net"}));
}

// 3 before 4: a catch decided by overlap is settled before the finger's next step.
TEST_F(FrameOrder, TriggerEntriesComeBeforeThePointerInTheSameFrame) {
    Hooks* fish = object("fish", 0);
    Hooks* net = object("net", 4, true);
    fish->onEnter = [this](Obj o) { note("caught by " + o.name()); };
    fish->onUp = [this] { note("released"); };
    frame();
    e().input().pointerDown(th::Input::kMouse, screen(fish->object()));
    frame();
    // The drag brought the net over the fish; the finger lifts in the next frame.
    net->object().setPosition({0.5f, 0, 0});
    e().input().pointerUp(th::Input::kMouse, screen(fish->object()));
    frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"caught by net", "released"}));
}

// 4 before 5: an update sees this frame's Back key.
TEST_F(FrameOrder, UpdatesSeeThisFramesBackKey) {
    Hooks* h = object("menu", 0);
    std::vector<bool> back;
    h->onUpdate = [&] { back.push_back(e().input().backKeyReleased()); };
    frame();
    e().input().backReleased();
    frame();
    EXPECT_EQ(back, (std::vector<bool>{false, true}));
}

// 5 before 6: a routine that resumes sees what this frame's updates set.
TEST_F(FrameOrder, RoutinesSeeWhatThisFramesUpdatesSet) {
    Hooks* h = object("a", 0);
    uint64_t setByUpdate = 0, seenByRoutine = 0;
    h->onUpdate = [&] { setByUpdate = e().frameCount(); };
    h->onStart = [&] { h->wait(0, [&] { seenByRoutine = setByUpdate; }); };
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(seenByRoutine, 2u);  // it resumes in the frame after its request, after that frame's updates
}

// 6 before 7: a tween that starts in a frame starts from what the routines of
// that frame set.
TEST_F(FrameOrder, ATweenStartsFromWhatThisFramesRoutinesSet) {
    Hooks* h = object("a", 0);
    Obj o = h->object();
    h->onStart = [&] {
        h->wait(0, [&] { o.setPosition({5, 0, 0}); });  // resumes in frame 2
        // Its delay passes in frame 2 as well; so slow it stays where it starts.
        e().tweens().add(th::Tw::moveTo(o).x(10).time(1e4f).delay(kStep / 2));
    };
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_NEAR(o.position().x, 5, 0.01);
}

// 7 before 8: what a tween's completion destroys is freed in that same frame.
TEST_F(FrameOrder, WhatACompletionDestroysIsFreedInItsFrame) {
    Hooks* h = object("a", 0);
    Obj o = h->object();
    h->onDone = [&] {
        note("done");
        o.destroy();
    };
    h->onFreed = [this] { note("freed"); };
    e().tweens().add(th::Tw::moveTo(o).x(1).time(0.1f).onComplete("done", o));
    for (int i = 0; i < 30 && seen.empty(); ++i) frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"done", "freed"}));
}

// Phases 8 and 9 cannot be told apart from outside: a load frees what is
// destroyed before it creates anything, whichever runs first.

TEST(Caps, TheLogKeepsItsNewest4096Lines) {
    th::Log log;
    for (int i = 0; i < 5000; ++i) log.info("line " + std::to_string(i));
    ASSERT_EQ(log.lines().size(), 4096u);
    EXPECT_EQ(log.lines().front().text, "line 904");
    EXPECT_EQ(log.lines().back().text, "line 4999");
}

TEST(Caps, TheServicesRecordKeepsItsNewest4096CallsAndSaysItIsIncomplete) {
    th::Services s;
    s.openUrl("first");
    EXPECT_TRUE(s.recordComplete());
    for (int i = 1; i < 5000; ++i) s.openUrl("u" + std::to_string(i));
    ASSERT_EQ(s.calls().size(), 4096u);
    EXPECT_EQ(s.callCount(), 5000u);
    EXPECT_FALSE(s.recordComplete());
    auto url = [](const th::RecordedCall& c) { return c.args.at(0).second; };
    EXPECT_EQ(url(s.calls().front()), "u904");
    EXPECT_EQ(url(s.calls().back()), "u4999");
}

TEST(Caps, TheOrientationSetEveryFrameIsCountedNotRecordedAgain) {
    th::Services s;
    s.openUrl("first");
    for (int i = 0; i < 5000; ++i) s.setOrientation("landscape-left");
    s.openUrl("first");
    s.openUrl("first");  // an action twice is two calls
    ASSERT_EQ(s.calls().size(), 4u);
    EXPECT_EQ(s.calls()[1].times, 5000u);
    EXPECT_EQ(s.calls()[3].times, 1u);
    EXPECT_EQ(s.callCount(), 5003u);
    EXPECT_TRUE(s.recordComplete());
}

}  // namespace
