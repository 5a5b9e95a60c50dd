// The one pointer, buttons, and trigger entries.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "platform/harness/harness.h"
#include "platform/engine_internal.h"
#include "platform/input/input.h"
#include "platform/physics/triggers.h"
#include "support/probe.h"

using probe::events;
using th::Obj;
using th::Vec2;

namespace {

// These tests push touches and keys into an engine that starts without a scene and check which
// objects hear of them. A test builds boxes with piece(), plays a frame so that they have started,
// empties the shared event list with take(), makes its gesture and compares what the probes wrote.
// The harness's own press, move and finger calls take world points and play frames, while calls
// made straight on input() take screen points and wait for the next frame. The trigger tests use
// the same setup but move the boxes instead of the finger.
struct Pointer : ::testing::Test {
    th::Registry reg;
    // Declared after reg, so it is destroyed first and the registry outlives the harness built on
    // it. A pointer, because the behaviours must be registered before the harness is made.
    std::unique_ptr<th::Harness> h;
    Pointer() {
        probe::registerAll(reg);
        events().clear();
        th::Harness::Options o;
        o.scene = -1;
        o.assetsDir = probe::fixtures() + "/assets";
        h = std::make_unique<th::Harness>(reg, o);
    }
    th::Engine& e() { return h->engine(); }
    // A 1x1 box at (x, y) with a sprite of the given order and a Probe.
    Obj piece(const char* name, float x, float y, int order, bool trigger = false) {
        Obj o = e().create(name);
        o.setPosition({x, y, 0});
        o.data()->sprite.emplace().order = order;
        auto& c = o.addCollider();
        c.trigger = trigger;
        o.add<probe::Probe>();
        return o;
    }
    // Reads and empties in one step, so each call returns only what happened since the last one.
    std::vector<std::string> take() {
        auto out = events();
        events().clear();
        return out;
    }
    // For calls made directly on Input, which takes screen points.
    th::Vec2 screen(Vec2 w) {
        auto s = e().input().camera().worldToScreen({w.x, w.y, 0});
        return {s.x, s.y};
    }
};

using V = std::vector<std::string>;

TEST_F(Pointer, TheTopmostColliderGetsThePress) {
    // The boxes reach from -0.5 to 0.5 and from -0.2 to 0.8, so the press at x = 0.1 lies on both
    // and the sprite order decides.
    struct Case {
        int orderA, orderB;
        const char* winner;
    } cases[] = {{1, 5, "b"}, {5, 1, "a"}, {3, 3, "b"} /* equal: the one drawn last */};
    for (auto c : cases) {
        Obj a = piece("a", 0, 0, c.orderA), b = piece("b", 0.3f, 0, c.orderB);
        h->frames(1);
        take();
        h->press({0.1f, 0});
        h->release();
        EXPECT_EQ(take(), (V{std::string(c.winner) + ":down", std::string(c.winner) + ":up"})) << c.orderA << c.orderB;
        a.destroy();
        b.destroy();
        // Finishes the destruction, so that the next pair is alone in the scene.
        h->frames(1);
    }
}

TEST_F(Pointer, HeldObjectHearsEveryFrameAndTheReleaseWhereverItIs) {
    piece("a", 0, 0, 1);
    piece("other", 3, 0, 9);
    h->frames(1);
    take();
    h->press({0, 0});
    h->frames(3);           // resting: still a drag every frame
    h->move({3, 0}, 2);     // over another object, and off this one
    h->release();
    // Three resting frames and two moving ones make five drags. The other box hears nothing,
    // though its order is higher and the finger ends up on it.
    EXPECT_EQ(take(), (V{"a:down", "a:drag", "a:drag", "a:drag", "a:drag", "a:drag", "a:up"}));
}

TEST_F(Pointer, ASecondFingerNeverStealsOrEndsTheDrag) {
    piece("a", 0, 0, 1);
    piece("b", 3, 0, 1);
    h->frames(1);
    h->press({0, 0});
    take();
    h->fingerDown(7, {3, 0});  // a palm on b
    h->fingerUp(7, {3, 0});
    // Sent past the harness, so it plays no frame itself; the next line does.
    e().input().pointerUp(7, screen({0, 0}));  // a stray lift of an unknown finger
    h->frames(1);
    EXPECT_TRUE(e().input().held());
    h->release();
    // One drag each for the frames of the palm's down, the palm's lift and the stray lift, and no
    // event for b at all.
    EXPECT_EQ(take(), (V{"a:drag", "a:drag", "a:drag", "a:up"}));
}

TEST_F(Pointer, LeavingTheWindowReleasesAtTheLastPoint) {
    Obj a = piece("a", 0, 0, 1);
    h->frames(1);
    h->press({0, 0});
    h->move({1, 1});
    take();
    e().input().pointerCancel();
    h->frames(2);
    // Two frames were played: the first brings the release, the second must add neither a drag nor
    // another up.
    EXPECT_EQ(take(), (V{"a:up"}));
    EXPECT_FALSE(e().input().held());
    (void)a;
}

TEST_F(Pointer, BehavioursRemovedOrAddedMidGestureGetNothingOfIt) {
    Obj a = piece("a", 0, 0, 1);
    h->frames(1);
    h->press({0, 0});
    a.remove<probe::Probe>();
    a.add<probe::Echo>();
    a.add<probe::Probe>();  // added while held: this gesture is not its
    // Drops what removing and adding logged, leaving only what the rest of the gesture brings.
    take();
    h->frames(2);
    h->release();
    // The new Probe starts as usual but hears no drag and no up, because the press never went to
    // it.
    EXPECT_EQ(take(), (V{"a:start"}));
}

TEST_F(Pointer, ButtonsClickOnPressAndReleaseOverTheSameEnabledButton) {
    Obj target = e().create("target");
    target.add<probe::Probe>();
    Obj btn = e().create("btn");
    btn.data()->sprite.emplace().order = 2;
    btn.addCollider();
    probe::clickCalls(btn, target, "ping");
    h->frames(1);
    struct Case {
        const char* what;
        bool enabled, once;
        Vec2 releaseAt;
        int clicks;  // after two taps
    } cases[] = {
        {"plain", true, false, {0, 0}, 2},
        {"released elsewhere", true, false, {3, 0}, 0},
        {"disabled", false, false, {0, 0}, 0},
        {"once-only", true, true, {0, 0}, 1},
    };
    for (auto& c : cases) {
        btn.button().enabled = c.enabled;
        btn.button().once = c.once;
        // A once-only button remembers that it was used, so the mark is cleared to let every case
        // start unpressed, whatever their order.
        btn.button().used = false;
        take();
        for (int i = 0; i < 2; ++i) {
            h->press({0, 0});
            // For a release at (0, 0) this goes nowhere; (3, 0) is well off the 1x1 button, so the
            // press and the release no longer match.
            h->move(c.releaseAt);
            h->release();
        }
        EXPECT_EQ(std::count(events().begin(), events().end(), "target:ping"), c.clicks) << c.what;
    }
}

TEST_F(Pointer, BackKeyIsReportedInItsFrame) {
    struct Watch : th::Behaviour {
        std::vector<uint64_t> frames;
        void update() override {
            if (engine().input().backKeyReleased()) frames.push_back(engine().frameCount());
        }
    };
    reg.add<Watch>("Watch");
    auto* w = e().create("w").add<Watch>();
    h->frames(1);
    h->back();
    h->frames(2);
    // A single entry: the second of the two frames no longer sees the key.
    EXPECT_EQ(w->frames, (std::vector<uint64_t>{2}));
}

TEST_F(Pointer, AKeyIsOnePressHoweverLongItIsHeldAndHowOftenItRepeats) {
    using th::Key;
    auto& in = e().input();
    struct Seen {
        bool pressed, held, released;
        // Lets all three flags be compared at once, in the order pressed, held, released.
        bool operator==(const Seen&) const = default;
    };
    // Key calls only take effect in the next frame, so each step plays one and then reads the
    // flags it left.
    auto frame = [&] {
        h->frames(1);
        return Seen{in.keyPressed(Key::Space), in.keyHeld(Key::Space), in.keyReleased(Key::Space)};
    };
    in.keyDown(Key::Space);
    EXPECT_EQ(frame(), (Seen{true, true, false}));
    in.keyDown(Key::Space);  // the system's repeat
    EXPECT_EQ(frame(), (Seen{false, true, false}));
    EXPECT_EQ(frame(), (Seen{false, true, false}));
    in.keyUp(Key::Space);
    EXPECT_EQ(frame(), (Seen{false, false, true}));
    in.keyUp(Key::Space);  // a stray lift
    EXPECT_EQ(frame(), (Seen{false, false, false}));
    // Down and up in one frame is still a press.
    in.keyDown(Key::Space);
    in.keyUp(Key::Space);
    // Pressed and released are both told, but held is false since the key is already up when the
    // frame is over.
    EXPECT_EQ(frame(), (Seen{true, false, true}));
    EXPECT_FALSE(in.keyPressed(Key::Enter));
}

TEST_F(Pointer, DivertedTouchesReachNoObjectButThePlayersFingerStillDoes) {
    piece("a", 0, 0, 1);
    h->frames(1);
    take();
    auto& in = e().input();
    in.setDiverted(true);
    h->press({0, 0});
    EXPECT_EQ(in.divertedTouches().size(), 1u);
    EXPECT_TRUE(in.divertedTouches()[0].down);
    h->fingerDown(7, {3, 0});  // a palm beside it: no second tap
    // The list holds the touches of the latest frame only. The first finger's press has left it
    // and the palm was never let in.
    EXPECT_TRUE(in.divertedTouches().empty());
    h->fingerUp(7, {3, 0});
    h->release();
    EXPECT_EQ(in.divertedTouches().size(), 1u);
    EXPECT_FALSE(in.divertedTouches()[0].down);
    EXPECT_EQ(take(), V{});
    // Touches under kPlayer pass the diversion and reach the objects, while it is still on for the
    // others.
    in.pointerDown(th::Input::kPlayer, screen({0, 0}));
    h->frames(1);
    in.pointerUp(th::Input::kPlayer, screen({0, 0}));
    h->frames(1);
    EXPECT_EQ(take(), (V{"a:down", "a:up"}));
    in.setDiverted(false);
    h->press({0, 0});
    h->release();
    EXPECT_EQ(take(), (V{"a:down", "a:up"}));
    // A gesture begun before the diversion ends as it began.
    h->press({0, 0});
    in.setDiverted(true);
    h->release();
    // The object that heard the press also hears the release. Diverting it halfway would leave the
    // object held for good.
    EXPECT_EQ(take(), (V{"a:down", "a:up"}));
    EXPECT_FALSE(in.held());
}

TEST_F(Pointer, ScreenAndWorldConvertThroughTheCamera) {
    const th::Camera& cam = e().input().camera();
    // The view is 6.4 units high at 16:9, so about 11.38 wide.
    EXPECT_NEAR(cam.viewWidth(), 6.4f * 16 / 9, 1e-4);
    struct Case {
        th::Vec3 screen, world;
    } cases[] = {{{640, 360, 0}, {0, 0, -10}}, {{0, 0, 10}, {-cam.viewWidth() / 2, 3.2f, 0}}, {{1280, 720, 0}, {cam.viewWidth() / 2, -3.2f, -10}}};
    for (auto& c : cases) {
        th::Vec3 w = cam.screenToWorld(c.screen);
        EXPECT_NEAR(w.x, c.world.x, 1e-4);
        EXPECT_NEAR(w.y, c.world.y, 1e-4);
        EXPECT_NEAR(w.z, c.world.z, 1e-4);
        th::Vec3 back = cam.worldToScreen(w);
        // Looser than the world check because these are pixels: at 720 / 6.4 = 112.5 pixels a
        // unit, 1e-4 units is about 0.01 pixel.
        EXPECT_NEAR(back.x, c.screen.x, 1e-2);
        EXPECT_NEAR(back.y, c.screen.y, 1e-2);
        EXPECT_NEAR(back.z, c.screen.z, 1e-4);
    }
}

struct Triggers : Pointer {};

TEST_F(Triggers, EntryIsToldOncePerEntryToBothObjects) {
    struct Case {
        const char* what;
        bool aTrigger, bTrigger;
        bool told;
    } cases[] = {{"trigger with trigger", true, true, true},
                 {"trigger with plain", true, false, true},
                 {"plain with trigger", false, true, true},
                 {"plain with plain", false, false, false}};
    for (auto& c : cases) {
        Obj a = piece("a", 0, 0, 1, c.aTrigger), b = piece("b", 5, 0, 1, c.bTrigger);
        h->frames(1);
        take();
        // Half a unit apart, two 1x1 boxes overlap by half; at 5 they were clear of each other.
        b.setPosition({0.5f, 0, 0});
        h->frames(3);
        V once = c.told ? V{"a:enter b", "b:enter a"} : V{};
        EXPECT_EQ(take(), once) << c.what;
        b.setPosition({5, 0, 0});  // leave and come back: another entry
        // Without a frame here no check would see the boxes apart, and coming back would not be a
        // new entry.
        h->frames(1);
        b.setPosition({0.2f, 0.2f, 0});
        h->frames(1);
        EXPECT_EQ(take(), once) << c.what;
        a.destroy();
        b.destroy();
        h->frames(1);
    }
}

TEST_F(Triggers, CollidersFollowRotationAndParents) {
    // A long thin trigger turned 90 degrees under a parent reaches up, not sideways.
    Obj parent = e().create("parent");
    parent.setPosition({2, 0, 0});
    Obj bar = e().create("bar", parent);
    bar.setLocalPosition({0, 0, 0});
    bar.add<probe::Probe>();
    auto& c = bar.addCollider();
    // Centred on (2, 0), the bar covers x from 0 to 4, which reaches the side box at 3 to 4.
    // Turned, it covers y from -2 to 2 and reaches the top box at 1 to 2 instead.
    c.size = {4, 0.2f};
    c.trigger = true;
    Obj side = piece("side", 3.5f, 0, 1), top = piece("top", 2, 1.5f, 1);
    h->frames(2);
    auto first = take();
    // Searched for, since the list also holds what setting up the objects logged.
    EXPECT_NE(std::find(first.begin(), first.end(), "side:enter bar"), first.end());
    EXPECT_EQ(std::find(first.begin(), first.end(), "top:enter bar"), first.end());
    parent.setRotation(90);
    h->frames(1);
    auto turned = take();
    EXPECT_NE(std::find(turned.begin(), turned.end(), "top:enter bar"), turned.end());
    // Inactive objects take part in nothing.
    side.setActive(false);
    side.setPosition({2, 1, 0});  // into the bar, but inactive
    h->frames(2);
    EXPECT_EQ(take(), V{"side:disable"});
    (void)top;
}

TEST_F(Triggers, AColliderAddedOverAnObjectAlreadyThereEntersOnTheNextCheck) {
    Obj a = piece("a", 0, 0, 1);
    Obj holder = e().create("holder");
    holder.add<probe::Probe>();
    h->frames(1);
    take();
    holder.addCollider().trigger = true;
    // Adding the collider tells nobody anything; entries are found when a frame runs.
    EXPECT_TRUE(take().empty());
    h->frames(1);
    EXPECT_EQ(take(), (V{"a:enter holder", "holder:enter a"}));
    (void)a;
}

// A transform gone wrong (a NaN scale) makes a box of NaN: it touches nothing,
// and the colliders around it still enter, in order.
TEST_F(Triggers, ABoxOfNaNTouchesNothingAndTheOthersStillEnter) {
    Obj a = piece("a", 0, 0, 1, true), broken = piece("broken", 5, 0, 1, true), b = piece("b", -5, 0, 1);
    h->frames(1);
    take();
    broken.setScale({std::nanf(""), 1, 1});
    // Between a at 0 and b at 0.4, where a sound box would touch both.
    broken.setPosition({0.2f, 0, 0});
    b.setPosition({0.4f, 0, 0});
    h->frames(2);
    EXPECT_EQ(take(), (V{"a:enter b", "b:enter a"}));
    (void)a;
}

TEST_F(Pointer, ScriptDragShowsPressDragAndRelease) {
    th::Harness::Options o;
    o.scene = 0;
    o.assetsDir = probe::fixtures() + "/assets";
    th::Harness sh(reg, o);
    // Loading the second harness's scene wrote to the same shared list.
    events().clear();
    std::ostringstream out;
    sh.runScript("frames 1\ndrag kid 4 1 3\n", out);
    auto ev = take();
    V kidOnly;
    // Keeps only what the kid heard of the gesture; the scene's other objects write here too.
    for (auto& s : ev)
        if (s.rfind("kid:", 0) == 0 && s != "kid:start") kidOnly.push_back(s);
    // The script's last number, 3, is the frames the drag takes, so there are three drags between
    // down and up.
    EXPECT_EQ(kidOnly, (V{"kid:down", "kid:drag", "kid:drag", "kid:drag", "kid:up"}));
}

}  // namespace
